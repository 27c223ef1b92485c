/*
 * Carries the messages between the print panel and one remote pane service. Messages to the
 * service go through sendMessageToRemote, which waits a short time for the reply and ends a
 * service that stays silent. Messages from the service are dispatched by name to handlers that
 * read or change the print info, and each gets a reply, if only an empty one. Changes on the host
 * side arrive as notifications and are queued for the event loop as messages. Single setting and
 * destination changes are not sent back while a service message is being handled. When the service
 * ends, the waits are woken first and the owner is notified last.
 */
#include "JWRemotePDEHostViewController.h"

#include "JWPDEPluginCallback.h"
#include "JWRemotePDE.h"
#include "JWRemotePDEHost.h"
#include "JWRemotePDEProtocol.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoKeys.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrintingLog.h"
#include "platform/printing/JWSession.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cups/ppd.h>

using namespace JWRemotePDEProtocol;

const QString kJWRemotePDEServiceTerminatedNotification = QStringLiteral("JWRemotePDEServiceTerminatedNotification");

HXZRBInterface RemotePDEServiceInterface()
{
    return {QStringLiteral("RemotePDEServiceViewController"), QStringLiteral("hostToRemoteServiceMessage:reply:")};
}

HXZRBInterface RemotePDEHostInterface()
{
    return {QStringLiteral("RemotePDEHostViewController"), QStringLiteral("remoteServiceToHostMessage:reply:")};
}

namespace {
const QString kPrintSelectionOnlyKey = QStringLiteral("com.zelto.print.PrintSettings.JWPrintSelectionOnly");
// A reply is sent at once by a live service (the work that takes time is answered later, as an
// AsyncMessageFinished), so a short deadline tells a hung one.
constexpr double kReplyWaitSeconds = 2.0;

// The notifications that reach the service as fresh tickets and then their name.
const QStringList &forwardedNotifications()
{
    static const QStringList names{QStringLiteral("JWPrintPaperListDidChangeNotification"),
                                   kJWPrintColorMatchingTypeDidChangeNotification,
                                   QStringLiteral("JWPrintDestinationPaperDidChangeNotification"),
                                   QStringLiteral("JWPrintDuplexChangedNotification"),
                                   QStringLiteral("JWPrintTicketInfoChangedNotification"),
                                   kJWPrintSettingsChangedNotification};
    return names;
}

// Without an application object there is no main thread to compare with, and the answer is false.
bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

JWRemotePDEHostViewController::JWRemotePDEHostViewController()
{
    connect(view(), &HXRemoteView::controlValueChanged, this, [this](const QString &name, const QVariant &value) {
        // A control belongs to the panel on show, whose ID the service needs to find it; with no
        // panel shown there is nobody to tell.
        if (m_shownPDEID.isEmpty())
            return;
        QVariantMap message{{HostMessage, ViewControlValueChanged}, {PDEID, m_shownPDEID}, {ControlName, name}};
        // A control without a value, such as one that is only pressed, is reported by name alone.
        if (value.isValid())
            message.insert(ControlValue, value);
        sendMessageToRemote(message);
    });
}

JWRemotePDEHostViewController::~JWRemotePDEHostViewController()
{
    // The observers' callbacks hold this object by bare pointer, so they must be gone before its
    // members are.
    m_observers.clear();
}

HXZRBInterface JWRemotePDEHostViewController::serviceViewControllerInterface() const
{
    return RemotePDEServiceInterface();
}

HXZRBInterface JWRemotePDEHostViewController::exportedInterface() const
{
    return RemotePDEHostInterface();
}

void JWRemotePDEHostViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The callback object is bound to one print info. Dropping it here makes callback() build a
    // new one for the new print info on next use, while setting the same print info again keeps
    // it.
    if (m_printInfo != printInfo)
        m_callback.reset();
    m_printInfo = printInfo;
}

std::shared_ptr<JWPDEPluginCallback> JWRemotePDEHostViewController::callback()
{
    // Without a print info this stays null, which willChangePPDOptionKeyValue treats as a refusal.
    if (!m_callback && m_printInfo)
        m_callback = JWPDEPluginCallback::initWithPrintInfo(m_printInfo);
    return m_callback;
}

