// Where the PPD wrapper meets the printer wrapper and the print info's paper objects, and the
// constructor the printer wrappers make their engine with.
#include "JW_PPDWrapper.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPPDMarkedOptionsListener.h"
#include "model/JWPaperSize.h"
#include "model/JWPrintInfoKeys.h"
#include "platform/hx/HXPrintInfo.h"
#include "printing/JWPaper.h"
#include "printing/JWPrinter.h"

namespace {

// Installs the engine for every printer wrapper when the library loads.
const bool s_makerInstalled = [] {
    JW_PPDWrapperMaker = [](const std::shared_ptr<HXPrinterWrapper> &printer,
                            const std::shared_ptr<HXPrintInfo> &printInfo) {
        return std::make_shared<JW_PPDWrapper>(printer, printer ? printer->jwPrinter() : nullptr, printInfo);
    };
    return true;
}();

// A paper object for a paper ticket (dictionary or ticket); null when no paper can be made.
template <class Ticket>
std::shared_ptr<JWPaperSize> paperSizeFor(const Ticket &ticket, const QString &name)
{
    JWPaper paper = nullptr;
    if (JWPaperCreateWithTicketRef(ticket, &paper) != kJWNoErr || !paper)
        return nullptr;
    auto paperSize = JWPaperSize::initWithJWPaper(paper, name, false);
    JWRelease(paper);
    return paperSize;
}

} // namespace

bool JW_PPDWrapper::isDriverless() const
{
    if (const auto p = printer())
        return p->isWiskel();
    return m_jwPrinter && JWPrinterIsWiskel(m_jwPrinter);
}

bool JW_PPDWrapper::isStoredDocumentPaper(const std::shared_ptr<HXPrintInfo> &printInfo, const QVariantMap &paperInfo,
                                          bool sameObject) const
{
    const auto paper = printInfo ? printInfo->dictionaryObjectOf<JWPaperSize>(kJWPaperSizeKey) : nullptr;
    if (!paper)
        return false;
    const QVariantMap stored = paper->paperDict();
    // Dictionaries are shared values: "the very dictionary" is one that shares the stored one's data.
    if (sameObject)
        return !paperInfo.isEmpty() && stored.isSharedWith(paperInfo);
    return stored == paperInfo;
}

bool JW_PPDWrapper::currentPrinterHandlesKey(const std::shared_ptr<HXPrintInfo> &printInfo, const QString &option) const
{
    if (!printInfo)
        return false;
    const auto current = std::dynamic_pointer_cast<HXPrinterWrapper>(printInfo->currentPrinterApprover());
    return current && current->ppdKeysSupportedDict().contains(option);
}

void JW_PPDWrapper::storePaperObjects(JWTicketRef destination, const QString &mediaName, JWTicketRef suggested,
                                      bool suggestedIsSubstitute)
{
    const auto info = printInfo();
    if (!info)
        return;
    if (auto paper = paperSizeFor(destination, mediaName.isNull() ? QString(QLatin1String("")) : mediaName))
        info->setDestinationPaperSize(paper);
    QString suggestedName(QLatin1String(""));
    if (suggestedIsSubstitute) {
        const QVariant name = JWTicketGetThisTypedItem(suggested, kJWPaperInfoDisplayNameKey, QMetaType::QString);
        if (name.isValid())
            suggestedName = name.toString();
    }
    if (auto paper = paperSizeFor(suggested, suggestedName))
        info->setSuggestedPaperSize(paper);
}

void JW_PPDWrapper::setDestinationPaper(const QVariantMap &paperInfo)
{
    const auto info = printInfo();
    if (!info)
        return;
    if (auto paper = paperSizeFor(paperInfo, QString(QLatin1String(""))))
        info->_setDestinationPaperSize(paper);
}

void JW_PPDWrapper::notifyRemotePanes(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (const auto listener = printInfo ? printInfo->remotePDEHost<JWPPDMarkedOptionsListener>() : nullptr)
        listener->ppdMarkedOptionsDidChange();
}
