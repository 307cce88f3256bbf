#include "Unit2.h"

#include "Main.h"
#include "appearance.h"
#include "quiz.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent)
    : QMainWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    UseWindowFont(this);
    setupUi(this);
    setFixedSize(403, 257);
    // A label rather than a status message: menus clear status messages.
    auto *panel = new QLabel(QStringLiteral("Рекомендуем повторить теорию и пройти тест еще раз"));
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFont(QToolTip::font());
    keepDesignedTextSize(panel);
    panel->setForegroundRole(QPalette::ButtonText);
    StatusBar1->addWidget(panel, 1);
}

// The window keeps its designed pixel size on any screen, its texts included:
// where the screen draws text larger in this window's pixels, they are drawn
// back at the size they have at 96 dots per inch.
void TForm2::keepDesignedTextSize(QLabel *panel)
{
    const qreal k = TextScale(this);
    if (k == 1.0)
        return;
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(panel)}) {
        QFont shrunk = widget->font();
        if (shrunk.pointSizeF() > 0) // a font sized in pixels does not grow
            shrunk.setPointSizeF(shrunk.pointSizeF() / k);
        widget->setFont(shrunk);
    }
}

void TForm2::FormShow()
{
    Memo1->clear();
}

void TForm2::DrawAns(std::uint16_t N)
{
    for (const std::string &line : MissedLines(N))
        Memo1->appendPlainText(QString::fromStdString(line));
    Memo1->moveCursor(QTextCursor::Start); // the list is read from its top

}

void TForm2::FormClose()
{
    Form1->setEnabled(true);
    hide();
    // Qt activates nothing when this window hides; the question window's
    // activation is the program's own call.
    Form1->FormActivate();
    Form1->N2Click(this);
}

void TForm2::ShowSaveFault()
{
    if (findChild<QLabel *>(QStringLiteral("Form2Fault")))
        return;
    static const QString text = QStringLiteral("Результат НЕ сохранён для учителя: покажите его учителю.");
    auto *fault = new QLabel(text);
    fault->setObjectName(QStringLiteral("Form2Fault"));
    fault->setWordWrap(true);
    fault->setContentsMargins(6, 2, 6, 2);
    QFont bold = fault->font();
    bold.setBold(true);
    fault->setFont(bold);
    QPalette palette = fault->palette();
    palette.setColor(QPalette::WindowText, QColor(0xa0, 0, 0));
    fault->setPalette(palette);
    // Below the list, in the window's own size: the list gives up the lines.
    auto *client = new QWidget;
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(takeCentralWidget(), 1);
    layout->addWidget(fault);
    setCentralWidget(client);
    client->show(); // now, not at the next turn of the loop: the score box is opening
    // The list is where the focus is: a screen reader reads the fault with it.
    Memo1->setAccessibleDescription(text);
}

void TForm2::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        if (const QScreen *screen = Form1 ? Form1->screen() : this->screen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TForm2::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}
