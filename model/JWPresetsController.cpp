// The preset lists of one print info and the list and last-used preferences.
#include "JWPresetsController.h"

#include "HXPrinterWrapper.h"
#include "JWIPPPresetTable.h"
#include "JWPaperSize.h"
#include "helpers/JWHelpers.h"

#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPreset.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPresets.h"
#include "platform/printing/JWSession.h"

#include <algorithm>
#include <cmath>

// Gathers the presets a print panel can offer and writes the user's lists and last choices back to
// the preferences. A change of the print info's printer drops the per-printer lists and loads them
// again, while the user's lists for all printers stay. Presets from the printer's IPP data are
// tried first, and only when there are none are the library's own presets loaded. Lists are cached
// as optionals, where no value means not loaded and an empty list means loaded with nothing found.
// Edits to a cached list reach the preferences only through the update methods, which also need
// the entries last read or written.
const QString kJWCustomPresetsInfoPref = QStringLiteral("com.zelto.print.customPresetsInfo");
const QString kJWCustomPresetNamesPref = QStringLiteral("com.zelto.print.customPresetNames");
const QString kJWLastUsedSettingsPref = QStringLiteral("com.zelto.print.v2.lastUsedSettingsPref");
const QString kJWLastPresetUsedPref = QStringLiteral("com.zelto.print.lastPresetUsedPref");
const QString kJWLastPresetUsedTypePref = QStringLiteral("com.zelto.print.lastPresetUsedPrefType");
const QString kJWPresetsInfoNameKey = QStringLiteral("PresetName");
const QString kJWPresetsInfoBehaviorKey = QStringLiteral("PresetBehavior");

namespace {

// Each key serves both to subscribe and to pick the branch in observeValueForKeyPath, so the two
// uses have to stay the same string.
const QString kCurrentPrinterKey = QStringLiteral("currentPrinter");
const QString kIPPPresetsKey = QStringLiteral("ippPresets");

// Every entry must be non-null, since the comparison dereferences both sides without a check.
void sortByName(JWPresetList &list)
{
    // Names that differ only in case, such as "Draft" and "draft", compare equal, and the stable
    // sort then keeps them in the order they were read.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a->presetName().compare(b->presetName(), Qt::CaseInsensitive) < 0;
    });
}

// The result is a new list sharing the same preset objects: changing a preset shows in both lists,
// adding or removing one does not.
JWPresetList withBehavior(const JWPresetList &list, int64_t behavior)
{
    JWPresetList result;
    for (const auto &preset : list)
        if (preset && preset->presetBehavior() == behavior)
            result.append(preset);
    return result;
}

} // namespace

// Without a print info nothing is observed or loaded.
JWPresetsController::JWPresetsController(std::shared_ptr<HXPrintInfo> printInfo)
    : m_printInfo(printInfo)
{
    if (!printInfo)
        return;
    // Set directly rather than through the setter, so no change is announced during construction.
    m_observedPrinter = printInfo->currentPrinter();
    // The callback captures a bare this, so the subscription must not outlive the controller.
    m_printInfoToken = printInfo->observe(kCurrentPrinterKey, [this] { observeValueForKeyPath(kCurrentPrinterKey); });
    observePrinter();
    loadPrinterPresets();
    loadCustomGlobalPresets();
}

JWPresetsController::~JWPresetsController() = default;

// Follows whatever m_observedPrinter holds now, so that member has to be set first. With no
// printer, the old subscription ends and none replaces it.
void JWPresetsController::observePrinter()
{
    m_printerToken.cancel();
    if (m_observedPrinter)
        m_printerToken = m_observedPrinter->observe(kIPPPresetsKey, [this] { observeValueForKeyPath(kIPPPresetsKey); });
}

void JWPresetsController::observeValueForKeyPath(const QString &keyPath)
{
    if (keyPath == kCurrentPrinterKey) {
        // The old printer's subscription ends before the member changes, so its updates no longer
        // trigger a reload here.
        m_printerToken.cancel();
        setObservedPrinter(currentPrinter());
        observePrinter();
        // Clearing comes before loading because the loaders of the library's and the user's
        // printer presets return early when their list has a value, even an empty one. Left in
        // place, the previous printer's presets would be shown for the new one.
        setIppPresets(std::nullopt);
        setPrinterPresets(std::nullopt);
        setCustomPrinterPresets(std::nullopt);
        loadPrinterPresets();
    } else if (keyPath == kIPPPresetsKey) {
        // Only the IPP list is rebuilt here. The other printer lists keep their cached values if
        // they have any, including edits not yet written.
        loadPrinterPresets();
    }
}

