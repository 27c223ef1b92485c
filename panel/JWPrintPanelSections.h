// The print panel's sections and panes, and the collaborators it drives, found by class name.
//
// Every section and pane is a JWPrintOptionController subclass registered with the interface
// loader (HXInterfaceLoader::registerControllerClass, in its subsystem's registration function)
// under the class name of the table below; the panel makes it with the description named there.
// A class that is not registered (its subsystem is not built yet) is left out: the panel then has
// no such pane, stacks nothing for it, skips it in the print check and the summaries, and reads it
// as "not shown".
//
// What the panel asks of a pane beyond the base class goes by name, as Q_INVOKABLE methods:
//   QString presetSummaryForLayoutOptions(QVariantMap)       layout          (and the others of
//   QString presetSummaryForMediaQualityOptions(QVariantMap)  media/quality    the table's
//   QString presetSummaryForWatermarkOptions(QVariantMap)     ...              summaryMethod)
//   QString summaryForPreset(QVariantMap)                     page attributes, standard options
//   void setShowDuplexOnly(bool)                              standard options section
//   void printWindowWillClose(bool)                           vendor printer options
// A missing method answers a null string (skipped) or does nothing.
//
// Collaborators that are not panes implement the small interfaces below and are made by class
// name too: "JWPDFServicesController" (JWPanelPDFServices), "JWSavePDFAccessoryController" (JWPanelSavePDFAccessory); the holder of
// the application's own panes comes from the factory set with setApplicationOptionsFactory.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class HXPrintInfo;
class HXViewController;
class JWDisclosurePrintOptionController;
class JWPrintOptionController;

// The PDF menu (an HXViewController whose view goes into the button row).
class JWPanelPDFServices {
public:
    virtual ~JWPanelPDFServices() = default;
    virtual void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) = 0;
};

// The save sheet's accessory for PDF files (an HXViewController; its view is the accessory).
class JWPanelSavePDFAccessory {
public:
    virtual ~JWPanelSavePDFAccessory() = default;
    virtual void populateAccessoryViewWithName(const QString &name, const std::shared_ptr<HXPrintInfo> &printInfo) = 0;
    virtual void saveValuesToPrintSettings() = 0;
};

// The holder of the application's accessory panes and plug-in panes.
class JWApplicationOptionsHost {
public:
    virtual ~JWApplicationOptionsHost() = default;
    // Wraps the application's accessory view controllers (null or empty: the stored list).
    virtual QList<JWDisclosurePrintOptionController *> loadAppAccessoryControllers(const QList<HXViewController *> &accessories) = 0;
    // The application's plug-in panes of that type; a Copies & Pages pane first within its bundle.
    virtual QList<JWDisclosurePrintOptionController *> loadAppPDEControllers(const QString &pluginType) = 0;
    virtual QList<JWDisclosurePrintOptionController *> appAccessoryControllers() = 0;
    virtual bool hasCopiesPagesPDE() = 0;
    virtual double maxAppOptionWidth() = 0;
    virtual bool shouldAllowPrint() = 0;
};

namespace JWPrintPanelSections {

// The panes of the panel, in the order of their creation.
enum class Role {
    PrinterOptions,
    StandardOptions,
    Fax,
    PageAttributes,
    MediaQuality,
    Layout,
    PaperHandling,
    OptionalJobSecurity,
    Watermark,
    FinishingOptions,
    VendorPrinterOptions,
    PrinterInfo,
};

struct Entry {
    Role role;
    QString className;
    QString interfaceName;
    QString summaryMethod; // the preset-summary method, empty when the pane gives none
};

// Every pane, in creation order.
const std::vector<Entry> &entries();
const Entry &entry(Role role);

// The pane of that class made with its description from FendrelBundle() and loaded; null when
// the class is not registered or is no pane, or its description cannot be loaded.
JWPrintOptionController *makePane(const QString &className, const QString &interfaceName);
// A new controller of that registered class (its view not loaded yet); null when the class is
// not registered.
HXViewController *makeController(const QString &className);

// The string an invokable method answers for the dictionary; null when the method is missing.
QString invokeSummary(QObject *object, const QString &method, const QVariantMap &dict);
// Calls an invokable void method with one bool; false when there is no such method.
bool invokeWithBool(QObject *object, const char *method, bool value);

using ApplicationOptionsFactory = std::function<std::unique_ptr<JWApplicationOptionsHost>(const std::shared_ptr<HXPrintInfo> &)>;
// Set by the extension host; without it the panel has no application panes.
void setApplicationOptionsFactory(ApplicationOptionsFactory factory);
std::unique_ptr<JWApplicationOptionsHost> makeApplicationOptions(const std::shared_ptr<HXPrintInfo> &printInfo);

} // namespace JWPrintPanelSections
