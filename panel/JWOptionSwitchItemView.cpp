/*
 * Finds the row's check box by outlet name on awakening, unless one was set before.
 */
#include "JWOptionSwitchItemView.h"

JWOptionSwitchItemView::JWOptionSwitchItemView(QWidget *parent) : JWPrintOptionView(parent) {}

void JWOptionSwitchItemView::awakeFromInterface()
{
    JWPrintOptionView::awakeFromInterface();
    if (!m_optionSwitch)
        m_optionSwitch = resolveOutlet<QCheckBox>("optionSwitch");
}
