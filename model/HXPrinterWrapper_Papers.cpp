// The printer's papers for the paper pop-ups: the library's menu list as JWPaperSize values, split
// into loaded, custom and other papers, the match of a paper when the printer changes, and roll
// papers of fixed aspect ratios cut from a loaded roll.
#include "HXPrinterWrapper.h"

#include "model/JWMediaName.h"
#include "model/JWPaperSize.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPageFormat.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPapers.h"

#include <cmath>

namespace {

// Width : height of the roll papers, in the order they are offered.
constexpr double kRollAspects[] = {16.0 / 9.0, 5.0 / 3.0, 3.0 / 2.0, 4.0 / 3.0, 1.0,
                                   3.0 / 4.0,  2.0 / 3.0, 3.0 / 5.0, 9.0 / 16.0};
// Sizes closer than this, in points, are the same size.
constexpr double kLoadedTolerance = 2.0;

std::shared_ptr<JWPaperSize> paperFromMenuItem(const QVariantMap &item)
{
    return JWPaperSize::initWithJWPaper(JWPaperInfoMenuItemGetPaper(item),
                                        item.value(kJWPaperInfoMenuItemNameKey).toString(),
                                        item.value(kJWPaperInfoMenuItemIsCurrentKey).toBool());
}

} // namespace

// An empty list stands for two cases alike: no queue, or a library call that failed. Nothing is
// stored in the wrapper here, so updatePaperLists decides what to keep.
QList<std::shared_ptr<JWPaperSize>> HXPrinterWrapper::createPaperInfoList(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    QList<std::shared_ptr<JWPaperSize>> papers;
    if (!m_jwPrinter)
        return papers;
    // Stays null without a print info. Which entry is the current one is read back from each menu
    // item's flag and not worked out here.
    JWPaper current = nullptr;
    if (printInfo)
        JWGetPageFormatPaper(printInfo->_pageFormat(), &current);
    QVariantList menu;
    if (JWPrinterCreatePaperInfoListForMenuPriv(m_jwPrinter, current, &menu) != kJWNoErr)
        return papers;
    // Entries of a type other than the two tested below are passed over, so the result can be
    // shorter than the menu.
    for (const QVariant &entry : std::as_const(menu)) {
        const QVariantMap item = entry.toMap();
        const QString type = item.value(kJWPaperInfoMenuItemTypeKey).toString();
        if (type == kJWPaperInfoType) {
            papers.append(paperFromMenuItem(item));
        } else if (type == kJWPaperInfoMultipleMatchesType) {
            // A group is one size offered in several variants. It takes its paper from the variant
            // whose name equals the group's, the last one if several do, while the variants
            // themselves hang below it.
            const QString groupName = item.value(kJWPaperInfoMenuItemNameKey).toString();
            QList<std::shared_ptr<JWPaperSize>> variants;
            std::shared_ptr<JWPaperSize> named;
            bool anyCurrent = false;
            for (const QVariant &v : item.value(kJWPaperInfoMenuItemMultiplePaperArrayKey).toList()) {
                auto variant = paperFromMenuItem(v.toMap());
                if (variant->paperName() == groupName)
                    named = variant;
                // The group counts as current when one of its variants is, even if that is not the
                // variant whose paper it borrows.
                anyCurrent = anyCurrent || variant->isCurrent();
                variants.append(variant);
            }
            if (!named)
                continue; // a group none of whose variants carries its name is left out
            auto group = JWPaperSize::initWithJWPaper(named->jwPaper(), groupName, anyCurrent);
            group->setSubPaperSizes(variants);
            papers.append(group);
        }
    }
    return papers;
}

// The paper under the printer's own name where its strings give one (they arrive after the list
// is first built); the same object when the name stands.
static std::shared_ptr<JWPaperSize> namedByPrinter(const std::shared_ptr<JWPaperSize> &paper, const QVariantMap &strings)
{
    // A custom paper keeps the name it has, and a null paper passes through, so callers need no
    // test of their own.
    if (!paper || paper->isCustomPaper())
        return paper;
    const QList<std::shared_ptr<JWPaperSize>> variants = paper->subPaperSizes();
    QList<std::shared_ptr<JWPaperSize>> namedVariants;
    bool changed = false;
    // Variants are renamed first, by recursion. An unchanged variant comes back as the same
    // object, so comparing pointers is enough to see whether the group must be rebuilt around new
    // ones.
    for (const auto &variant : variants) {
        namedVariants.append(namedByPrinter(variant, strings));
        changed = changed || namedVariants.last() != variant;
    }
    const QString name = JWPaperNameFromPrinterStrings(paper->jwPaper(), strings);
    if (!changed && (name.isEmpty() || name == paper->paperName()))
        return paper;
    // A new object is built and the old one left as it was, so whoever still holds it sees no
    // change. The name may be empty here when only a variant changed; the paper then keeps its own
    // name.
    auto named = JWPaperSize::initWithJWPaper(paper->jwPaper(), name.isEmpty() ? paper->paperName() : name, paper->isCurrent());
    if (!namedVariants.isEmpty())
        named->setSubPaperSizes(namedVariants);
    return named;
}

