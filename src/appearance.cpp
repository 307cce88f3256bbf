#include "appearance.h"

#include "history-quiz.xpm"

#include <QFont>
#include <QPixmap>
#include <QWidget>

QIcon QuizIcon()
{
    return QIcon(QPixmap(quiz_icon_xpm));
}

void UseWindowFont()
{
    // Consulted only where the designed family is missing; set before the
    // windows are built, it costs no second layout of their texts.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

qreal TextScale(const QWidget *widget)
{
    return widget->logicalDpiY() / 96.0;
}
