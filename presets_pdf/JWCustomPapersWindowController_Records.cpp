// The custom paper records: units, loading from and saving to the user's store, the checks of
// values against a fixed range and against the chosen printer's PPD, names and number texts.
#include "JWCustomPapersWindowController.h"

#include "CustomPageSizeNumberFormatter.h"

#include "model/JWPaperSize.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWStore.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXBundle.h"

#include <QCoreApplication>
#include <QPointer>

#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cups/cups.h>
#include <cups/ppd.h>

// A row is a QVariantMap under these keys. Its lengths are in the unit on display, millimetres or
// inches, and become points only when a paper is made or a value is compared with a PPD.
const QString kPaperNameKey = QStringLiteral("name");
const QString kPaperWidthKey = QStringLiteral("width");
const QString kPaperHeightKey = QStringLiteral("height");
const QString kPaperTopMarginKey = QStringLiteral("topMargin");
const QString kPaperBottomMarginKey = QStringLiteral("bottomMargin");
const QString kPaperLeftMarginKey = QStringLiteral("leftMargin");
const QString kPaperRightMarginKey = QStringLiteral("rightMargin");

// Each row remembers the margins it came with (loaded, made or given by a printer), so that a
// row whose margins do not fit is reset to its own, not to another row's.
const QString kJWOriginalMarginsKey = QStringLiteral("jwOriginalMargins");

namespace {
// An inch is 72 points and 25.4 mm, so one millimetre is about 2.8346 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr double kPointsPerInch = 72.0;
// This bound applies to the number in the displayed unit, so it is a different physical length in
// millimetres than in inches.
constexpr float kLargestValue = 99999.0f;
// The least width or height of a medium, in points.
constexpr double kSmallestPoints = 1.0;
// Counted in UTF-16 code units, as QString::size() counts, so a character outside the basic plane
// uses two.
constexpr int kStoredNameLength = 128;

QString tr(const char *english)
{
    return jwGetLocalizedString(QString::fromUtf8(english));
}
} // namespace

// With metric units 210 becomes about 595.28 points; with inches 8.5 becomes 612. The result
// depends on m_usingMetrics at the time of the call, so a value must be converted under the unit
// it was entered in.
double JWCustomPapersWindowController::convertToPoints(double value) const
{
    return value * (m_usingMetrics ? kPointsPerMillimetre : kPointsPerInch);
}

double JWCustomPapersWindowController::convertFromPoints(double value) const
{
    return value / (m_usingMetrics ? kPointsPerMillimetre : kPointsPerInch);
}

// One point is 0.3528 mm, which gives 0.36; in inches it is 0.0139, which gives 0.02. Rounding to
// nearest would give 0.35 and 0.01, both less than a point.
double JWCustomPapersWindowController::smallestLength() const
{
    // Rounded up to the two fraction digits the fields show, so the bound shown is accepted.
    return std::ceil(convertFromPoints(kSmallestPoints) * 100.0) / 100.0;
}

QString JWCustomPapersWindowController::getLocalizedString(double value) const
{
    return CustomPageSizeNumberFormatter::numberText(value);
}

// Takes points and keeps the margins in the displayed unit. withOriginalMargins copies these
// members into a row, so this must run first for each new row.
void JWCustomPapersWindowController::saveOriginalMargins(float top, float left, float bottom, float right)
{
    m_origTopMarginVal = convertFromPoints(top);
    m_origLeftMarginVal = convertFromPoints(left);
    m_origBottomMarginVal = convertFromPoints(bottom);
    m_origRightMarginVal = convertFromPoints(right);
}

// ---- Loading and saving

void JWCustomPapersWindowController::releaseLoadedPapers()
{
    // Gives back the references updatePageSizeItems took. Papers and rows are cleared together
    // because savePageSizes uses an index found in m_loadedRows to read m_loadedPapers.
    for (JWPaper paper : std::as_const(m_loadedPapers))
        JWRelease(paper);
    m_loadedPapers.clear();
    m_loadedRows.clear();
}

