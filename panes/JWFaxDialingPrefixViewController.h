// The dialing-prefix row of the fax pane: what is dialled before every number (for an outside
// line), checked against the characters a fax modem dials.
#pragma once

#include "panel/JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"

#include <QLineEdit>
#include <QPointer>
#include <QVariantMap>

class JWFaxDialingPrefixViewController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWFaxDialingPrefixViewController(QObject *parent = nullptr);
    ~JWFaxDialingPrefixViewController() override;

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    void prefixFieldEndedEditing() { validateDialingPrefix(true); }
    // Stores a prefix of allowed characters (empty included); refuses any other, with an alert
    // while the field is being edited.
    bool validateDialingPrefix(bool alertWhenRefused = false);
    bool shouldAllowPrint() override { return validateDialingPrefix(); }
    QString summary() override;
    QString summaryForPreset() override;
    void setPresetDict(const QVariantMap &dict) { m_presetDict = dict; }

    QLineEdit *dialingPrefixTextField() const { return m_dialingPrefixTextField; }

private:
    QPointer<QLineEdit> m_dialingPrefixTextField;
    QVariantMap m_presetDict;
    HXObservationToken m_token;
};
