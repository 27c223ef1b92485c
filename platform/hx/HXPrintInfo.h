// The print info: everything one print job carries while the application, the print panel and
// the page-setup sheet pass it around: print settings, page format and print session of the
// printing-services library, and a dictionary of its own. It has identity (the application, the
// panel and every pane edit the one object) and is always held in a std::shared_ptr; copy() makes
// a snapshot with tickets and a session of its own.
//
// The first part of this header is the toolkit's own print info. The second part, marked below,
// is the print panel's additions: every job option as an observable property over the four
// stores. They are declared here so that call sites read printInfo->setNumCopies(3), and are
// defined with the panel's model (model/HXPrintInfo_JWAdditions_*.cpp).
#pragma once

#include "HXAttributedString.h"
#include "HXObject.h"
#include "HXRange.h"

#include "printing/JWPageFormat.h"
#include "printing/JWPrintSettings.h"
#include "printing/JWSession.h"

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>

class HXPrinter;
class HXPrinterWrapper;
class JWPaperSize;
class JWPrinterOptionApprover;
class JWPresetObject;
class JWPresetsController;
class JWRemotePDEHost;

// Keys of the toolkit's own entries in the print info's dictionary. The page entries and the
// copies mirror the print settings: writing them through setDictionaryValue writes the settings,
// and updateFromJWPrintSettings reads them back.
extern const QString HXPrintAllPages;      // bool: print every page (first 1, last to the end)
extern const QString HXPrintFirstPage;     // integer, 1-based
extern const QString HXPrintLastPage;      // integer, 1-based; kJWPrintSettingsLastPageAll: to the end
extern const QString HXPrintCopies;        // integer
extern const QString HXPrintSelectionOnly; // bool: print only the application's selection
extern const QString HXPrintProtected;     // bool: the application asks for a protected PDF

// Observable keys of the toolkit's own values.
extern const QString HXTrellisOrientationKeyPath; // "orientation"
extern const QString HXPrintInfoScalingFactorKey; // "scalingFactor"
extern const QString HXPrintInfoPaperSizeKey;     // "paperSize"
extern const QString HXPrintInfoPrinterKey;       // "printer"

// The toolkit's orientation of the page: the page format's portrait and reverse portrait are
// portrait, landscape and reverse landscape are landscape.
enum HXPaperOrientation : int {
    HXPaperOrientationPortrait = 0,
    HXPaperOrientationLandscape = 1,
};

class HXPrintInfo : public HXObject, public std::enable_shared_from_this<HXPrintInfo> {
    struct Passkey {};

public:
    // A print info for a fresh job: a new session, print settings holding the session's defaults
    // (one copy, collated, all pages) and a page format on the region's default paper.
    static std::shared_ptr<HXPrintInfo> create();
    // A print info that adopts the given library objects (retained; null ones are made new).
    static std::shared_ptr<HXPrintInfo> create(::JWPrintSettings settings, ::JWPageFormat format,
                                               ::JWPrintSession session);

    explicit HXPrintInfo(Passkey);
    ~HXPrintInfo() override;

    // A snapshot: copies of the print settings, the page format and the session, the dictionary
    // copied entry by entry (model objects in it are shared, not copied) and the same printer.
    std::shared_ptr<HXPrintInfo> copy() const;

    // ---- The toolkit's own part ----------------------------------------------------------------

    // The library objects, borrowed: valid as long as the print info. They keep their identity for
    // the print info's whole life; _setPrintSettings and _setPageFormat replace their contents.
    ::JWPrintSettings JWPrintSettings() const;
    ::JWPageFormat JWPageFormat() const;
    ::JWPrintSession JWPrintSession() const;
    ::JWPageFormat _pageFormat() const { return JWPageFormat(); }

    // Replaces the contents of the print settings (page format) with a copy of the given one's and
    // brings the toolkit's own values in line. Used to restore a snapshot on Cancel.
    void _setPrintSettings(::JWPrintSettings settings);
    void _setPageFormat(::JWPageFormat format);

