// The question window's events: refused answers, redraws that keep the
// student's ticks, activations that must not restart the quiz, and the keyboard.
#include "quizwindows.h"

using namespace quiztest;

namespace {

const std::string Marker = "reloaded?";

// Takes the quiz to question n with box 1 ticked there, and marks the bank so
// that a reload shows.
void toQuestionWithATick(int n)
{
    while (CurQuestion < n) {
        Form1->box(1)->setChecked(true);
        Form1->Button2->click();
    }
    QCOMPARE(CurQuestion, n);
    Form1->box(1)->setChecked(true);
    Bilets[1].Question = Marker;
}

void verifyStillAtQuestionWithTheTick(int n)
{
    QCOMPARE(CurQuestion, n);
    QCOMPARE(Bilets[1].Question, Marker);
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №%1").arg(n));
    QVERIFY(Form1->box(1)->isChecked());
    QVERIFY(!Form1->box(2)->isChecked());
}

void toQuestion3WithATick()
{
    toQuestionWithATick(3);
}

void verifyStillAtQuestion3WithTheTick()
{
    verifyStillAtQuestionWithTheTick(3);
}

} // namespace

class TstEvents : public QuizWindowsTest {
    Q_OBJECT

private slots:
    void firstQuestionWithoutActivation();
    void refusedAnswer_data();
    void refusedAnswer();
    void boxTakesTheKeyboardBack();
    void noRestart_data();
    void noRestart();
    void resizeKeepsTicksAndRespaces_data();
    void resizeKeepsTicksAndRespaces();
    void tinyWindow_data();
    void tinyWindow();
    void keyboard_data();
    void keyboard();
    void exitKeyEndsTheProgram();
};

// A compositor that never activates the window: question 1 is there all the
// same, none of the form's placeholder texts; a first activation, late, finds
// the quiz started and leaves it as it is.
void TstEvents::firstQuestionWithoutActivation()
{
    windows.reset();
    QuizWindows unactivated(Activation::Never);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::qWait(50); // any activation would have come by now
    QVERIFY2(unactivated.keptFromActivation(), "the window was activated, or the platform offered no activation");

    QMainWindow design;
    Ui_Form1 placeholders;
    placeholders.setupUi(&design);
    QCOMPARE(CurQuestion, 1);
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №1"));
    QCOMPARE(Form1->Memo1->toPlainText(), QString::fromStdString(Bilets[1].Question));
    QVERIFY(Form1->GroupBox1->title() != placeholders.GroupBox1->title());
    const QList<QCheckBox *> designed = {placeholders.CheckBox1, placeholders.CheckBox2, placeholders.CheckBox3,
                                         placeholders.CheckBox4, placeholders.CheckBox5};
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(Form1->box(k)->isVisibleTo(Form1), k <= Bilets[1].AnsCount);
        if (k <= Bilets[1].AnsCount) {
            QCOMPARE(Form1->box(k)->text(), QString::fromStdString(Bilets[1].Answers[k].Text));
            QVERIFY(Form1->box(k)->text() != designed[k - 1]->text());
        }
    }
    QCOMPARE(Form1->focusWidget(), Form1->Memo1); // where the keyboard lands

    toQuestion3WithATick();
    Form1->removeEventFilter(&unactivated.noActivation);
    EventCounter activations(Form1, QEvent::ActivationChange);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTRY_VERIFY(activations.count > 0);
    verifyStillAtQuestion3WithTheTick();
}

void TstEvents::refusedAnswer_data()
{
    QTest::addColumn<CloseBy>("how");
    QTest::addRow("ok_button") << CloseBy::Button;
    QTest::addRow("enter") << CloseBy::Enter;
    QTest::addRow("escape") << CloseBy::Escape;
    QTest::addRow("close_box") << CloseBy::CloseBox;
}

