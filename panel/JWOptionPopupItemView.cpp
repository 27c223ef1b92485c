/*
 * Loads pop-up rows from their interface description and finds each row's pop-up by outlet name on
 * awakening.
 */
#include "JWOptionPopupItemView.h"

#include "JWPopUpButton.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"

JWOptionPopupItemView::JWOptionPopupItemView(QWidget *parent) : JWPrintOptionView(parent) {}

JWOptionPopupItemView *JWOptionPopupItemView::load(QWidget *parent)
{
    QWidget *root = HXInterfaceLoader::load(QStringLiteral("ui/JWOptionPopupItemView"), FendrelBundle(), nullptr, parent);
    auto *row = qobject_cast<JWOptionPopupItemView *>(root);
    // A root of another class is deleted, not leaked; a null root passes through both calls
    // harmlessly.
    if (!row)
        delete root;
    return row;
}

void JWOptionPopupItemView::awakeFromInterface()
{
    JWPrintOptionView::awakeFromInterface();
    // A pop-up set before awakening is kept.
    if (!m_optionPopupButton)
        m_optionPopupButton = resolveOutlet<JWPopUpButton>("optionPopupButton");
}