// Works on the list already held and asks the library only when that is empty. It can therefore be
// run again when names or loaded media arrive, without building the menu anew;
// getPaperListFromPrinter is the way to force a fresh list.
void HXPrinterWrapper::updatePaperLists()
{
    QList<std::shared_ptr<JWPaperSize>> papers = m_paperList;
    if (papers.isEmpty()) {
        // The print info is held weakly; if it is gone, the lock gives null, which
        // createPaperInfoList accepts.
        papers = createPaperInfoList(m_printInfo.lock());
        if (papers.isEmpty()) {
            setPaperList({});
            return;
        }
    }
    if (!m_localizableStringsDict.isEmpty())
        for (auto &paper : papers)
            paper = namedByPrinter(paper, m_localizableStringsDict);
    // The three lists are refilled from nothing on each run, otherwise a second run would list
    // each paper twice. Each paper lands in exactly one of them and keeps the menu's order.
    m_loadedPapers.clear();
    m_otherPapers.clear();
    m_customPapers.clear();
    for (const auto &paper : std::as_const(papers)) {
        // A size of the user's own is no medium in a tray, whatever its size matches.
        if (paper->isCustomPaper())
            m_customPapers.append(paper);
        else if (isPaperLoaded(paper))
            m_loadedPapers.append(paper);
        else
            m_otherPapers.append(paper);
    }
    // Set last, because it announces the change: whoever answers by reading the loaded, custom or
    // other papers finds them already split.
    setPaperList(papers);
}

// Emptying the list first is what makes updatePaperLists ask the library again. Observers of
// paperList are told twice, once for the empty list and once for the result.
QList<std::shared_ptr<JWPaperSize>> HXPrinterWrapper::getPaperListFromPrinter()
{
    setPaperList({});
    updatePaperLists();
    return m_paperList;
}

void HXPrinterWrapper::setPaperList(const QList<std::shared_ptr<JWPaperSize>> &papers)
{
    m_paperList = papers;
    didChangeValueForKey(QStringLiteral("paperList"));
}

// Compares sizes, not names, and does not turn the paper: width must meet width and height must
// meet height. A medium of 595.28 by 841.89 points matches a paper of 595 by 842, since both
// differences are below 2. It does not match one of 612 by 792, whose width is about 17 points
// off.
bool HXPrinterWrapper::isPaperLoaded(const std::shared_ptr<JWPaperSize> &paper) const
{
    JWPaper jwPaper = paper ? paper->jwPaper() : nullptr;
    if (!jwPaper)
        return false;
    double width = 0, height = 0;
    JWPaperGetWidth(jwPaper, &width);
    JWPaperGetHeight(jwPaper, &height);
    for (const QString &name : m_readyMedia) {
        const auto media = JWMediaName::jwMediaNameWithString(name);
        if (std::fabs(media->widthInPoints() - width) < kLoadedTolerance &&
            std::fabs(media->heightInPoints() - height) < kLoadedTolerance)
            return true;
    }
    return false;
}

