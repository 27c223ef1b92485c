// Managed printing and the print administrator: whether an administrator manages this machine's
// printing (managed preferences are present), whether the user administers the scheduler, and an
// authorization that the scheduler itself grants or refuses.
#pragma once

#include "JWBase.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The print-administrator right the panel asks for before printing to a locked queue.
extern const QString kZNWPrintAdminRight; // "system.jobweaver"

// Printing is managed: the managed preferences (kRXBManagedPrefs) hold at least one entry.
bool ZNWIsPrintingManaged();

// The user administers the scheduler: the effective user is root, or the user (or one of the
// process's groups) belongs to one of the scheduler's system groups. The groups are the
// SystemGroup lines of the scheduler's cups-files.conf when it is readable (the file under
// $CUPS_SERVERROOT, else /etc/cups, for a scheduler on this machine), else "lpadmin", "sys" and
// "root". Reads local files only; cached for the process.
bool ZNWIsPrintAdmin();
// The system groups ZNWIsPrintAdmin uses.
QStringList ZNWCopySystemGroups();

// The printer last printed to becomes the user's default printer: the boolean preference
// "UseLastPrinterAsCurrentPrinter", the managed one before the user's; true when neither is set.
bool ZNWUseLastPrinterAsCurrentPrinter();

// Asks the scheduler in use for an administrator's authorization of the right by sending it an
// administrator-only request that changes nothing (a device listing limited to a scheme no backend
// has). The scheduler applies its own policy: local administrators pass on their credentials,
// others are asked for a password through the prompt, when one is installed. Blocks: call it on a
// worker thread only (it refuses, with kJWParamErr, on the main thread). kJWNoErr when granted,
// kJWCancelledErr when refused or cancelled, kJWServerErr when the scheduler cannot be reached.
JWStatus ZNWAuthorizePrintAdminSync(const QString &right = kZNWPrintAdminRight);

// The same on the global thread pool; completion(status) runs on the main thread, unless context
// (may be NULL) is destroyed first.
void ZNWAuthorizePrintAdmin(const QString &right, QObject *context,
                            std::function<void(JWStatus)> completion);

// The prompt asked for a password when the scheduler wants one: given the user name and the
// scheduler's resource, it answers the password, or a null QString to cancel. It is called on the
// worker thread of the authorization; a prompt that shows a dialog hands the question to the main
// thread itself. The password is handed to the scheduler only, never kept or logged. An empty
// function removes the prompt (then such requests are refused).
using ZNWPasswordPrompt = std::function<QString(const QString &user, const QString &resource)>;
void ZNWSetAuthorizationPrompt(ZNWPasswordPrompt prompt);

namespace znw {
// Whether a user of that name, with those group names, is in one of the system groups.
bool isSystemGroupMember(const QString &userName, const QStringList &userGroups,
                         const QStringList &systemGroups);
// The SystemGroup names of a cups-files.conf text (several lines and names add up); empty when
// none is given.
QStringList systemGroupsFromConfig(const QByteArray &configText);
} // namespace znw
