#include "titlebar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Drawn as Qt draws its own, so that the windows' bars look alike.
constexpr int BarHeight = 30;
constexpr int Edge = 8; // from the window's side to the icon and to the close button
constexpr int IconSize = 22;
constexpr int ButtonSize = 18;
constexpr int Spacing = 5;
constexpr int CaptionPixels = 14;

// Qt's bar is there only where Qt draws it: on Wayland, with a frame that a
// window of the program has from Qt. A compositor that draws the bars itself
// (KDE's KWin) leaves Qt's windows no frame at all.
bool QtDrawsTitleBars()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow *w) {
        return w->isVisible() && !(w->flags() & Qt::FramelessWindowHint) && w->frameMargins().top() > 0;
    });
}

class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("TitleBar"));
        setFocusPolicy(Qt::NoFocus);
        follow();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            follow();
            break;
        case QEvent::ActivationChange:
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
            update();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Window));
        const QIcon icon = window()->windowIcon();
        if (!icon.isNull())
            icon.paint(&p, QRect(Edge, (BarHeight - IconSize) / 2, IconSize, IconSize));
        const QColor ink = palette().color(isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
        p.setPen(ink);

        // The caption is centred on the bar where it fits between the icon
        // and the button, and shortened the platform's way where it does not.
        QFont font = QGuiApplication::font();
        font.setPixelSize(CaptionPixels);
        p.setFont(font);
        const int left = Edge + IconSize + Spacing;
        const int right = closeButton().left() - Spacing;
        const QString caption = p.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, right - left);
        const int w = p.fontMetrics().horizontalAdvance(caption);
        const int x = std::clamp((width() - w) / 2, left, std::max(left, right - w));
        p.drawText(QRect(x, 0, right - x, BarHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);

        // The close button: a cross, as on Qt's bar.
        const QRectF button = closeButton();
        const qreal half = button.height() / 2.3 / 2;
        const QPointF c = button.center();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 2));
        p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
        p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        pressedClose_ = closeButton().contains(event->position().toPoint());
        if (!pressedClose_ && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Closed as by Qt's own close button: the window's close event decides.
        if (event->button() == Qt::LeftButton && pressedClose_ && closeButton().contains(event->position().toPoint()))
            window()->close();
        pressedClose_ = false;
    }

private:
    QRect closeButton() const
    {
        return {width() - Edge - ButtonSize, (BarHeight - ButtonSize) / 2, ButtonSize, ButtonSize};
    }

    void follow()
    {
        setGeometry(0, 0, parentWidget()->width(), BarHeight);
        raise();
    }

    bool pressedClose_ = false;
};

} // namespace

void UseCloseOnlyTitleBar(QWidget *window)
{
    if (window->findChild<QWidget *>(QStringLiteral("TitleBar"), Qt::FindDirectChildrenOnly) || !QtDrawsTitleBars())
        return;
    const bool fixed = window->minimumSize() == window->maximumSize();
    // Without the hints of a frame's parts: with any of them, Qt keeps the frame.
    constexpr Qt::WindowFlags frameParts = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;
    window->setWindowFlags((window->windowFlags() & ~frameParts) | Qt::FramelessWindowHint);
    // The bar takes its height above the window's own contents, which keep
    // their size: a fixed window grows by it, a laid out one lays it out.
    QMargins margins = window->contentsMargins();
    margins.setTop(margins.top() + BarHeight);
    window->setContentsMargins(margins);
    if (fixed)
        window->setFixedSize(window->width(), window->height() + BarHeight);
    new TitleBar(window);
}
