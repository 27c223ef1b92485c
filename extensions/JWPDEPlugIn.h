// The dialog-extension plug-in interface: what a third party builds against to add option panels
// to the print panel and the page-setup sheet. It needs Qt 6 Core and Widgets and nothing of the
// panel's own libraries.
//
// A plug-in is a bundle folder:
//
//   MyOptions.plugin/
//     Info.json          {"RZBundleIdentifier": "com.example.myoptions",
//                         "RZBundleName": "My Options",
//                         "RZBundleExecutable": "libmyoptions.so"}
//     libmyoptions.so    a shared object exporting the two C functions below
//
// "RZBundleExecutable" is a plain file name inside the folder. The panel loads a bundle only from
// the folders it is configured with (an application's own plug-ins: "<application folder>/PlugIns"
// named in the application's Info.json under "PrintDialogExtensions"), after resolving symbolic
// links; a bundle or shared object reached through a link out of those folders is refused.
//
// The shared object exports (use JW_PDE_EXPORT_PLUGIN):
//   uint32_t JWPDEPlugInInterfaceVersion(void);   must answer JW_PDE_INTERFACE_VERSION
//   JWPDEPlugIn *JWPDECreatePlugIn(void);          a new plug-in object, owned by the host
// A version the host does not speak is refused before anything else is called. A loaded shared
// object stays loaded for the life of the process.
//
// The host calls everything on the main (GUI) thread. Any call may throw: the host catches it,
// logs it and carries on with a fallback answer (a failure for value operations, consent for
// shouldHide and shouldPrint), so a faulty panel never brings the print panel down.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
struct ppd_file_s; // libcups' ppd_file_t

#define JW_PDE_INTERFACE_VERSION 1u

// Plug-in types: the print panel asks for panels of the first, the page-setup sheet of the second.
#define kJWPDEPrintPanelType "C6A18704-938D-43B3-B16C-2B0F3043CF43"
#define kJWPDEPageSetupType "6E5454C2-FAFC-47A1-802D-F084481732AB"

// A panel of this kind replaces the panel's own copies and page range controls.
#define kJWPDECopiesAndPagesKind "com.zelto.print.pde.CopiesAndPagesKind"

// Keys of a panel's summaryInfo(): {entry title: summary text}, with optionally
// "Summary Display Order": [entry titles in display order]; a title that begins with
// "GROUP_KEY" (only honoured with a display order) is a group heading whose text is its value.
#define kJWPDESummaryDisplayOrderKey "Summary Display Order"
#define kJWPDESummaryGroupKeyPrefix "GROUP_KEY"

// The host's side, handed to the plug-in with the request for panels. It answers for whatever
// printer is current at the moment of the call, and stays valid as long as any panel made with
// it is alive.
class JWPDEHostInfo {
public:
    // Opaque handles of the printing-services library (null when there is none), for plug-ins
    // that link it; the host keeps ownership.
    virtual void *printSession() = 0;
    virtual void *printSettings() = 0;
    virtual void *pageFormat() = 0;
    virtual void *JWPrinter() = 0;
    // The current printer's open PPD (libcups), or null for a printer without one.
    virtual ppd_file_s *ppdFile() = 0;

    // One print setting by its key, read and written without the printing-services library.
    virtual QVariant printSettingValue(const QString &key) = 0;
    virtual void setPrintSettingValue(const QString &key, const QVariant &value) = 0;

    // Asks before a PPD option changes; may alert the user and resolve conflicts. true allows it.
    virtual bool willChangePPDOptionKeyValue(const QString &option, const QString &choice) = 0;
    virtual bool isInstalledForOption(const QString &option, const QString &choice) = 0;
    virtual bool isConstrainedForOption(const QString &option, const QString &choice) = 0;

    // Retitles, enables or disables the print panel's Print button.
    virtual void setDefaultButtonTitle(const QString &title) = 0;
    virtual void setDefaultButtonEnabled(bool enabled) = 0;
    virtual void colorMatchingDidChange() = 0;

    // The PPD option keywords some panel handles, and registering more ({keyword: panel kind};
    // a later entry for a keyword replaces an earlier one).
    virtual QStringList ppdKeysSupportedArray() = 0;
    virtual void addSupportedPPDKeysDict(const QVariantMap &keys) = 0;

    virtual bool setKeyboardFocus(QWidget *view) = 0;

protected:
    ~JWPDEHostInfo() = default; // never deleted through this interface
};

// Optional operations a panel implements, answered by optionalOperations().
enum JWPDEOptionalOperation : uint32_t {
    kJWPDESupportedPPDOptionKeys = 1u << 0,
    kJWPDEShouldPrint = 1u << 1,
    kJWPDEPrintWindowWillClose = 1u << 2,
    kJWPDEPPDOptionKeyValueDidChange = 1u << 3,
    kJWPDESetPPDKeysToSupport = 1u << 4,
};

// One option panel.
class JWPDEPanel {
public:
    virtual ~JWPDEPanel() = default;

    virtual QString panelName() = 0;
    virtual QString panelKind() = 0;
    // The panel's view. Make it without a parent and keep it in a QPointer: the host places it in
    // its own widgets, which delete it with them; delete it yourself only if it still exists.
    virtual QWidget *panelView() = 0;

    // Loads the controls from the print settings / stores them there; false on failure.
    virtual bool restoreValuesAndReturnError(QString *error) = 0;
    virtual bool saveValuesAndReturnError(QString *error) = 0;
    virtual void willShow() = 0;
    // false keeps the panel on screen (only asked when the user moves away, not when forced).
    virtual bool shouldHide() = 0;
    // The current values for people, see the summary keys above.
    virtual QVariantMap summaryInfo() = 0;

    // The operations below are asked only when their bit is set.
    virtual uint32_t optionalOperations() { return 0; }
    virtual QStringList supportedPPDOptionKeys() { return {}; }
    virtual bool shouldPrint() { return true; }
    // closedWithoutPrinting: the print panel ends without printing.
    virtual void printWindowWillClose(bool closedWithoutPrinting) {}
    virtual void PPDOptionKeyValueDidChange(const QString &option, const QString &choice) {}
    // A printer-features panel: takes the PPD options left to it from the host's key registry
    // (ppdKeysSupportedArray); false when none is left, and the panel gets no row.
    virtual bool jw_setPPDKeysToSupport() { return false; }
};

// The plug-in object: made once per bundle and host, it hands out the panels of a type.
class JWPDEPlugIn {
public:
    virtual ~JWPDEPlugIn() = default;
    // The panels of that plug-in type, in display order (none: the plug-in has nothing for it).
    virtual std::vector<std::shared_ptr<JWPDEPanel>> JWPDEPanelsForType(const QString &type, JWPDEHostInfo *hostInfo) = 0;
};

extern "C" {
using JWPDEPlugInInterfaceVersionFunction = uint32_t (*)();
using JWPDECreatePlugInFunction = JWPDEPlugIn *(*)();
}

// Defines the two exported functions for a plug-in class with a default constructor.
#define JW_PDE_EXPORT_PLUGIN(PlugInClass)                                                                  \
    extern "C" __attribute__((visibility("default"))) uint32_t JWPDEPlugInInterfaceVersion()              \
    {                                                                                                      \
        return JW_PDE_INTERFACE_VERSION;                                                                   \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) JWPDEPlugIn *JWPDECreatePlugIn()                    \
    {                                                                                                      \
        return new PlugInClass;                                                                            \
    }
