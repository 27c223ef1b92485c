// A switch row: an option row view with a switch ("optionSwitch", a check box) and the object the
// row edits.
#pragma once

#include "JWPrintOptionView.h"

#include <QCheckBox>

class JWOptionSwitchItemView : public JWPrintOptionView {
    Q_OBJECT
public:
    explicit JWOptionSwitchItemView(QWidget *parent = nullptr);

    QCheckBox *optionSwitch() const { return m_optionSwitch; }
    void setOptionSwitch(QCheckBox *optionSwitch) { m_optionSwitch = optionSwitch; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant &object) { m_representedObject = object; }

    void awakeFromInterface() override;

private:
    QPointer<QCheckBox> m_optionSwitch;
    QVariant m_representedObject;
};
