// Managed printing, the print-administrator test and the scheduler's own authorization.
#include "JWManagedPrinting.h"
#include "JWPreferences.h"
#include "JWStore.h"

#include "hx/HXDispatch.h"
#include "hx/HXLog.h"

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSet>

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

const QString kZNWPrintAdminRight = QStringLiteral("system.jobweaver");

namespace {

// A function-local static is built on first use, so the mutex is ready even for a call made while
// other globals are still being initialized.
std::mutex &promptMutex()
{
    static std::mutex m;
    return m;
}

// Read and replaced only with promptMutex() held; an empty function means that no prompt is
// installed.
ZNWPasswordPrompt &installedPrompt()
{
    static ZNWPasswordPrompt prompt;
    return prompt;
}

QString groupName(gid_t gid)
{
    std::vector<char> buf(16384);
    struct group gr {};
    struct group *res = nullptr;
    // A gid without a group entry gives return value 0 with res still null, so both are tested.
    // The name points into buf and has to be converted before this function returns.
    if (getgrgid_r(gid, &gr, buf.data(), buf.size(), &res) != 0 || !res)
        return {};
    return QString::fromLocal8Bit(res->gr_name);
}

// The names of the groups of the effective user and of this process.
QStringList userGroups(QString *userName)
{
    QSet<gid_t> gids;
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd *res = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res) {
        *userName = QString::fromLocal8Bit(res->pw_name);
        int n = 64;
        std::vector<gid_t> list(n);
        // When the list is too small, getgrouplist answers -1 and puts the needed size in n: for a
        // user in 90 groups the first call fails with n = 90, and the second fills a list resized
        // to 90.
        if (getgrouplist(res->pw_name, res->pw_gid, list.data(), &n) < 0) {
            list.resize(n);
            getgrouplist(res->pw_name, res->pw_gid, list.data(), &n);
        }
        // Both bounds matter: if the memberships grew between the two calls, n can again exceed
        // the size of the list.
        for (int i = 0; i < n && i < int(list.size()); ++i)
            gids.insert(list[i]);
    }
    // A size of 0 only asks for the count. The process's own groups can differ from the user
    // database, for example after a membership change since login, so both sources are merged; the
    // set drops duplicates.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> own(count);
        const int got = getgroups(count, own.data());
        for (int i = 0; i < got; ++i)
            gids.insert(own[i]);
    }
    // POSIX leaves open whether getgroups includes the effective group, so it is added explicitly.
    gids.insert(getegid());
    QStringList names;
    for (gid_t g : std::as_const(gids)) {
        const QString name = groupName(g);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// Whether libcups talks to a scheduler on this machine (its socket or the loopback address).
bool schedulerIsLocal()
{
    const QByteArray server(cupsServer());
    // A leading slash is the path of a domain socket. The colon in "localhost:" keeps a host whose
    // name merely begins with "localhost" from matching.
    return server.startsWith('/') || server == "localhost" || server.startsWith("localhost:")
           || server.startsWith("127.") || server.startsWith("[::1]") || server == "::1";
}

QStringList readSystemGroups()
{
    // The configuration files on this machine say nothing about a remote scheduler, so one of
    // those goes straight to the default names.
    if (schedulerIsLocal()) {
        QStringList candidates;
        const QString root = qEnvironmentVariable("CUPS_SERVERROOT");
        if (!root.isEmpty())
            candidates << root + QLatin1String("/cups-files.conf");
        candidates << QStringLiteral("/etc/cups/cups-files.conf");
        for (const QString &path : std::as_const(candidates)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // The first file that names a group wins and files are not merged; one without a
            // SystemGroup line falls through to the next candidate. At most 1 MiB is read.
            const QStringList groups = znw::systemGroupsFromConfig(f.read(1 << 20));
            if (!groups.isEmpty())
                return groups;
        }
    }
    return {QStringLiteral("lpadmin"), QStringLiteral("sys"), QStringLiteral("root")};
}

// Lives on the stack of one authorization and reaches the callback as its user data; asked counts
// the prompts across that whole request.
struct PromptContext {
    ZNWPasswordPrompt prompt;
    int asked = 0;
    QByteArray answer; // wiped after the request
};

// libcups' password callback: asks the installed prompt a few times at most, never a terminal.
const char *passwordCallback(const char *prompt, http_t *, const char *, const char *resource, void *userData)
{
    Q_UNUSED(prompt);
    auto *ctx = static_cast<PromptContext *>(userData);
    // A null return makes libcups give up authenticating. It is given when no context or prompt is
    // set, and on the fourth call, after three passwords have been asked for.
    if (!ctx || !ctx->prompt || ctx->asked >= 3)
        return nullptr;
    ++ctx->asked;
    const QString password = ctx->prompt(QString::fromUtf8(cupsUser()), QString::fromUtf8(resource ? resource : ""));
    // Only a null string cancels; an empty but non-null password is passed on as an answer.
    if (password.isNull())
        return nullptr;
    if (!ctx->answer.isEmpty())
        std::memset(ctx->answer.data(), 0, size_t(ctx->answer.size()));
    // libcups reads the returned pointer after this function has ended, so the bytes must belong
    // to the context and not to a local.
    ctx->answer = password.toUtf8();
    return ctx->answer.constData();
}

} // namespace

