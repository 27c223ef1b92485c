/*
 * Puts an application's own accessory view into a disclosure pane of the print panel. The
 * accessory is any QObject-based controller: its optional operations are looked up by signature at
 * run time, and a missing one falls back to a default that lets printing go on. Values are read
 * when the pane opens or the current printer changes, and committed when it closes or before
 * printing. Changes to the keys the accessory names end in a queued notification that reloads the
 * preview.
 */
#include "JWAppAccessoryController.h"

#include "JWApplicationOptionsController.h"
#include "JWBasePDEPlugin.h"

#include "model/JWPresetObject.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXObject.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXPrintPanelAccessory.h"
#include "platform/hx/HXViewController.h"

#include <QMetaMethod>

namespace {
// The accessory's optional operation of that signature, or an invalid method.
QMetaMethod optionalOperation(QObject *accessory, const char *signature)
{
    if (!accessory)
        return {};
    // The lookup finds what Qt's meta-object system knows, such as slots and Q_INVOKABLE methods;
    // a plain C++ method counts as absent. Normalizing makes the spelling match the form stored
    // there.
    const int index = accessory->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature));
    return index < 0 ? QMetaMethod() : accessory->metaObject()->method(index);
}

// No answer covers a missing accessory, a missing operation and a failed call alike, so each
// caller picks its own default.
template <class T>
std::optional<T> askAccessory(QObject *accessory, const char *signature)
{
    const QMetaMethod method = optionalOperation(accessory, signature);
    if (!method.isValid())
        return std::nullopt;
    T result{};
    // The call must be direct, as a queued one cannot return a value. The accessory's declared
    // return type has to match T, or the call fails and counts as no answer.
    if (!method.invoke(accessory, Qt::DirectConnection, QReturnArgument<T>(QMetaType::fromType<T>().name(), result)))
        return std::nullopt;
    return result;
}
} // namespace

JWAppAccessoryController::JWAppAccessoryController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("appOptionsViewHolder"), &m_appOptionsViewHolder);
}

JWAppAccessoryController::~JWAppAccessoryController()
{
    // Cut here because QObject's own destructor would do it only after this class's members are
    // gone.
    for (const QMetaObject::Connection &c : m_keyPathConnections)
        QObject::disconnect(c);
}

void JWAppAccessoryController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    QPointer<JWAppAccessoryController> self(this);
    // The accessory reads its values again whenever the printer changes, since they may depend on
    // it.
    keepObservation(printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->readPrintValues();
    }));
    postPreviewReload();
}

// Queued so that the change which caused it is finished before the preview reloads. Requests are
// not merged: three changes in a row post three notifications.
void JWAppAccessoryController::postPreviewReload()
{
    QPointer<JWAppAccessoryController> self(this);
    QMetaObject::invokeMethod(
        this, [self] {
            if (self)
                self->postNotification(kJWPreviewReloadThumbnailNotification);
        },
        Qt::QueuedConnection);
}

void JWAppAccessoryController::postNotification(const QString &name)
{
    // The print info is looked up at delivery, so a queued reload goes out for the one set by
    // then, or for null if there is none.
    HXNotificationCenter::defaultCenter().postNotification(name, printInfo().get());
}

void JWAppAccessoryController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    HXViewController *accessory = m_accessoryViewController;
    if (QLabel *field = titleTextField())
        field->setText(JWApplicationPaneTitle(accessory ? accessory->title() : QString()));
    // summary() answers an empty string, not a null one, when there is nothing to tell, so old
    // text is cleared.
    const QString text = summary();
    if (!text.isNull())
        setSummaryText(text);
    if (accessory)
        JWEmbedApplicationView(m_appOptionsViewHolder, accessory->view(), true);
    observeKeyPathsAffectingPreview();
}

