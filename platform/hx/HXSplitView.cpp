#include "HXSplitView.h"

#include "HXSplitViewController.h"

#include <QChildEvent>
#include <QEvent>
#include <QSplitterHandle>
#include <QtMath>

HXSplitView::HXSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
}

void HXSplitView::setDelegate(HXSplitViewController *delegate)
{
    m_delegate = delegate;
    updateDividers();
}

QRectF HXSplitView::drawnRectOfDivider(int index) const
{
    // Divider i sits between panes i and i+1: QSplitter's handle(i + 1).
    QSplitterHandle *h = handle(index + 1);
    return h ? QRectF(h->geometry()) : QRectF();
}

bool HXSplitView::isDividerDraggable(int index) const
{
    QSplitterHandle *h = handle(index + 1);
    return h && h->isEnabled() && !h->isHidden();
}

void HXSplitView::updateDividers()
{
    const int thickness = qMax(0, qRound(dividerThickness()));
    if (handleWidth() != thickness)
        setHandleWidth(thickness);
    for (int i = 0; i + 1 < count(); ++i) {
        QSplitterHandle *h = handle(i + 1);
        if (!h)
            continue;
        QRectF drawn = drawnRectOfDivider(i);
        if (drawn.isEmpty()) {
            // Not laid out yet (or zero thick): a nominal one-point strip at the divider.
            drawn = orientation() == Qt::Horizontal ? QRectF(h->x(), 0, qMax(thickness, 1), qMax(height(), 1))
                                                    : QRectF(0, h->y(), qMax(width(), 1), qMax(thickness, 1));
        }
        const QRectF effective = m_delegate ? m_delegate->splitView(this, drawn, drawn, i) : drawn;
        // A divider without an area to drag is fixed: it takes no mouse and shows no cursor.
        h->setEnabled(!effective.isEmpty());
        if (!h->isEnabled())
            h->unsetCursor();
    }
}

bool HXSplitView::event(QEvent *e)
{
    if (e->type() == QEvent::Polish || e->type() == QEvent::LayoutRequest)
        updateDividers();
    return QSplitter::event(e);
}

void HXSplitView::childEvent(QChildEvent *e)
{
    QSplitter::childEvent(e);
    if (e->added() || e->removed())
        updateDividers();
}
