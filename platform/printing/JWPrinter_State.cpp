// Printers: queue state (the state dictionary and its process-wide cache), resuming a stopped
// queue, and the user's default printer.
#include "JWPrinterPrivate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <chrono>
#include <pwd.h>
#include <unistd.h>
#include <mutex>

using namespace jwprinter;
using Clock = std::chrono::steady_clock;

namespace {

// How long a queue's recorded state answers state reads without asking the scheduler again:
// short on its own, longer while the monitor runs, since it forgets a queue's state as soon as
// the scheduler reports a change.
constexpr auto kStateFreshAlone = std::chrono::milliseconds(1500);
constexpr auto kStateFreshMonitored = std::chrono::seconds(30);
constexpr auto kServerDefaultFresh = std::chrono::seconds(3);

struct StateEntry {
    QVariantMap state;
    Clock::time_point at;
};

// The caches live on the heap and are never destroyed: list rebuilds run on worker threads that
// may still be finishing while the process exits, after static destructors have begun.
struct StateCache {
    std::mutex stateMutex;
    QHash<QString, StateEntry> states;
    // A reply asked for before its queue's state was last forgotten describes the queue as it was
    // before the change that made us forget (a resume, a monitor event): it must not be recorded.
    uint64_t generation = 0;
    QHash<QString, uint64_t> forgottenAt;
    uint64_t allForgottenAt = 0;
    std::mutex defaultMutex;
    QString serverDefault;
    Clock::time_point serverDefaultAt;
    bool serverDefaultKnown = false;
};

StateCache &cache()
{
    static StateCache *const instance = new StateCache;
    return *instance;
}

} // namespace

namespace jwprinter {

QVariantMap stateFromAttributes(const QVariantMap &attrs)
{
    QVariantMap state;
    state.insert(QStringLiteral("printer-state"),
                 attrs.value(QStringLiteral("printer-state"), int(IPP_PSTATE_IDLE)).toInt());
    QStringList reasons = toStringList(attrs.value(QStringLiteral("printer-state-reasons")));
    reasons.removeAll(QStringLiteral("none")); // "none" is IPP's way of saying the list is empty
    state.insert(QStringLiteral("printer-state-reasons"), reasons);
    state.insert(QStringLiteral("printer-state-message"),
                 attrs.value(QStringLiteral("printer-state-message")).toString());
    state.insert(QStringLiteral("printer-is-accepting-jobs"),
                 attrs.value(QStringLiteral("printer-is-accepting-jobs"), true).toBool());
    return state;
}

uint64_t queueStateGeneration()
{
    QMutexLocker lock(&cache().stateMutex);
    return cache().generation;
}

void recordQueueState(const QString &name, const QVariantMap &attributes, uint64_t askedAt)
{
    if (!attributes.contains(QStringLiteral("printer-state")))
        return;
    QMutexLocker lock(&cache().stateMutex);
    StateCache &c = cache();
    if (askedAt < qMax(c.forgottenAt.value(name), c.allForgottenAt))
        return; // stale: the queue changed after this reply was asked for
    c.states.insert(name, StateEntry{stateFromAttributes(attributes), Clock::now()});
}

// A forgotten state is kept as the last one known, marked stale: the next read off the main
// thread asks the scheduler, and the main thread answers with it until the fresh answer comes.
void forgetQueueState(const QString &name)
{
    QMutexLocker lock(&cache().stateMutex);
    StateCache &c = cache();
    c.forgottenAt.insert(name, ++c.generation);
    auto it = c.states.find(name);
    if (it != c.states.end())
        it->at = Clock::time_point();
}

void forgetAllQueueStates()
{
    QMutexLocker lock(&cache().stateMutex);
    StateCache &c = cache();
    c.allForgottenAt = ++c.generation;
    c.forgottenAt.clear();
    for (StateEntry &e : c.states)
        e.at = Clock::time_point();
}

void recordServerDefault(const QString &name)
{
    QMutexLocker lock(&cache().defaultMutex);
    cache().serverDefault = name;
    cache().serverDefaultAt = Clock::now();
    cache().serverDefaultKnown = true;
}

} // namespace jwprinter

