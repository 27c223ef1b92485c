// The controller of a split view: its view is an HXSplitView whose panes are the views of its
// items, and it is the split view's delegate.
#pragma once

#include "HXViewController.h"

#include <QRectF>

class HXSplitView;

class HXSplitViewController : public HXViewController {
    Q_OBJECT
public:
    explicit HXSplitViewController(QObject *parent = nullptr);

    HXSplitView *splitView();
    void setSplitView(HXSplitView *splitView);
    // Adds item's view as the next pane; takes the controller as a child.
    void addSplitViewItem(HXViewController *item);
    QList<HXViewController *> splitViewItems() const;

    // The part of a divider that can be dragged: the drawn rectangle, or effectiveRect when given.
    virtual QRectF splitView(HXSplitView *splitView, const QRectF &effectiveRect,
                             const QRectF &drawnRect, int dividerIndex);

    void loadView() override;

private:
    QList<QPointer<HXViewController>> m_items;
};
