/*
 * Ties the member to its outlet name, whose spelling the interface description must share.
 */
#include "JWPrintPanelSeparatorLineController.h"

JWPrintPanelSeparatorLineController::JWPrintPanelSeparatorLineController(QObject *parent) : HXViewController(parent)
{
    bindOutlet(QStringLiteral("separatorLineLeadingEdgeContstraint"), &m_separatorLineLeadingEdgeContstraint);
}
