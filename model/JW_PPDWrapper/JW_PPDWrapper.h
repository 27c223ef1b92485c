// The one door to a printer's PPD: queries, marking, the constraint table, the judgement of option
// and paper changes (with the conflict alerts), and marking the PPD from the print settings and
// back. It reads and marks the libcups PPD that the printing library's printer keeps open; it
// never opens, closes or frees that handle. Main thread only, except the worker of validatePPD.
//
// A printer wrapper makes its one engine object on first use through JW_PPDWrapperMaker, with weak
// references back to the printer wrapper and its print info.
//
// PPD option and choice keywords cross this class as C strings (keywords ASCII, choices UTF-8);
// the QString forms convert them, and a keyword that does not convert counts as absent. Paper
// information travels as paper-ticket dictionaries (JWTicketCreateDict form).
#pragma once

#include "platform/hx/HXObject.h"
#include "printing/JWTicket.h"
#include "printing/JWTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>

typedef struct ppd_file_s ppd_file_t;
typedef struct ppd_group_s ppd_group_t;
typedef struct ppd_option_s ppd_option_t;
typedef struct ppd_choice_s ppd_choice_t;
typedef struct ppd_attr_s ppd_attr_t;
typedef struct ppd_coption_s ppd_coption_t;

class HXPrintInfo;
class HXPrinterWrapper;
class JWPPDConflictResolver;

// Host text encodings a PPD's *LanguageEncoding names (ppdEncoding); 0 is no encoding.
enum JWTextEncoding : uint64_t {
    kJWTextEncodingNone = 0,
    kJWTextEncodingUTF8 = 4,
    kJWTextEncodingISOLatin1 = 5,
    kJWTextEncodingShiftJIS = 8,
    kJWTextEncodingWindowsCP1252 = 12,
    kJWTextEncodingMacRoman = 30, // the host's 8-bit Roman encoding
};

// The option choice that stands for a constraint side naming no choice.
extern const QString kJWPrintNoChoiceChoice; // "JWPrintNoChoiceChoice"
// Posted for every option a validation changed besides the one asked for; object the print
// info, user info {"optionKey": option keyword, "choiceKey": choice keyword}.
extern const QString kPPDOptionKeyValueDidChangeNotification; // "PPDOptionKeyValueDidChangeNotification"

// option A -> choice of A (or kJWPrintNoChoiceChoice) -> option B -> set of B's choices.
using JWPPDConstraintsTable = QHash<QString, QHash<QString, QHash<QString, QSet<QString>>>>;

