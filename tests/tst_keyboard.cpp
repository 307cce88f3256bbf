// The quiz from the keyboard as a screen reader's user takes it: which keys
// tick and accept, where the focus lands, and that the focus never rests on a
// hidden or nameless box nor reaches the question field before its new name.
#include "quizwindows.h"

#include <QAccessible>
#include <QSet>

using namespace quiztest;

namespace {

QString questionName(int n)
{
    return QString("Вопрос №%1. %2").arg(n).arg(QString::fromStdString(Bilets[n].Question));
}

// What a screen reader hears about the focus while keys are pressed: every
// control the focus reaches, and the faults it would read out.
class FocusJournal : public QObject {
public:
    FocusJournal()
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focused(now); });
        for (int k = 1; k <= 5; ++k)
            connect(Form1->box(k), &QCheckBox::toggled, this, [this, k](bool on) {
                // A box unticked under the focus by anything but the student's
                // own key on it is heard as "not checked", as if undone.
                if (!on && Form1->box(k)->hasFocus() && !ownKey(k))
                    faults << QString("box %1 unticked under the focus").arg(k);
            });
        qApp->installEventFilter(this);
    }
    QStringList faults;
    QList<int> fieldFocusedAt; // the question at each arrival of the focus in the question field

    // After each key: the focused field given a new accessible object is an
    // arrival too, as a screen reader sees it.
    void look()
    {
        const QAccessible::Id now = fieldObject();
        if (now != fieldObject_ && Form1->Memo1->hasFocus())
            arrived();
        fieldObject_ = now;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            key_ = static_cast<QKeyEvent *>(event)->key();
            receiver_ = receiver;
        }
        return false;
    }

private:
    bool ownKey(int k) const
    {
        return key_ == Qt::Key_0 + k || (key_ == Qt::Key_Space && receiver_ == Form1->box(k));
    }

    void focused(QWidget *now)
    {
        for (int k = 1; k <= 5; ++k)
            if (now == Form1->box(k) && (now->isHidden() || Form1->box(k)->text().isEmpty()))
                faults << QString("focus on hidden or nameless box %1").arg(k);
        if (now == Form1->Memo1)
            arrived();
        fieldObject_ = fieldObject();
    }

    void arrived()
    {
        fieldFocusedAt << CurQuestion;
        if (CurQuestion >= 1 && CurQuestion <= QuestionCount
            && Form1->Memo1->accessibleName() != questionName(CurQuestion))
            faults << QString("question field focused as «%1» at question %2")
                          .arg(Form1->Memo1->accessibleName())
                          .arg(CurQuestion);
    }

    static QAccessible::Id fieldObject()
    {
        return QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Form1->Memo1));
    }

    int key_ = 0;
    QObject *receiver_ = nullptr;
    QAccessible::Id fieldObject_ = fieldObject();
};

// Presses `keys` one by one, each on the widget then focused.
QTestEventList keys(std::initializer_list<Qt::Key> list)
{
    QTestEventList events;
    for (Qt::Key key : list)
        events.addKeyClick(key);
    return events;
}

} // namespace

class TstKeyboard : public QuizWindowsTest {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void keysAScreenReaderKeepsDoNothing();
    void keysOutsideTheOptionsDoNothing_data();
    void keysOutsideTheOptionsDoNothing();
    void acceptInTheFieldIsToldAsAnArrival();
};

