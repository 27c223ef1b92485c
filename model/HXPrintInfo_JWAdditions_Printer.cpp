// The print info's printer and paper: the current printer and its switch, the generic printer, the
// page-setup sheet's target printer, the document's paper, the destination and suggested papers of
// page-to-paper scaling, and the scale-to-fit switch.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"
#include "model/HXPrinterWrapper.h"
#include "model/JWPaperSize.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPrinter.h"

#include <cups/ppd.h>

namespace {

const QString kFormattingPrinterClientID = QStringLiteral("com.zelto.jobweaver");

// Options that belong to one printer whatever PPD it has: finishing, trays, bins, media types
// and qualities. Options the panel offers on every printer (two-sided, collation, page order,
// colour, paper) are kept or mapped on their own.
const QStringList kPrinterSpecificKeywords = {
    QStringLiteral("StapleLocation"), QStringLiteral("PunchMedia"), QStringLiteral("FoldType"),
    QStringLiteral("Laminate"), QStringLiteral("Coat"), QStringLiteral("CutMedia"), QStringLiteral("Bale"),
    QStringLiteral("cupsFinishingTemplate"), QStringLiteral("OutputBin"), QStringLiteral("MediaType"),
    QStringLiteral("InputSlot"), QStringLiteral("ManualFeed"), QStringLiteral("cupsPrintQuality"),
    QStringLiteral("Booklet"),
};

const QStringList kGenericKeywords = {
    QStringLiteral("PageSize"), QStringLiteral("PageRegion"), QStringLiteral("Duplex"), QStringLiteral("Collate"),
    QStringLiteral("ColorModel"), QStringLiteral("OutputOrder"),
};

const QString kUseOptionalPINKey = QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalPIN");
const QString kUseOptionalAccountIDKey = QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalAccountID");

bool ppdTakes(ppd_file_t *ppd, const QString &keyword, const QString &choice)
{
    const QByteArray option = keyword.toLatin1();
    ppd_option_t *o = ppdFindOption(ppd, option.constData());
    if (!o)
        return false;
    const QByteArray value = choice.toUtf8();
    return ppdFindChoice(o, value.constData())
           || (value.startsWith("Custom.") && ppdFindCustomOption(ppd, option.constData()));
}

// The choices made for the printer that was current before a switch, checked against the new
// one: a choice of an option the new printer has with that value stays; any other goes, so that
// the new printer's default applies (no pane on it could show or undo it). The job's account
// ID and PIN were entered for the old printer alone and always go.
bool revalidatePrinterChoices(HXPrintInfo &info, const std::shared_ptr<HXPrinterWrapper> &previous,
                              const std::shared_ptr<HXPrinterWrapper> &printer)
{
    const QVariantMap settings = HXPrintInfo::jwPrintSettingsAsDict(info.JWPrintSettings());
    ppd_file_t *oldPPD = nullptr;
    if (previous && !previous->isGeneric())
        if (const std::shared_ptr<JW_PPDWrapper> w = previous->ppdWrapper())
            oldPPD = w->ppdFile();
    ppd_file_t *newPPD = nullptr;
    if (const std::shared_ptr<JW_PPDWrapper> w = printer->ppdWrapper())
        newPPD = w->ppdFile();
    bool changed = false;
    if (newPPD) {
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
            const QString &key = it.key();
            if (it.value().typeId() != QMetaType::QString || kGenericKeywords.contains(key))
                continue;
            const bool specific = kPrinterSpecificKeywords.contains(key)
                                  || (oldPPD && ppdFindOption(oldPPD, key.toLatin1().constData()));
            if (!specific || ppdTakes(newPPD, key, it.value().toString()))
                continue;
            qCDebug(lcFendrelModel, "%s: %s is not an option of %s; its default applies", "setCurrentPrinter",
                    qUtf8Printable(key), qUtf8Printable(printer->printerID()));
            info.setValueInPrintSettings(QVariant(), key);
            changed = true;
        }
        // Finishings and bins a printer's preset gave by IPP name, where the new printer lacks them.
        if (settings.contains(QStringLiteral("finishings")) && !ppdFindAttr(newPPD, "cupsIPPFinishings", nullptr)) {
            info.setValueInPrintSettings(QVariant(), QStringLiteral("finishings"));
            changed = true;
        }
    }
    if (previous && !previous->isGeneric() && previous->printerID() != printer->printerID()) {
        for (const QString &key : {kJWJobAccountIDKey, kJWJobPasswordKey, kJWJobPasswordEncryptionKey,
                                   kUseOptionalPINKey, kUseOptionalAccountIDKey}) {
            if (settings.contains(key)) {
                info.setValueInPrintSettings(QVariant(), key);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace

// ---- Current printer ---------------------------------------------------------------------------

std::shared_ptr<HXPrinterWrapper> HXPrintInfo::currentPrinter()
{
    if (auto printer = dictionaryObjectOf<HXPrinterWrapper>(kJWCurrentPrinterKey))
        return printer;
    auto generic = genericPrinter();
    if (generic)
        setDictionaryObject(kJWCurrentPrinterKey, generic);
    return generic;
}

std::shared_ptr<HXPrinterWrapper> HXPrintInfo::genericPrinter()
{
    JWPrinter printer = nullptr;
    if (JWCreateGenericPrinter(&printer) != kJWNoErr || !printer)
        return nullptr;
    auto wrapper = HXPrinterWrapper::initWithJWPrinter(printer, shared_from_this());
    JWRelease(printer);
    return wrapper;
}

// The printer switch: the session, the toolkit printer, the paper, the page format, the colour
// model and the PPD marks follow the new printer before "currentPrinter" is announced.
void HXPrintInfo::setCurrentPrinter(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    if (!printer) {
        qCDebug(lcFendrelModel, "%s: no printer to switch to", HX_METHOD);
        return;
    }
    if (dictionaryObject(kJWCurrentPrinterKey) == std::static_pointer_cast<HXObject>(printer))
        return;
    // Approvals below may run a modal alert: keep this print info and the printer alive.
    const std::shared_ptr<HXPrintInfo> self = shared_from_this();
    const std::shared_ptr<HXPrinterWrapper> keep = printer;

    // What was in force before the switch: only a colour model really stored, never the default
    // a printer answers with.
    const QString storedColorModel = JWPrintInfoStore::stringSetting(*this, kJWColorModelKey);
    const auto previous = dictionaryObjectOf<HXPrinterWrapper>(kJWCurrentPrinterKey);

    JWSessionSetCurrentJWPrinter(JWPrintSession(), printer->jwPrinter());
    setPrinter(printer->hxPrinter());
    setDictionaryObject(kJWCurrentPrinterKey, printer);

    // A paper the user chose to scale onto stays chosen where the new printer has it too (the
    // document's paper, set again below for the new printer, would put it back to that paper).
    const auto storedDestination = dictionaryObjectOf<JWPaperSize>(kJWDestinationPaperKey);
    const bool destinationChosen = scaleToFitPaperSize() && storedDestination
                                   && !storedDestination->isEqualTo(dictionaryObjectOf<JWPaperSize>(kJWPaperSizeKey));
    setPaperSizeObject(printer->findMatchingJWPaperSize(paperSizeObject()));

    JWPageFormatComputeAdjustedRectsWithPrinter(JWPageFormat(), printer->jwPrinter());
    JWSessionValidatePageFormat(JWPrintSession(), JWPageFormat(), nullptr);
    updateFromJWPageFormat();

    // A monochrome printer puts the colour model aside until a colour printer is current again.
    // An empty one put aside stands for none stored: the colour printer's default comes back.
    const bool color = printer->canPrintColor();
    const QString saved = savedColorModel();
    if (color && !saved.isNull()) {
        if (saved.isEmpty()) {
            setValueInPrintSettings(QVariant(), kJWColorModelKey);
            sendDidChangeValueForKey(QStringLiteral("colorModel"));
        } else {
            setColorModel(saved);
        }
        setSavedColorModel(QString());
    } else if (!color && saved.isNull()) {
        setSavedColorModel(storedColorModel.isNull() ? QStringLiteral("") : storedColorModel);
        setColorModel(kJWColorModelGray);
    }

    const bool revalidated = revalidatePrinterChoices(*this, previous, printer);

    if (!printer->isWiskel()) {
        if (const std::shared_ptr<JW_PPDWrapper> ppd = printer->ppdWrapper())
            ppd->markPPDFromSettings(self);
    }
    if (destinationChosen) {
        const auto listed = printer->findMatchingJWPaperSize(storedDestination);
        if (listed && listed->isEqualTo(storedDestination))
            setDestinationPaperSize(listed);
    }
    updateUsingRemoteObjects();
    sendDidChangeValueForKey(QStringLiteral("currentPrinter"));
    if (revalidated)
        sendDidChangeValueForAllKeys(); // every pane shows what now stands
}

// ---- Page-setup target printer -----------------------------------------------------------------

std::shared_ptr<HXPrinterWrapper> HXPrintInfo::pageFormatPrinter()
{
    if (auto printer = dictionaryObjectOf<HXPrinterWrapper>(kJWPageFormatPrinterKey))
        return printer;
    std::shared_ptr<HXPrinterWrapper> wrapper;
    const QString printerID = JWTicketGetRZString(JWPageFormatGetTicket(JWPageFormat()), 0, 0,
                                                  kJWPageFormatFormattingPrinterKey);
    if (!printerID.isEmpty()) {
        if (JWPrinter printer = JWPrinterCreateFromPrinterID(printerID)) {
            wrapper = HXPrinterWrapper::initWithJWPrinter(printer, shared_from_this());
            JWRelease(printer);
        }
    }
    if (!wrapper)
        wrapper = genericPrinter();
    setDictionaryObject(kJWPageFormatPrinterKey, wrapper);
    return wrapper;
}

void HXPrintInfo::setPageFormatPrinter(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    if (printer == pageFormatPrinter())
        return;
    JWTicketSetRZString(JWPageFormatGetTicket(JWPageFormat()), kFormattingPrinterClientID,
                        kJWPageFormatFormattingPrinterKey, printer ? printer->printerID() : QString(), false);
    setDictionaryObject(kJWPageFormatPrinterKey, printer);
    // A size of the user's own cannot be laid out for a printer that takes none: the page takes
    // that printer's own match of it, as a change of the current printer does.
    if (printer && !printer->hasCustomPaperSizes()) {
        const auto paper = paperSizeObject();
        const auto match = paper && paper->isCustomPaper() ? printer->findMatchingJWPaperSize(paper) : nullptr;
        if (match && !match->isCustomPaper())
            setPaperSizeObject(match);
    }
    sendDidChangeValueForKey(QStringLiteral("pageFormatPrinter"));
}

// ---- The document's paper ----------------------------------------------------------------------

std::shared_ptr<JWPaperSize> HXPrintInfo::paperSizeObject()
{
    if (auto paper = dictionaryObjectOf<JWPaperSize>(kJWPaperSizeKey))
        return paper;
    JWPaper jwPaper = nullptr;
    JWGetPageFormatPaper(JWPageFormat(), &jwPaper);
    const auto printer = currentPrinter();
    QString name;
    JWPaperCreateLocalizedName(jwPaper, printer ? printer->jwPrinter() : nullptr, &name);
    auto paper = JWPaperSize::initWithJWPaper(jwPaper, name, true);
    setDictionaryObject(kJWPaperSizeKey, paper);
    return paper;
}

void HXPrintInfo::setPaperSizeObject(const std::shared_ptr<JWPaperSize> &paper)
{
    if (dictionaryObject(kJWPaperSizeKey) == std::static_pointer_cast<HXObject>(paper))
        return;
    const std::shared_ptr<HXPrintInfo> self = shared_from_this();
    const std::shared_ptr<JWPaperSize> keep = paper;
    const auto printer = currentPrinter();
    if (printer && !printer->willChangePaper(paper ? paper->paperDict() : QVariantMap(), self))
        return;
    setDictionaryObject(kJWPaperSizeKey, paper);
    setJWPaper(paper ? paper->jwPaper() : nullptr);
    sendDidChangeValueForKey(QStringLiteral("paperSizeObject"));
    setDestinationPaperSize(paper);
    HXNotificationCenter &center = HXNotificationCenter::defaultCenter();
    center.postNotification(kHXPrintInfoDidChangeNotification, nullptr);
    center.postNotification(kJWPageFormatInfoChangedNotification, this);
    sendJWPrintSettingsChangedNotification();
}

// Puts the paper into the page format and brings the rectangles and the toolkit's values in line.
void HXPrintInfo::setJWPaper(JWPaper paper)
{
    JWTicketRef paperTicket = nullptr;
    if (paper && JWPaperCreateJWTicketRef(paper, &paperTicket) == kJWNoErr && paperTicket) {
        if (JWTicketRef formatTicket = JWPageFormatGetTicket(JWPageFormat()))
            JWTicketSetTicket(formatTicket, paperTicket, 0);
        JWTicketRelease(paperTicket);
    }
    const auto printer = currentPrinter();
    JWPageFormatComputeAdjustedRectsWithPrinter(JWPageFormat(), printer ? printer->jwPrinter() : nullptr);
    updateFromJWPageFormat();
}

// ---- Destination and suggested papers ----------------------------------------------------------

std::shared_ptr<JWPaperSize> HXPrintInfo::destinationPaperSize()
{
    if (auto paper = dictionaryObjectOf<JWPaperSize>(kJWDestinationPaperKey))
        return paper;
    auto paper = paperSizeObject();
    setDestinationPaperSize(paper);
    return paper;
}

void HXPrintInfo::setDestinationPaperSize(const std::shared_ptr<JWPaperSize> &paper)
{
    const auto stored = dictionaryObjectOf<JWPaperSize>(kJWDestinationPaperKey);
    if (paper && paper->isEqualTo(stored))
        return;
    const std::shared_ptr<HXPrintInfo> self = shared_from_this();
    const bool usingSuggested = usingSuggestedPaper();
    const bool scaleToFit = scaleToFitPaperSize();
    bool approved = true;
    if (paper && !paper->paperDict().isEmpty()) {
        const auto printer = currentPrinter();
        approved = !printer || printer->willChangePageToPaperMapping(scaleToFit, paper->paperDict(),
                                                                     usingSuggested, false, true, self);
    }
    // A refusal also undoes a destination paper the validation may have stored meanwhile.
    setDictionaryObject(kJWDestinationPaperKey, approved ? paper : stored);
    sendDidChangeValueForKey(QStringLiteral("destinationPaperSize"));
}

void HXPrintInfo::_setDestinationPaperSize(const std::shared_ptr<JWPaperSize> &paper)
{
    if (paper && paper->isEqualTo(dictionaryObjectOf<JWPaperSize>(kJWDestinationPaperKey)))
        return;
    setDictionaryObject(kJWDestinationPaperKey, paper);
    sendDidChangeValueForKey(QStringLiteral("destinationPaperSize"));
}

std::shared_ptr<JWPaperSize> HXPrintInfo::suggestedPaperSize()
{
    if (auto paper = dictionaryObjectOf<JWPaperSize>(kJWSuggestedPaperKey))
        return paper;
    auto paper = paperSizeObject();
    setSuggestedPaperSize(paper);
    return paper;
}

void HXPrintInfo::setSuggestedPaperSize(const std::shared_ptr<JWPaperSize> &paper)
{
    if (paper && paper->isEqualTo(dictionaryObjectOf<JWPaperSize>(kJWSuggestedPaperKey)))
        return;
    setDictionaryObject(kJWSuggestedPaperKey, paper);
    sendDidChangeValueForKey(QStringLiteral("suggestedPaperSize"));
}

void HXPrintInfo::setScaleToFitPaperSize(bool scaleToFit)
{
    const bool current = scaleToFitPaperSize();
    if (scaleToFit == current)
        return;
    const std::shared_ptr<HXPrintInfo> self = shared_from_this();
    bool effective = current;
    if (const auto destination = destinationPaperSize()) {
        const auto printer = currentPrinter();
        const bool approved = !printer || printer->willChangePageToPaperMapping(
                                               scaleToFit, destination->paperDict(), true, false, true, self);
        effective = approved ? scaleToFit : current;
    }
    const int32_t mapping = effective ? kJWPageToPaperMappingScaleToFit : kJWPageToPaperMappingNone;
    setValueInPrintSettings(QVariant(int(mapping)), kJWPageToPaperMappingTypeKey);
    sendDidChangeValueForKey(QStringLiteral("scaleToFitPaperSize"));
}
