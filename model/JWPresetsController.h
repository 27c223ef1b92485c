// The preset lists of one print info: the default settings, the last used settings, the job
// presets the current printer supplies, the printer's PPD presets, the user's presets of the
// current printer and the user's presets for all printers. It reads and writes the list
// preferences and the last-used preferences, and reloads the printer's lists when the print
// info's printer changes or when the printer's job presets arrive.
//
// The print info makes it on first request (HXPrintInfo::presetsController) and keeps it until
// the panel's clean-up; it holds the print info strongly, and that clean-up ends the cycle.
// Every setter announces its key; the presets pop-up observes "ippPresets" and "printerPresets".
// Main thread only.
#pragma once

#include "JWPresetObject.h"

#include "platform/hx/HXObject.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/printing/JWTypes.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class HXPrintInfo;
class HXPrinterWrapper;

using JWPresetList = QList<std::shared_ptr<JWPresetObject>>;

// Names of the preferences kept here (all in the preset preference store).
extern const QString kJWCustomPresetsInfoPref;     // "com.zelto.print.customPresetsInfo"
extern const QString kJWCustomPresetNamesPref;     // "com.zelto.print.customPresetNames" (older form)
extern const QString kJWLastUsedSettingsPref;      // "com.zelto.print.v2.lastUsedSettingsPref"
extern const QString kJWLastPresetUsedPref;        // "com.zelto.print.lastPresetUsedPref"
extern const QString kJWLastPresetUsedTypePref;    // "com.zelto.print.lastPresetUsedPrefType"
extern const QString kJWPresetsInfoNameKey;        // "PresetName"
extern const QString kJWPresetsInfoBehaviorKey;    // "PresetBehavior"

class JWPresetsController : public HXObject {
public:
    // initWithPrintInfo: follows the print info's current printer and its job presets, then loads
    // the printer's lists and the list for all printers.
    explicit JWPresetsController(std::shared_ptr<HXPrintInfo> printInfo);
    ~JWPresetsController() override;

    // The default settings preset (type 0, current), made from the print info on first request.
    std::shared_ptr<JWPresetObject> defaultSettingsPreset();
    void setDefaultSettingsPreset(std::shared_ptr<JWPresetObject> preset);
    // The last used settings preset (type 1): the printer's stored last used settings, else those
    // for all printers, else a preset made from the print info. Made on first request.
    std::shared_ptr<JWPresetObject> lastUsedSettingsPreset();
    void setLastUsedSettingsPreset(std::shared_ptr<JWPresetObject> preset);

    // The lists; nothing (std::nullopt) until loaded, and again after a printer change.
    JWPresetList ippPresets() const { return m_ippPresets.value_or(JWPresetList()); }
    bool hasIppPresets() const { return m_ippPresets.has_value(); }
    void setIppPresets(const std::optional<JWPresetList> &presets);
    JWPresetList printerPresets() const { return m_printerPresets.value_or(JWPresetList()); }
    bool hasPrinterPresets() const { return m_printerPresets.has_value(); }
    void setPrinterPresets(const std::optional<JWPresetList> &presets);
    // The user's lists themselves, for the preset sheets to edit in place (then they call the
    // update operations below). A list not loaded yet is loaded first.
    JWPresetList &customPrinterPresets();
    bool hasCustomPrinterPresets() const { return m_customPrinterPresets.has_value(); }
    void setCustomPrinterPresets(const std::optional<JWPresetList> &presets);
    JWPresetList &customGlobalPresets();
    bool hasCustomGlobalPresets() const { return m_customGlobalPresets.has_value(); }
    void setCustomGlobalPresets(const std::optional<JWPresetList> &presets);

    // The print info keeps its controller (presetsController()), so the controller only refers
    // to it: null once the print info is gone.
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo.lock(); }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }
    void setObservedPrinter(std::shared_ptr<HXPrinterWrapper> printer);

    // Loading. The job-preset list and the list for all printers are rebuilt on every call; the
    // PPD list and the printer's custom list only when they are not loaded.
    void loadPrinterPresets();
    void loadIPPPresets();
    void loadOldPrinterPresets();
    void loadCustomPrinterPresets();
    void loadCustomGlobalPresets();

    // The user's presets of the printer (loaded first when needed) and for all printers whose
    // behavior is the given one, in list order.
    JWPresetList customPrinterPresetsWithBehavior(int64_t behavior);
    JWPresetList customGlobalPresetsWithBehavior(int64_t behavior);

    // Stores what changed in the list since it was read or last stored ({"PresetName",
    // "PresetBehavior"} entries gone, added or changed), applied to the list preference as it is
    // when written, so presets another process listed meanwhile stay; an empty list is deleted.
    JWStatus updateCustomPrinterPresetsPref();
    JWStatus updateCustomGlobalPresetsPref();

    // Records the print info's settings as the printer's last used settings (the cached last
    // used settings preset stays as it is).
    void updateLastUsedSettingsPreset();
    // Records the preset's name and type as the printer's last used preset.
    void updateLastUsedPreset(const std::shared_ptr<JWPresetObject> &preset);
    // The printer's last used preset's name (a null string when none) and type (0 when none).
    QString lastUsedPresetName();
    int64_t lastUsedPresetType();

    // What the observations run: the print info's "currentPrinter" and the printer's "ippPresets".
    void observeValueForKeyPath(const QString &keyPath);

private:
    std::shared_ptr<HXPrinterWrapper> currentPrinter() const;
    JWPrinter currentJWPrinter();
    // The user's presets named by one list preference (the new form, else the older names, which
    // are then moved to the new form), per printer or for all printers.
    JWPresetList readCustomPresets(bool perPrinter, int64_t type);
    JWStatus writeCustomPresetsPref(bool perPrinter, const JWPresetList &list);
    void observePrinter();

    std::shared_ptr<JWPresetObject> m_defaultSettingsPreset;
    std::shared_ptr<JWPresetObject> m_lastUsedSettingsPreset;
    std::optional<JWPresetList> m_ippPresets;
    std::optional<JWPresetList> m_printerPresets;
    std::optional<JWPresetList> m_customPrinterPresets;
    std::optional<JWPresetList> m_customGlobalPresets;
    // The list entries as this process last read or stored them, per list.
    QVariantList m_storedPrinterEntries;
    QVariantList m_storedGlobalEntries;
    std::weak_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    HXObservationToken m_printInfoToken;
    HXObservationToken m_printerToken;
};
