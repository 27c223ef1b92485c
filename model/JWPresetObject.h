// One preset: a named set of print settings put onto the print info in one step. It knows its
// kind (JWPresetType), how it combines with the settings already there (JWPresetBehavior), the
// printer it belongs to and its settings dictionary, loaded on first use from wherever that kind
// of preset lives (the printing library's preset object, or the preset record in the preset
// preferences).
//
// A preset record is {"com.zelto.print.preset.id": name, "com.zelto.print.preset.behavior":
// behavior, "com.zelto.print.preset.settings": settings}, stored under the preset's name, per
// printer for a custom preset of a printer (type 3) and for all printers otherwise.
//
// What a preset never holds nor touches: the job's own values (job name, output file, page
// range, first and last page, selection-only flag, destination, spool format, PDF options) and
// every credential (job PIN, account ID, passwords, the PPD's password and passcode options).
//
// Two preset objects are the same preset only when they are the same object. Main thread only.
#pragma once

#include "platform/hx/HXObject.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

class HXPrintInfo;
class HXPrinterWrapper;
class JWObjectWrapper;
class JWPaperSize;

// JWPresetType
enum JWPresetType : int64_t {
    kJWPresetTypeDefaultSettings = 0,  // made from the print info; always replaces
    kJWPresetTypeLastUsedSettings = 1, // the last printed job's settings; always replaces
    kJWPresetTypePrinter = 2,          // from the printer's PPD
    kJWPresetTypeCustomPrinter = 3,    // the user's, for the current printer
    kJWPresetTypeCustomGlobal = 4,     // the user's, for all printers
    kJWPresetTypeIPP = 5,              // a job preset the printer supplies
};

// JWPresetBehavior: 0 replaces all settings; any other value applies on top of them.
enum JWPresetBehavior : int64_t {
    kJWPresetBehaviorReplace = 0,
    kJWPresetBehaviorAdditive = 1,
};

// Preset-only page-setup keys of a preset's settings.
extern const QString kJWPresetPaperInfoKey;       // "com.zelto.print.preset.PaperInfo": {"paperInfo": paper dict}
extern const QString kJWPresetPaperInfoDictKey;   // "paperInfo"
extern const QString kJWPresetDisplayNameKey;     // "com.zelto.print.preset.displayName"
extern const QString kJWPresetReverseOrientKey;   // "com.zelto.print.preset.ReverseOrient"
extern const QString kJWPresetScalingKey;         // "com.zelto.print.preset.Scaling"
// (kJWPresetOrientationKey, "com.zelto.print.preset.Orientation", is in JWPrintInfoKeys.h.)

// The name of the vendor options sheet's snapshot preset.
extern const QString kJWVendorDefaultSettingsPresetName; // "vendorDefaultSettings"
// Notifications posted by applying and clearing, with the print info as object.
extern const QString kJWPreviewReloadThumbnailNotification; // "JWPreviewReloadThumbnailNotification"
extern const QString kJWPresetPrintOptionsNeedsUpdateNotification; // "JWPrintOptionsNeedsUpdateNotification"