class JW_PPDWrapper : public HXObject, public std::enable_shared_from_this<JW_PPDWrapper> {
public:
    // initWithPrinter:printInfo: for a printer wrapper whose library printer is jwPrinter
    // (retained for the wrapper's life, so the borrowed PPD handle stays valid). jwPrinter may be
    // null: the wrapper then has no PPD and approves every option change.
    JW_PPDWrapper(const std::shared_ptr<HXPrinterWrapper> &printer, JWPrinter jwPrinter,
                  const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JW_PPDWrapper() override;

    // ---- fields ---------------------------------------------------------------------------
    std::shared_ptr<HXPrinterWrapper> printer() const { return m_printer.lock(); }
    void setPrinter(const std::shared_ptr<HXPrinterWrapper> &printer) { m_printer = printer; }
    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo.lock(); }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) { m_printInfo = printInfo; }
    // The printing library's printer behind the printer wrapper (null without one).
    JWPrinter jwPrinter() const { return m_jwPrinter; }
    // The printer's open PPD (owned by the printing library's printer), or NULL.
    ppd_file_t *ppdFile() const { return m_ppd; }
    void setPpdFile(ppd_file_t *ppd) { m_ppd = ppd; }
    bool usingSuggestedPaper() const { return m_usingSuggestedPaper; }
    void setUsingSuggestedPaper(bool usingSuggested) { m_usingSuggestedPaper = usingSuggested; }
    // Null when there is no PPD.
    std::shared_ptr<const JWPPDConstraintsTable> ppdConstraintsDict() const { return m_constraints; }
    void setPpdConstraintsDict(std::shared_ptr<const JWPPDConstraintsTable> table) { m_constraints = std::move(table); }
    uint64_t ppdEncoding() const { return m_encoding; }
    void setPpdEncoding(uint64_t encoding) { m_encoding = encoding; }

    // ---- opening (run once, by the constructor) ---------------------------------------------
    void updatePPFile();
    void setPPDEncoding();
    void createPPDConstraintsDict();
    // The PPD's constraints as the resolution of option and paper changes reads them, built on
    // first use for the PPD open at the time.
    const JWPPDConflictResolver &conflictResolver();

    // ---- queries: NULL, empty or false where libcups finds nothing (also without a PPD) ------
    ppd_option_t *findOption(const char *option) const;
    ppd_choice_t *findOptionChoice(ppd_option_t *option, const char *choice) const;
    ppd_choice_t *findOptionChoice(const char *option, const char *choice) const;
    // The first attribute of that name, then the following ones.
    ppd_attr_t *findAttr(const char *name) const;
    ppd_attr_t *findNextAttr(const char *name) const;
    ppd_choice_t *findMarkedChoice(const char *option) const;
    ppd_coption_t *findCustomOption(const char *option) const;
    // [choice keyword, choice text] per choice, in PPD order.
    QList<QStringList> choicesForOption(ppd_option_t *option) const;
    static bool isPageOption(const char *option);
    // Place of the keyword in "General", "Collate", "Duplex", "TraySwitch", "InputSlot" (and
    // "ManualFeed"), "PageSize", "PageRegion"; -1 for any other.
    static int32_t getIndexOfSetting(const QString &option);
    // The first custom parameter's current value as text ("Custom" without one).
    QString getCustomParam(const char *option) const;
    bool isInstalledForOption(const QString &option, const QString &choice) const;
    // Whether the choice conflicts with the installable options as they are set.
    bool hasInstallableConflict(const char *option, const char *choice) const;
    bool isConstrainedForOption(const QString &option, const QString &choice) const;
    // The marked choices that the choice would clash with: {option: {its marked choice: ""}};
    // empty (nil) when nothing clashes.
    QVariantMap createPPDConflictDictForOption(const QString &option, const QString &choice) const;

    // ---- marking ------------------------------------------------------------------------------
    int32_t markOption(const char *option, const char *choice);
    void markOptionIgnoreConflicts(const char *option, const char *choice);
    // The one marking rule for user changes and resolutions: "Collate…" is never marked,
    // "ZL_FIRSTPAGE_InputSlot" marks "InputSlot", anything else is marked ignoring conflicts.
    void jwMarkPPDption(const char *option, const char *choice);
    void unmarkOption(const char *option);
    // Every marked choice, and putting exactly those marks back: a trial mark may unmark other
    // options (a tray unmarks manual feed), which undoing the one mark would not restore.
    QList<ppd_choice_t *> markedChoices() const;
    void restoreMarkedChoices(const QList<ppd_choice_t *> &choices);
    void markGroup(ppd_group_t *group);
    void unmarkGroup(ppd_group_t *group);
    void markInstallableOptionDefaultsOnly();
    bool isOptionChoiceAvailable(const char *option, const char *choice, bool markChoice);
    bool markPageSizeOrPageRegion(const char *mediaName, bool checkingPageSize);
    bool findAndMarkPPDChoice(ppd_option_t *option, ppd_choice_t **foundChoice);

    // ---- background check of the driver modules --------------------------------------------
    // What the printing-support library answers for a PPD (the driver modules to list). It runs
    // on a worker thread with a PPD handle of the worker's own (null when there is no PPD).
    using ModulesCheck = std::function<QVariant(ppd_file_t *ppd)>;
    static void setModulesCheck(ModulesCheck check);
    // Returns at once; on the global queue runs the modules check and then the block with the
    // printer wrapper and the answer. The block must hop to the main thread itself.
    void validatePPD(std::function<void(std::shared_ptr<HXPrinterWrapper>, QVariant)> block);

    // ---- print settings <-> marks -------------------------------------------------------------
    // Marks the whole PPD from printInfo's print settings and writes the marks back.
    void markPPDFromSettings(const std::shared_ptr<HXPrintInfo> &printInfo);
    void markPrintSettings(const char *option, const char *choice, const std::shared_ptr<HXPrintInfo> &printInfo);
    void setDestinationPaper(const QVariantMap &paperInfo);
    // A retained ticket (release it) or null.
    JWTicketRef createDestinationSheetTicket(bool scaleToFit, const std::shared_ptr<HXPrintInfo> &printInfo);
    bool paperIsSupportedForThisPrinter(JWTicketRef paperTicket) const;

    // ---- validation ---------------------------------------------------------------------------
    // Whether option may take choice; may run a modal conflict alert and write the resolution
    // into printInfo before it answers.
    bool willChangeOption(const QString &option, const QString &value, const std::shared_ptr<HXPrintInfo> &printInfo);
    // Whether the paper of the ticket dictionary may become the document's paper.
    bool willChangePaper(const QVariantMap &paperInfo, const std::shared_ptr<HXPrintInfo> &printInfo);
    bool willChangeTargetSuggestedPaper(const QVariantMap &paperInfo, const std::shared_ptr<HXPrintInfo> &printInfo);
    // Whether page-to-paper mapping (on or off) onto the paper of the ticket dictionary may be
    // used; records it as the destination sheet when it may. The two suggested-paper flags have
    // no effect.
    bool willChangePageToPaperMapping(bool mapping, const QVariantMap &paperInfo, bool isSuggestedPaper,
                                      bool isNewSuggestedPaper, bool checkConstraints,
                                      const std::shared_ptr<HXPrintInfo> &printInfo);
    // replacement may be null; it is written only when the user accepts a replacement paper.
    bool validatePageSizeOrPageRegionConficts(const char *mediaName, const QVariantMap &paperInfo,
                                              char *replacement, uint64_t replacementSize,
                                              const std::shared_ptr<HXPrintInfo> &printInfo);

    // ---- conflict alerts (application-modal, through the alert presenter) -------------------
    bool displayResolvableConstraintsAlert(const QString &message, const QString &info);
    bool displayUnresolvableConstraintsAlert(const QString &message);
    bool displayPageScaleAlert(const QString &s1, const QString &s2, const QString &s3, const QString &s4);
    bool displayUninstalledOptionAlert(const QString &s1, const QString &s2, const QString &s3);
    bool displaySingleResolvableConflictAlert(const QString &s1, const QString &s2, const QString &s3,
                                              const QString &s4, const QString &s5);
    bool displayMultipleResolvableConflictAlert(const QString &s1, const QString &s2, const QString &alertInfo);
    bool displaySingleResolvablePaperConflictAlert(const QString &s1, const QString &s2, const QString &s3,
                                                   const QString &s4);
    bool displayMultipleResolvablePaperConflictAlert(const QString &s1, const QString &alertInfo);
    void displayUnresolvablePaperConflictAlert(const QString &s1);
    void displayUnresolvableConflictWithCustomPaperAlert(const QString &s1, const QString &s2);
    void displayUnresolvableConflictAlert(const QString &s1, const QString &s2);