    // Bring the toolkit's own values (orientation, scaling factor, paper size; copies and pages)
    // in line with the page format (print settings), announcing the keys whose value changed.
    void updateFromJWPageFormat();
    void updateFromJWPrintSettings();

    // The toolkit's printer for the job. Setting it announces HXPrintInfoPrinterKey.
    std::shared_ptr<HXPrinter> printer() const;
    void setPrinter(std::shared_ptr<HXPrinter> printer);

    // HXPaperOrientation. The setter turns the page format (a reverse orientation stays reverse).
    int orientation() const;
    void setOrientation(int orientation);
    // The scale, 1.0 for 100 %. The setter writes the page format's scale; it must be positive.
    double scalingFactor() const;
    void setScalingFactor(double factor);
    // The paper's size in points as the page is oriented (landscape gives width > height).
    QSizeF paperSize() const;
    bool isSelectionOnly() const;
    void setSelectionOnly(bool selectionOnly);

    // The print info's dictionary: plain property-list values and model objects (held strongly,
    // as std::shared_ptr<HXObject>). An invalid value or a null object removes the key.
    QVariantMap dictionary() const;
    QStringList dictionaryKeys() const;
    QVariant dictionaryValue(const QString &key) const;
    void setDictionaryValue(const QString &key, const QVariant &value);
    void removeDictionaryValues(const QStringList &keys);
    std::shared_ptr<HXObject> dictionaryObject(const QString &key) const;
    void setDictionaryObject(const QString &key, std::shared_ptr<HXObject> object);
    template <class T>
    std::shared_ptr<T> dictionaryObjectOf(const QString &key) const
    {
        return std::dynamic_pointer_cast<T>(dictionaryObject(key));
    }

    // ==== The print panel's additions (HXPrintInfo_JWAdditions) =================================
    //
    // Every setter compares first and does nothing for the value already there (unless its line
    // says otherwise), asks the current printer to approve printer options, stores, and then
    // announces its key (didChangeValueForKey; observers re-read). Print-settings writes go
    // through setValueInPrintSettings, which posts "JWPrintSettingsChangedNotification". Types of
    // the enumerations are in model/JWPrintInfoTypes.h, keys and notification names in
    // model/JWPrintInfoKeys.h.

    // -- The write path and announcements
    // Writes one print setting (an invalid value removes the key), unlocked, then posts
    // "JWPrintSettingsChangedNotification" with this print info as object.
    void setValueInPrintSettings(const QVariant &value, const QString &key);
    void sendJWPrintSettingsChangedNotification();
    void sendDidChangeValueForKey(const QString &key);
    // Announces the 41 option keys a pane shows, after a preset replaced every setting.
    void sendDidChangeValueForAllKeys();
    static QVariantMap jwPrintSettingsAsDict(::JWPrintSettings settings);
    static QVariantMap jwPageFormatAsDict(::JWPageFormat format);

    // -- The current printer as this model sees it (JWCurrentPrinterKey): what approves printer
    // options and answers the defaults. Null while no printer object is stored; then every
    // change is approved. The printer wrapper stores itself there as std::shared_ptr<HXObject>.
    std::shared_ptr<JWPrinterOptionApprover> currentPrinterApprover() const;
    // Asks the current printer to approve a choice of a PPD option (YES without a printer).
    bool approvePrinterOption(const QString &option, const QString &choice);

