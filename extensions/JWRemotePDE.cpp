/*
 * Stands in for a panel that lives in a service process: panel operations become named messages
 * that carry the panel's id and go out through the controller. Most take their answer from the
 * immediate reply of send. Writing values and asking for consent to print go through sendAsync,
 * which registers a call with the host, sends the message and waits until asyncMessageFinished
 * delivers the outcome, the deadline passes or the service ends. This object can be destroyed
 * during such an exchange, so code that touches members afterwards first checks a weak copy of
 * m_alive.
 */
#include "JWRemotePDE.h"

#include "JWRemotePDEHost.h"
#include "JWRemotePDEProtocol.h"

#include "platform/remoteview/HXRZRunLoopSemaphore.h"
#include "platform/remoteview/HXRemoteView.h"

#include <QMetaObject>
#include <QTimer>

using namespace JWRemotePDEProtocol;

JWRemotePDE::JWRemotePDE(const QString &pdeID, const QString &pdeTitle, QWidget *parentView, QWidget *remotePDEView,
                         std::shared_ptr<JWRemotePDEHost> host, JWRemotePDEHostViewController *controller)
    : JWBasePDEPlugin(parentView), m_pdeID(pdeID), m_pdeTitle(pdeTitle), m_remotePDEHost(host), m_controller(controller)
{
    setPluginView(remotePDEView);
}

JWRemotePDE::~JWRemotePDE()
{
    // Expires the weak copies held by show, hide and sendAsync before the other members are torn
    // down.
    m_alive.reset();
}

QString JWRemotePDE::description() const
{
    return QStringLiteral("RemotePDE pdeID=%1").arg(m_pdeID);
}

std::optional<QVariantMap> JWRemotePDE::send(const QString &name, QVariantMap keys)
{
    if (!m_controller)
        return std::nullopt;
    // keys is this call's own copy. The name and the id replace entries a caller may have put
    // under the same keys.
    keys.insert(HostMessage, name);
    if (!m_pdeID.isNull())
        keys.insert(PDEID, m_pdeID);
    return m_controller->sendMessageToRemote(keys);
}

QStringList JWRemotePDE::getSupportedPPDOptionKeys()
{
    // The same string names the request and the key of its answer.
    const auto reply = send(SupportedPPDOptionKeys);
    return reply ? reply->value(SupportedPPDOptionKeys).toStringList() : QStringList();
}

int32_t JWRemotePDE::show()
{
    // Lives on the stack, so it can still be tested when this object is gone; no member may be
    // touched after send until it has been.
    const std::weak_ptr<bool> alive = m_alive;
    const auto reply = send(WillShow);
    if (alive.expired())
        return 0; // let go while the service was asked
    if (m_controller)
        m_controller->setShownPDEID(m_pdeID);
    if (reply && pluginView()) {
        const QSize size(int(reply->value(PDEWidth).toFloat()), int(reply->value(PDEHeight).toFloat()));
        // The service's size is held to 0 to 4096 on each axis: 5000 by -20 becomes 4096 by 0. A
        // missing width or height reads as 0.
        pluginView()->resize(size.boundedTo(QSize(4096, 4096)).expandedTo(QSize(0, 0)));
        if (auto *view = qobject_cast<HXRemoteView *>(pluginView()); view && reply->contains(PDEViewDescription))
            view->setViewDescription(reply->value(PDEViewDescription).toList());
    }
    JWBasePDEPlugin::show();
    // DidShow is queued so that it leaves after show has returned. The lambda holds a guarded
    // controller pointer and a copy of the id, never this, because the proxy may be gone by then.
    QPointer<JWRemotePDEHostViewController> controller = m_controller;
    const QString id = m_pdeID;
    QMetaObject::invokeMethod(
        controller ? static_cast<QObject *>(controller.data()) : nullptr,
        [controller, id] {
            if (controller)
                controller->sendMessageToRemote({{HostMessage, DidShow}, {PDEID, id}});
        },
        Qt::QueuedConnection);
    return 0;
}

int32_t JWRemotePDE::hide(bool force)
{
    const std::weak_ptr<bool> alive = m_alive;
    send(ShouldHide, {{ForceClose, force}});
    // The base touches the view and members, so it runs only if the proxy outlived the message.
    if (!alive.expired())
        JWBasePDEPlugin::hide(force);
    return 0;
}