// Rebuilds the rows from the user's stored papers and keeps each paper beside its row, so that
// savePageSizes can store an unedited row with its first, unconverted values. If the read fails or
// finds nothing, the table becomes empty.
void JWCustomPapersWindowController::updatePageSizeItems()
{
    QVariantList rows;
    QList<JWPaper> papers;
    releaseLoadedPapers();
    if (JWPaperCopyUserPrefs(&papers) == kJWNoErr && !papers.isEmpty()) {
        JWPrinter generic = nullptr;
        JWCreateGenericPrinter(&generic);
        for (JWPaper paper : std::as_const(papers)) {
            QString name;
            if (JWPaperCreateLocalizedName(paper, generic, &name) != kJWNoErr) {
                qCDebug(lcFendrelPanel, "JWPaperCreateLocalizedName failed");
                // A paper without a usable name gets neither a row nor an entry in m_loadedPapers,
                // so the two lists keep matching index for index.
                continue;
            }
            if (name.isEmpty())
                continue;
            double width = 0, height = 0;
            JWRect margins;
            JWPaperGetWidth(paper, &width);
            JWPaperGetHeight(paper, &height);
            JWPaperGetMargins(paper, &margins);
            // This sets the members that withOriginalMargins reads in the next statement; swapping
            // the two would give the row the margins of the paper before it.
            saveOriginalMargins(float(margins.top), float(margins.left), float(margins.bottom), float(margins.right));
            rows.append(withOriginalMargins(QVariantMap{{kPaperNameKey, name},
                                                        {kPaperHeightKey, convertFromPoints(height)},
                                                        {kPaperWidthKey, convertFromPoints(width)},
                                                        {kPaperTopMarginKey, convertFromPoints(margins.top)},
                                                        {kPaperBottomMarginKey, convertFromPoints(margins.bottom)},
                                                        {kPaperLeftMarginKey, convertFromPoints(margins.left)},
                                                        {kPaperRightMarginKey, convertFromPoints(margins.right)}}));
            // m_loadedPapers needs a reference of its own, since the loop after this block
            // releases every paper of the copied list, the skipped ones included.
            JWRetain(paper);
            m_loadedPapers.append(paper);
        }
        if (generic)
            JWRelease(generic);
    }
    for (JWPaper paper : std::as_const(papers))
        JWRelease(paper);
    setPaperSizes(rows);
    // Read back through paperSizes(), which drops the original margins key. savePageSizes removes
    // the same key before it compares, so an untouched row is found equal.
    m_loadedRows = paperSizes();
    if (m_printerPopup)
        m_printerPopup->setEnabled(selectedRow() >= 0);
}

