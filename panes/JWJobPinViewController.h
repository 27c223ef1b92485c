// The PIN row of the job security panes: the PIN with which the user releases the job at the
// printer. The last valid PIN is remembered in the user's secure credential store (never in the
// preferences); without one known, a PIN is made up at random from the system's secure source.
// The store is asked without holding up the window: until it answers, the row shows a made-up
// PIN, which the remembered one replaces unless the user or the application set another.
// In the optional pane a switch turns the PIN on and off and follows the print info's PIN.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>

#include "platform/hx/HXLayoutConstraint.h"
class JWJobPINFormatter;

extern const QString kJWPrintingSavedJobPINKey; // "JWPrintingSavedJobPIN": the secure store's item, and the old preference

class JWJobPinViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWJobPinViewController(QObject *parent = nullptr);
    ~JWJobPinViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // The printer's PIN length, the remembered PIN asked for (once per row), the model to controls.
    void rebuild() override;
    // Model to controls.
    void updateJobPIN();
    // The print info's PIN, else the remembered one, else the row's made-up one; never null.
    QString jobPINString();
    // jobPINLength random decimal digits, each equally likely, from the system's secure source.
    QString generateRandomPIN() const;
    // The formatter's length and the field's width follow the printer's PIN length.
    void setJobPINTextFieldSize();
    Q_INVOKABLE void useJobPINSwitchSelected(QObject *sender = nullptr);
    // A PIN of the printer's length goes to the print info; any other shows the length alert.
    bool pinStringIsValid(const QString &pin);
    // Commits the field at the end of editing: a valid PIN is set and remembered.
    void jobPINTextDidEndEditing();
    // "PIN: %@" with one bullet per digit while the field is enabled and a PIN is set; else empty.
    QString summary() override;
    bool shouldAllowPrint() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }

    QCheckBox *useJobPINSwitch() const { return m_useJobPINSwitch; }
    QLineEdit *jobPINTextField() const { return m_jobPINTextField; }
    QLabel *pinNotRememberedLabel() const { return m_pinNotRememberedLabel; }
    JWJobPINFormatter *formatter() const;
    bool useJobPIN() const { return m_useJobPIN; }
    uint64_t jobPINLength() const { return m_jobPINLength; }
    HXLayoutConstraint *jobPINWidthConstraint() const { return m_jobPINWidthConstraint; }

    // While the secure store has not answered for the remembered PIN.
    bool isReadingRememberedPIN() const { return m_readingRememberedPIN; }

protected:
    QStringList observedKeys() const override { return {QStringLiteral("currentPrinter"), QStringLiteral("jobPIN")}; }
    QStringList observedPrinterKeys() const override { return {QStringLiteral("jobPINLength")}; }
    void observeValueForKeyPath(const QString &key) override;

private:
    void rememberPIN(const QString &pin);
    bool rememberedFits() const;
    void readRememberedPIN();
    void rememberedPINArrived(const QString &pin);
    void setFieldText(const QString &text);

    QPointer<QCheckBox> m_useJobPINSwitch;
    QPointer<QLineEdit> m_jobPINTextField;
    QPointer<QLabel> m_pinNotRememberedLabel;
    QPointer<HXLayoutConstraint> m_jobPINWidthConstraint;
    bool m_useJobPIN = false;
    uint64_t m_jobPINLength = 0;
    std::optional<QString> m_remembered; // read once per row
    bool m_readingRememberedPIN = false;
    std::weak_ptr<HXPrintInfo> m_followedPrintInfo;
    QString m_madeUpPIN;
    bool m_printChecked = false; // the print check passed with the field's PIN
};
