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
#include <memory>

namespace quiztest {

// Keeps every activation from the window it filters, as a compositor that
// never activates a window would (no keyboard, focus-stealing prevention).
class NoActivation : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::WindowActivate || event->type() == QEvent::ActivationChange;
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
        if (activation == Activation::Never)
            Form1->installEventFilter(&noActivation);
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

    NoActivation noActivation;
    std::unique_ptr<QuizForms> forms;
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

// Counts the events of one type that reach a widget while it lives.
class EventCounter : public QObject {
public:
    EventCounter(QObject *target, QEvent::Type type)
        : type_(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

enum class CloseBy { Button, Enter, Escape, CloseBox };

// Closes the next modal message box the given way as soon as it is open, and
// reports its text (carriage returns as the box shows them) to `seen`.
// Gives up after about five seconds, so that a box that never came cannot be
// mistaken for a later one.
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
        switch (how) {
        case CloseBy::Button: box->button(QMessageBox::Ok)->click(); break;
        case CloseBy::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        case CloseBy::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case CloseBy::CloseBox: box->close(); break;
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