// Nothing ticked: a warning box, then the same question, no reload.
void TstEvents::refusedAnswer()
{
    QFETCH(CloseBy, how);
    toQuestion3WithATick();
    Form1->box(1)->setChecked(false);
    QString text;
    QString title;
    int buttons = 0;
    bool centred = false;
    const QWindow *owner = nullptr;
    closeNextMessage(how, &text, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        owner = box->windowHandle()->transientParent();
        title = box->windowTitle();
        buttons = box->buttons().size();
        QVERIFY(box->icon() == QMessageBox::Warning);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Ok));
        const QPoint offset = box->frameGeometry().center() - box->screen()->availableGeometry().center();
        centred = offset.manhattanLength() <= 4;
    });
    Form1->Button2->click();
    QCOMPARE(text, QString("Ответ не выбран"));
    QCOMPARE(title, QString("Warning"));
    QCOMPARE(buttons, 1);
    QVERIFY(centred);
    QCOMPARE(owner, Form1->windowHandle()); // kept above it by a compositor
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(Form1->isActiveWindow()); // the keyboard is back
    Form1->box(1)->setChecked(true); // the helper checks the tick; set it back
    verifyStillAtQuestion3WithTheTick();
}

// A window the box blocks gets activated while it is open (a compositor that
// knows nothing of modality, an activation asked for earlier): the keyboard
// goes back to the box, and Enter closes it.
void TstEvents::boxTakesTheKeyboardBack()
{
    QSignalSpy focus(qApp, &QGuiApplication::focusWindowChanged);
    bool backInTheBox = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
        focus.clear();
        Form1->activateWindow();
        QTRY_VERIFY(!focus.isEmpty() && focus.first().first().value<QWindow *>() == Form1->windowHandle());
        QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
        backInTheBox = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close(); // the checks above failed: let the test end
    });
    MessageDlg("Ответ не выбран", Form1);
    QVERIFY(backInTheBox);
    QTRY_VERIFY(Form1->isActiveWindow());
}

enum class Away { OtherWindow, Minimise, MessageBox };
Q_DECLARE_METATYPE(Away)

void TstEvents::noRestart_data()
{
    QTest::addColumn<Away>("away");
    QTest::addColumn<bool>("qtActivates"); // as measured on this platform
    QTest::addRow("another_window_and_back") << Away::OtherWindow << true;
    QTest::addRow("minimise_and_restore") << Away::Minimise << false;
    QTest::addRow("message_box_closed") << Away::MessageBox << true;
}

// Qt reports each return to the window as an activation; none may reload the
// bank or drop the student's ticks.
void TstEvents::noRestart()
{
    QFETCH(Away, away);
    QFETCH(bool, qtActivates);
    toQuestion3WithATick();
    EventCounter activations(Form1, QEvent::WindowActivate);

    QWidget other;
    switch (away) {
    case Away::OtherWindow:
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        Form1->activateWindow();
        break;
    case Away::Minimise:
        Form1->showMinimized();
        QTRY_VERIFY(Form1->isMinimized());
        Form1->showNormal();
        Form1->activateWindow();
        break;
    case Away::MessageBox:
        closeNextMessage(CloseBy::Escape);
        MessageDlg("Правильных ответов: 1\r2%", Form1);
        break;
    }
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    if (qtActivates)
        QTRY_VERIFY(activations.count > 0);
    verifyStillAtQuestion3WithTheTick();
}

void TstEvents::resizeKeepsTicksAndRespaces_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("step"); // between the boxes in a group 180 high
    QTest::addRow("three_options") << 3 << 45;
    QTest::addRow("last_question") << 50 << 36;
}

void TstEvents::resizeKeepsTicksAndRespaces()
{
    QFETCH(int, question);
    QFETCH(int, step);
    toQuestionWithATick(question);
    const int shown = Bilets[question].AnsCount;
    Form1->box(3)->setChecked(true);
    QVERIFY(resizeOuter({601, 500}));
    QCOMPARE(Form1->GroupBox1->height(), 180);
    for (int k = 1; k <= shown; ++k)
        QCOMPARE(Form1->box(k)->y(), step * k);
    QVERIFY(Form1->box(3)->isChecked());
    Form1->showMaximized();
    QTRY_VERIFY(Form1->isMaximized());
    Form1->showNormal();
    QTRY_COMPARE(Form1->GroupBox1->height(), 180);
    QCOMPARE(Form1->box(1)->y(), step);
    QVERIFY(Form1->box(3)->isChecked());
    verifyStillAtQuestionWithTheTick(question);
}

