#include "JWPrintPanelView.h"

#include "JWPrintOptionsViewController.h"
#include "JWPrintPanelScreenProvider.h"

#include "platform/hx/HXGeometry.h"
#include "platform/hx/HXUserDefaults.h"

#include <QEvent>

JWPrintPanelView::JWPrintPanelView(QWidget *parent) : QWidget(parent)
{
    m_liveResizeEnd.setSingleShot(true);
    m_liveResizeEnd.setInterval(kLiveResizeSettleMilliseconds);
    connect(&m_liveResizeEnd, &QTimer::timeout, this, &JWPrintPanelView::viewDidEndLiveResize);
}

void JWPrintPanelView::viewDidEndLiveResize()
{
    QWidget *w = window();
    if (!w || w == this)
        return;
    const QRect frame = JWPrintPanelWindowFrame::frame(w);
    HXUserDefaults &defaults = HXUserDefaults::standardUserDefaults();
    if (frame.height() > JWPrintPanelWindowFrame::minimumFrameSize(w).height())
        defaults.setObject(HXStringFromSize(QSizeF(frame.size())), kJWPrintingPanelSizeKey);
    else
        defaults.removeObjectForKey(kJWPrintingPanelSizeKey);
}

bool JWPrintPanelView::event(QEvent *event)
{
    // The view lands in the panel's window after it is built; watch whichever window holds it.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchWindow();
    return QWidget::event(event);
}

void JWPrintPanelView::watchWindow()
{
    QWidget *w = window();
    if (w == this)
        w = nullptr;
    if (w == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    if (w)
        w->installEventFilter(this);
}

bool JWPrintPanelView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the window system's resizes are the user's: the panel's own sizing is not. A resize
    // by the user arrives as a run of them; it has ended once they stop.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && event->spontaneous())
        m_liveResizeEnd.start();
    return QWidget::eventFilter(watched, event);
}
