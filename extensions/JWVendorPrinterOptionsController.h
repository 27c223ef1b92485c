// The pane of the options that printer dialog extensions supply: the built-in panels of the
// printing-support library and the panels the current printer's vendor ships (bundles in the
// printer-extension folders, and bundles the printer's PPD names), merged by kind, one row per
// panel; a row's button opens its panel in the vendor options sheet. The pane rebuilds on a printer
// change and after a remote service died, lets its panels reload on preset changes, passes PPD
// option changes on, and takes part in the print check and the end of the print panel.
//
// Code of a bundle runs in this process only when the bundle lies inside its folder (links
// resolved), the printer is not driverless, and its Info file declares a panel class of the
// allow-list ("JWPDEPanelClasses"); a panel whose class is not both declared and allowed is
// dropped.
#pragma once

#include "panel/JWDisclosurePrintOptionController.h"
#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HXPrinterWrapper;
class JWBasePDEPlugin;
class JWGeneralPDEPlugin;
class JWPDEPluginCallback;
class JWVendorPrintOption;
class JWVendorPrinterOptionsWindowController;
class JWVendorRemotePDEs;

extern const QString kJWBuiltInPDEPluginType; // "C4E9A45C-FB71-4A82-951F-FF13D8ABF875"
extern const QString kJWVendorPDEPluginType;  // "D620DC0C-6192-4EDE-B766-97F432E3DCD4"
extern const QString kJWPrinterFeaturesKind;  // "com.zelto.print.pde.PrinterFeaturesKind"
extern const QString kJWStandardOptionsKind;  // "com.zelto.print.pde.StandardOptionsKind"
extern const QString kJWRemotePDEServiceTerminatedNotificationName; // "JWRemotePDEServiceTerminatedNotification"
extern const QString kJWPDEPanelClassesKey;   // "JWPDEPanelClasses": the panel classes a bundle declares
extern const QString kJWAllowRemotePDEsKey;   // "com.zelto.print.allowRemotePDEs"
extern const QString kJWUseGenericPrinterFeaturesKey; // "com.zelto.print.useGenericPrinterFeaturesDict"
// Printing preferences naming the folders "<Printers>" and "<Varrow>" (managed scope first).
extern const QString kJWPrintersFolderKey; // "com.fendrel.print.PrintersFolder"
extern const QString kJWVarrowFolderKey;   // "com.fendrel.print.VarrowFolder"

// "<Printers>": the printer-extension folder ("PPD Plugins", "Plugins" and vendors' own folders).
QString JWPrintersFolder();
// "<Varrow>": the printing-support library's folder, holding "Plugins/PrintingLoamPDEs.bundle".
QString JWVarrowFolder();

