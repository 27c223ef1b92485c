/*
 * Serves print panels from plug-ins to a host on the other side of a remote connection. Host
 * messages arrive in hostToRemoteServiceMessage, which loads bundles, keeps local copies of the
 * print settings, marked options and page format, and passes panel messages to the wrapper found
 * by its id. Panels change settings through this object, which updates its copy and tells the
 * host. Writing values and asking to dismiss are answered first and finished later from the event
 * loop. After each message the shown panel's view is compared with the last description sent.
 */
#include "RemotePDEServiceViewController.h"

#include "extensions/JWGeneralPDEPlugin.h"
#include "extensions/JWPDEPlugInLoader.h"
#include "extensions/JWRemotePDEProtocol.h"
#include "platform/hx/HXBundle.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/remoteview/HXRemoteViewDescription.h"
#include "platform/remoteview/HXRemoteViewLog.h"

#include <QTimer>
#include <QWidget>

using namespace JWRemotePDEProtocol;

// The service is kept as a plain pointer and used without a null test, so it must be valid for as
// long as this object handles messages.
RemotePDEServiceViewController::RemotePDEServiceViewController(HXRemoteViewService *service, QStringList pluginFolders)
    : m_service(service), m_pluginFolders(std::move(pluginFolders))
{
}

RemotePDEServiceViewController::~RemotePDEServiceViewController()
{
    // The wrappers hold panels that the plug-ins handed out, so they are released before the
    // plug-ins themselves.
    m_panels.clear();
    m_plugIns.clear();
}

void RemotePDEServiceViewController::sendToHost(const QVariantMap &message)
{
    // Without a connection the message is dropped; callers are not told.
    if (m_service->connection())
        m_service->connection()->call(message);
}

void RemotePDEServiceViewController::setPrintSettingValue(const QString &key, const QVariant &value)
{
    if (value.isValid())
        m_settings.insert(key, value);
    else
        m_settings.remove(key);
    // A change without a value key means removal. The PrintSettingsSetValue branch below reads
    // messages from the host by the same rule.
    QVariantMap change{{kJWPrintSettingsKeyKey, key}};
    if (value.isValid())
        change.insert(kJWPrintSettingsValueKey, value);
    sendToHost({{RemotePDEMessage, PrintSettingsSetValue}, {JWDictKeyValue, change}});
}

bool RemotePDEServiceViewController::willChangePPDOptionKeyValue(const QString &option, const QString &choice)
{
    // Waits for the host, which may refuse the change. No reply counts as a refusal, and so does a
    // reply without the boolean.
    const auto reply = m_service->sendAndWait({{RemotePDEMessage, WillChangePPDOptionKeyValue}, {PPDOption, option}, {PPDChoice, choice}});
    if (!reply)
        return false;
    // The host may send back the state that results from the change; it replaces the local copies
    // whole, and what the reply leaves out stays as it was.
    if (reply->contains(MarkedPPDOptions))
        m_markedOptions = reply->value(MarkedPPDOptions).toMap();
    if (reply->contains(PrintSettingsDict))
        m_settings = reply->value(PrintSettingsDict).toMap();
    return reply->value(ReplyBOOLKey).toBool();
}

void RemotePDEServiceViewController::setDefaultButtonTitle(const QString &title)
{
    sendToHost({{RemotePDEMessage, SetDefaultButtonTitle}, {DefaultButtonTitle, title}});
}

void RemotePDEServiceViewController::setDefaultButtonEnabled(bool enabled)
{
    sendToHost({{RemotePDEMessage, SetDefaultButtonEnabled}, {DefaultButtonEnabled, enabled}});
}

