/*
 * Copies a dialing prefix between a line edit and the print info, with a character check on the
 * way in. Leaving the field and the question whether printing may start both end in
 * validateDialingPrefix, which reads the field itself and not the stored value. The first caller
 * asks for an alert, the second does not.
 */
#include "JWFaxDialingPrefixViewController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

JWFaxDialingPrefixViewController::JWFaxDialingPrefixViewController(QObject *parent)
    : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("dialingPrefixTextField"), &m_dialingPrefixTextField);
}

JWFaxDialingPrefixViewController::~JWFaxDialingPrefixViewController() = default;

void JWFaxDialingPrefixViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_dialingPrefixTextField)
        m_dialingPrefixTextField->setCompleter(nullptr);
}

void JWFaxDialingPrefixViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    // Unique, because setPrintInfo may run more than once and a doubled connection would show the
    // alert twice for one refusal.
    if (printInfo && m_dialingPrefixTextField)
        connect(m_dialingPrefixTextField, &QLineEdit::editingFinished, this,
                &JWFaxDialingPrefixViewController::prefixFieldEndedEditing, Qt::UniqueConnection);
}

void JWFaxDialingPrefixViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_dialingPrefixTextField)
        return;
    const QString prefix = info->faxDialingPrefix();
    m_dialingPrefixTextField->setText(prefix.isNull() ? QStringLiteral("") : prefix);
}

bool JWFaxDialingPrefixViewController::validateDialingPrefix(bool alertWhenRefused)
{
    const auto info = printInfo();
    if (!info || !m_dialingPrefixTextField)
        return false;
    static const QString allowed = QStringLiteral(" #()*+,-.ABCDpw");
    const QString candidate = m_dialingPrefixTextField->text();
    bool valid = true;
    // "9,w" passes, since the digit, the comma and the w are all allowed; "9,W" is refused because
    // the comparison is case-sensitive. An empty field never enters the loop and so stays valid.
    for (const QChar c : candidate)
        if (c.category() != QChar::Number_DecimalDigit && !allowed.contains(c))
            valid = false;
    if (valid) {
        // An empty prefix is stored as an empty string, not as null, which is what a dismissed
        // alert leaves behind.
        info->setFaxDialingPrefix(candidate.isNull() ? QStringLiteral("") : candidate);
        return true;
    }
    // The user hears why when leaving the field, by Return, Tab or a click alike; the check
    // before printing refuses silently, the user having been told already.
    if (alertWhenRefused) {
        // The alert's answer arrives through a callback, and the row may be gone by then; the
        // guarded pointer turns to null in that case.
        QPointer<JWFaxDialingPrefixViewController> self(this);
        ShowAlert(m_dialingPrefixTextField->window(),
                  JWFillFormat(text(QStringLiteral("\"%@\" is not a valid dialing prefix.")),
                               candidate),
                  text(QStringLiteral(
                      "Please enter a valid dialing prefix.\nValid characters are #()*+,-.ABCDpw and the digits 0-9.")),
                  [self](int) {
                      // The refused text stays in the field until the alert is answered; then the
                      // prefix is dropped and doUpdate empties the field. A silent refusal changes
                      // neither the field nor the print info.
                      if (self && self->printInfo()) {
                          self->printInfo()->setFaxDialingPrefix(QString());
                          self->doUpdate();
                      }
                  });
    }
    return false;
}

QString JWFaxDialingPrefixViewController::summary()
{
    if (!m_dialingPrefixTextField || m_dialingPrefixTextField->text().isEmpty())
        return QString();
    return JWFillFormat(text(QStringLiteral("Dialing Prefix: \"%@\"")),
                        m_dialingPrefixTextField->text());
}

QString JWFaxDialingPrefixViewController::summaryForPreset()
{
    // A preset that holds an empty prefix still gets its line; only a missing key leaves it out.
    if (!presetDict().contains(QStringLiteral("faxPrefix")))
        return QString();
    return JWFillFormat(text(QStringLiteral("Dialing Prefix: \"%@\"")),
                        presetDict().value(QStringLiteral("faxPrefix")).toString());
}
