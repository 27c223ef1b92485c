// The dialing-prefix row of the fax pane: what is dialled before every number (for an outside
// line), checked against the characters a fax modem dials.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QLineEdit>
#include <QPointer>

class JWFaxDialingPrefixViewController : public JWOptionRowController {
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
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }

    QLineEdit *dialingPrefixTextField() const { return m_dialingPrefixTextField; }

protected:
    QStringList observedKeys() const override { return {QStringLiteral("faxDialingPrefix")}; }

private:
    QPointer<QLineEdit> m_dialingPrefixTextField;
};
