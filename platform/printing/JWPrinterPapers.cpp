// Paper calls that take a printer: menu list, custom-size capability and limits, suggested paper,
// media-name matching and localized page-size names, all read from the printer's PPD.
#include "JWPrinterPapers.h"
#include "JWCustomPapers.h"
#include "JWPaperPrivate.h"
#include "JWPrinter.h"

#include <QRegularExpression>
#include <QByteArray>
#include <QLoggingCategory>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>

#include <cmath>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcJWPaper)

const QString kJWPaperInfoMenuItemTypeKey = QStringLiteral("JWPaperInfoMenuItemType");
const QString kJWPaperInfoMenuItemIsCurrentKey = QStringLiteral("JWPaperInfoMenuItemIsCurrent");
const QString kJWPaperInfoMenuItemNameKey = QStringLiteral("JWPaperInfoMenuItemName");
// The value is the raw bytes of the JWPaper pointer, not the paper's data, so it means nothing
// outside this process or once the paper is gone. Read it through JWPaperInfoMenuItemGetPaper,
// which checks it against the entry's owner.
const QString kJWPaperInfoMenuItemPaperInfoKey = QStringLiteral("JWPaperInfoMenuItemPaperInfo");
const QString kJWPaperInfoMenuItemMultiplePaperArrayKey = QStringLiteral("JWPaperInfoMenuItemMultiplePaperArray");
// An entry of this type stands for one paper. The type below marks a group, which carries its base
// paper and lists its members under the multiple-paper key.
const QString kJWPaperInfoType = QStringLiteral("JWPaperInfoType");
const QString kJWPaperInfoMultipleMatchesType = QStringLiteral("JWPaperInfoMultipleMatchesType");

namespace {

// Keeps a menu entry's paper alive for as long as the entry (or any copy of it) lives.
struct JWPaperMenuHolder {
    JWRef<JWOpaquePaper> paper;
    // Equality is identity: two separately created papers of the same size and name still count as
    // different.
    bool operator==(const JWPaperMenuHolder &o) const { return paper.get() == o.paper.get(); }
};

// Being local to this translation unit, the key is not part of the public menu keys. An entry
// rebuilt from just the public keys therefore has no owner, and JWPaperInfoMenuItemGetPaper
// returns nullptr for it.
const QString kMenuItemOwnerKey = QStringLiteral("JWPaperInfoMenuItemPaperOwner");

} // namespace

// Qt needs this at global scope and ahead of the first QVariant::fromValue or value<> with the
// type, which is why the anonymous namespace is closed here and opened again below.
Q_DECLARE_METATYPE(JWPaperMenuHolder)

using namespace jwpaper;