class JWPresetObject : public HXObject, public std::enable_shared_from_this<JWPresetObject> {
    struct Passkey {};

public:
    // ---- Initializers (JWPresetObject.cpp, JWPresetObject_Records.cpp)
    // A preset of the print info's current settings (what changed since the panel's snapshot),
    // for the print info's current printer. Its record is stored at once. Null for a user's
    // preset (type 3 or 4) whose name is reserved (isReservedPresetName).
    static std::shared_ptr<JWPresetObject> initWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo,
                                                             const QString &presetName, int64_t presetType,
                                                             int64_t presetBehavior, bool isCurrent);
    // A printer preset (type 2, behavior 0) of the library preset (retained), named by it.
    static std::shared_ptr<JWPresetObject> initWithJWPreset(JWPreset preset,
                                                            const std::shared_ptr<HXPrinterWrapper> &printer);
    // A preset whose settings are given.
    static std::shared_ptr<JWPresetObject> initWithDictionary(const QVariantMap &dict, const QString &presetName,
                                                              int64_t presetType, int64_t presetBehavior,
                                                              const std::shared_ptr<HXPrinterWrapper> &printer,
                                                              bool isCurrent);
    // A preset known by name only; its settings are read from its record on first use.
    static std::shared_ptr<JWPresetObject> initWithPresetName(const QString &presetName, int64_t presetType,
                                                              int64_t presetBehavior,
                                                              const std::shared_ptr<HXPrinterWrapper> &printer,
                                                              bool isCurrent);

    explicit JWPresetObject(Passkey);
    ~JWPresetObject() override;

    // ---- Properties; each setter announces its key
    bool isCurrent() const { return m_isCurrent; }
    void setIsCurrent(bool current);
    QString presetName() const { return m_presetName; }
    // Renames the object (its record keeps the old name). A user's preset (type 3 or 4) refuses a
    // reserved name and answers false.
    bool setPresetName(const QString &name);
    std::shared_ptr<JWObjectWrapper> jwPresetWrapper() const { return m_jwPresetWrapper; }
    void setJwPresetWrapper(std::shared_ptr<JWObjectWrapper> wrapper);
    // Nothing until loaded or given.
    std::optional<QVariantMap> presetPrintSettingsDict() const { return m_presetPrintSettingsDict; }
    void setPresetPrintSettingsDict(const std::optional<QVariantMap> &dict);
    int64_t presetType() const { return m_presetType; }
    void setPresetType(int64_t type);
    int64_t presetBehavior() const { return m_presetBehavior; }
    void setPresetBehavior(int64_t behavior);
    std::shared_ptr<HXPrinterWrapper> printer() const { return m_printer; }
    void setPrinter(std::shared_ptr<HXPrinterWrapper> printer);
    QString presetSummary() const { return m_presetSummary; }
    void setPresetSummary(const QString &summary);

    // ---- Queries
    // YES for job presets, PPD presets and custom presets of the printer (types 5, 2, 3).
    bool isPrinterPreset() const;
    // Types 0 and 1 and behavior 0 replace all settings; everything else is additive.
    bool isReplacing() const;
    // A job preset's name as the printer localizes it ("job-preset.<name>"), else presetName.
    QString displayName() const;
    // The settings (from the library preset, else from the record); kept once found.
    std::optional<QVariantMap> loadPresetPrintSettingsDict();

    // ---- Records (JWPresetObject_Records.cpp)
    // Builds the settings from the print info, stores the preset record and answers a library
    // preset made from it, owned by the caller; null when the settings cannot be read.
    JWPreset createJWPresetWithPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    // Deletes the preset's record (per printer for type 3).
    void removeFromPrefs();
    // Whether the record of this preset is stored per printer.
    bool storedPerPrinter() const { return m_presetType == kJWPresetTypeCustomPrinter; }
    // How the last store of the record went (kJWNoErr before any): a sheet that saves a preset
    // must know when the user's preset did not reach the store.
    JWStatus recordStatus() const { return m_recordStatus; }

    // ---- Applying and clearing (JWPresetObject_Apply.cpp)
    void applyToPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    void clearFromPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    // Fills in the snapshot's paper, orientation and scale where the preset names none.
    static void resetPageSetupInfoForPreset(QVariantMap &presetDict, const std::shared_ptr<HXPrintInfo> &printInfo);

    // ---- Job presets: the IPP attributes of one job preset as settings (JWIPPPresetTable.h)
    static QVariantMap uiSettingsFromIPPPresets(const QVariant &attributes);

    // ---- Supporting operations
    // Every entry of a whose value differs from b's for the key (missing in b included).
    static QVariantMap deltaDict(const QVariantMap &a, const QVariantMap &b);
    // Every entry of b whose key a lacks.
    static QVariantMap extra(const QVariantMap &a, const QVariantMap &b);
    // Removes the job's own values and every credential (also the PPD's password and passcode
    // options of the printer).
    static void processPrintSettingsDict(QVariantMap &dict, const std::shared_ptr<HXPrinterWrapper> &printer);
    // Adds the paper, orientation and scale the panel shows: all of them (whole), else those that
    // differ from the print info's snapshot taken at opening.
    static void addPageSetupInfoToPrintSettingsDict(QVariantMap &dict, const std::shared_ptr<HXPrintInfo> &printInfo,
                                                    bool whole = false);
    // A paper from a paper ticket dictionary; null when the library makes none of it.
    static std::shared_ptr<JWPaperSize> paperSizeFromDictionary(const QVariant &paperDict);

    // ---- Names and keys
    // The names the built-in records use: "Default Settings" and "Last Used Settings" (in the
    // user's language and in English) and "vendorDefaultSettings"; compared ignoring case.
    static QStringList reservedPresetNames();
    static bool isReservedPresetName(const QString &name);
    // Whether a user's preset may bear the name: it holds a character other than white space,
    // no control character (NUL, tab, line breaks, ...) and at most kMaxPresetNameLength units.
    static bool isAcceptablePresetName(const QString &name);
    static constexpr int kMaxPresetNameLength = 255;
    // The job's own keys: presets never hold them, and applying or clearing never touches them.
    static bool isJobOnlyKey(const QString &key);
    // Keys that carry credentials by their name in any PPD's or IPP's form (passwords,
    // passcodes, PINs, account IDs).
    static bool isCredentialKey(const QString &key);
    // The keywords of the printer's PPD options whose custom values take a password or passcode.
    static QStringList secretOptionKeywords(const std::shared_ptr<HXPrinterWrapper> &printer);

private:
    // Stores the record under the name unless a built-in record would replace a user's.
    void storeRecord(const QVariantMap &record, const std::shared_ptr<HXPrinterWrapper> &printer);

    bool m_isCurrent = false;
    QString m_presetName;
    std::shared_ptr<JWObjectWrapper> m_jwPresetWrapper;
    std::optional<QVariantMap> m_presetPrintSettingsDict;
    int64_t m_presetType = kJWPresetTypeCustomGlobal;
    int64_t m_presetBehavior = kJWPresetBehaviorReplace;
    std::shared_ptr<HXPrinterWrapper> m_printer;
    QString m_presetSummary;
    JWStatus m_recordStatus = kJWNoErr;
};
