/*
 * Drives a modal dialog whose check boxes switch two password pairs on and off, and keeps the
 * accepted choices in one map, m_currentValues. The controls are only a working copy:
 * restoreValues() rebuilds them from the map, and saveCurrentValues() writes them back once a
 * confirmed dialog has passed its checks. Each check leaves its explanation in
 * m_badPasswordReason, which the caller must show before another check overwrites it. Pairs are
 * checked leniently while the user types and strictly on OK, where an empty password is refused
 * for a restriction that is on.
 */
#include "JWPDFSecurityWindowController.h"
#include "JWPDFStrings.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPDFFile.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

const QString restrictOpenDocKey = QStringLiteral("restrictOpenDocKey");
const QString restrictCopyKey = QStringLiteral("restrictCopyKey");
const QString restrictPrintKey = QStringLiteral("restrictPrintKey");

// Outlets are matched by the names used in the interface description. One that is not found there
// leaves its pointer null, which is why the methods below test the controls before touching them.
JWPDFSecurityWindowController::JWPDFSecurityWindowController(QObject *parent) : HXViewController(parent)
{
    bindOutlet(QStringLiteral("restrictOpenDoc"), &m_restrictOpenDoc);
    bindOutlet(QStringLiteral("restrictCopyCheckbox"), &m_restrictCopy);
    bindOutlet(QStringLiteral("restrictPrintCheckbox"), &m_restrictPrint);
    bindOutlet(QStringLiteral("userPassword"), &m_userPassword);
    bindOutlet(QStringLiteral("userVerifyPassword"), &m_userVerify);
    bindOutlet(QStringLiteral("ownerPassword"), &m_ownerPassword);
    bindOutlet(QStringLiteral("ownerVerifyPassword"), &m_ownerVerify);
    bindOutlet(QStringLiteral("userArrow"), &m_userArrow);
    bindOutlet(QStringLiteral("userVerifyArrow"), &m_userVerifyArrow);
    bindOutlet(QStringLiteral("ownerArrow"), &m_ownerArrow);
    bindOutlet(QStringLiteral("ownerVerifyArrow"), &m_ownerVerifyArrow);
    bindOutlet(QStringLiteral("openNoMatchText"), &m_openNoMatch);
    bindOutlet(QStringLiteral("copyprintNoMatchText"), &m_copyprintNoMatch);
    bindOutlet(QStringLiteral("ok"), &m_ok);
    bindOutlet(QStringLiteral("cancel"), &m_cancel);
    initWithInterfaceName(QStringLiteral("ui/JWPDFSecurity"), FendrelBundle());
}

JWPDFSecurityWindowController::~JWPDFSecurityWindowController()
{
    // The remembered passwords do not outlive the dialog in memory either.
    for (QVariant &v : m_currentValues)
        if (v.typeId() == QMetaType::QString)
            v = QString(v.toString().size(), u'\0');
    m_currentValues.clear();
    // The pointer clears itself if the dialog was destroyed elsewhere, so this deletes it at most
    // once, and deleting null does nothing.
    delete m_window.data();
}

// Built on first use and then reused, so one dialog serves repeated openings.
QDialog *JWPDFSecurityWindowController::window()
{
    if (m_window)
        return m_window;
    QWidget *content = view();
    if (!content)
        return nullptr;
    auto *dialog = HXSheetPresenter::dialogAround(content, QStringLiteral("JWPDFSecurityWindow"), content->windowTitle());
    // Closing the window is Cancel: the remembered values come back.
    connect(dialog, &QDialog::rejected, this, [this] {
        // After an accepted OK, m_result is already 1 and doDialogDone() has refreshed the
        // controls, so only the other ways of closing restore here.
        if (m_result != 1)
            restoreValues();
    });
    m_window = dialog;
    return dialog;
}

