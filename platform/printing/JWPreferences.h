// Printing preferences: small values the printing system keeps for the user (last used settings,
// presets, the saved account ID, "SavedDuplexState", ...) and the managed ones an administrator
// sets for every user.
//
// Scopes: kRXBUserPrefs (0) is the user's file, $XDG_CONFIG_HOME/fendrel/printing-preferences.json;
// kRXBManagedPrefs (3) is the administrator's, JWStore::managedPath("printing-preferences.json"),
// read-only here. Preset preferences live in $XDG_CONFIG_HOME/fendrel/printing-presets.json:
//   {"version": 1, "global": {name: value}, "printers": {printer identifier: {name: value}}}
// Every write is a locked read-modify-write of the one entry (JWStore), so two applications saving
// at once lose neither change. A damaged file reads as empty (logged) and is replaced only by the
// next write.
//
// The Copy calls answer a new value the caller owns, an invalid QVariant when the preference is
// missing or of another kind (a number is not a boolean; "true"/"false" texts are).
#pragma once

#include "JWTypes.h"
#include <QVariant>
#include <functional>

enum : int {
    kRXBUserPrefs = 0,
    kRXBManagedPrefs = 3,
};

extern const QString kRXBPreferencesStoreName;       // "printing-preferences.json"
extern const QString kRXBPresetPreferencesStoreName; // "printing-presets.json"

QVariant RXBCopyBooleanPrintingPref(const QString &key, int scope = kRXBUserPrefs);    // bool
QVariant RXBCopyNumberPrintingPref(const QString &key, int scope = kRXBUserPrefs);     // qlonglong or double
QVariant RXBCopyStringPrintingPref(const QString &key, int scope = kRXBUserPrefs);     // QString
QVariant RXBCopyArrayPrintingPref(const QString &key, int scope = kRXBUserPrefs);      // QVariantList
QVariant RXBCopyDictionaryPrintingPref(const QString &key, int scope = kRXBUserPrefs); // QVariantMap
// The value as stored, whatever its kind.
QVariant RXBCopyPrintingPref(const QString &key, int scope = kRXBUserPrefs);

// Stores a property-list value (bool, number, string, data, date, list, map); an invalid value
// removes the key. Scope 3 answers kJWPermissionErr; kJWIOErr when the file cannot be written.
JWStatus RXBSetPrintingPref(const QString &key, const QVariant &value, int scope = kRXBUserPrefs);

// Preset preferences, for all printers (perPrinter false, printer ignored) or for one printer
// (perPrinter true: the printer's identifier names its entry; a NULL printer has none).
QVariant RXBCopyDictionaryPresetPrintingPref(bool perPrinter, const QString &name, JWPrinter printer);
QVariant RXBCopyArrayPresetPrintingPref(bool perPrinter, const QString &name, JWPrinter printer);
QVariant RXBCopyStringPresetPrintingPref(bool perPrinter, const QString &name, JWPrinter printer);
// An invalid value deletes the preference. kJWParamErr for a per-printer write without printer.
JWStatus RXBSetPresetPrintingPref(bool perPrinter, const QString &name, const QVariant &value,
                                  JWPrinter printer);
// Changes one preset preference by an edit of its value as stored when the write runs (invalid:
// missing; leaving it invalid deletes it), so what other processes stored meanwhile is kept. The
// edit runs on the store's writer thread and maybe more than once: it owns what it captures and
// gives the same result again.
// `done` as JWStore::update's (told on the store's writer thread).
JWStatus RXBEditPresetPrintingPref(bool perPrinter, const QString &name, std::function<void(QVariant &value)> edit,
                                   JWPrinter printer, std::function<void(bool written)> done = {});
// Stores what changed in a list preference of named entries (maps whose entryNameKey names
// them), from `before` (the list as this process last read or stored it) to `after`, against the
// list as stored when the write runs: an entry of before not in after goes, an entry of after not
// in before replaces the entries of its name or is appended, and entries other processes stored
// stay. An empty list is deleted. Nothing to store answers kJWNoErr at once.
JWStatus RXBUpdatePresetListPref(bool perPrinter, const QString &name, const QString &entryNameKey,
                                 const QVariantList &before, const QVariantList &after, JWPrinter printer,
                                 std::function<void(bool written)> done = {});
// The same by printer identifier, for callers that hold no printer object.
QVariant RXBCopyPresetPrintingPrefForPrinterID(const QString &printerID, const QString &name);
JWStatus RXBSetPresetPrintingPrefForPrinterID(const QString &printerID, const QString &name,
                                              const QVariant &value);

// The user's region measures in millimetres (QLocale's measurement system is not the US one).
bool RXBIsMetric();
