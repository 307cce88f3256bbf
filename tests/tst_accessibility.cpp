// What a screen reader reads in the two windows through Qt's accessibility
// interfaces: the question, each shown option and its tick, the controls'
// captions and the results; hidden option boxes are neither shown nor named.
#include "quizwindows.h"

#include <QAccessible>

using namespace quiztest;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The window's own object or the child of that name, in either window.
QObject *named(const QString &name)
{
    for (QWidget *window : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2)}) {
        if (window->objectName() == name)
            return window;
        if (auto *child = window->findChild<QObject *>(name))
            return child;
    }
    return nullptr;
}

// Answers option 1 with the accept button up to question n.
bool toQuestion(int n)
{
    while (CurQuestion < n) {
        Form1->box(1)->setChecked(true);
        Form1->Button2->click();
    }
    return CurQuestion == n && Form1->GroupBox1->title() == QString("Вопрос №%1").arg(n);
}

QString wholeText(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QString();
}

// The rectangle a screen reader is given for a box takes in its tick mark and
// the whole of its caption, which a click also ticks: a reader that shows or
// magnifies it shows the option.
void verifyCoversMarkAndCaption(const QCheckBox *box, const QRect &reported)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QStyle *style = box->style();
    const QRect mark = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const int captionLeft = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
    const int captionRight = captionLeft + box->fontMetrics().horizontalAdvance(box->text()) - 1;
    const QRect local = reported.translated(-box->mapToGlobal(QPoint(0, 0)));
    QVERIFY2(local.contains(mark),
             qPrintable(QString("%1: the tick mark is not inside the reported rectangle").arg(box->text())));
    QVERIFY2(local.left() <= captionLeft && local.right() >= captionRight,
             qPrintable(QString("%1: the caption runs to x=%2, the reported rectangle from %3 to %4")
                            .arg(box->text())
                            .arg(captionRight)
                            .arg(local.left())
                            .arg(local.right())));
}

} // namespace

enum class By { MouseClick, DigitKey, ToggleAction, PressAction, ClickAtReportedCentre };
Q_DECLARE_METATYPE(By)

class TstAccessibility : public QuizWindowsTest {
    Q_OBJECT

private slots:
    void questionAndOptions_data();
    void questionAndOptions();
    void tick_data();
    void tick();
    void controls_data();
    void controls();
    void resultsAfterWholeRun();
};

void TstAccessibility::questionAndOptions_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("options");
    // Past question 4, each comes after all five boxes were shown.
    QTest::addRow("two_options") << 11 << 2;
    QTest::addRow("three_options") << 5 << 3;
    QTest::addRow("four_options") << 10 << 4;
    QTest::addRow("five_options") << 4 << 5;
}

// The boxes as a screen reader walks them from the group: each shown one by
// its option, the hidden ones invisible and nameless.
void TstAccessibility::questionAndOptions()
{
    QFETCH(int, question);
    QFETCH(int, options);
    QVERIFY(toQuestion(question));
    const TBilet &q = Bilets[question];
    QCOMPARE(q.AnsCount, options);

    QCOMPARE(wholeText(accessible(Form1->Memo1)), QString::fromStdString(q.Question));
    QAccessibleInterface *group = accessible(Form1->GroupBox1);
    QCOMPARE(group->text(QAccessible::Name), QString("Вопрос №%1").arg(question));
    QCOMPARE(group->childCount(), 5);
    for (int k = 1; k <= 5; ++k) {
        QAccessibleInterface *box = group->child(k - 1);
        QVERIFY(box);
        QCOMPARE(box->object(), Form1->box(k));
        const bool shown = k <= options;
        const QString label = QString("box %1").arg(k);
        QVERIFY2(box->role() == QAccessible::CheckBox, qPrintable(label));
        QVERIFY2(box->state().checkable, qPrintable(label));
        QCOMPARE(bool(box->state().invisible), !shown);
        QCOMPARE(box->rect().isEmpty(), !shown);
        QCOMPARE(box->text(QAccessible::Name), shown ? QString::fromStdString(q.Answers[k].Text) : QString());
        if (shown)
            verifyCoversMarkAndCaption(Form1->box(k), box->rect());
        if (QTest::currentTestFailed())
            return;
    }
}

