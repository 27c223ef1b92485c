/*
 * Lets a job carry an account ID, entered through a switch and a text field, and remembers the
 * last one committed. The field shows the print info's ID unless that is null, then the remembered
 * ID, then empty text. rebuild starts following the remembered ID once per print info, and the
 * callback fills m_remembered unless an ID is already there. Ending an edit commits the field's
 * text, and shouldAllowPrint makes sure that this has happened before the job goes out.
 */
#include "JWJobAccountIDViewController.h"

#include "JWRememberedJobSecret.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintOptionController.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSecureStore.h"

const QString kJWPrintingSavedJobAccountIDPref = QStringLiteral("JWPrintingSavedJobAccountID");

JWJobAccountIDViewController::JWJobAccountIDViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("useAccountIDSwitch"), &m_useAccountIDSwitch);
    bindOutlet(QStringLiteral("accountIDTextField"), &m_accountIDTextField);
}

JWJobAccountIDViewController::~JWJobAccountIDViewController() = default;

void JWJobAccountIDViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // Qt::UniqueConnection keeps a second print info from connecting the same slot again, which
    // would commit each edit twice.
    if (m_accountIDTextField)
        connect(m_accountIDTextField, &QLineEdit::editingFinished, this,
                &JWJobAccountIDViewController::jobAccountIDTextDidEndEditing, Qt::UniqueConnection);
    if (m_useAccountIDSwitch)
        connect(m_useAccountIDSwitch, &QCheckBox::clicked, this, [this] { useAccountIDSwitchSelected(m_useAccountIDSwitch); });
}

void JWJobAccountIDViewController::observeValueForKeyPath(const QString &key)
{
    if (key == QLatin1String("currentPrinter")) {
        m_remembered.reset(); // the new printer's own comes from the store
        // Needed before updateJobAccountID, which can turn m_useAccountID on but not off.
        followPrintInfo();
    }
    // Other keys come straight here, so a switch turned on before an ID has been typed stays on.
    updateJobAccountID();
}

void JWJobAccountIDViewController::rebuild()
{
    // Followed once per print info: each printer it comes to brings its own remembered ID.
    if (const auto info = printInfo(); info && m_followedPrintInfo.lock() != info) {
        // The reference is weak: it does not keep the print info alive, and once that is gone it
        // locks to null and differs from any new one.
        m_followedPrintInfo = info;
        // Set before the call, so that a callback run during it still leaves the flag false.
        m_readingRemembered = true;
        JWFollowRememberedJobSecret(kJWPrintingSavedJobAccountIDPref, text(QStringLiteral("Print job account ID")),
                                    info, this, [this](const QString &account) {
                                      m_readingRemembered = false;
                                      if (m_remembered)
                                          return; // the user committed one meanwhile
                                      // A null account is stored as well; accountIDString treats
                                      // it as nothing remembered.
                                      m_remembered = account;
                                      // What the user is typing stays.
                                      if (m_accountIDTextField && !m_accountIDTextField->isModified())
                                          updateJobAccountID();
                                  });
    }
    followPrintInfo();
    updateJobAccountID();
}

// The switch shows whether the job is billed: on exactly when the print info holds an ID.
void JWJobAccountIDViewController::followPrintInfo()
{
    const auto info = printInfo();
    m_useAccountID = info && !info->jobAccountID().isEmpty();
}

void JWJobAccountIDViewController::updateJobAccountID()
{
    if (!m_accountIDTextField)
        return;
    // An ID in the print info turns the switch on, but an empty one does not turn it off. That is
    // left to followPrintInfo and to the user's click.
    if (const auto info = printInfo(); info && !info->jobAccountID().isEmpty())
        m_useAccountID = true;
    if (m_useAccountIDSwitch) {
        m_useAccountIDSwitch->setChecked(m_useAccountID);
        m_accountIDTextField->setEnabled(m_useAccountID);
    }
    const QString shown = accountIDString();
    // setText moves the cursor to the end and clears the modified flag, so it is skipped when the
    // text already matches.
    if (m_accountIDTextField->text() != shown)
        m_accountIDTextField->setText(shown);
}

QString JWJobAccountIDViewController::accountIDString() const
{
    const auto info = printInfo();
    const QString current = info ? info->jobAccountID() : QString();
    // Null and empty differ here. With "4711" remembered, a null ID gives "4711", while an empty
    // one that is not null gives empty text. The result itself is never null.
    if (!current.isNull())
        return current;
    return m_remembered && !m_remembered->isNull() ? *m_remembered : QStringLiteral("");
}

void JWJobAccountIDViewController::useAccountIDSwitchSelected(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_useAccountIDSwitch || !m_accountIDTextField)
        return;
    m_useAccountID = m_useAccountIDSwitch->isChecked();
    m_accountIDTextField->setEnabled(m_useAccountID);
    if (m_useAccountID) {
        // Turning the switch on stores at once what accountIDString gives, so a remembered ID
        // applies without an edit.
        info->setJobAccountID(accountIDString());
        m_accountIDTextField->setFocus(Qt::OtherFocusReason);
    } else {
        // Null rather than empty, so that accountIDString can fall back to the remembered ID.
        info->setJobAccountID(QString());
    }
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, info.get());
}

bool JWJobAccountIDViewController::fieldEnabled() const
{
    return m_accountIDTextField && m_accountIDTextField->isEnabled();
}

void JWJobAccountIDViewController::jobAccountIDTextDidEndEditing()
{
    const auto info = printInfo();
    if (!info || !fieldEnabled())
        return;
    const QString account = m_accountIDTextField->text();
    if (!account.isEmpty()) {
        info->setJobAccountID(account);
        // Remembered with the PIN in the secure store, never in the plain preferences.
        m_remembered = account;
        JWRememberJobSecret(kJWPrintingSavedJobAccountIDPref, info, account, text(QStringLiteral("Print job account ID")));
        return;
    }
    // Empty text changes neither the print info nor the remembered ID; it only raises the alert.
    ShowAlert(m_accountIDTextField->window(),
              text(QStringLiteral("The value in the \"Account ID\" field is invalid. An Account ID must be entered.")),
              QString(), nullptr);
}

QString JWJobAccountIDViewController::summary()
{
    const auto info = printInfo();
    const QString account = info ? info->jobAccountID() : QString();
    if (!fieldEnabled() || account.isEmpty())
        return QStringLiteral("");
    return JWFillFormat(text(QStringLiteral("Account ID: %@")), account);
}

bool JWJobAccountIDViewController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // Without a printer the account ID counts as not offered, and printing is allowed.
    const int64_t level = printer ? printer->jobAccountIDOptions() : kJWJobSecurityNotOffered;
    if (level == kJWJobSecurityNotOffered || !m_accountIDTextField)
        return true;
    // Leaving the field commits it through its end of editing; a field not being edited is
    // committed here.
    const bool editing = m_accountIDTextField->hasFocus();
    // The focus was noted first because this call takes it away. Otherwise an edited field would
    // be committed twice, and an empty one alerted twice.
    m_accountIDTextField->clearFocus();
    if (!editing)
        jobAccountIDTextDidEndEditing();
    // Only a required ID can hold back the job; at another level an empty field still lets it
    // print.
    if (level == kJWJobSecurityRequired)
        return !m_accountIDTextField->text().isEmpty();
    return true;
}