void JWPDFSecurityWindowController::awakeFromInterface()
{
    JWPDFLocalizeView(viewIfLoaded());
    for (QLineEdit *field : {m_userPassword.data(), m_userVerify.data(), m_ownerPassword.data(), m_ownerVerify.data()})
        if (field) {
            field->setEchoMode(QLineEdit::Password);
            // No copying out of a password field, and no input method to keep what was typed.
            field->setContextMenuPolicy(Qt::NoContextMenu);
            field->setAttribute(Qt::WA_InputMethodEnabled, false);
        }
    // Only the second field of a pair triggers a check; checking after the first would report a
    // mismatch before the user had a chance to repeat the password.
    if (m_userVerify)
        connect(m_userVerify, &QLineEdit::editingFinished, this, [this] { validatePassword(m_userVerify); });
    if (m_ownerVerify)
        connect(m_ownerVerify, &QLineEdit::editingFinished, this, [this] { validatePassword(m_ownerVerify); });
    // Puts the fresh controls in a defined state; with nothing remembered yet, that is all boxes
    // off, fields disabled and marks hidden.
    restoreValues();
}

uint32_t JWPDFSecurityWindowController::showPDFSecurityWindow()
{
    QDialog *dialog = window();
    if (!dialog)
        return 0;
    restoreValues();
    // Must be reset before the dialog runs: a 1 left from an earlier OK would make the rejected
    // handler skip its restore and would be returned for a dialog closed by its window button.
    m_result = 0;
    HXSheetPresenter::runModal(dialog);
    return m_result;
}

void JWPDFSecurityWindowController::doOK()
{
    doDialogDone(1);
}

void JWPDFSecurityWindowController::doCancel()
{
    doDialogDone(0);
}

// Disabling also empties both fields, so a restriction that is off counts as an empty password in
// verifyNotSamePassword(). Enabling leaves the text alone, which restoreValues() relies on when it
// fills the fields first and enables them afterwards.
void JWPDFSecurityWindowController::setFieldsEnabled(QLineEdit *a, QLineEdit *b, bool enabled)
{
    for (QLineEdit *f : {a, b})
        if (f) {
            f->setEnabled(enabled);
            if (!enabled)
                f->clear();
        }
}

namespace {
void setShown(QWidget *w, bool shown)
{
    if (w)
        w->setVisible(shown);
}
void showMessage(QLabel *line, const QString &text)
{
    if (!line)
        return;
    line->setText(text);
    line->setVisible(true);
}
// A missing box counts as off, and so does a partially checked one.
bool isOn(const QCheckBox *box)
{
    return box && box->checkState() == Qt::Checked;
}
// A missing field gives a null string, which compares equal to the text of an empty field.
QString textOf(const QLineEdit *f)
{
    return f ? f->text() : QString();
}
} // namespace

void JWPDFSecurityWindowController::togglesUserPasswordEntry()
{
    if (!isOn(m_restrictOpenDoc)) {
        setFieldsEnabled(m_userPassword, m_userVerify, false);
        setShown(m_userArrow, false);
        setShown(m_userVerifyArrow, false);
        setShown(m_openNoMatch, false);
        return;
    }
    setFieldsEnabled(m_userPassword, m_userVerify, true);
    if (m_userPassword)
        m_userPassword->setFocus();
}

// Copying and printing share one owner password, so the pair is emptied only when both boxes are
// off; unticking one of them keeps what was typed.
void JWPDFSecurityWindowController::toggleOwnerPasswordEntry()
{
    if (!isOn(m_restrictCopy) && !isOn(m_restrictPrint)) {
        setFieldsEnabled(m_ownerPassword, m_ownerVerify, false);
        setShown(m_ownerArrow, false);
        setShown(m_ownerVerifyArrow, false);
        setShown(m_copyprintNoMatch, false);
        return;
    }
    setFieldsEnabled(m_ownerPassword, m_ownerVerify, true);
    if (m_ownerPassword)
        m_ownerPassword->setFocus();
}

// Accepts 1 to 31 characters with codes 32 to 126, so a space passes while a tab (9) or "é" (233)
// does not. The reason is written only on refusal; after a success it may still hold an older
// text.
bool JWPDFSecurityWindowController::isValidPassword(const QString &password, bool emptyOK)
{
    if (password.isEmpty()) {
        if (emptyOK)
            return true;
        m_badPasswordReason = JWPDFLocalized(QStringLiteral("The passwords must not be empty."));
        return false;
    }
    if (password.size() > 31) {
        m_badPasswordReason = JWPDFLocalized(QStringLiteral("Passwords must contain fewer than 32 characters."));
        return false;
    }
    for (QChar c : password)
        if (c.unicode() < 32 || c.unicode() >= 127) {
            m_badPasswordReason = JWPDFLocalized(QStringLiteral("Passwords must contain only printable ASCII characters."));
            return false;
        }
    return true;
}

