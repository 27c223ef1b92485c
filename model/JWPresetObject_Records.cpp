// Presets and the preset preferences: building a preset's settings from the print info, the
// records stored under the presets' names, loading the settings and removing a record.
#include "JWPresetObject.h"

#include "HXPrinterWrapper.h"
#include "JWPaperSize.h"
#include "JWPrintInfoKeys.h"
#include "JW_PPDWrapper/JW_PPDWrapper.h"
#include "helpers/JWObjectWrapper.h"

#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPreset.h"
#include "platform/printing/JWPrinter.h"

#include <cups/ppd.h>

namespace {

const QString kCustomPresetsInfoPref = QStringLiteral("com.zelto.print.customPresetsInfo");
const QString kCustomPresetNamesPref = QStringLiteral("com.zelto.print.customPresetNames");
const QString kPresetNameKey = QStringLiteral("PresetName");

JWPrinter libraryPrinter(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    return printer ? printer->jwPrinter() : nullptr;
}

bool isUsersType(int64_t type)
{
    return type == kJWPresetTypeCustomPrinter || type == kJWPresetTypeCustomGlobal;
}

// Whether the user's list of presets for all printers (either form) names a preset so.
bool userPresetForAllPrintersNamed(const QString &name)
{
    for (const QVariant &entry : RXBCopyArrayPresetPrintingPref(false, kCustomPresetsInfoPref, nullptr).toList())
        if (entry.toMap().value(kPresetNameKey).toString() == name)
            return true;
    for (const QVariant &entry : RXBCopyArrayPresetPrintingPref(false, kCustomPresetNamesPref, nullptr).toList())
        if (entry.toString() == name)
            return true;
    return false;
}

// The printer's PPD: the engine's when there is one, else the library printer's own.
ppd_file_t *ppdOf(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    if (!printer)
        return nullptr;
    if (auto wrapper = printer->ppdWrapper())
        if (ppd_file_t *ppd = wrapper->ppdFile())
            return ppd;
    return printer->jwPrinter() ? JWPrinterGetPPD(printer->jwPrinter()) : nullptr;
}

// The keywords of the PPD's custom options that take a password or a passcode.
QStringList secretCustomOptionKeywords(ppd_file_t *ppd)
{
    QStringList keywords;
    if (!ppd)
        return keywords;
    for (ppd_option_t *o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
        ppd_coption_t *custom = ppdFindCustomOption(ppd, o->keyword);
        if (!custom)
            continue;
        for (ppd_cparam_t *p = ppdFirstCustomParam(custom); p; p = ppdNextCustomParam(custom))
            if (p->type == PPD_CUSTOM_PASSCODE || p->type == PPD_CUSTOM_PASSWORD) {
                keywords.append(QString::fromLatin1(o->keyword));
                break;
            }
    }
    return keywords;
}

} // namespace

QStringList JWPresetObject::secretOptionKeywords(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    return secretCustomOptionKeywords(ppdOf(printer));
}

JWPreset JWPresetObject::createJWPresetWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!printInfo)
        return nullptr;
    QVariantMap current;
    if (JWTicketCreateMutableDict(JWPrintSettingsGetTicket(printInfo->JWPrintSettings()), &current) != kJWNoErr)
        return nullptr;
    const auto snapshot = printInfo->origPrintInfo();
    const QVariantMap original =
        snapshot ? HXPrintInfo::jwPrintSettingsAsDict(snapshot->JWPrintSettings()) : QVariantMap();

    // The user's preset keeps what the panel shows, whatever it started from (settings carried
    // over from an earlier panel are no change since opening, but are what is saved). The built-in
    // presets keep only the changes: Default Settings is the panel as it opened.
    const bool whole = isUsersType(m_presetType);
    QVariantMap settings = whole ? current : deltaDict(current, original);
    addPageSetupInfoToPrintSettingsDict(settings, printInfo, whole);
    const auto printer = printInfo->currentPrinter();
    processPrintSettingsDict(settings, printer);

    const QVariantMap record{
        {kJWPresetIDKey, m_presetName},
        {kJWPresetBehaviorKey, qlonglong(m_presetBehavior)},
        {kJWPresetSettingsKey, settings},
    };
    JWPreset preset = nullptr;
    if (JWPresetCreateWithAttributes(record, &preset) != kJWNoErr)
        preset = nullptr;
    storeRecord(record, printer);
    return preset;
}

void JWPresetObject::storeRecord(const QVariantMap &record, const std::shared_ptr<HXPrinterWrapper> &printer)
{
    m_recordStatus = kJWNoErr;
    // A name the store would keep as a key but nobody could read back or tell apart is refused,
    // and the refusal is told: an empty name used to store nothing while reporting success.
    if (isUsersType(m_presetType) && !isAcceptablePresetName(m_presetName)) {
        m_recordStatus = kJWParamErr;
        qCWarning(lcFendrelPresets, "%s: a preset cannot be named so (empty, blank, too long or with control characters)",
                  HX_METHOD);
        return;
    }
    if (m_presetName.isEmpty())
        return;
    const bool perPrinter = storedPerPrinter();
    // A built-in record never replaces one of the user's presets that already bears the name.
    if (!perPrinter && !isUsersType(m_presetType) && userPresetForAllPrintersNamed(m_presetName)) {
        qCDebug(lcFendrelPresets, "%s: keeping the user's preset \"%s\"", HX_METHOD, qPrintable(m_presetName));
        return;
    }
    const JWStatus status = RXBSetPresetPrintingPref(perPrinter, m_presetName, record, libraryPrinter(printer));
    m_recordStatus = status;
    if (status != kJWNoErr)
        qCWarning(lcFendrelPresets, "%s: cannot store the preset \"%s\" (%d)", HX_METHOD,
                  qPrintable(m_presetName), int(status));
}

