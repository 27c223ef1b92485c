// A split view without a visible divider.
#pragma once

#include "platform/hx/HXSplitView.h"

class JWNoDividerSplitView : public HXSplitView {
    Q_OBJECT
public:
    explicit JWNoDividerSplitView(QWidget *parent = nullptr);
    double dividerThickness() const override { return 0.0; }
};