// One refresh of a queue's state at a time, on a worker; announced when it differs from `shown`.
static void refreshStateInBackground(JWPrinter printer, const QVariantMap &shown)
{
    static std::mutex *const mutex = new std::mutex;
    static QSet<QString> *const inFlight = new QSet<QString>;
    {
        QMutexLocker lock(mutex);
        if (inFlight->contains(printer->id))
            return;
        inFlight->insert(printer->id);
    }
    JWRetain(printer);
    JWRunNetworkWork([printer, shown] {
        QVariantMap state;
        const JWStatus status = JWPrinterCopyState(printer, &state);
        {
            QMutexLocker lock(mutex);
            inFlight->remove(printer->id);
        }
        if (status == kJWNoErr && state != shown)
            announceQueueState(printer->id, state);
        JWRelease(printer);
    });
}

JWStatus JWPrinterCopyState(JWPrinter printer, QVariantMap *outState)
{
    if (!printer || !outState)
        return kJWParamErr;
    if (printer->generic) {
        *outState = stateFromAttributes(printer->attributes);
        return kJWNoErr;
    }
    bool known = false;
    {
        QMutexLocker lock(&cache().stateMutex);
        auto it = cache().states.constFind(printer->id);
        const auto limit = monitorRunning() ? kStateFreshMonitored : kStateFreshAlone;
        if (it != cache().states.cend()) {
            *outState = it->state;
            known = true;
            if (Clock::now() - it->at < limit)
                return kJWNoErr;
        }
    }
    // The main thread answers from what it knows and has the scheduler asked on a worker; a
    // state that changed is announced when the answer comes.
    if (onMainThread()) {
        refreshStateInBackground(printer, known ? *outState : QVariantMap());
        if (known)
            return kJWNoErr;
        if (attribute(printer, QStringLiteral("printer-state")).isValid()) {
            std::lock_guard lock(printer->mutex);
            *outState = stateFromAttributes(printer->attributes);
            return kJWNoErr;
        }
        return kJWServerErr;
    }
    static const char *const names[] = {"printer-name", "printer-state", "printer-state-reasons",
                                        "printer-state-message", "printer-is-accepting-jobs"};
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerURI(printer->id).constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof names / sizeof names[0]), nullptr, names);
    JWStatus status = kJWNoErr;
    const uint64_t askedAt = queueStateGeneration();
    ipp_t *response = schedulerRequest(request, "/", "JWPrinterCopyState", &status);
    if (!response) {
        if (status == kJWNotFoundErr)
            qCDebug(lcJWPrinter, "JWPrinterCopyState: %s is gone", qPrintable(printer->id));
        return status;
    }
    QVariantMap attrs;
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response))
        if (ippGetGroupTag(a) == IPP_TAG_PRINTER && ippGetName(a))
            attrs.insert(QString::fromUtf8(ippGetName(a)), ippAttributeValue(a));
    ippDelete(response);
    if (!attrs.contains(QStringLiteral("printer-state")))
        return kJWNotFoundErr;
    recordQueueState(printer->id, attrs, askedAt);
    *outState = stateFromAttributes(attrs);
    return kJWNoErr;
}

// Sends one printer operation (Resume-Printer, Accept-Jobs) for the queue.
static JWStatus printerOperation(ipp_op_t op, const QString &queue, const char *what)
{
    ipp_t *request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerURI(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/admin/", what, &status);
    ippDelete(response);
    return status;
}

JWStatus ZNWQueueResume(const QString &queueName)
{
    if (!isValidQueueName(queueName)) {
        qCWarning(lcJWPrinter, "ZNWQueueResume: not a queue name: %s", qPrintable(queueName));
        return kJWParamErr;
    }
    forgetQueueState(queueName);
    JWStatus status = printerOperation(IPP_OP_RESUME_PRINTER, queueName, "ZNWQueueResume");
    if (status != kJWNoErr)
        return status;
    // A queue stopped with cupsreject as well would still turn jobs away.
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerURI(queueName).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-is-accepting-jobs");
    ipp_t *response = schedulerRequest(request, "/", "ZNWQueueResume", &status);
    bool accepting = true;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            accepting = ippGetBoolean(a, 0);
        ippDelete(response);
    }
    if (!accepting)
        status = printerOperation(IPP_OP_CUPS_ACCEPT_JOBS, queueName, "ZNWQueueResume");
    forgetQueueState(queueName);
    // The state as it is now, so that the main thread's next read (which answers from what is
    // known) sees the resumed queue.
    JWRelease(JWPrinterCreateFromPrinterID(queueName));
    return status;
}

