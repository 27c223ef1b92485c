/*
 * The inherited call runs first and its result is dropped; the empty rectangle goes back for every
 * divider index and whatever rectangles come in.
 */
#include "JWNoDividerSplitViewController.h"

JWNoDividerSplitViewController::JWNoDividerSplitViewController(QObject *parent) : HXSplitViewController(parent) {}

QRectF JWNoDividerSplitViewController::splitView(HXSplitView *splitView, const QRectF &effectiveRect,
                                                 const QRectF &drawnRect, int dividerIndex)
{
    (void)HXSplitViewController::splitView(splitView, effectiveRect, drawnRect, dividerIndex);
    return QRectF();
}