bool JWRemotePDEHostViewController::isSecretKey(const QString &key)
{
    // Account numbers are held back on top of the keys the printing library calls secret. The
    // match is on any part of the name in any case, so "job-account-id" is caught as well.
    return JWIsSecretKey(key) || key.contains(QLatin1String("AccountID"), Qt::CaseInsensitive)
           || key.contains(QLatin1String("account-id"), Qt::CaseInsensitive);
}

QVariantMap JWRemotePDEHostViewController::withoutSecrets(const QVariantMap &dict)
{
    // Entries with a secret name are left out at each level of nested maps. A change record needs
    // the second check below: in a record that names "JobAccountID" as its key, neither field name
    // is secret, so the loop keeps both, and the whole record is then replaced by an empty map.
    // Callers that send a single change take an empty map as nothing to send.
    QVariantMap out;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        if (isSecretKey(it.key()))
            continue;
        if (it.value().metaType().id() == QMetaType::QVariantMap)
            out.insert(it.key(), withoutSecrets(it.value().toMap()));
        else
            out.insert(it.key(), it.value());
    }
    // A single change names its key inside the record.
    for (const QString &keyKey : {kJWPrintSettingsKeyKey, PrintSessionDataKey})
        if (isSecretKey(out.value(keyKey).toString()))
            return {};
    return out;
}

HXRemoteServiceProxy *JWRemotePDEHostViewController::serviceViewControllerProxyWithErrorHandler(HXRemoteServiceProxy::ErrorHandler handler)
{
    // activatePlugin sets this for the queue in use. While it is false sendMessageToRemote gets no
    // proxy, logs that and returns without a reply.
    if (!m_validPDEPlugin)
        return nullptr;
    return HXRemoteViewController::serviceViewControllerProxyWithErrorHandler(std::move(handler));
}

std::optional<QVariantMap> JWRemotePDEHostViewController::sendMessageToRemote(const QVariantMap &message)
{
    // This is tested again when a queued message finally runs, so messages still in the event
    // queue at a stop or at the service's end are dropped.
    if (m_paused || serviceTerminated())
        return std::nullopt;
    if (!isMainThread()) {
        // The connection lives on the main thread; the caller gets no reply, as a sender off the
        // main thread never waits.
        QMetaObject::invokeMethod(this, [this, message] { sendMessageToRemote(message); }, Qt::QueuedConnection);
        return std::nullopt;
    }
    HXRemoteServiceProxy *proxy = serviceViewControllerProxyWithErrorHandler([](const QString &error) {
        qCWarning(lcFendrelExtensions).noquote()
            << QStringLiteral("%1: Host was unable to communicate with RemotePDEServiceViewController due to %2")
                   .arg(QLatin1String(Q_FUNC_INFO), error);
    });
    if (!proxy) {
        qCWarning(lcFendrelExtensions).noquote()
            << QStringLiteral("%1: Host unable to obtain a service view controller proxy").arg(QLatin1String(Q_FUNC_INFO));
        return std::nullopt;
    }
    // Each message waits on a wait object of its own, and its reply ends that wait: a message
    // sent while an earlier one waits cannot make the earlier one sit out its full time. The
    // user's input is handled meanwhile (a stopped service must not freeze the panel for the
    // deadline), so this controller and its callers check that they still exist afterwards.
    auto semaphore = HXRZRunLoopSemaphore::initWithMode(HXRZRunLoopSemaphore::DefaultMode);
    // The result is shared with the reply handler because a reply may come after this frame has
    // given up and returned. The handler touches only the wait object and this result, not the
    // controller.
    auto result = std::make_shared<std::optional<QVariantMap>>();
    auto delivered = std::make_shared<bool>(true);
    // Holds the latest wait only. A message sent from inside this wait replaces it, which is why
    // the end of this method clears it only if it is still its own.
    m_semaphore = semaphore;
    proxy->hostToRemoteServiceMessage(message, [semaphore, result](const QVariantMap *reply) {
        // An empty reply leaves the result unset but still ends the wait: the service is alive and
        // merely has nothing to say.
        if (reply)
            *result = *reply;
        semaphore->signal();
    });
    // Undeliverable: the error was logged; waiting for a reply that cannot come helps nobody.
    if (!serviceTerminated()) {
        // Input handled during the wait may delete this controller. After the wait no member may
        // be touched until this pointer has been checked.
        QPointer<JWRemotePDEHostViewController> self(this);
        // The set holds bare pointers, so each must be taken out again before this frame lets go
        // of its wait object.
        m_waits.insert(semaphore.get());
        // The deadline ends the service from inside whatever wait runs then: a wait nested in
        // this one does not hold it up, and the death wakes them all.
        QTimer deadline;
        // The timer fires after 2 seconds and ends the service, which wakes this wait. The wait's
        // own limit of 3 seconds is only a fallback for when the timer had no chance to run, and
        // the check after the wait then ends the service instead.
        deadline.setSingleShot(true);
        const QString name = message.value(HostMessage).toString();
        connect(&deadline, &QTimer::timeout, this, [this, name] { serviceMissedDeadline(name); });
        deadline.start(int(kReplyWaitSeconds * 1000));
        const bool answered = semaphore->wait(kReplyWaitSeconds + 1);
        if (!self)
            return std::nullopt;
        m_waits.remove(semaphore.get());
        if (!answered && !serviceTerminated())
            serviceMissedDeadline(name);
    }
    if (m_semaphore == semaphore)
        m_semaphore.reset();
    return *result;
}