// ---- the default printer ----
//
// The user's default is the one `lpoptions -d` records: the "Default" line of the lpoptions
// file libcups writes for this user ($HOME/.cups/lpoptions), then the client ServerRoot's
// lpoptions, then the scheduler's own default; LPDEST and
// PRINTER in the environment come first, as for every libcups client. The files are read here
// rather than through cupsGetDests2, which on a local scheduler also browses the network for
// printers for a quarter of a second on every call.

static QString clientServerRoot()
{
    const QByteArray env = qgetenv("CUPS_SERVERROOT");
    return env.isEmpty() ? QStringLiteral("/etc/cups") : QFile::decodeName(env);
}

static QString homeFolder()
{
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    return QFile::decodeName(home);
}

// A program that runs on a printing system of its own while keeping the user's HOME (the demo)
// names the file that stands for the user's lpoptions there: libcups 2.4 has no setting for
// it, and its own file would get that system's queues as the user's default.
static QString lpoptionsOverride()
{
    return QFile::decodeName(qgetenv("FENDREL_USER_LPOPTIONS"));
}

// The lpoptions file libcups writes for this user (root included) first, then the
// ServerRoot one it reads besides.
static QStringList lpoptionsFiles()
{
    const QString system = clientServerRoot() + QStringLiteral("/lpoptions");
    if (const QString own = lpoptionsOverride(); !own.isEmpty())
        return {own, system};
    const QString home = homeFolder();
    if (home.isEmpty())
        return {system};
    return {home + QStringLiteral("/.cups/lpoptions"), system};
}

QString JWPrinterUserLpoptionsPath()
{
    return lpoptionsFiles().value(0);
}

struct LpoptionsLine {
    bool isDefault = false;
    QByteArray name;
    QByteArray instance;
    QByteArray options; // the rest of the line, as cupsParseOptions reads it
};

// The "Dest" and "Default" lines of an lpoptions file (missing file: none).
static QList<LpoptionsLine> readLpoptions(const QString &path)
{
    QList<LpoptionsLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray content = file.read(1 << 20);
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        const int sp = line.indexOf(' ');
        if (sp <= 0)
            continue;
        const QByteArray keyword = line.left(sp).toLower();
        if (keyword != "dest" && keyword != "default")
            continue;
        QByteArray rest = line.mid(sp + 1).trimmed();
        const int end = rest.indexOf(' ');
        QByteArray dest = end < 0 ? rest : rest.left(end);
        LpoptionsLine entry;
        entry.isDefault = keyword == "default";
        entry.options = end < 0 ? QByteArray() : rest.mid(end + 1).trimmed();
        const int slash = dest.indexOf('/');
        entry.name = slash < 0 ? dest : dest.left(slash);
        entry.instance = slash < 0 ? QByteArray() : dest.mid(slash + 1);
        if (!entry.name.isEmpty())
            lines.append(entry);
    }
    return lines;
}

static QString serverDefault()
{
    {
        QMutexLocker lock(&cache().defaultMutex);
        if (cache().serverDefaultKnown && Clock::now() - cache().serverDefaultAt < kServerDefaultFresh)
            return cache().serverDefault;
        // The main thread takes what the last list or default query saw, however old.
        if (onMainThread())
            return cache().serverDefault;
    }
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/", "ZNWCopyDefaultPrinterName", &status);
    QString name;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
            name = fromUtf8(ippGetString(a, 0, nullptr), "the default printer's name");
        ippDelete(response);
    }
    if (response || status == kJWNotFoundErr)
        recordServerDefault(name);
    return name;
}