// Checks the rows, makes a paper for each and replaces the stored list. False means nothing was
// handed over successfully: m_errorNum is 1 for a bad width, 2 for a bad height and 4 for margins
// too large, while m_storeFailed marks a paper that could not be made or a store that refused. A
// write that fails later is told through the callback, not the return value.
bool JWCustomPapersWindowController::savePageSizes()
{
    m_errorNum = 0;
    m_storeFailed = false;
    m_failedRow = -1;
    const int selected = selectedRow();
    if (selected >= 0) {
        const QVariantMap r = m_paperSizes.at(selected).toMap();
        const double width = r.value(kPaperWidthKey).toDouble(), height = r.value(kPaperHeightKey).toDouble();
        // Written as a negated range so that a NaN, for which every comparison is false, is
        // refused as well.
        if (!(width >= smallestLength() && width <= kLargestValue))
            m_errorNum = 1;
        else if (!(height >= smallestLength() && height <= kLargestValue))
            m_errorNum = 2;
    }
    // m_infoText is not cleared here: a message left by the PPD checks blocks saving for as long
    // as it stands.
    if (m_errorNum != 0 || !m_infoText.isEmpty())
        return false;
    for (int row = 0; row < m_paperSizes.size(); ++row) {
        const QVariantMap r = m_paperSizes.at(row).toMap();
        // All rows are tested, not just the selected one, and m_failedRow names the first that
        // fails. Margins of 10 and 10 on a width of 15 are refused; a sum equal to the dimension
        // passes. Both sides are in the displayed unit, so no conversion is needed.
        if (r.value(kPaperLeftMarginKey).toDouble() + r.value(kPaperRightMarginKey).toDouble() > r.value(kPaperWidthKey).toDouble()
            || r.value(kPaperTopMarginKey).toDouble() + r.value(kPaperBottomMarginKey).toDouble()
                   > r.value(kPaperHeightKey).toDouble()) {
            m_errorNum = 4;
            m_failedRow = row;
            return false;
        }
    }

    // Every paper is made before the store is touched; the store is then replaced in one write,
    // so a paper the library refuses, or a store that cannot be written, changes nothing.
    JWPrinter generic = genericJWPrinter();
    // Stays a null string when no row is selected, which the isNull() tests below use to leave the
    // print info's paper alone.
    const QString selectedName = selected >= 0 ? m_paperSizes.at(selected).toMap().value(kPaperNameKey).toString() : QString();
    QList<JWPaper> made;
    std::shared_ptr<JWPaperSize> selectedPaper;
    bool allMade = true;
    for (const QVariant &row : std::as_const(m_paperSizes)) {
        const QVariantMap r = row.toMap();
        const QString name = storedName(r.value(kPaperNameKey).toString());
        // A row as it was loaded stores its paper as it was: no rounding through the unit.
        QVariantMap plain = r;
        plain.remove(kJWOriginalMarginsKey);
        // The whole map is compared, name and all six lengths, so a change to any of them sends
        // the row on to be made anew.
        if (const qsizetype loaded = m_loadedRows.indexOf(plain); loaded >= 0) {
            JWPaper paper = m_loadedPapers.at(loaded);
            // Every entry of made is released once after the update. This extra reference lets
            // m_loadedPapers keep its own.
            JWRetain(paper);
            made.append(paper);
            if (!selectedPaper && !selectedName.isNull() && name == storedName(selectedName))
                selectedPaper = JWPaperSize::initWithJWPaper(paper, name, true);
            continue;
        }
        // JWRect is filled in the order top, left, bottom, right.
        const JWRect margins{convertToPoints(r.value(kPaperTopMarginKey).toDouble()),
                             convertToPoints(r.value(kPaperLeftMarginKey).toDouble()),
                             convertToPoints(r.value(kPaperBottomMarginKey).toDouble()),
                             convertToPoints(r.value(kPaperRightMarginKey).toDouble())};
        JWPaper paper = nullptr;
        if (JWPaperCreateCustom(generic, name, name, convertToPoints(r.value(kPaperWidthKey).toDouble()),
                                convertToPoints(r.value(kPaperHeightKey).toDouble()), margins, &paper)
                != kJWNoErr
            || !paper) {
            qCWarning(lcFendrelPanel, "%s: the paper \"%s\" cannot be made", HX_METHOD, qPrintable(name));
            // One refused paper ends the loop and leaves status at kJWParamErr below, so the
            // update is not called with an incomplete list.
            allMade = false;
            break;
        }
        made.append(paper);
        if (!selectedPaper && !selectedName.isNull() && name == storedName(selectedName))
            selectedPaper = JWPaperSize::initWithJWPaper(paper, name, true);
    }
    // The answer may come after the sheet is gone, so the callback holds guarded pointers instead
    // of this. The context is the window underneath or, without one, the application object, as
    // both can outlive the sheet.
    QPointer<JWCustomPapersWindowController> self(this);
    QPointer<QWidget> under = window() ? window()->parentWidget() : nullptr;
    QObject *context = under ? static_cast<QObject *>(under.data()) : QCoreApplication::instance();
    auto refused = [self, under](bool written) {
        if (written)
            return;
        // The sheet has mostly closed when the disk refuses: then the window under it tells.
        QWidget *on = self && self->window() && self->window()->isVisible() ? self->window() : under.data();
        HXAlert alert;
        alert.messageText = tr("The custom paper sizes could not be saved.");
        alert.informativeText = tr("Check that your settings folder can be written and has room. They are saved as soon as it can be done, while this application runs.");
        alert.addButtonWithTitle(tr("OK"));
        HXAlertPresenter::beginSheet(alert, on, nullptr);
    };
    // The callback shows an alert, and Qt allows widgets to be used only on the GUI thread;
    // onThreadOf is therefore given an object that lives there. The update receives the papers as
    // loaded and their replacements.
    const JWStatus status = allMade ? JWPaperUpdateUserPrefs(m_loadedPapers, made, JWStore::onThreadOf(context, refused))
                                    : kJWParamErr;
    for (JWPaper paper : std::as_const(made))
        JWRelease(paper);
    if (status != kJWNoErr) {
        qCWarning(lcFendrelPanel, "%s: the custom papers were not stored (%d)", HX_METHOD, int(status));
        m_storeFailed = true;
        return false;
    }
    // Set only after the update was accepted, so a refused save leaves the current job's paper as
    // it was.
    if (selectedPaper && m_printInfo)
        m_printInfo->setPaperSizeObject(selectedPaper);
    return m_errorNum == 0 && m_infoText.isEmpty();
}