std::shared_ptr<HXPrinterWrapper> JWPresetsController::currentPrinter() const
{
    const auto printInfo = this->printInfo();
    return printInfo ? printInfo->currentPrinter() : nullptr;
}

// Null means there is no print info, no current printer or no library printer behind it; the
// per-printer preference methods then give up early.
JWPrinter JWPresetsController::currentJWPrinter()
{
    const auto printer = currentPrinter();
    return printer ? printer->jwPrinter() : nullptr;
}

// ---- The two built-in presets

std::shared_ptr<JWPresetObject> JWPresetsController::defaultSettingsPreset()
{
    const auto printInfo = this->printInfo();
    // Built on first request and then kept. While there is no print info nothing is cached, so a
    // later call can still build it.
    if (!m_defaultSettingsPreset && printInfo)
        m_defaultSettingsPreset = JWPresetObject::initWithPrintInfo(
            printInfo, jwGetLocalizedString(QStringLiteral("Default Settings")), kJWPresetTypeDefaultSettings,
            kJWPresetBehaviorReplace, true);
    return m_defaultSettingsPreset;
}

// Passing null clears the cache, and the next call of the getter builds the preset anew from the
// print info.
void JWPresetsController::setDefaultSettingsPreset(std::shared_ptr<JWPresetObject> preset)
{
    m_defaultSettingsPreset = std::move(preset);
    didChangeValueForKey(QStringLiteral("defaultSettingsPreset"));
}

// Tries three sources in order: the record for the current printer, the record shared by all
// printers, and finally the print info itself. The first result is cached until the setter
// replaces it.
std::shared_ptr<JWPresetObject> JWPresetsController::lastUsedSettingsPreset()
{
    const auto printInfo = this->printInfo();
    if (m_lastUsedSettingsPreset || !printInfo)
        return m_lastUsedSettingsPreset;
    const QString name = jwGetLocalizedString(QStringLiteral("Last Used Settings"));
    const auto printer = printInfo->currentPrinter();
    QVariant stored;
    if (JWPrinter jw = currentJWPrinter())
        stored = RXBCopyDictionaryPresetPrintingPref(true, kJWLastUsedSettingsPref, jw);
    // Testing for a map covers both a missing record and one of another type, so either falls
    // through to the next source.
    if (stored.metaType().id() != QMetaType::QVariantMap)
        stored = RXBCopyDictionaryPresetPrintingPref(false, kJWLastUsedSettingsPref, nullptr);
    if (stored.metaType().id() == QMetaType::QVariantMap) {
        // Settings stored by older versions may still hold what presets never keep.
        QVariantMap settings = stored.toMap();
        JWPresetObject::processPrintSettingsDict(settings, printer);
        m_lastUsedSettingsPreset = JWPresetObject::initWithDictionary(
            settings, name, kJWPresetTypeLastUsedSettings, kJWPresetBehaviorReplace, printer, false);
    } else {
        m_lastUsedSettingsPreset = JWPresetObject::initWithPrintInfo(
            printInfo, name, kJWPresetTypeLastUsedSettings, kJWPresetBehaviorReplace, false);
    }
    return m_lastUsedSettingsPreset;
}

void JWPresetsController::setLastUsedSettingsPreset(std::shared_ptr<JWPresetObject> preset)
{
    m_lastUsedSettingsPreset = std::move(preset);
    didChangeValueForKey(QStringLiteral("lastUsedSettingsPreset"));
}

// ---- Accessors

void JWPresetsController::setIppPresets(const std::optional<JWPresetList> &presets)
{
    m_ippPresets = presets;
    didChangeValueForKey(QStringLiteral("ippPresets"));
}

void JWPresetsController::setPrinterPresets(const std::optional<JWPresetList> &presets)
{
    m_printerPresets = presets;
    didChangeValueForKey(QStringLiteral("printerPresets"));
}

// The reference points into the cached optional. A printer change empties that optional, so
// callers must not hold the reference across one.
JWPresetList &JWPresetsController::customPrinterPresets()
{
    loadCustomPrinterPresets();
    // An empty list is created if loading left none, since dereferencing an optional without a
    // value is undefined.
    if (!m_customPrinterPresets)
        m_customPrinterPresets.emplace();
    return *m_customPrinterPresets;
}

void JWPresetsController::setCustomPrinterPresets(const std::optional<JWPresetList> &presets)
{
    m_customPrinterPresets = presets;
    didChangeValueForKey(QStringLiteral("customPrinterPresets"));
}