// The destinations as cupsSetDests2 writes them: "Default" for the default, "Dest" for the others
// with options, each option as name=value (quoted where it has spaces or quotes).
static bool writeLpoptions(const QString &path, int count, const cups_dest_t *dests)
{
    QByteArray content;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &d = dests[i];
        if (!d.is_default && d.num_options == 0)
            continue;
        content += d.is_default ? "Default " : "Dest ";
        content += d.name;
        if (d.instance)
            content += QByteArray("/") + d.instance;
        for (int j = 0; j < d.num_options; ++j) {
            QByteArray value = d.options[j].value ? QByteArray(d.options[j].value) : QByteArray();
            if (value.contains(' ') || value.contains('"') || value.contains('\\'))
                value = '"' + value.replace('\\', "\\\\").replace('"', "\\\"") + '"';
            content += ' ' + QByteArray(d.options[j].name) + '=' + value;
        }
        content += '\n';
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        qCWarning(lcJWPrinter, "JWPrinterSetDefault: cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

QString ZNWCopyDefaultPrinterName()
{
    for (const char *var : {"LPDEST", "PRINTER"}) {
        QString value = QString::fromLocal8Bit(qgetenv(var)).section(u'/', 0, 0);
        if (!value.isEmpty() && !(qstrcmp(var, "PRINTER") == 0 && value == QLatin1String("lp")))
            return value;
    }
    for (const QString &path : lpoptionsFiles()) {
        for (const LpoptionsLine &line : readLpoptions(path)) {
            if (line.isDefault) {
                const QString name = QString::fromUtf8(line.name);
                if (isValidQueueName(name))
                    return name;
                qCWarning(lcJWPrinter, "ZNWCopyDefaultPrinterName: %s names no usable queue",
                          qPrintable(path));
            }
        }
    }
    const QString name = serverDefault();
    return name.isEmpty() ? QString() : name;
}

bool JWPrinterIsDefault(JWPrinter printer)
{
    if (!printer || printer->generic)
        return false;
    return ZNWCopyDefaultPrinterName() == printer->id;
}

JWStatus JWPrinterSetDefault(JWPrinter printer)
{
    if (!printer || printer->generic)
        return kJWParamErr;
    http_t *http = scheduler();
    if (!http)
        return kJWServerErr;
    // cupsSetDests2 rewrites the whole file from the list it is given: hand it every line the
    // file holds now, with their options, and move the default mark.
    const QString file = lpoptionsFiles().first();
    const QList<LpoptionsLine> lines = readLpoptions(file);
    const QByteArray target = printer->id.toUtf8();
    cups_dest_t *dests = nullptr;
    int count = 0;
    auto add = [&](const QByteArray &name, const QByteArray &instance) -> cups_dest_t * {
        const char *inst = instance.isEmpty() ? nullptr : instance.constData();
        count = cupsAddDest(name.constData(), inst, count, &dests);
        return cupsGetDest(name.constData(), inst, count, dests);
    };
    for (const LpoptionsLine &line : lines) {
        cups_dest_t *dest = add(line.name, line.instance);
        if (!dest)
            continue;
        cups_option_t *options = nullptr;
        const int n = cupsParseOptions(line.options.constData(), 0, &options);
        for (int i = 0; i < n; ++i)
            dest->num_options = cupsAddOption(options[i].name, options[i].value, dest->num_options,
                                              &dest->options);
        cupsFreeOptions(n, options);
    }
    add(target, QByteArray());
    for (int i = 0; i < count; ++i)
        dests[i].is_default = !dests[i].instance && target == dests[i].name;
    if (!lpoptionsOverride().isEmpty()) {
        // libcups would write into the user's HOME: the file is written here, as it writes it.
        const bool written = writeLpoptions(file, count, dests);
        cupsFreeDests(count, dests);
        return written ? kJWNoErr : kJWIOErr;
    }
    const int rc = cupsSetDests2(http, count, dests);
    cupsFreeDests(count, dests);
    if (rc != 0) {
        qCWarning(lcJWPrinter, "JWPrinterSetDefault: cannot write %s: %s", qPrintable(file),
                  cupsLastErrorString());
        return kJWIOErr;
    }
    return kJWNoErr;
}