void TstEvents::tinyWindow_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addRow("one_pixel") << QSize(1, 1);
    QTest::addRow("flat") << QSize(800, 3);
    QTest::addRow("thin") << QSize(3, 800);
}

// Sizes that the layout would make negative stay at zero.
void TstEvents::tinyWindow()
{
    QFETCH(QSize, client);
    Form1->box(2)->setChecked(true);
    Form1->resize(client);
    QTest::qWait(20);
    for (QWidget *w : Form1->findChildren<QWidget *>()) {
        QVERIFY2(w->width() >= 0 && w->height() >= 0, qPrintable(w->objectName()));
    }
    QCOMPARE(Form1->Button2->y(), Form1->GroupBox1->y() + Form1->GroupBox1->height() + 5);
    QVERIFY(resizeOuter({501, 387}));
    QCOMPARE(Form1->box(3)->y(), 90);
    QVERIFY(Form1->box(2)->isChecked());
}

void TstEvents::keyboard_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<int>("question");
    QTest::addColumn<QList<bool>>("ticks"); // boxes 1..5 afterwards

    QTestEventList list;
    list.addKeyClick(Qt::Key_2);
    QTest::addRow("digit_ticks_its_box") << list << 1 << QList<bool>{false, true, false, false, false};
    list.addKeyClick(Qt::Key_2);
    QTest::addRow("digit_again_unticks") << list << 1 << QList<bool>{false, false, false, false, false};
    list.clear();
    list.addKeyClick(Qt::Key_4);
    list.addKeyClick(Qt::Key_5);
    QTest::addRow("digit_above_option_count") << list << 1 << QList<bool>{false, false, false, false, false};
    list.clear();
    list.addKeyClick(Qt::Key_1);
    list.addKeyClick(Qt::Key_Return);
    QTest::addRow("enter_accepts") << list << 2 << QList<bool>{false, false, false, false, false};
    list.addKeyClick(Qt::Key_4);
    list.addKeyClick(Qt::Key_Enter);
    QTest::addRow("keypad_enter_accepts") << list << 3 << QList<bool>{false, false, false, false, false};
    list.clear();
    list.addKeyClick(Qt::Key_Tab);
    list.addKeyClick(Qt::Key_Space);
    list.addKeyClick(Qt::Key_Tab);
    list.addKeyClick(Qt::Key_Tab);
    list.addKeyClick(Qt::Key_Space);
    QTest::addRow("tab_and_space") << list << 1 << QList<bool>{true, false, true, false, false};
    list.addKeyClick(Qt::Key_Tab);
    list.addKeyClick(Qt::Key_Space);
    QTest::addRow("tab_to_button_and_space") << list << 2 << QList<bool>{false, false, false, false, false};
}

void TstEvents::keyboard()
{
    QFETCH(QTestEventList, keys);
    QFETCH(int, question);
    QFETCH(QList<bool>, ticks);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    for (QTestEvent *key : keys) // each to the widget that has the focus then
        key->simulate(QApplication::focusWidget());
    QCOMPARE(CurQuestion, question);
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №%1").arg(question));
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(Form1->box(k)->isChecked(), ticks[k - 1]);
}

void TstEvents::exitKeyEndsTheProgram()
{
    QTest::sendKeyEvent(QTest::Click, Form1, Qt::Key(0x0412), QStringLiteral("в"), Qt::AltModifier);
    QTRY_VERIFY(programEnded());
}

QTEST_MAIN(TstEvents)
#include "tst_events.moc"
