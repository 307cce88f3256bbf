#pragma once
// Starts and ends the quiz's two windows inside a test, as the program does,
// and closes its message boxes the ways a student can.

#include "forms.h"
#include "messagedlg.h"
#include "quiz.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

namespace quiztest {

// Counts the events of the given types that reach a widget while it lives
// (past every event filter installed on it later).
class EventCounter : public QObject {
public:
    EventCounter(QObject *target, QEvent::Type type)
        : EventCounter(target, {type})
    {
    }
    EventCounter(QObject *target, std::initializer_list<QEvent::Type> types)
        : types_(types)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += types_.contains(event->type());
        return false;
    }

private:
    QList<QEvent::Type> types_;
};

// Keeps every activation from the window it filters, as a compositor that
// never activates a window would (no keyboard, focus-stealing prevention).
class NoActivation : public QObject {
public:
    int kept = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const bool activation = event->type() == QEvent::WindowActivate || event->type() == QEvent::ActivationChange;
        kept += activation;
        return activation;
    }
};

enum class Activation { ByWindowManager, Never };

// The two windows as the program creates them, the question window shown.
// Destroying it destroys both and leaves the bank empty for the next test.
struct QuizWindows {
    explicit QuizWindows(Activation activation = Activation::ByWindowManager)
    {
        Bilets = {};
        CurQuestion = 0;
        forms = std::make_unique<QuizForms>();
        if (activation == Activation::Never) {
            // Installed first, the counter sees what the filter lets through.
            reached = std::make_unique<EventCounter>(
                Form1, std::initializer_list<QEvent::Type>{QEvent::WindowActivate, QEvent::ActivationChange});
            Form1->installEventFilter(&noActivation);
        }
        Form1->show();
    }
    ~QuizWindows()
    {
        forms.reset();
        Bilets = {};
        CurQuestion = 0;
    }
    // True once the first activation has drawn question 1.
    bool started() const { return CurQuestion == 1 && Form1->GroupBox1->title() == "Вопрос №1"; }

    // True when the platform has activated the window kept from activation
    // (else a test of it proves nothing) and none of it reached the window.
    bool keptFromActivation() const { return noActivation.kept > 0 && reached && reached->count == 0; }

    NoActivation noActivation;
    std::unique_ptr<QuizForms> forms;
    std::unique_ptr<EventCounter> reached;
};

// The fixture of the tests that take the running quiz: each case starts as a
// student finds the program, question 1 drawn in the active question window,
// and ends with both windows gone, whatever the case left open.
class QuizWindowsTest : public QObject {
    Q_OBJECT

protected slots:
    void init()
    {
        windows = std::make_unique<QuizWindows>();
        QTRY_VERIFY(windows->started());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup() { windows.reset(); }

protected:
    std::unique_ptr<QuizWindows> windows;
};

enum class CloseBy { Button, Enter, Escape, CloseBox };

// Closes the next modal message box the given way as soon as it is open, and
// reports its text (carriage returns as the box shows them) to `seen`.
// Gives up after about five seconds, so that a box that never came cannot be
// mistaken for a later one. Fails the test if the box was not closed the way
// asked: OK pressed by the button, Enter and Esc; by the close box, no button
// pressed but the box told to close.
inline void closeNextMessage(CloseBy how, QString *seen = nullptr, std::function<void()> whileOpen = {},
                             int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                closeNextMessage(how, seen, whileOpen, triesLeft - 1);
            return;
        }
        if (seen)
            *seen = box->text();
        if (whileOpen)
            whileOpen();
        QSignalSpy pressed(box, &QMessageBox::buttonClicked);
        EventCounter closes(box, QEvent::Close); // a click on OK closes the box with none
        switch (how) {
        case CloseBy::Button: box->button(QMessageBox::Ok)->click(); break;
        case CloseBy::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        case CloseBy::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case CloseBy::CloseBox: box->close(); break;
        }
        QVERIFY2(!box->isVisible(), "the message box stayed open");
        if (how == CloseBy::CloseBox) {
            QVERIFY2(pressed.isEmpty() && closes.count == 1, "the message box was not closed by its close box");
        } else {
            const bool okOnce = pressed.size() == 1
                && pressed.first().first().value<QAbstractButton *>() == box->button(QMessageBox::Ok);
            QVERIFY2(okOnce, "the message box was not closed by its OK");
        }
    });
}

// The program ends when its last window closes: none may stay open. (Qt tells
// no one while the test, not an event loop, runs the program.)
inline bool programEnded()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); });
}

// Gives the question window the outer size `outer`, frame included, and waits
// until it has it.
inline bool resizeOuter(QSize outer)
{
    Form1->resize(outer - (Form1->frameGeometry().size() - Form1->size()));
    return QTest::qWaitFor([&] { return Form1->frameGeometry().size() == outer; });
}

// How a memo has laid out its text: how far right any line reaches, in the
// viewport's pixels, and the most lines any one paragraph took.
struct MemoLines {
    int rightmost = 0;
    int mostLinesInAParagraph = 0;
};

inline MemoLines memoLines(const QPlainTextEdit *memo)
{
    MemoLines lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.rightmost = std::max(lines.rightmost, qCeil(line.x() + line.naturalTextWidth()));
        }
        lines.mostLinesInAParagraph = std::max(lines.mostLinesInAParagraph, layout->lineCount());
    }
    return lines;
}

// Where a memo's text must end so as not to run off to the right.
inline int memoTextRight(const QPlainTextEdit *memo)
{
    return memo->viewport()->width() - qFloor(memo->document()->documentMargin());
}

} // namespace quiztest
