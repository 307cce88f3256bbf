#include "appearance.h"

#include "history-quiz.xpm"

#include <QFont>
#include <QFontDatabase>
#include <QPixmap>
#include <QWidget>

QIcon QuizIcon()
{
    return QIcon(QPixmap(quiz_icon_xpm));
}

void UseWindowFont(QWidget *window)
{
    // Only installed families: each missing one costs a fallback search in
    // every text layout.
    QFont font = window->font();
    for (const QString &family : {font.family(), QStringLiteral("Liberation Sans")}) {
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            window->setFont(font);
            return;
        }
    }
}