namespace {

// Both differences must be strictly below the tolerance, and orientation counts: 612 x 792 does
// not equal 792 x 612. A caller that accepts a turned sheet swaps the arguments itself, as
// matchMediaName does.
bool sameSize(double w1, double h1, double w2, double h2)
{
    return std::fabs(w1 - w2) < kSizeTolerance && std::fabs(h1 - h2) < kSizeTolerance;
}

bool isVariant(const char *keyword)
{
    return std::strchr(keyword, '.') != nullptr;
}

// Cuts at the first dot, so "A4.Fullbleed" gives "A4", and a keyword without a dot comes back
// whole. createMenuList groups papers by this result.
QString baseKeyword(const QString &keyword)
{
    const int dot = keyword.indexOf(QLatin1Char('.'));
    return dot < 0 ? keyword : keyword.left(dot);
}

// The PPD's page sizes that are real sheets (not the variable "Custom" entry, not empty).
QList<ppd_size_t *> ppdSheets(ppd_file_t *ppd)
{
    // The pointers lead into the PPD's own size array: the list must not outlive ppd, and its
    // elements are not the caller's to free.
    QList<ppd_size_t *> sheets;
    if (!ppd)
        return sheets;
    for (int i = 0; i < ppd->num_sizes; ++i) {
        ppd_size_t *s = &ppd->sizes[i];
        if (!std::strcmp(s->name, "Custom") || s->width <= 0 || s->length <= 0)
            continue;
        // A sheet of a size or an imageable area no medium has is the PPD's damage: as if it
        // were not there.
        if (!plausibleLength(s->width) || !plausibleLength(s->length)) {
            // One report per sheet is enough, so the width is named if it is at fault and the
            // length otherwise.
            reportImplausiblePPDValue(ppd, "*PaperDimension", !plausibleLength(s->width) ? s->width : s->length);
            continue;
        }
        // The flag carries the verdict out of the inner loop, where a continue would move on to
        // the next edge instead of the next sheet.
        bool edgesOk = true;
        for (const float edge : {s->left, s->bottom, s->right, s->top}) {
            if (!plausibleMargin(edge)) {
                reportImplausiblePPDValue(ppd, "*ImageableArea", edge);
                edgesOk = false;
                break;
            }
        }
        if (edgesOk)
            sheets.append(s);
    }
    return sheets;
}

// An exact match anywhere in the list beats one that differs in case, hence two passes: with "a4"
// listed before "A4", asking for "A4" finds the second. A null PPD gives an empty list and so
// nullptr.
ppd_size_t *findSheet(ppd_file_t *ppd, const QString &keyword)
{
    const QByteArray k = keyword.toUtf8();
    const QList<ppd_size_t *> sheets = ppdSheets(ppd);
    for (ppd_size_t *s : sheets)
        if (k == s->name)
            return s;
    for (ppd_size_t *s : sheets)
        if (!qstricmp(k.constData(), s->name))
            return s;
    return nullptr;
}

// The PWG name of a size, for comparing a paper with media names the printer reports.
QString pwgNameForSize(double width, double height)
{
    // Converts points to the hundredths of a millimetre libcups expects: 612 x 792 points become
    // 21590 x 27940. The name is copied into a QString at once because libcups may return a record
    // it reuses on a later call.
    pwg_media_t *m = pwgMediaForSize(int(std::lround(width * 2540.0 / 72.0)),
                                     int(std::lround(height * 2540.0 / 72.0)));
    return m ? QString::fromUtf8(m->pwg) : QString();
}

QVariantMap menuItem(JWPaper paper, const QString &name, bool current, const QString &type)
{
    QVariantMap item;
    item[kJWPaperInfoMenuItemTypeKey] = type;
    item[kJWPaperInfoMenuItemIsCurrentKey] = current;
    item[kJWPaperInfoMenuItemNameKey] = name;
    item[kJWPaperInfoMenuItemPaperInfoKey] =
        QByteArray(reinterpret_cast<const char *>(&paper), sizeof(paper));
    // The entry takes a reference of its own, so the caller's reference can be dropped as soon as
    // the entry is built.
    item[kMenuItemOwnerKey] = QVariant::fromValue(JWPaperMenuHolder{JWRef<JWOpaquePaper>::retained(paper)});
    return item;
}

// Compares IDs because createMenuList makes new paper objects on each call, so a current paper
// from an earlier call would not match by pointer. Without a current paper nothing is marked.
bool isCurrent(JWPaper paper, JWPaper currentPaper)
{
    return currentPaper && paper && paper->paperID == currentPaper->paperID;
}

// Common sheets offered by a printer that has no PPD (the generic printer).
const char *const kStandardSheets[] = {
    "Letter", "Legal", "Executive", "Tabloid", "Statement", "A3", "A4", "A5", "A6", "B5",
    "Env10", "EnvDL", "EnvC5", "EnvMonarch", "4x6",
};

// The keyword serves as both the paper's ID and its PPD name, and as the display name too when
// there is no standard name for it. With no PPD to read an imageable area from, the margins are
// left empty.
JWStatus createStandardPaper(JWPrinter printer, const QString &keyword, JWPaper *outPaper)
{
    const auto media = mediaForName(keyword);
    if (!media)
        return kJWNotFoundErr;
    const QString name = standardMediaName(keyword);
    return JWPaperCreateInternal(printer, keyword, name.isEmpty() ? keyword : name, keyword,
                                 {media->pwgName}, media->width, media->height, {}, kJWPaperFlagPrinterPaper,
                                 outPaper);
}

} // namespace

