// The printing system's shared log channel, "fendrel.printing" (HXLog's lcFendrel), and the debug
// dumps of print settings and page formats. Dumps are written only when debug output of the
// channel is enabled (QT_LOGGING_RULES="fendrel.printing.debug=true").
#pragma once

#include "JWTypes.h"
#include <QLoggingCategory>
#include <QString>
#include <QVariant>

// The shared log channel.
const QLoggingCategory &JWLog();

// "PrintSettings: " and the description of the settings' dictionary, at debug level.
void JWLogPrintSettings(JWPrintSettings settings);
// "PageFormat: " and the description of the page format's dictionary, at debug level.
void JWLogPageFormat(JWPageFormat format);

// A readable, stable description of a property-list value: maps with sorted keys, data as its
// size, with the values of secret keys (passwords, PINs, account IDs) masked.
QString JWCopyDescription(const QVariant &value);
// Keys whose values never reach the log: "job-password", "job-account-id", "cupsJobPassword",
// "User Credential String", keys naming a password or a PIN.
bool JWIsSecretKey(const QString &key);
