// Both windows on a dense screen, of 144 or 192 dots per inch. Run twice for
// each: once as Qt draws such a screen by default, whole windows scaled, and
// once with Qt's scaling off, where only the fonts grow and the windows scale
// themselves. At 192 (twice the designed density) whole numbers hide what
// 144 (one and a half) shows: a scale or a size rounded the wrong way.
#include "appearance.h"
#include "quizwindows.h"

#include <QToolTip>

using namespace quiztest;

class TstDensity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        windows = std::make_unique<QuizWindows>();
        QTRY_VERIFY(windows->started());
        textScale = TextScale(Form1);
        dpi = qRound(Form1->logicalDpiY() * Form1->devicePixelRatioF());
        wholeWindowsScaled = Form1->devicePixelRatioF() > 1; // by Qt
    }
    void cleanupTestCase() { windows.reset(); }

    void screenIsDense();
    void questionWindow_data();
    void questionWindow();
    void resultsWindowKeepsDesignedPixels();

private:
    std::unique_ptr<QuizWindows> windows;
    qreal textScale = 1;
    int dpi = 96;
    bool wholeWindowsScaled = true;
};

void TstDensity::screenIsDense()
{
    QVERIFY2(dpi == 144 || dpi == 192, qPrintable(QString("a screen of %1 dpi").arg(dpi)));
    // Text is drawn larger in the window's pixels only where Qt scales the
    // fonts alone, and then by the screen's density over 96.
    QCOMPARE(textScale, wholeWindowsScaled ? 1.0 : dpi / 96.0);
}

// At question 1, three options. Where the window scales itself, the designed
// controls grow with the text, while the layout keeps its plain pixels. The
// rows of the screen's own density are run.
void TstDensity::questionWindow_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("wholeWindowScaled");
    QTest::addColumn<QRect>("fontsOnlyScaled");
    const struct {
        int dpi;
        const char *name;
        const char *control;
        QRect wholeWindowScaled;
        QRect fontsOnlyScaled;
    } rows[] = {
        {192, "memo", "Memo1", {2, 0, 488, 163}, {2, 0, 488, 163}},
        {192, "group", "GroupBox1", {2, 173, 488, 123}, {2, 173, 488, 123}},
        {192, "first_box", "CheckBox1", {8, 30, 463, 17}, {16, 30, 463, 34}},
        {192, "third_box", "CheckBox3", {8, 90, 463, 17}, {16, 90, 463, 34}},
        {192, "accept_button", "Button2", {5, 301, 84, 25}, {10, 301, 168, 50}},
        // 1.5 times: 17 high makes 25.5, rounded to 26; 5 left makes 7.5, to 8.
        {144, "memo", "Memo1", {2, 0, 488, 163}, {2, 0, 488, 163}},
        {144, "group", "GroupBox1", {2, 173, 488, 123}, {2, 173, 488, 123}},
        {144, "first_box", "CheckBox1", {8, 30, 463, 17}, {12, 30, 463, 26}},
        {144, "third_box", "CheckBox3", {8, 90, 463, 17}, {12, 90, 463, 26}},
        {144, "accept_button", "Button2", {5, 301, 84, 25}, {8, 301, 126, 38}},
    };
    for (const auto &r : rows)
        if (r.dpi == dpi)
            QTest::addRow("%ddpi_%s", r.dpi, r.name) << QString(r.control) << r.wholeWindowScaled << r.fontsOnlyScaled;
}

void TstDensity::questionWindow()
{
    QFETCH(QString, control);
    QFETCH(QRect, wholeWindowScaled);
    QFETCH(QRect, fontsOnlyScaled);
    QTRY_COMPARE(Form1->frameGeometry().size(), QSize(501, 387));
    const auto *widget = Form1->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), wholeWindowsScaled ? wholeWindowScaled : fontsOnlyScaled);
}

// The results window stays 403 by 257 in its own pixels, its texts at the
// pixel size they have at 96 dots per inch.
void TstDensity::resultsWindowKeepsDesignedPixels()
{
    Form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QCOMPARE(Form2->size(), QSize(403, 257));
    QCOMPARE(Form2->Memo1->geometry(), QRect(0, 0, 403, 238));
    QCOMPARE(QFontInfo(Form2->Memo1->font()).pixelSize(), 11);
    const auto *panel = Form2->findChild<QLabel *>("StatusPanel");
    QVERIFY(panel);
    QCOMPARE(QFontInfo(panel->font()).pixelSize(), qRound(QToolTip::font().pointSizeF() * 96 / 72));
    QVERIFY(QFontMetrics(panel->font()).height() <= Form2->StatusBar1->height());
}

QTEST_MAIN(TstDensity)
#include "tst_density.moc"