JWPresetList &JWPresetsController::customGlobalPresets()
{
    // The check matters because loadCustomGlobalPresets reads the preferences again on each call
    // and would overwrite edits made through the returned reference.
    if (!m_customGlobalPresets)
        loadCustomGlobalPresets();
    if (!m_customGlobalPresets)
        m_customGlobalPresets.emplace();
    return *m_customGlobalPresets;
}

void JWPresetsController::setCustomGlobalPresets(const std::optional<JWPresetList> &presets)
{
    m_customGlobalPresets = presets;
    didChangeValueForKey(QStringLiteral("customGlobalPresets"));
}

void JWPresetsController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    m_printInfo = printInfo;
    didChangeValueForKey(QStringLiteral("printInfo"));
}

// Announces the new printer but does not subscribe to it; observePrinter has to follow.
void JWPresetsController::setObservedPrinter(std::shared_ptr<HXPrinterWrapper> printer)
{
    m_observedPrinter = std::move(printer);
    didChangeValueForKey(QStringLiteral("observedPrinter"));
}

// ---- Loading

void JWPresetsController::loadPrinterPresets()
{
    // Runs first because its result decides whether the library's presets are needed at all.
    loadIPPPresets();
    if (m_ippPresets && !m_ippPresets->isEmpty()) {
        loadCustomPrinterPresets();
        return;
    }
    loadOldPrinterPresets();
    loadCustomPrinterPresets();
}

namespace {

// The printer's own paper of the size a job preset names, so that the preset's paper is one the
// paper pop-up lists and the printer's PPD knows by name; a user's custom size never stands in.
std::shared_ptr<JWPaperSize> printerPaperOfPreset(HXPrinterWrapper &printer, const QVariant &options)
{
    double width = 0, height = 0;
    if (!JWIPPPresetMediaSize(options, &width, &height))
        return nullptr;
    // The list the printer already holds is preferred, and the printer is asked for one only when
    // that is empty.
    QList<std::shared_ptr<JWPaperSize>> papers = printer.paperList();
    if (papers.isEmpty())
        papers = printer.getPaperListFromPrinter();
    constexpr double kTolerance = 1.0; // points: PPD sizes are rounded to whole points
    for (const auto &entry : std::as_const(papers)) {
        // The entry itself first: of a group of same-sized variants it is the plain one, not
        // the borderless.
        QList<std::shared_ptr<JWPaperSize>> candidates{entry};
        candidates += entry->subPaperSizes();
        for (const auto &paper : std::as_const(candidates)) {
            double w = 0, h = 0;
            if (paper->isCustomPaper() || JWPaperGetWidth(paper->jwPaper(), &w) != kJWNoErr ||
                JWPaperGetHeight(paper->jwPaper(), &h) != kJWNoErr)
                continue;
            // Both sides must differ by less than one point. A preset of 595.28 x 841.89 matches a
            // paper of 595 x 842, with differences of 0.28 and 0.11, but not one of 612 x 792.
            // Width and height are not swapped, so a paper of 842 x 595 fails too.
            if (std::fabs(w - width) < kTolerance && std::fabs(h - height) < kTolerance)
                return paper;
        }
    }
    return nullptr;
}

} // namespace

// Rebuilds the list on every call, unlike the loaders that keep a cached one. Without a printer it
// stores an empty list.
void JWPresetsController::loadIPPPresets()
{
    JWPresetList list;
    const auto printer = currentPrinter();
    if (printer) {
        for (const QVariant &entry : printer->ippPresets()) {
            const QVariantMap record = entry.toMap();
            const QVariant options = record.value(kJWIPPPresetsOptionsKey);
            if (options.metaType().id() != QMetaType::QVariantMap)
                continue;
            QVariantMap settings = JWPresetObject::uiSettingsFromIPPPresets(options);
            // Replaces any paper info the conversion put under this key. When no paper of the
            // printer fits, the converted settings stay as they are.
            if (const auto paper = printerPaperOfPreset(*printer, options))
                settings.insert(kJWPresetPaperInfoKey, QVariantMap{{kJWPresetPaperInfoDictKey, paper->paperDict()}});
            list.append(JWPresetObject::initWithDictionary(
                settings, record.value(kJWIPPPresetsChoiceKey).toString(),
                kJWPresetTypeIPP, kJWPresetBehaviorAdditive, printer, false));
        }
    }
    sortByName(list);
    setIppPresets(list);
}