// Works on a copy of the record and adds the margins last put in the m_orig members, in the order
// top, left, bottom, right that restoreOriginalMargins reads.
QVariantMap JWCustomPapersWindowController::withOriginalMargins(QVariantMap record) const
{
    record.insert(kJWOriginalMarginsKey, QVariantList{m_origTopMarginVal, m_origLeftMarginVal, m_origBottomMarginVal,
                                                      m_origRightMarginVal});
    return record;
}

void JWCustomPapersWindowController::restoreOriginalMargins(int row)
{
    // QList::value gives an empty variant for a row out of range, so the size test below also
    // covers a bad index; the members then keep what they held.
    const QVariantList margins = m_paperSizes.value(row).toMap().value(kJWOriginalMarginsKey).toList();
    if (margins.size() != 4)
        return;
    m_origTopMarginVal = margins.at(0).toDouble();
    m_origLeftMarginVal = margins.at(1).toDouble();
    m_origBottomMarginVal = margins.at(2).toDouble();
    m_origRightMarginVal = margins.at(3).toDouble();
}

// Callers get copies without the internal margins key. The rows in m_paperSizes keep it.
QVariantList JWCustomPapersWindowController::paperSizes() const
{
    QVariantList rows;
    for (const QVariant &row : m_paperSizes) {
        QVariantMap r = row.toMap();
        r.remove(kJWOriginalMarginsKey);
        rows.append(r);
    }
    return rows;
}

// ---- Checks

bool JWCustomPapersWindowController::isValidValue(QLineEdit *f) const
{
    // Both sides are compared as float. In inches the least length is 0.02, and 0.02 as a float is
    // slightly below 0.02 as a double, so a mixed comparison would refuse the very bound that is
    // shown.
    const float value = float(valueOf(f));
    const int tag = f ? f->property("tag").toInt() : 0;
    if (tag == kWidthTag || tag == kHeightTag)
        return value >= float(smallestLength()) && value <= kLargestValue;
    // Other fields, such as margins, have only the upper bound here; isValidMargin checks them
    // against the printer's minimum.
    return value <= kLargestValue;
}

