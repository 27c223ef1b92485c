// Print settings: a print-settings ticket with identity. Every job option lives here under its
// key ("com.zelto.print.PrintSettings.JWCopies", PPD main keywords such as "Duplex", IPP names such
// as "job-password").
//
// Each value set through these calls (JWPrintSettingsSetValue and the typed setters) posts, on
// HXNotificationCenter::defaultCenter() and on the calling thread, the notification
// kJWPrintSettingsSetValueNotification ("JWPrintSettingsSetValue") with the print settings as
// object and the user info {"PrintSettingsKey": key, "PrintSettingsValue": value} (the value
// absent for a removal). Writes straight into the ticket (JWTicketSetItem) post nothing.
#pragma once

#include "JWTicket.h"
#include <QString>
#include <QVariant>

extern const QString kJWPrintSettingsSetValueNotification; // "JWPrintSettingsSetValue"
extern const QString kJWPrintSettingsKeyKey;               // "PrintSettingsKey"
extern const QString kJWPrintSettingsValueKey;             // "PrintSettingsValue"

// Keys of the print settings this library reads and writes itself.
extern const QString kJWPrintSettingsCopiesKey;        // "com.zelto.print.PrintSettings.JWCopies"
extern const QString kJWPrintSettingsCollateKey;       // "com.zelto.print.PrintSettings.JWCopyCollate"
extern const QString kJWPrintSettingsDuplexKey;        // "com.zelto.print.PrintSettings.JWDuplexing"
extern const QString kJWPrintSettingsFirstPageKey;     // "com.zelto.print.PrintSettings.JWFirstPage"
extern const QString kJWPrintSettingsLastPageKey;      // "com.zelto.print.PrintSettings.JWLastPage"
extern const QString kJWPrintSettingsPageRangeKey;     // "com.zelto.print.PrintSettings.JWPageRange"
extern const QString kJWPrintSettingsJobNameKey;       // "com.zelto.print.JobInfo.JWJobName"
extern const QString kJWPrintSettingsDestinationTypeKey; // "com.zelto.print.PrintSettings.JWDestinationType"
extern const QString kJWPrintSettingsOutputFilenameKey;  // "com.zelto.print.PrintSettings.JWOutputFilename"
extern const QString kJWPrintSettingsSpoolFormatKey;   // "com.zelto.print.DocumentTicket.JWSpoolFormat"
extern const QString kJWPrintSettingsSelectionOnlyKey; // "com.zelto.print.PrintSettings.JWPrintSelectionOnly"

// Two-sided modes (JWDuplexMode): stored as a number under kJWPrintSettingsDuplexKey.
enum JWDuplexMode : uint32_t {
    kJWDuplexNone = 1,          // one-sided
    kJWDuplexNoTumble = 2,      // two-sided, long-edge binding
    kJWDuplexTumble = 3,        // two-sided, short-edge binding
    kJWSimplexTumble = 4,       // one-sided, tumbled
};

// The last page value that means "to the end of the document".
constexpr uint32_t kJWPrintSettingsLastPageAll = 0x7fffffff;

// A new, empty print-settings ticket (only its type is set).
JWStatus JWPrintSettingsCreate(JWPrintSettings *outSettings);
// A new print-settings object with a deep copy of the ticket.
JWStatus JWPrintSettingsCopy(JWPrintSettings settings, JWPrintSettings *outCopy);
// Replaces dest's contents with a deep copy of source's (both stay the objects they were).
JWStatus JWPrintSettingsCopyInto(JWPrintSettings source, JWPrintSettings dest);
// New print settings from a dictionary of JWTicketCreateDict's form.
JWStatus JWPrintSettingsCreateWithDictionary(const QVariantMap &dict, JWPrintSettings *outSettings);
// The underlying ticket, borrowed.
JWTicketRef JWPrintSettingsGetTicket(JWPrintSettings settings);

// kJWNotFoundErr for a missing key.
JWStatus JWPrintSettingsGetValue(JWPrintSettings settings, const QString &key, QVariant *outValue);
// An invalid value removes the key. Locked items refuse unlocked writes (kJWItemLockedErr).
JWStatus JWPrintSettingsSetValue(JWPrintSettings settings, const QString &key, const QVariant &value,
                                 bool locked);

// Typed values. A getter answers kJWNotFoundErr (and leaves *out untouched) when the value is
// missing or of an unusable kind; callers then use their own default.
JWStatus JWGetCopies(JWPrintSettings settings, uint32_t *outCopies);
JWStatus JWSetCopies(JWPrintSettings settings, uint32_t copies, bool locked);
JWStatus JWGetCollate(JWPrintSettings settings, bool *outCollate);
JWStatus JWSetCollate(JWPrintSettings settings, bool collate, bool locked);
// Modes outside 1..4 are refused (kJWParamErr) and read as missing.
JWStatus JWGetDuplex(JWPrintSettings settings, uint32_t *outMode);
JWStatus JWSetDuplex(JWPrintSettings settings, uint32_t mode, bool locked);
JWStatus JWGetFirstPage(JWPrintSettings settings, uint32_t *outFirst);
JWStatus JWSetFirstPage(JWPrintSettings settings, uint32_t first, bool locked);
JWStatus JWGetLastPage(JWPrintSettings settings, uint32_t *outLast);
JWStatus JWSetLastPage(JWPrintSettings settings, uint32_t last, bool locked);
JWStatus JWPrintSettingsGetJobName(JWPrintSettings settings, QString *outName);
// An empty name removes it.
JWStatus JWPrintSettingsSetJobName(JWPrintSettings settings, const QString &name);

// The settings as a property list (JWTicketCreateDict of the ticket).
JWStatus JWPrintSettingsCreateDict(JWPrintSettings settings, QVariantMap *outDict);
