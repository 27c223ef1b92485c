/*
 * Passes the parent on; the flipped coordinates come from the header's override.
 */
#include "JWFlippedClipView.h"

JWFlippedClipView::JWFlippedClipView(QWidget *parent) : HXClipView(parent) {}