QVariantMap RemotePDEServiceViewController::loadBundle(const QVariantMap &message)
{
    QVariantList loaded;
    QString error;
    // The host checked the path already; the service holds to the same folders it was started
    // with, whatever a message says.
    HXBundle *bundle = JWPDEPlugInLoader::bundleAtPath(message.value(PDEBundlePath).toString(), m_pluginFolders, &error);
    auto plugIn = bundle ? JWPDEPlugInLoader::createPDEPlugInWithBundle(bundle, &error) : nullptr;
    if (!plugIn) {
        qCWarning(lcRemoteView).noquote() << "Could not load bundle" << message.value(PDEBundlePath).toString() << ":" << error;
        // An empty list is how the host learns of the failure; the reason goes to the log here.
        return {{LoadedPDEs, loaded}};
    }
    // Set after the bundle has loaded, so a failed load keeps the previous printer, and before the
    // panels are made, since they are given this object.
    m_printerID = message.value(PrinterID).toString();
    std::vector<std::shared_ptr<JWPDEPanel>> panels;
    // An exception from plug-in code must not end the service: the list stays empty, and the host
    // gets an answer without panels.
    try {
        panels = plugIn->JWPDEPanelsForType(QStringLiteral(kJWPDEPrintPanelType), this);
    } catch (...) {
        qCWarning(lcRemoteView) << "The plug-in failed to hand out its panels";
    }
    // Kept until this object is destroyed, even after TerminatePDEs has emptied the panel list.
    m_plugIns.push_back(plugIn);
    for (const auto &p : panels) {
        if (!p)
            continue;
        auto wrapper = JWGeneralPDEPlugin::initPlugin(p, nullptr, bundle, nullptr);
        QString id = wrapper->pdeKind();
        if (id.isEmpty())
            id = bundle->bundleIdentifier();
        // Ids must tell the panels apart: the host finds a panel by its id.
        const QString base = id;
        // The test covers panels from bundles loaded earlier as well. Three panels of kind "a" get
        // the ids "a", "a#2" and "a#3".
        for (int n = 2; std::any_of(m_panels.begin(), m_panels.end(), [&](const Panel &e) { return e.id == id; }); ++n)
            id = QStringLiteral("%1#%2").arg(base).arg(n);
        m_panels.push_back({id, wrapper});
        loaded.append(QVariantMap{{PDEID, id}, {PDETitle, wrapper->title()}});
    }
    return {{LoadedPDEs, loaded}};
}

// Gives null for an unknown id. The pointer goes into m_panels, which loading adds to and
// TerminatePDEs clears, so look the panel up again instead of keeping it.
RemotePDEServiceViewController::Panel *RemotePDEServiceViewController::panel(const QVariantMap &message)
{
    const QString id = message.value(PDEID).toString();
    for (auto &p : m_panels)
        if (p.id == id)
            return &p;
    return nullptr;
}

void RemotePDEServiceViewController::finishAsync(const QString &id, bool write)
{
    QVariantMap outcome{{RemotePDEMessage, AsyncMessageFinished}, {PDEID, id}};
    // The outcome already holds the id, so it doubles as the lookup message. The panel may have
    // been terminated since the request; then status 0 or true is reported, and the host is not
    // held up.
    Panel *p = panel(outcome);
    if (write) {
        const int32_t status = p ? p->wrapper->writeValuesToPrintSettings() : 0;
        outcome.insert(ReplyOSStatusKey, status);
        // Settings go to the host only after a successful write; on an error it gets the status
        // alone.
        if (status == 0)
            outcome.insert(PrintSettingsDict, m_settings);
    } else {
        outcome.insert(ReplyBOOLKey, p ? p->wrapper->allowedToDismiss() : true);
    }
    sendToHost(outcome);
    reportViewChanges();
}

void RemotePDEServiceViewController::reportViewChanges()
{
    QVariantMap key{{PDEID, m_shownID}};
    Panel *p = m_shownID.isEmpty() ? nullptr : panel(key);
    if (!p)
        return;
    const QVariantList description = HXRemoteViewDescription::describe(p->wrapper->pdeView());
    // Sends nothing when the view looks the same, so this can be called after each message at
    // little cost to the connection.
    if (description == m_shownDescription)
        return;
    m_shownDescription = description;
    sendToHost({{RemotePDEMessage, PanelViewDescriptionDidChange}, {PDEID, m_shownID}, {PDEViewDescription, description}});
}

