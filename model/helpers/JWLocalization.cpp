/*
 * Looks texts up in a bundle's string tables, formats whole numbers and joins summary pieces,
 * whose separator goes through the same lookup.
 */
#include "JWHelpers.h"

#include "platform/hx/HXBundle.h"
#include "platform/hx/HXNumberFormatter.h"

QString jwGetLocalizedString(const QString &key, const QString &table)
{
    // While FendrelBundle() finds nothing, this passes null and the key comes back.
    return jwGetLocalizedStringFromBundle(FendrelBundle(), key, table);
}

QString jwGetLocalizedStringFromBundle(const HXBundle *bundle, const QString &key, const QString &table)
{
    if (!bundle)
        return key;
    return bundle->localizedString(key, table);
}

void jwLogLocalization(const QString &, const QString &)
{
}

QString LocalizedInteger(int64_t number)
{
    HXNumberFormatter formatter;
    formatter.setNumberStyle(HXNumberFormatter::Style::None);
    formatter.setLocale(QLocale());
    return formatter.stringFromNumber(qint64(number));
}

void JWAppendToSummaryString(const QString &piece, QString &summary)
{
    if (piece.isNull())
        return;
    // Tests the summary, not the piece: "A" plus an empty piece still gains a separator.
    if (!summary.isEmpty())
        summary += jwGetLocalizedString(QStringLiteral(" \u2022 "));
    summary += piece;
}
