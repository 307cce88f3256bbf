#include "messagedlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

void MessageDlg(const std::string &text)
{
    // A Qt label shows a lone carriage return as a space.
    const QString shown = QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), shown, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // The window that was active gets the keyboard back, whatever the window
    // manager does with a closed box.
    const QPointer<QWidget> active = QApplication::activeWindow();
    box.exec();
    if (active && active->isVisible() && active->isEnabled())
        active->activateWindow();
}