namespace jwpaper {

namespace {

// The custom-size limits the PPD gives. A PPD that says it takes custom sizes but gives no sane
// limits (a largest size no medium has, a smallest above the largest) takes none: every size
// would lie outside limits of 0 x 0.
bool readCustomLimits(ppd_file_t *ppd, CustomLimits *out)
{
    if (!ppd || !ppd->variable_sizes)
        return false;
    // Zeroed first, so that a field libcups leaves alone reads as "not given" in the checks below.
    ppd_size_t minimum{}, maximum{};
    if (!ppdPageSizeLimits(ppd, &minimum, &maximum))
        return false;
    // A limit no medium has (negative, NaN, infinite, beyond kMaxMediaLength) is the PPD's
    // damage: reported, and as if the PPD did not give it, so a smallest size falls back to 0
    // and a largest one to *MaxMediaWidth/*MaxMediaHeight.
    auto bounded = [ppd](double v, const char *what, bool isMinimum) {
        // A smallest size is held to the margin test and a largest one to the stricter-sounding
        // length test, since the two have different valid ranges.
        if (isMinimum ? plausibleMargin(v) : plausibleLength(v))
            return v;
        // Zero just means the PPD gave no value, so it is not reported. NaN compares unequal to
        // zero and does get reported.
        if (v != 0)
            reportImplausiblePPDValue(ppd, what, v);
        return 0.0;
    };
    CustomLimits l;
    l.minWidth = bounded(minimum.width, "*ParamCustomPageSize Width", true);
    l.minHeight = bounded(minimum.length, "*ParamCustomPageSize Height", true);
    l.maxWidth = bounded(maximum.width, "*ParamCustomPageSize Width", false);
    l.maxHeight = bounded(maximum.length, "*ParamCustomPageSize Height", false);
    // A PPD that takes custom sizes without *ParamCustomPageSize gives no largest size here;
    // *MaxMediaWidth and *MaxMediaHeight still say it.
    auto attrValue = [ppd, &bounded](const char *name) {
        ppd_attr_t *a = ppdFindAttr(ppd, name, nullptr);
        bool ok = false;
        // The whole trimmed value must be a number: " 612 " reads as 612, while "612 pt" fails the
        // conversion and counts as not given.
        const double v = a && a->value ? QByteArray(a->value).trimmed().toDouble(&ok) : 0;
        return ok ? bounded(v, name, false) : 0.0;
    };
    // Each axis falls back on its own, so a usable largest width from *ParamCustomPageSize is kept
    // even when the height has to come from *MaxMediaHeight.
    if (l.maxWidth <= 0)
        l.maxWidth = attrValue("MaxMediaWidth");
    if (l.maxHeight <= 0)
        l.maxHeight = attrValue("MaxMediaHeight");
    // Both largest sizes are required, while a smallest size may be 0. A smallest size equal to
    // the largest passes, which describes a printer with one fixed dimension.
    if (!(l.maxWidth > 0 && l.maxHeight > 0) || l.minWidth > l.maxWidth || l.minHeight > l.maxHeight)
        return false;
    // Written only once every check has passed, so a caller's struct is untouched on failure. A
    // null out asks just for the yes or no.
    if (out)
        *out = l;
    return true;
}

} // namespace

// Goes through the same reading as customLimits, so a PPD that counts as taking custom sizes
// always has limits to go with it. Testing variable_sizes directly would lose that agreement.
bool hasCustomSizes(ppd_file_t *ppd)
{
    return readCustomLimits(ppd, nullptr);
}

bool customLimits(ppd_file_t *ppd, CustomLimits *out)
{
    return out && readCustomLimits(ppd, out);
}

bool hardwareMargins(ppd_file_t *ppd, float *left, float *top, float *right, float *bottom)
{
    // The attribute itself has to be looked up, because custom_margins holds zeros when the PPD
    // lacks it and zeros are also a legitimate edge-to-edge value.
    if (!ppd || !ppdFindAttr(ppd, "HWMargins", nullptr))
        return false;
    // All four values are checked before the first one is written, so a false result leaves every
    // output as the caller set it. JWPrinterGetCustomPaperSizeHardwareMargins relies on this.
    for (const float m : ppd->custom_margins) {
        if (!plausibleMargin(m)) {
            reportImplausiblePPDValue(ppd, "*HWMargins", m);
            return false; // as for a PPD without them
        }
    }
    // libcups keeps *HWMargins as left, bottom, right, top.
    if (left)
        *left = ppd->custom_margins[0];
    if (bottom)
        *bottom = ppd->custom_margins[1];
    if (right)
        *right = ppd->custom_margins[2];
    if (top)
        *top = ppd->custom_margins[3];
    return true;
}

QString localizedNameFromPPDChoice(ppd_file_t *ppd, const QString &ppdPaperName)
{
    if (!ppd || ppdPaperName.isEmpty())
        return {};
    double w = 0, h = 0;
    // A custom name carries its dimensions, so its text is made from them without looking for a
    // PageSize choice. A PPD that takes no custom sizes gives an empty name.
    if (parseCustomSizeName(ppdPaperName, &w, &h))
        return hasCustomSizes(ppd) ? sizeText(w, h) : QString();
    if (ppd_option_t *option = ppdFindOption(ppd, "PageSize")) {
        const QByteArray k = ppdPaperName.toUtf8();
        if (ppd_choice_t *choice = ppdFindChoice(option, k.constData())) {
            const QString text = ppdText(choice->text).trimmed();
            const QString keyword = ppdText(choice->choice);
            // libcups gives a choice without a text of its own its keyword as text ("Env10",
            // "4x6.Borderless"): a person reads the sheet's standard name instead. A keyword that
            // is a word already ("Letter", "Tabloid") may well be the PPD's own text, and stays.
            static const QRegularExpression word(QStringLiteral("^[A-Z][a-z]+$"));
            // The pattern accepts one capital followed by small letters alone: "Letter" stays as
            // it is, while "A4", "Env10" and "EnvDL" fail it and go on to the standard name.
            if (text.isEmpty() || (text == keyword && !word.match(keyword).hasMatch())) {
                // Splits at the last dot: "4x6.Borderless" becomes sheet "4x6" and variant
                // "Borderless". A dot in first position does not split, as nothing would be left
                // to look up.
                const qsizetype dot = keyword.lastIndexOf(QLatin1Char('.'));
                const QString variant = dot > 0 ? keyword.mid(dot + 1) : QString();
                const QString standard = standardMediaName(dot > 0 ? keyword.left(dot) : keyword);
                if (standard.isEmpty())
                    return keyword;
                if (variant.compare(QLatin1String("Borderless"), Qt::CaseInsensitive) == 0
                    || variant.compare(QLatin1String("Fullbleed"), Qt::CaseInsensitive) == 0)
                    return standard + QStringLiteral(" (Borderless)");
                if (variant.compare(QLatin1String("Transverse"), Qt::CaseInsensitive) == 0)
                    return standard + QStringLiteral(" (Transverse)");
                // A variant with no wording here shows its full keyword, because the bare standard
                // name would make it look the same as the plain sheet in a menu.
                return dot > 0 ? keyword : standard;
            }
            return text;
        }
        // When the PPD has a PageSize option, its choices decide. The size list below is consulted
        // just for a PPD without that option.
        return {};
    }
    if (ppd_size_t *s = findSheet(ppd, ppdPaperName))
        return ppdText(s->name);
    return {};
}

JWStatus createPaperFromPPD(ppd_file_t *ppd, JWPrinter printer, const QString &ppdPaperName,
                            JWPaper *outPaper)
{
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    if (!ppd || ppdPaperName.isEmpty())
        return kJWParamErr;
    double w = 0, h = 0;
    if (ppdPaperName.startsWith(QLatin1String("Custom."))) {
        // Support is checked before the syntax, so on a PPD without custom sizes even a malformed
        // "Custom." name yields kJWNotFoundErr, and kJWParamErr is kept for printers that do take
        // them.
        if (!hasCustomSizes(ppd))
            return kJWNotFoundErr;
        if (!parseCustomSizeName(ppdPaperName, &w, &h))
            return kJWParamErr;
        JWRect margins;
        float left = 0, top = 0, right = 0, bottom = 0;
        if (hardwareMargins(ppd, &left, &top, &right, &bottom))
            margins = {top, left, bottom, right};
        const QString name = customSizeName(w, h);
        const QString pwg = pwgNameForSize(w, h);
        JWStatus st = JWPaperCreateInternal(printer, name, sizeText(w, h), name,
                                            pwg.isEmpty() ? QStringList() : QStringList{pwg}, w, h,
                                            margins, kJWPaperFlagPrinterPaper, outPaper);
        // Hardware margins larger than the sheet: the sheet still exists, printable edge to edge.
        if (st == kJWParamErr)
            st = JWPaperCreateInternal(printer, name, sizeText(w, h), name,
                                       pwg.isEmpty() ? QStringList() : QStringList{pwg}, w, h, {},
                                       kJWPaperFlagPrinterPaper, outPaper);
        return st;
    }
    ppd_size_t *s = findSheet(ppd, ppdPaperName);
    if (!s)
        return kJWNotFoundErr;
    // Takes the PPD's own spelling from here on, since findSheet may have matched without regard
    // to case and later comparisons of paper IDs are exact.
    const QString keyword = ppdText(s->name);
    // PPD areas are measured from the bottom left corner, margins from each edge. For a 612 x 792
    // sheet with the area 18, 36 to 594, 756 that gives top 792 - 756 = 36, left 18, bottom 36 and
    // right 612 - 594 = 18.
    JWRect margins;
    // Without an *ImageableArea libcups leaves the area empty; treat that as no margins.
    if (s->right > s->left && s->top > s->bottom)
        margins = {s->length - s->top, s->left, s->bottom, s->width - s->right};
    // The name is taken from the PPD's text first, then the standard name, then the keyword, so a
    // sheet whose text is blank still has something to show.
    QString name = localizedNameFromPPDChoice(ppd, keyword);
    if (name.isEmpty())
        name = standardMediaName(keyword);
    if (name.isEmpty())
        name = keyword;
    const QString pwg = pwgNameForSize(s->width, s->length);
    const QStringList others = pwg.isEmpty() ? QStringList() : QStringList{pwg};
    JWStatus st = JWPaperCreateInternal(printer, keyword, name, keyword, others, s->width, s->length,
                                        margins, kJWPaperFlagPrinterPaper, outPaper);
    // The sheet is tried again without margins, so that a bad imageable area does not drop it from
    // menus and matching. If the second attempt fails too, its status is returned.
    if (st == kJWParamErr) {
        qCWarning(lcJWPaper) << "PPD page size" << keyword << "has an imageable area outside the sheet";
        st = JWPaperCreateInternal(printer, keyword, name, keyword, others, s->width, s->length, {},
                                   kJWPaperFlagPrinterPaper, outPaper);
    }
    return st;
}

// Works in three steps: build a paper for each sheet, fold same-sized variants into groups, then
// append the custom papers. The custom papers stay the caller's, as each entry takes its own
// reference. A sheet that cannot be built is left out without failing the list.
JWStatus createMenuList(ppd_file_t *ppd, JWPrinter printer, JWPaper currentPaper,
                        const QList<JWPaper> &customPapers, QVariantList *outList)
{
    if (!outList)
        return kJWParamErr;
    outList->clear();
    QList<JWRef<JWOpaquePaper>> papers;
    if (ppd) {
        // PageSize choices give the menu order; a PPD without that option lists its sizes.
        QStringList keywords;
        if (ppd_option_t *option = ppdFindOption(ppd, "PageSize")) {
            for (int i = 0; i < option->num_choices; ++i)
                keywords.append(ppdText(option->choices[i].choice));
        } else {
            for (ppd_size_t *s : ppdSheets(ppd))
                keywords.append(ppdText(s->name));
        }
        for (const QString &k : std::as_const(keywords)) {
            // This choice stands for the variable size and has no dimensions of its own. The
            // user's custom papers at the end of the list take its place.
            if (k == QLatin1String("Custom"))
                continue;
            JWPaper p = nullptr;
            if (createPaperFromPPD(ppd, printer, k, &p) == kJWNoErr)
                papers.append(JWRef<JWOpaquePaper>(p));
        }
    } else {
        for (const char *k : kStandardSheets) {
            JWPaper p = nullptr;
            if (createStandardPaper(printer, QString::fromLatin1(k), &p) == kJWNoErr)
                papers.append(JWRef<JWOpaquePaper>(p));
        }
    }

    // Group a base size with its same-sized variants ("A4", "A4.Fullbleed"); the group stands
    // where its first member stands.
    QList<bool> used(papers.size(), false);
    // Everything before i is already marked used, so looking for members from i onwards misses
    // none. With "A4.Fullbleed", "A4", "Letter", the first pass collects indexes 0 and 1 with base
    // index 1, the second is skipped, and "Letter" stands alone.
    for (int i = 0; i < papers.size(); ++i) {
        if (used[i])
            continue;
        JWPaper p = papers[i].get();
        const QString base = baseKeyword(p->paperID);
        int baseIndex = -1;
        QList<int> members;
        for (int j = i; j < papers.size(); ++j) {
            JWPaper q = papers[j].get();
            // Sharing a base keyword is not enough: a variant with other dimensions, such as a
            // turned one, stays out of the group and gets its own place in the list.
            if (used[j] || baseKeyword(q->paperID) != base
                || !sameSize(p->width, p->height, q->width, q->height))
                continue;
            members.append(j);
            if (q->paperID == base && baseIndex < 0)
                baseIndex = j;
        }
        // Sizes that match a later base ("A4.Fullbleed" listed before "A4") join when it comes.
        if (baseIndex < 0 || members.size() < 2) {
            if (baseIndex < 0 && members.size() > 1) {
                // No plain size to stand for the group: every variant on its own.
                for (int j : members) {
                    used[j] = true;
                    JWPaper q = papers[j].get();
                    outList->append(menuItem(q, q->displayName, isCurrent(q, currentPaper), kJWPaperInfoType));
                }
                continue;
            }
            // One paper without companions, whether or not its keyword has a variant part, becomes
            // a plain entry.
            used[i] = true;
            outList->append(menuItem(p, p->displayName, isCurrent(p, currentPaper), kJWPaperInfoType));
            continue;
        }
        JWPaper basePaper = papers[baseIndex].get();
        QVariantList variants;
        // The plain size opens the submenu even when the PPD lists one of its variants first. It
        // appears twice overall: here as a choice, and again as the group's own paper.
        variants.append(menuItem(basePaper, basePaper->displayName, isCurrent(basePaper, currentPaper),
                                 kJWPaperInfoType));
        used[baseIndex] = true;
        for (int j : members) {
            if (j == baseIndex)
                continue;
            used[j] = true;
            JWPaper q = papers[j].get();
            variants.append(menuItem(q, q->displayName, isCurrent(q, currentPaper), kJWPaperInfoType));
        }
        // The group is not marked current even when it contains the current paper. That mark sits
        // on the member inside, so a menu wanting to tick the group must look through the array.
        QVariantMap group = menuItem(basePaper, basePaper->displayName, false, kJWPaperInfoMultipleMatchesType);
        group[kJWPaperInfoMenuItemMultiplePaperArrayKey] = variants;
        outList->append(group);
    }

    for (JWPaper c : customPapers) {
        if (!c)
            continue;
        const QString name = c->displayName.isEmpty() ? sizeText(c->width, c->height) : c->displayName;
        outList->append(menuItem(c, name, isCurrent(c, currentPaper), kJWPaperInfoType));
    }
    return kJWNoErr;
}

// Tries, in order, the paper's own PPD name, a sheet of the same size, a custom size, and a sheet
// of the same size turned. The order matters: a custom size within limits keeps the paper's
// orientation, so it is preferred to turning.
std::optional<MediaMatch> matchMediaName(ppd_file_t *ppd, JWPaper paper)
{
    if (!ppd || !paper)
        return std::nullopt;
    const double w = paper->width, h = paper->height;
    const QList<ppd_size_t *> sheets = ppdSheets(ppd);

    // The name counts only together with the size, as the paper may have been made for another PPD
    // where the same keyword has other dimensions. This step also keeps a chosen variant, which
    // the search by size would swap for the plain sheet.
    if (!paper->ppdPaperName.isEmpty()) {
        const QByteArray k = paper->ppdPaperName.toUtf8();
        for (ppd_size_t *s : sheets)
            if (k == s->name && sameSize(w, h, s->width, s->length))
                return MediaMatch{ppdText(s->name), false, false};
    }
    // A plain sheet wins wherever it stands in the list, and the first matching variant is kept
    // for when there is none. With turned set, a 792 x 612 paper matches a 612 x 792 sheet.
    auto bySize = [&](bool turned) -> ppd_size_t * {
        ppd_size_t *variant = nullptr;
        for (ppd_size_t *s : sheets) {
            const bool same = turned ? sameSize(w, h, s->length, s->width) : sameSize(w, h, s->width, s->length);
            if (!same)
                continue;
            if (!isVariant(s->name))
                return s;
            if (!variant)
                variant = s;
        }
        return variant;
    };
    if (ppd_size_t *s = bySize(false))
        return MediaMatch{ppdText(s->name), false, false};
    CustomLimits limits;
    // Each limit has one point of slack for rounding: with a smallest width of 200, a paper 199
    // wide still passes. The name is built from the paper's own size, not from the limit.
    if (customLimits(ppd, &limits) && w >= limits.minWidth - 1 && w <= limits.maxWidth + 1
        && h >= limits.minHeight - 1 && h <= limits.maxHeight + 1)
        return MediaMatch{customSizeName(w, h), false, true};
    if (ppd_size_t *s = bySize(true))
        return MediaMatch{ppdText(s->name), true, false};
    return std::nullopt;
}

JWStatus createSuggestedPaper(ppd_file_t *ppd, JWPrinter printer, JWPaper paper, JWPaper *outPaper,
                              bool *outIsSubstitute)
{
    if (outIsSubstitute)
        *outIsSubstitute = false;
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    if (!paper)
        return kJWParamErr;
    // With no PPD there is nothing to compare against, so the paper itself is the answer. It is
    // retained because the caller releases the result whichever way it came about.
    if (!ppd) {
        JWRetain(paper);
        *outPaper = paper;
        return kJWNoErr;
    }
    if (const auto match = matchMediaName(ppd, paper)) {
        // A custom match hands back the same paper instead of building one from the name, which
        // keeps its own display name and margins.
        if (match->custom) {
            JWRetain(paper);
            *outPaper = paper;
            return kJWNoErr;
        }
        const JWStatus st = createPaperFromPPD(ppd, printer, match->name, outPaper);
        // A turned sheet is reported as a substitute, although its dimensions are the same,
        // because the orientation differs from what was asked for.
        if (st == kJWNoErr && outIsSubstitute)
            *outIsSubstitute = match->turned;
        return st;
    }
    ppd_size_t *best = nullptr;
    double bestDistance = 0;
    for (ppd_size_t *s : ppdSheets(ppd)) {
        // Distance is the sum of both differences. For a 600 x 800 paper, a 612 x 792 sheet scores
        // 12 + 8 = 20 and a 595 x 842 one 5 + 42 = 47, so the first is chosen.
        const double d = std::fabs(s->width - paper->width) + std::fabs(s->length - paper->height);
        // On a tie within 1e-9 a plain sheet replaces a variant. Otherwise the sheet listed first
        // stays.
        const bool better = !best || d < bestDistance - 1e-9
                            || (std::fabs(d - bestDistance) <= 1e-9 && isVariant(best->name) && !isVariant(s->name));
        if (better) {
            best = s;
            bestDistance = d;
        }
    }
    if (!best)
        return kJWNotFoundErr;
    const JWStatus st = createPaperFromPPD(ppd, printer, ppdText(best->name), outPaper);
    if (st == kJWNoErr && outIsSubstitute)
        *outIsSubstitute = true;
    return st;
}

} // namespace jwpaper