// Tries three answers in turn: the list's own entry equal to the paper, the printer's default
// paper for a custom size it cannot take, and last the wanted paper itself in a new object marked
// as current.
std::shared_ptr<JWPaperSize> HXPrinterWrapper::findMatchingJWPaperSize(const std::shared_ptr<JWPaperSize> &paper)
{
    const QList<std::shared_ptr<JWPaperSize>> papers = m_paperList.isEmpty() ? getPaperListFromPrinter() : m_paperList;
    auto listed = [&papers](const std::shared_ptr<JWPaperSize> &wanted) -> std::shared_ptr<JWPaperSize> {
        for (const auto &entry : papers) {
            // A group is never compared or returned itself; only its variants are, so the caller
            // gets one definite paper.
            const auto variants = entry->subPaperSizes();
            if (variants.isEmpty()) {
                if (entry->isEqualTo(wanted))
                    return entry;
                continue;
            }
            for (const auto &variant : variants)
                if (variant->isEqualTo(wanted))
                    return variant;
        }
        return nullptr;
    };
    if (auto entry = listed(paper))
        return entry;
    // A size of the user's own on a printer that takes none: the printer's default paper, which it
    // has (else nothing in its list would be the current paper).
    if (paper && paper->isCustomPaper() && !hasCustomPaperSizes()) {
        // The created paper is wrapped only to be compared with the list. The entry returned is
        // the list's, and the reference is given back whether or not one was found.
        JWPaper fallback = nullptr;
        if (m_jwPrinter && JWPrinterCreateDefaultPaper(m_jwPrinter, &fallback) == kJWNoErr && fallback) {
            const auto entry = listed(JWPaperSize::initWithJWPaper(fallback, QString(), true));
            JWRelease(fallback);
            if (entry)
                return entry;
        }
    }
    // Without a match the wanted paper is kept under its own name. A null argument reaches this
    // line too and is passed on as a null paper with a null name.
    return JWPaperSize::initWithJWPaper(paper ? paper->jwPaper() : nullptr,
                                        paper ? paper->paperName() : QString(), true);
}

// Without a queue the limits are those a new JWCustomPaperSheetSize starts with.
JWCustomPaperSheetSize HXPrinterWrapper::customPaperSizeHardwareSheetSize() const
{
    JWCustomPaperSheetSize size;
    if (m_jwPrinter)
        JWPrinterGetCustomPaperSizeHardwareSheetSize(m_jwPrinter, &size.maxWidth, &size.maxHeight,
                                                     &size.minWidth, &size.minHeight);
    return size;
}

bool HXPrinterWrapper::hasCustomPaperSizes() const
{
    bool has = false;
    if (m_jwPrinter)
        JWPrinterHasCustomPaperSizes(m_jwPrinter, &has);
    return has;
}

// A null string, as opposed to an empty one, says that no media name could be built;
// createRollPaperSize tests for exactly that.
QString HXPrinterWrapper::buildRollMediaName(const QString &rollName, double height)
{
    const auto media = JWMediaName::jwMediaNameWithRollString(rollName, height);
    return media ? media->mediaName() : QString();
}

// The roll gives the width and the aspect gives the length cut from it. With a roll 612 points
// wide, 3:2 makes a height of 408 and 9:16 one of 1088. Null is returned for an aspect of zero or
// less, a height outside the printer's limits, or a paper the library does not create.
std::shared_ptr<JWPaperSize> HXPrinterWrapper::createRollPaperSize(const std::shared_ptr<JWMediaName> &roll,
                                                                   double aspect)
{
    if (!roll || !m_jwPrinter || aspect <= 0)
        return nullptr;
    const double width = roll->widthInPoints();
    const double height = width / aspect;
    // Only the height is held against the limits, both ends included, since the width is that of
    // the roll itself.
    const JWCustomPaperSheetSize limits = customPaperSizeHardwareSheetSize();
    if (!(limits.minHeight <= height && height <= limits.maxHeight))
        return nullptr;
    const QString name = buildRollMediaName(roll->mediaName(), height);
    if (name.isNull())
        return nullptr;
    const QString displayName = RXBCreateLocalizedPaperName2(name, 0);
    JWPaper paper = nullptr;
    if (JWPaperCreateInternal(m_jwPrinter, name, displayName, name, {}, width, height, JWRect{},
                              kJWPaperFlagPrinterPaper, &paper) != kJWNoErr || !paper)
        return nullptr;
    auto result = JWPaperSize::initWithJWPaper(paper, displayName, false);
    // Gives back the reference from the creation call, after the result has been built from the
    // paper.
    JWRelease(paper);
    return result;
}

// Aspects the printer cannot cut are left out and the rest keep their order. For a roll 612 points
// wide and a greatest height of 1000, 2:3 (918) stays while 3:5 (1020) and 9:16 (1088) drop out. A
// null roll gives an empty list.
QList<std::shared_ptr<JWPaperSize>> HXPrinterWrapper::rollPapersForMedia(const std::shared_ptr<JWMediaName> &roll)
{
    QList<std::shared_ptr<JWPaperSize>> papers;
    for (double aspect : kRollAspects)
        if (auto paper = createRollPaperSize(roll, aspect))
            papers.append(paper);
    return papers;
}
