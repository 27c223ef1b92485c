// Print settings: keyed job options over a print-settings ticket, with typed accessors.
#include "JWPrintSettings.h"
#include "JWObjectsPrivate.h"

#include "hx/HXNotificationCenter.h"

#include <cmath>

// Gives print settings typed getters and setters over the items of a ticket. The typed setters all
// end in JWPrintSettingsSetValue, which writes the ticket and then posts a notification. The
// numeric getters go through readUInt32, which treats a missing and an unusable value alike.
// Creating, copying and turning settings into dictionaries is left to the jwticketobject helpers
// shared with other ticket objects.
const QString kJWPrintSettingsSetValueNotification = QStringLiteral("JWPrintSettingsSetValue");
const QString kJWPrintSettingsKeyKey = QStringLiteral("PrintSettingsKey");
const QString kJWPrintSettingsValueKey = QStringLiteral("PrintSettingsValue");

const QString kJWPrintSettingsCopiesKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");
const QString kJWPrintSettingsCollateKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
const QString kJWPrintSettingsDuplexKey = QStringLiteral("com.zelto.print.PrintSettings.JWDuplexing");
const QString kJWPrintSettingsFirstPageKey = QStringLiteral("com.zelto.print.PrintSettings.JWFirstPage");
const QString kJWPrintSettingsLastPageKey = QStringLiteral("com.zelto.print.PrintSettings.JWLastPage");
const QString kJWPrintSettingsPageRangeKey = QStringLiteral("com.zelto.print.PrintSettings.JWPageRange");
const QString kJWPrintSettingsJobNameKey = QStringLiteral("com.zelto.print.JobInfo.JWJobName");
const QString kJWPrintSettingsDestinationTypeKey = QStringLiteral("com.zelto.print.PrintSettings.JWDestinationType");
const QString kJWPrintSettingsOutputFilenameKey = QStringLiteral("com.zelto.print.PrintSettings.JWOutputFilename");
const QString kJWPrintSettingsSpoolFormatKey = QStringLiteral("com.zelto.print.DocumentTicket.JWSpoolFormat");
const QString kJWPrintSettingsSelectionOnlyKey = QStringLiteral("com.zelto.print.PrintSettings.JWPrintSelectionOnly");

// The object holds a reference to its ticket and gives it up here, so a ticket borrowed through
// JWPrintSettingsGetTicket needs a reference of its own to outlast the settings.
JWTicketBaseObject::~JWTicketBaseObject()
{
    if (ticket)
        ticket->release();
}

namespace {

// A whole number in 0..UINT32_MAX read from a numeric item.
bool readUInt32(JWPrintSettings settings, const QString &key, uint32_t *out)
{
    if (!settings || !out)
        return false;
    const QVariant v = JWTicketGetThisTypedItem(settings->ticket, key, QMetaType::Double);
    if (!v.isValid())
        return false;
    const double d = v.toDouble();
    // The range is tested before the cast because converting an out-of-range double to uint32_t is
    // undefined in C++. NaN compares false with everything and would slip past both comparisons,
    // hence isfinite. The cast drops fractions: 2.7 reads as 2, while -0.5 is refused.
    if (!std::isfinite(d) || d < 0 || d > double(UINT32_MAX))
        return false;
    *out = uint32_t(d);
    return true;
}

} // namespace

JWStatus JWPrintSettingsCreate(JWPrintSettings *outSettings)
{
    return jwticketobject::create(kJWPrintSettingsTicketType, outSettings);
}

JWStatus JWPrintSettingsCopy(JWPrintSettings settings, JWPrintSettings *outCopy)
{
    return jwticketobject::copy(settings, outCopy);
}

JWStatus JWPrintSettingsCopyInto(JWPrintSettings source, JWPrintSettings dest)
{
    return jwticketobject::copyInto(source, dest);
}

JWStatus JWPrintSettingsCreateWithDictionary(const QVariantMap &dict, JWPrintSettings *outSettings)
{
    return jwticketobject::createWithDictionary(dict, kJWPrintSettingsTicketType, outSettings);
}

JWTicketRef JWPrintSettingsGetTicket(JWPrintSettings settings)
{
    return settings ? settings->ticket : nullptr;
}

// The out value is reset before settings is checked, so a null settings object leaves it invalid.
// The typed getters differ: they leave it untouched on failure.
JWStatus JWPrintSettingsGetValue(JWPrintSettings settings, const QString &key, QVariant *outValue)
{
    if (!outValue)
        return kJWParamErr;
    *outValue = QVariant();
    if (!settings)
        return kJWParamErr;
    return JWTicketGetItem(settings->ticket, key, outValue);
}

JWStatus JWPrintSettingsSetValue(JWPrintSettings settings, const QString &key, const QVariant &value,
                                 bool locked)
{
    if (!settings)
        return kJWParamErr;
    const JWStatus st = JWTicketSetItem(settings->ticket, key, value, locked);
    // A refused write, for instance to a locked item, returns here and posts nothing.
    if (st != kJWNoErr)
        return st;
    QVariantMap info{{kJWPrintSettingsKeyKey, key}};
    // Observers recognise a removal by the absence of this entry.
    if (value.isValid())
        info.insert(kJWPrintSettingsValueKey, value);
    // Posted after the ticket has changed, so an observer that reads the settings back sees the
    // new value. Observers run on the calling thread before the setter returns.
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintSettingsSetValueNotification, settings, info);
    return kJWNoErr;
}

