/*
 * Keeps a text field, a stepper and the print info's numCopies in step. An edit in either control
 * is written to the print info, and the observation of numCopies calls doUpdate, which writes the
 * count back to both controls. m_updating and a signal blocker stop that write-back from counting
 * as a new edit. Typed text goes through validateCopies first, and the print check uses the same
 * method.
 */
#include "JWCopiesViewController.h"

#include "JWStandardOptionsSectionFields.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QSignalBlocker>

#include <algorithm>

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXLog.h"

namespace {
constexpr int64_t kMinCopies = kJWMinCopies;
constexpr int64_t kMaxCopies = kJWMaxCopies;
} // namespace

JWCopiesViewController::JWCopiesViewController(QObject *parent) : JWPrintOptionItemViewController(parent)
{
    bindOutlet(QStringLiteral("copiesTextField"), &m_copiesTextField);
    bindOutlet(QStringLiteral("copiesStepper"), &m_copiesStepper);
}

// Delegating first binds both outlets before the base is given the interface name.
JWCopiesViewController::JWCopiesViewController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : JWCopiesViewController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWCopiesViewController::~JWCopiesViewController()
{
    // A QPointer to this object clears only in QObject's destructor, so the observations have to
    // end here, before this class's members go.
    clearObservations();
}

void JWCopiesViewController::awakeFromInterface()
{
    JWPrintOptionItemViewController::awakeFromInterface();
    if (m_copiesStepper) {
        m_copiesStepper->setRange(int(kMinCopies), int(kMaxCopies));
        // valueChanged also fires when code sets the value, hence the test of m_updating.
        connect(m_copiesStepper, &QSpinBox::valueChanged, this, [this] {
            if (!m_updating)
                copiesStepperSelected(m_copiesStepper);
        });
    }
    if (m_copiesTextField) {
        // Only the user's edits count as typing; doUpdate's own writes do not.
        connect(m_copiesTextField, &QLineEdit::textEdited, this, &JWCopiesViewController::copiesTextDidChange);
        // Leaving the field or pressing Return ends the editing, and then an empty field no longer
        // passes.
        connect(m_copiesTextField, &QLineEdit::editingFinished, this, &JWCopiesViewController::copiesDidEndEditing);
    }
}

// Observes the copies (whether or not the row is shown) and shows them.
void JWCopiesViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionItemViewController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // doUpdate fills only controls that exist, so the view is asked for before the first update.
    view();
    QPointer<JWCopiesViewController> self(this);
    keepObservation(printInfo->observe(QStringLiteral("numCopies"), [self] {
        if (self)
            self->doUpdate();
    }));
    doUpdate();
}

void JWCopiesViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t copies = info->numCopies();
    m_updating = true;
    if (m_copiesTextField)
        m_copiesTextField->setText(QString::number(copies));
    if (m_copiesStepper) {
        const QSignalBlocker block(m_copiesStepper);
        // The bound comes before the cast, so a large count cannot wrap in int. With a count of
        // 12000 the field shows 12000 and the stepper 9999.
        m_copiesStepper->setValue(int(qBound<int64_t>(kMinCopies, copies, kMaxCopies)));
    }
    m_updating = false;
}

void JWCopiesViewController::copiesStepperSelected(QObject *)
{
    if (const auto info = printInfo(); info && m_copiesStepper)
        info->setNumCopies(m_copiesStepper->value());
}

void JWCopiesViewController::copiesTextDidChange()
{
    validateCopies(true);
}

void JWCopiesViewController::copiesDidEndEditing()
{
    validateCopies(false);
}

bool JWCopiesViewController::validateCopies(bool allowEmpty)
{
    const auto info = printInfo();
    if (!info || !m_copiesTextField)
        return true;
    const QString text = m_copiesTextField->text();
    // While typing, an empty field is a step on the way to a new number, so it raises no alert and
    // the print info keeps its count.
    if (allowEmpty && text.isEmpty())
        return true;
    const int64_t n = JWFieldIntegerValue(text);
    if (n < kMinCopies || n > kMaxCopies) {
        // The reset waits in the alert's callback; until it runs, the print info holds the last
        // valid count and not the refused one.
        showOutOfRangeAlert(QStringLiteral("The value in the \"Copies\" field is out of range."), [this] {
            resetCopiesValue();
            // The write is skipped when the copies already were 1: show them anyway.
            doUpdate();
            // With the text selected, the next digit typed replaces the 1.
            if (m_copiesTextField)
                m_copiesTextField->selectAll();
        });
        return false;
    }
    // An equal count is not written again. Typing 12 over a count of 1 writes nothing at the first
    // digit and 12 at the second.
    if (n != info->numCopies())
        info->setNumCopies(n);
    return true;
}

void JWCopiesViewController::resetCopiesValue()
{
    if (const auto info = printInfo())
        info->setNumCopies(1);
}

void JWCopiesViewController::bringCopiesIntoRange()
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t copies = info->numCopies();
    // A count of 0 becomes 1 and 12000 becomes 9999; a count already in range returns below
    // without a write.
    const int64_t inRange = std::clamp(copies, kMinCopies, kMaxCopies);
    if (inRange == copies)
        return;
    qCInfo(lcFendrelPanel, "%s: %lld copies brought to %lld", HX_METHOD, static_cast<long long>(copies),
           static_cast<long long>(inRange));
    info->setNumCopies(inRange);
}

bool JWCopiesViewController::shouldAllowPrint()
{
    return validateCopies(false);
}
