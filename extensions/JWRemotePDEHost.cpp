/*
 * Starts a remote pane service, has it load plug-in bundles and keeps one proxy for each panel the
 * service reports. loadRemotePDEHost has to connect first, because activatePlugin works through
 * the view controller made there and returns nothing without it. Work the service finishes later
 * is matched to its caller through a list of outstanding calls, each with a wait of its own. When
 * the service ends, those waits are woken and a flag keeps this host from connecting again. The
 * waits turn the event loop, so state read before one has to be checked again after it.
 */
#include "JWRemotePDEHost.h"

#include "JWPDEPlugInLoader.h"
#include "JWRemotePDE.h"
#include "JWRemotePDEHostViewController.h"
#include "JWRemotePDEProtocol.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWPrinter.h"
#include "platform/remoteview/HXRZRunLoopSemaphore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtEndian>

using namespace JWRemotePDEProtocol;

namespace {
QStringList &configuredFolders()
{
    static QStringList folders;
    return folders;
}

constexpr int kElfMachineX86_64 = 62;
constexpr int kElfMachineAArch64 = 183;
// activatePlugin refuses a bundle whose info dictionary lacks this key, since a missing value
// reads as false.
const QString kSandboxCompatibleKey = QStringLiteral("JWSandboxCompatiblePDEs");
} // namespace

void JWRemotePDEHost::ControllerDeleter::operator()(JWRemotePDEHostViewController *controller) const
{
    // The controller may be in the middle of reporting its service's end when its host goes.
    if (controller)
        controller->deleteLater();
}

JWRemotePDEHost::JWRemotePDEHost(std::shared_ptr<HXPrintInfo> printInfo) : m_printInfo(std::move(printInfo)) {}

JWRemotePDEHost::~JWRemotePDEHost()
{
    // The deleter only schedules the controller's deletion, so it outlives this host for a while.
    // Its observers and its link back are cut here so that it does no more work for a host that is
    // gone.
    if (m_remoteViewController) {
        m_remoteViewController->stopRemoteCommunication();
        m_remoteViewController->setRemotePDEHost(nullptr);
    }
}

JWRemotePDEHostViewController *JWRemotePDEHost::remoteViewController() const
{
    return m_remoteViewController.get();
}

QStringList JWRemotePDEHost::printerPlugInFolders()
{
    // Folders set by the program win over the environment, and the environment over the defaults.
    // Empty parts are skipped, so "/a::/b" gives two folders.
    if (!configuredFolders().isEmpty())
        return configuredFolders();
    const QString env = qEnvironmentVariable("FENDREL_PRINTER_PLUGINS");
    if (!env.isEmpty())
        return env.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/fendrel/Printers"),
            QStringLiteral("/usr/share/fendrel/Printers")};
}

void JWRemotePDEHost::setPrinterPlugInFolders(const QStringList &folders)
{
    configuredFolders() = folders;
}

int JWRemotePDEHost::elfMachineOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The machine field is the two bytes at offset 18, so 20 bytes are just enough; a shorter file
    // counts as no ELF file.
    const QByteArray header = file.read(20);
    // The literal is split because the E would otherwise be read as a further digit of the hex
    // escape.
    if (header.size() < 20 || !header.startsWith("\x7f" "ELF"))
        return 0;
    // Byte 5 gives the byte order of the file, not of this machine. The bytes B7 00 are 183
    // (64-bit ARM) in a little-endian file, but would be 46848 if read as big-endian.
    const bool little = header[5] == 1;
    const auto *machine = reinterpret_cast<const uchar *>(header.constData() + 18);
    return little ? qFromLittleEndian<quint16>(machine) : qFromBigEndian<quint16>(machine);
}

QString JWRemotePDEHost::serviceBundleIdentifierForBundle(const QString &bundlePath)
{
    HXBundle *bundle = JWPDEPlugInLoader::bundleAtPath(bundlePath, printerPlugInFolders());
    // A bundle that is not found or has no readable ELF header gives 0 and so ends up with the
    // default service.
    const int machine = bundle ? elfMachineOfFile(bundle->executablePath()) : 0;
    const bool armMachine = QSysInfo::currentCpuArchitecture() == QLatin1String("arm64");
    return machine == kElfMachineAArch64 && armMachine ? ServiceBundleIdentifierARM : ServiceBundleIdentifier;
}

