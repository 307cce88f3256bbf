// The question window's layout after its outer size, and how a question is
// drawn into it.
#include "quizwindows.h"

#include <QFontDatabase>

using namespace quiztest;

class TstLayout : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        windows = std::make_unique<QuizWindows>();
        QTRY_VERIFY(windows->started());
    }
    void cleanup() { windows.reset(); }

    void startsAtDesignedOuterSize();
    void layout_data();
    void layout();
    void display_data();
    void display();
    void fiveOptionsAfterThree();
    void everyTextReadsInFull();
    void everyTextInASansFace_data();
    void everyTextInASansFace();
    void everyStandInASansFace();

private:
    std::unique_ptr<QuizWindows> windows;
};

void TstLayout::startsAtDesignedOuterSize()
{
    QVERIFY(Form1->frameGeometry().size() != Form1->size()); // the platform draws a frame
    QTRY_COMPARE(Form1->frameGeometry().size(), QSize(501, 387));
    QCOMPARE(Form1->GroupBox1->geometry(), QRect(2, 173, 488, 123));
}

void TstLayout::layout_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("memo");
    QTest::addColumn<QRect>("group");
    QTest::addColumn<int>("buttonTop");
    QTest::addRow("designed_501x387") << QSize(501, 387) << QRect(2, 0, 488, 163) << QRect(2, 173, 488, 123) << 301;
    QTest::addRow("larger_601x500") << QSize(601, 500) << QRect(2, 0, 588, 220) << QRect(2, 230, 588, 180) << 415;
    QTest::addRow("odd_height_401") << QSize(601, 401) << QRect(2, 0, 588, 170) << QRect(2, 180, 588, 130) << 315;
    QTest::addRow("tall_2200") << QSize(700, 2200) << QRect(2, 0, 687, 1070) << QRect(2, 1080, 687, 1030) << 2115;
}

// The offscreen platform draws no frame, so the outer size is the client size.
void TstLayout::layout()
{
    QFETCH(QSize, outer);
    QFETCH(QRect, memo);
    QFETCH(QRect, group);
    QFETCH(int, buttonTop);
    QVERIFY(resizeOuter(outer));
    QCOMPARE(Form1->Memo1->geometry(), memo);
    QCOMPARE(Form1->GroupBox1->geometry(), group);
    QCOMPARE(Form1->Button2->geometry(), QRect(5, buttonTop, 84, 25));
    Form1->FormResize();
    QCOMPARE(Form1->GroupBox1->geometry(), group);
}

void TstLayout::display_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("height"); // of the window
    QTest::addColumn<QList<int>>("tops"); // of the shown boxes
    QTest::addRow("two_options") << 11 << 387 << QList<int>{30, 60};
    QTest::addRow("three_options") << 1 << 387 << QList<int>{30, 60, 90};
    QTest::addRow("four_options") << 2 << 387 << QList<int>{24, 48, 72, 96};
    QTest::addRow("five_options") << 4 << 387 << QList<int>{20, 40, 60, 80, 100};
    QTest::addRow("last_question") << 50 << 387 << QList<int>{24, 48, 72, 96};
    // A group 1030 high: the row step is past 256.
    QTest::addRow("three_options_2200_high") << 1 << 2200 << QList<int>{257, 514, 771};
    QTest::addRow("five_options_2200_high") << 4 << 2200 << QList<int>{171, 342, 513, 684, 855};
}

void TstLayout::display()
{
    QFETCH(int, question);
    QFETCH(int, height);
    QFETCH(QList<int>, tops);
    QVERIFY(resizeOuter({501, height}));
    for (int k = 1; k <= 5; ++k)
        Form1->box(k)->setChecked(true);
    CurQuestion = question;

    Form1->DrawQuestions(question);
    const TBilet &q = Bilets[question];
    QCOMPARE(Form1->Memo1->toPlainText(), QString::fromStdString(q.Question));
    QCOMPARE(Form1->GroupBox1->title(), QString("Вопрос №%1").arg(question));
    for (int k = 1; k <= 5; ++k) {
        QCheckBox *box = Form1->box(k);
        QCOMPARE(box->isVisible(), k <= tops.size());
        QCOMPARE(box->text(), QString::fromStdString(q.Answers[k].Text));
        QCOMPARE(box->isChecked(), false);
        QCOMPARE(box->width(), 463);
        QCOMPARE(box->x(), 8);
        if (k <= tops.size())
            QCOMPARE(box->y(), tops[k - 1]);
    }
    QCOMPARE(int(q.AnsCount), tops.size());
}

void TstLayout::fiveOptionsAfterThree()
{
    CurQuestion = 3;
    Form1->DrawQuestions(3);
    Form1->box(2)->setChecked(true);
    CurQuestion = 4;
    Form1->DrawQuestions(4);
    for (int k = 1; k <= 5; ++k) {
        QVERIFY(Form1->box(k)->isVisible());
        QVERIFY(!Form1->box(k)->isChecked());
        QCOMPARE(Form1->box(k)->text(), QString::fromStdString(Bilets[4].Answers[k].Text));
    }
    CurQuestion = 11;
    Form1->DrawQuestions(11);
    QVERIFY(Form1->box(2)->isVisible());
    QVERIFY(!Form1->box(3)->isVisible());
    QVERIFY(!Form1->box(5)->isVisible());
    QVERIFY(Form1->box(5)->text().isEmpty());
}