// Accepts the value when there is no printer, no PPD or no range for custom sizes, since there is
// nothing to compare with. A refusal sets m_errorNum and m_infoText, and savePageSizes refuses
// while that text is set.
bool JWCustomPapersWindowController::isValidPageSize(QLineEdit *f, JWPrinter printer)
{
    ppd_file_t *ppd = printer ? JWPrinterGetPPD(printer) : nullptr;
    ppd_size_t minimum, maximum;
    if (!ppd || !ppdPageSizeLimits(ppd, &minimum, &maximum))
        return true;
    const int tag = f ? f->property("tag").toInt() : 0;
    if (tag != kWidthTag && tag != kHeightTag)
        return true;
    const double value = convertToPoints(valueOf(f));
    // A point of slack for the unit's rounding, but never below the least a medium is.
    const float lowest = std::max(tag == kWidthTag ? minimum.width : minimum.length, float(kSmallestPoints));
    // A minimum of 100 points lets 99 through. A minimum of 0 is first raised to 1, and the slack
    // may not take it lower again.
    const float low = std::max(lowest - 1.0f, float(kSmallestPoints));
    // A maximum of 612 points lets 613 through; the message below subtracts the point again, so it
    // states the PPD's own limit.
    const float high = (tag == kWidthTag ? maximum.width : maximum.length) + 1.0f;
    if (value >= low && value <= high)
        return true;
    m_errorNum = tag == kWidthTag ? 6 : 5;
    const QString dimension = tag == kWidthTag ? tr("width") : tr("height");
    m_infoText = fill(tr("The page size limits as defined by the PPD are a minimum %@ of %@%@. and a maximum %@ of %@%@.\n\n%@"),
                      {dimension, getLocalizedString(convertFromPoints(lowest)), unitText(), dimension,
                       getLocalizedString(convertFromPoints(high - 1.0f)), unitText(), tr("Resetting to valid value.")});
    return false;
}

// Compares one margin with the printer's hardware minimum in points. With a minimum of 18 points
// (6.35 mm), an entry of 6.2 mm is about 17.6 points, less than a point short, so the field is set
// to 6.35 and accepted. An entry of 5 mm is about 14.2 points and is refused with a message.
bool JWCustomPapersWindowController::isValidMargin(QLineEdit *f, JWPrinter printer)
{
    if (!printer || !JWPrinterGetPPD(printer))
        return true;
    float left = 0, top = 0, right = 0, bottom = 0;
    // A failed query and a left margin of -1 are both taken as no limits to check.
    if (JWPrinterGetCustomPaperSizeHardwareMargins(printer, &left, &top, &right, &bottom) != kJWNoErr || left == -1.0f)
        return true;
    const int tag = f ? f->property("tag").toInt() : 0;
    const double value = convertToPoints(valueOf(f));
    // A field with none of the four margin tags gets a minimum of 0.
    const double minimum = tag == kTopTag ? top : tag == kLeftTag ? left : tag == kRightTag ? right : tag == kBottomTag ? bottom : 0;
    if (value >= minimum)
        return true;
    if (value > minimum - 1.0) {
        setTextFieldValue(f, convertFromPoints(minimum));
        return true;
    }
    m_errorNum = 3;
    m_infoText = fill(tr("The minimum margins as defined by the PPD are:\ntop: %@%@\nleft: %@%@\nright: %@%@\nbottom: %@%@\n\n%@"),
                      {getLocalizedString(convertFromPoints(top)), unitText(), getLocalizedString(convertFromPoints(left)),
                       unitText(), getLocalizedString(convertFromPoints(right)), unitText(),
                       getLocalizedString(convertFromPoints(bottom)), unitText(), tr("Resetting to valid value.")});
    return false;
}

// ---- Names

bool JWCustomPapersWindowController::paperSizeNameExists(const QString &name) const
{
    // The comparison is exact and case-sensitive, on the full names and not on their shortened
    // stored forms.
    for (const QVariant &row : m_paperSizes)
        if (row.toMap().value(kPaperNameKey).toString() == name)
            return true;
    return false;
}

// Gives the base itself when free, else the first free numbered form: "Untitled", "Untitled 1",
// "Untitled 2". Only a null base becomes the default word; an empty one is used as it stands. The
// loop ends because the rows are finite in number.
QString JWCustomPapersWindowController::createNewPaperSizeName(const QString &base) const
{
    const QString name = base.isNull() ? tr("Untitled") : base;
    if (!paperSizeNameExists(name))
        return name;
    const QLocale locale;
    for (qlonglong n = 1;; ++n) {
        const QString candidate = name + QLatin1Char(' ') + locale.toString(n);
        if (!paperSizeNameExists(candidate))
            return candidate;
    }
}