    // -- Printer and paper: defined with the printer wrapper and the paper value, in
    // model/HXPrintInfo_JWAdditions_Printer.cpp. "JWCurrentPrinterKey", "JWPageFormatPrinterKey",
    // "JWPaperSizeKey", "JWDestinationPaperKey" and "JWSuggestedPaperKey" hold the objects as
    // std::shared_ptr<HXObject>.
    std::shared_ptr<HXPrinterWrapper> currentPrinter();
    void setCurrentPrinter(const std::shared_ptr<HXPrinterWrapper> &printer);
    std::shared_ptr<HXPrinterWrapper> genericPrinter();
    std::shared_ptr<HXPrinterWrapper> pageFormatPrinter();
    void setPageFormatPrinter(const std::shared_ptr<HXPrinterWrapper> &printer);
    std::shared_ptr<JWPaperSize> paperSizeObject();
    void setPaperSizeObject(const std::shared_ptr<JWPaperSize> &paper);
    // Puts a library paper into the page format only (the page-setup sheet's way): no approval,
    // no dictionary entry, no announcement, no notification.
    void setJWPaper(JWPaper paper);
    std::shared_ptr<JWPaperSize> destinationPaperSize();
    void setDestinationPaperSize(const std::shared_ptr<JWPaperSize> &paper);
    void _setDestinationPaperSize(const std::shared_ptr<JWPaperSize> &paper);
    std::shared_ptr<JWPaperSize> suggestedPaperSize();
    void setSuggestedPaperSize(const std::shared_ptr<JWPaperSize> &paper);
    void setScaleToFitPaperSize(bool scaleToFit);

    // -- Paper mapping and the colour model put aside
    bool scaleToFitPaperSize() const;
    bool usingSuggestedPaper() const;
    void setUsingSuggestedPaper(bool usingSuggested);
    // The first read on settings without the value writes "allow scaling up" and answers NO.
    bool scaleDownOnly();
    void setScaleDownOnly(bool scaleDownOnly);
    QString savedColorModel() const;
    void setSavedColorModel(const QString &colorModel); // no comparison, no announcement
    // Tells the library objects whether to use the scheduler's objects (not for driverless printers).
    void updateUsingRemoteObjects();

    // -- Copies, two-sided printing, colour, media, quality
    int64_t numCopies() const;
    void setNumCopies(int64_t copies); // posts no notification
    uint32_t duplexMode() const;       // JWDuplexMode
    void setDuplexMode(uint32_t mode); // always writes, announces and posts
    uint32_t defaultDuplexMode();
    QString colorModel() const;        // JWColorModel
    void setColorModel(const QString &colorModel);
    QString mediaType() const;
    void setMediaType(const QString &mediaType);
    QString feedFromSlot() const;
    void setFeedFromSlot(const QString &slot);
    QString quality() const;
    void setQuality(const QString &quality); // "Best" is stored as "High"

    // -- Orientation and scale (page format)
    uint16_t paperOrientation() const; // JWOrientation
    void setPaperOrientation(uint16_t orientation);
    double paperScaling() const; // percent, whole
    void setPaperScaling(double percent);

    // -- Layout
    bool nUpEnabled() const;
    QList<int64_t> nUpRowsColumns() const; // {rows, columns}
    void setNUpRowsColumns(const QList<int64_t> &rowsColumns); // always writes and announces
    int64_t numNUpRows() const;
    void setNumNUpRows(int64_t rows);
    int64_t numNUpColumns() const;
    void setNumNUpColumns(int64_t columns);
    uint16_t nUpLayoutDirection() const; // JWLayoutDirection
    void setNUpLayoutDirection(uint16_t direction);
    uint16_t pageBorderType() const; // JWBorderType
    void setPageBorderType(uint16_t borderType);
    int32_t bookletStyle() const; // JWBookletStyle
    void setBookletStyle(int32_t style);
    bool flipHorizontal() const;
    void setFlipHorizontal(bool flip);

    // -- Paper handling
    bool collatePages() const;
    void setCollatePages(bool collate);
    int64_t pagesToPrint() const; // JWPagesToPrint
    void setPagesToPrint(int64_t pages);
    int64_t pageOrder() const; // JWPageOrder
    void setPageOrder(int64_t order);

