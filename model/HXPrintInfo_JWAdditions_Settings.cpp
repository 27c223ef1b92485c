// The print info's write path, its announcements, approval through the current printer, and the
// options of copies, two-sided printing, colour, media and quality.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"
#include "JWPrinterOptionApprover.h"

#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWTicket.h"

using namespace JWPrintInfoStore;

// ---- Reading the stores ------------------------------------------------------------------------

QVariant JWPrintInfoStore::setting(const HXPrintInfo &info, const QString &key)
{
    // A failed read gives back an invalid variant, whatever the library may have put in v, so the
    // typed readers below see one single form of "absent".
    QVariant v;
    if (JWPrintSettingsGetValue(info.JWPrintSettings(), key, &v) != kJWNoErr)
        return {};
    return v;
}

bool JWPrintInfoStore::isNumber(const QVariant &value)
{
    // The settings live in a ticket: a number is what the ticket reads as one.
    return JWTicketIsNumberType(value.metaType().id());
}

// Null means absent here, while a stored empty text comes back empty but not null. colorModel()
// and quality() rely on isNull() to choose between the stored text and their fallback.
QString JWPrintInfoStore::stringSetting(const HXPrintInfo &info, const QString &key)
{
    const QVariant v = setting(info, key);
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

std::optional<int64_t> JWPrintInfoStore::integerSetting(const HXPrintInfo &info, const QString &key)
{
    const QVariant v = setting(info, key);
    if (!isNumber(v))
        return std::nullopt;
    return int64_t(v.toLongLong());
}

std::optional<bool> JWPrintInfoStore::booleanSetting(const HXPrintInfo &info, const QString &key)
{
    // QVariant's own toBool() would turn nearly any non-empty text into true. Spelling out the two
    // accepted words makes "yes", or a number, answer none instead.
    const QVariant v = setting(info, key);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

bool JWPrintInfoStore::trueTextSetting(const HXPrintInfo &info, const QString &key)
{
    // An absent setting reads as a null string and so counts as off. So does a real boolean true,
    // because stringSetting() accepts text only.
    return stringSetting(info, key).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::optional<int64_t> JWPrintInfoStore::integerEntry(const HXPrintInfo &info, const QString &key)
{
    const QVariant v = info.dictionaryValue(key);
    // Unlike integerSetting(), booleans are let through, so true reads as 1 and false as 0.
    if (isNumber(v) || v.metaType().id() == QMetaType::Bool)
        return int64_t(v.toLongLong());
    return std::nullopt;
}

QString JWPrintInfoStore::stringEntry(const HXPrintInfo &info, const QString &key)
{
    const QVariant v = info.dictionaryValue(key);
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

// ---- Setter patterns ---------------------------------------------------------------------------

void JWPrintInfoStore::setPlainTextOption(HXPrintInfo &info, const QString &key, const QString &value,
                                          const QString &announcedKey)
{
    // QString's == treats null and empty as equal. A null value therefore removes a stored
    // non-empty text, but leaves a stored empty one in place.
    if (stringSetting(info, key) == value)
        return;
    info.setValueInPrintSettings(textValue(value), key);
    if (!announcedKey.isEmpty())
        info.sendDidChangeValueForKey(announcedKey);
}

// The caller passes current as its getter answers it, defaults included. Choosing the default
// while nothing is stored therefore writes and announces nothing.
void JWPrintInfoStore::setPlainIntegerOption(HXPrintInfo &info, int64_t current, int64_t value,
                                             const QString &key, const QString &announcedKey)
{
    if (current == value)
        return;
    info.setValueInPrintSettings(integerValue(value), key);
    info.sendDidChangeValueForKey(announcedKey);
}

void JWPrintInfoStore::setApprovedTextOption(HXPrintInfo &info, const QString &option, const QString &key,
                                             const QString &current, const QString &value,
                                             const QString &announcedKey)
{
    if (current == value)
        return;
    const bool approved = info.approvePrinterOption(option, value);
    // The write happens after a refusal too, and current may be a getter's fallback rather than a
    // stored text; that fallback then becomes an explicit setting. A null current removes the key.
    info.setValueInPrintSettings(textValue(approved ? value : current), key);
    info.sendDidChangeValueForKey(announcedKey);
}

// ---- The write path and announcements ----------------------------------------------------------

void HXPrintInfo::setValueInPrintSettings(const QVariant &value, const QString &key)
{
    // The library's result is not looked at, so the notification goes out for each call, even one
    // whose write failed. Code that sets several keys and wants a single post calls
    // JWPrintSettingsSetValue directly, as setDuplexMode() does for its dependent keys.
    JWPrintSettingsSetValue(JWPrintSettings(), key, value, false);
    sendJWPrintSettingsChangedNotification();
}

void HXPrintInfo::sendJWPrintSettingsChangedNotification()
{
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintSettingsChangedNotification, this);
}

void HXPrintInfo::sendDidChangeValueForKey(const QString &key)
{
    didChangeValueForKey(key);
}

QVariantMap HXPrintInfo::jwPrintSettingsAsDict(::JWPrintSettings settings)
{
    QVariantMap dict;
    JWTicketCreateDict(JWPrintSettingsGetTicket(settings), &dict);
    return dict;
}

QVariantMap HXPrintInfo::jwPageFormatAsDict(::JWPageFormat format)
{
    QVariantMap dict;
    JWTicketCreateDict(JWPageFormatGetTicket(format), &dict);
    return dict;
}

// ---- Approval ----------------------------------------------------------------------------------

std::shared_ptr<JWPrinterOptionApprover> HXPrintInfo::currentPrinterApprover() const
{
    return dictionaryObjectOf<JWPrinterOptionApprover>(kJWCurrentPrinterKey);
}

bool HXPrintInfo::approvePrinterOption(const QString &option, const QString &choice)
{
    // The printer may run a modal conflict alert: keep it and this print info alive meanwhile.
    const std::shared_ptr<JWPrinterOptionApprover> printer = currentPrinterApprover();
    // With no current printer there is nobody to object, so each choice counts as approved and can
    // be stored before a printer is selected.
    if (!printer)
        return true;
    // shared_from_this() needs this print info to be owned by a shared_ptr already; on one that is
    // not, it throws.
    const std::shared_ptr<HXPrintInfo> self = shared_from_this();
    return printer->willChangeOption(option, choice, self);
}

// ---- Copies ------------------------------------------------------------------------------------

int64_t HXPrintInfo::numCopies() const
{
    // A failed read and a count of zero both answer 1, so callers can count on at least one copy.
    uint32_t copies = 0;
    if (JWGetCopies(JWPrintSettings(), &copies) != kJWNoErr || copies == 0)
        return 1;
    return copies;
}

void HXPrintInfo::setNumCopies(int64_t copies)
{
    // Too small a count is refused and leaves the setting alone, while too large a one is lowered
    // to the maximum. Both checks come before the cast to uint32_t, which would turn -1 into
    // 4294967295.
    if (copies < kJWMinCopies) {
        qCDebug(lcFendrelModel, "%s: %lld copies refused", HX_METHOD, static_cast<long long>(copies));
        return;
    }
    if (copies > kJWMaxCopies) {
        qCDebug(lcFendrelModel, "%s: %lld copies brought to %lld", HX_METHOD, static_cast<long long>(copies),
                static_cast<long long>(kJWMaxCopies));
        copies = kJWMaxCopies;
    }
    // Compared after the lowering, so asking for more than the maximum when the maximum is already
    // set changes and announces nothing.
    if (copies == numCopies())
        return;
    JWSetCopies(JWPrintSettings(), uint32_t(copies), false);
    sendDidChangeValueForKey(QStringLiteral("numCopies"));
}

// ---- Two-sided printing ------------------------------------------------------------------------

uint32_t HXPrintInfo::duplexMode() const
{
    uint32_t mode = kJWDuplexNone;
    if (JWGetDuplex(JWPrintSettings(), &mode) != kJWNoErr)
        return kJWDuplexNone;
    return mode;
}

void HXPrintInfo::setDuplexMode(uint32_t mode)
{
    // Modes outside the library's range are dropped silently, before the printer is asked or
    // anything is written.
    if (mode < kJWDuplexNone || mode > kJWSimplexTumble)
        return;
    // Read before approval, so that a refusal has a value to return to. There is no early return
    // for an unchanged mode: it is approved, written and announced again.
    const uint32_t current = duplexMode();
    const bool approved = approvePrinterOption(kJWDuplexKey, JWDuplexChoiceForMode(mode));
    const uint32_t effective = approved ? mode : current;
    setValueInPrintSettings(integerValue(effective), kJWPrintSettingsDuplexKey);
    // The PPD choice and the binding edge follow the library's value without posting of their own.
    JWPrintSettingsSetValue(JWPrintSettings(), kJWDuplexKey, JWDuplexChoiceForMode(effective), false);
    // Turning two-sided printing off leaves the binding edge setting as it was.
    if (mode != kJWDuplexNone)
        JWPrintSettingsSetValue(JWPrintSettings(), kJWDuplexBindingEdgeKey, integerValue(mode), false);
    sendDidChangeValueForKey(QStringLiteral("duplexMode"));
    // The first post, from setValueInPrintSettings(), went out before the PPD choice and the
    // binding edge were written. This second one lets observers read all of them in their final
    // state.
    sendJWPrintSettingsChangedNotification();
}

// The two-sided mode a fresh job starts with on the current printer.
uint32_t HXPrintInfo::defaultDuplexMode()
{
    const std::shared_ptr<JWPrinterOptionApprover> printer = currentPrinterApprover();
    const QVariant saved = RXBCopyNumberPrintingPref(kJWSavedDuplexStatePref);
    // The saved preference counts only for a printer that answers isWiskel(). Any other printer
    // gives its own default even when a preference exists, and without a printer the answer is
    // none.
    if (saved.isValid() && printer && printer->isWiskel())
        return uint32_t(saved.toLongLong());
    if (printer)
        return printer->defaultDuplexMode();
    return kJWDuplexNone;
}

// ---- Colour, media, feed, quality --------------------------------------------------------------

QString HXPrintInfo::colorModel() const
{
    // The stored choice wins, then the current printer's default, then RGB. The answer can
    // therefore change with the printer as long as nothing is stored.
    const QString stored = stringSetting(*this, kJWColorModelKey);
    if (!stored.isNull())
        return stored;
    if (const auto printer = currentPrinterApprover()) {
        const QString fallback = printer->defaultColorOption();
        if (!fallback.isNull())
            return fallback;
    }
    return kJWColorModelRGB;
}

void HXPrintInfo::setColorModel(const QString &colorModel)
{
    // The option name and the settings key are the same here. The current value passed along may
    // be the printer's default or RGB, which a refusal then stores.
    setApprovedTextOption(*this, kJWColorModelKey, kJWColorModelKey, this->colorModel(), colorModel,
                          QStringLiteral("colorModel"));
}

QString HXPrintInfo::mediaType() const
{
    return stringSetting(*this, kJWMediaTypeKey);
}

void HXPrintInfo::setMediaType(const QString &mediaType)
{
    // mediaType() has no fallback, so a refusal with nothing stored passes a null text and the key
    // stays absent.
    setApprovedTextOption(*this, kJWMediaTypeKey, kJWMediaTypeKey, this->mediaType(), mediaType,
                          QStringLiteral("mediaType"));
}

QString HXPrintInfo::feedFromSlot() const
{
    return stringSetting(*this, kJWInputSlotKey);
}

void HXPrintInfo::setFeedFromSlot(const QString &slot)
{
    // The feed slot is written without asking the printer; a null slot removes a stored choice.
    setPlainTextOption(*this, kJWInputSlotKey, slot, QStringLiteral("feedFromSlot"));
}

QString HXPrintInfo::quality() const
{
    const QString stored = stringSetting(*this, kJWPrintQualityKey);
    return stored.isNull() ? QStringLiteral("Normal") : stored;
}

void HXPrintInfo::setQuality(const QString &quality)
{
    const QString current = this->quality();
    if (quality == current)
        return;
    // PPDs name the finest quality "High"; "Best" is the panes' name for it.
    const QString choice = quality == QLatin1String("Best") ? QStringLiteral("High") : quality;
    // The printer is asked about the PPD name, and that name is what gets stored. From "Normal", a
    // request for "Best" stores "High" when approved and "Normal" when refused.
    const bool approved = approvePrinterOption(kJWPrintQualityKey, choice);
    setValueInPrintSettings(textValue(approved ? choice : current), kJWPrintQualityKey);
    sendDidChangeValueForKey(QStringLiteral("quality"));
}