// CUPS uses "Custom" and "Custom.WIDTHxHEIGHT" for sizes given by dimensions, so a user's name
// must not look like one. "Custom.Big" becomes "custom.Big", while "Customer" is left alone.
QString JWCustomPapersWindowController::nameAfterEditing(const QString &name)
{
    if (name == QLatin1String("Custom") || name.startsWith(QLatin1String("Custom.")))
        return QLatin1Char('c') + name.mid(1);
    return name;
}

QString JWCustomPapersWindowController::storedName(const QString &name)
{
    if (name.size() <= kStoredNameLength)
        return name;
    // The cut goes at the last character boundary within the limit: no half of a surrogate
    // pair, no accent without its letter.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // If a surrogate pair takes units 127 and 128, position 128 falls inside it; the finder steps
    // back to 127 and the whole pair is dropped.
    finder.setPosition(kStoredNameLength);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    // The finder reports -1 when it has no earlier boundary, and left() with a negative length
    // would return the whole name, hence the floor of 0.
    return name.left(std::max<qsizetype>(finder.position(), 0));
}

// Fills the outputs in points and returns 0, or -1 when no medium or no generic PPD is found. The
// outputs are usable even then: A4 or Letter, or the medium's size, with zero margins.
int32_t JWCustomPapersWindowController::getDefaultPaperSize(float *width, float *height, JWRect *margins)
{
    // A4 and US Letter as they are, not as a PPD rounds them to whole points.
    *width = m_usingMetrics ? float(210 * kPointsPerMillimetre) : 612.0f;
    *height = m_usingMetrics ? float(297 * kPointsPerMillimetre) : 792.0f;
    *margins = JWRect{};
    QString name = RXBCopyStringPrintingPref(QStringLiteral("DefaultPaperID")).toString();
    if (name.isEmpty()) {
        // The printing library's own word for the default paper of the user's language; the
        // library's bundle, when one is installed, else this one's tables.
        const QString key = QStringLiteral("DefaultPaperSize");
        const HXBundle *bundle = HXBundle::bundleWithIdentifier(QStringLiteral("com.zelto.print.framework.Tavlin"));
        const QString localized = jwGetLocalizedStringFromBundle(bundle ? bundle : FendrelBundle(), key);
        // A lookup that returns the key itself found no translation. The replacement text is no
        // paper name, so the media lookup below ends in -1 and the A4 or Letter size stays.
        name = localized == key ? QStringLiteral("Localized name for default paper.") : localized;
    }
    if (name.isEmpty())
        return -1;
    // Looks up a PPD-style name such as "A4" or "Letter". The result belongs to CUPS and is not
    // freed here.
    pwg_media_t *media = pwgMediaForLegacy(name.left(1024).toUtf8().constData());
    if (!media || !media->ppd)
        return -1;
    // The medium's own size (hundredths of millimetres), which a PPD rounds to points; the
    // generic printer's PPD gives its margins.
    *width = float(media->width * kPointsPerInch / 2540.0);
    *height = float(media->length * kPointsPerInch / 2540.0);
    JWPrinter generic = genericJWPrinter();
    ppd_file_t *ppd = generic ? JWPrinterGetPPD(generic) : nullptr;
    if (!ppd)
        return -1;
    if (ppd_size_t *size = ppdPageSize(ppd, media->ppd)) {
        // A PPD gives the printable area as positions from the lower left corner, so top and right
        // must be subtracted from the size. On Letter, a top edge at 774 of 792 points is a margin
        // of 18; left and bottom are margins already. A size unknown to the PPD leaves all four at
        // zero.
        margins->top = size->length - size->top;
        margins->left = size->left;
        margins->bottom = size->bottom;
        margins->right = size->width - size->right;
    }
    return 0;
}

double JWCustomPapersWindowController::lengthInUnit(float points) const
{
    // The two fraction digits the fields show: a paper of 210 mm starts as 210, not 209.99998.
    return std::round(convertFromPoints(points) * 100.0) / 100.0;
}
