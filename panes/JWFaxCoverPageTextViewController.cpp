/*
 * Edits one text of the print info in a line edit; the Kind record passed by each subclass tells
 * the shared code which text, outlet and summary wording to use. The text is stored when editing
 * ends and comes back to the field through observeValueForKeyPath and doUpdate. A null string
 * means that no value is stored, while an empty string is a value, and doUpdate and
 * fieldEndedEditing depend on that difference.
 */
#include "JWFaxCoverPageTextViewController.h"

#include "platform/hx/HXPrintInfo.h"

JWFaxCoverPageTextViewController::JWFaxCoverPageTextViewController(const Kind &kind, QObject *parent)
    : JWOptionRowController(parent), m_kind(kind)
{
    bindOutlet(QString::fromLatin1(kind.fieldOutlet), &m_textField);
}

JWFaxCoverPageTextViewController::~JWFaxCoverPageTextViewController() = default;

JWFaxCoverPageSubjectViewController::JWFaxCoverPageSubjectViewController(QObject *parent)
    : JWFaxCoverPageTextViewController({"coverPageSubjectTextField", "faxCoverPageSubject", "Cover Page Subject: \"%@\"",
                                        "faxSubject", true},
                                       parent)
{
}

JWFaxCoverPageMessageViewController::JWFaxCoverPageMessageViewController(QObject *parent)
    : JWFaxCoverPageTextViewController({"coverPageMessageTextField", "faxCoverPageMessage", "Cover Page Message: \"%@\"",
                                        "faxCoverSheetMessage", false},
                                       parent)
{
}

QString JWFaxCoverPageTextViewController::value() const
{
    const auto info = printInfo();
    if (!info)
        return QString();
    // The flag doubles as the choice of text: true is the subject, false the message. m_kind.key
    // only selects what is observed, so the two must agree.
    return m_kind.emptiesWithoutValue ? info->faxCoverPageSubject() : info->faxCoverPageMessage();
}

void JWFaxCoverPageTextViewController::setValue(const QString &text)
{
    const auto info = printInfo();
    if (!info)
        return;
    if (m_kind.emptiesWithoutValue)
        info->setFaxCoverPageSubject(text);
    else
        info->setFaxCoverPageMessage(text);
}

QStringList JWFaxCoverPageTextViewController::observedKeys() const
{
    return {QString::fromLatin1(m_kind.key), QStringLiteral("faxUseCoverPage")};
}

void JWFaxCoverPageTextViewController::observeValueForKeyPath(const QString &key)
{
    // The message skips doUpdate here, so text typed but not yet stored is not overwritten by the
    // old value when the cover page is switched.
    if (key == QLatin1String("faxUseCoverPage") && !m_kind.emptiesWithoutValue)
        updateEnabling();
    else
        doUpdate();
}

void JWFaxCoverPageTextViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    // The unique connection lets setPrintInfo run again without one end of editing storing the
    // text twice.
    if (printInfo && m_textField)
        connect(m_textField, &QLineEdit::editingFinished, this, &JWFaxCoverPageTextViewController::fieldEndedEditing,
                Qt::UniqueConnection);
}

void JWFaxCoverPageTextViewController::updateEnabling()
{
    if (m_textField && printInfo())
        m_textField->setEnabled(printInfo()->faxUseCoverPage());
}

void JWFaxCoverPageTextViewController::doUpdate()
{
    updateEnabling();
    if (!m_textField)
        return;
    const QString v = value();
    // A stored empty text does clear the field; only a null one takes the branch that differs
    // between subject and message.
    if (!v.isNull())
        m_textField->setText(v);
    else if (m_kind.emptiesWithoutValue)
        m_textField->setText(QStringLiteral(""));
}

void JWFaxCoverPageTextViewController::fieldEndedEditing()
{
    if (m_textField)
        setValue(m_textField->text().isNull() ? QStringLiteral("") : m_textField->text());
}

QString JWFaxCoverPageTextViewController::summary()
{
    if (!m_textField || m_textField->text().isEmpty())
        return QString();
    return JWFillFormat(text(QString::fromUtf8(m_kind.format)), m_textField->text());
}

QString JWFaxCoverPageTextViewController::summaryForPreset()
{
    const QString key = QString::fromLatin1(m_kind.presetKey);
    // The key's presence decides, not its text: a preset with an empty subject still gives a line
    // with empty quotes, while summary() gives none for an empty field.
    if (!presetDict().contains(key))
        return QString();
    return JWFillFormat(text(QString::fromUtf8(m_kind.format)), presetDict().value(key).toString());
}