// Compares first and validates only equal texts, so a mismatch is reported as such even if one
// text is also too long. For example, "abc" and "abd" show both marks and the no-match reason,
// while two empty fields pass or fail depending on emptyOK.
bool JWPDFSecurityWindowController::verifyPair(QLineEdit *password, QLineEdit *verify, QLabel *mark, QLabel *verifyMark,
                                               bool emptyOK)
{
    const QString a = textOf(password), b = textOf(verify);
    const bool same = a == b;
    if (same && isValidPassword(a, emptyOK)) {
        setShown(mark, false);
        setShown(verifyMark, false);
        return true;
    }
    setShown(mark, true);
    setShown(verifyMark, true);
    if (!same)
        m_badPasswordReason = JWPDFLocalized(QStringLiteral("The passwords do not match."));
    return false;
}

bool JWPDFSecurityWindowController::verifyUserPassword(bool emptyOK)
{
    return verifyPair(m_userPassword, m_userVerify, m_userArrow, m_userVerifyArrow, emptyOK);
}

bool JWPDFSecurityWindowController::verifyOwnerPassword(bool emptyOK)
{
    return verifyPair(m_ownerPassword, m_ownerVerify, m_ownerArrow, m_ownerVerifyArrow, emptyOK);
}

bool JWPDFSecurityWindowController::verifyNotSamePassword()
{
    // Passwords that differ pass at once, including the case where one restriction is off and its
    // field is therefore empty.
    const QString user = textOf(m_userPassword), owner = textOf(m_ownerPassword);
    if (user != owner)
        return true;
    // Two empty passwords are equal too, but that means no password is in use, so it is not a
    // clash.
    if (user.isEmpty()) {
        setShown(m_openNoMatch, false);
        setShown(m_ownerArrow, false);
        setShown(m_userArrow, false);
        setShown(m_userVerifyArrow, false);
        return true;
    }
    m_badPasswordReason = JWPDFLocalized(QStringLiteral("The passwords can not be the same."));
    setShown(m_ownerArrow, true);
    // Marks the two first fields and not the verify fields, because each pair matches in itself
    // and the clash is between the pairs.
    setShown(m_userArrow, true);
    setShown(m_userVerifyArrow, false);
    setShown(m_ownerVerifyArrow, false);
    return false;
}

void JWPDFSecurityWindowController::validatePassword(QLineEdit *field)
{
    if (!field)
        return;
    if (field == m_userVerify) {
        // Empty is allowed here so that merely passing through the fields raises no message;
        // doDialogDone() makes the strict check.
        if (verifyUserPassword(true))
            setShown(m_openNoMatch, false);
        else
            showMessage(m_openNoMatch, m_badPasswordReason);
    } else if (field == m_ownerVerify) {
        if (verifyOwnerPassword(true))
            setShown(m_copyprintNoMatch, false);
        else
            showMessage(m_copyprintNoMatch, m_badPasswordReason);
    }
}

// With code 1 this is a request that can be turned down: the dialog closes only if the checks
// pass. Any other code drops the edits and closes.
void JWPDFSecurityWindowController::doDialogDone(int code)
{
    if (code != 1) {
        m_result = 0;
        restoreValues();
        if (m_window)
            HXSheetPresenter::endSheet(m_window, code);
        return;
    }
    bool userGood = true;
    if (!isOn(m_restrictOpenDoc)) {
        setShown(m_userArrow, false);
        setShown(m_userVerifyArrow, false);
    } else {
        userGood = verifyUserPassword(false);
    }
    bool ownerGood = true;
    if (isOn(m_restrictCopy) || isOn(m_restrictPrint)) {
        ownerGood = verifyOwnerPassword(false);
    } else {
        setShown(m_ownerArrow, false);
        setShown(m_ownerVerifyArrow, false);
    }
    // The comparison between pairs runs only when each pair is good by itself. Its result goes
    // into ownerGood, so a clash is reported on the copy and print message line.
    if (userGood && ownerGood)
        ownerGood = verifyNotSamePassword();
    if (!userGood || !ownerGood) {
        showMessage(!userGood ? m_openNoMatch : m_copyprintNoMatch, m_badPasswordReason);
        return; // the dialog stays open
    }
    setShown(m_openNoMatch, false);
    // Set before endSheet(), since the rejected handler reads it to tell OK from Cancel.
    m_result = 1;
    // Saving must come before restoring: restoreValues() clears the fields and refills them from
    // the map, so the other order would lose what was just typed.
    saveCurrentValues();
    restoreValues();
    if (m_window)
        HXSheetPresenter::endSheet(m_window, 1);
}

