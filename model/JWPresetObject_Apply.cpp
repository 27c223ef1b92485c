// Applying a preset to the print info and taking an additive one off again. Each setting of the
// preset goes to the print-info setter of the property that owns it, chosen by the CRC-32 of the
// key and then confirmed against the key itself, so the value passes that setter's approval by
// the printer, its storage and its announcement; keys no property owns are written into the
// print settings as they are.
#include "JWPresetObject.h"

#include "HXPrinterWrapper.h"
#include "JWPaperSize.h"
#include "JWPrintInfoKeys.h"
#include "JW_PPDWrapper/JW_PPDWrapper.h"

#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXRTF.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWTicket.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <zlib.h>

namespace {

// Values of the print info's enumerations used here (JWApplyFinishingsType, JWPageToPaperMappingType).
constexpr int64_t kFinishingTemplates = 1;
constexpr int64_t kFinishingOptions = 2;
constexpr int64_t kMappingScaleToFit = 2;
const QString kColorModelRGB = QStringLiteral("RGB");
const QString kColorModelGray = QStringLiteral("Gray");

// The CRC-32 zlib computes (reflected, polynomial 0xEDB88320, from 0), at compile time.
constexpr uint32_t crc32Of(std::string_view text)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : text) {
        c ^= ch;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
static_assert(crc32Of("") == 0 && crc32Of("123456789") == 0xCBF43926u);

enum class Route {
    Copies, Collate, Duplexing, Duplex, ColorModel, MediaType, InputSlot, Quality, LayoutDirection,
    BorderType, LayoutRows, LayoutColumns, Mirror, PageToPaperMapping, DestinationPaper, PresetPaper,
    PresetOrientation, PresetScaling, WatermarkLocation, WatermarkJustification, WatermarkText,
    Staple, Punch, Fold, Laminate, Coat, Trim, OutputBin, PageStackOrder, FinishingTemplate,
    FinishingSelection, FaxNumbers, FaxTo, FaxPrefix, FaxCoverSheet, FaxSubject, FaxCoverMessage,
    Ignore, FaxOnly, ColorMatching,
};

struct KeyRoute {
    uint32_t crc;
    std::string_view key; // empty: known by its CRC-32 only
    Route route;
};

constexpr KeyRoute named(std::string_view key, Route route) { return {crc32Of(key), key, route}; }
constexpr KeyRoute crcOnly(uint32_t crc, Route route) { return {crc, {}, route}; }

constexpr auto kKeyTable = [] {
    std::array table{
        named("com.zelto.print.PrintSettings.JWCopies", Route::Copies),
        named("com.zelto.print.PrintSettings.JWCopyCollate", Route::Collate),
        named("com.zelto.print.PrintSettings.JWDuplexing", Route::Duplexing),
        named("Duplex", Route::Duplex),
        named("ColorModel", Route::ColorModel),
        named("MediaType", Route::MediaType),
        named("InputSlot", Route::InputSlot),
        named("cupsPrintQuality", Route::Quality),
        named("com.zelto.print.PrintSettings.JWLayoutDirection", Route::LayoutDirection),
        named("com.zelto.print.PrintSettings.JWBorderType", Route::BorderType),
        named("com.zelto.print.PrintSettings.JWLayoutRows", Route::LayoutRows),
        named("com.zelto.print.PrintSettings.JWLayoutColumns", Route::LayoutColumns),
        named("mirror", Route::Mirror),
        named("com.zelto.print.PageToPaperMappingType", Route::PageToPaperMapping),
        named("com.zelto.print.subTicket.paper_info_ticket", Route::DestinationPaper),
        named("com.zelto.print.preset.PaperInfo", Route::PresetPaper),
        named("com.zelto.print.preset.Orientation", Route::PresetOrientation),
        named("com.zelto.print.preset.Scaling", Route::PresetScaling),
        named("com.zelto.print.watermark.location", Route::WatermarkLocation),
        named("com.zelto.print.watermark.justification", Route::WatermarkJustification),
        named("com.zelto.print.watermark.text", Route::WatermarkText),
        named("StapleLocation", Route::Staple),
        named("PunchMedia", Route::Punch),
        named("FoldType", Route::Fold),
        named("Laminate", Route::Laminate),
        named("Coat", Route::Coat),
        named("CutMedia", Route::Trim),
        named("OutputBin", Route::OutputBin),
        named("JWPageStackOrderKey", Route::PageStackOrder),
        named("com.zelto.print.FinishingTemplateUsed", Route::FinishingTemplate),
        named("JWFinishingOptionSelection", Route::FinishingSelection),
        named("FaxNumberList", Route::FaxNumbers),
        named("faxTo", Route::FaxTo),
        named("faxPrefix", Route::FaxPrefix),
        named("faxCoverSheet", Route::FaxCoverSheet),
        named("faxSubject", Route::FaxSubject),
        named("faxCoverSheetMessage", Route::FaxCoverMessage),
        // Never applied.
        named("com.zelto.print.PrintSettings.JWFirstPage", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWLastPage", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWPageRange", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWPrintSelectionOnly", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWDestinationType", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWOutputFilename", Route::Ignore),
        named("com.zelto.print.DocumentTicket.JWSpoolFormat", Route::Ignore),
        named("com.zelto.print.ticket.type", Route::Ignore),
        named("com.zelto.print.totalPages", Route::Ignore),
        named("com.zelto.print.DialogDismissedBy", Route::Ignore),
        named("com.zelto.print.PDEsUsed", Route::Ignore),
        named("com.zelto.print.JWPresetUsed", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWLayoutNUp", Route::Ignore),
        named("com.zelto.print.preset.ReverseOrient", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWUseOptionalPIN", Route::Ignore),
        named("com.zelto.print.PrintSettings.JWUseOptionalAccountID", Route::Ignore),
        named("job-password", Route::Ignore),
        named("job-password-encryption", Route::Ignore),
        named("job-account-id", Route::Ignore),
        named("PDFIsProtected", Route::Ignore),
        named("faxToLabel", Route::Ignore),
        named("faxFromLabel", Route::Ignore),
        named("faxDateLabel", Route::Ignore),
        named("faxSubjectLabel", Route::Ignore),
        named("faxSheetsLabel", Route::Ignore),
        crcOnly(0x0a4d829eu, Route::Ignore),
        crcOnly(0x4e875b82u, Route::Ignore),
        crcOnly(0x545c9977u, Route::Ignore),
        crcOnly(0x8d999be1u, Route::Ignore),
        // Only for fax queues.
        named("phone", Route::FaxOnly),
        crcOnly(0x516fc74fu, Route::FaxOnly),
        crcOnly(0x951517f8u, Route::FaxOnly),
        crcOnly(0xc1aa5174u, Route::FaxOnly),
        named("ZL_ColorMatchingMode", Route::ColorMatching),
    };
    std::sort(table.begin(), table.end(), [](const KeyRoute &a, const KeyRoute &b) { return a.crc < b.crc; });
    return table;
}();

constexpr bool crcsAreDistinct()
{
    for (size_t i = 1; i < kKeyTable.size(); ++i)
        if (kKeyTable[i - 1].crc == kKeyTable[i].crc)
            return false;
    return true;
}
static_assert(crcsAreDistinct(), "two keys of the preset key table share a CRC-32");

// The route of a key: a CRC-32 hit whose key is the same text (or a key known by CRC only).
std::optional<Route> routeOf(const QByteArray &utf8, uint32_t crc)
{
    const auto it = std::lower_bound(kKeyTable.begin(), kKeyTable.end(), crc,
                                     [](const KeyRoute &r, uint32_t c) { return r.crc < c; });
    if (it == kKeyTable.end() || it->crc != crc)
        return std::nullopt;
    if (!it->key.empty() && std::string_view(utf8.constData(), size_t(utf8.size())) != it->key)
        return std::nullopt;
    return it->route;
}

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<int64_t> integerOf(const QVariant &v)
{
    if (!isNumber(v))
        return std::nullopt;
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float
        ? int64_t(v.toDouble()) : v.toLongLong();
}

std::optional<double> doubleOf(const QVariant &v)
{
    return isNumber(v) ? std::optional<double>(v.toDouble()) : std::nullopt;
}

std::optional<bool> boolOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    return std::nullopt;
}

std::optional<QString> stringOf(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Removes a key from the print settings: an item, or a sub-ticket shown under that key.
void removeSetting(::JWPrintSettings settings, const QString &key)
{
    JWTicketRef ticket = JWPrintSettingsGetTicket(settings);
    for (const QString &type : JWTicketCopySubTicketTypes(ticket))
        if (JWTicketDictKeyForType(type) == key) {
            for (int i = JWTicketGetTicketCount(ticket, type) - 1; i >= 0; --i)
                JWTicketRemoveTicket(ticket, type, i);
            return;
        }
    JWPrintSettingsSetValue(settings, key, QVariant(), false);
}

// Whether a preset leaves the key alone: the job's own values and every credential.
bool keptFromPresets(const QString &key, const QStringList &secretOptions)
{
    return JWPresetObject::isJobOnlyKey(key) || JWPresetObject::isCredentialKey(key) || secretOptions.contains(key);
}

// Puts one preset entry where it belongs.
void routeEntry(const std::shared_ptr<HXPrintInfo> &printInfo, const std::shared_ptr<HXPrinterWrapper> &printer,
                const QString &key, const QVariant &value, bool colorMatchingLocked, bool printersOwnPaper)
{
    const QByteArray utf8 = key.toUtf8();
    const auto crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(utf8.constData()), uInt(utf8.size())));
    HXPrintInfo &info = *printInfo;
    const auto route = routeOf(utf8, crc);
    if (!route) {
        qCInfo(lcFendrelPresets, "Passing through key: %s, keyCRCValue = %x", utf8.constData(), crc);
        JWPrintSettingsSetValue(info.JWPrintSettings(), key, value, false);
        return;
    }
    const auto finishing = [&](void (HXPrintInfo::*setter)(const QString &)) {
        if (const auto s = stringOf(value)) {
            (info.*setter)(*s);
            info.setFinishingOptionSelection(kFinishingOptions);
        }
    };
    const auto text = [&](void (HXPrintInfo::*setter)(const QString &)) {
        if (const auto s = stringOf(value))
            (info.*setter)(*s);
    };
    switch (*route) {
    case Route::Copies:
        if (const auto n = integerOf(value))
            info.setNumCopies(*n);
        break;
    case Route::Collate:
        if (const auto b = boolOf(value))
            info.setCollatePages(*b);
        break;
    case Route::Duplexing:
        if (const auto n = integerOf(value); n && *n >= 1 && *n <= 4)
            info.setDuplexMode(uint32_t(*n));
        break;
    case Route::Duplex:
        if (const auto s = stringOf(value)) {
            static const QStringList choices = {QStringLiteral("None"), QStringLiteral("DuplexNoTumble"),
                                                QStringLiteral("DuplexTumble"), QStringLiteral("SimplexTumble")};
            if (const qsizetype i = choices.indexOf(*s); i >= 0)
                info.setDuplexMode(uint32_t(i + 1));
        }
        break;
    case Route::ColorModel: text(&HXPrintInfo::setColorModel); break;
    case Route::MediaType: text(&HXPrintInfo::setMediaType); break;
    case Route::InputSlot: text(&HXPrintInfo::setFeedFromSlot); break;
    case Route::Quality: text(&HXPrintInfo::setQuality); break;
    case Route::LayoutDirection:
        if (const auto n = integerOf(value))
            info.setNUpLayoutDirection(uint16_t(*n));
        break;
    case Route::BorderType:
        if (const auto n = integerOf(value))
            info.setPageBorderType(uint16_t(*n));
        break;
    case Route::LayoutRows:
        if (const auto n = integerOf(value))
            info.setNUpRowsColumns({*n, info.numNUpColumns()});
        break;
    case Route::LayoutColumns:
        if (const auto n = integerOf(value))
            info.setNUpRowsColumns({info.numNUpRows(), *n});
        break;
    case Route::Mirror:
        if (const auto b = boolOf(value))
            info.setFlipHorizontal(*b);
        break;
    case Route::PageToPaperMapping:
        if (const auto n = integerOf(value))
            info.setScaleToFitPaperSize(*n == kMappingScaleToFit);
        break;
    case Route::DestinationPaper:
        info.setDestinationPaperSize(JWPresetObject::paperSizeFromDictionary(value));
        break;
    case Route::PresetPaper:
        // A printer's job preset names the paper it prints on, whether or not the panel shows
        // the paper; the user's presets carry one only when it does.
        if (printersOwnPaper) {
            const auto paper = JWPresetObject::paperSizeFromDictionary(value.toMap().value(kJWPresetPaperInfoDictKey));
            if (paper && printer)
                info.setPaperSizeObject(printer->findMatchingJWPaperSize(paper));
        } else if (info.showingPaperSize()) {
            info.setPaperSizeObject(JWPresetObject::paperSizeFromDictionary(value.toMap().value(kJWPresetPaperInfoDictKey)));
        }
        break;
    case Route::PresetOrientation:
        if (info.showingOrientation())
            if (const auto n = integerOf(value))
                info.setPaperOrientation(uint16_t(*n));
        break;
    case Route::PresetScaling:
        if (info.showingScale())
            if (const auto d = doubleOf(value))
                info.setPaperScaling(*d);
        break;
    case Route::WatermarkLocation:
        if (const auto n = integerOf(value))
            info.setWatermarkLocation(int32_t(uint32_t(*n)));
        break;
    case Route::WatermarkJustification:
        if (const auto n = integerOf(value))
            info.setWatermarkJustification(int32_t(uint32_t(*n)));
        break;
    case Route::WatermarkText: {
        QByteArray rtf;
        if (value.metaType().id() == QMetaType::QByteArray)
            rtf = value.toByteArray();
        else if (const auto s = stringOf(value))
            rtf = s->toUtf8();
        bool ok = false;
        const HXAttributedString watermark = HXRTF::read(rtf, &ok);
        if (ok)
            info.setWatermarkText(watermark);
        break;
    }
    case Route::Staple: finishing(&HXPrintInfo::setStapleFinishing); break;
    case Route::Punch: finishing(&HXPrintInfo::setPunchFinishing); break;
    case Route::Fold: finishing(&HXPrintInfo::setFoldFinishing); break;
    case Route::Laminate: finishing(&HXPrintInfo::setLaminateFinishing); break;
    case Route::Coat: finishing(&HXPrintInfo::setCoatFinishing); break;
    case Route::Trim: finishing(&HXPrintInfo::setTrimFinishing); break;
    case Route::OutputBin: finishing(&HXPrintInfo::setOutputBin); break;
    case Route::PageStackOrder: finishing(&HXPrintInfo::setPageStackOrder); break;
    case Route::FinishingTemplate:
        if (const auto s = stringOf(value)) {
            info.setFinishingTemplate(*s);
            info.setFinishingOptionSelection(kFinishingTemplates);
        }
        break;
    case Route::FinishingSelection:
        if (const auto n = integerOf(value))
            info.setFinishingOptionSelection(*n);
        break;
    case Route::FaxNumbers:
        if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList)
            info.setFaxRecipientList(value.toList());
        break;
    case Route::FaxTo: text(&HXPrintInfo::setFaxToDisplayString); break;
    case Route::FaxPrefix: text(&HXPrintInfo::setFaxDialingPrefix); break;
    case Route::FaxCoverSheet:
        if (const auto b = boolOf(value))
            info.setFaxUseCoverPage(*b);
        break;
    case Route::FaxSubject: text(&HXPrintInfo::setFaxCoverPageSubject); break;
    case Route::FaxCoverMessage: text(&HXPrintInfo::setFaxCoverPageMessage); break;
    case Route::Ignore:
        qCInfo(lcFendrelPresets, "Ignoring key:%s", utf8.constData());
        break;
    case Route::FaxOnly:
        if (printer && printer->isFax()) {
            qCInfo(lcFendrelPresets, "Passing through FAX Key:%s", utf8.constData());
            JWPrintSettingsSetValue(info.JWPrintSettings(), key, value, false);
        }
        break;
    case Route::ColorMatching:
        if (!colorMatchingLocked)
            JWPrintSettingsSetValue(info.JWPrintSettings(), key, value, false);
        break;
    }
}

// Puts copies or collation back to what the job had when the panel opened (one copy, collated,
// without a snapshot); false for every other key.
bool restoreJobValue(::JWPrintSettings settings, const std::shared_ptr<HXPrintInfo> &snapshot, const QString &key)
{
    if (key == kJWPrintSettingsCopiesKey)
        JWSetCopies(settings, snapshot ? uint32_t(snapshot->numCopies()) : 1u, false);
    else if (key == kJWPrintSettingsCollateKey)
        JWSetCollate(settings, snapshot ? snapshot->collatePages() : true, false);
    else
        return false;
    return true;
}

bool colorMatchingModeLocked(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    bool locked = false;
    if (JWSessionGetColorMatchingModeLock(printInfo->JWPrintSession(), &locked) != kJWNoErr)
        return false;
    return locked;
}

void markPPD(const std::shared_ptr<HXPrintInfo> &printInfo, const std::shared_ptr<HXPrinterWrapper> &printer)
{
    if (!printer)
        return;
    if (auto ppd = printer->ppdWrapper())
        ppd->markPPDFromSettings(printInfo);
}

} // namespace

