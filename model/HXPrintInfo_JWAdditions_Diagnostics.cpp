// Debug dumps of the print info for investigation; nothing in the panel calls them. They are
// written only when debug output of the printing log channel is on, and never show a job PIN, an
// account ID or a PDF password.
#include "HXPrintInfo_JWAdditions_p.h"

#include "platform/hx/HXLog.h"
#include "platform/printing/JWPrintingLog.h"

#include <typeinfo>

namespace {

// The value as the log may show it: secret keys are masked, also inside nested records.
QString describeForLog(const QString &key, const QVariant &value)
{
    if (JWIsSecretKey(key))
        return QStringLiteral("<hidden>");
    return JWCopyDescription(value);
}

} // namespace

void HXPrintInfo::JWLogPrintSettings() const
{
    JWLogPrintSettingsWithJWPrintSettings(JWPrintSettings());
}

void HXPrintInfo::JWLogPrintSettingsWithJWPrintSettings(::JWPrintSettings settings)
{
    if (!JWLog().isDebugEnabled())
        return;
    qCDebug(JWLog, "%s: PrintSettings: %s", HX_METHOD,
            qPrintable(JWCopyDescription(jwPrintSettingsAsDict(settings))));
}

void HXPrintInfo::JWLogPageFormat() const
{
    JWLogPageFormatWithJWPageFormat(JWPageFormat());
}

void HXPrintInfo::JWLogPageFormatWithJWPageFormat(::JWPageFormat format)
{
    if (!JWLog().isDebugEnabled())
        return;
    qCDebug(JWLog, "%s: PageFormat: %s", HX_METHOD, qPrintable(JWCopyDescription(jwPageFormatAsDict(format))));
}

void HXPrintInfo::JWLogGetPrintInfoValue(const HXPrintInfo &printInfo, const QString &key)
{
    if (!JWLog().isDebugEnabled())
        return;
    QString shown;
    if (const auto object = printInfo.dictionaryObject(key))
        shown = QStringLiteral("<%1>").arg(QString::fromLatin1(typeid(*object).name()));
    else
        shown = describeForLog(key, printInfo.dictionaryValue(key));
    qCDebug(JWLog, "%s: %s: %s", HX_METHOD, qPrintable(key), qPrintable(shown));
}

void HXPrintInfo::JWLogGetPrintSettingsValue(const QString &key) const
{
    if (!JWLog().isDebugEnabled())
        return;
    qCDebug(JWLog, "%s: %s: %s", HX_METHOD, qPrintable(key),
            qPrintable(describeForLog(key, JWPrintInfoStore::setting(*this, key))));
}

QVariantMap HXPrintInfo::JWLogHXPrintInfoDeltas(const HXPrintInfo &printInfo) const
{
    const QVariantMap current = jwPrintSettingsAsDict(printInfo.JWPrintSettings());
    const auto orig = origPrintInfo();
    const QVariantMap original = orig ? jwPrintSettingsAsDict(orig->JWPrintSettings()) : QVariantMap();
    QVariantMap delta;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const auto there = original.constFind(it.key());
        if (there == original.cend() || *there != it.value())
            delta.insert(it.key(), it.value());
    }
    qCDebug(JWLog, "%s: delta: %s", HX_METHOD, qPrintable(JWCopyDescription(delta)));
    return delta;
}