// ---- the calls that take a printer ----

JWStatus JWPrinterCreatePaperInfoListForMenuPriv(JWPrinter printer, JWPaper currentPaper,
                                                 QVariantList *outList)
{
    if (!outList)
        return kJWParamErr;
    outList->clear();
    if (!printer)
        return kJWParamErr;
    ppd_file_t *ppd = JWPrinterGetPPD(printer);
    QList<JWPaper> customs;
    // The generic printer stands for any printer, so it offers the user's custom papers too.
    if (!ppd || hasCustomSizes(ppd) || JWPrinterGetID(printer) == kJWGenericPrinterID) {
        // Failing to read the user's papers costs just those entries. The printer's own sheets are
        // still listed.
        if (JWPaperCopyUserPrefs(&customs) != kJWNoErr)
            customs.clear();
    }
    const JWStatus st = createMenuList(ppd, printer, currentPaper, customs, outList);
    // These references came from JWPaperCopyUserPrefs and are given back here. The menu entries
    // hold their own, so this has to come after createMenuList.
    for (JWPaper c : std::as_const(customs))
        JWRelease(c);
    return st;
}

// The result is borrowed: it is not retained, and stays valid while the entry or a copy of it
// lives. A caller that keeps the paper longer must retain it.
JWPaper JWPaperInfoMenuItemGetPaper(const QVariantMap &menuItem)
{
    const QByteArray data = menuItem.value(kJWPaperInfoMenuItemPaperInfoKey).toByteArray();
    // A missing or foreign value has another length, and copying it would read past its end or
    // leave the pointer half filled.
    if (data.size() != int(sizeof(JWPaper)))
        return nullptr;
    JWPaper paper = nullptr;
    std::memcpy(&paper, data.constData(), sizeof(paper));
    // Only trust the pointer while the entry itself keeps that paper alive.
    const auto holder = menuItem.value(kMenuItemOwnerKey).value<JWPaperMenuHolder>();
    return holder.paper.get() == paper ? paper : nullptr;
}

