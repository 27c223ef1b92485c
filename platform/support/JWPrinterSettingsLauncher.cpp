/*
 * Finds an installed printer tool, starts it without blocking and, for the add-printer tool, works
 * out which queues appeared while it was open. It asks the scheduler for its queue names before
 * the tool opens and again after it ends, and posts a notification for each name found only in the
 * second list. The scheduler is asked on a worker, while the process and the notifications are
 * handled on the main thread. The settings tool takes a shorter path: it is found and started, and
 * nothing is compared.
 */
#include "JWPrinterSettingsLauncher.h"

#include "hx/HXDispatch.h"
#include "hx/HXDistributedNotificationCenter.h"
#include "hx/HXLog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <cups/cups.h>
#include <memory>
#include <optional>

const QString kJWAddPrinterTerminateNotification = QStringLiteral("com.zelto.print.addprinter.terminate");

namespace {

struct Candidate {
    const char *name;
    QStringList arguments;
};

// The order of the list is the order of preference. When no name is found, the tool returned is
// empty and its isValid() is false.
JWPrinterTool findFirst(const QList<Candidate> &candidates)
{
    for (const Candidate &c : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.name));
        if (!path.isEmpty())
            return {path, c.arguments};
    }
    return {};
}

// A null password tells CUPS to give up on authentication, so a scheduler that asks for one makes
// the request fail instead of prompting on a terminal.
const char *refusePassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr;
}

// The scheduler's queue names, asked on the calling (worker) thread; nullopt when it cannot be
// reached.
std::optional<QSet<QString>> queueNames()
{
    // CUPS keeps this callback per thread, so it is set on whichever worker makes the request.
    cupsSetPasswordCB2(refusePassword, nullptr);
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return std::nullopt;
    httpSetTimeout(http, 10.0, nullptr, nullptr);
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request, which leaves only the response to delete here.
    ipp_t *response = cupsDoRequest(http, request, "/");
    // Stays nullopt on other errors: an empty set in its place would make every existing queue
    // look newly added.
    std::optional<QSet<QString>> names;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        names.emplace();
        for (ipp_attribute_t *a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
             a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
            names->insert(QString::fromUtf8(ippGetString(a, 0, nullptr)));
    } else if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        names.emplace(); // a scheduler without queues
    }
    ippDelete(response);
    httpClose(http);
    return names;
}

// Starts the tool without waiting; onEnd runs on the main thread when it has ended (not when it
// could not be started, which is logged).
JWStatus startTool(const JWPrinterTool &tool, std::function<void()> onEnd)
{
    // The process must outlive this function, so the application is its parent until one of the
    // two handlers below releases it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(tool.program);
    process->setArguments(tool.arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, onEnd] {
        process->deleteLater();
        if (onEnd)
            onEnd();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            qCWarning(lcFendrelPlatform, "JWPrinterSettingsLauncher: cannot start %s",
                      qPrintable(process->program()));
            // A tool that failed to start never emits finished, so it is released here. Other
            // errors are left alone, since a crash is still followed by finished.
            process->deleteLater();
        }
    });
    process->start();
    // The start is asynchronous, so a failure shows up later in errorOccurred and not in this
    // result.
    return kJWNoErr;
}

} // namespace

JWPrinterTool JWFindPrinterTool(bool forAdding)
{
    if (forAdding)
        return findFirst({{"system-config-printer", {}},
                          {"kde-add-printer", {QStringLiteral("--add-printer")}},
                          {"gnome-control-center", {QStringLiteral("printers")}}});
    return findFirst({{"system-config-printer", {}},
                      {"gnome-control-center", {QStringLiteral("printers")}},
                      {"kcmshell6", {QStringLiteral("kcm_printer_manager")}},
                      {"kcmshell5", {QStringLiteral("kcm_printer_manager")}}});
}

JWStatus JWServerLaunchPrinterBrowser(int, int)
{
    const JWPrinterTool tool = JWFindPrinterTool(true);
    if (!tool.isValid())
        return kJWNotFoundErr;
    // The queues before the tool opens are asked on a worker, and the tool opens once they are
    // known, so that nothing it adds is missed; its end is compared with them.
    hxDispatchGlobal([tool] {
        const std::optional<QSet<QString>> before = queueNames();
        hxDispatchMain([tool, before] {
            startTool(tool, [before] {
                // Without a first list there is nothing to compare with: the tool has still been
                // opened, but nothing is announced.
                if (!before)
                    return;
                hxDispatchGlobal([before] {
                    const std::optional<QSet<QString>> after = queueNames();
                    if (!after)
                        return;
                    // With A and B before and A, B and C after, only C is left; a queue removed
                    // meanwhile adds nothing. The set has no fixed order, so the names are sorted
                    // before posting.
                    QStringList added = (*after - *before).values();
                    added.sort();
                    hxDispatchMain([added] {
                        for (const QString &id : added)
                            HXDistributedNotificationCenter::defaultCenter().postNotification(
                                kJWAddPrinterTerminateNotification, id);
                    });
                });
            });
        });
    });
    return kJWNoErr;
}

JWStatus RXBLaunchSpoolery(int, const char *, const char *)
{
    const JWPrinterTool tool = JWFindPrinterTool(false);
    if (!tool.isValid())
        return kJWNotFoundErr;
    return startTool(tool, {});
}

JWStatus RXBCreateAndLaunchPrinterProxy(JWPrinter printer, int)
{
    // The printer is only checked for null; the same settings tool opens whichever printer is
    // passed.
    if (!printer)
        return kJWParamErr;
    return RXBLaunchSpoolery(1, nullptr, nullptr);
}
