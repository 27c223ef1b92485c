// The texts of the job-security, fax and watermark panes: their family's string table, and the
// one-argument formats their summaries and alerts fill with what the user typed.
#pragma once

#include <QString>

// The family's string table (stringsTable() of its panes and rows).
inline QString JWSecurityFaxWatermarkTable()
{
    return QStringLiteral("JWSecurityFaxWatermark");
}

// Fills the first "%@" of a localized format with argument, taken as it stands (a number, a
// name, a text the user typed: never looked up).
inline QString JWFillFormat(const QString &format, const QString &argument)
{
    QString result = format;
    const qsizetype at = result.indexOf(QStringLiteral("%@"));
    if (at >= 0)
        result.replace(at, 2, argument);
    return result;
}
