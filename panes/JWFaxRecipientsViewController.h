// The recipients row of the fax pane: a token field of fax numbers (typed, pasted or from the
// print info's number list). It checks every number at the end of editing and keeps the Print
// button disabled while a fax queue has no valid recipient.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QPointer>

#include "platform/hx/HXTokenField.h"

class JWFaxRecipientsViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWFaxRecipientsViewController(QObject *parent = nullptr);
    ~JWFaxRecipientsViewController() override;

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // The field keeps what it holds when the print info comes; the Print button follows it.
    void rebuild() override { setPrintButtonState(); }
    // The print info's number list into the field (an empty list leaves the field as it is).
    void doUpdate() override;
    void recipientsFieldChanged();
    void recipientsFieldEndedEditing();
    // Checks every token's number in order; the first invalid one stops it (and is alerted
    // while the field is being edited).
    bool validateRecipients(bool alertWhenRefused = false);
    bool shouldAllowPrint() override { return validateRecipients(); }
    // Only the digits and " #()*+,-.ABCDpw", with at least one digit.
    static bool isValidFaxNumber(const QString &number);
    void handleInvalidRecipient(const QString &number);
    // The number of an entry: "Name <number>" (as an address book gives it) gives the number.
    static QVariant recipientFor(const QString &text);
    // "Recipients:%@" with the print info's names, or "No Recipients".
    QString summary() override;
    QString summaryForPreset() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }
    Q_INVOKABLE void launchContacts(QObject *sender = nullptr);

    HXTokenField *recipientsTokenField() const { return m_recipientsTokenField; }
    bool hasPendingAlert() const { return m_hasPendingAlert; }

protected:
    QStringList observedKeys() const override
    {
        return {QStringLiteral("faxRecipientList"), QStringLiteral("currentPrinter")};
    }
    // The list refreshes the field; a new printer only the Print button.
    void observeValueForKeyPath(const QString &key) override;

private:
    void setPrintButtonState();
    static QString numberOf(const QVariant &token);

    QPointer<HXTokenField> m_recipientsTokenField;
    bool m_hasPendingAlert = false;
};