JWStatus JWPrinterCreateDefaultPaper(JWPrinter printer, JWPaper *outPaper)
{
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    ppd_file_t *ppd = printer ? JWPrinterGetPPD(printer) : nullptr;
    if (ppd) {
        // Tries the marked default, then the first usable sheet, then a standard size by the
        // user's units. The marked default can fail, for instance when it is "Custom" or names a
        // sheet that ppdSheets drops.
        if (ppd_option_t *option = ppdFindOption(ppd, "PageSize")) {
            if (createPaperFromPPD(ppd, printer, ppdText(option->defchoice), outPaper) == kJWNoErr)
                return kJWNoErr;
        }
        const QList<ppd_size_t *> sheets = ppdSheets(ppd);
        if (!sheets.isEmpty() && createPaperFromPPD(ppd, printer, ppdText(sheets.first()->name), outPaper) == kJWNoErr)
            return kJWNoErr;
    }
    // Also the answer for a null printer or one without a PPD, so callers get a paper in those
    // cases as well.
    return createStandardPaper(printer, userIsMetric() ? QStringLiteral("A4") : QStringLiteral("Letter"),
                               outPaper);
}

// Tells "no" from "unknown": a PPD without custom sizes gives false with kJWNoErr, a printer
// without a PPD gives kJWNotFoundErr.
JWStatus JWPrinterHasCustomPaperSizes(JWPrinter printer, bool *outHas)
{
    if (!outHas)
        return kJWParamErr;
    *outHas = false;
    if (!printer)
        return kJWParamErr;
    ppd_file_t *ppd = JWPrinterGetPPD(printer);
    if (!ppd)
        return kJWNotFoundErr;
    *outHas = hasCustomSizes(ppd);
    return kJWNoErr;
}

