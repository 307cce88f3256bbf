// The shared fixture's own claims, where a fault in it would let the tests
// that lean on it pass whatever the program does.
#include "quizwindows.h"

using namespace quiztest;

enum class Open { QuestionWindow, QuestionWindowMinimised, ResultsWindowAlone, MessageBoxAlone, Nothing };
Q_DECLARE_METATYPE(Open)

class TstFixture : public QuizWindowsTest {
    Q_OBJECT

private slots:
    void programEnded_data();
    void programEnded();
};

void TstFixture::programEnded_data()
{
    QTest::addColumn<Open>("open");
    QTest::addColumn<bool>("ended");
    QTest::addRow("question_window") << Open::QuestionWindow << false;
    QTest::addRow("question_window_minimised") << Open::QuestionWindowMinimised << false;
    QTest::addRow("results_window_alone") << Open::ResultsWindowAlone << false;
    QTest::addRow("message_box_alone") << Open::MessageBoxAlone << false;
    QTest::addRow("nothing") << Open::Nothing << true;
}

// Any window of the program still shown, even minimised, keeps it running.
void TstFixture::programEnded()
{
    QFETCH(Open, open);
    QFETCH(bool, ended);
    switch (open) {
    case Open::QuestionWindow: break;
    case Open::QuestionWindowMinimised:
        Form1->showMinimized();
        QTRY_VERIFY(Form1->isMinimized());
        break;
    case Open::ResultsWindowAlone:
        Form2->show();
        Form1->hide();
        break;
    case Open::MessageBoxAlone:
    case Open::Nothing: Form1->close(); break;
    }
    if (open == Open::MessageBoxAlone) {
        bool endedWhileOpen = !ended;
        closeNextMessage(CloseBy::Button, nullptr, [&] { endedWhileOpen = quiztest::programEnded(); });
        MessageDlg("Ответ не выбран", nullptr);
        QCOMPARE(endedWhileOpen, ended);
    } else {
        QCOMPARE(quiztest::programEnded(), ended);
    }
}

QTEST_MAIN(TstFixture)
#include "tst_fixture.moc"
