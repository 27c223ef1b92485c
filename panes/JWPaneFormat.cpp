/*
 * Localizes the panes' wordings and fills their placeholders in one left-to-right pass, so a "%@"
 * inside an inserted text stays as it is.
 */
#include "JWPaneFormat.h"

#include "model/helpers/JWHelpers.h"

QString JWFillFormat(const QString &format, const QStringList &objects)
{
    QString out;
    qsizetype from = 0;
    int next = 0;
    while (true) {
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        out += format.mid(from, at - from);
        // A missing text counts as empty: "%@: %@" with only "Fold" gives "Fold: ".
        out += objects.value(next++);
        from = at + 2;
    }
    out += format.mid(from);
    return out;
}

QString JWPaneString(const QString &english)
{
    const QString text = jwGetLocalizedString(english, QStringLiteral("MediaFinishingPanes"));
    return text != english ? text : jwGetLocalizedString(english);
}

QString JWLocalizedFormat(const QString &englishFormat, const QStringList &objects)
{
    return JWFillFormat(JWPaneString(englishFormat), objects);
}