JWStatus JWPrinterGetCustomPaperSizeHardwareMargins(JWPrinter printer, float *left, float *top,
                                                    float *right, float *bottom)
{
    if (!left || !top || !right || !bottom)
        return kJWParamErr;
    *left = *top = *right = *bottom = -1.0f;
    if (!printer)
        return kJWParamErr;
    ppd_file_t *ppd = JWPrinterGetPPD(printer);
    if (!ppd)
        return kJWNotFoundErr;
    // The result is ignored on purpose: on false nothing is written, so the four values stay at
    // -1. The call still returns kJWNoErr, and callers recognise absent margins by the negative
    // values.
    hardwareMargins(ppd, left, top, right, bottom);
    return kJWNoErr;
}

JWStatus JWPrinterGetCustomPaperSizeHardwareSheetSize(JWPrinter printer, float *maxWidth,
                                                      float *maxHeight, float *minWidth,
                                                      float *minHeight)
{
    if (!maxWidth || !maxHeight || !minWidth || !minHeight)
        return kJWParamErr;
    *maxWidth = *maxHeight = *minWidth = *minHeight = 0;
    if (!printer)
        return kJWParamErr;
    CustomLimits limits;
    // A printer without a PPD and one without usable custom sizes both end here, with all four
    // outputs at zero.
    if (!customLimits(JWPrinterGetPPD(printer), &limits))
        return kJWNotFoundErr;
    *maxWidth = float(limits.maxWidth);
    *maxHeight = float(limits.maxHeight);
    *minWidth = float(limits.minWidth);
    *minHeight = float(limits.minHeight);
    return kJWNoErr;
}

