#include "Main.h"

#include "Unit2.h"
#include "appearance.h"
#include "messagedlg.h"
#include "quiz.h"
#include "recordfile.h"
#include "titlebar.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <initializer_list>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    UseWindowFont(this);
    setupUi(this);
    setWindowIcon(QuizIcon());
    boxes_ = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    scaleControls();
    move(260, 176);

    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(N2, &QAction::triggered, this, [this] { N2Click(N2); });
}

// The controls are designed for 96 dots per inch. Where the screen draws text
// larger in this window's pixels, they grow with it, as designed; the window's
// outer size and the layout's constants stay as they are.
void TForm1::scaleControls()
{
    const qreal k = TextScale(this);
    if (k == 1.0)
        return;
    for (QWidget *control : std::initializer_list<QWidget *>{Memo1, GroupBox1, CheckBox1, CheckBox2, CheckBox3,
                                                              CheckBox4, CheckBox5, Button2}) {
        const QRect r = control->geometry();
        control->setGeometry(qRound(r.x() * k), qRound(r.y() * k), qRound(r.width() * k), qRound(r.height() * k));
    }
}

// Lays out the memo, the group and the button after the window's outer size.
void TForm1::FormResize()
{
    const int W = frameGeometry().width();
    const int H = frameGeometry().height();
    const auto size = [](int v) { return std::max(0, v); };
    Memo1->setGeometry(2, 0, size(W - 13), size(H / 2 - 30));
    GroupBox1->setGeometry(2, H / 2 - 20, size(W - 13), size(H / 2 - 70));
    Button2->move(Button2->x(), GroupBox1->y() + GroupBox1->height() + 5);
}

void TForm1::DrawQuestions(std::uint16_t N)
{
    showQuestion(N, false);
}

// Redraws the current question for a new size or state of the window, keeping
// the ticks the student has not yet accepted. After the last answer there is no
// current question, and the window keeps what it shows.
void TForm1::FormPaint()
{
    if (CurQuestion >= 1 && CurQuestion <= QuestionCount)
        showQuestion(CurQuestion, true);
}

void TForm1::FormActivate()
{
    LoadBank();
    DrawQuestions(CurQuestion);
}

void TForm1::showQuestion(std::uint16_t N, bool keepTicks)
{
    const TBilet &q = Bilets[N];
    // A question arrives in the question field, focused and named after it,
    // so that a screen reader reads it whole before anything else happens.
    // The focus leaves the boxes before they are unticked or hidden: Qt would
    // pass a hidden box's focus on to the next box, hidden or not.
    const bool arrives = N != drawn_;
    const bool alreadyThere = arrives && Memo1->hasFocus();
    if (arrives) {
        drawn_ = N;
        nameQuestion(N);
        if (!alreadyThere)
            Memo1->setFocus(Qt::OtherFocusReason);
    }
    const QString question = QString::fromStdString(q.Question);
    if (Memo1->toPlainText() != question)
        Memo1->setPlainText(question);
    GroupBox1->setTitle(QStringLiteral("Вопрос №%1").arg(N));
    for (int k = 1; k <= MaxAnswers; ++k) {
        if (!keepTicks)
            box(k)->setChecked(false);
        box(k)->setText(QString::fromStdString(q.Answers[k].Text));
    }
    const int count = q.AnsCount;
    for (int k = 3; k <= MaxAnswers; ++k)
        box(k)->setVisible(k <= count);
    FormResize();
    placeBoxes(count <= 3 ? 4 : count + 1);
    if (alreadyThere)
        refocusQuestion();
}

// Spaces all five boxes evenly down the group, one row step apart.
void TForm1::placeBoxes(int rows)
{
    const int step = GroupBox1->height() / rows;
    const int width = std::max(0, GroupBox1->width() - 25);
    for (int k = 1; k <= MaxAnswers; ++k)
        box(k)->setGeometry(box(k)->x(), step * k, width, box(k)->height());
}