    // -- Fax
    QVariantList faxRecipientList() const; // the numbers
    // Entries are {"fax": number, "displayname": name} maps or plain strings.
    void setFaxRecipientList(const QVariantList &recipients);
    QString faxToDisplayString() const;
    void setFaxToDisplayString(const QString &text); // writes without announcing
    QString faxDialingPrefix() const;
    void setFaxDialingPrefix(const QString &prefix);
    bool faxUseCoverPage() const;
    void setFaxUseCoverPage(bool use);
    QString faxCoverPageSubject() const;
    void setFaxCoverPageSubject(const QString &subject);
    QString faxCoverPageMessage() const;
    void setFaxCoverPageMessage(const QString &message);

    // -- Watermark
    int32_t watermarkLocation() const;
    void setWatermarkLocation(int32_t location);
    int32_t watermarkJustification() const; // JWWatermarkJustification
    void setWatermarkJustification(int32_t justification);
    HXAttributedString watermarkText() const;
    void setWatermarkText(const HXAttributedString &text);

    // -- Finishing and output
    int64_t finishingOptionSelection() const; // JWApplyFinishingsType
    void setFinishingOptionSelection(int64_t selection);
    QString finishingTemplate() const;
    void setFinishingTemplate(const QString &finishingTemplate);
    QString stapleFinishing() const;
    void setStapleFinishing(const QString &choice);
    QString punchFinishing() const;
    void setPunchFinishing(const QString &choice);
    QString foldFinishing() const;
    void setFoldFinishing(const QString &choice);
    QString laminateFinishing() const;
    void setLaminateFinishing(const QString &choice); // announces "lamintateFinishing"
    QString coatFinishing() const;
    void setCoatFinishing(const QString &choice);
    QString trimFinishing() const;
    void setTrimFinishing(const QString &choice);
    QString baleFinishing() const;
    void setBaleFinishing(const QString &choice);
    QString outputBin() const;
    void setOutputBin(const QString &choice);
    QString pageStackOrder() const;
    void setPageStackOrder(const QString &order);

    // -- Job security
    QString jobPIN() const;
    void setJobPIN(const QString &pin);
    QString jobAccountID() const;
    void setJobAccountID(const QString &accountID);

    // -- Destination (kept by the session)
    uint16_t destinationType() const; // JWDestinationType, 0 when the session has none
    void setDestinationType(uint16_t type);
    QString destinationFormat() const;
    void setDestinationFormat(const QString &format);
    QUrl destinationURL() const;
    void setDestinationURL(const QUrl &url);
    // Sets the session's whole destination in one call: no comparison, no entry, no announcement.
    void setDestinationInfo(uint16_t type, const QString &format, const QUrl &url);
    bool hidesFileExtension() const;
    void setHidesFileExtension(bool hides);
    QString jobName() const;
    void setJobName(const QString &name); // the job name is the application's: does nothing
    QString dismissalAction() const;
    void setDismissalAction(const QString &action);
    QStringList davrelTagNames() const;
    void setDavrelTagNames(const QStringList &tags);

    // -- Panel entries
    uint32_t panelOptionFlags() const; // JWPanelOptionFlags
    void setPanelOptionFlags(uint32_t flags); // no comparison, no announcement
    bool showingPaperSize() const;
    bool showingOrientation() const;
    bool showingScale() const;
    std::shared_ptr<HXPrintInfo> origPrintInfo() const;
    void setOrigPrintInfo(const std::shared_ptr<HXPrintInfo> &snapshot); // no announcement
    QString printButtonTitle() const;
    void setPrintButtonTitle(const QString &title);
    bool printButtonEnabled(); // YES, stored, on the first read
    void setPrintButtonEnabled(bool enabled);
    QString disclosedPrinterOptions() const;
    // Records one pane title in the ", "-separated list (each title once).
    void setDisclosedPrinterOptions(const QString &title);
    int64_t pageCount() const;
    void setPageCount(int64_t count);
    // Never empty after a read: without stored ranges, one range over pageCount pages is stored.
    QList<HXRange> pageRanges();
    void setPageRanges(const QList<HXRange> &ranges);
    void clearPageRanges(); // removes the ranges without announcing

