// The account-ID row of the job security panes: the job's account ID, remembered for the next
// panel in the user's secure credential store (like the PIN, never in the plain preferences),
// which is asked without holding up the window: the field gets the remembered one when the store
// answers. In the optional pane a switch turns it on and off; in the required pane the field is
// always there.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include <optional>

// "JWPrintingSavedJobAccountID": the secure store's item, and the preference older panels used.
extern const QString kJWPrintingSavedJobAccountIDPref;

class JWJobAccountIDViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWJobAccountIDViewController(QObject *parent = nullptr);
    ~JWJobAccountIDViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Asks the store for the remembered account ID (once per row), then the model to controls.
    void rebuild() override;
    // Model to controls: the switch follows the row's own flag, the field shows accountIDString.
    void updateJobAccountID();
    // The print info's account ID, else the remembered one, else empty; never null.
    QString accountIDString() const;
    // The switch's action.
    Q_INVOKABLE void useAccountIDSwitchSelected(QObject *sender = nullptr);
    // Commits the field (end of editing, print check): a non-empty text is written and
    // remembered; an empty one is refused with an alert.
    void jobAccountIDTextDidEndEditing();
    // "Account ID: %@" while the field is enabled and an account ID is set; else empty.
    QString summary() override;
    bool shouldAllowPrint() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }
    // While the secure store has not answered for the remembered account ID.
    bool isReadingRememberedAccountID() const { return m_readingRemembered; }

    QCheckBox *useAccountIDSwitch() const { return m_useAccountIDSwitch; }
    QLineEdit *accountIDTextField() const { return m_accountIDTextField; }
    bool useAccountID() const { return m_useAccountID; }

protected:
    QStringList observedKeys() const override { return {QStringLiteral("currentPrinter"), QStringLiteral("jobAccountID")}; }
    // A printer comes with the switch as its print info has it; an ID taken away while the user
    // just turned the switch on (nothing typed yet) leaves the switch as it is.
    void observeValueForKeyPath(const QString &key) override;

private:
    bool fieldEnabled() const;
    // The switch as the print info has it: on exactly when it holds an account ID.
    void followPrintInfo();

    QPointer<QCheckBox> m_useAccountIDSwitch;
    QPointer<QLineEdit> m_accountIDTextField;
    bool m_useAccountID = false;
    std::optional<QString> m_remembered; // asked once per row, without holding up the window
    bool m_readingRemembered = false;
    std::weak_ptr<HXPrintInfo> m_followedPrintInfo;
};