void JWPresetsController::loadOldPrinterPresets()
{
    // An empty list counts as loaded, so a printer without presets is not asked again until the
    // list is reset.
    if (m_printerPresets)
        return;
    QString graphicsType;
    if (const auto printInfo = this->printInfo())
        JWSessionGetPresetGraphicsType(printInfo->JWPrintSession(), &graphicsType);
    // The session's graphics type selects the presets: "All" takes every non-null one, "None"
    // skips asking the printer, and another value such as "General" takes those whose attribute
    // equals it exactly.
    if (graphicsType.isEmpty())
        graphicsType = QStringLiteral("General");

    JWPresetList list;
    const auto printer = currentPrinter();
    QList<JWPreset> presets;
    if (printer && printer->jwPrinter() && graphicsType != QLatin1String("None")
        && JWPrinterCopyPresets(printer->jwPrinter(), &presets) == kJWNoErr && !presets.isEmpty()) {
        if (graphicsType == QLatin1String("All")) {
            for (JWPreset p : presets)
                if (p)
                    list.append(JWPresetObject::initWithJWPreset(p, printer));
        } else {
            for (JWPreset p : presets) {
                QVariantMap attributes;
                if (!p || JWPresetGetAttributes(p, &attributes) != kJWNoErr)
                    break;
                if (attributes.value(kJWPresetGraphicsTypeKey).toString() == graphicsType)
                    list.append(JWPresetObject::initWithJWPreset(p, printer));
            }
        }
    }
    // The copied presets are released whether or not they were put in the list, so this has to
    // come after the last use of the array.
    for (JWPreset p : presets)
        JWRelease(p);
    sortByName(list);
    setPrinterPresets(list);
}

// Reads the list of names with behaviors, or the older list of bare names when the first is empty.
// Older entries get the Replace behavior: "Draft", "", "Photo" gives two presets, both replacing,
// and starts the move to the newer form.
JWPresetList JWPresetsController::readCustomPresets(bool perPrinter, int64_t type)
{
    JWPresetList list;
    JWPrinter jw = perPrinter ? currentJWPrinter() : nullptr;
    if (perPrinter && !jw)
        return list;
    const auto printer = perPrinter ? currentPrinter() : nullptr;
    bool migrate = false;
    const QVariantList info = RXBCopyArrayPresetPrintingPref(perPrinter, kJWCustomPresetsInfoPref, jw).toList();
    if (!info.isEmpty()) {
        for (const QVariant &entry : info) {
            const QVariantMap map = entry.toMap();
            const QString name = map.value(kJWPresetsInfoNameKey).toString();
            if (name.isEmpty())
                continue;
            // An entry without a behavior, or with one that is not a number, gets 0 from the
            // conversion.
            list.append(JWPresetObject::initWithPresetName(name, type, map.value(kJWPresetsInfoBehaviorKey).toLongLong(),
                                                           printer, false));
        }
    } else {
        for (const QVariant &entry : RXBCopyArrayPresetPrintingPref(perPrinter, kJWCustomPresetNamesPref, jw).toList()) {
            const QString name = entry.toString();
            if (name.isEmpty())
                continue;
            list.append(JWPresetObject::initWithPresetName(name, type, kJWPresetBehaviorReplace, printer, false));
            migrate = true;
        }
    }
    sortByName(list);
    (perPrinter ? m_storedPrinterEntries : m_storedGlobalEntries) = migrate ? QVariantList() : info;
    // The remembered entries are set before this point because the write passes them on; they are
    // empty here, as nothing was found under the newer key. If the write fails, the older names
    // remain and the next read tries the move again.
    if (migrate) {
        // The older list goes only once the new one is safely written.
        if (writeCustomPresetsPref(perPrinter, list) == kJWNoErr)
            RXBSetPresetPrintingPref(perPrinter, kJWCustomPresetNamesPref, QVariant(), jw);
        else
            qCWarning(lcFendrelPresets, "%s: cannot move the older list of preset names", HX_METHOD);
    }
    return list;
}

void JWPresetsController::loadCustomPrinterPresets()
{
    if (m_customPrinterPresets)
        return;
    setCustomPrinterPresets(readCustomPresets(true, kJWPresetTypeCustomPrinter));
}

// Reads the preferences every time and replaces the cached list, so edits not yet written are
// lost.
void JWPresetsController::loadCustomGlobalPresets()
{
    setCustomGlobalPresets(readCustomPresets(false, kJWPresetTypeCustomGlobal));
}

JWPresetList JWPresetsController::customPrinterPresetsWithBehavior(int64_t behavior)
{
    loadCustomPrinterPresets();
    return withBehavior(m_customPrinterPresets.value_or(JWPresetList()), behavior);
}

