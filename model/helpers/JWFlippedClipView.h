// A clip view whose coordinates grow downwards, so a short document sits at the top.
#pragma once

#include "platform/hx/HXClipView.h"

class JWFlippedClipView : public HXClipView {
    Q_OBJECT
public:
    explicit JWFlippedClipView(QWidget *parent = nullptr);
    bool isFlipped() const override { return true; }
};
