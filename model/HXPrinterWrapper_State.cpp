// The printer's state: IPP state reasons and their texts, the error text of the pop-up and the
// state row, the offline, stopped and error tests, resuming a stopped queue and the permission
// to print.
#include "HXPrinterWrapper.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/printing/JWManagedPrinting.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"

#include <cups/ppd.h>

namespace {

// The printing-support library's proxy plug-in bundle, whose "State" table names IPP reasons.
const QString kJWProxyBundleIdentifier = QStringLiteral("com.zelto.print.Varrow.JWProxy");
const QString kOfflineReport = QStringLiteral("offline-report");
// IPP's printer-state is a number: 3 is idle, 4 processing, 5 stopped.
constexpr int kIPPStatePrinterStopped = 5;

// The single space is the tables' mark for a deliberate silence, so it counts as no text, just
// like an empty string.
bool isText(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String(" ");
}

// The "State" table's entry for the reason keyword: the whole keyword first, then the keyword
// without its "-error", "-report" or "-warning"; none when the table has neither. An entry of " "
// says there is deliberately no text.
std::optional<QString> stateTableEntry(const HXBundle *bundle, const QString &reason)
{
    // For "media-empty-error" the keys are that keyword and then "media-empty". A keyword without
    // one of the suffixes is looked up only as it stands.
    QStringList keys{reason};
    for (const char *suffix : {"-error", "-report", "-warning"})
        if (reason.endsWith(QLatin1String(suffix)))
            keys << reason.chopped(int(qstrlen(suffix)));
    for (const QString &key : keys) {
        const QString text = bundle->localizedString(key, QStringLiteral("State"));
        // A lookup that gives back the key itself is taken to mean that the table has no such
        // entry.
        if (text != key)
            return text;
    }
    return std::nullopt;
}

} // namespace

// The scheduler's answer is kept, so later calls do not ask again. A failed call, or a state
// without the attribute, leaves the cache unset: this call returns an empty list and the next one
// tries again.
QStringList HXPrinterWrapper::printerStateReasons()
{
    if (!m_printerStateReasons && m_jwPrinter) {
        QVariantMap state;
        if (JWPrinterCopyState(m_jwPrinter, &state) == kJWNoErr) {
            const QVariant reasons = state.value(QStringLiteral("printer-state-reasons"));
            if (reasons.isValid())
                m_printerStateReasons = reasons.toStringList();
            // Null means "not worked out yet" to printerErrorString, so a text made from earlier
            // reasons is not shown with the new state.
            m_printerErrorString = QString();
        }
    }
    return m_printerStateReasons.value_or(QStringList());
}

// Passing no value drops the cached reasons, and the next printerStateReasons asks the scheduler
// again; an empty list is kept as a real answer.
void HXPrinterWrapper::setPrinterStateReasons(const std::optional<QStringList> &reasons)
{
    m_printerStateReasons = reasons;
    didChangeValueForKey(QStringLiteral("printerStateReasons"));
}

// Each reason is looked up in the queue's PPD first, then in the tables in order. Reasons that end
// without a text are dropped, so the result can be shorter than the reasons and must not be paired
// with them by index.
QStringList HXPrinterWrapper::localizedPrinterStateReasons()
{
    if (m_localizedPrinterStateReasons)
        return *m_localizedPrinterStateReasons;
    ppd_file_t *ppd = m_jwPrinter ? JWPrinterGetPPD(m_jwPrinter) : nullptr;
    // The proxy plug-in's table where one is installed, then the texts the library ships.
    QList<const HXBundle *> tables;
    for (const HXBundle *b : {static_cast<const HXBundle *>(HXBundle::bundleWithIdentifier(kJWProxyBundleIdentifier)),
                              static_cast<const HXBundle *>(FendrelBundle())})
        if (b)
            tables << b;
    QStringList texts;
    for (const QString &reason : printerStateReasons()) {
        if (reason.isEmpty())
            continue;
        QString text;
        if (ppd) {
            char buffer[2048];
            // The null scheme asks CUPS for plain text and not for a link to help; a null result
            // means that the PPD has nothing for this reason.
            if (ppdLocalizeIPPReason(ppd, reason.toUtf8().constData(), nullptr, buffer, sizeof buffer))
                text = QString::fromUtf8(buffer);
        }
        for (const HXBundle *table : tables) {
            if (isText(text))
                break;
            if (const auto entry = stateTableEntry(table, reason)) {
                text = *entry;
                // The first table with an entry ends the search even if the entry is the single
                // space. Otherwise the library's table would supply a text where the plug-in asked
                // for none.
                break;
            }
        }
        if (isText(text))
            texts.append(text);
    }
    m_localizedPrinterStateReasons = texts;
    return texts;
}

void HXPrinterWrapper::setLocalizedPrinterStateReasons(const std::optional<QStringList> &texts)
{
    m_localizedPrinterStateReasons = texts;
}

// The suffix carries the severity: "media-low-warning" counts, "offline-report" does not, nor does
// a keyword with no suffix. Those starting with "cups-ipp-" are skipped before their suffix is
// looked at, even when it is "-error".
bool HXPrinterWrapper::hasError()
{
    for (const QString &reason : printerStateReasons()) {
        if (reason.endsWith(QLatin1String("-report")) || reason.startsWith(QLatin1String("cups-ipp-")))
            continue;
        if (reason.endsWith(QLatin1String("-warning")) || reason.endsWith(QLatin1String("-error")))
            return true;
    }
    return false;
}