// Does not load anything itself: before the global list is loaded the result is empty.
JWPresetList JWPresetsController::customGlobalPresetsWithBehavior(int64_t behavior)
{
    return withBehavior(m_customGlobalPresets.value_or(JWPresetList()), behavior);
}

// ---- Writing the preferences

JWStatus JWPresetsController::writeCustomPresetsPref(bool perPrinter, const JWPresetList &list)
{
    // A per-printer list has nowhere to go without a printer, so that case is reported as a
    // parameter error and the remembered entries stay untouched.
    JWPrinter jw = perPrinter ? currentJWPrinter() : nullptr;
    if (perPrinter && !jw)
        return kJWParamErr;
    // Only names and behaviors go in the list; each preset's settings are stored separately by
    // JWPresetObject under the preset's name.
    QVariantList entries;
    for (const auto &preset : list)
        if (preset)
            entries.append(QVariantMap{{kJWPresetsInfoNameKey, preset->presetName()},
                                       {kJWPresetsInfoBehaviorKey, qlonglong(preset->presetBehavior())}});
    QVariantList &stored = perPrinter ? m_storedPrinterEntries : m_storedGlobalEntries;
    const JWStatus status = RXBUpdatePresetListPref(perPrinter, kJWCustomPresetsInfoPref, kJWPresetsInfoNameKey, stored,
                                                    entries, jw);
    // The remembered entries advance only on success. After a failure they still describe the last
    // known stored list, which the next attempt needs.
    if (status == kJWNoErr)
        stored = entries;
    return status;
}

// The list should be loaded before this call, because one without a value is passed on as empty.
JWStatus JWPresetsController::updateCustomPrinterPresetsPref()
{
    return writeCustomPresetsPref(true, m_customPrinterPresets.value_or(JWPresetList()));
}

JWStatus JWPresetsController::updateCustomGlobalPresetsPref()
{
    return writeCustomPresetsPref(false, m_customGlobalPresets.value_or(JWPresetList()));
}

void JWPresetsController::updateLastUsedSettingsPreset()
{
    const auto printInfo = this->printInfo();
    if (!printInfo)
        return;
    // This preset is temporary, made just to turn the print info into a settings map; the cached
    // last-used preset is not touched.
    const auto preset = JWPresetObject::initWithPrintInfo(printInfo, jwGetLocalizedString(QStringLiteral("Last Used Settings")),
                                                          kJWPresetTypeLastUsedSettings, kJWPresetBehaviorReplace, false);
    const auto settings = preset ? preset->loadPresetPrintSettingsDict() : std::nullopt;
    JWPrinter jw = currentJWPrinter();
    // With no settings or no printer, the record stored earlier is left as it was.
    if (!settings || !jw)
        return;
    if (RXBSetPresetPrintingPref(true, kJWLastUsedSettingsPref, *settings, jw) != kJWNoErr)
        qCWarning(lcFendrelPresets, "%s: cannot store the last used settings", HX_METHOD);
}

// The type is stored beside the name because a printer preset and a global one may share a name,
// and the name alone would not tell which was used.
void JWPresetsController::updateLastUsedPreset(const std::shared_ptr<JWPresetObject> &preset)
{
    JWPrinter jw = currentJWPrinter();
    if (!preset || !jw)
        return;
    RXBSetPresetPrintingPref(true, kJWLastPresetUsedPref, preset->presetName(), jw);
    RXBSetPresetPrintingPref(true, kJWLastPresetUsedTypePref, qlonglong(preset->presetType()), jw);
}

QString JWPresetsController::lastUsedPresetName()
{
    JWPrinter jw = currentJWPrinter();
    if (!jw)
        return {};
    const QVariant name = RXBCopyStringPresetPrintingPref(true, kJWLastPresetUsedPref, jw);
    // A missing value or one that is not a string gives an empty name, the same result as having
    // no printer.
    return name.metaType().id() == QMetaType::QString ? name.toString() : QString();
}

int64_t JWPresetsController::lastUsedPresetType()
{
    JWPrinter jw = currentJWPrinter();
    if (!jw)
        return 0;
    // Stored as a number; a text of digits (older stores) counts too.
    const QVariant type = RXBCopyPresetPrintingPrefForPrinterID(JWPrinterGetID(jw), kJWLastPresetUsedTypePref);
    bool ok = false;
    // The number 3 and the text "3" both give 3, while a missing value or a text such as "abc"
    // leaves ok false and gives 0. A stored 0 therefore looks the same as no stored type.
    const qlonglong value = type.toLongLong(&ok);
    return ok ? value : 0;
}
