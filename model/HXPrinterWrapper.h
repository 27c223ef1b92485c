// One printer for the whole panel: a queue of the printing library, the toolkit's printer for it,
// or a printer found on the network that has no queue yet. It answers the printer's identity, kind
// and pop-up section, its state, its papers and its PPD-derived capabilities, and for a driverless
// printer fetches the printer's own information (localized strings, job presets, loaded media,
// finishing templates) in the background.
//
// Wrappers have identity: two wrappers of the same queue are different objects (the printer list
// keeps one per printer by reusing it, isEqualToJWPrinter and friends). Of the observable keys only
// "printerStateReasons", "paperList", "localizableStringsDict", "ippPresets", "readyMedia" and
// "finishingTemplates" are ever announced; capabilities are re-read when the current printer
// changes. Everything runs on the main thread unless a line says otherwise.
#pragma once

#include "model/JWPrinterOptionApprover.h"
#include "platform/hx/HXObject.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWTypes.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class HXPrintInfo;
class HXPrinter;
class JWMediaName;
class JWPaperSize;
class JW_PPDWrapper;
class KQNimboltPrinter;
class KQPrinter;

// JWPrinterDisplayType: the printer pop-up's section of a printer. 0 is no printer's value (the
// printer list's query for all printers).
enum JWPrinterDisplayType : int64_t {
    kJWPrinterDisplayAll = 0,
    kJWPrinterDisplayNimboltAndWiskel = 1, // account-synced printers, driverless queues
    kJWPrinterDisplayOtherQueues = 2,      // direct-connect, classes, remote, not driverless
    kJWPrinterDisplayNearby = 3,           // driverless printers nearby without a queue
    kJWPrinterDisplayOffline = 4,
    kJWPrinterDisplayFax = 5,
};

// JWJobSecurityOptionLevel
enum JWJobSecurityOptionLevel : int64_t {
    kJWJobSecurityNotOffered = 0,
    kJWJobSecurityOptional = 1,
    kJWJobSecurityRequired = 2,
};

// Keys of a finishing-option record (finishingOptions) and names of the finishing options.
extern const QString JWFinishingOptionTypeKey;          // "JWFinishingOptionTypeKey"
extern const QString JWFinishingOptionTitleKey;         // "JWFinishingOptionTitleKey"
extern const QString JWFinishingOptionDefaultChoiceKey; // "JWFinishingOptionDefaultChoiceKey"
extern const QString JWFinishingOptionChoicesKey;       // "JWFinishingOptionChoicesKey"
extern const QString OptionNameStaple;   // "StapleLocation"
extern const QString OptionNamePunch;    // "PunchMedia"
extern const QString OptionNameOutputBin; // "OutputBin"
extern const QString OptionNameCoat;     // "Coat"
extern const QString OptionNameLaminate; // "Laminate"
extern const QString OptionNameBale;     // "Bale"
extern const QString OptionNameFold;     // "FoldType"
extern const QString OptionNameCutMedia; // "CutMedia"
// Keys of a finishing-template record and of a job-preset record.
extern const QString kJWFinishingTemplateChoiceKey; // "finishingTemplateChoice"
extern const QString kJWFinishingTemplateTextKey;   // "finishingTemplateText"
extern const QString kJWIPPPresetsChoiceKey;        // "ippPresetsChoice"
extern const QString kJWIPPPresetsOptionsKey;       // "ippPresetsOptions"
// What the panel posts when it finishes; wrappers then drop information still on its way.
extern const QString kJWPrintPanelIsGoingAwayNotification; // "JWPrintPanelIsGoingAway"
// Posted (object: the wrapper) when an account record is found to match a queue only once the
// queue's PPD, opened off the main thread for it, gave the queue's UUID: the printer moves to the
// account section of the pop-up.
extern const QString kJWAccountPrinterMatchedNotification;

// The custom paper limits of a queue, in points, as the library fills them.
struct JWCustomPaperSheetSize {
    float maxWidth = 0, maxHeight = 0, minWidth = 0, minHeight = 0;
};