JWStatus JWGetCopies(JWPrintSettings settings, uint32_t *outCopies)
{
    // readUInt32 also fails on null arguments, but its false would come out as kJWNotFoundErr;
    // this check keeps kJWParamErr for them.
    if (!settings || !outCopies)
        return kJWParamErr;
    return readUInt32(settings, kJWPrintSettingsCopiesKey, outCopies) ? kJWNoErr : kJWNotFoundErr;
}

JWStatus JWSetCopies(JWPrintSettings settings, uint32_t copies, bool locked)
{
    // A qlonglong holds the whole uint32_t range, so 4294967295 stays positive.
    return JWPrintSettingsSetValue(settings, kJWPrintSettingsCopiesKey, QVariant(qlonglong(copies)), locked);
}

JWStatus JWGetCollate(JWPrintSettings settings, bool *outCollate)
{
    if (!settings || !outCollate)
        return kJWParamErr;
    const QVariant v = JWTicketGetThisTypedItem(settings->ticket, kJWPrintSettingsCollateKey, QMetaType::Bool);
    if (!v.isValid())
        return kJWNotFoundErr;
    *outCollate = v.toBool();
    return kJWNoErr;
}

JWStatus JWSetCollate(JWPrintSettings settings, bool collate, bool locked)
{
    return JWPrintSettingsSetValue(settings, kJWPrintSettingsCollateKey, QVariant(collate), locked);
}

JWStatus JWGetDuplex(JWPrintSettings settings, uint32_t *outMode)
{
    if (!settings || !outMode)
        return kJWParamErr;
    // Read into a local first, so that a stored mode outside the range never reaches the caller's
    // variable.
    uint32_t mode = 0;
    // A stored 0 or 5 is a readable number but no mode, so it is answered as not found.
    if (!readUInt32(settings, kJWPrintSettingsDuplexKey, &mode) || mode < kJWDuplexNone || mode > kJWSimplexTumble)
        return kJWNotFoundErr;
    *outMode = mode;
    return kJWNoErr;
}

JWStatus JWSetDuplex(JWPrintSettings settings, uint32_t mode, bool locked)
{
    // Refused before anything is written, so a bad mode leaves the stored one in place and posts
    // no notification.
    if (mode < kJWDuplexNone || mode > kJWSimplexTumble)
        return kJWParamErr;
    return JWPrintSettingsSetValue(settings, kJWPrintSettingsDuplexKey, QVariant(qlonglong(mode)), locked);
}

JWStatus JWGetFirstPage(JWPrintSettings settings, uint32_t *outFirst)
{
    if (!settings || !outFirst)
        return kJWParamErr;
    return readUInt32(settings, kJWPrintSettingsFirstPageKey, outFirst) ? kJWNoErr : kJWNotFoundErr;
}

// Not compared with the last page: each setter stores its own number, and the order of the two is
// up to the caller.
JWStatus JWSetFirstPage(JWPrintSettings settings, uint32_t first, bool locked)
{
    return JWPrintSettingsSetValue(settings, kJWPrintSettingsFirstPageKey, QVariant(qlonglong(first)), locked);
}

JWStatus JWGetLastPage(JWPrintSettings settings, uint32_t *outLast)
{
    if (!settings || !outLast)
        return kJWParamErr;
    // kJWPrintSettingsLastPageAll (2147483647) fits the range and is returned as it is; the caller
    // has to recognise it as the end of the document.
    return readUInt32(settings, kJWPrintSettingsLastPageKey, outLast) ? kJWNoErr : kJWNotFoundErr;
}

JWStatus JWSetLastPage(JWPrintSettings settings, uint32_t last, bool locked)
{
    return JWPrintSettingsSetValue(settings, kJWPrintSettingsLastPageKey, QVariant(qlonglong(last)), locked);
}

JWStatus JWPrintSettingsGetJobName(JWPrintSettings settings, QString *outName)
{
    if (!settings || !outName)
        return kJWParamErr;
    const QVariant v = JWTicketGetThisTypedItem(settings->ticket, kJWPrintSettingsJobNameKey, QMetaType::QString);
    if (!v.isValid())
        return kJWNotFoundErr;
    *outName = v.toString();
    return kJWNoErr;
}

JWStatus JWPrintSettingsSetJobName(JWPrintSettings settings, const QString &name)
{
    // An empty name becomes an invalid value, which removes the key. The write is always unlocked,
    // so a job name that was locked in the ticket refuses it with kJWItemLockedErr.
    return JWPrintSettingsSetValue(settings, kJWPrintSettingsJobNameKey,
                                   name.isEmpty() ? QVariant() : QVariant(name), false);
}

JWStatus JWPrintSettingsCreateDict(JWPrintSettings settings, QVariantMap *outDict)
{
    return jwticketobject::createDict(settings, outDict);
}