void TForm1::Button2Click()
{
    if (CurQuestion < 1 || CurQuestion > QuestionCount)
        return; // no question on screen to answer
    TTicks ticks{};
    for (int k = 1; k <= MaxAnswers; ++k)
        ticks[k - 1] = box(k)->isChecked();
    if (!AcceptAnswer(ticks))
        MessageDlg("Ответ не выбран", this);
    if (CurQuestion <= QuestionCount)
        DrawQuestions(CurQuestion);
    else
        GetResolts();
}

// Already in the question field, the focus does not move, and a screen
// reader takes a focus told again on the object it is on for no news (Orca
// reads nothing). The field gets a new accessible object, which the reader
// has not seen, and its focus is told at once: it reads the new question as
// an arrival, however late it catches up. No step aside and back, which a
// reader running behind drops as stale.
void TForm1::refocusQuestion()
{
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Memo1)));
    QAccessibleEvent arrival(Memo1, QAccessible::Focus);
    QAccessible::updateAccessibility(&arrival);
}

// A screen reader reads a multi-line field by the line at its caret; its name
// carries the whole question.
void TForm1::nameQuestion(std::uint16_t N)
{
    const QString name =
        QStringLiteral("Вопрос №%1. %2").arg(N).arg(QString::fromStdString(Bilets[N].Question));
    if (Memo1->accessibleName() != name)
        Memo1->setAccessibleName(name);
}

void TForm1::GetResolts()
{
    UseCloseOnlyTitleBar(Form2);
    Form2->show();
    Form2->activateWindow();
    setEnabled(false);
    Form2->DrawAns(QuestionCount);
    const TScore score = CountScore();
    // The record goes out as the score is known, before the student can close anything.
    if (!Results.folder.isEmpty() && !SaveRunRecord(Results.folder, StudentName))
        Form2->ShowSaveFault();
    MessageDlg(ScoreText(score.got, score.total), Form2);
}

void TForm1::N2Click(QObject *)
{
    close();
}

// The quiz's keys reach the window only after the focused control and, before
// it, a screen reader have passed them on: 1..5 tick, Enter accepts. Keypad
// Enter is a screen reader's own key (Orca's "where am I") while one listens.
void TForm1::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (key >= Qt::Key_1 && key < Qt::Key_1 + MaxAnswers) {
            tickByKey(key - Qt::Key_0);
            return;
        }
        if (key == Qt::Key_Return || (key == Qt::Key_Enter && !QAccessible::isActive())) {
            Button2->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// Ticks a shown box and gives it the focus, ticked, so that a screen reader
// reads its caption and new state.
void TForm1::tickByKey(int k)
{
    QCheckBox *target = box(k);
    if (target->isHidden())
        return;
    target->click();
    target->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt reports an activation on every return to the window, from another
    // program, a message box or the taskbar; the quiz starts on the first only.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        startQuiz();
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        FormPaint();
}

// Some compositors never activate a new window (no keyboard, focus-stealing
// prevention, a launch without an activation token): the quiz starts when the
// window is first shown, and its first activation finds it started.
void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    startQuiz();
}

void TForm1::startQuiz()
{
    if (started_)
        return;
    started_ = true;
    FormActivate();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
    FormPaint();
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    adoptFrame();
}

// The window manager's frame is known only once the window is framed, and Qt
// reports it with a move, not a resize. Until then the outer size is the
// client size; when the frame first shows up, the window gets its designed
// outer size.
void TForm1::adoptFrame()
{
    const QSize frame = frameGeometry().size() - size();
    if (frame == frame_)
        return;
    frame_ = frame;
    if (!frameKnown_ && windowState() == Qt::WindowNoState)
        resize(DesignedSize - frame);
    frameKnown_ = true;
    FormResize();
    FormPaint();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The program ends with this window, the results window included.
    Form2->hide();
    event->accept();
}