// At the designed size, in the font the window really got, every question
// reads in full in the memo, which has no scroll bar: wrapped within its
// width, not run off to the right, and no lower than its bottom. No caption
// is cut off by its box or button.
void TstLayout::everyTextReadsInFull()
{
    QVERIFY(resizeOuter({501, 387}));
    QStyleOptionButton option;
    option.initFrom(Form1->box(1));
    const int textLeft = Form1->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, Form1->box(1)).left();
    int mostLines = 0;
    for (int n = 1; n <= 50; ++n) {
        CurQuestion = n;
        Form1->DrawQuestions(n);
        QVERIFY2(Form1->Memo1->verticalScrollBar()->maximum() == 0, qPrintable(Form1->Memo1->toPlainText()));
        const MemoLines lines = memoLines(Form1->Memo1);
        QVERIFY2(lines.rightmost <= memoTextRight(Form1->Memo1),
                 qPrintable(QString("reaches x=%1 in a memo whose text ends at x=%2: %3")
                                .arg(lines.rightmost)
                                .arg(memoTextRight(Form1->Memo1))
                                .arg(Form1->Memo1->toPlainText())));
        mostLines = std::max(mostLines, lines.mostLinesInAParagraph);
        for (int k = 1; k <= Bilets[n].AnsCount; ++k) {
            const QCheckBox *box = Form1->box(k);
            const int needed = textLeft + box->fontMetrics().horizontalAdvance(box->text());
            QVERIFY2(needed <= box->width(), qPrintable(box->text()));
            QVERIFY2(box->fontMetrics().height() <= box->height(), qPrintable(box->text()));
        }
    }
    QVERIFY2(mostLines > 1, "no question is long enough to show that the memo wraps");
    const QPushButton *accept = Form1->Button2;
    const int margin = accept->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, accept);
    QVERIFY(accept->fontMetrics().horizontalAdvance(accept->text()) + margin <= accept->width());
}

// The faces a text of the quiz may be drawn in: "MS Sans Serif", the faces of
// its widths that stand in for it, and the platforms' own sans faces for
// message boxes and status lines. Not on the list is what Qt takes where a
// family is missing: any face, often a serif one.
static const QStringList sansFaces{"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans",
                                   "Segoe UI", "DejaVu Sans"};

void TstLayout::everyTextInASansFace_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("windowFont"); // drawn in the windows' designed font
    QTest::addRow("question") << "Form1" << "Memo1" << true;
    QTest::addRow("option_group") << "Form1" << "GroupBox1" << true;
    QTest::addRow("option_box") << "Form1" << "CheckBox1" << true;
    QTest::addRow("accept_button") << "Form1" << "Button2" << true;
    QTest::addRow("menu_bar") << "Form1" << "MainMenu1" << true;
    QTest::addRow("missed_list") << "Form2" << "Memo1" << true;
    QTest::addRow("status_line") << "Form2" << "StatusPanel" << false;
    QTest::addRow("message_text") << "MessageDlg" << "qt_msgbox_label" << false;
    QTest::addRow("message_button") << "MessageDlg" << "" << false;
}

// The family Qt resolved for each text, not the one asked for.
void TstLayout::everyTextInASansFace()
{
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(bool, windowFont);
    QString family, asked;
    const auto resolve = [&](const QWidget *top) {
        const QWidget *w = widget.isEmpty() ? top->findChild<QPushButton *>() : top->findChild<QWidget *>(widget);
        QVERIFY(w);
        family = QFontInfo(w->font()).family();
        asked = w->font().family();
    };
    if (window == "MessageDlg") {
        closeNextMessage(CloseBy::Button, nullptr, [&] { resolve(QApplication::activeModalWidget()); });
        MessageDlg("Ответ не выбран", Form1);
    } else {
        resolve(window == "Form1" ? static_cast<QWidget *>(Form1) : Form2);
    }
    const QString got = QString("%1 for %2").arg(family, asked);
    QVERIFY2(sansFaces.contains(family), qPrintable(got));
    if (windowFont)
        QVERIFY2(family == "MS Sans Serif" || QFont::substitutes("MS Sans Serif").contains(family, Qt::CaseInsensitive),
                 qPrintable(got));
}

// Every face that stands in for "MS Sans Serif", not only the one this system
// resolves: a serif one past the first would be drawn wherever the faces
// before it are missing. Where a stand-in is installed, Qt takes it as it is.
void TstLayout::everyStandInASansFace()
{
    const QStringList standIns = QFont::substitutes("MS Sans Serif");
    QVERIFY(!standIns.isEmpty());
    const QStringList installed = QFontDatabase::families();
    int resolved = 0;
    for (const QString &face : standIns) {
        QVERIFY2(sansFaces.contains(face, Qt::CaseInsensitive),
                 qPrintable(face + " is no sans face: " + standIns.join(", ")));
        if (!installed.contains(face, Qt::CaseInsensitive))
            continue;
        const QString got = QFontInfo(QFont(face, 8)).family();
        QVERIFY2(got.compare(face, Qt::CaseInsensitive) == 0, qPrintable(got + " for " + face));
        ++resolved;
    }
    QVERIFY2(resolved > 0, qPrintable("none of " + standIns.join(", ") + " is installed"));
}

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
