#include "appearance.h"

#include "history-quiz.xpm"

#include <QApplication>
#include <QEvent>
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

// Qt's Windows font database, asked first for a face it does not have, reads
// every family of the system before it takes a stand-in (40 ms under Wine,
// where "MS Sans Serif" and the first stand-ins are missing). So a font asks
// only for the stand-ins there are, in their order: the face Qt would have
// taken, found at the first try.
static QStringList InstalledStandIns()
{
    QStringList faces = WindowFontStandIns();
    faces.removeIf([](const QString &face) { return !QFontDatabase::hasFamily(face); });
    return faces;
}

// Windows names a face for each kind of text: message boxes, status lines,
// menus. Where Qt has one of them without Cyrillic (under Wine each is "MS
// Shell Dlg"), it would take any face with Cyrillic, a serif one as soon; then
// every kind takes the stand-ins, at the system's size.
static void StandInForMissingSystemFaces()
{
    QFont font = QApplication::font();
    const QStringList standIns = InstalledStandIns();
    if (standIns.isEmpty() || font.families() == standIns)
        return; // none to take, or done for the first window
    const auto hasCyrillic = [](const QFont &f) {
        return QFontDatabase::writingSystems(f.family()).contains(QFontDatabase::Cyrillic);
    };
    if (hasCyrillic(font) && hasCyrillic(QApplication::font("QMessageBox")) && hasCyrillic(QToolTip::font()))
        return;
    font.setFamilies(standIns);
    QApplication::setFont(font); // drops the faces of each kind as well
}

// The window's designed font is set as its first texts are made, and they
// are measured at once: where its face is missing, the stand-ins there are
// take its place as it is set, before any text is measured in it.
class MissingWindowFaceFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FontChange)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        QFont font = window->font();
        const QStringList standIns = InstalledStandIns();
        if (!standIns.isEmpty() && !QFontDatabase::hasFamily(font.family()) && font.families() != standIns) {
            font.setFamilies(standIns);
            window->setFont(font);
        }
        return false;
    }
};

static void StandInForMissingWindowFace(QWidget *window)
{
    window->installEventFilter(new MissingWindowFaceFilter(window));
}
#else
static QStringList WindowFontStandIns()
{
    return {QStringLiteral("Liberation Sans")};
}

// fontconfig finds a face of the kind asked for, whatever the family, and
// looks up a missing family no slower than a present one.
static void StandInForMissingSystemFaces() {}
static void StandInForMissingWindowFace(QWidget *) {}
#endif

void UseWindowFont(QWidget *window)
{
    // Consulted only where the designed family is missing; set before the
    // windows are built, it costs no second layout of their texts.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), WindowFontStandIns());
    StandInForMissingSystemFaces();
    StandInForMissingWindowFace(window);
}

qreal TextScale(const QWidget *widget)
{
    return widget->logicalDpiY() / 96.0;
}
