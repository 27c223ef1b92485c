// Names the discovery library shares with its callers.
#pragma once

#include <QString>

// Posted (object nil) when the user's account printer list changes.
extern const QString KQNimboltPrintersChangedNotification;
// The user-info key under which nearby-printer notifications carry a KQPrinter
// (a QVariant holding std::shared_ptr<KQPrinter>).
extern const QString KQPrinterKey;