void JWRemotePDEHostViewController::remoteMessage(const QVariantMap &message, const HXRemoteConnection::Replier &reply)
{
    remoteServiceToHostMessage(message, reply);
}

void JWRemotePDEHostViewController::remoteServiceToHostMessage(const QVariantMap &message,
                                                               const HXRemoteConnection::Replier &reply)
{
    // A count rather than a flag, as a handler may turn the event loop and let a further message
    // in. The forwarding methods ask processingRemoteMessage() so that a change the service made
    // itself is not sent back to it as news.
    ++m_processing;
    std::optional<QVariantMap> answer;
    if (!m_paused) {
        // An unknown name matches no branch and gets the same empty reply as a message that needs
        // no answer.
        const QString name = message.value(RemotePDEMessage).toString();
        if (name == WillChangePPDOptionKeyValue)
            answer = willChangePPDOptionKeyValue(message);
        else if (name == PanelViewDidResize)
            remoteViewDidResize(message);
        else if (name == PrintSettingsSetValue)
            printSettingsSetValue(message);
        else if (name == PrintSessionSetData)
            printSessionSetData(message);
        else if (name == PrintSessionSetDestination)
            answer = printSessionSetDestination(message);
        else if (name == GetPrintSession)
            answer = getPrintSessionDataDict();
        else if (name == GetPrintSettings)
            answer = getPrintSettingsDict();
        else if (name == GetPageFormat)
            answer = getPageFormatDict();
        else if (name == GetMarkedPPDOptions)
            answer = getMarkedPPDOptions();
        else if (name == SetDefaultButtonTitle)
            setDefaultButtonTitle(message);
        else if (name == SetDefaultButtonEnabled)
            setDefaultButtonEnabled(message);
        else if (name == AsyncMessageFinished)
            asyncMessageFinished(message);
        else if (name == PanelViewDescriptionDidChange)
            panelViewDescriptionDidChange(message);
    }
    // The reply goes out in every case, also while paused, so that the service is not left waiting
    // for it.
    reply(answer ? &*answer : nullptr);
    --m_processing;
}

