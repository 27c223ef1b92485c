/*
 * Keeps the PIN field, its switch and the print info in step, with the print info's own PIN taking
 * precedence over a remembered or made-up one. A rebuild takes the printer's length, asks the
 * secure store and fills the controls; the store's answer comes in later through
 * rememberedPINArrived. What the user types goes through pinStringIsValid into the print info, and
 * the change observer brings it back to the controls by updateJobPIN. The PIN length has to be
 * current before a PIN is chosen, because both the remembered and the made-up one are measured
 * against it.
 */
#include "JWJobPinViewController.h"

#include "JWJobPINFormatter.h"
#include "JWRememberedJobSecret.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintOptionController.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSecureStore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRandomGenerator>

const QString kJWPrintingSavedJobPINKey = QStringLiteral("JWPrintingSavedJobPIN");

JWJobPinViewController::JWJobPinViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("useJobPINSwitch"), &m_useJobPINSwitch);
    bindOutlet(QStringLiteral("jobPINTextField"), &m_jobPINTextField);
    bindOutlet(QStringLiteral("pinNotRememberedLabel"), &m_pinNotRememberedLabel);
    bindOutlet(QStringLiteral("jobPINWidthConstraint"), &m_jobPINWidthConstraint);
}

JWJobPinViewController::~JWJobPinViewController() = default;

// The formatter is looked up among the field's children, so it must have been created with the
// field as its parent; otherwise the callers do without it.
JWJobPINFormatter *JWJobPinViewController::formatter() const
{
    return m_jobPINTextField ? m_jobPINTextField->findChild<JWJobPINFormatter *>() : nullptr;
}

void JWJobPinViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // The connection is unique because setPrintInfo can run again for another print info, and a
    // second one would commit the same edit twice.
    if (m_jobPINTextField)
        connect(m_jobPINTextField, &QLineEdit::editingFinished, this, &JWJobPinViewController::jobPINTextDidEndEditing,
                Qt::UniqueConnection);
    if (m_useJobPINSwitch)
        connect(m_useJobPINSwitch, &QCheckBox::clicked, this, [this] { useJobPINSwitchSelected(m_useJobPINSwitch); });
}

void JWJobPinViewController::rebuild()
{
    if (m_pinNotRememberedLabel)
        m_pinNotRememberedLabel->hide();
    // Without a printer the length is 0, for which the made-up PIN is empty and a remembered PIN
    // of any length fits.
    m_jobPINLength = observedPrinter() ? observedPrinter()->jobPINLength() : 0;
    readRememberedPIN();
    setJobPINTextFieldSize();
    updateJobPIN();
}

void JWJobPinViewController::readRememberedPIN()
{
    // Followed once per print info: each printer it comes to brings its own remembered PIN.
    const auto info = printInfo();
    if (!info || m_followedPrintInfo.lock() == info)
        return;
    m_followedPrintInfo = info;
    // Set before the request, so that an answer delivered during the call would still clear it.
    m_readingRememberedPIN = true;
    JWFollowRememberedJobSecret(kJWPrintingSavedJobPINKey, text(QStringLiteral("Print job PIN")), info, this,
                                [this](const QString &pin) { rememberedPINArrived(pin); });
}

void JWJobPinViewController::rememberedPINArrived(const QString &pin)
{
    m_readingRememberedPIN = false;
    if (m_remembered)
        return; // the user set a PIN meanwhile: that one is remembered
    // An empty answer is kept as well: it counts as answered, and rememberedFits then turns it
    // down.
    m_remembered = pin;
    const auto info = printInfo();
    // Once the print check passed, the job goes with the PIN the user saw.
    if (!rememberedFits() || !info || !m_jobPINTextField || m_jobPINTextField->isModified() || m_printChecked)
        return;
    // Until the store answered, the row showed a PIN made up for it; the remembered one takes
    // its place unless the user or the application set another.
    const QString current = info->jobPIN();
    if (!current.isEmpty() && current != m_madeUpPIN)
        return;
    // A made-up PIN already in the print info has to be replaced there, or the job would go with a
    // PIN other than the one shown. If the print info has none, only the field changes, and a
    // field that is switched off stays empty.
    if (!current.isEmpty())
        info->setJobPIN(pin); // its observer updates the field
    else if (!m_useJobPINSwitch || m_jobPINTextField->isEnabled())
        setFieldText(pin);
}

