// The built-in bank: its shape, the rows given word for word, reloading, and
// numbering outside the bank.
#include "quiz.h"

#include <QtTest>

#include <set>

using Rights = std::set<int>;
Q_DECLARE_METATYPE(Rights)

class TstBank : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Bilets = {};
        CurQuestion = 0;
        LoadBank();
    }

    void rowShape_data();
    void rowShape();
    void givenRows_data();
    void givenRows();
    void totals();
    void reloadKeepsAnswers();
    void numbersOutsideTheBankThrow_data();
    void numbersOutsideTheBankThrow();
};

void TstBank::rowShape_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("count");
    QTest::addColumn<Rights>("right");
    const std::vector<std::pair<int, Rights>> rows = {
        {3, {1}}, {4, {3}}, {3, {2}}, {5, {1, 3, 4}}, {3, {1}}, {3, {2}}, {3, {2}}, {3, {3}},
        {3, {2}}, {4, {3}}, {2, {1}}, {4, {3}}, {4, {3}}, {3, {2}}, {3, {1}}, {3, {2}},
        {4, {2}}, {3, {1}}, {5, {4}}, {3, {3}}, {3, {2}}, {4, {4}}, {3, {3}}, {2, {1}},
        {5, {4}}, {5, {1, 3, 4}}, {4, {1, 3, 4}}, {4, {3}}, {4, {1, 3}}, {3, {1}}, {2, {2}},
        {3, {2}}, {3, {2}}, {5, {1, 2, 5}}, {3, {3}}, {3, {3}}, {3, {1}}, {4, {3}}, {3, {3}},
        {5, {1, 3}}, {3, {2}}, {4, {1}}, {3, {3}}, {3, {3}}, {4, {4}}, {4, {4}}, {4, {3}},
        {4, {4}}, {5, {4}}, {4, {3}},
    };
    for (int n = 1; n <= 50; ++n)
        QTest::addRow("question_%d", n) << n << rows[n - 1].first << rows[n - 1].second;
}

// Option count and right options as designed; every shown option has a text
// that fits its box and no mnemonic ampersand; the slots above are untouched.
void TstBank::rowShape()
{
    QFETCH(int, n);
    QFETCH(int, count);
    QFETCH(Rights, right);
    const TBilet &q = Bilets[n];
    QCOMPARE(int(q.AnsCount), count);
    QVERIFY(!q.Question.empty());
    for (int k = 1; k <= 5; ++k) {
        const TAns &a = q.Answers[k];
        QCOMPARE(a.Right, right.count(k) == 1);
        QCOMPARE(a.Chosen, false);
        if (k <= count) {
            const QString text = QString::fromStdString(a.Text);
            QVERIFY2(!text.isEmpty() && text.size() <= 60, qPrintable(text));
            QVERIFY2(!text.contains('&'), qPrintable(text));
        } else {
            QVERIFY(a.Text.empty());
        }
    }
}

void TstBank::givenRows_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("options");
    QTest::addRow("language_family") << 1 << "К какой языковой семье принадлежали предки древних славян?"
                                     << QStringList{"индоевропейской", "угро-финской", "иберийско-кавказской"};
    QTest::addRow("eastern_slavs") << 4 << "К восточным славянам относится:"
                                   << QStringList{"русские", "поляки", "украинцы", "белорусы", "болгары"};
    QTest::addRow("tribute_places") << 11 << "Места сбора дани в древности назывались:"
                                    << QStringList{"погост", "становище"};
    QTest::addRow("fragmentation")
        << 24 << "Феодальная раздробленность - закономерный, объективный этап развития Древней Руси:"
        << QStringList{"Да", "Нет"};
    QTest::addRow("instruments") << 34 << "Музыкальные инструменты в Древней Руси:"
                                 << QStringList{"бубны", "гусли", "балалайка", "свирели", "рога"};
}

void TstBank::givenRows()
{
    QFETCH(int, n);
    QFETCH(QString, question);
    QFETCH(QStringList, options);
    QCOMPARE(QString::fromStdString(Bilets[n].Question), question);
    QCOMPARE(int(Bilets[n].AnsCount), options.size());
    for (int k = 1; k <= options.size(); ++k)
        QCOMPARE(QString::fromStdString(Bilets[n].Answers[k].Text), options[k - 1]);
}

void TstBank::totals()
{
    int rights = 0;
    std::map<int, int> questionsWith;
    for (int n = 1; n <= 50; ++n) {
        ++questionsWith[Bilets[n].AnsCount];
        for (int k = 1; k <= 5; ++k)
            rights += Bilets[n].Answers[k].Right;
    }
    QCOMPARE(rights, 60);
    QCOMPARE(questionsWith, (std::map<int, int>{{2, 3}, {3, 24}, {4, 16}, {5, 7}}));
    QCOMPARE(CurQuestion, 1);
}

// A second load rewrites the same content, goes back to question 1 and leaves
// the answers given so far in place.
void TstBank::reloadKeepsAnswers()
{
    const auto loaded = Bilets;
    Bilets[4].Answers[2].Chosen = true;
    Bilets[50].Answers[5].Chosen = true; // a slot above the option count
    Bilets[19].Answers[4].Text = "changed";
    CurQuestion = 37;
    auto expected = loaded;
    expected[4].Answers[2].Chosen = true;
    expected[50].Answers[5].Chosen = true;

    LoadBank();
    QCOMPARE(CurQuestion, 1);
    for (int n = 1; n <= 50; ++n) {
        QCOMPARE(Bilets[n].Question, expected[n].Question);
        QCOMPARE(Bilets[n].AnsCount, expected[n].AnsCount);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(Bilets[n].Answers[k].Text, expected[n].Answers[k].Text);
            QCOMPARE(Bilets[n].Answers[k].Right, expected[n].Answers[k].Right);
            QCOMPARE(Bilets[n].Answers[k].Chosen, expected[n].Answers[k].Chosen);
        }
    }
}

void TstBank::numbersOutsideTheBankThrow_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("option");
    QTest::addRow("question_0") << 0 << 1;
    QTest::addRow("question_51") << 51 << 1;
    QTest::addRow("option_0") << 1 << 0;
    QTest::addRow("option_6") << 50 << 6;
}

void TstBank::numbersOutsideTheBankThrow()
{
    QFETCH(int, question);
    QFETCH(int, option);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Bilets[question].Answers[option].Right = true);
}

QTEST_APPLESS_MAIN(TstBank)
#include "tst_bank.moc"