std::optional<QVariantMap> JWRemotePDEHostViewController::willChangePPDOptionKeyValue(const QVariantMap &message)
{
    const QVariant option = message.value(PPDOption);
    const QVariant choice = message.value(PPDChoice);
    // A message without option or choice gets no answer at all, which the service can tell from a
    // refusal.
    if (!option.isValid() || !choice.isValid()) {
        qCDebug(lcFendrelExtensions).noquote() << QStringLiteral("%1: ppdChoice for ppdOption %2 is %3")
                                                      .arg(QLatin1String(Q_FUNC_INFO), option.toString(), choice.toString());
        return std::nullopt;
    }
    // With no print info there is no callback and the change is refused, but the reply still
    // carries the marks.
    auto cb = callback();
    const bool allowed = cb && cb->willChangePPDOptionKeyValue(option.toString(), choice.toString());
    // The marks and settings are read after the callback has decided, so the reply shows the state
    // it left behind. Reading them earlier would hand the service the values from before the
    // change.
    QVariantMap out{{ReplyBOOLKey, allowed}, {MarkedPPDOptions, MarkedPPDOptionsDictionary()}};
    if (auto settings = getPrintSettingsDict())
        out.insert(PrintSettingsDict, *settings);
    return out;
}

void JWRemotePDEHostViewController::remoteViewDidResize(const QVariantMap &message)
{
    // Both sides are needed: a missing one would read as 0 and collapse the view.
    if (!message.contains(PDEWidth) || !message.contains(PDEHeight))
        return;
    // Fractions are cut off, so a width of 480.7 becomes 480. The resize is queued, so it runs
    // after the reply to this message has gone out.
    const QSize size(int(message.value(PDEWidth).toFloat()), int(message.value(PDEHeight).toFloat()));
    QMetaObject::invokeMethod(this, [this, size] { resizeView(size); }, Qt::QueuedConnection);
}

// A size with a negative side is ignored, and each side is limited by itself: 5000 by 300 becomes
// 4096 by 300.
void JWRemotePDEHostViewController::resizeView(QSize size)
{
    // A size the service makes up must not blow the panel up.
    if (view() && size.width() >= 0 && size.height() >= 0)
        view()->resize(size.boundedTo(QSize(4096, 4096)));
}

void JWRemotePDEHostViewController::printSettingsSetValue(const QVariantMap &message)
{
    // The message carries one change as a small record of key and value. A record without a key is
    // ignored, because there is no entry to set.
    const QVariantMap change = message.value(JWDictKeyValue).toMap();
    if (!m_printInfo || !m_printInfo->JWPrintSettings() || change.isEmpty())
        return;
    const QString key = change.value(kJWPrintSettingsKeyKey).toString();
    if (key.isEmpty())
        return;
    JWPrintSettingsSetValue(m_printInfo->JWPrintSettings(), key, change.value(kJWPrintSettingsValueKey), false);
}

void JWRemotePDEHostViewController::printSessionSetData(const QVariantMap &message)
{
    const QVariantMap change = message.value(JWDictKeyValue).toMap();
    const QString key = change.value(PrintSessionDataKey).toString();
    // The PPD reference belongs to the host's session and cannot be replaced from outside.
    // getPrintSessionDataDict takes the same key out on the way to the service.
    if (!m_printInfo || !m_printInfo->JWPrintSession() || key.isEmpty() || key == kJWPPDReferenceKey)
        return;
    JWSessionSetDataInSession(m_printInfo->JWPrintSession(), key, change.value(PrintSessionDataValue));
}

QVariantMap JWRemotePDEHostViewController::printSessionSetDestination(const QVariantMap &message)
{
    // The status stays 0 when the message carries no destination or the session or settings are
    // missing; nothing is set then.
    int32_t status = 0;
    const QVariant changeValue = message.value(JWDictKeyValue);
    if (changeValue.isValid() && m_printInfo && m_printInfo->JWPrintSession() && m_printInfo->JWPrintSettings()) {
        const QVariantMap change = changeValue.toMap();
        // Only the low 16 bits count, so 65537 becomes 1. The cut is made before the refusal
        // below, so the type that is checked is exactly the type that would be set.
        const uint16_t type = uint16_t(change.value(kJWDestTypeKey).toLongLong() & 0xFFFF);
        const QVariant location = change.value(kJWDestLocationKey);
        // A viewer or workflow destination opens or runs what its location names: a service
        // never chooses that for the user.
        if (type == kJWDestinationPreview || type == kJWDestinationProcessPDF) {
            qCWarning(lcFendrelExtensions, "A remote pane service asked for a viewer or workflow destination: refused");
            return {{ReplyOSStatusKey, int32_t(kJWParamErr)}};
        }
        // A destination without a location is passed on with an empty URL.
        status = JWSessionSetDestination(m_printInfo->JWPrintSession(), m_printInfo->JWPrintSettings(), type,
                                         change.value(kJWDestFormatKey).toString(),
                                         location.isValid() ? QUrl(location.toString()) : QUrl());
    }
    return {{ReplyOSStatusKey, status}};
}