bool HXPrinterWrapper::isOffline()
{
    return printerStateReasons().contains(kOfflineReport);
}

// Asks for the state on each call, unlike the cached reasons, so a queue stopped or resumed
// meanwhile is seen at once. A state that cannot be read counts as not stopped.
bool HXPrinterWrapper::isStopped() const
{
    if (!m_jwPrinter)
        return false;
    QVariantMap state;
    if (JWPrinterCopyState(m_jwPrinter, &state) != kJWNoErr)
        return false;
    return state.value(QStringLiteral("printer-state")).toInt() == kIPPStatePrinterStopped;
}

QString HXPrinterWrapper::printerErrorString()
{
    if (!m_printerErrorString.isNull())
        return m_printerErrorString;
    // Starts empty but not null, so that "nothing to report" can be cached as well; a null text
    // would be worked out again on each call.
    QString text(QLatin1String(""));
    // Being offline hides everything else: neither the stopped text nor the reasons are added.
    if (isOffline()) {
        text = jwGetLocalizedString(QStringLiteral("The printer is offline."));
    } else {
        if (isStopped())
            text += jwGetLocalizedString(QStringLiteral("The printer is stopped."));
        // Only decides whether reasons are shown at all. Once one of them is a warning or an
        // error, the texts of all reasons are added, those of reports included.
        if (hasError()) {
            for (const QString &reason : localizedPrinterStateReasons()) {
                if (!text.isEmpty())
                    text += QLatin1String(", ");
                text += reason;
            }
        }
    }
    m_printerErrorString = text;
    return text;
}

// A null text makes the next printerErrorString work it out again; any other text, even an empty
// one, is returned as it is.
void HXPrinterWrapper::setPrinterErrorString(const QString &text)
{
    m_printerErrorString = text;
}

// The completion, if given, is handed to the main thread on success and failure alike. The worker
// gets a copy of the queue's name and no pointer to the wrapper, which may go away while the
// scheduler is busy.
void HXPrinterWrapper::resumePrinterQueue(std::function<void(JWStatus)> completion)
{
    const QString queue = printerID();
    if (!m_jwPrinter || queue.isEmpty()) {
        qCWarning(lcFendrelModel, "%s: there is no queue to resume", HX_METHOD);
        if (completion)
            hxDispatchMain([completion] { completion(kJWParamErr); });
        return;
    }
    // The scheduler may take its time (or ask for credentials): never on the main thread.
    JWRunNetworkWork([queue, completion] {
        const JWStatus status = ZNWQueueResume(queue);
        hxDispatchMain([queue, status, completion] {
            if (status != kJWNoErr)
                qCWarning(lcFendrelModel, "HXPrinterWrapper::resumePrinterQueue: cannot resume %s (status %d)",
                          qPrintable(queue), int(status));
            if (completion)
                completion(status);
        });
    });
}

// The preference counts only where printing is managed; a missing value means no administrator is
// needed.
bool HXPrinterWrapper::requireAdminToPrintLocally() const
{
    if (!ZNWIsPrintingManaged())
        return false;
    const QVariant value = RXBCopyBooleanPrintingPref(QStringLiteral("RequireAdminToPrintLocally"), kRXBManagedPrefs);
    return value.isValid() && value.toBool();
}

void HXPrinterWrapper::permissionToPrint(std::function<void(bool)> completion)
{
    // The generic printer is answered with no, whatever the authorization says: a granted right is
    // combined with this answer and cannot turn it into yes.
    const bool answer = !isGeneric();
    // A locked printer always needs an administrator; a directly connected one only when the
    // managed preference asks for it.
    const bool needsAdmin = isLocked() || (requireAdminToPrintLocally() && m_jwPrinter &&
                                           JWPrinterIsDirectConnect(m_jwPrinter));
    if (!needsAdmin) {
        // Without authorization the completion runs before this method returns, so callers must be
        // ready for the answer at once.
        if (completion)
            completion(answer);
        return;
    }
    ZNWAuthorizePrintAdmin(kZNWPrintAdminRight, nullptr, [answer, completion](JWStatus status) {
        if (status != kJWNoErr)
            qCWarning(lcFendrelModel, "HXPrinterWrapper::permissionToPrint: authorization refused (status %d)",
                      int(status));
        if (completion)
            completion(status == kJWNoErr && answer);
    });
}

// Returns a list in which "offline-report" agrees with the flag and leaves the wrapper's cached
// reasons alone. For offline, a list of "media-low-warning" gains the keyword at its end; one that
// already has it is returned unchanged, so it is not added twice.
QStringList HXPrinterWrapper::updateOfflineOnlinePrinterStateReasons(bool offline, const QStringList &reasons)
{
    const bool present = reasons.contains(kOfflineReport);
    if (offline && !present)
        return QStringList(reasons) << kOfflineReport;
    if (!offline && present) {
        QStringList copy = reasons;
        // Takes out each occurrence, should the keyword have been listed more than once.
        copy.removeAll(kOfflineReport);
        return copy;
    }
    return reasons;
}
