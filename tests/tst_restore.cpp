// A run taken back in (an attempt resumed): the answers given earlier restored,
// the rest answered as usual, must end exactly as one unbroken run with the
// same ticks; answers that do not fit the bank are refused whole.
#include "quiz.h"

#include <QtTest>

#include <algorithm>
#include <vector>

Q_DECLARE_METATYPE(std::vector<TTicks>)

namespace {

// A spread of answers: some right, some wrong, one to all of the shown boxes.
TTicks ticksFor(int n)
{
    const int count = Bilets[n].AnsCount;
    const int mask = 1 + (n * 7) % ((1 << count) - 1);
    TTicks ticks{};
    for (int k = 1; k <= 5; ++k)
        ticks[k - 1] = (mask >> (k - 1)) & 1;
    return ticks;
}

struct RunEnd {
    std::uint16_t current;
    std::uint16_t got;
    std::uint16_t total;
    std::vector<std::string> missed;
    std::vector<bool> chosen;
};

RunEnd endOfRun()
{
    const TScore score = CountScore();
    RunEnd end{CurQuestion, score.got, score.total, MissedLines(50), {}};
    for (int n = 1; n <= 50; ++n)
        for (int k = 1; k <= 5; ++k)
            end.chosen.push_back(Bilets[n].Answers[k].Chosen);
    return end;
}

void freshBank()
{
    Bilets = {};
    LoadBank();
}

void expectUntouched()
{
    QCOMPARE(CurQuestion, 1);
    for (int n = 1; n <= 50; ++n)
        for (int k = 1; k <= 5; ++k)
            QVERIFY2(!Bilets[n].Answers[k].Chosen, qPrintable(QStringLiteral("question %1 box %2 ticked").arg(n).arg(k)));
}

} // namespace

class TstRestore : public QObject {
    Q_OBJECT

private slots:
    void likeAnUnbrokenRun_data();
    void likeAnUnbrokenRun();
    void refusedWhole_data();
    void refusedWhole();
    void onlyOnAFreshRun();
};

void TstRestore::likeAnUnbrokenRun_data()
{
    QTest::addColumn<int>("restored");
    for (int restored : {0, 1, 3, 40, 49, 50})
        QTest::addRow("%d_restored", restored) << restored;
}

void TstRestore::likeAnUnbrokenRun()
{
    QFETCH(int, restored);
    freshBank();
    while (CurQuestion <= 50)
        QVERIFY(AcceptAnswer(ticksFor(CurQuestion)));
    const RunEnd unbroken = endOfRun();

    freshBank();
    std::vector<TTicks> given;
    for (int n = 1; n <= restored; ++n)
        given.push_back(ticksFor(n));
    QVERIFY(RestoreAnswers(given));
    QCOMPARE(CurQuestion, restored + 1);
    while (CurQuestion <= 50)
        QVERIFY(AcceptAnswer(ticksFor(CurQuestion)));
    const RunEnd resumed = endOfRun();

    QCOMPARE(resumed.current, unbroken.current);
    QCOMPARE(resumed.got, unbroken.got);
    QCOMPARE(resumed.total, unbroken.total);
    QCOMPARE(resumed.missed, unbroken.missed);
    QCOMPARE(resumed.chosen, unbroken.chosen);
}

void TstRestore::refusedWhole_data()
{
    // Question 11 has two options, question 4 five.
    QTest::addColumn<std::vector<TTicks>>("answers");
    std::vector<TTicks> ten(10, TTicks{true, false, false, false, false});
    auto with = [&](std::size_t at, TTicks ticks) {
        std::vector<TTicks> answers = ten;
        answers.resize(std::max(answers.size(), at + 1), TTicks{true, false, false, false, false});
        answers[at] = ticks;
        return answers;
    };
    QTest::addRow("nothing_ticked_on_question_1") << with(0, TTicks{});
    QTest::addRow("nothing_ticked_on_question_10") << with(9, TTicks{});
    QTest::addRow("box_3_of_question_11_with_2_options") << with(10, TTicks{false, false, true, false, false});
    QTest::addRow("box_5_of_question_11") << with(10, TTicks{true, false, false, false, true});
    QTest::addRow("51_answers") << std::vector<TTicks>(51, TTicks{true, true, false, false, false});
}

void TstRestore::refusedWhole()
{
    QFETCH(std::vector<TTicks>, answers);
    freshBank();
    QVERIFY(!RestoreAnswers(answers));
    expectUntouched();
}

void TstRestore::onlyOnAFreshRun()
{
    freshBank();
    QVERIFY(AcceptAnswer({true, false, false, false, false}));
    const std::vector<TTicks> again{TTicks{false, true, false, false, false}};
    QVERIFY(!RestoreAnswers(again));
    QCOMPARE(CurQuestion, 2);
    QVERIFY(Bilets[1].Answers[1].Chosen);
    QVERIFY(!Bilets[1].Answers[2].Chosen);
}

QTEST_APPLESS_MAIN(TstRestore)
#include "tst_restore.moc"