namespace znw {

// Decided by group names alone, compared exactly and with case; an empty list on either side gives
// false.
bool isSystemGroupMember(const QString &userName, const QStringList &userGroupNames, const QStringList &systemGroups)
{
    Q_UNUSED(userName);
    for (const QString &g : systemGroups) {
        if (userGroupNames.contains(g))
            return true;
    }
    return false;
}

QStringList systemGroupsFromConfig(const QByteArray &configText)
{
    QStringList groups;
    for (const QByteArray &rawLine : configText.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() turns tabs and runs of spaces into single spaces, so the split yields no
        // empty words. "SystemGroup sys root" followed by "systemgroup lpadmin sys" gives sys,
        // root, lpadmin: the keyword ignores case, and repeated names are kept once, in order of
        // appearance.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.isEmpty() || qstricmp(words.first().constData(), "SystemGroup") != 0)
            continue;
        for (int i = 1; i < words.size(); ++i) {
            const QString g = QString::fromUtf8(words.at(i));
            if (!g.isEmpty() && !groups.contains(g))
                groups.append(g);
        }
    }
    return groups;
}

} // namespace znw

bool ZNWIsPrintingManaged()
{
    const QVariant v = JWStore::read(JWStore::managedPath(kRXBPreferencesStoreName));
    // A missing store, a value that is not a map and an empty map all count as unmanaged.
    return v.metaType().id() == QMetaType::QVariantMap && !v.toMap().isEmpty();
}

QStringList ZNWCopySystemGroups()
{
    // Worked out once per process, so an edit to the scheduler's configuration is seen only after
    // a restart.
    static QStringList groups;
    static std::once_flag once;
    std::call_once(once, [] { groups = readSystemGroups(); });
    return groups;
}

bool ZNWIsPrintAdmin()
{
    static bool admin = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // Root needs no group lookup. Otherwise the nested ZNWCopySystemGroups() call uses its own
        // once_flag, so it cannot deadlock with this one.
        if (geteuid() == 0) {
            admin = true;
            return;
        }
        QString user;
        const QStringList groups = userGroups(&user);
        admin = znw::isSystemGroupMember(user, groups, ZNWCopySystemGroups());
    });
    return admin;
}

bool ZNWUseLastPrinterAsCurrentPrinter()
{
    const QString key = QStringLiteral("UseLastPrinterAsCurrentPrinter");
    QVariant v = RXBCopyBooleanPrintingPref(key, kRXBManagedPrefs);
    // An invalid variant means unset, which differs from false: a managed false still overrides a
    // user's true.
    if (!v.isValid())
        v = RXBCopyBooleanPrintingPref(key, kRXBUserPrefs);
    return v.isValid() ? v.toBool() : true;
}

JWStatus ZNWAuthorizePrintAdminSync(const QString &right)
{
    if (hxIsMainThread()) {
        qCWarning(lcFendrelPlatform, "%s: asked on the main thread; refused", HX_METHOD);
        return kJWParamErr;
    }
    PromptContext ctx;
    {
        QMutexLocker lock(&promptMutex());
        // The prompt is copied so that the lock is not held while it runs; it may wait long for
        // the user, and ZNWSetAuthorizationPrompt must not block meanwhile.
        ctx.prompt = installedPrompt();
    }
    // The callback is libcups' per-thread setting; ours never falls back to a terminal prompt.
    cupsSetPasswordCB2(passwordCallback, &ctx);

    // A blocking connection with a 30000 ms connect limit. If it fails, result keeps its initial
    // kJWServerErr.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    JWStatus result = kJWServerErr;
    if (http) {
        ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_DEVICES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        // No backend has this scheme, so the scheduler runs none: the request only tests the policy.
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "include-schemes", nullptr, "fendrel-authorization-check");
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "timeout", 1);
        // cupsDoRequest frees the request itself, so only the response is deleted below. The
        // status is fetched at once, before another libcups call can replace it.
        ipp_t *response = cupsDoRequest(http, request, "/");
        const ipp_status_t status = cupsLastError();
        ippDelete(response);
        httpClose(http);
        switch (status) {
        case IPP_STATUS_OK:
        case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
        case IPP_STATUS_OK_CONFLICTING:
        case IPP_STATUS_ERROR_NOT_FOUND: // listed nothing, which is all that was asked
            result = kJWNoErr;
            break;
        // A refusal by policy and a prompt cancelled by the user give the same result; callers
        // cannot tell them apart.
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        case IPP_STATUS_ERROR_CUPS_ACCOUNT_AUTHORIZATION_FAILED:
            result = kJWCancelledErr;
            break;
        default:
            qCWarning(lcFendrelPlatform, "%s: the scheduler answered %s for %s", HX_METHOD,
                      ippErrorString(status), qPrintable(right));
            result = kJWServerErr;
            break;
        }
    }
    // ctx is about to go out of scope. With null user data the callback answers null, so later
    // requests on this pooled thread neither touch the dead context nor fall back to a terminal.
    cupsSetPasswordCB2(passwordCallback, nullptr);
    if (!ctx.answer.isEmpty())
        std::memset(ctx.answer.data(), 0, size_t(ctx.answer.size()));
    return result;
}

void ZNWAuthorizePrintAdmin(const QString &right, QObject *context, std::function<void(JWStatus)> completion)
{
    // A QPointer is null both for no context and for a destroyed one; this flag keeps them apart,
    // so a caller that passed none still gets its completion.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    hxDispatchGlobal([right, guard, hasContext, completion = std::move(completion)]() {
        const JWStatus st = ZNWAuthorizePrintAdminSync(right);
        // The context is looked at on the main thread only, where it is destroyed.
        hxDispatchMain([guard, hasContext, st, completion]() {
            if ((hasContext && !guard) || !completion)
                return;
            completion(st);
        });
    });
}

void ZNWSetAuthorizationPrompt(ZNWPasswordPrompt prompt)
{
    QMutexLocker lock(&promptMutex());
    installedPrompt() = std::move(prompt);
}