// A PIN remembered from a printer that wants another length is no PIN for this one: the
// printer would refuse a PIN the user never typed for it.
bool JWJobPinViewController::rememberedFits() const
{
    return m_remembered && !m_remembered->isEmpty()
           && (m_jobPINLength == 0 || uint64_t(m_remembered->size()) == m_jobPINLength);
}

void JWJobPinViewController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (key == QLatin1String("currentPrinter")) {
        m_remembered.reset(); // the new printer's own comes from the store
        // This comes before the resize because setJobPINTextFieldSize reads the field's enabled
        // state, which is settled here. The resize then fills the field again, using the new
        // length.
        updateJobPIN();
        m_jobPINLength = observedPrinter() ? observedPrinter()->jobPINLength() : 0;
        setJobPINTextFieldSize();
    } else if (key == QLatin1String("jobPIN")) {
        updateJobPIN();
    } else if (key == QLatin1String("jobPINLength")) {
        const auto printer = info ? info->currentPrinter() : nullptr;
        m_jobPINLength = printer ? printer->jobPINLength() : 0;
        setJobPINTextFieldSize();
    }
}

void JWJobPinViewController::setFieldText(const QString &text)
{
    // Setting an equal text again would still move the caret to the end and clear the modified
    // flag, by which rememberedPINArrived recognises the user's typing.
    if (!m_jobPINTextField || m_jobPINTextField->text() == text)
        return;
    if (JWJobPINFormatter *f = formatter())
        f->setFieldText(text);
    else
        m_jobPINTextField->setText(text);
}

void JWJobPinViewController::updateJobPIN()
{
    const auto info = printInfo();
    if (!info || !m_jobPINTextField)
        return;
    if (m_useJobPINSwitch) {
        const bool on = !info->jobPIN().isEmpty();
        // The flag follows the print info too: a preset or a Cancel that took the PIN away
        // leaves nothing for the print check to ask for.
        m_useJobPIN = on;
        // setChecked does not emit clicked, the signal the switch's action is connected to, so
        // following the model does not run that action.
        m_useJobPINSwitch->setChecked(on);
        m_jobPINTextField->setEnabled(on);
        setFieldText(on ? jobPINString() : QStringLiteral(""));
    } else {
        // Without a switch, a remembered or made-up PIN is only shown here. It reaches the print
        // info when the field is committed or the print check accepts it.
        setFieldText(jobPINString());
    }
}

QString JWJobPinViewController::jobPINString()
{
    const auto info = printInfo();
    const QString current = info ? info->jobPIN() : QString();
    if (!current.isEmpty())
        return current;
    if (rememberedFits())
        return *m_remembered;
    // One made-up PIN per row and length, so that the field and the print info agree on it.
    if (uint64_t(m_madeUpPIN.size()) != m_jobPINLength)
        m_madeUpPIN = generateRandomPIN();
    // The made-up PIN stays the same until the length changes: going from 4 to 6 digits makes a
    // new one, while repeated calls at 4 return the same digits.
    return m_madeUpPIN;
}

QString JWJobPinViewController::generateRandomPIN() const
{
    // 4294967290 is the largest multiple of ten a 32-bit draw reaches: draws at or above it are
    // thrown away, so that every digit is equally likely.
    constexpr quint32 limit = 4294967290u;
    QString pin;
    pin.reserve(qsizetype(m_jobPINLength));
    QRandomGenerator *source = QRandomGenerator::system();
    while (uint64_t(pin.size()) < m_jobPINLength) {
        // A draw of 1234567 gives the digit 7. The six draws from 4294967290 to 4294967295 are
        // dropped, as they would make 0 to 5 slightly more likely than 6 to 9.
        const quint32 draw = source->generate();
        if (draw >= limit)
            continue;
        pin.append(QChar(u'0' + char16_t(draw % 10)));
    }
    return pin;
}

void JWJobPinViewController::setJobPINTextFieldSize()
{
    if (JWJobPINFormatter *f = formatter())
        f->setJobPINLength(m_jobPINLength);
    const QFontMetrics metrics(QApplication::font());
    // Room for that many zeros in the application's font plus 10 of margin: with zeros 8 wide, a
    // 4-digit PIN gets 42.
    const double width = metrics.horizontalAdvance(QString(qsizetype(m_jobPINLength), u'0')) + 10.0;
    if (m_jobPINWidthConstraint) {
        m_jobPINWidthConstraint->setConstant(width);
        m_jobPINWidthConstraint->setActive(true);
    }
    if (!m_jobPINTextField)
        return;
    // The switched-off field stays empty.
    if (!m_useJobPINSwitch || m_jobPINTextField->isEnabled())
        setFieldText(jobPINString());
}