// A restriction that is off has its keys removed rather than set to false, so an empty map means
// no restrictions at all, which restoreValues() uses as its early exit.
void JWPDFSecurityWindowController::saveCurrentValues()
{
    if (isOn(m_restrictOpenDoc)) {
        m_currentValues.insert(restrictOpenDocKey, true);
        m_currentValues.insert(kJWPDFContextUserPasswordKey, textOf(m_userPassword));
    } else {
        m_currentValues.remove(restrictOpenDocKey);
        m_currentValues.remove(kJWPDFContextUserPasswordKey);
    }
    if (!isOn(m_restrictCopy) && !isOn(m_restrictPrint)) {
        m_currentValues.remove(restrictCopyKey);
        m_currentValues.remove(restrictPrintKey);
        m_currentValues.remove(kJWPDFContextOwnerPasswordKey);
        return;
    }
    if (isOn(m_restrictCopy))
        m_currentValues.insert(restrictCopyKey, true);
    else
        m_currentValues.remove(restrictCopyKey);
    if (isOn(m_restrictPrint))
        m_currentValues.insert(restrictPrintKey, true);
    else
        m_currentValues.remove(restrictPrintKey);
    // Reached when at least one of the two boxes is on, so an owner password is never kept without
    // a restriction that uses it.
    m_currentValues.insert(kJWPDFContextOwnerPasswordKey, textOf(m_ownerPassword));
}

// First brings every control to the off state, then switches on what the map holds. It can be
// called repeatedly with the same outcome, as happens when Cancel and the closing of the dialog
// both lead here.
void JWPDFSecurityWindowController::restoreValues()
{
    for (QCheckBox *box : {m_restrictOpenDoc.data(), m_restrictCopy.data(), m_restrictPrint.data()})
        if (box)
            box->setChecked(false);
    setFieldsEnabled(m_userPassword, m_userVerify, false);
    setFieldsEnabled(m_ownerPassword, m_ownerVerify, false);
    for (QWidget *w : {static_cast<QWidget *>(m_openNoMatch.data()), static_cast<QWidget *>(m_copyprintNoMatch.data()),
                       static_cast<QWidget *>(m_userArrow.data()), static_cast<QWidget *>(m_userVerifyArrow.data()),
                       static_cast<QWidget *>(m_ownerArrow.data()), static_cast<QWidget *>(m_ownerVerifyArrow.data())})
        setShown(w, false);
    if (m_currentValues.isEmpty())
        return;
    if (m_currentValues.value(restrictOpenDocKey).toBool() && m_restrictOpenDoc) {
        m_restrictOpenDoc->setChecked(true);
        const QString pw = m_currentValues.value(kJWPDFContextUserPasswordKey).toString();
        if (m_userPassword)
            m_userPassword->setText(pw);
        if (m_userVerify)
            m_userVerify->setText(pw);
        // Called after the box is ticked, because it reads the box; with the box still off it
        // would empty the fields just filled.
        togglesUserPasswordEntry();
    }
    const bool copy = m_currentValues.value(restrictCopyKey).toBool();
    const bool print = m_currentValues.value(restrictPrintKey).toBool();
    // Either flag brings the shared password back, and each box gets its own flag: with copy true
    // and print absent, only the copy box is ticked.
    if (copy || print) {
        if (m_restrictCopy)
            m_restrictCopy->setChecked(copy);
        if (m_restrictPrint)
            m_restrictPrint->setChecked(print);
        const QString pw = m_currentValues.value(kJWPDFContextOwnerPasswordKey).toString();
        if (m_ownerPassword)
            m_ownerPassword->setText(pw);
        if (m_ownerVerify)
            m_ownerVerify->setText(pw);
        toggleOwnerPasswordEntry();
    }
}

// Forgets the choices and resets the controls with them, so the accessory, which reads the
// controls, sees no restriction.
void JWPDFSecurityWindowController::clearValues()
{
    m_currentValues.clear();
    restoreValues();
}