void TstKeyboard::keys_data()
{
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<int>("warnings"); // "Ответ не выбран" boxes to close on the way
    QTest::addColumn<int>("question");
    QTest::addColumn<QList<bool>>("ticks"); // boxes 1..5 afterwards
    QTest::addColumn<QString>("focus");     // object name of the focused control afterwards

    const QList<bool> none{false, false, false, false, false};
    // Question 1 has three options, 2 four, 3 three, 4 five, 5 three.
    QTest::addRow("digit_ticks_and_focuses_its_box")
        << ::keys({Qt::Key_2}) << 0 << 1 << QList<bool>{false, true, false, false, false} << "CheckBox2";
    QTest::addRow("same_digit_unticks")
        << ::keys({Qt::Key_2, Qt::Key_2}) << 0 << 1 << none << "CheckBox2";
    QTest::addRow("second_digit_moves_on")
        << ::keys({Qt::Key_1, Qt::Key_3}) << 0 << 1 << QList<bool>{true, false, true, false, false} << "CheckBox3";
    QTest::addRow("digit_without_box_ignored") << ::keys({Qt::Key_4, Qt::Key_5}) << 0 << 1 << none << "Memo1";
    QTest::addRow("digit_without_box_keeps_focus")
        << ::keys({Qt::Key_1, Qt::Key_5}) << 0 << 1 << QList<bool>{true, false, false, false, false} << "CheckBox1";
    QTestEventList keypadDigit;
    keypadDigit.addKeyClick(Qt::Key_3, Qt::KeypadModifier);
    QTest::addRow("keypad_digit_ticks")
        << keypadDigit << 0 << 1 << QList<bool>{false, false, true, false, false} << "CheckBox3";
    QTestEventList altDigit;
    altDigit.addKeyClick(Qt::Key_1, Qt::AltModifier);
    QTest::addRow("alt_digit_ignored") << altDigit << 0 << 1 << none << "Memo1";

    QTest::addRow("return_accepts_into_question_field")
        << ::keys({Qt::Key_1, Qt::Key_Return}) << 0 << 2 << none << "Memo1";
    QTestEventList keypadEnter = ::keys({Qt::Key_1});
    keypadEnter.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    QTest::addRow("keypad_enter_accepts_with_no_screen_reader") << keypadEnter << 0 << 2 << none << "Memo1";
    QTestEventList fromField = ::keys({Qt::Key_1});
    fromField.addKeyClick(Qt::Key_Tab, Qt::ShiftModifier);
    fromField.addKeyClick(Qt::Key_Return);
    QTest::addRow("return_in_question_field_brings_focus_anew") << fromField << 0 << 2 << none << "Memo1";
    QTest::addRow("return_on_button_accepts_once")
        << ::keys({Qt::Key_3, Qt::Key_Tab, Qt::Key_Return}) << 0 << 2 << none << "Memo1";
    QTest::addRow("space_on_button_accepts")
        << ::keys({Qt::Key_3, Qt::Key_Tab, Qt::Key_Space}) << 0 << 2 << none << "Memo1";
    QTest::addRow("tab_and_space_as_before")
        << ::keys({Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}) << 0 << 1
        << QList<bool>{true, false, true, false, false} << "CheckBox3";
    QTest::addRow("from_box_4_into_three_options")
        << ::keys({Qt::Key_1, Qt::Key_Return, Qt::Key_4, Qt::Key_Return}) << 0 << 3 << none << "Memo1";
    QTest::addRow("from_box_5_into_three_options")
        << ::keys({Qt::Key_1, Qt::Key_Return, Qt::Key_1, Qt::Key_Return, Qt::Key_1, Qt::Key_Return, Qt::Key_5,
                   Qt::Key_Return})
        << 0 << 5 << none << "Memo1";
    QTest::addRow("from_box_4_of_five_into_three_options")
        << ::keys({Qt::Key_1, Qt::Key_Return, Qt::Key_1, Qt::Key_Return, Qt::Key_1, Qt::Key_Return, Qt::Key_4,
                   Qt::Key_Return})
        << 0 << 5 << none << "Memo1";
    // A digit at once after an answer accepted in the field keeps the focus on its box.
    QTestEventList digitAfterField = fromField;
    digitAfterField.addKeyClick(Qt::Key_2);
    QTest::addRow("digit_after_accepting_in_field_keeps_its_box")
        << digitAfterField << 0 << 2 << QList<bool>{false, true, false, false, false} << "CheckBox2";
    // A refused answer keeps the question and the focus where they were.
    QTest::addRow("refused_on_question_field") << ::keys({Qt::Key_Return}) << 1 << 1 << none << "Memo1";
    QTest::addRow("refused_on_box")
        << ::keys({Qt::Key_2, Qt::Key_2, Qt::Key_Return}) << 1 << 1 << none << "CheckBox2";
}

void TstKeyboard::keys()
{
    QFETCH(QTestEventList, events);
    QFETCH(int, warnings);
    QFETCH(int, question);
    QFETCH(QList<bool>, ticks);
    QFETCH(QString, focus);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QCOMPARE(Form1->Memo1->accessibleName(), questionName(1));
    FocusJournal journal;
    int warned = 0;
    for (QTestEvent *event : events) {
        QString seen;
        closeNextMessage(CloseBy::Button, &seen);
        event->simulate(QApplication::focusWidget());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        journal.look();
        warned += seen == "Ответ не выбран";
    }
    QCOMPARE(warned, warnings);
    QCOMPARE(CurQuestion, question);
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №%1").arg(question));
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(Form1->box(k)->isChecked(), ticks[k - 1]);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(Form1->Memo1->accessibleName(), questionName(question));
    QCOMPARE(journal.faults, QStringList());
    // Each new question is a fresh arrival of the focus in the question field,
    // unless a key took the focus elsewhere first.
    if (question > 1 && focus == "Memo1")
        QVERIFY2(journal.fieldFocusedAt.contains(question), qPrintable(QString::number(question)));
}