// Turns the ticket into a paper, lets createSuggestedPaper choose, and turns the choice back into
// a ticket. The two JWRefs release the papers on every way out, and the returned ticket is the
// caller's.
JWStatus RXBCreateSuggestedPaper(JWPrinter printer, JWTicketRef paperTicket, JWTicketRef *outSuggested,
                                 bool *outIsSubstitute)
{
    if (outIsSubstitute)
        *outIsSubstitute = false;
    if (!outSuggested)
        return kJWParamErr;
    *outSuggested = nullptr;
    if (!printer || !paperTicket)
        return kJWParamErr;
    JWRef<JWOpaquePaper> paper;
    JWStatus st = JWPaperCreateWithTicketRef(paperTicket, paper.outPtr());
    if (st != kJWNoErr)
        return st;
    JWRef<JWOpaquePaper> suggested;
    st = createSuggestedPaper(JWPrinterGetPPD(printer), printer, paper.get(), suggested.outPtr(),
                              outIsSubstitute);
    if (st != kJWNoErr)
        return st;
    return JWPaperCreateJWTicketRef(suggested.get(), outSuggested);
}

JWStatus RXBCreateSuggestedPaper(JWPrinter printer, const QVariantMap &paperDict,
                                 JWTicketRef *outSuggested, bool *outIsSubstitute)
{
    if (outIsSubstitute)
        *outIsSubstitute = false;
    if (!outSuggested)
        return kJWParamErr;
    *outSuggested = nullptr;
    JWTicketRef ticket = nullptr;
    const JWStatus st = JWTicketCreateFromDict(paperDict, kJWPaperInfoTicketType, &ticket);
    // Success without a ticket is turned into an error, so that the caller does not take a null
    // result for a suggestion.
    if (st != kJWNoErr || !ticket)
        return st != kJWNoErr ? st : kJWInvalidTicketErr;
    const JWStatus result = RXBCreateSuggestedPaper(printer, ticket, outSuggested, outIsSubstitute);
    JWTicketRelease(ticket);
    return result;
}

namespace {

// A PPD passed in takes precedence over the printer's, so a caller can match against one it has
// already opened, even with a null printer.
JWStatus matchedMediaName(JWPrinter printer, JWPaper paper, ppd_file_t *ppd, char *buf,
                          size_t bufsize, bool *outFound, bool *outTurned, bool *outCustom)
{
    if (!ppd && printer)
        ppd = JWPrinterGetPPD(printer);
    if (!ppd)
        return kJWNotFoundErr;
    const auto match = matchMediaName(ppd, paper);
    // Finding no match is not an error: the status is kJWNoErr and the buffer stays empty, so
    // callers have to look at outFound.
    if (!match)
        return kJWNoErr;
    const QByteArray name = match->name.toUtf8();
    // The name goes in whole or not at all, since a shortened keyword could name another sheet.
    // "A4" needs 3 bytes with its terminator. Too small a buffer looks like no match to the
    // caller, apart from the log line.
    if (size_t(name.size()) + 1 > bufsize) {
        qCWarning(lcJWPaper) << "media name" << match->name << "does not fit a buffer of" << bufsize << "bytes";
        return kJWNoErr;
    }
    std::memcpy(buf, name.constData(), size_t(name.size()) + 1);
    if (outFound)
        *outFound = true;
    if (outTurned)
        *outTurned = match->turned;
    if (outCustom)
        *outCustom = match->custom;
    return kJWNoErr;
}

} // namespace

