/*
 * Turns typed recipients into tokens, checks their numbers and stores them as the print info's fax
 * list. A token is a map with a number and a display name, though plain strings are accepted as
 * well. Each text change only adjusts the Print button by the token count; the numbers are checked
 * when editing ends and again before printing, both through validateRecipients. The list is stored
 * whole or not at all: one bad number leaves the print info with an empty list while the field
 * keeps its tokens.
 */
#include "JWFaxRecipientsViewController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXTokenField.h"

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// These keys are written by recipientFor and read by numberOf and the display delegate, so they
// must stay the same for all of them.
const QString kFaxKey = QStringLiteral("fax");
const QString kDisplayNameKey = QStringLiteral("displayname");
} // namespace

JWFaxRecipientsViewController::JWFaxRecipientsViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("recipientsTokenField"), &m_recipientsTokenField);
}

JWFaxRecipientsViewController::~JWFaxRecipientsViewController() = default;

void JWFaxRecipientsViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (!m_recipientsTokenField)
        return;
    HXTokenField::Delegate delegate;
    // A map token shows its name; a plain string token shows itself.
    const auto shown = [](const QVariant &token) {
        return token.typeId() == QMetaType::QVariantMap ? token.toMap().value(kDisplayNameKey).toString() : token.toString();
    };
    delegate.displayString = shown;
    delegate.editingString = shown;
    // Typed text becomes a map here, so later checks find the number under its own key, apart from
    // the name.
    delegate.representedObject = [](const QString &text) { return recipientFor(text); };
    delegate.isValid = [](const QVariant &token) { return isValidFaxNumber(numberOf(token)); };
    m_recipientsTokenField->setDelegate(delegate);
    if (QLineEdit *editor = m_recipientsTokenField->editor())
        editor->setCompleter(nullptr);
}

void JWFaxRecipientsViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    if (printInfo && m_recipientsTokenField) {
        // Both connections are unique, so a second print info does not make one edit run the slots
        // twice.
        connect(m_recipientsTokenField, &HXTokenField::textDidChange, this,
                &JWFaxRecipientsViewController::recipientsFieldChanged, Qt::UniqueConnection);
        connect(m_recipientsTokenField, &HXTokenField::didEndEditing, this,
                &JWFaxRecipientsViewController::recipientsFieldEndedEditing, Qt::UniqueConnection);
    }
}

void JWFaxRecipientsViewController::observeValueForKeyPath(const QString &key)
{
    // A printer change leaves the recipients as they are and only alters whether they hold back
    // the Print button.
    if (key == QLatin1String("currentPrinter"))
        setPrintButtonState();
    else
        doUpdate();
}

void JWFaxRecipientsViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_recipientsTokenField)
        return;
    const QVariantList list = info->faxRecipientList();
    // An empty list is not shown: validateRecipients stores one after a bad number, and copying it
    // back would wipe the entry the user has to correct. The comparison keeps the field from being
    // reset to tokens it already holds, as happens when its own edit is announced back.
    if (!list.isEmpty() && list != m_recipientsTokenField->objectValue())
        m_recipientsTokenField->setObjectValue(list);
}

void JWFaxRecipientsViewController::setPrintButtonState()
{
    const auto info = printInfo();
    if (!info)
        return;
    const auto printer = info->currentPrinter();
    // Only the count matters here, so a token with a bad number still enables the button until
    // validateRecipients runs. A printer that is not a fax always gets the button back, which
    // undoes a block left by a fax queue.
    if (printer && printer->isFax())
        info->setPrintButtonEnabled(m_recipientsTokenField && m_recipientsTokenField->tokenCount() > 0);
    else
        info->setPrintButtonEnabled(true);
}

void JWFaxRecipientsViewController::recipientsFieldChanged()
{
    setPrintButtonState();
}

void JWFaxRecipientsViewController::recipientsFieldEndedEditing()
{
    validateRecipients(true);
}

QVariant JWFaxRecipientsViewController::recipientFor(const QString &text)
{
    // "Office <555 0100>" gives the name "Office" and the number "555 0100"; "<555 0100>" has no
    // name, so the number serves as both. Text without a closing bracketed part falls through and
    // is used unchanged for both.
    static const QRegularExpression named(QStringLiteral("^\\s*(.*?)\\s*<([^<>]*)>\\s*$"));
    const QRegularExpressionMatch m = named.match(text);
    if (m.hasMatch()) {
        const QString name = m.captured(1);
        const QString number = m.captured(2).trimmed();
        return QVariantMap{{kFaxKey, number}, {kDisplayNameKey, name.isEmpty() ? number : name}};
    }
    return QVariantMap{{kFaxKey, text}, {kDisplayNameKey, text}};
}