void JWPresetObject::resetPageSetupInfoForPreset(QVariantMap &presetDict, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    const auto snapshot = printInfo ? printInfo->origPrintInfo() : nullptr;
    if (!snapshot)
        return;
    if (!presetDict.contains(kJWPresetPaperInfoKey))
        if (const auto paper = snapshot->paperSizeObject())
            presetDict.insert(kJWPresetPaperInfoKey, QVariantMap{{kJWPresetPaperInfoDictKey, paper->paperDict()}});
    const uint16_t orientation = snapshot->paperOrientation();
    if (!presetDict.contains(kJWPresetOrientationKey))
        presetDict.insert(kJWPresetOrientationKey, int(orientation));
    if (!presetDict.contains(kJWPresetReverseOrientKey))
        presetDict.insert(kJWPresetReverseOrientKey, orientation == 3 || orientation == 4);
    if (!presetDict.contains(kJWPresetScalingKey))
        presetDict.insert(kJWPresetScalingKey, double(snapshot->paperScaling()));
}

void JWPresetObject::applyToPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!printInfo)
        return;
    // Setters may run a modal conflict alert: keep everything alive for the whole call.
    const auto self = shared_from_this();
    const auto printer = printInfo->currentPrinter();
    const auto snapshot = printInfo->origPrintInfo();
    ::JWPrintSettings settings = printInfo->JWPrintSettings();
    const bool locked = colorMatchingModeLocked(printInfo);

    QVariantMap preset = loadPresetPrintSettingsDict().value_or(QVariantMap());
    QVariantMap current = HXPrintInfo::jwPrintSettingsAsDict(settings);
    const QStringList secretOptions = secretOptionKeywords(printer);
    const bool replacing = isReplacing();
    if (replacing) {
        // Undo what the preset does not set; the job's own values and credentials stay.
        const QVariantMap missing = extra(preset, current);
        for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
            const QString &key = it.key();
            if (restoreJobValue(settings, snapshot, key))
                continue;
            else if (key == QLatin1String("ZL_ColorMatchingMode") && locked)
                continue;
            else if (keptFromPresets(key, secretOptions))
                continue;
            else
                removeSetting(settings, key);
        }
        JWSessionDefaultPrintSettings(printInfo->JWPrintSession(), settings);
        JWPrintSettingsSetValue(settings, kJWTicketTypeKey, kJWPrintSettingsTicketType, false);
        resetPageSetupInfoForPreset(preset, printInfo);
        current = HXPrintInfo::jwPrintSettingsAsDict(settings);
    }

    const QVariantMap entries = deltaDict(preset, current);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (keptFromPresets(it.key(), secretOptions)) {
            qCInfo(lcFendrelPresets, "Ignoring key:%s", qPrintable(it.key()));
            continue;
        }
        routeEntry(printInfo, printer, it.key(), it.value(), locked, m_presetType == kJWPresetTypeIPP);
    }

    printInfo->updateFromJWPrintSettings();
    if (printer && !printer->canPrintColor() && printInfo->colorModel() == kColorModelRGB) {
        printInfo->setSavedColorModel(kColorModelRGB);
        printInfo->setColorModel(kColorModelGray);
    }
    markPPD(printInfo, printer);
    if (replacing) {
        printInfo->sendDidChangeValueForAllKeys();
        HXNotificationCenter::defaultCenter().postNotification(kJWPreviewReloadThumbnailNotification, printInfo.get());
        printInfo->clearAppliedPresetsList();
    }
}