void TstAccessibility::tick_data()
{
    QTest::addColumn<By>("by");
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("ticked");
    // At question 1, three options.
    QTest::addRow("mouse_click") << By::MouseClick << 2 << true;
    QTest::addRow("digit_key") << By::DigitKey << 3 << true;
    QTest::addRow("toggle_action") << By::ToggleAction << 1 << true;
    QTest::addRow("press_action") << By::PressAction << 2 << true;
    QTest::addRow("click_at_reported_centre") << By::ClickAtReportedCentre << 1 << true;
    QTest::addRow("toggle_action_on_hidden_box") << By::ToggleAction << 4 << false;
    QTest::addRow("press_action_on_hidden_box") << By::PressAction << 5 << false;
}

// A tick is reported however it was made, and a screen reader's own actions
// tick a shown box only.
void TstAccessibility::tick()
{
    QFETCH(By, by);
    QFETCH(int, box);
    QFETCH(bool, ticked);
    QCheckBox *target = Form1->box(box);
    QAccessibleInterface *iface = accessible(target);
    QVERIFY(!iface->state().checked);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()), !target->isHidden());

    switch (by) {
    case By::MouseClick:
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
        break;
    case By::DigitKey:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + box));
        break;
    case By::ToggleAction:
        actions->doAction(QAccessibleActionInterface::toggleAction());
        break;
    case By::PressAction:
        actions->doAction(QAccessibleActionInterface::pressAction());
        break;
    case By::ClickAtReportedCentre:
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(iface->rect().center()));
        break;
    }
    QTRY_COMPARE(target->isChecked(), ticked);
    QCOMPARE(bool(iface->state().checked), ticked);
    QVERIFY(toQuestion(1)); // nothing else moved
}

void TstAccessibility::controls_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("child"); // of the object's interface; -1 for its own
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accelerator");
    QTest::addRow("question_window") << "Form1" << -1 << QAccessible::Window
                                     << "Тестирование по дисциплине \"История\" №1" << "";
    QTest::addRow("accept_button") << "Button2" << -1 << QAccessible::Button << "Принять ответ" << "";
    QTest::addRow("exit_menu_item") << "MainMenu1" << 0 << QAccessible::MenuItem << "Выход" << "Alt+В";
    QTest::addRow("results_window") << "Form2" << -1 << QAccessible::Window
                                    << "Список неправильно отвеченных вопросов" << "";
}

void TstAccessibility::controls()
{
    QFETCH(QString, object);
    QFETCH(int, child);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, accelerator);
    QObject *found = named(object);
    QVERIFY(found);
    QAccessibleInterface *iface = accessible(found);
    if (child >= 0)
        iface = iface->child(child);
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Accelerator), accelerator);
}

// The results as read while the score box is gone and the results window is
// the student's: every missed question, and the recommendation.
void TstAccessibility::resultsAfterWholeRun()
{
    QVERIFY(toQuestion(50));
    closeNextMessage(CloseBy::Button);
    Form1->box(1)->setChecked(true);
    Form1->Button2->click();
    QCOMPARE(CurQuestion, 51);
    QVERIFY(!QApplication::activeModalWidget());

    QStringList missed;
    for (const std::string &line : MissedLines(QuestionCount))
        missed << QString::fromStdString(line);
    QVERIFY(!missed.isEmpty());
    QAccessibleInterface *list = accessible(Form2->Memo1);
    QVERIFY(!list->state().invisible);
    QCOMPARE(wholeText(list).split('\n'), missed);

    QAccessibleInterface *status = accessible(Form2->findChild<QLabel *>("StatusPanel"));
    QVERIFY(status);
    QVERIFY(!status->state().invisible);
    QCOMPARE(status->role(), QAccessible::StaticText);
    QCOMPARE(status->text(QAccessible::Name), QString("Рекомендуем повторить теорию и пройти тест еще раз"));

    // The question window waits behind the results: its button is not offered.
    QVERIFY(accessible(Form1->Button2)->state().disabled);
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