JWRemotePDEHostViewController *JWRemotePDEHost::loadRemotePDEHost(const QString &serviceBundleIdentifier)
{
    // A connected controller is reused, and only the steps after this block run again. An attempt
    // that merely timed out leaves both conditions true, so the next call tries again and may wait
    // another 5 seconds.
    if (!m_remoteViewController && !m_serviceTerminated) {
        // The user's input is handled meanwhile: the panel this frame belongs to holds its end
        // back until no wait is in progress, and the pane checks it still exists afterwards.
        auto semaphore = HXRZRunLoopSemaphore::initWithMode(HXRZRunLoopSemaphore::DefaultMode);
        HXRemoteViewControllerParameters parameters;
        parameters.serviceViewControllerClassName = ServiceViewControllerClassName;
        parameters.serviceBundleIdentifier = serviceBundleIdentifier;
        // The service checks every bundle path against the same folders, given by us at its start.
        for (const QString &folder : printerPlugInFolders())
            parameters.serviceArguments << QStringLiteral("--plugin-folder") << folder;
        // The answer may come after this host is gone, so the callback holds it weakly. This needs
        // a host owned by a shared_ptr; otherwise the lock fails and each connection is thrown
        // away.
        std::weak_ptr<JWRemotePDEHost> weak = weak_from_this();
        auto answered = std::make_shared<bool>(false);
        HXRemoteViewController::requestViewController<JWRemotePDEHostViewController>(
            parameters, [weak, semaphore, answered](HXRemoteViewController *controller, const QString &) {
                auto self = weak.lock();
                auto *vc = static_cast<JWRemotePDEHostViewController *>(controller);
                if (!self || *answered) {
                    // Nobody waits any more: a late connection is ended rather than kept unused.
                    delete vc;
                    return;
                }
                // A failed connection arrives as null. It still signals below, so the caller
                // learns of it at once instead of sitting out the 5 seconds.
                if (vc) {
                    self->m_remoteViewController.reset(vc);
                    vc->setRemotePDEHost(self);
                }
                semaphore->signal();
            });
        semaphore->wait(5.0);
        *answered = true;
    }
    auto *vc = m_remoteViewController.get();
    if (!vc)
        return nullptr;
    m_remotePDEView = vc->view();
    // The print info goes in before the communication starts, because the controller's observers
    // compare each change with it and ignore changes while it has none.
    vc->setPrintInfo(m_printInfo);
    vc->startRemoteCommunication();
    return vc;
}

std::optional<bool> JWRemotePDEHost::isDriverlessQueue(const QString &printerID) const
{
    // The panel activates the panels of its current printer, whose queue it holds already: the
    // scheduler is not asked again (from the main thread) for what the panel knows.
    const auto current = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    if (current && current->jwPrinter() && current->printerID() == printerID)
        return JWPrinterIsWiskel(current->jwPrinter());
    JWRef<JWOpaquePrinter> printer(JWPrinterCreateFromPrinterID(printerID));
    // An unknown queue is kept apart from one that is not driverless: activatePlugin loads bundles
    // only for a definite false.
    if (!printer)
        return std::nullopt;
    return JWPrinterIsWiskel(printer.get());
}

