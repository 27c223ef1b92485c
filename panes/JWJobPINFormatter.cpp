/*
 * Judges each edit of the PIN field as Qt hands it to validate, which compares it with the last
 * text to find the inserted part and lets isPartialStringValid decide. The last text arrives
 * through textChanged, so it follows texts set by the model too. Those come in through
 * setFieldText, which suspends the judging while it runs.
 */
#include "JWJobPINFormatter.h"

#include "platform/hx/HXBeep.h"

#include <QLineEdit>

JWJobPINFormatter::JWJobPINFormatter(QObject *parent) : QValidator(parent), m_field(qobject_cast<QLineEdit *>(parent))
{
    // The field tells the text it ends up with, so each edit is judged against the one before.
    if (m_field)
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_accepted = text; });
}

bool JWJobPINFormatter::isPartialStringValid(const QString &proposed, qsizetype proposedCaret,
                                             const QString &, qsizetype originalSelectionStart,
                                             QString *errorDescription) const
{
    if (uint64_t(proposed.size()) > m_jobPINLength) {
        HXBeep();
        return false;
    }
    const qsizetype start = std::clamp<qsizetype>(originalSelectionStart, 0, proposed.size());
    const qsizetype end = std::clamp<qsizetype>(proposedCaret, start, proposed.size());
    // Only the inserted part is checked. With "12" in the field, pasting "a3" after the 1 proposes
    // "1a32" with the caret at 3, so positions 1 and 2 are looked at and the "a" refuses the edit.
    // A deletion leaves an empty range and passes.
    for (qsizetype i = start; i < end; ++i) {
        if (proposed.at(i).category() != QChar::Number_DecimalDigit) {
            HXBeep();
            return false;
        }
    }
    if (errorDescription)
        errorDescription->clear();
    return true;
}

QString JWJobPINFormatter::stringForObjectValue(const QVariant &object) const
{
    return object.typeId() == QMetaType::QString ? object.toString() : QString();
}

bool JWJobPINFormatter::getObjectValue(QVariant *object, const QVariant &string, QString *errorDescription) const
{
    if (string.typeId() != QMetaType::QString) {
        if (errorDescription)
            *errorDescription = QStringLiteral("Couldn’t convert to string");
        return false;
    }
    if (object)
        *object = string;
    return true;
}

QValidator::State JWJobPINFormatter::validate(QString &input, int &pos) const
{
    // The replaced part began where the old and the new text first differ.
    qsizetype common = 0;
    while (common < input.size() && common < m_accepted.size() && input.at(common) == m_accepted.at(common))
        ++common;
    common = std::min<qsizetype>(common, pos);
    if (m_quiet)
        return Acceptable;
    // A PIN that is still too short counts as Acceptable, not Intermediate: QLineEdit holds back
    // editingFinished while its input is not acceptable, and the row's length check hangs on that
    // signal.
    return isPartialStringValid(input, pos, m_accepted, common, nullptr) ? Acceptable : Invalid;
}

void JWJobPINFormatter::setFieldText(const QString &text)
{
    if (!m_field)
        return;
    // QLineEdit runs its validator on setText as well, so without the flag a model text over the
    // length would beep.
    m_quiet = true;
    m_field->setText(text);
    m_quiet = false;
}
