// Where the print panel learns the visible area of its window's screen (the screen less the
// desktop's panels and docks), and how it reads and sets a window's outer frame. The source of the
// visible area can be replaced, so that sizing can be checked against a screen of a chosen size.
#pragma once

#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

class JWPrintPanelScreenProvider {
public:
    using Source = std::function<QRect(const QWidget *window)>;

    JWPrintPanelScreenProvider() = delete;

    // The visible frame of window's screen (the primary screen's when it has none), in global
    // coordinates; from the replaced source when one is set.
    static QRect visibleFrame(const QWidget *window);
    // Replaces the source; an empty one restores the screens' own available geometry.
    static void setSource(Source source);
};

// A top-level window's frame: its outer rectangle with the title bar and borders, in global
// coordinates (before the window is first shown, frame and content are the same).
namespace JWPrintPanelWindowFrame {
QRect frame(const QWidget *window);
// The height and width the decorations add to the content.
QSize decorationSize(const QWidget *window);
// Moves and sizes the window so that its frame is rect.
void setFrame(QWidget *window, const QRect &rect);
// Minimum and maximum frame sizes, kept as the content's minimum and maximum sizes.
QSize minimumFrameSize(const QWidget *window);
void setMinimumFrameSize(QWidget *window, const QSize &size);
void setMaximumFrameSize(QWidget *window, const QSize &size);
// The height of window's title bar (frame height less content height); 0 without a window.
int titleBarHeight(const QWidget *window);
// The height of the part of view that its ancestors up to the window leave visible; 0 when
// hidden.
int visibleHeight(const QWidget *view);
// Lays out what is waiting to be laid out, so frames read afterwards are current.
void flushPendingLayouts();
} // namespace JWPrintPanelWindowFrame
