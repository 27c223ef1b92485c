// The account-ID row of the job security panes: the job's account ID, remembered for the next
// panel in the user's secure credential store (like the PIN, never in the plain preferences). In the optional pane a switch turns it on and off; in the
// required pane the field is always there.
#pragma once

#include "panel/JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

// "JWPrintingSavedJobAccountID": the secure store's item, and the preference older panels used.
extern const QString kJWPrintingSavedJobAccountIDPref;

class JWJobAccountIDViewController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWJobAccountIDViewController(QObject *parent = nullptr);
    ~JWJobAccountIDViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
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
    // The remembered account ID: the secure store's, else (moved into the store) an older plain
    // preference's; empty when none is known.
    static QString rememberedAccountID();

    QCheckBox *useAccountIDSwitch() const { return m_useAccountIDSwitch; }
    QLineEdit *accountIDTextField() const { return m_accountIDTextField; }
    bool useAccountID() const { return m_useAccountID; }

private:
    bool fieldEnabled() const;

    QPointer<QCheckBox> m_useAccountIDSwitch;
    QPointer<QLineEdit> m_accountIDTextField;
    bool m_useAccountID = false;
    std::vector<HXObservationToken> m_tokens;
};