std::optional<QVariantMap> JWRemotePDEHostViewController::getPrintSessionDataDict() const
{
    QVariantMap data;
    if (!m_printInfo || !m_printInfo->JWPrintSession() || JWSessionCopyData(m_printInfo->JWPrintSession(), &data) != 0)
        return std::nullopt;
    // The PPD reference has a meaning only on the host side and is removed before the test for
    // emptiness, so a session that holds nothing else gives no answer.
    data.remove(kJWPPDReferenceKey);
    if (data.isEmpty())
        return std::nullopt;
    return withoutSecrets(data);
}

std::optional<QVariantMap> JWRemotePDEHostViewController::getPrintSettingsDict() const
{
    if (!m_printInfo || !m_printInfo->JWPrintSettings())
        return std::nullopt;
    // Whole settings reach the service through this method, in replies as well as in updates, so
    // this is the one place where their secrets are filtered out.
    return withoutSecrets(HXPrintInfo::jwPrintSettingsAsDict(m_printInfo->JWPrintSettings()));
}

std::optional<QVariantMap> JWRemotePDEHostViewController::getPageFormatDict() const
{
    if (!m_printInfo || !m_printInfo->JWPageFormat())
        return std::nullopt;
    return HXPrintInfo::jwPageFormatAsDict(m_printInfo->JWPageFormat());
}

QVariantMap JWRemotePDEHostViewController::MarkedPPDOptionsDictionary() const
{
    // An option marked "Duplex" with the choice "DuplexNoTumble" becomes one entry of those two
    // strings. Without a PPD file or marks the map is empty. If an option has several marked
    // choices, the last one in the array remains.
    QVariantMap out;
    auto printer = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    auto wrapper = printer ? printer->ppdWrapper() : nullptr;
    ppd_file_t *ppd = wrapper ? wrapper->ppdFile() : nullptr;
    if (!ppd || !ppd->marked)
        return out;
    // cupsArrayFirst and cupsArrayNext move a position kept inside the array itself, so nothing in
    // this loop may walk the same array.
    for (auto *choice = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd->marked)); choice;
         choice = static_cast<ppd_choice_t *>(cupsArrayNext(ppd->marked)))
        if (choice->option)
            out.insert(QString::fromUtf8(choice->option->keyword), QString::fromUtf8(choice->choice));
    return out;
}

void JWRemotePDEHostViewController::setDefaultButtonTitle(const QVariantMap &message)
{
    // Without this test a message that lacks the title would replace the button's title with an
    // empty one.
    if (m_printInfo && message.contains(DefaultButtonTitle))
        m_printInfo->setPrintButtonTitle(message.value(DefaultButtonTitle).toString());
}

void JWRemotePDEHostViewController::setDefaultButtonEnabled(const QVariantMap &message)
{
    // A missing value would read as false and disable the button, so it is left alone then.
    if (m_printInfo && message.contains(DefaultButtonEnabled))
        m_printInfo->setPrintButtonEnabled(message.value(DefaultButtonEnabled).toBool());
}

void JWRemotePDEHostViewController::asyncMessageFinished(const QVariantMap &message)
{
    // The link to the host is cut when the service ends, so a finish handled after that is
    // ignored. An ID that is not among the loaded panels is dropped too, as after a printer
    // change.
    auto host = remotePDEHost();
    if (!host || !message.contains(PDEID))
        return;
    if (auto pde = host->remotePDEWithID(message.value(PDEID).toString()))
        pde->asyncMessageFinished(message);
}