void RemotePDEServiceViewController::hostToRemoteServiceMessage(const QVariantMap &message, const HXRemoteConnection::Replier &reply)
{
    const QString name = message.value(HostMessage).toString();
    // Null when the message names no known panel. The branches that need a panel are then passed
    // over, and the host gets an empty reply.
    Panel *p = panel(message);
    std::optional<QVariantMap> answer;
    if (name == LoadPDEBundle) {
        answer = loadBundle(message);
    } else if (name == ChangePrinter) {
        m_printerID = message.value(PrinterID).toString();
    } else if (name == TerminatePDEs) {
        for (auto &panel : m_panels)
            panel.wrapper->terminate();
        m_panels.clear();
        // Without a shown id, the reportViewChanges call at the end does not look for a panel that
        // is gone.
        m_shownID.clear();
        m_shownDescription.clear();
    } else if (name == UpdatePPDMarkedOptions) {
        m_markedOptions = message.value(PPDMarkedOptionsDict).toMap();
        m_settings = message.value(PrintSettingsDict).toMap();
    } else if (name == UpdatePrintSettings) {
        m_settings = message.value(PrintSettingsDict).toMap();
    } else if (name == UpdatePageFormat) {
        m_pageFormat = message.value(PageFormatDict).toMap();
    } else if (name == PrintSettingsSetValue) {
        const QVariantMap change = message.value(JWDictKeyValue).toMap();
        const QString key = change.value(kJWPrintSettingsKeyKey).toString();
        if (!key.isEmpty()) {
            if (change.contains(kJWPrintSettingsValueKey))
                m_settings.insert(key, change.value(kJWPrintSettingsValueKey));
            else
                m_settings.remove(key);
        }
    } else if (name == PrintSessionSetDestination) {
        m_destination = message.value(JWDictKeyValue).toMap();
    } else if (p && name == WillShow) {
        // Called before the view is measured and described, so that the answer includes what the
        // panel sets up on showing.
        p->wrapper->willShow();
        QWidget *view = p->wrapper->pdeView();
        // A panel without a view reports -1 by -1, the value of an empty QSize.
        const QSize size = view ? view->sizeHint() : QSize();
        m_shownID = p->id;
        // Remembered as already sent, so that the report at the end of this method does not repeat
        // an unchanged view.
        m_shownDescription = HXRemoteViewDescription::describe(view);
        answer = QVariantMap{{PDEWidth, double(size.width())}, {PDEHeight, double(size.height())},
                             {PDEViewDescription, m_shownDescription}};
    } else if (p && name == ShouldHide) {
        p->wrapper->hide(message.value(ForceClose).toBool());
    } else if (p && name == ReadValues) {
        answer = QVariantMap{{ReplyOSStatusKey, p->wrapper->readValuesFromPrintSettings()}};
    } else if (name == WriteValues || name == ShouldPrint) {
        // Answered at once; the outcome follows as AsyncMessageFinished.
        const QString id = message.value(PDEID).toString();
        const bool write = name == WriteValues;
        // Runs from the event loop, after the reply below has been made. The id is captured
        // instead of the panel pointer, which may not last until then, and the timer is dropped if
        // this object is destroyed first.
        QTimer::singleShot(0, this, [this, id, write] { finishAsync(id, write); });
    } else if (p && name == SupportedPPDOptionKeys) {
        answer = QVariantMap{{SupportedPPDOptionKeys, p->wrapper->getSupportedPPDOptionKeys()}};
    } else if (p && name == SummaryInfo) {
        const QVariantMap summary = p->wrapper->summaryInfo();
        if (!summary.isEmpty())
            answer = QVariantMap{{SummaryInfo, summary}};
    } else if (p && name == ShouldShowHelp) {
        // The panel interface offers no help of its own: the host opens its help.
        answer = QVariantMap{{ReplyBOOLKey, true}};
    } else if (p && name == PrintWindowWillClose) {
        p->wrapper->printWindowWillClose(message.value(ForceClose).toBool());
    } else if (p && name == PPDOptionKeyValueDidChange) {
        p->wrapper->PPDOptionKeyValueDidChange(message.value(PPDOption).toString(), message.value(PPDChoice).toString());
    } else if (p && name == ViewControlValueChanged) {
        // Whatever the control's new value changes in the panel's view goes back to the host
        // through the report at the end.
        HXRemoteViewDescription::apply(p->wrapper->pdeView(), message.value(ControlName).toString(), message.value(ControlValue));
    }
    // Each message is replied to once, with null when there is nothing to say. The pointer refers
    // to a local variable and is valid during this call only.
    reply(answer ? &*answer : nullptr);
    // Comes after the reply, so the host has its answer before it hears of a changed view.
    reportViewChanges();
}
