// Accepting an answer: refused with nothing ticked, otherwise all five ticks
// stored and the quiz moves on, past the end after the fiftieth.
#include "quiz.h"

#include <QtTest>

Q_DECLARE_METATYPE(TTicks)

class TstProgression : public QObject {
    Q_OBJECT

private slots:
    void accept_data();
    void accept();
    void fiftiethAnswerEndsTheQuiz();
};

void TstProgression::accept_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<TTicks>("ticks");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("nothing_ticked") << 4 << TTicks{} << false;
    QTest::addRow("first_box") << 1 << TTicks{true, false, false, false, false} << true;
    QTest::addRow("last_box_of_five") << 4 << TTicks{false, false, false, false, true} << true;
    QTest::addRow("every_shown_box_of_two") << 11 << TTicks{true, true, false, false, false} << true;
    QTest::addRow("every_box") << 34 << TTicks{true, true, true, true, true} << true;
}

void TstProgression::accept()
{
    QFETCH(int, question);
    QFETCH(TTicks, ticks);
    QFETCH(bool, accepted);
    Bilets = {};
    LoadBank();
    // Earlier ticks that an accepted answer must overwrite, and a refused one keep.
    for (int k = 1; k <= 5; ++k)
        Bilets[question].Answers[k].Chosen = (k % 2 == 0);
    CurQuestion = question;

    QCOMPARE(AcceptAnswer(ticks), accepted);
    QCOMPARE(CurQuestion, accepted ? question + 1 : question);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(Bilets[question].Answers[k].Chosen, accepted ? ticks[k - 1] : k % 2 == 0);
    for (int n : {question - 1, question + 1})
        if (n >= 1 && n <= 50)
            for (int k = 1; k <= 5; ++k)
                QCOMPARE(Bilets[n].Answers[k].Chosen, false);
}

void TstProgression::fiftiethAnswerEndsTheQuiz()
{
    Bilets = {};
    LoadBank();
    for (int n = 1; n <= 50; ++n) {
        QCOMPARE(CurQuestion, n);
        QVERIFY(AcceptAnswer({false, true, false, false, false}));
    }
    QCOMPARE(CurQuestion, 51);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AcceptAnswer({true, false, false, false, false}));
    QCOMPARE(CurQuestion, 51);
}

QTEST_APPLESS_MAIN(TstProgression)
#include "tst_progression.moc"
