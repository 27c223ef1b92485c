// Printers: the kind tests (driverless, fax, class, remote, direct-connect, favourite, allowed,
// locked) and the two-sided capability. All read what the scheduler reported for the queue;
// none of them opens the PPD unless it is open already (two-sided asks it).
#include "JWPrinterPrivate.h"

#include <QUrl>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace jwprinter;

static int printerType(JWPrinter printer)
{
    return attributeInt(printer, QStringLiteral("printer-type"), 0);
}

static QString deviceScheme(JWPrinter printer)
{
    const QString uri = attributeString(printer, QStringLiteral("device-uri"));
    return uri.section(u':', 0, 0).toLower();
}

// Driverless: a queue that CUPS built from the printer's own IPP description ("-m everywhere",
// or the driverless PPD generator of cups-filters) and that talks IPP to the device. CUPS gives
// such a queue the make and model "<model> - IPP Everywhere" (or "<model>, driverless, ..."),
// which is what the scheduler reports as printer-make-and-model; no other PPD carries it.
bool JWPrinterIsWiskel(JWPrinter printer)
{
    if (!printer || printer->generic || (printerType(printer) & CUPS_PRINTER_CLASS))
        return false;
    const QString scheme = deviceScheme(printer);
    if (scheme != QLatin1String("ipp") && scheme != QLatin1String("ipps"))
        return false;
    const QString mm = attributeString(printer, QStringLiteral("printer-make-and-model"));
    return mm.endsWith(QLatin1String(" - IPP Everywhere"), Qt::CaseInsensitive)
        || mm.contains(QLatin1String(", driverless"), Qt::CaseInsensitive);
}

// The scheduler marks queues whose PPD says *cupsFax True with the fax bit of printer-type;
// an open PPD is asked as well, for a queue the scheduler has not reloaded since.
bool JWPrinterIsFax(JWPrinter printer)
{
    if (!printer || printer->generic)
        return false;
    if (printerType(printer) & CUPS_PRINTER_FAX)
        return true;
    std::lock_guard lock(printer->mutex);
    if (printer->ppd) {
        ppd_attr_t *a = ppdFindAttr(printer->ppd, "cupsFax", nullptr);
        return a && a->value && !qstricmp(a->value, "true");
    }
    return false;
}

bool JWPrinterIsClass(JWPrinter printer)
{
    return printer && !printer->generic && (printerType(printer) & CUPS_PRINTER_CLASS);
}

bool JWPrinterIsRemote(JWPrinter printer)
{
    return printer && !printer->generic && (printerType(printer) & CUPS_PRINTER_REMOTE);
}

// Direct-connect: a local queue whose device hangs on this computer's own port (USB, parallel,
// serial, SCSI). A network device is never direct-connect, loopback included: an IPP address on
// 127.0.0.1 may as well be a printer shared by another program as a USB bridge.
bool JWPrinterIsDirectConnect(JWPrinter printer)
{
    if (!printer || printer->generic || (printerType(printer) & (CUPS_PRINTER_CLASS | CUPS_PRINTER_REMOTE)))
        return false;
    static const QStringList local = {QStringLiteral("usb"), QStringLiteral("parallel"),
                                      QStringLiteral("serial"), QStringLiteral("scsi")};
    return local.contains(deviceScheme(printer));
}

// Favourite: a queue the user keeps on this computer, i.e. every queue the scheduler lists
// except the temporary ones it makes by itself for a job to a discovered printer.
bool JWPrinterIsFavorite(JWPrinter printer)
{
    if (!printer || printer->generic)
        return false;
    if (attribute(printer, QStringLiteral("printer-is-temporary")).toBool())
        return false;
    return !(printerType(printer) & CUPS_PRINTER_DISCOVERED)
        || !(printerType(printer) & CUPS_PRINTER_REMOTE);
}

// Whether the user is `entry` of an allow/deny list: the user's name, or "@group" holding the
// user (as primary group or member).
static bool userMatches(const QString &entry, const QByteArray &user)
{
    if (entry.isEmpty())
        return false;
    if (!entry.startsWith(u'@'))
        return entry.toUtf8() == user;
    const QByteArray groupName = entry.mid(1).toUtf8();
    const struct group *gr = getgrnam(groupName.constData());
    if (!gr)
        return false;
    if (const struct passwd *pw = getpwnam(user.constData()); pw && pw->pw_gid == gr->gr_gid)
        return true;
    for (char **m = gr->gr_mem; m && *m; ++m)
        if (user == *m)
            return true;
    return false;
}

// Allowed: the scheduler's requesting-user-name-allowed list (when the queue has one) names
// the user, and its requesting-user-name-denied list does not.
bool JWPrinterIsAllowed(JWPrinter printer)
{
    if (!printer)
        return false;
    if (printer->generic)
        return true;
    const QByteArray user(cupsUser());
    const QStringList allowed = attributeStrings(printer, QStringLiteral("requesting-user-name-allowed"));
    if (!allowed.isEmpty() && !allowed.contains(QStringLiteral("all"))) {
        bool found = false;
        for (const QString &e : allowed)
            found = found || userMatches(e, user);
        if (!found)
            return false;
    }
    const QStringList denied = attributeStrings(printer, QStringLiteral("requesting-user-name-denied"));
    for (const QString &e : denied)
        if (e == QLatin1String("all") || userMatches(e, user))
            return false;
    return true;
}

// Locked: printing to the queue needs credentials the scheduler asks for: its printer-type
// carries the authenticated bit, or auth-info-required names anything but "none".
bool JWPrinterIsLocked(JWPrinter printer)
{
    if (!printer || printer->generic)
        return false;
    if (printerType(printer) & CUPS_PRINTER_AUTHENTICATED)
        return true;
    const QStringList auth = attributeStrings(printer, QStringLiteral("auth-info-required"));
    for (const QString &a : auth)
        if (!a.isEmpty() && a != QLatin1String("none"))
            return true;
    return false;
}

// Two-sided: the PPD offers a duplex option with a two-sided choice; a queue without a PPD
// answers from the scheduler's sides-supported.
JWStatus JWPrinterCanDuplex(JWPrinter printer, bool *outCanDuplex)
{
    if (!printer || !outCanDuplex)
        return kJWParamErr;
    *outCanDuplex = false;
    if (ppd_file_t *ppd = JWPrinterGetPPD(printer)) {
        for (const char *name : {"Duplex", "EFDuplex", "EFDuplexing", "KD03Duplex", "JCLDuplex"}) {
            ppd_option_t *option = ppdFindOption(ppd, name);
            if (!option)
                continue;
            for (int i = 0; i < option->num_choices; ++i) {
                const char *c = option->choices[i].choice;
                // A duplexer that is an installable option counts only when it is installed.
                if (qstricmp(c, "None") && qstricmp(c, "False") && qstricmp(c, "Off") &&
                    !ppdInstallableConflict(ppd, name, c))
                    *outCanDuplex = true;
            }
            return kJWNoErr;
        }
        return kJWNoErr;
    }
    if (printer->generic)
        return kJWNoErr;
    const QStringList sides = toStringList(JWPrinterGetPrinterValue(printer, QStringLiteral("sides-supported")));
    for (const QString &s : sides)
        if (s.startsWith(QLatin1String("two-sided")))
            *outCanDuplex = true;
    return kJWNoErr;
}
