// Whole runs through the real windows: fifty answers, the results window and
// the score box, and every way the program ends.
#include "quizwindows.h"

#include <QAccessible>

#include <cstdlib>

using namespace quiztest;

namespace {

// Option 1 alone, except all shown options on question 34 and options 1 and 2
// on question 4: what is missed is known from the bank's right options.
bool ticks(int n, int k)
{
    if (n == 34)
        return k <= Bilets[n].AnsCount;
    return k == 1 || (n == 4 && k == 2);
}

QStringList expectedMissed()
{
    QStringList lines;
    for (int n = 1; n <= 50; ++n)
        for (int k = 1; k <= Bilets[n].AnsCount; ++k)
            if (Bilets[n].Answers[k].Right && !ticks(n, k))
                lines << QString("№%1 %2").arg(n).arg(QString::fromStdString(Bilets[n].Question));
    return lines;
}

// Clicks the boxes, then the accept button, as the student would.
void answer(int n)
{
    for (int k = 1; k <= Bilets[n].AnsCount; ++k)
        if (ticks(n, k))
            QTest::mouseClick(Form1->box(k), Qt::LeftButton, {}, QPoint(6, Form1->box(k)->height() / 2));
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
}

struct ScoreBox {
    QString text;
    QStringList listWhileOpen;
    bool resultsShown = false;
    bool listAtTop = false;
    bool questionsEnabled = true;
    int scoreLines = 0; // as the box lays its text out
    const QWindow *owner = nullptr;
};

// How many lines of text a message box shows, as its label lays them out.
int shownLines(const QMessageBox *box)
{
    const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
    if (!label)
        return 0;
    return qRound(qreal(label->heightForWidth(label->width())) / label->fontMetrics().lineSpacing());
}

// Answers all fifty questions; the score box is closed by `how`.
ScoreBox answerAll(CloseBy how)
{
    ScoreBox seen;
    for (int n = 1; n < 50; ++n) {
        answer(n);
        if (CurQuestion != n + 1 || Form2->isVisible())
            return seen;
    }
    closeNextMessage(how, &seen.text, [&seen] {
        seen.listWhileOpen = Form2->Memo1->toPlainText().split('\n', Qt::SkipEmptyParts);
        seen.resultsShown = Form2->isVisible();
        seen.listAtTop = Form2->Memo1->verticalScrollBar()->value() == 0;
        seen.questionsEnabled = Form1->isEnabled();
        const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        seen.scoreLines = shownLines(box);
        seen.owner = box->windowHandle()->transientParent();
    });
    answer(50);
    return seen;
}

} // namespace

class TstFullRun : public QuizWindowsTest {
    Q_OBJECT

private slots:
    void wholeRun_data();
    void wholeRun();
    void endsMidQuiz_data();
    void endsMidQuiz();
    void resultsWindow_data();
    void resultsWindow();
};

enum class End { CloseResults, CloseMainWindow };
Q_DECLARE_METATYPE(End)

void TstFullRun::wholeRun_data()
{
    QTest::addColumn<CloseBy>("how");
    QTest::addColumn<End>("end");
    QTest::addRow("score_ok_then_close_results") << CloseBy::Button << End::CloseResults;
    QTest::addRow("score_escape_then_close_main_window") << CloseBy::Escape << End::CloseMainWindow;
}

void TstFullRun::wholeRun()
{
    QFETCH(CloseBy, how);
    QFETCH(End, end);
    EventCounter shown(Form2, QEvent::Show);

    const ScoreBox seen = answerAll(how);
    QCOMPARE(CurQuestion, 51);
    // Option 1 is right on 15 questions, 34 among them, which adds its 2 and 5.
    QCOMPARE(seen.text, QString("Правильных ответов: 17\n28%"));
    QCOMPARE(seen.scoreLines, 2); // the line break shows
    QVERIFY(seen.resultsShown);
    QVERIFY(seen.listAtTop);
    QVERIFY(!seen.questionsEnabled);
    QCOMPARE(seen.listWhileOpen, expectedMissed());
    QCOMPARE(seen.listWhileOpen.size(), 60 - 17);
    // The box belongs to the results window, which has the keyboard after it.
    QCOMPARE(seen.owner, Form2->windowHandle());
    QTRY_COMPARE(QApplication::activeWindow(), Form2);
    QCOMPARE(Form2->size(), QSize(403, 257));
    QCOMPARE(Form2->Memo1->size(), QSize(403, 238));
    QCOMPARE(Form2->StatusBar1->findChild<QLabel *>()->text(),
             QString("Рекомендуем повторить теорию и пройти тест еще раз"));

    // The student goes to another program and comes back to the question
    // window, disabled behind the results: the quiz does not start again.
    {
        EventCounter activations(Form1, QEvent::WindowActivate);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTRY_VERIFY(activations.count > 0);
    }
    QCOMPARE(CurQuestion, 51);
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №50"));
    QCOMPARE(Form2->Memo1->toPlainText().split('\n', Qt::SkipEmptyParts), expectedMissed());

    // The question window keeps showing the last question; nothing reads past the bank.
    QVERIFY(resizeOuter({640, 480}));
    Form1->showMinimized();
    Form1->showNormal();
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №50"));

    if (end == End::CloseResults) {
        Form2->close();
        QCOMPARE(CurQuestion, 1); // reloaded and redrawn on the way out
        QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №1"));
        QVERIFY(Form1->isEnabled());
    } else {
        Form1->close();
    }
    QTRY_VERIFY(programEnded());
    QCOMPARE(shown.count, 1);
}

