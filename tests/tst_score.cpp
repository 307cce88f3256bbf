// The score and the missed-question list after whole runs of known answers,
// and the exact score text.
#include "answerruns.h"
#include "bank.h"
#include "quiz.h"

#include <QtTest>

#include <algorithm>

namespace {

QStringList missedLines(std::uint16_t n)
{
    QStringList lines;
    for (const std::string &line : MissedLines(n))
        lines << QString::fromStdString(line);
    return lines;
}

} // namespace

class TstScore : public QObject {
    Q_OBJECT

private slots:
    void wholeRun_data();
    void wholeRun();
    void scoreText_data();
    void scoreText();
};

void TstScore::wholeRun_data()
{
    QTest::addColumn<Strategy>("tick");
    QTest::addColumn<int>("got");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("missed"); // empty: every right option missed

    const QString q4 = "№4 К восточным славянам относится:";
    QTest::addRow("all_right") << Strategy(right) << 60 << "Правильных ответов: 60\r100%" << QStringList{};
    QTest::addRow("every_box") << Strategy(shown) << 60 << "Правильных ответов: 60\r100%" << QStringList{};
    QTest::addRow("q4_option_2_alone")
        << Strategy([](int n, int k) { return n == 4 ? k == 2 : right(n, k); }) << 57
        << "Правильных ответов: 57\r95%" << QStringList{q4, q4, q4};
    QTest::addRow("q19_right_slot_4_missed")
        << Strategy([](int n, int k) { return n == 19 ? k == 1 : right(n, k); }) << 59
        << "Правильных ответов: 59\r98%"
        << QStringList{"№19 " + QString::fromUtf8(BankRows[18].question)};
    QTest::addRow("q34_right_slot_5_missed")
        << Strategy([](int n, int k) { return n == 34 ? k <= 2 : right(n, k); }) << 59
        << "Правильных ответов: 59\r98%" << QStringList{"№34 Музыкальные инструменты в Древней Руси:"};
    QTest::addRow("one_right_of_60")
        << Strategy([](int n, int k) { return n == 1 ? k == 1 : firstWrong(n, k); }) << 1
        << "Правильных ответов: 1\r2%" << QStringList{};
}

void TstScore::wholeRun()
{
    QFETCH(Strategy, tick);
    QFETCH(int, got);
    QFETCH(QString, text);
    QFETCH(QStringList, missed);

    answerAll(tick);
    QCOMPARE(CurQuestion, 51);
    const TScore score = CountScore();
    QCOMPARE(score.total, 60);
    QCOMPARE(score.got, got);
    QCOMPARE(QString::fromStdString(ScoreText(score.got, score.total)), text);
    const QStringList lines = missedLines(50);
    if (got == 1) {
        QCOMPARE(lines.size(), 59);
        QVERIFY(!lines.contains("№1 " + QString::fromStdString(Bilets[1].Question)));
        QCOMPARE(lines.count("№4 К восточным славянам относится:"), 3);
        QVERIFY(std::is_sorted(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
            return a.section(' ', 0, 0).mid(1).toInt() < b.section(' ', 0, 0).mid(1).toInt();
        }));
    } else {
        QCOMPARE(lines, missed);
    }
    QCOMPARE(missedLines(0), QStringList{});
    // A question is answered right when none of its right options is left
    // unticked: exactly the questions off the missed list.
    for (std::uint16_t n = 1; n <= 50; ++n) {
        const QString prefix = QString("№%1 ").arg(n);
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); });
        QCOMPARE(AnsweredRight(n), !listed);
    }
}

void TstScore::scoreText_data()
{
    QTest::addColumn<int>("got");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::addRow("forty_two_of_sixty") << 42 << 60 << "Правильных ответов: 42\r70%";
    QTest::addRow("one_digit_percent") << 5 << 60 << "Правильных ответов: 5\r8%";
    QTest::addRow("nothing_right") << 0 << 60 << "Правильных ответов: 0\r0%";
    QTest::addRow("tie_rounds_down_to_even") << 1 << 8 << "Правильных ответов: 1\r12%";
    QTest::addRow("tie_rounds_up_to_even") << 3 << 8 << "Правильных ответов: 3\r38%";
    QTest::addRow("rounds_to_nearest") << 31 << 60 << "Правильных ответов: 31\r52%";
    QTest::addRow("empty_bank") << 0 << 0 << "Правильных ответов: 0\r0%";
}

void TstScore::scoreText()
{
    QFETCH(int, got);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ScoreText(got, total)), text);
}

QTEST_APPLESS_MAIN(TstScore)
#include "tst_score.moc"
