// The names and keys of the remote pane message protocol, shared by the host, the panel proxy
// and the service program.
#pragma once

#include <QString>

// Fixes the vocabulary that the host and the service program exchange as dictionaries: some
// constants name messages, grouped by direction, others the entries inside them. For each message
// and key the text equals the constant's name, and that text crosses the process boundary, so both
// programs must agree on it. The names of the service's controller class and bundles follow, then
// the functions that describe each side's interface. The variables are inline, so the sources that
// include them share one object per name.
struct HXZRBInterface;

namespace JWRemotePDEProtocol {
// Message names
inline const QString HostMessage = QStringLiteral("HostMessage");
inline const QString RemotePDEMessage = QStringLiteral("RemotePDEMessage");
// Host to service
inline const QString LoadPDEBundle = QStringLiteral("LoadPDEBundle");
// The options pane ends the old printer's panels before it announces the new printer; see
// printerDidChange().
inline const QString ChangePrinter = QStringLiteral("ChangePrinter");
inline const QString TerminatePDEs = QStringLiteral("TerminatePDEs");
// The options pane also refreshes the marks before its panels reread their values, for example
// when a preset is applied.
inline const QString UpdatePPDMarkedOptions = QStringLiteral("UpdatePPDMarkedOptions");
inline const QString UpdatePrintSettings = QStringLiteral("UpdatePrintSettings");
inline const QString UpdatePageFormat = QStringLiteral("UpdatePageFormat");
inline const QString SendNotification = QStringLiteral("SendNotification");
// Travels both ways despite its place in this group: the host's controller has one method for the
// incoming message and another that passes on the host's own change. A change to its contents
// therefore touches both programs as sender and as receiver.
inline const QString PrintSettingsSetValue = QStringLiteral("PrintSettingsSetValue");
// Also used both ways. Unlike the handler for a settings value, the host's handler for this
// message returns a dictionary.
inline const QString PrintSessionSetDestination = QStringLiteral("PrintSessionSetDestination");
inline const QString WillShow = QStringLiteral("WillShow");
inline const QString DidShow = QStringLiteral("DidShow");
inline const QString ShouldHide = QStringLiteral("ShouldHide");
inline const QString ReadValues = QStringLiteral("ReadValues");
inline const QString WriteValues = QStringLiteral("WriteValues");
inline const QString ShouldPrint = QStringLiteral("ShouldPrint");
inline const QString SupportedPPDOptionKeys = QStringLiteral("SupportedPPDOptionKeys");
inline const QString SummaryInfo = QStringLiteral("SummaryInfo");
inline const QString ShouldShowHelp = QStringLiteral("ShouldShowHelp");
inline const QString PrintWindowWillClose = QStringLiteral("PrintWindowWillClose");
// Reports a choice already made. WillChangePPDOptionKeyValue goes the other way, ahead of the
// change, and the host's handler for it can return a dictionary.
inline const QString PPDOptionKeyValueDidChange = QStringLiteral("PPDOptionKeyValueDidChange");
// The mirrored view: the user changed a control of the shown panel.
inline const QString ViewControlValueChanged = QStringLiteral("ViewControlValueChanged");
// Service to host
inline const QString WillChangePPDOptionKeyValue = QStringLiteral("WillChangePPDOptionKeyValue");
inline const QString PanelViewDidResize = QStringLiteral("PanelViewDidResize");
inline const QString PrintSessionSetData = QStringLiteral("PrintSessionSetData");
inline const QString GetPrintSession = QStringLiteral("GetPrintSession");
inline const QString GetPrintSettings = QStringLiteral("GetPrintSettings");
inline const QString GetPageFormat = QStringLiteral("GetPageFormat");
inline const QString GetMarkedPPDOptions = QStringLiteral("GetMarkedPPDOptions");
inline const QString SetDefaultButtonTitle = QStringLiteral("SetDefaultButtonTitle");
inline const QString SetDefaultButtonEnabled = QStringLiteral("SetDefaultButtonEnabled");
inline const QString AsyncMessageFinished = QStringLiteral("AsyncMessageFinished");
// The mirrored view: the shown panel's controls changed.
inline const QString PanelViewDescriptionDidChange = QStringLiteral("PanelViewDescriptionDidChange");

// Keys
inline const QString PDEID = QStringLiteral("PDEID");
inline const QString PDETitle = QStringLiteral("PDETitle");
inline const QString PDEBundlePath = QStringLiteral("PDEBundlePath");
inline const QString PrinterID = QStringLiteral("PrinterID");
inline const QString LoadedPDEs = QStringLiteral("LoadedPDEs");
inline const QString PrintSettingsDict = QStringLiteral("PrintSettingsDict");
inline const QString PageFormatDict = QStringLiteral("PageFormatDict");
inline const QString Notification = QStringLiteral("Notification");
inline const QString PPDMarkedOptionsDict = QStringLiteral("PPDMarkedOptionsDict");
inline const QString MarkedPPDOptions = QStringLiteral("MarkedPPDOptions");
inline const QString JWDictKeyValue = QStringLiteral("JWDictKeyValue");
inline const QString PrintSessionDataKey = QStringLiteral("PrintSessionDataKey");
inline const QString PrintSessionDataValue = QStringLiteral("PrintSessionDataValue");
inline const QString PDEWidth = QStringLiteral("PDEWidth");
inline const QString PDEHeight = QStringLiteral("PDEHeight");
inline const QString ForceClose = QStringLiteral("ForceClose");
// The in-process change notification uses optionKey and choiceKey instead, so its dictionary
// cannot stand in for a message's dictionary unchanged.
inline const QString PPDOption = QStringLiteral("PPDOption");
inline const QString PPDChoice = QStringLiteral("PPDChoice");
inline const QString ReplyOSStatusKey = QStringLiteral("ReplyOSStatusKey");
inline const QString ReplyBOOLKey = QStringLiteral("ReplyBOOLKey");
inline const QString DefaultButtonTitle = QStringLiteral("DefaultButtonTitle");
inline const QString DefaultButtonEnabled = QStringLiteral("DefaultButtonEnabled");
inline const QString PDEViewDescription = QStringLiteral("PDEViewDescription");
inline const QString ControlName = QStringLiteral("ControlName");
inline const QString ControlValue = QStringLiteral("ControlValue");

inline const QString ServiceViewControllerClassName = QStringLiteral("RemotePDEServiceViewController");
inline const QString ServiceBundleIdentifier = QStringLiteral("com.zelto.RemotePDEService");
inline const QString ServiceBundleIdentifierARM = QStringLiteral("com.zelto.RemotePDEServiceARM");
} // namespace JWRemotePDEProtocol

// The inter-process descriptions of the two sides.
HXZRBInterface RemotePDEServiceInterface();
// HXZRBInterface is only forward-declared here, which is enough to declare a return by value; a
// source that calls either function needs the full type.
HXZRBInterface RemotePDEHostInterface();