class HXPrinterWrapper : public HXObject,
                         public JWPrinterOptionApprover,
                         public std::enable_shared_from_this<HXPrinterWrapper> {
    struct Passkey {};

public:
    // ---- Creation (HXPrinterWrapper.cpp)
    // From the toolkit's printer (its library printer is retained).
    static std::shared_ptr<HXPrinterWrapper> initWithHXPrinter(const std::shared_ptr<HXPrinter> &printer,
                                                               const std::shared_ptr<HXPrintInfo> &printInfo);
    // From a library printer (retained).
    static std::shared_ptr<HXPrinterWrapper> initWithJWPrinter(JWPrinter printer,
                                                               const std::shared_ptr<HXPrintInfo> &printInfo);
    // From a discovered printer; no queue is held even when one of the same device exists.
    static std::shared_ptr<HXPrinterWrapper> initWithKQPrinter(const std::shared_ptr<KQPrinter> &printer,
                                                               const std::shared_ptr<HXPrintInfo> &printInfo);
    // The same with the queue of the same device already found (copyJWPrinterForKQPrinter, which
    // asks the scheduler: a worker's job), or NULL for none.
    static std::shared_ptr<HXPrinterWrapper> initWithKQPrinter(const std::shared_ptr<KQPrinter> &printer,
                                                               const std::shared_ptr<HXPrintInfo> &printInfo,
                                                               JWPrinter queue);
    // The local queue whose device URI is the discovered printer's nearby URL, retained; NULL.
    static JWPrinter copyJWPrinterForKQPrinter(const std::shared_ptr<KQPrinter> &printer);

    explicit HXPrinterWrapper(Passkey);
    ~HXPrinterWrapper() override;

    // ---- Identity and description (HXPrinterWrapper.cpp)
    QString name();
    // The title in the account-synced section: a queue's own name, else the discovered printer's.
    QString NimboltName();
    QString location();
    void setLocation(const QString &location) { m_location = location; }
    QString printerID();
    void setPrinterID(const QString &printerID) { m_printerID = printerID; }
    // The queue's icon, 20 x 20 points (device pixel ratio set, pixels kept).
    QImage printerImage();
    // A printer picture as the printing library hands it over (PNG); a null image for other bytes.
    static QImage imageFromPNGData(const QByteArray &data);
    // Whether the printer's own picture is still on its way ("printerImage" is announced then).
    bool printerImageMayChange() const { return m_iconFetchStarted && !m_iconFetchDone; }
    void setPrinterImage(const QImage &image) { m_printerImage = image; }
    QString makeModel();
    void setMakeModel(const QString &makeModel) { m_makeModel = makeModel; }
    QUrl printerURL();
    // Upper-case UUID, or a null string.
    QString printerUUID();
    bool isEqualToJWPrinter(JWPrinter printer);
    bool isEqualToKQPrinter(const std::shared_ptr<KQPrinter> &printer);
    // May store the record as kqNimboltPrinter. On the main thread a queue at the record's
    // address whose UUID is in its PPD, not open yet, answers NO and is matched again once a
    // worker has opened the PPD (kJWAccountPrinterMatchedNotification).
    bool isEqualToNimboltPrinter(const std::shared_ptr<KQNimboltPrinter> &record);
    // The PPD engine object, made on first use (null while no engine is installed).
    std::shared_ptr<JW_PPDWrapper> ppdWrapper();
    void setPpdWrapper(std::shared_ptr<JW_PPDWrapper> wrapper) { m_ppdWrapper = std::move(wrapper); }

    // Looks the discovery object of a driverless queue up by its device URI (25 s); the result
    // arrives later on a thread of the discovery library.
    void createKQPrinter();
    // The first account record that matches this printer (knownNimboltPrinters), else none.
    void getKQNimboltPrinter();
    // The account records the printer list found at its previous rebuild; the list stores a copy
    // after every rebuild. Empty until then.
    static std::vector<std::shared_ptr<KQNimboltPrinter>> knownNimboltPrinters();
    static void setKnownNimboltPrinters(const std::vector<std::shared_ptr<KQNimboltPrinter>> &records);

    // ---- Kinds and section (HXPrinterWrapper_Kinds.cpp)
    bool isGeneric() const;
    // Driverless: YES without a queue, and for a queue that cannot be asked (no device URI known).
    bool isWiskel() const override;
    bool isFax() const;
    bool isDefault() const;
    bool isAllowed() const;
    bool isFavorite() const;
    bool hasLocalQueue() const { return m_jwPrinter != nullptr; }
    bool isPrinterPool() const;
    bool isNimboltPrinter() const;
    bool isDirectConnect() const;
    bool isRemote() const;
    bool isLocked() const;
    int64_t displayType(); // JWPrinterDisplayType

    // ---- Accessors (HXPrinterWrapper.cpp)
    std::shared_ptr<HXPrinter> hxPrinter() const { return m_hxPrinter; }
    void setHxPrinter(std::shared_ptr<HXPrinter> printer) { m_hxPrinter = std::move(printer); }
    JWPrinter jwPrinter() const { return m_jwPrinter; }
    // Does not retain: the caller hands over a reference it owns.
    void setJwPrinter(JWPrinter printer) { m_jwPrinter = printer; }
    // Safe from any thread.
    std::shared_ptr<KQPrinter> kqPrinter() const;
    void setKqPrinter(std::shared_ptr<KQPrinter> printer);
    std::shared_ptr<KQNimboltPrinter> kqNimboltPrinter() const { return m_kqNimboltPrinter; }
    void setKqNimboltPrinter(std::shared_ptr<KQNimboltPrinter> record) { m_kqNimboltPrinter = std::move(record); }
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo.lock(); }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) { m_printInfo = printInfo; }
    QString defaultColorOption() override;
    void setDefaultColorOption(const QString &option) { m_defaultColorOption = option; }
    void startListeningForPrinterStatusChanged() {}
    void stopListeningForPrinterStatusChanged() {}

    // ---- Printer information query (HXPrinterWrapper_Info.cpp)
    // Asks a driverless queue for its information dictionary on the global queue; the result is
    // applied on the main thread unless the panel went away or the wrapper is gone.
    void fetchPrinterInfoQuery();
    void printerInfoQueuryDone(const QVariantMap &info);
    void cancelPrinterQueuries();
    bool printerInfoQueryCancelled() const { return m_queryCancelled->load(); }
    void setPrinterInfoQueryCancelled(bool cancelled) { m_queryCancelled->store(cancelled); }
    QVariantMap localizableStringsDict() const { return m_localizableStringsDict; }
    void setLocalizableStringsDict(const QVariantMap &strings);
    QVariantList ippPresets() const { return m_ippPresets; }
    void setIppPresets(const QVariantList &presets);
    QStringList readyMedia() const { return m_readyMedia; }
    void setReadyMedia(const QStringList &media);
    // Stores and announces "finishingTemplates"; std::nullopt lets the next read build the list
    // from the PPD again.
    void setFinishingTemplates(const std::optional<QVariantList> &templates);

    // ---- State (HXPrinterWrapper_State.cpp)
    // IPP printer-state-reasons keywords, read from the queue when nothing is cached (an empty
    // list when the queue cannot be asked).
    QStringList printerStateReasons();
    // Stores and announces "printerStateReasons"; std::nullopt empties the cache (the printer
    // list does so on every rebuild), so the next read asks the queue again.
    void setPrinterStateReasons(const std::optional<QStringList> &reasons);
    QStringList localizedPrinterStateReasons();
    void setLocalizedPrinterStateReasons(const std::optional<QStringList> &texts);
    QString printerErrorString();
    // A null string empties the cache.
    void setPrinterErrorString(const QString &text);
    bool isOffline();
    bool isStopped() const;
    bool hasError();
    // Resumes the queue on the global queue; completion (main thread) gets the library's status,
    // and a failure is logged. Without a queue the completion gets kJWParamErr.
    void resumePrinterQueue(std::function<void(JWStatus)> completion = {});
    // Whether the user may print to this printer; completion (main thread, or at once when nothing
    // needs asking) gets the answer. A locked queue, or a direct-connect one while printing is
    // managed to require it, asks the scheduler for the print administrator's authorization.
    void permissionToPrint(std::function<void(bool)> completion);
    bool requireAdminToPrintLocally() const;
    static QStringList updateOfflineOnlinePrinterStateReasons(bool offline, const QStringList &reasons);

    // ---- Papers (HXPrinterWrapper_Papers.cpp)
    QList<std::shared_ptr<JWPaperSize>> createPaperInfoList(const std::shared_ptr<HXPrintInfo> &printInfo);
    void updatePaperLists();
    QList<std::shared_ptr<JWPaperSize>> getPaperListFromPrinter();
    QList<std::shared_ptr<JWPaperSize>> paperList() const { return m_paperList; }
    // Stores and announces "paperList".
    void setPaperList(const QList<std::shared_ptr<JWPaperSize>> &papers);
    QList<std::shared_ptr<JWPaperSize>> loadedPapers() const { return m_loadedPapers; }
    void setLoadedPapers(const QList<std::shared_ptr<JWPaperSize>> &papers) { m_loadedPapers = papers; }
    QList<std::shared_ptr<JWPaperSize>> otherPapers() const { return m_otherPapers; }
    void setOtherPapers(const QList<std::shared_ptr<JWPaperSize>> &papers) { m_otherPapers = papers; }
    QList<std::shared_ptr<JWPaperSize>> customPapers() const { return m_customPapers; }
    void setCustomPapers(const QList<std::shared_ptr<JWPaperSize>> &papers) { m_customPapers = papers; }
    bool isPaperLoaded(const std::shared_ptr<JWPaperSize> &paper) const;
    // The entry of the paper list with paper's identifier, else a new current paper; never null.
    std::shared_ptr<JWPaperSize> findMatchingJWPaperSize(const std::shared_ptr<JWPaperSize> &paper);
    QList<std::shared_ptr<JWPaperSize>> rollPapersForMedia(const std::shared_ptr<JWMediaName> &roll);
    std::shared_ptr<JWPaperSize> createRollPaperSize(const std::shared_ptr<JWMediaName> &roll, double aspect);
    // A null string when rollName does not parse.
    static QString buildRollMediaName(const QString &rollName, double height);
    JWCustomPaperSheetSize customPaperSizeHardwareSheetSize() const;
    bool hasCustomPaperSizes() const;

    // ---- Capabilities (HXPrinterWrapper_Capabilities.cpp)
    bool canDuplex() const;
    bool supportsBooklet();
    bool canPrintColor();
    bool hasColorModelOption(const QString &choice);
    QVariantList finishingOptions();
    void setFinishingOptions(const QVariantList &options) { m_finishingOptions = options; }
    QVariantList finishingTemplates();
    // [keyword, text] pairs; "auto" and "any" first, then by text ignoring case.
    QList<QStringList> mediaTypeChoices();
    void setMediaTypeChoices(const QList<QStringList> &choices) { m_mediaTypeChoices = choices; }
    QList<QStringList> feedFromChoices();
    void setFeedFromChoices(const QList<QStringList> &choices) { m_feedFromChoices = choices; }
    QList<QStringList> qualityChoices();
    void setQualityChoices(const QList<QStringList> &choices) { m_qualityChoices = choices; }
    int64_t jobAccountIDOptions(); // JWJobSecurityOptionLevel
    int64_t jobPINOptions();       // JWJobSecurityOptionLevel
    uint64_t jobPINLength();
    uint32_t defaultDuplexMode() override; // JWDuplexMode; writes the print settings
    bool willChangeOption(const QString &option, const QString &choice,
                          const std::shared_ptr<HXPrintInfo> &printInfo) override;
    bool willChangePaper(const QVariantMap &paperInfo, const std::shared_ptr<HXPrintInfo> &printInfo);
    bool willChangePageToPaperMapping(bool mapping, const QVariantMap &paperInfo, bool isSuggestedPaper,
                                      bool isNewSuggestedPaper, bool checkConstraints,
                                      const std::shared_ptr<HXPrintInfo> &printInfo);
    QVariantMap &ppdKeysSupportedDict() { return m_ppdKeysSupportedDict; }
    void setPpdKeysSupportedDict(const QVariantMap &dict) { m_ppdKeysSupportedDict = dict; }
    static void printPageFormatAsDict(JWPageFormat format);
    static void printPrintSettingsAsDict(JWPrintSettings settings);

    // Sorts choice pairs with "auto" and "any" (any case) first, the rest by text ignoring case;
    // stable, so equal texts keep the PPD order.
    static void sortChoicePairs(QList<QStringList> &pairs);