void JWPresetObject::removeFromPrefs()
{
    if (m_presetName.isEmpty())
        return;
    const bool perPrinter = storedPerPrinter();
    if (!perPrinter && !isUsersType(m_presetType) && userPresetForAllPrintersNamed(m_presetName))
        return;
    const JWStatus status = RXBSetPresetPrintingPref(perPrinter, m_presetName, QVariant(), libraryPrinter(m_printer));
    if (status != kJWNoErr)
        qCWarning(lcFendrelPresets, "%s: cannot remove the preset \"%s\" (%d)", HX_METHOD,
                  qPrintable(m_presetName), int(status));
}

std::optional<QVariantMap> JWPresetObject::loadPresetPrintSettingsDict()
{
    if (m_presetPrintSettingsDict)
        return m_presetPrintSettingsDict;
    std::optional<QVariantMap> settings;
    if (m_jwPresetWrapper && m_jwPresetWrapper->jwObject()) {
        auto *jwPreset = static_cast<JWPreset>(const_cast<void *>(m_jwPresetWrapper->jwObject()));
        QVariantMap attributes;
        if (JWPresetGetAttributes(jwPreset, &attributes) == kJWNoErr) {
            const QVariant entry = attributes.value(kJWPresetSettingsKey);
            if (entry.metaType().id() == QMetaType::QVariantMap)
                settings = entry.toMap();
        }
    } else {
        const QVariant record = RXBCopyDictionaryPresetPrintingPref(storedPerPrinter(), m_presetName,
                                                                    libraryPrinter(m_printer));
        const QVariant entry = record.toMap().value(kJWPresetSettingsKey);
        if (entry.metaType().id() == QMetaType::QVariantMap) {
            // Records written by older versions may still carry what presets never hold.
            QVariantMap stored = entry.toMap();
            processPrintSettingsDict(stored, m_printer);
            settings = stored;
        }
    }
    m_presetPrintSettingsDict = settings;
    return settings;
}

void JWPresetObject::processPrintSettingsDict(QVariantMap &dict, const std::shared_ptr<HXPrinterWrapper> &printer)
{
    const QStringList secretOptions = secretOptionKeywords(printer);
    for (auto it = dict.begin(); it != dict.end();) {
        if (isJobOnlyKey(it.key()) || isCredentialKey(it.key()) || secretOptions.contains(it.key()))
            it = dict.erase(it);
        else
            ++it;
    }
}

void JWPresetObject::addPageSetupInfoToPrintSettingsDict(QVariantMap &dict, const std::shared_ptr<HXPrintInfo> &printInfo,
                                                         bool whole)
{
    // The page-setup keys come from the comparison below only (the print info also mirrors the
    // orientation into its settings, which must not record an orientation the panel hides).
    for (const QString &key : {kJWPresetPaperInfoKey, kJWPresetDisplayNameKey, kJWPresetOrientationKey,
                               kJWPresetReverseOrientKey, kJWPresetScalingKey})
        dict.remove(key);
    const auto snapshot = printInfo ? printInfo->origPrintInfo() : nullptr;
    if (!printInfo || (!snapshot && !whole))
        return;
    if (printInfo->showingPaperSize()) {
        const auto paper = printInfo->paperSizeObject();
        if (paper && (whole || !paper->isEqualTo(snapshot->paperSizeObject()))) {
            dict.insert(kJWPresetPaperInfoKey, QVariantMap{{kJWPresetPaperInfoDictKey, paper->paperDict()}});
            dict.insert(kJWPresetDisplayNameKey, paper->paperName());
        }
    }
    const uint16_t orientation = printInfo->paperOrientation();
    if (printInfo->showingOrientation() && (whole || orientation != uint16_t(snapshot->paperOrientation())))
        dict.insert(kJWPresetOrientationKey, int(orientation));
    if (printInfo->showingScale() && (whole || printInfo->paperScaling() != snapshot->paperScaling()))
        dict.insert(kJWPresetScalingKey, double(printInfo->paperScaling()));
}

std::shared_ptr<JWPaperSize> JWPresetObject::paperSizeFromDictionary(const QVariant &paperDict)
{
    if (paperDict.metaType().id() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap dict = paperDict.toMap();
    JWPaper paper = nullptr;
    if (JWPaperCreateWithTicketRef(dict, &paper) != kJWNoErr || !paper)
        return nullptr;
    auto size = JWPaperSize::initWithJWPaper(paper, dict.value(kJWPaperInfoPPDPaperCodeNameKey).toString(), false);
    JWRelease(paper);
    return size;
}
