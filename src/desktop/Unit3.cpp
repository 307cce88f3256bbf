#include "Unit3.h"

#include "appearance.h"
#include "messagedlg.h"
#include "titlebar.h"

#include <QKeyEvent>

TForm3::TForm3(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    UseWindowFont(this);
    setupUi(this);
    setWindowIcon(QuizIcon());
    setFixedSize(size());
    Edit1->setMaxLength(MaxNameLength);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

QString TForm3::Ask()
{
    TForm3 form;
    UseCloseOnlyTitleBar(&form);
    return form.exec() == QDialog::Accepted ? form.Name() : QString();
}

void TForm3::Button1Click()
{
    if (Name().isEmpty()) {
        MessageDlg("Фамилия и имя не введены", this);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

// Esc would end the program as the close box does: a stray key must not.
void TForm3::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(event);
}
