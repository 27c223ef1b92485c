#include "JWFaxDialingPrefixViewController.h"

#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXPrintInfo.h"

JWFaxDialingPrefixViewController::JWFaxDialingPrefixViewController(QObject *parent)
    : JWPrintOptionItemViewController(parent)
{
    bindOutlet(QStringLiteral("dialingPrefixTextField"), &m_dialingPrefixTextField);
}

JWFaxDialingPrefixViewController::~JWFaxDialingPrefixViewController() = default;

void JWFaxDialingPrefixViewController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    if (m_dialingPrefixTextField)
        m_dialingPrefixTextField->setCompleter(nullptr);
}

void JWFaxDialingPrefixViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    QPointer<JWFaxDialingPrefixViewController> self(this);
    m_token = printInfo->observe(QStringLiteral("faxDialingPrefix"), [self] {
        if (self)
            self->doUpdate();
    });
    doUpdate();
    if (m_dialingPrefixTextField)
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
    for (const QChar c : candidate)
        if (c.category() != QChar::Number_DecimalDigit && !allowed.contains(c))
            valid = false;
    if (valid) {
        info->setFaxDialingPrefix(candidate.isNull() ? QStringLiteral("") : candidate);
        return true;
    }
    // The user hears why when leaving the field, by Return, Tab or a click alike; the check
    // before printing refuses silently, the user having been told already.
    if (alertWhenRefused) {
        QPointer<JWFaxDialingPrefixViewController> self(this);
        ShowAlert(m_dialingPrefixTextField->window(),
                  JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("\"%@\" is not a valid dialing prefix.")),
                               candidate),
                  JWSecurityFaxWatermarkString(QStringLiteral(
                      "Please enter a valid dialing prefix.\nValid characters are #()*+,-.ABCDpw and the digits 0-9.")),
                  [self](int) {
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
    return JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("Dialing Prefix: \"%@\"")),
                        m_dialingPrefixTextField->text());
}

QString JWFaxDialingPrefixViewController::summaryForPreset()
{
    if (!m_presetDict.contains(QStringLiteral("faxPrefix")))
        return QString();
    return JWFillFormat(JWSecurityFaxWatermarkString(QStringLiteral("Dialing Prefix: \"%@\"")),
                        m_presetDict.value(QStringLiteral("faxPrefix")).toString());
}
