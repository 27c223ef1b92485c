// A split view controller whose dividers offer no area to drag.
#pragma once

#include "platform/hx/HXSplitViewController.h"

class JWNoDividerSplitViewController : public HXSplitViewController {
    Q_OBJECT
public:
    explicit JWNoDividerSplitViewController(QObject *parent = nullptr);

    // Asks the inherited answer (for its side effects), then answers the zero rectangle.
    QRectF splitView(HXSplitView *splitView, const QRectF &effectiveRect, const QRectF &drawnRect,
                     int dividerIndex) override;
    using HXSplitViewController::splitView;
};