// A screen reader listens to keys as an application-wide filter and keeps
// the ones it handles; such a key must not also tick or accept.
void TstKeyboard::keysAScreenReaderKeepsDoNothing()
{
    struct KeepsEveryKey : QObject {
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::KeyPress; }
    } screenReader;
    qApp->installEventFilter(&screenReader);
    Form1->box(1)->setChecked(true);
    for (Qt::Key key : {Qt::Key_2, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(QApplication::focusWidget(), key);
    qApp->removeEventFilter(&screenReader);
    QCOMPARE(CurQuestion, 1);
    QVERIFY(!Form1->box(2)->isChecked());
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
}

void TstKeyboard::keysOutsideTheOptionsDoNothing_data()
{
    QTest::addColumn<int>("question");
    QTest::addRow("two_options") << 11;
    QTest::addRow("three_options") << 1;
    QTest::addRow("four_options") << 2;
    QTest::addRow("five_options") << 4;
}

// 0 and the digits past the question's options, on the main keys and the
// keypad, tick nothing, move no focus and accept nothing, from the question
// field or from a ticked box.
void TstKeyboard::keysOutsideTheOptionsDoNothing()
{
    QFETCH(int, question);
    CurQuestion = question;
    Form1->DrawQuestions(question);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Memo1);
    const int count = Bilets[question].AnsCount;
    QList<int> outside{Qt::Key_0};
    for (int key = Qt::Key_1 + count; key <= Qt::Key_9; ++key)
        outside << key;
    const auto pressOutside = [&] {
        for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::KeypadModifier})
            for (int key : outside)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    };
    pressOutside();
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    pressOutside();
    QCOMPARE(QApplication::focusWidget(), Form1->box(1));
    QCOMPARE(CurQuestion, question);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(Form1->box(k)->isChecked(), k == 1);
}

namespace {
// What the accessibility bridge would have told a screen reader of the
// question field's focus: the field's accessible object, its name and text
// at that moment.
struct FieldFocusTold {
    QAccessible::Id object;
    QString name;
    QString text;
};
QList<FieldFocusTold> toldFocus;

void recordFieldFocus(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus || event->object() != Form1->Memo1)
        return;
    QAccessibleInterface *field = event->accessibleInterface();
    QAccessibleTextInterface *text = field->textInterface();
    toldFocus << FieldFocusTold{QAccessible::uniqueId(field), field->text(QAccessible::Name),
                                text ? text->text(0, text->characterCount()) : QString()};
}
} // namespace

// Return in the question field, twice running: the focus stays in the field,
// and each time its focus is told anew on an accessible object the reader has
// not seen, already named after the new question and holding its text, so
// that the reader reads it however late it catches up.
// Needs Qt's accessibility bridge, which the tst_keyboard_accessible run turns on.
void TstKeyboard::acceptInTheFieldIsToldAsAnArrival()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("Qt's accessibility bridge is off");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 15000);
    QSet<QAccessible::Id> seen{QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Form1->Memo1))};
    for (int next = 2; next <= 3; ++next) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
        seen << QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Form1->Memo1));
        toldFocus.clear();
        QAccessible::installUpdateHandler(recordFieldFocus);
        QTest::keyClick(Form1->Memo1, Qt::Key_Return);
        QAccessible::installUpdateHandler(nullptr);
        QCOMPARE(CurQuestion, next);
        QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
        QCOMPARE(toldFocus.size(), 1);
        const FieldFocusTold told = toldFocus.constFirst();
        QVERIFY2(!seen.contains(told.object), "the focus told again on an object the reader knows");
        QCOMPARE(told.object, QAccessible::uniqueId(QAccessible::queryAccessibleInterface(Form1->Memo1)));
        QCOMPARE(told.name, questionName(next));
        QCOMPARE(told.text, QString::fromStdString(Bilets[next].Question));
    }
}

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