private:
    // Posts kPPDOptionKeyValueDidChangeNotification about the wrapper's print info.
    void postOptionChanged(const QString &option, const QString &choice) const;
    // The print-settings value of the marked choice of an option, "Custom" choices written out.
    QString settingsValueForMarkedChoice(ppd_option_t *option, ppd_choice_t *choice) const;
    // The printer's name for a PageSize keyword; null when it has none.
    QString localizedPaperName(const char *pageSize) const;
    // The marked choice of "PageSize", else "PageRegion", else "CustomPageSize".
    ppd_choice_t *markedPaperChoice() const;
    bool isDriverless() const;

    // Where the wrapper meets the print info's paper objects and the printer wrapper
    // (JW_PPDWrapper_PrintInfo.cpp).
    // Whether the paper is the print info's document paper: its very dictionary (sameObject), or
    // an equal one.
    bool isStoredDocumentPaper(const std::shared_ptr<HXPrintInfo> &printInfo, const QVariantMap &paperInfo,
                               bool sameObject) const;
    // Whether the print info's current printer lists the keyword among those plug-in panes handle.
    bool currentPrinterHandlesKey(const std::shared_ptr<HXPrintInfo> &printInfo, const QString &option) const;
    // Stores the destination sheet and the suggested paper as the wrapper's print info's paper
    // objects (the destination through its validating setter).
    void storePaperObjects(JWTicketRef destination, const QString &mediaName, JWTicketRef suggested,
                           bool suggestedIsSubstitute);
    // Tells a connected remote pane service that the marks changed.
    void notifyRemotePanes(const std::shared_ptr<HXPrintInfo> &printInfo);

    std::weak_ptr<HXPrinterWrapper> m_printer;
    std::weak_ptr<HXPrintInfo> m_printInfo;
    JWPrinter m_jwPrinter = nullptr; // retained
    ppd_file_t *m_ppd = nullptr;     // borrowed from m_jwPrinter
    bool m_usingSuggestedPaper = false;
    std::shared_ptr<const JWPPDConstraintsTable> m_constraints;
    std::shared_ptr<const JWPPDConflictResolver> m_resolver;
    uint64_t m_encoding = kJWTextEncodingNone;
};

// Makes the PPD engine object of a printer wrapper (printer wrapper, its print info; either may be
// null). The engine installs its constructor here when the library loads.
using JW_PPDWrapperMakerFunction = std::function<std::shared_ptr<JW_PPDWrapper>(
    const std::shared_ptr<HXPrinterWrapper> &, const std::shared_ptr<HXPrintInfo> &)>;
inline JW_PPDWrapperMakerFunction JW_PPDWrapperMaker;
