#include "appearance.h"

#include "history-quiz.xpm"

#include <QFont>
#include <QPixmap>
#include <QWidget>

QIcon QuizIcon()
{
    return QIcon(QPixmap(quiz_icon_xpm));
}

void UseWindowFont(QWidget *window)
{
    QFont font = window->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    window->setFont(font);
}
