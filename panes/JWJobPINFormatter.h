// Keeps the job PIN field to decimal digits and to the printer's PIN length: an edit that would
// make the text longer, or that inserts anything but digits, is refused with the system beep.
// Installed on the field it is the field's validator.
#pragma once

#include <QPointer>
#include <QValidator>
#include <QVariant>

class QLineEdit;

class JWJobPINFormatter : public QValidator {
    Q_OBJECT
public:
    explicit JWJobPINFormatter(QObject *parent = nullptr);

    uint64_t jobPINLength() const { return m_jobPINLength; }
    void setJobPINLength(uint64_t length) { m_jobPINLength = length; }

    // Whether an edit that turns original (with the replaced part starting at
    // originalSelectionStart) into proposed, leaving the caret at proposedCaret, is accepted.
    bool isPartialStringValid(const QString &proposed, qsizetype proposedCaret, const QString &original,
                              qsizetype originalSelectionStart, QString *errorDescription) const;
    // The object itself when it is a string, else a null string.
    QString stringForObjectValue(const QVariant &object) const;
    // With a string the object is the string itself; without one the error is set.
    bool getObjectValue(QVariant *object, const QVariant &string, QString *errorDescription) const;

    State validate(QString &input, int &pos) const override;
    // Sets the field's text from the model: not an edit, so nothing is refused and nothing beeps.
    void setFieldText(const QString &text);

private:
    uint64_t m_jobPINLength = 0;
    QPointer<QLineEdit> m_field;
    QString m_accepted; // the field's text before the edit being validated
    bool m_quiet = false;
};
