#include "JWNoDividerSplitView.h"

JWNoDividerSplitView::JWNoDividerSplitView(QWidget *parent) : HXSplitView(parent)
{
    // The base cannot ask a subclass for its thickness while constructing.
    updateDividers();
}