JWStatus getMatchedMediaNameFromPrinter(JWPrinter printer, JWTicketRef paperTicket, ppd_file_t *ppd,
                                        char *buf, size_t bufsize, bool *outFound,
                                        bool *outTurned, bool *outCustom)
{
    // Flags and buffer are cleared ahead of the remaining checks, so every early return leaves
    // "not found" and an empty string instead of what an earlier call put there.
    for (bool *flag : {outFound, outTurned, outCustom})
        if (flag)
            *flag = false;
    if (!buf || bufsize == 0)
        return kJWParamErr;
    buf[0] = '\0';
    if (!paperTicket)
        return kJWParamErr;
    JWRef<JWOpaquePaper> paper;
    // Whatever the reason the ticket could not be read, the caller gets kJWParamErr.
    // RXBCreateSuggestedPaper passes the underlying status on instead.
    if (JWPaperCreateWithTicketRef(paperTicket, paper.outPtr()) != kJWNoErr)
        return kJWParamErr;
    return matchedMediaName(printer, paper.get(), ppd, buf, bufsize, outFound, outTurned, outCustom);
}

JWStatus getMatchedMediaNameFromPrinter(JWPrinter printer, const QVariantMap &paperDict,
                                        ppd_file_t *ppd, char *buf, size_t bufsize, bool *outFound,
                                        bool *outTurned, bool *outCustom)
{
    for (bool *flag : {outFound, outTurned, outCustom})
        if (flag)
            *flag = false;
    if (!buf || bufsize == 0)
        return kJWParamErr;
    buf[0] = '\0';
    JWRef<JWOpaquePaper> paper;
    if (JWPaperCreateWithTicketRef(paperDict, paper.outPtr()) != kJWNoErr)
        return kJWParamErr;
    return matchedMediaName(printer, paper.get(), ppd, buf, bufsize, outFound, outTurned, outCustom);
}

QString JWPaperNameFromPrinterStrings(JWPaper paper, const QVariantMap &strings)
{
    if (!paper || strings.isEmpty())
        return {};
    QString keyword;
    // A custom size has no entry among the printer's media names, so an empty result leaves the
    // naming to the caller.
    if (JWPaperGetPPDPaperName(paper, &keyword) != kJWNoErr || keyword.isEmpty()
        || keyword.startsWith(QLatin1String("Custom.")))
        return {};
    const qsizetype dot = keyword.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? keyword.left(dot) : keyword;
    const QString variant = dot > 0 ? keyword.mid(dot + 1) : QString();
    QString suffix;
    if (variant.compare(QLatin1String("Borderless"), Qt::CaseInsensitive) == 0
        || variant.compare(QLatin1String("Fullbleed"), Qt::CaseInsensitive) == 0)
        suffix = QStringLiteral(" (Borderless)");
    else if (variant.compare(QLatin1String("Transverse"), Qt::CaseInsensitive) == 0)
        suffix = QStringLiteral(" (Transverse)");
    else if (!variant.isEmpty())
        return {}; // a variant the printer's strings cannot name: the PPD's own text stands
    // The printer names its media by their PWG names; the keyword is what CUPS made of one.
    QString pwg;
    const QByteArray k = base.toUtf8();
    // libcups can work out a size from a keyword it does not list, so the record counts just when
    // its own PPD name is this keyword. Otherwise the lookup by size below decides.
    if (pwg_media_t *m = pwgMediaForPPD(k.constData()); m && m->ppd && !qstricmp(m->ppd, k.constData()))
        pwg = QString::fromUtf8(m->pwg);
    if (pwg.isEmpty()) {
        double width = 0, height = 0;
        JWPaperGetWidth(paper, &width);
        JWPaperGetHeight(paper, &height);
        pwg = pwgNameForSize(width, height);
    }
    // A "Letter" paper looks up "media.na_letter_8.5x11in". For "Letter.Borderless" the same text
    // is found, and the suffix is added to it. A blank or absent text gives an empty result,
    // without a lone suffix.
    const QString text = pwg.isEmpty() ? QString() : strings.value(QStringLiteral("media.") + pwg).toString().trimmed();
    return text.isEmpty() ? QString() : text + suffix;
}

QString RXBCreateLocalizedNameFromPPDChoiceName(JWPrinter printer, const QString &ppdPaperName)
{
    if (!printer)
        return {};
    return localizedNameFromPPDChoice(JWPrinterGetPPD(printer), ppdPaperName);
}

JWStatus JWCreatePaperInfoTicketFromPPDPaperName(ppd_file_t *ppd, const QString &ppdPaperName,
                                                 JWTicketRef *outTicket)
{
    if (!outTicket)
        return kJWParamErr;
    *outTicket = nullptr;
    JWRef<JWOpaquePaper> paper;
    // No printer is passed, so the paper behind the ticket is tied to none. A null PPD or an empty
    // name is turned away by createPaperFromPPD with kJWParamErr.
    const JWStatus st = createPaperFromPPD(ppd, nullptr, ppdPaperName, paper.outPtr());
    if (st != kJWNoErr)
        return st;
    return JWPaperCreateJWTicketRef(paper.get(), outTicket);
}
