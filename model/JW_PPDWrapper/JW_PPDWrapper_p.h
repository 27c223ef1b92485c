// Helpers shared by the files of the PPD wrapper: keyword conversion at the libcups boundary and
// the texts of PPD options and choices.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cups/ppd.h>
#include <cstdlib>
#include <optional>

namespace jwppd {

// An option keyword as an ASCII C string; none when it is not ASCII.
std::optional<QByteArray> toAscii(const QString &text);
// A choice keyword as a UTF-8 C string; none when the text cannot be encoded.
std::optional<QByteArray> toUtf8(const QString &text);
// A C string from the PPD as text; none when it is not valid UTF-8 (or null).
std::optional<QString> fromUtf8(const char *text);
// A keyword from the PPD as text (ASCII keywords; other bytes read as UTF-8).
QString keyword(const char *text);

inline bool startsWith(const char *text, const char *prefix)
{
    return text && qstrncmp(text, prefix, qstrlen(prefix)) == 0;
}
inline bool equals(const char *a, const char *b)
{
    return a && b && qstrcmp(a, b) == 0;
}

// The shortest decimal text that reads back as the same 32-bit float, in the C locale.
QString floatText(float value);
// A custom parameter's current value as text; points in centimetres (metric) or inches.
QString customParamText(ppd_cparam_t *param, bool metric);
// A custom parameter's current value as a "{Name=Value ...}" entry that libcups reads back:
// points as points, texts quoted.
QString customParamSetting(ppd_cparam_t *param);

// Fills "%@" (or, in translations, "%1$@") placeholders in order.
QString fillTemplate(const QString &templ, const QStringList &args);

// The longest choice or option keyword a PPD holds (PPD_MAX_NAME less its NUL).
constexpr int kMaxKeywordBytes = PPD_MAX_NAME - 1;

// Frees a libcups option array whatever its count: libcups frees nothing for a count of 0, yet
// cupsResolveConflicts and cupsGetConflicts may hand back an allocated array of no options.
inline void freeOptions(int count, cups_option_t *options)
{
    if (count > 0)
        cupsFreeOptions(count, options);
    else
        free(options);
}

// The libcups option list of a resolution, freed with its holder.
struct OptionList {
    int count = 0;
    cups_option_t *options = nullptr;
    OptionList() = default;
    OptionList(const OptionList &) = delete;
    OptionList &operator=(const OptionList &) = delete;
    ~OptionList() { freeOptions(count, options); }
};

} // namespace jwppd
