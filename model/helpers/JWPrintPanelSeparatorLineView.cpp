/*
 * Adds nothing to QWidget but a class the interface loader can create by name.
 */
#include "JWPrintPanelSeparatorLineView.h"

JWPrintPanelSeparatorLineView::JWPrintPanelSeparatorLineView(QWidget *parent) : QWidget(parent) {}