void JWRemotePDEHostViewController::panelViewDescriptionDidChange(const QVariantMap &message)
{
    // All panels share one view. A late description from a panel that is no longer shown must not
    // replace the controls of the one that is.
    if (message.value(PDEID).toString() == m_shownPDEID && view())
        view()->setViewDescription(message.value(PDEViewDescription).toList());
}

void JWRemotePDEHostViewController::startRemoteCommunication()
{
    // loadRemotePDEHost calls this on each use. The pause is lifted every time, but the observers
    // are added only once, or each change would reach the service twice.
    m_paused = false;
    if (!m_observers.empty())
        return;
    auto &center = HXNotificationCenter::defaultCenter();
    // The observers listen to every sender, because the print info may be exchanged while they
    // stand. The handlers for settings and destination compare the sender with the current print
    // info's own objects.
    m_observers.push_back(center.addObserver(kJWPrintSettingsSetValueNotification, nullptr, [this](const HXNotification &n) {
        printSettingsSetRemoteValue(n.userInfo, n.object);
    }));
    m_observers.push_back(center.addObserver(kJWPageFormatInfoChangedNotification, nullptr,
                                             [this](const HXNotification &) { updateRemotePageFormat(); }));
    m_observers.push_back(center.addObserver(kJWSessionSetDestinationNotification, nullptr, [this](const HXNotification &n) {
        printSessionSetRemoteDestination(n.userInfo, n.object);
    }));
    for (const QString &name : forwardedNotifications())
        m_observers.push_back(center.addObserver(name, nullptr, [this](const HXNotification &n) { forwardNotificationToRemote(n.name); }));
}

void JWRemotePDEHostViewController::stopRemoteCommunication()
{
    // The pause is needed besides dropping the observers: it also stops messages that were queued
    // earlier and have not run yet.
    m_paused = true;
    m_observers.clear();
}

// Forwarded changes go out from the main loop: a notification may be posted from inside a
// setter that must not turn the event loop, and the service needs no reply to them.
void JWRemotePDEHostViewController::sendLater(const QVariantMap &message)
{
    // Queued calls run in the order they were made, which forwardNotificationToRemote depends on.
    // Those still waiting when this controller is deleted are discarded.
    QMetaObject::invokeMethod(this, [this, message] { sendMessageToRemote(message); }, Qt::QueuedConnection);
}

void JWRemotePDEHostViewController::printSettingsSetRemoteValue(const QVariantMap &userInfo, const void *object)
{
    // Left out are changes that come while a service message is being handled, changes to another
    // print job's settings, and a change of the selection-only key.
    if (processingRemoteMessage() || !m_printInfo || object != m_printInfo->JWPrintSettings()
        || userInfo.value(kJWPrintSettingsKeyKey).toString() == kPrintSelectionOnlyKey)
        return;
    // A change to a secret key comes back empty and is not sent, not even by its name.
    const QVariantMap change = withoutSecrets(userInfo);
    if (change.isEmpty())
        return;
    sendLater({{HostMessage, PrintSettingsSetValue}, {JWDictKeyValue, change}});
}

void JWRemotePDEHostViewController::printSessionSetRemoteDestination(const QVariantMap &userInfo, const void *object)
{
    if (processingRemoteMessage() || !m_printInfo || object != m_printInfo->JWPrintSession())
        return;
    QVariantMap change = userInfo;
    // The location travels as text, the form printSessionSetDestination also expects from the
    // service. A change without a location stays without one.
    if (change.contains(kJWDestLocationKey))
        change.insert(kJWDestLocationKey, change.value(kJWDestLocationKey).toUrl().toString());
    sendLater({{HostMessage, PrintSessionSetDestination}, {JWDictKeyValue, change}});
}

