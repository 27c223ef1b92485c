/*
 * Ties a split view to the controllers of its panes. loadView takes the view from a named
 * interface or makes a new one, and in both cases this controller becomes the delegate that is
 * asked for the draggable area of the dividers.
 */
#include "HXSplitViewController.h"

#include "HXSplitView.h"

HXSplitViewController::HXSplitViewController(QObject *parent) : HXViewController(parent) {}

HXSplitView *HXSplitViewController::splitView()
{
    return qobject_cast<HXSplitView *>(view());
}

void HXSplitViewController::setSplitView(HXSplitView *splitView)
{
    setView(splitView);
    if (splitView)
        splitView->setDelegate(this);
}

void HXSplitViewController::loadView()
{
    if (!interfaceName().isEmpty()) {
        HXViewController::loadView();
        if (auto *s = qobject_cast<HXSplitView *>(viewIfLoaded()))
            s->setDelegate(this);
        return;
    }
    setSplitView(new HXSplitView);
}

void HXSplitViewController::addSplitViewItem(HXViewController *item)
{
    if (!item)
        return;
    item->setParent(this);
    m_items << item;
    HXSplitView *s = splitView();
    // The item is recorded above even when no pane can be added here.
    if (s && item->view())
        s->addWidget(item->view());
    if (s)
        s->updateDividers();
}

QList<HXViewController *> HXSplitViewController::splitViewItems() const
{
    QList<HXViewController *> out;
    for (const auto &p : m_items)
        if (p)
            out << p.data();
    return out;
}

QRectF HXSplitViewController::splitView(HXSplitView *, const QRectF &effectiveRect, const QRectF &drawnRect, int)
{
    // isNull needs width and height both 0. A 0 by 10 area is thus returned as it is, and being
    // empty it fixes the divider.
    return effectiveRect.isNull() ? drawnRect : effectiveRect;
}