class JWVendorPrinterOptionsController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    explicit JWVendorPrinterOptionsController(QObject *parent = nullptr);
    ~JWVendorPrinterOptionsController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWVendorPrinterOptions"); }

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void awakeFromInterface() override;
    bool shouldBeShown() override;
    bool shouldAllowPrint() override;

    void loadVendorPrintOptions();
    std::vector<std::shared_ptr<JWBasePDEPlugin>> loadNonWiskelPDEs();
    // The allow-listed panels of the bundle at path, which must lie inside one of folders.
    std::vector<std::shared_ptr<JWBasePDEPlugin>> activatePlugin(const QString &bundlePath, const QString &pluginType,
                                                                 const QStringList &folders);
    std::vector<std::shared_ptr<JWBasePDEPlugin>> loadVendorPDEs();
    bool allowsRemotePDEs() const;
    bool useGenericPrinterFeatures() const;
    // Every entry of the folder as a full path, in the file system's order; none when empty or unreadable.
    static std::optional<QStringList> pluginsInPath(const QString &folder);
    void addPaths(const QStringList &paths, std::vector<std::shared_ptr<JWBasePDEPlugin>> &list, const QStringList &folders);
    // Whether this process runs as the root user (vendor panels are then never looked for). Tests
    // running as root answer for an ordinary user's process here; null: the real check again.
    static void setRunningAsRootCheck(std::function<bool()> check);
    // The classes an in-process panel may be of, for the current printer.
    QStringList allowedPanelClasses() const;

    // The rows' button: opens the panel in the vendor options sheet on the print panel's window.
    void showPrintOptionPDEPlugin(const std::shared_ptr<JWBasePDEPlugin> &plugin, QWidget *printPanel);

    int32_t readValuesFromPrintSettings();
    void pdeKeyValueDidChange(const QVariantMap &userInfo);
    void removeVendorPrintOptions();
    // The death of a service: one of this pane's (the notice names its host), or, unnamed, any.
    void remotePDEServiceTerminated(const void *host = nullptr);
    void terminateRemotePDEHost(bool allArchitectures);
    void reloadPDEsAfterRemoteCrash();
    void showServiceEndedNote();

    const std::vector<std::shared_ptr<JWBasePDEPlugin>> &pdeList() const { return m_pdeList; }
    const std::vector<std::shared_ptr<JWBasePDEPlugin>> &nonWiskelPDEList() const { return m_nonWiskelPDEList; }
    const std::vector<std::shared_ptr<JWBasePDEPlugin>> &vendorPDEList() const { return m_vendorPDEList; }
    QList<JWVendorPrintOption *> vendorPrintOptions() const;
    HXStackView *vendorPrintOptionsStackView() const { return m_vendorPrintOptionsStackView; }
    JWVendorPrinterOptionsWindowController *vendorPrinterOptionsWindowController() const { return m_windowController.get(); }
    std::shared_ptr<JWPDEPluginCallback> pdePluginCallback() const { return m_pdePluginCallback; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }
    bool remotePDEsCrashed() const { return m_remotePDEsCrashed; }
    // The note in the pane telling that a service died and its panels were let go; null: none.
    QLabel *serviceEndedNote() const { return m_serviceEndedNote; }
    JWVendorRemotePDEs *remotePDEs() const { return m_remote.get(); }

public Q_SLOTS:
    void printWindowWillClose(bool closedWithoutPrinting);
    // The panel is ending while this pane's print check waits: the waits end, nothing more is asked.
    void printCheckCancelled();

private:
    void printerDidChange();
    void dropLists();
    JWVendorRemotePDEs *remote();
    // A remote service's answers are waited for with the user's input handled, so a printer
    // change or a reload may come in while the pane loads: it runs once the load is over.
    enum Deferred { DeferredLoad = 1, DeferredPrinterChange = 2, DeferredCrashReload = 4 };
    bool deferWhileBusy(Deferred what);
    void endBusy();
    void loadVendorPrintOptionsNow();

    QPointer<HXStackView> m_vendorPrintOptionsStackView;
    std::vector<std::unique_ptr<JWVendorPrintOption>> m_vendorPrintOptions;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    std::shared_ptr<JWPDEPluginCallback> m_pdePluginCallback;
    std::vector<std::shared_ptr<JWBasePDEPlugin>> m_pdeList;
    std::vector<std::shared_ptr<JWBasePDEPlugin>> m_nonWiskelPDEList;
    std::vector<std::shared_ptr<JWBasePDEPlugin>> m_vendorPDEList;
    std::shared_ptr<JWGeneralPDEPlugin> m_printerFeaturesPDEPlugin;
    std::unique_ptr<JWVendorRemotePDEs> m_remote;
    bool m_remoteMade = false;
    bool m_askedRemote = false; // during the current load
    bool m_remotePDEsCrashed = false;
    std::unique_ptr<JWVendorPrinterOptionsWindowController> m_windowController;
    QPointer<QWidget> m_parentForPrintOptionViews;
    std::vector<HXObservationToken> m_notifications;
    bool m_observingPPDChanges = false;
    bool m_observingServiceDeath = false;
    bool m_printCheckCancelled = false;
    bool m_busy = false;  // loading or changing printer
    int m_deferred = 0;   // Deferred flags
    bool m_serviceEnded = false; // a service of this pane died: its note stays until the next printer
    QPointer<QLabel> m_serviceEndedNote;
};