QString JWFaxRecipientsViewController::numberOf(const QVariant &token)
{
    return token.typeId() == QMetaType::QVariantMap ? token.toMap().value(kFaxKey).toString() : token.toString();
}

bool JWFaxRecipientsViewController::isValidFaxNumber(const QString &number)
{
    // Unlike the dialing prefix, a number needs at least one digit: "+1 (555) 0100" passes, while
    // "+-" and an empty string fail.
    static const QString allowed = QStringLiteral(" #()*+,-.ABCDpw");
    bool digit = false;
    for (const QChar c : number) {
        if (c.category() == QChar::Number_DecimalDigit)
            digit = true;
        else if (!allowed.contains(c))
            return false;
    }
    return digit;
}

bool JWFaxRecipientsViewController::validateRecipients(bool alertWhenRefused)
{
    const auto info = printInfo();
    if (!info || !m_recipientsTokenField)
        return false;
    const QVariantList tokens = m_recipientsTokenField->objectValue();
    m_recipientsTokenField->refreshTokenMarks();
    // The recipients hold the Print button back only on a fax queue: leaving the field after a
    // change to another printer must not disable printing there.
    const auto printer = info->currentPrinter();
    const bool faxQueue = printer && printer->isFax();
    // The first bad number ends the check, so with two of them only the first is named in the
    // alert.
    for (const QVariant &token : tokens) {
        const QString number = numberOf(token);
        if (!isValidFaxNumber(number)) {
            // Told when editing ends, however it ends; the check before printing stays silent.
            if (alertWhenRefused)
                handleInvalidRecipient(number);
            info->setFaxRecipientList({});
            if (faxQueue)
                info->setPrintButtonEnabled(false);
            return false;
        }
    }
    // With no tokens the loop is skipped: an empty list is stored, a fax queue's button is
    // disabled and the result is false, without an alert.
    info->setFaxRecipientList(tokens);
    if (faxQueue)
        info->setPrintButtonEnabled(!tokens.isEmpty());
    return !tokens.isEmpty();
}

void JWFaxRecipientsViewController::handleInvalidRecipient(const QString &number)
{
    // One alert at a time: further refusals while it is open are dropped.
    if (!m_recipientsTokenField || m_hasPendingAlert)
        return;
    m_hasPendingAlert = true;
    QPointer<JWFaxRecipientsViewController> self(this);
    ShowAlert(m_recipientsTokenField->window(),
              JWFillFormat(text(QStringLiteral("\"%@\" is not a valid fax number.")), number),
              text(QStringLiteral("Please enter a valid fax number.")), [self](int) {
                  if (!self)
                      return;
                  // The flag is cleared only after the text is selected, so a refusal raised by
                  // that step opens no second alert. The row and its field are checked separately,
                  // since either may be gone when the answer comes.
                  if (self->m_recipientsTokenField)
                      self->m_recipientsTokenField->selectText();
                  self->m_hasPendingAlert = false;
              });
}

QString JWFaxRecipientsViewController::summary()
{
    const auto info = printInfo();
    // The field decides whether there are recipients, but their names come from the print info, so
    // the list should be stored before this is read.
    if (m_recipientsTokenField && m_recipientsTokenField->tokenCount() > 0)
        return JWFillFormat(text(QStringLiteral("Recipients:%@")),
                            info ? info->faxToDisplayString() : QString());
    return text(QStringLiteral("No Recipients"));
}

QString JWFaxRecipientsViewController::summaryForPreset()
{
    if (!presetDict().contains(QStringLiteral("faxTo")))
        return QString();
    return JWFillFormat(text(QStringLiteral("Recipients:%@")),
                        presetDict().value(QStringLiteral("faxTo")).toString());
}

// The desktop's address book, when one is installed; nothing otherwise.
void JWFaxRecipientsViewController::launchContacts(QObject *)
{
    // The programs are tried in this order and the first one found is started detached, so it
    // keeps running after the print panel's process ends.
    for (const char *program : {"gnome-contacts", "kaddressbook"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            QProcess::startDetached(QStandardPaths::findExecutable(QString::fromLatin1(program)), {});
            return;
        }
    }
}
