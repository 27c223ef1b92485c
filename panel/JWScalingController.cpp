/*
 * Keeps a percentage field, a stepper and the print info's paperScaling in step. Both controls
 * write to the print info, and doUpdate copies the scale back into them, either from the
 * paperScaling observation or straight after an edit. Typed text goes through
 * validateScalingPercentage, which stores a number within the formatter's bounds and raises an
 * alert for one outside them. The percent sign flag has to be set before doUpdate, which reads it
 * to choose the text.
 */
#include "JWScalingController.h"

#include "JWScalingFormatter.h"
#include "JWScalingTextField.h"
#include "JWStandardOptionsSectionFields.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QLocale>
#include <QSignalBlocker>
#include <cmath>

JWScalingController::JWScalingController(QObject *parent) : JWPrintOptionItemViewController(parent)
{
    bindOutlet(QStringLiteral("scalingTextField"), &m_scalingTextField);
    bindOutlet(QStringLiteral("scalingStepper"), &m_scalingStepper);
}

JWScalingController::JWScalingController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : JWScalingController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWScalingController::~JWScalingController()
{
    clearObservations();
}

JWScalingFormatter *JWScalingController::formatter() const
{
    return m_scalingTextField ? m_scalingTextField->findChild<JWScalingFormatter *>() : nullptr;
}

// The field's bounds come from its description; the stepper takes the same ones.
void JWScalingController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    JWLocalizeInterfaceTexts(viewIfLoaded());
    if (!m_scalingTextField)
        return;
    // A formatter made here becomes a child of the field, which is where formatter() looks for it
    // later.
    JWScalingFormatter *f = formatter();
    if (!f) {
        f = new JWScalingFormatter(m_scalingTextField);
        m_scalingTextField->setValidator(f);
    }
    for (const char *prop : {"scaleMinimum", "scaleMaximum"}) {
        // A bound that the description leaves out gives an invalid variant, and the formatter
        // keeps its own 1 or 10000.
        const QVariant v = m_scalingTextField->property(prop);
        if (v.isValid())
            (qstrcmp(prop, "scaleMinimum") == 0) ? f->setMinimum(v.toInt()) : f->setMaximum(v.toInt());
    }
    if (m_scalingStepper) {
        m_scalingStepper->setRange(f->minimum().toInt(), f->maximum().toInt());
        // Connected after setRange, because clamping the stepper's old value can itself emit
        // valueChanged and would then write a scale nobody chose.
        connect(m_scalingStepper, &QSpinBox::valueChanged, this, [this] {
            if (!m_updating)
                scalingStepperSelected(m_scalingStepper);
        });
    }
}

void JWScalingController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo || !printInfo->showingScale())
        return;
    // Loads the interface, so that the outlets are bound before they are connected below.
    view();
    m_observingPrintInfo = true;
    QPointer<JWScalingController> self(this);
    keepObservation(printInfo->observe(QStringLiteral("paperScaling"), [self] {
        if (self)
            self->doUpdate();
    }));
    if (m_scalingTextField) {
        connect(m_scalingTextField, &JWScalingTextField::didBeginEditing, this, &JWScalingController::scaleDidBeginEditing);
        connect(m_scalingTextField, &QLineEdit::textEdited, this, &JWScalingController::scaleTextDidChange);
        // QLineEdit emits editingFinished both for Return and for loss of focus; whether the field
        // still has focus tells the two apart.
        connect(m_scalingTextField, &QLineEdit::editingFinished, this, [this] {
            if (m_scalingTextField && m_scalingTextField->hasFocus())
                scalingEnterKeyPressed(); // Return: stays in the field
            else
                scaleDidEndEditing();
        });
    }
    m_showPercentSign = true;
    doUpdate();
}

bool JWScalingController::shouldBeShown()
{
    const auto info = printInfo();
    return info && info->showingScale();
}

bool JWScalingController::shouldAllowPrint()
{
    const auto info = printInfo();
    if (!info || !info->showingScale())
        return true;
    // Checking also stores, so a valid number still sitting in the field reaches the print info
    // before printing.
    return validateScalingPercentage(false);
}

QString JWScalingController::summary()
{
    const QString text = m_scalingTextField ? m_scalingTextField->text() : QString();
    return jwGetLocalizedString(QStringLiteral("%@ Scaling")).replace(QStringLiteral("%@"), text);
}

void JWScalingController::scalingStepperSelected(QObject *)
{
    if (const auto info = printInfo(); info && m_scalingStepper)
        info->setPaperScaling(double(m_scalingStepper->value()));
}

void JWScalingController::scaleTextDidChange()
{
    // Runs on every edit by the user; an empty field passes, so the old number can be deleted
    // before a new one is typed.
    validateScalingPercentage(true);
}

void JWScalingController::scaleDidBeginEditing()
{
    m_showPercentSign = false;
    doUpdate();
}

void JWScalingController::scaleDidEndEditing()
{
    // Validation comes first: doUpdate rewrites the field from paperScaling and would discard a
    // typed number not yet stored.
    validateScalingPercentage(false);
    m_showPercentSign = true;
    doUpdate();
}

// Return validates like the end of editing, then leaves the bare number in the focused field.
void JWScalingController::scalingEnterKeyPressed()
{
    validateScalingPercentage(false);
    m_showPercentSign = false;
    doUpdate();
}

bool JWScalingController::validateScalingPercentage(bool allowEmpty)
{
    const auto info = printInfo();
    if (!info || !m_scalingTextField)
        return true;
    QString text = m_scalingTextField->text();
    if (allowEmpty && text.isEmpty())
        return true;
    const JWScalingFormatter *f = formatter();
    if (f)
        text.remove(f->percentSymbol());
    const int64_t n = JWFieldIntegerValue(text);
    const int64_t minimum = f ? f->minimum().toLongLong() : 1;
    const int64_t maximum = f ? f->maximum().toLongLong() : 10000;
    // Both bounds are included: with 1 to 10000, 150 is stored as 150.0 and 10001 is refused.
    if (minimum <= n && n <= maximum) {
        if (info->paperScaling() != double(n))
            info->setPaperScaling(double(n));
        return true;
    }
    showOutOfRangeAlert(QStringLiteral("The value in the \"Scale\" field is out of range."), [this] {
        resetScaleValue();
        doUpdate(); // also when the scale already was 100
    });
    return false;
}

void JWScalingController::resetScaleValue()
{
    if (const auto info = printInfo())
        info->setPaperScaling(100.0);
}

void JWScalingController::doUpdate()
{
    const auto info = printInfo();
    if (!info)
        return;
    const double scaling = info->paperScaling();
    // The bare number drops the fraction: 62.5 becomes 62, while the percent text is made from
    // 0.625.
    const int64_t s = int64_t(std::trunc(scaling));
    const QString text = m_showPercentSign ? JWLocalizedPercentString(scaling / 100.0) : LocalizedInteger(s);
    m_updating = true;
    // Equal text is left alone, since setText would move the cursor to the end while the user
    // types.
    if (m_scalingTextField && m_scalingTextField->text() != text)
        m_scalingTextField->setText(text);
    if (m_scalingStepper) {
        const QSignalBlocker block(m_scalingStepper);
        m_scalingStepper->setValue(int(s));
    }
    m_updating = false;
}
