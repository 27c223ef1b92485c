// A split view over QSplitter. Its divider thickness is the handle width; a delegate (its split
// view controller) decides the area of each divider that can be dragged: an empty area makes the
// divider fixed.
#pragma once

#include "HXInterfaceAwakable.h"

#include <QPointer>
#include <QRectF>
#include <QSplitter>

#include "HXSplitViewController.h"

class HXSplitView : public QSplitter, public HXInterfaceAwakable {
    Q_OBJECT
public:
    explicit HXSplitView(QWidget *parent = nullptr);

    virtual double dividerThickness() const { return 1.0; }
    void setDelegate(HXSplitViewController *delegate);
    HXSplitViewController *delegate() const { return m_delegate; }

    // The rectangle of divider index as drawn, in the split view's coordinates.
    QRectF drawnRectOfDivider(int index) const;
    // Whether divider index can be dragged (its effective area is not empty).
    bool isDividerDraggable(int index) const;
    // Re-reads thickness and the delegate's divider areas.
    void updateDividers();

    void awakeFromInterface() override { updateDividers(); }

protected:
    bool event(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    QPointer<HXSplitViewController> m_delegate;
};