std::optional<QVariantMap> JWRemotePDE::sendAsync(const QString &name)
{
    m_asyncReply.reset();
    auto host = remotePDEHost();
    if (!host || !m_controller || host->serviceTerminated())
        return std::nullopt;
    // This call's own wait: the service's finish for this panel ends it, its death ends all.
    const auto call = host->beginAsyncCall(m_pdeID);
    const std::weak_ptr<bool> alive = m_alive;
    QPointer<JWRemotePDEHostViewController> controller = m_controller;
    // The call is registered before the message leaves, so a finish that arrives during send
    // already finds it; the outcome is then set and the wait is skipped.
    send(name);
    const bool sent = controller && !controller->serviceTerminated();
    // A paused or refused connection sends nothing, so nothing will answer: no wait then. The
    // wait lets the user work the panel (Cancel included), so everything is checked after it.
    bool finished = call->outcome.has_value();
    if (!finished && sent && controller && !controller->communicationWithRemotePaused() && controller->validPDEPlugin()
        && !host->serviceTerminated()) {
        QTimer deadline; // ends the service even from inside a wait nested in this one
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, controller.data(), [controller, name] {
            if (controller)
                controller->serviceMissedDeadline(name);
        });
        // The timer fires a second before the semaphore gives up: with a deadline of N seconds it
        // acts at N and the wait ends at N + 1. The check after the wait covers a service that is
        // still not marked as ended.
        deadline.start(int(kJWRemotePDEAsyncDeadlineSeconds * 1000));
        finished = call->semaphore->wait(kJWRemotePDEAsyncDeadlineSeconds + 1) && call->outcome.has_value();
        if (!finished && controller && !host->serviceTerminated())
            controller->serviceMissedDeadline(name);
    }
    // Reached on every path after registration, and through the local host pointer, since this
    // object may no longer exist.
    host->endAsyncCall(call);
    if (alive.expired())
        return std::nullopt; // the proxy went while its call waited
    m_asyncReply.reset();
    return call->outcome;
}

int32_t JWRemotePDE::writeValuesToPrintSettings()
{
    const auto outcome = sendAsync(WriteValues);
    if (!outcome) {
        // A write the service never finished, because it died, did not happen: saying it did would
        // lose the user's values without a word.
        auto host = remotePDEHost();
        return (!host || host->serviceTerminated()) ? kJWPDEPanelFailure : 0;
    }
    const int32_t status = int32_t(outcome->value(ReplyOSStatusKey).toLongLong());
    // Settings are taken over only with status 0, so a write reported as failed changes nothing
    // here. A missing status reads as 0.
    if (status == 0 && outcome->contains(PrintSettingsDict))
        updatePrintSettingsWithDict(outcome->value(PrintSettingsDict).toMap());
    return status;
}

bool JWRemotePDE::allowedToDismiss()
{
    const auto outcome = sendAsync(ShouldPrint);
    // Consent is the fallback both for a call without an outcome and for an outcome without the
    // answer's key.
    return outcome ? outcome->value(ReplyBOOLKey, true).toBool() : true;
}

int32_t JWRemotePDE::readValuesFromPrintSettings()
{
    const auto reply = send(ReadValues);
    return reply ? int32_t(reply->value(ReplyOSStatusKey).toLongLong()) : 0;
}

QVariantMap JWRemotePDE::summaryInfo()
{
    const auto reply = send(SummaryInfo);
    return reply ? reply->value(SummaryInfo).toMap() : QVariantMap();
}

bool JWRemotePDE::showPDEPanelHelp()
{
    const auto reply = send(ShouldShowHelp);
    // The answer is inverted: a reply of false gives true here. No reply, or one without the key,
    // gives false.
    return reply && reply->contains(ReplyBOOLKey) ? !reply->value(ReplyBOOLKey).toBool() : false;
}

void JWRemotePDE::printWindowWillClose(bool closedWithoutPrinting)
{
    // The flag travels under the same key as hide's force flag; the message name tells the two
    // apart.
    send(PrintWindowWillClose, {{ForceClose, closedWithoutPrinting}});
}

void JWRemotePDE::PPDOptionKeyValueDidChange(const QString &option, const QString &choice)
{
    QVariantMap keys;
    // A choice is sent only together with its option. Null means absent, while an empty but
    // non-null string is still sent.
    if (!option.isNull()) {
        keys.insert(PPDOption, option);
        if (!choice.isNull())
            keys.insert(PPDChoice, choice);
    }
    // Qualified because inside this class the plain name finds the method, not the message name.
    send(JWRemotePDEProtocol::PPDOptionKeyValueDidChange, keys);
}

void JWRemotePDE::asyncMessageFinished(const QVariantMap &message)
{
    // A finish nobody waits for stays as this panel's last outcome.
    auto host = remotePDEHost();
    // The host is asked first, so a waiting sendAsync gets the message through its own call
    // record; m_asyncReply is cleared when the next one starts.
    if (!host || !host->finishAsyncCall(m_pdeID, message))
        m_asyncReply = message;
}
