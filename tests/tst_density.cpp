// Both windows on a screen of 192 dots per inch. Run twice: once as Qt draws
// such a screen by default, whole windows scaled, and once with Qt's scaling
// off, where only the fonts grow and the windows scale themselves.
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
    }
    void cleanupTestCase() { windows.reset(); }

    void screenIs192Dpi();
    void questionWindow_data();
    void questionWindow();
    void resultsWindowKeepsDesignedPixels();

private:
    std::unique_ptr<QuizWindows> windows;
    qreal textScale = 1;
};

void TstDensity::screenIs192Dpi()
{
    QCOMPARE(Form1->logicalDpiY() * Form1->devicePixelRatioF(), 192.0);
    QVERIFY(textScale == 1 || textScale == 2);
}

// At question 1, three options. Where the window scales itself, the designed
// controls grow with the text, while the layout keeps its plain pixels.
void TstDensity::questionWindow_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("wholeWindowScaled");
    QTest::addColumn<QRect>("fontsOnlyScaled");
    QTest::addRow("memo") << "Memo1" << QRect(2, 0, 488, 163) << QRect(2, 0, 488, 163);
    QTest::addRow("group") << "GroupBox1" << QRect(2, 173, 488, 123) << QRect(2, 173, 488, 123);
    QTest::addRow("first_box") << "CheckBox1" << QRect(8, 30, 463, 17) << QRect(16, 30, 463, 34);
    QTest::addRow("third_box") << "CheckBox3" << QRect(8, 90, 463, 17) << QRect(16, 90, 463, 34);
    QTest::addRow("accept_button") << "Button2" << QRect(5, 301, 84, 25) << QRect(10, 301, 168, 50);
}

void TstDensity::questionWindow()
{
    QFETCH(QString, control);
    QFETCH(QRect, wholeWindowScaled);
    QFETCH(QRect, fontsOnlyScaled);
    QTRY_COMPARE(Form1->frameGeometry().size(), QSize(501, 387));
    const auto *widget = Form1->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), textScale == 1 ? wholeWindowScaled : fontsOnlyScaled);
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
