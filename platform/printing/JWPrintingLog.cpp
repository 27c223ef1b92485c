// The shared log channel and the debug dumps of print settings and page formats.
#include "JWPrintingLog.h"
#include "JWPageFormat.h"
#include "JWPrintSettings.h"

#include "hx/HXLog.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

namespace {

// Debug text for property-list values is built here by recursion: JWCopyDescription starts the
// walk with an empty key, and map entries pass their own key down so that JWIsSecretKey can decide
// on masking. A value that comes without a key, such as a bare string, is therefore written in
// full. The two dump functions turn an object into a dictionary and log its description, but only
// while debug output of the channel is enabled.
void describe(const QVariant &v, const QString &key, QString *out)
{
    // This test comes before the type switch, so a map or list under a secret key is replaced
    // whole, not entry by entry. An invalid value falls through to "(none)", which shows that
    // nothing was set: a map with copies 1 and a job-password gives {"copies": 1, "job-password":
    // <hidden>}.
    if (!key.isEmpty() && JWIsSecretKey(key) && v.isValid()) {
        out->append(QLatin1String("<hidden>"));
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        out->append(QLatin1String("(none)"));
        return;
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        out->append(QLatin1Char('{'));
        bool first = true;
        for (auto it = m.cbegin(); it != m.cend(); ++it) { // QVariantMap iterates in key order
            if (!first)
                out->append(QLatin1String(", "));
            first = false;
            out->append(QLatin1Char('"') + it.key() + QLatin1String("\": "));
            describe(it.value(), it.key(), out);
        }
        out->append(QLatin1Char('}'));
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList l = v.toList();
        out->append(QLatin1Char('['));
        for (int i = 0; i < l.size(); ++i) {
            if (i)
                out->append(QLatin1String(", "));
            describe(l.at(i), key, out);
        }
        out->append(QLatin1Char(']'));
        return;
    }
    case QMetaType::QString:
        out->append(QLatin1Char('"') + v.toString() + QLatin1Char('"'));
        return;
    case QMetaType::QByteArray:
        // Only the size is written, so three bytes of data give <3 bytes>.
        out->append(QStringLiteral("<%1 bytes>").arg(v.toByteArray().size()));
        return;
    case QMetaType::Bool:
        out->append(v.toBool() ? QLatin1String("true") : QLatin1String("false"));
        return;
    case QMetaType::QDateTime:
        out->append(v.toDateTime().toString(Qt::ISODateWithMs));
        return;
    case QMetaType::QUrl:
        out->append(v.toUrl().toString());
        return;
    // Numbers end up here; a type that QVariant cannot convert to a string adds nothing after its
    // key.
    default:
        out->append(v.toString());
        return;
    }
}

} // namespace

const QLoggingCategory &JWLog()
{
    return lcFendrel();
}

bool JWIsSecretKey(const QString &key)
{
    // Exact matches are case-sensitive. "User Credential String" is the one entry that the
    // patterns below would not catch, so it depends on this list.
    static const QStringList exact{QStringLiteral("job-password"), QStringLiteral("job-account-id"),
                                   QStringLiteral("cupsJobPassword"), QStringLiteral("cupsJobAccountId"),
                                   QStringLiteral("User Credential String"),
                                   QStringLiteral("JWPrintingSavedJobPIN"), QStringLiteral("JWPrintingSavedJobAccountID")};
    if (exact.contains(key))
        return true;
    // An account ID is masked wholly, under any of its names, as the PIN is.
    return key.contains(QLatin1String("password"), Qt::CaseInsensitive)
           || key.contains(QLatin1String("accountid"), Qt::CaseInsensitive)
           || key.contains(QLatin1String("account-id"), Qt::CaseInsensitive)
           || key.contains(QLatin1String("passcode"), Qt::CaseInsensitive)
           || key.endsWith(QLatin1String("PIN"));
}

QString JWCopyDescription(const QVariant &value)
{
    QString out;
    describe(value, QString(), &out);
    return out;
}

void JWLogPrintSettings(JWPrintSettings settings)
{
    // Leaving early saves building the dictionary and its text when nobody will see them.
    if (!JWLog().isDebugEnabled())
        return;
    QVariantMap dict;
    JWPrintSettingsCreateDict(settings, &dict);
    // qCDebug calls its first argument to get the category, so the function JWLog is passed by
    // name, without parentheses.
    qCDebug(JWLog, "%s: PrintSettings: %s", HX_METHOD, qPrintable(JWCopyDescription(dict)));
}

void JWLogPageFormat(JWPageFormat format)
{
    if (!JWLog().isDebugEnabled())
        return;
    QVariantMap dict;
    JWPageFormatCreateDict(format, &dict);
    qCDebug(JWLog, "%s: PageFormat: %s", HX_METHOD, qPrintable(JWCopyDescription(dict)));
}
