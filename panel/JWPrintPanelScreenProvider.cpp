/*
 * Finds the screen area a window may use and converts between a window's outer frame and the
 * client size Qt works with. Frame sizes passed in or returned include the decorations, which are
 * measured as the frame minus the client geometry and count as zero before the native window
 * exists. A replaceable source can stand in for the real screen.
 */
#include "JWPrintPanelScreenProvider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
JWPrintPanelScreenProvider::Source &replacedSource()
{
    static JWPrintPanelScreenProvider::Source source;
    return source;
}
} // namespace

QRect JWPrintPanelScreenProvider::visibleFrame(const QWidget *window)
{
    // A source that is set decides alone; one that tests false, as at the start, leaves the real
    // screen lookup in charge.
    if (const Source &source = replacedSource())
        return source(window);
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the result is an empty rectangle.
    return screen ? screen->availableGeometry() : QRect();
}

void JWPrintPanelScreenProvider::setSource(Source source)
{
    replacedSource() = std::move(source);
}

namespace JWPrintPanelWindowFrame {

QRect frame(const QWidget *window)
{
    if (!window)
        return {};
    // A window that was never shown has no decorations yet: its frame is its geometry.
    return window->testAttribute(Qt::WA_WState_Created) ? window->frameGeometry() : window->geometry();
}

QSize decorationSize(const QWidget *window)
{
    if (!window)
        return {};
    // A frame of 810 x 640 around a client area of 800 x 600 gives 10 x 40.
    const QSize d = frame(window).size() - window->geometry().size();
    return QSize(qMax(0, d.width()), qMax(0, d.height()));
}

void setFrame(QWidget *window, const QRect &rect)
{
    if (!window)
        return;
    const QSize d = decorationSize(window);
    // resize() takes the client size, so the decorations come off first: a 600 high frame with 40
    // of decorations leaves 560.
    window->resize(rect.size() - d);
    // A window's position is that of its frame.
    window->move(rect.topLeft());
}

QSize minimumFrameSize(const QWidget *window)
{
    return window ? window->minimumSize() + decorationSize(window) : QSize();
}

void setMinimumFrameSize(QWidget *window, const QSize &size)
{
    if (window)
        window->setMinimumSize((size - decorationSize(window)).expandedTo(QSize(0, 0)));
}

void setMaximumFrameSize(QWidget *window, const QSize &size)
{
    if (window)
        window->setMaximumSize((size - decorationSize(window)).expandedTo(QSize(0, 0)));
}

int titleBarHeight(const QWidget *window)
{
    // The full decoration height, any bottom border included.
    return window ? decorationSize(window).height() : 0;
}

int visibleHeight(const QWidget *view)
{
    if (!view || view->isHidden())
        return 0;
    QRect r = view->rect();
    for (const QWidget *w = view; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent || w->isHidden())
            return 0;
        // Moves the rectangle into the parent's coordinates before clipping it there. A 300 high
        // view at y -50 in a 200 high parent covers -50 to 249 and keeps 200.
        r.translate(w->pos());
        r &= parent->rect();
        if (r.isEmpty())
            return 0;
    }
    return r.height();
}

void flushPendingLayouts()
{
    // A layout that settles may ask its parent's layout to follow: a few rounds reach the top.
    for (int round = 0; round < 6; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace JWPrintPanelWindowFrame