void JWJobPinViewController::useJobPINSwitchSelected(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_useJobPINSwitch || !m_jobPINTextField)
        return;
    m_useJobPIN = m_useJobPINSwitch->isChecked();
    // Enabled before the focus is set below, since a disabled widget cannot take the focus.
    m_jobPINTextField->setEnabled(m_useJobPIN);
    if (m_useJobPIN) {
        // The PIN must go to the print info at once, because updateJobPIN derives the switch from
        // it and would turn the switch off again if it were empty.
        info->setJobPIN(jobPINString());
        m_jobPINTextField->setFocus(Qt::OtherFocusReason);
    } else {
        info->setJobPIN(QString());
    }
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintOptionsNeedsUpdateNotification, info.get());
}

// This is more than a test: a PIN that passes is written to the print info. Only the length is
// compared here; keeping to digits is the formatter's part.
bool JWJobPinViewController::pinStringIsValid(const QString &pin)
{
    const auto info = printInfo();
    if (uint64_t(pin.size()) == m_jobPINLength) {
        if (info)
            info->setJobPIN(pin);
        return true;
    }
    const QString message = text(QStringLiteral("The value in the \"PIN\" field is invalid. A PIN must be %d digits."))
                                .replace(QStringLiteral("%d"), LocalizedInteger(int32_t(m_jobPINLength)));
    // The row may be gone by the time the alert is answered, so the callback holds a guarded
    // pointer. The refused text was never written, so jobPINString brings back the PIN that was in
    // force before.
    QPointer<JWJobPinViewController> self(this);
    ShowAlert(m_jobPINTextField ? m_jobPINTextField->window() : nullptr, message, QString(), [self](int) {
        if (!self || !self->m_jobPINTextField)
            return;
        self->setFieldText(self->jobPINString());
        self->m_jobPINTextField->selectAll();
    });
    return false;
}

void JWJobPinViewController::rememberPIN(const QString &pin)
{
    // Set before the store is written, so that a late answer to the earlier read finds a value
    // here and does not replace the user's PIN.
    m_remembered = pin;
    JWRememberJobSecret(kJWPrintingSavedJobPINKey, printInfo(), pin, text(QStringLiteral("Print job PIN")), this,
                                  [this](HXSecureStore::Status status) {
                                      if (status == HXSecureStore::Status::Ok || !m_pinNotRememberedLabel)
                                          return;
                                      m_pinNotRememberedLabel->setText(text(QStringLiteral(
                                          "This PIN is not remembered for your next print: no secure password store is "
                                          "available. The job keeps its PIN; nothing is lost.")));
                                      m_pinNotRememberedLabel->show();
                                  });
}

void JWJobPinViewController::jobPINTextDidEndEditing()
{
    // A switched-off field is empty, and checking it would raise the length alert for a PIN nobody
    // asked for.
    if (!m_jobPINTextField || !m_jobPINTextField->isEnabled())
        return;
    const QString pin = m_jobPINTextField->text();
    if (pinStringIsValid(pin))
        rememberPIN(pin);
}

QString JWJobPinViewController::summary()
{
    const auto info = printInfo();
    if (!m_jobPINTextField || !m_jobPINTextField->isEnabled() || !info || info->jobPIN().isEmpty())
        return QStringLiteral("");
    const QString masked(m_jobPINTextField->text().size(), QChar(0x2022));
    return JWFillFormat(text(QStringLiteral("PIN: %@")), masked);
}

bool JWJobPinViewController::shouldAllowPrint()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    const int64_t level = printer ? printer->jobPINOptions() : kJWJobSecurityNotOffered;
    if (level == kJWJobSecurityRequired || (level == kJWJobSecurityOptional && m_useJobPIN)) {
        // The field is checked rather than the print info, so text not yet committed is judged and
        // written too. A pass also keeps a late answer from the store from changing the PIN; a
        // failed check lifts that again.
        m_printChecked = m_jobPINTextField && pinStringIsValid(m_jobPINTextField->text());
        return m_printChecked;
    }
    return true;
}