void JWPresetObject::clearFromPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!printInfo)
        return;
    const auto self = shared_from_this();
    const auto printer = printInfo->currentPrinter();
    const auto snapshot = printInfo->origPrintInfo();
    ::JWPrintSettings settings = printInfo->JWPrintSettings();

    if (m_presetPrintSettingsDict) {
        const QStringList secretOptions = secretOptionKeywords(printer);
        for (auto it = m_presetPrintSettingsDict->cbegin(); it != m_presetPrintSettingsDict->cend(); ++it) {
            const QString &key = it.key();
            if (restoreJobValue(settings, snapshot, key))
                continue;
            if (key == kJWPresetPaperInfoKey) {
                if ((printInfo->showingPaperSize() || m_presetType == kJWPresetTypeIPP) && snapshot)
                    printInfo->setPaperSizeObject(snapshot->paperSizeObject());
            } else if (key == kJWPresetOrientationKey) {
                if (printInfo->showingOrientation() && snapshot)
                    printInfo->setPaperOrientation(snapshot->paperOrientation());
            } else if (key == kJWPresetScalingKey) {
                if (printInfo->showingScale() && snapshot)
                    printInfo->setPaperScaling(snapshot->paperScaling());
            } else if (!keptFromPresets(key, secretOptions)) {
                removeSetting(settings, key);
            }
        }
    }
    printInfo->updateFromJWPrintSettings();

    // The others again, in the order they were applied: the latest one is in force afterwards.
    for (const auto &other : printInfo->appliedPresetsList())
        if (other && other.get() != this)
            other->applyToPrintInfo(printInfo);
    markPPD(printInfo, printer);

    auto &center = HXNotificationCenter::defaultCenter();
    center.postNotification(kJWPresetPrintOptionsNeedsUpdateNotification, printInfo.get());
    center.postNotification(kJWPreviewReloadThumbnailNotification, printInfo.get());
}
