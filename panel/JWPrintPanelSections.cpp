/*
 * Turns the class and method names of a fixed table into live objects and calls. makePane has the
 * interface loader construct a controller and hands it on only when it proves to be an option pane
 * with a loaded view. Calls to a pane's optional methods go through Qt's meta-object system, so a
 * pane that lacks one is passed over at run time. The factory for application panes sits in one
 * process-wide slot, which has to be filled before makeApplicationOptions can answer anything but
 * null.
 */
#include "JWPrintPanelSections.h"

#include "JWPrintOptionController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXLog.h"

#include <QMetaMethod>

namespace JWPrintPanelSections {

const std::vector<Entry> &entries()
{
    // Built at the first call and kept for the rest of the process, so the references handed out
    // by entries() and entry() stay valid.
    static const std::vector<Entry> table = {
        {Role::PrinterOptions, "JWPrinterOptionsSectionController", "ui/JWPrinterOptionsSection", ""},
        {Role::StandardOptions, "JWStandardOptionsSectionController", "ui/JWStandardOptionsSection", "summaryForPreset"},
        {Role::Fax, "JWFaxInfoController", "ui/JWFaxInfo", "presetSummaryForFaxOptions"},
        {Role::PageAttributes, "JWPageAttributesController", "ui/JWPageAttributes", "summaryForPreset"},
        {Role::MediaQuality, "JWMediaQualityController", "ui/JWMediaQuality", "presetSummaryForMediaQualityOptions"},
        {Role::Layout, "JWLayoutController", "ui/JWLayout", "presetSummaryForLayoutOptions"},
        {Role::PaperHandling, "JWPaperHandlingController", "ui/JWPaperHandling", "presetSummaryForPaperHandlingOptions"},
        {Role::OptionalJobSecurity, "JWOptionalJobSecurityController", "ui/JWOptionalJobSecurity", ""},
        {Role::Watermark, "JWWatermarkController", "ui/JWWatermark", "presetSummaryForWatermarkOptions"},
        {Role::FinishingOptions, "JWFinishingsController", "ui/JWFinishingOptions", "presetSummaryForFinishingOptions"},
        {Role::VendorPrinterOptions, "JWVendorPrinterOptionsController", "ui/JWVendorPrinterOptions", ""},
        {Role::PrinterInfo, "JWPrinterInfoController", "ui/JWPrinterInfo", ""},
    };
    return table;
}

const Entry &entry(Role role)
{
    for (const Entry &e : entries())
        if (e.role == role)
            return e;
    // A role without a row gets the first row, PrinterOptions, since a reference must refer to
    // something. A new Role therefore needs its row in the table, or it is taken for that pane.
    return entries().front();
}

JWPrintOptionController *makePane(const QString &className, const QString &interfaceName)
{
    if (!HXInterfaceLoader::isControllerClassRegistered(className))
        return nullptr;
    HXViewController *made = HXInterfaceLoader::makeController(className);
    auto *pane = qobject_cast<JWPrintOptionController *>(made);
    if (!pane) {
        qCWarning(lcFendrelPanel, "%s: %s is no option pane", HX_METHOD, qPrintable(className));
        delete made;
        return nullptr;
    }
    pane->initWithInterfaceName(interfaceName, FendrelBundle());
    // The view comes from the description named just before, so the init call has to come first.
    // Without a view the pane is deleted here, because the caller receives only null and could not
    // free it.
    if (!pane->view()) {
        delete pane;
        return nullptr;
    }
    return pane;
}

HXViewController *makeController(const QString &className)
{
    if (!HXInterfaceLoader::isControllerClassRegistered(className))
        return nullptr;
    return HXInterfaceLoader::makeController(className);
}

QString invokeSummary(QObject *object, const QString &method, const QVariantMap &dict)
{
    if (!object || method.isEmpty())
        return QString();
    // indexOfMethod compares the text exactly, so the signature is built in Qt's normalized form:
    // summaryForPreset is looked up as summaryForPreset(QVariantMap).
    const QByteArray signature = QMetaObject::normalizedSignature((method + QStringLiteral("(QVariantMap)")).toLatin1());
    const int index = object->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return QString();
    QString result;
    // The call has to be direct, because a queued one cannot bring back a return value.
    object->metaObject()->method(index).invoke(object, Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                                               Q_ARG(QVariantMap, dict));
    return result;
}

bool invokeWithBool(QObject *object, const char *method, bool value)
{
    if (!object)
        return false;
    const QByteArray signature = QMetaObject::normalizedSignature(QByteArray(method) + "(bool)");
    const int index = object->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    return object->metaObject()->method(index).invoke(object, Qt::DirectConnection, Q_ARG(bool, value));
}

namespace {
ApplicationOptionsFactory &applicationOptionsFactory()
{
    static ApplicationOptionsFactory factory;
    return factory;
}
} // namespace

void setApplicationOptionsFactory(ApplicationOptionsFactory factory)
{
    applicationOptionsFactory() = std::move(factory);
}

std::unique_ptr<JWApplicationOptionsHost> makeApplicationOptions(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Calling an empty std::function throws, so an unset factory is caught first.
    if (!applicationOptionsFactory())
        return nullptr;
    return applicationOptionsFactory()(printInfo);
}

} // namespace JWPrintPanelSections
