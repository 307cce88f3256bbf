#include "appearance.h"

#include "history-quiz.xpm"

#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

QIcon QuizIcon()
{
    return QIcon(QPixmap(quiz_icon_xpm));
}

// The faces that stand in for "MS Sans Serif", nearest first, each of its
// widths: never a serif face, which Qt would take for a missing family.
static QStringList WindowFontStandIns()
{
#ifdef Q_OS_WIN // Windows' own successor of the face; Wine has Tahoma in its place
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")};
#else
    return {QStringLiteral("Liberation Sans")};
#endif
}

void UseWindowFont()
{
    // Consulted only where the designed family is missing; set before the
    // windows are built, it costs no second layout of their texts.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), WindowFontStandIns());
}

qreal TextScale(const QWidget *widget)
{
    return widget->logicalDpiY() / 96.0;
}
