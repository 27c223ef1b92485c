// A pop-up row: an option row view with a pop-up ("optionPopupButton") and the option record the
// row edits. One is loaded from "ui/JWOptionPopupItemView" per row with load().
#pragma once

#include "JWPrintOptionView.h"

class JWPopUpButton;

class JWOptionPopupItemView : public JWPrintOptionView {
    Q_OBJECT
public:
    explicit JWOptionPopupItemView(QWidget *parent = nullptr);

    // A new row from "ui/JWOptionPopupItemView" of FendrelBundle(), owned by the caller (or
    // parent); null when the description is missing.
    static JWOptionPopupItemView *load(QWidget *parent = nullptr);

    JWPopUpButton *optionPopupButton() const { return m_optionPopupButton; }
    void setOptionPopupButton(JWPopUpButton *button) { m_optionPopupButton = button; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }

    void awakeFromInterface() override;

private:
    QPointer<JWPopUpButton> m_optionPopupButton;
    QVariant m_representedObject;
};