std::vector<std::shared_ptr<JWRemotePDE>> JWRemotePDEHost::activatePlugin(const QString &bundlePath, const QString &printerID,
                                                                         QWidget *parentView)
{
    // Made before any check, so a failed activation leaves an empty list, while no list at all
    // means that none was tried since the last printer change.
    if (!m_loadedRemotePDEs)
        m_loadedRemotePDEs.emplace();
    auto *vc = m_remoteViewController.get();
    if (!vc)
        return {};
    // The one containment check: the path is resolved, links included, and must lie inside a
    // printer plug-in folder ("<Printers>/../x" does not).
    QString error;
    HXBundle *bundle = JWPDEPlugInLoader::bundleAtPath(bundlePath, printerPlugInFolders(), &error);
    if (!bundle) {
        qCWarning(lcFendrelExtensions).noquote() << "Could not load bundle" << bundlePath << ":" << error;
        return {};
    }
    if (!bundle->objectForInfoDictionaryKey(kSandboxCompatibleKey).toBool())
        return {};
    const std::optional<bool> driverless = isDriverlessQueue(printerID);
    if (!driverless)
        return {};
    // This also opens or shuts the controller's way to the service: it hands out no proxy while
    // the value is false. It must therefore be set before the message below.
    vc->setValidPDEPlugin(!*driverless);
    if (!vc->validPDEPlugin())
        return {};

    const auto reply = vc->sendMessageToRemote({{HostMessage, LoadPDEBundle}, {PDEBundlePath, bundle->bundlePath()},
                                                {PrinterID, printerID}});
    std::vector<std::shared_ptr<JWRemotePDE>> made;
    // The wait handled input: the view controller may have gone (service ended) meanwhile.
    if (!reply || m_remoteViewController.get() != vc || vc->serviceTerminated())
        return made;
    // A printer change handled during the wait resets the list, so it may have to be made anew
    // before the proxies are added.
    if (!m_loadedRemotePDEs)
        m_loadedRemotePDEs.emplace();
    auto self = shared_from_this();
    for (const QVariant &entry : reply->value(LoadedPDEs).toList()) {
        const QVariantMap e = entry.toMap();
        auto pde = std::make_shared<JWRemotePDE>(e.value(PDEID).toString(), e.value(PDETitle).toString(), parentView,
                                                 m_remotePDEView.data(), self, vc);
        made.push_back(pde);
        m_loadedRemotePDEs->push_back(pde);
    }
    return made;
}

std::shared_ptr<JWRemotePDE> JWRemotePDEHost::remotePDEWithID(const QString &pdeID) const
{
    if (!m_loadedRemotePDEs)
        return nullptr;
    // The first match wins: if two bundles report the same ID, the panel loaded earlier is
    // returned.
    for (const auto &pde : *m_loadedRemotePDEs)
        if (pde->pdeKind() == pdeID)
            return pde;
    return nullptr;
}

void JWRemotePDEHost::changePrinter(JWPrinter)
{
    // Proxies held elsewhere live on, but remotePDEWithID no longer finds them, so a late
    // AsyncMessageFinished for one of them is dropped.
    m_loadedRemotePDEs.reset();
}

std::optional<QVariantMap> JWRemotePDEHost::sendMessageToRemote(const QVariantMap &message)
{
    return m_remoteViewController ? m_remoteViewController->sendMessageToRemote(message) : std::nullopt;
}

std::shared_ptr<JWRemotePDEHost::AsyncCall> JWRemotePDEHost::beginAsyncCall(const QString &pdeID)
{
    auto call = std::make_shared<AsyncCall>();
    call->pdeID = pdeID;
    call->semaphore = HXRZRunLoopSemaphore::initWithMode(HXRZRunLoopSemaphore::DefaultMode);
    // Appending keeps the calls in the order they began, which finishAsyncCall relies on. Each
    // call stays listed until its caller passes it to endAsyncCall.
    m_asyncCalls.push_back(call);
    return call;
}

void JWRemotePDEHost::endAsyncCall(const std::shared_ptr<AsyncCall> &call)
{
    std::erase(m_asyncCalls, call);
}

bool JWRemotePDEHost::finishAsyncCall(const QString &pdeID, const QVariantMap &outcome)
{
    // A call that has its outcome may still be listed until its caller resumes, so it is skipped.
    // With two calls waiting for one panel, the first finish goes to the older call and the second
    // to the newer.
    for (const auto &call : m_asyncCalls)
        if (call->pdeID == pdeID && !call->outcome) {
            // The outcome is stored before the signal, so the woken caller finds it.
            call->outcome = outcome;
            call->semaphore->signal();
            return true;
        }
    return false;
}

void JWRemotePDEHost::wakeAsyncCalls()
{
    // The loop runs over a copy, so it stays valid even if a woken caller takes its call off the
    // list meanwhile.
    const auto calls = m_asyncCalls;
    for (const auto &call : calls)
        call->semaphore->signal();
}

void JWRemotePDEHost::serviceDidTerminate()
{
    // Set before the waits are woken, so that a resuming caller already sees the service as ended.
    m_serviceTerminated = true;
    wakeAsyncCalls();
}