// Observes each key the accessory names as affecting the preview, once: on the accessory as an
// HXObject when it is one, else through the notify signal of its property of that name.
void JWAppAccessoryController::observeKeyPathsAffectingPreview()
{
    QObject *accessory = m_accessoryViewController;
    if (m_observedKeyPaths || !accessory)
        return;
    const std::optional<QStringList> keys = askAccessory<QStringList>(accessory, "keyPathsForValuesAffectingPreview()");
    if (!keys)
        return;
    // Marks the work as done, even for an empty list. An accessory that gave no answer returned
    // above, so it is asked again next time.
    m_observedKeyPaths.emplace();
    auto *observable = dynamic_cast<HXObject *>(accessory);
    const QMetaObject *meta = accessory->metaObject();
    const int slot = metaObject()->indexOfSlot("accessoryValueAffectingPreviewChanged()");
    QSet<QString> observed;
    for (const QString &key : *keys) {
        if (observable) {
            QPointer<JWAppAccessoryController> self(this);
            m_keyPathTokens.push_back(observable->observe(key, [self] {
                if (self)
                    self->accessoryValueAffectingPreviewChanged();
            }));
            observed.insert(key);
            continue;
        }
        // An unknown name yields an invalid property, which has no notify signal either, so the
        // one test below skips both cases.
        const int index = meta->indexOfProperty(key.toLatin1().constData());
        const QMetaProperty property = index < 0 ? QMetaProperty() : meta->property(index);
        if (!property.hasNotifySignal())
            continue;
        m_keyPathConnections.push_back(QMetaObject::connect(accessory, property.notifySignalIndex(), this, slot));
        observed.insert(key);
    }
    // Holds just the keys that could be observed, not all that were named.
    m_observedKeyPaths->insert(accessory, observed);
}

// Takes no arguments so that it fits notify signals whatever they carry.
void JWAppAccessoryController::accessoryValueAffectingPreviewChanged()
{
    postPreviewReload();
}

// Items lacking a name or a description are left out; with none left the answer is empty but not
// null.
QString JWAppAccessoryController::summary() const
{
    const std::optional<QVariantList> items = askAccessory<QVariantList>(m_accessoryViewController, "localizedSummaryItems()");
    if (!items)
        return QStringLiteral("");
    QString line;
    for (const QVariant &item : *items) {
        const QVariantMap entry = item.toMap();
        const QString name = entry.value(HXPrintPanelAccessorySummaryItemNameKey).toString();
        const QString description = entry.value(HXPrintPanelAccessorySummaryItemDescriptionKey).toString();
        if (name.isEmpty() || description.isEmpty())
            continue;
        JWAppendToSummaryString(JWApplicationSummaryEntry(name, description), line);
    }
    return line.isNull() ? QStringLiteral("") : line;
}

void JWAppAccessoryController::readPrintValues()
{
    // Invoked directly, not through askAccessory, because it returns nothing.
    if (const QMetaMethod method = optionalOperation(m_accessoryViewController, "readPrintValues()"); method.isValid())
        method.invoke(m_accessoryViewController.data(), Qt::DirectConnection);
}

int32_t JWAppAccessoryController::writePrintValues()
{
    // An accessory without commitEditing() counts as committed; an answer of false becomes the
    // failure code.
    return askAccessory<bool>(m_accessoryViewController, "commitEditing()").value_or(true) ? 0 : kJWPDEPanelFailure;
}

void JWAppAccessoryController::disclosureButtonClicked(QObject *sender)
{
    // disclosed() still tells the state before the click: false means the pane is opening, true
    // that it is closing.
    if (!disclosed()) {
        readPrintValues();
    } else {
        if (writePrintValues() != 0) {
            // The click has already unchecked the button, so it is checked again. Returning before
            // the base class acts keeps the pane open on the values that were refused.
            if (disclosureButton())
                disclosureButton()->setChecked(true);
            return;
        }
        // After the commit, so that the closed pane sums up the new values.
        setSummaryText(summary());
    }
    JWDisclosurePrintOptionController::disclosureButtonClicked(sender);
}

bool JWAppAccessoryController::shouldAllowPrint()
{
    // Committed first, so that shouldPrint() judges the values now in the fields; a refusal there
    // stops the print without asking it.
    if (writePrintValues() != 0)
        return false;
    return askAccessory<bool>(m_accessoryViewController, "shouldPrint()").value_or(true);
}