    // -- Presets and the remote pane host. The objects are the presets model's (JWPresetObject,
    // JWPresetsController) and the extension host's (JWRemotePDEHost); the getters are templates
    // so that call sites name no type and the type is resolved where it is complete:
    //   auto preset = printInfo->presetObject();          // std::shared_ptr<JWPresetObject>
    //   printInfo->setAppliedPresetsList(list);           // QList<std::shared_ptr<JWPresetObject>>
    template <class Preset = JWPresetObject>
    std::shared_ptr<Preset> presetObject() const { return dictionaryObjectOf<Preset>(presetObjectKey()); }
    void setPresetObject(const std::shared_ptr<HXObject> &preset); // compares by identity

    // The presets applied on top of the current settings, last applied last.
    template <class Preset = JWPresetObject>
    QList<std::shared_ptr<Preset>> appliedPresetsList()
    {
        QList<std::shared_ptr<Preset>> list;
        for (const auto &o : appliedPresetObjects())
            if (auto p = std::dynamic_pointer_cast<Preset>(o))
                list.append(p);
        return list;
    }
    // A preset of type 5 (a job preset supplied by the printer) adds its name to the print setting
    // "JWAppliedIPPPresetsListKey"; a list without one removes that setting.
    template <class Preset>
    void setAppliedPresetsList(const QList<std::shared_ptr<Preset>> &list)
    {
        QList<std::shared_ptr<HXObject>> objects;
        QStringList jobPresetNames;
        for (const auto &p : list) {
            objects.append(p);
            if (p && static_cast<int64_t>(p->presetType()) == 5)
                jobPresetNames.append(p->presetName());
        }
        setAppliedPresetObjects(objects, jobPresetNames);
    }
    void clearAppliedPresetsList(); // as setAppliedPresetsList with none

    // Made on first use with the print info (Controller(std::shared_ptr<HXPrintInfo>)) and kept.
    template <class Controller = JWPresetsController>
    std::shared_ptr<Controller> presetsController()
    {
        if (auto c = dictionaryObjectOf<Controller>(presetsControllerKey()))
            return c;
        auto c = std::make_shared<Controller>(shared_from_this());
        setDictionaryObject(presetsControllerKey(), c);
        return c;
    }
    void setPresetsController(const std::shared_ptr<HXObject> &) {} // made by the getter only

    template <class Host = JWRemotePDEHost>
    std::shared_ptr<Host> remotePDEHost() const { return dictionaryObjectOf<Host>(remotePDEHostKey()); }
    void setRemotePDEHost(const std::shared_ptr<HXObject> &host); // stores without announcing

    // The untyped forms the templates use.
    QList<std::shared_ptr<HXObject>> appliedPresetObjects();
    void setAppliedPresetObjects(const QList<std::shared_ptr<HXObject>> &presets,
                                 const QStringList &jobPresetNames);

    // -- Clean-up and diagnostics
    // Removes the panel's private entries (all but "JWPageRangesKey" and "disclosedPrinterOptions")
    // and turns the library's remote objects off.
    void cleanPrintInfoDictionary();
    // Debug-level dumps on the printing log channel; secret values (PIN, account ID, PDF
    // passwords) are masked.
    void JWLogPrintSettings() const;
    static void JWLogPrintSettingsWithJWPrintSettings(::JWPrintSettings settings);
    void JWLogPageFormat() const;
    static void JWLogPageFormatWithJWPageFormat(::JWPageFormat format);
    static void JWLogGetPrintInfoValue(const HXPrintInfo &printInfo, const QString &key);
    void JWLogGetPrintSettingsValue(const QString &key) const;
    // The print settings of printInfo that differ from this print info's origPrintInfo, logged.
    QVariantMap JWLogHXPrintInfoDeltas(const HXPrintInfo &printInfo) const;

private:
    static const QString &presetObjectKey();
    static const QString &presetsControllerKey();
    static const QString &remotePDEHostKey();

    struct Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_METATYPE(std::shared_ptr<HXObject>)