private:
    // The record's address is this printer's (its first URL, with or without port, query and fragment).
    bool hasRecordURL(const std::shared_ptr<KQNimboltPrinter> &record);
    // Opens the queue's PPD on a worker and matches the record again when it is open.
    void matchWhenPPDIsOpen(const std::shared_ptr<KQNimboltPrinter> &record);
    bool m_uuidPPDRequested = false;
    // What every initializer does once the object is shared: the driverless printer's account
    // lookup, information query and panel-going-away observation.
    void finishInit(bool lookUpDiscovery);

    std::shared_ptr<HXPrinter> m_hxPrinter;
    JWPrinter m_jwPrinter = nullptr; // retained by the initializers, released by the destructor
    mutable std::mutex m_kqMutex;
    std::shared_ptr<KQPrinter> m_kqPrinter;
    std::shared_ptr<KQNimboltPrinter> m_kqNimboltPrinter;
    std::weak_ptr<HXPrintInfo> m_printInfo;
    QString m_location, m_printerID, m_makeModel;
    bool m_iconFetchStarted = false;
    bool m_iconFetchDone = false;
    QImage m_printerImage;
    QString m_defaultColorOption;
    QVariantList m_finishingOptions;
    QList<QStringList> m_mediaTypeChoices, m_feedFromChoices, m_qualityChoices;
    QList<std::shared_ptr<JWPaperSize>> m_paperList;
    QList<std::shared_ptr<JWPaperSize>> m_loadedPapers, m_otherPapers, m_customPapers;
    QStringList m_readyMedia;
    QVariantList m_ippPresets;
    QVariantMap m_localizableStringsDict;
    std::optional<QVariantList> m_finishingTemplates;
    std::optional<QStringList> m_printerStateReasons;
    std::optional<QStringList> m_localizedPrinterStateReasons;
    QString m_printerErrorString; // null: not made yet
    std::shared_ptr<JW_PPDWrapper> m_ppdWrapper;
    QVariantMap m_ppdKeysSupportedDict;
    // Shared with a running information query, which reads it off the main thread.
    std::shared_ptr<std::atomic<bool>> m_queryCancelled = std::make_shared<std::atomic<bool>>(false);
    HXObservationToken m_goingAwayToken;
};
