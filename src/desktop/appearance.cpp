#include "appearance.h"

#include "history-quiz.xpm"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPixmap>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

QIcon QuizIcon()
{
    return QIcon(QPixmap(quiz_icon_xpm));
}

// The faces that stand in for "MS Sans Serif", nearest first, each of its
// widths: never a serif face, which Qt would take for a missing family.
// The one place where the platforms differ in fonts.
#ifdef Q_OS_WIN // Windows has the face's TrueType successor, Wine at most Tahoma; Qt has no generic families there
static QStringList WindowFontStandIns()
{
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")};
}

// Windows names a face for each kind of text: message boxes, status lines,
// menus. Where Qt has one of them without Cyrillic (under Wine each is "MS
// Shell Dlg"), it would take any face with Cyrillic, a serif one as soon; then
// every kind takes the stand-ins, at the system's size.
static void StandInForMissingSystemFaces()
{
    QFont font = QApplication::font();
    if (font.families() == WindowFontStandIns())
        return; // done for the first window
    const auto hasCyrillic = [](const QFont &f) {
        return QFontDatabase::writingSystems(f.family()).contains(QFontDatabase::Cyrillic);
    };
    if (hasCyrillic(font) && hasCyrillic(QApplication::font("QMessageBox")) && hasCyrillic(QToolTip::font()))
        return;
    font.setFamilies(WindowFontStandIns());
    QApplication::setFont(font); // drops the faces of each kind as well
}
#else
static QStringList WindowFontStandIns()
{
    return {QStringLiteral("Liberation Sans")};
}

// fontconfig finds a face of the kind asked for, whatever the family.
static void StandInForMissingSystemFaces() {}
#endif

void UseWindowFont()
{
    // Consulted only where the designed family is missing; set before the
    // windows are built, it costs no second layout of their texts.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), WindowFontStandIns());
    StandInForMissingSystemFaces();
}

qreal TextScale(const QWidget *widget)
{
    return widget->logicalDpiY() / 96.0;
}
