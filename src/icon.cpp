#include "icon.h"

#include "history-quiz.xpm"

#include <QPixmap>

QIcon QuizIcon()
{
    return QIcon(QPixmap(quiz_icon_xpm));
}
