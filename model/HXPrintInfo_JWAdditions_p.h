// Reading and writing the stores of the print info, shared by the files of its additions.
// A value counts as absent when the library reports a failure, gives no value, or gives a value
// of another kind; the getters then answer their own default.
#pragma once

#include "platform/hx/HXPrintInfo.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace JWPrintInfoStore {

// The print setting under key, invalid when absent.
QVariant setting(const HXPrintInfo &info, const QString &key);
// A text setting; a null string unless the value is text.
QString stringSetting(const HXPrintInfo &info, const QString &key);
// A number setting read as a signed 64-bit integer; none for booleans, texts and other kinds.
std::optional<int64_t> integerSetting(const HXPrintInfo &info, const QString &key);
// A boolean setting: a boolean, or the text "true"/"false" in any case.
std::optional<bool> booleanSetting(const HXPrintInfo &info, const QString &key);
// A text setting that counts as on when it equals "True" ignoring case.
bool trueTextSetting(const HXPrintInfo &info, const QString &key);

// Whether the value is a number (booleans and texts are not).
bool isNumber(const QVariant &value);

// A print-settings value for a text: a null string removes the key.
inline QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}
// Integers are stored as signed 64-bit numbers after being cut to their property's width.
inline QVariant integerValue(int64_t value)
{
    return QVariant(qlonglong(value));
}

// Rule A: a text option written without approval; nothing for the value already there.
void setPlainTextOption(HXPrintInfo &info, const QString &key, const QString &value,
                        const QString &announcedKey);
// Rule A for an integer option (value already cut to the property's width).
void setPlainIntegerOption(HXPrintInfo &info, int64_t current, int64_t value, const QString &key,
                           const QString &announcedKey);
// Rule B: a text option whose new choice the current printer approves; the current value is
// written again when it refuses, and the key is announced either way.
void setApprovedTextOption(HXPrintInfo &info, const QString &option, const QString &key,
                           const QString &current, const QString &value, const QString &announcedKey);

// The info-dictionary entry as a number, a text or a boolean number.
std::optional<int64_t> integerEntry(const HXPrintInfo &info, const QString &key);
QString stringEntry(const HXPrintInfo &info, const QString &key);

} // namespace JWPrintInfoStore