enum class Exit { MenuItem, CloseBox };
Q_DECLARE_METATYPE(Exit)

void TstFullRun::endsMidQuiz_data()
{
    QTest::addColumn<Exit>("exit");
    QTest::addColumn<int>("answered");
    QTest::addRow("menu_item_at_start") << Exit::MenuItem << 0;
    QTest::addRow("menu_item_at_question_50") << Exit::MenuItem << 49;
    QTest::addRow("close_box_midway") << Exit::CloseBox << 20;
}

void TstFullRun::endsMidQuiz()
{
    QFETCH(Exit, exit);
    QFETCH(int, answered);
    for (int n = 1; n <= answered; ++n)
        answer(n);
    QCOMPARE(CurQuestion, answered + 1);
    if (exit == Exit::MenuItem)
        Form1->N2->trigger();
    else
        Form1->close();
    QTRY_VERIFY(programEnded());
    QVERIFY(!Form2->isVisible());
}

enum class Results { WrapsLongLines, ReadOnly, FixedSize, CentredOnScreen, DialogFrame };
Q_DECLARE_METATYPE(Results)

void TstFullRun::resultsWindow_data()
{
    QTest::addColumn<Results>("property");
    QTest::addRow("wraps_long_lines") << Results::WrapsLongLines;
    QTest::addRow("read_only") << Results::ReadOnly;
    QTest::addRow("fixed_size") << Results::FixedSize;
    QTest::addRow("centred_on_screen") << Results::CentredOnScreen;
    QTest::addRow("dialog_frame") << Results::DialogFrame;
}

// The results window as the student gets it after a whole run, the score box
// closed.
void TstFullRun::resultsWindow()
{
    QFETCH(Results, property);
    answerAll(CloseBy::Button);
    QCOMPARE(CurQuestion, 51);
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QPlainTextEdit *list = Form2->Memo1;
    const QString shown = list->toPlainText();
    QVERIFY(!shown.isEmpty());

    switch (property) {
    case Results::WrapsLongLines: {
        const MemoLines lines = memoLines(list);
        QVERIFY2(lines.mostLinesInAParagraph > 1, "no missed question is long enough to need wrapping");
        QVERIFY2(lines.rightmost <= memoTextRight(list),
                 qPrintable(QString("a line reaches x=%1 in a list whose text ends at x=%2")
                                .arg(lines.rightmost)
                                .arg(memoTextRight(list))));
        break;
    }
    case Results::ReadOnly: {
        list->setFocus();
        QTest::keyClicks(list, "x");
        QTest::keyClick(list, Qt::Key_Backspace);
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->toPlainText(), shown);
        // A screen reader is told the same.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->state().editable);
        break;
    }
    case Results::FixedSize:
        Form2->resize(600, 400); // taken at once where it is allowed
        QCOMPARE(Form2->size(), QSize(403, 257));
        QCOMPARE(Form2->minimumSize(), Form2->maximumSize()); // what a window manager is told
        break;
    case Results::CentredOnScreen: {
        // Give or take the window manager's frame, which the window does not
        // know before it is placed.
        const QPoint off = Form2->geometry().center() - Form2->screen()->availableGeometry().center();
        const QSize frame = Form2->frameGeometry().size() - Form2->size();
        QVERIFY2(std::abs(off.x()) <= frame.width() + 1 && std::abs(off.y()) <= frame.height() + 1,
                 qPrintable(QString("off the screen's centre by %1,%2").arg(off.x()).arg(off.y())));
        break;
    }
    case Results::DialogFrame: {
        // What the window manager is asked for: a dialog with a title bar and
        // a close box, no minimise or maximise buttons.
        const Qt::WindowFlags flags = Form2->windowHandle()->flags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        break;
    }
    }
}

QTEST_MAIN(TstFullRun)
#include "tst_fullrun.moc"
