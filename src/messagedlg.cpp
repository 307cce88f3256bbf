#include "messagedlg.h"

#include <QMessageBox>

void MessageDlg(const std::string &text)
{
    // A Qt label shows a lone carriage return as a space.
    const QString shown = QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), shown, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