void JWRemotePDEHostViewController::updateRemotePageFormat()
{
    // With no page format there is nothing to send, and the service keeps what it has.
    if (auto format = getPageFormatDict())
        sendLater({{HostMessage, UpdatePageFormat}, {PageFormatDict, *format}});
}

void JWRemotePDEHostViewController::updateRemotePrintSettings()
{
    if (auto settings = getPrintSettingsDict())
        sendLater({{HostMessage, UpdatePrintSettings}, {PrintSettingsDict, *settings}});
}

void JWRemotePDEHostViewController::forwardNotificationToRemote(const QString &name)
{
    // The order matters: the service may look at its tickets as soon as it gets the name, so the
    // new settings and page format have to be there first. Both are read now, while the sending
    // happens later.
    updateRemotePrintSettings();
    updateRemotePageFormat();
    sendLater({{HostMessage, SendNotification}, {Notification, name}});
}

void JWRemotePDEHostViewController::terminatePDEs()
{
    // The reply is of no interest, but the message is still waited for, and a service that does
    // not answer it is ended like with any other.
    sendMessageToRemote({{HostMessage, TerminatePDEs}});
}

void JWRemotePDEHostViewController::changePrinter(JWPrinter printer)
{
    // The old panels are forgotten before the message goes out. Its wait turns the event loop, and
    // nothing handled there should still find a panel of the previous printer.
    if (auto host = remotePDEHost())
        host->changePrinter(printer);
    QVariantMap message{{HostMessage, ChangePrinter}};
    const QString id = printer ? JWPrinterGetID(printer) : QString();
    // With no printer, or one without an ID, the message goes out without the ID.
    if (!id.isEmpty())
        message.insert(PrinterID, id);
    sendMessageToRemote(message);
}

void JWRemotePDEHostViewController::updatePPDMarkedOptions()
{
    auto settings = getPrintSettingsDict();
    auto printer = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    auto wrapper = printer ? printer->ppdWrapper() : nullptr;
    // An empty map of marks would look the same with no PPD file and with a file that has no
    // marks. The file is therefore checked here, and without it nothing is sent.
    if (!settings || !wrapper || !wrapper->ppdFile())
        return;
    // Marks and settings go in one message so that the service gets both from the same moment.
    sendMessageToRemote({{HostMessage, UpdatePPDMarkedOptions}, {PPDMarkedOptionsDict, MarkedPPDOptionsDictionary()},
                         {PrintSettingsDict, *settings}});
}

void JWRemotePDEHostViewController::serviceMissedDeadline(const QString &messageName)
{
    // Nested waits may each miss their deadline, and a wait can also report a miss after its timer
    // did. Only the first report ends the service.
    if (serviceTerminated())
        return;
    qCWarning(lcFendrelExtensions).noquote()
        << QStringLiteral("The remote pane service did not answer %1 in time; it is ended").arg(messageName);
    endService(QStringLiteral("no answer to %1 in time").arg(messageName));
}

void JWRemotePDEHostViewController::viewServiceDidTerminateWithError(const QString &error)
{
    HXRemoteViewController::viewServiceDidTerminateWithError(error);
    // Each waiting sendMessageToRemote resumes without a reply instead of sitting out its time.
    // The pointers are still valid, as a frame removes its own before giving up its wait object.
    for (HXRZRunLoopSemaphore *wait : std::as_const(m_waits))
        wait->signal();
    // This strong reference is taken before the link is cut. It keeps the host alive through the
    // calls below, even if an observer of the notification releases its owner's reference.
    auto host = remotePDEHost();
    m_remotePDEHost.reset();
    stopRemoteCommunication();
    // The host whose service ended is the object, so that its owner releases that one and no
    // other; its pending WriteValues or ShouldPrint ends now.
    if (host)
        host->serviceDidTerminate();
    // Comes last, when the communication is stopped and the waits are woken, because observers may
    // let go of the host here. The host's deleter only schedules this controller's deletion, so
    // this method can still return normally.
    HXNotificationCenter::defaultCenter().postNotification(kJWRemotePDEServiceTerminatedNotification, host.get());
}
