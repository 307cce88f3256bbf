#include "messagedlg.h"

#include "titlebar.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

// Tied to its owner for the window manager only: as the owner's child, Qt
// would centre it on the owner instead of the screen.
class OwnedBox : public QMessageBox {
public:
    OwnedBox(const QString &text, QWidget *owner)
        : QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok)
        , owner_(owner)
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sized and placed
        if (owner_ && owner_->windowHandle())
            windowHandle()->setTransientParent(owner_->windowHandle());
    }

private:
    QPointer<QWidget> owner_;
};

} // namespace

void MessageDlg(const std::string &text, QWidget *owner)
{
    // A Qt label shows a lone carriage return as a space.
    const QString shown = QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QPointer<QWidget> back = owner; // the box's nested loop may outlive it
    OwnedBox box(shown, owner);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // A Wayland compositor knows nothing of the box's modality, and may
    // activate a window it blocks (an activation asked for earlier, arriving
    // late): the keyboard goes back to the box.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &box, [&box](QWindow *focused) {
        if (focused && box.isVisible() && focused != box.windowHandle())
            box.activateWindow();
    });
    UseCloseOnlyTitleBar(&box);
    box.exec();
    // The keyboard goes to the owner, whatever the window manager does with a
    // closed box, unless the owner is disabled.
    if (back && back->isVisible() && back->isEnabled())
        back->activateWindow();
}
