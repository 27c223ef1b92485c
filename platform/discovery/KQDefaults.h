// The user's account printer list. There is no account service behind it here: the list is kept
// locally, as readable JSON under $XDG_CONFIG_HOME/fendrel/, written atomically under a lock so
// that applications printing at once lose nothing. A damaged file is reported and left alone.
#pragma once

#include "KQNimboltPrinter.h"

#include <QString>
#include <memory>
#include <vector>

class KQPrinter;

class KQDefaults {
public:
    // A fresh copy of the user's records, in stored order; empty when there are none or the file
    // is damaged.
    static std::vector<std::shared_ptr<KQNimboltPrinter>> NimboltPrinters();

    // Adds the printer to the list under displayName, or refreshes its record (name, its current
    // URL first, last-used date now), then posts KQNimboltPrintersChangedNotification on the
    // calling thread. A printer without UUID or URL, or a damaged file, changes nothing: false.
    static bool addPrinterToNimbolt(const std::shared_ptr<KQPrinter> &printer, const QString &displayName);

    // Whether a record with that UUID (compared case-insensitively) is on the list.
    static bool isNimboltPrinterUUID(const QString &uuid);

    // Where the list is stored.
    static QString NimboltPrintersPath();
};
