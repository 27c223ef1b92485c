/*
 * Turns the page choice of a print panel (all pages, from-to, selection, custom list) into the
 * print info's page ranges and back. User actions write the print info; the pageRanges observation
 * then calls updatePageRangeSelection, which sets buttons and fields from the stored ranges. A
 * change of pageCount goes through pageCountDidChange, which adjusts a single range to the new
 * length. Ranges are stored as a zero-based location and a length, while fields and summaries show
 * pages counted from 1. shouldAllowPrint checks the from-to fields again before printing.
 */
#include "JWPageRangeViewController.h"

#include "JWPrintPanelController.h"
#include "JWStandardOptionsSectionFields.h"

#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWSession.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <limits>

const QString kJWPrintSelectionTitleKey = QStringLiteral("com.zelto.printSelection.title");
// Print settings key under which summaryForRange stores its text.
const QString kJWPageRangeSettingsKey = QStringLiteral("com.zelto.print.pageRange");

namespace {

// Length of a range that runs to the end of a document whose page count is not known;
// pageCountDidChange replaces it with the real count.
constexpr int64_t kAllPagesLength = 0x7FFFFFFF;
constexpr int64_t kMaxStartPage = 999999;
const QString kPDFViewerIdentifier = QStringLiteral("com.zelto.Lumard");
// The all-pages format used when neither string table gives one with a single number in it.
const QString kDefaultAllPagesFormat = QStringLiteral("All %ld");

// The printf-style conversions a string-table format may use for its one number.
const QRegularExpression &placeholderPattern()
{
    // Accepts forms such as %@, %d, %ld and the positional %1$@, but not %s or %f, nor flags and
    // widths such as %05d. Static, so the expression is built once.
    static const QRegularExpression re(QStringLiteral("%(?:\\d+\\$)?(?:@|(?:hh|h|ll|l|q|z|t|j)?[diouxX])"));
    return re;
}

// Whether format holds exactly one number placeholder and no other conversion ("%%" aside).
bool hasOnePlaceholder(const QString &format)
{
    // Escaped percent signs are removed first, so "%%d" does not count as a placeholder. The count
    // of remaining percent signs catches conversions the pattern does not know: "%d of %s" has one
    // match but two signs and is rejected.
    QString rest = format;
    rest.remove(QStringLiteral("%%"));
    int placeholders = 0;
    for (auto it = placeholderPattern().globalMatch(rest); it.hasNext(); it.next())
        ++placeholders;
    return placeholders == 1 && rest.count(u'%') == 1;
}

QString fillPlaceholder(const QString &format, const QString &value)
{
    QString out = format;
    // The escaped signs are parked as a control character while the value goes in; otherwise the
    // second sign of "%%d" would be taken for the start of a placeholder. With 5, "%%d %d" becomes
    // "%d 5".
    out.replace(QStringLiteral("%%"), QStringLiteral("\x01"));
    out.replace(placeholderPattern(), value);
    out.replace(QStringLiteral("\x01"), QStringLiteral("%"));
    return out;
}

QString fill(const QString &englishFormat, const QString &value)
{
    return jwGetLocalizedString(englishFormat).replace(QStringLiteral("%@"), value);
}

// "%@-%@" with the first and the last page of the range, or the one page of a range of one.
// a + b, held at the limits of 64 bits rather than overflowing (ranges may come from anywhere).
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // A sum can only overflow when both operands have the same sign, so the sign of b tells which
    // limit to return.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Converts a zero-based range to page numbers: {2, 3} gives 2 + 1 = 3 and 2 + 3 = 5, so "3-5" with
// the English format, and {6, 1} gives "7".
QString rangePiece(const HXRange &range)
{
    if (range.length == 1)
        return LocalizedInteger(saturatingAdd(range.location, 1));
    QString text = jwGetLocalizedString(QStringLiteral("%@-%@"));
    for (const int64_t page : {saturatingAdd(range.location, 1), saturatingAdd(range.location, range.length)}) {
        const qsizetype at = text.indexOf(QStringLiteral("%@"));
        if (at >= 0)
            text.replace(at, 2, LocalizedInteger(page));
    }
    return text;
}

} // namespace

JWPageRangeViewController::JWPageRangeViewController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("allPagesRadioButton"), &m_allPagesRadioButton);
    bindOutlet(QStringLiteral("startEndPageRadioButton"), &m_startEndPageRadioButton);
    bindOutlet(QStringLiteral("selectionOnlyRadioButton"), &m_selectionOnlyRadioButton);
    bindOutlet(QStringLiteral("customRangeRadioButton"), &m_customRangeRadioButton);
    bindOutlet(QStringLiteral("startPageTextField"), &m_startPageTextField);
    bindOutlet(QStringLiteral("endPageTextField"), &m_endPageTextField);
    bindOutlet(QStringLiteral("customRangeTextField"), &m_customRangeTextField);
    bindOutlet(QStringLiteral("customRangeExplanatoryTextField"), &m_customRangeExplanatoryTextField);
    bindOutlet(QStringLiteral("toLabel"), &m_toLabel);
}

JWPageRangeViewController::JWPageRangeViewController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : JWPageRangeViewController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWPageRangeViewController::~JWPageRangeViewController()
{
    // The callbacks reach into this class's members, which go before QObject clears the QPointer
    // that guards them; the observations therefore end first.
    clearObservations();
}

void JWPageRangeViewController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    JWLocalizeInterfaceTexts(viewIfLoaded());
    for (QAbstractButton *radio : {m_allPagesRadioButton.data(), m_startEndPageRadioButton.data(),
                                   m_selectionOnlyRadioButton.data(), m_customRangeRadioButton.data()}) {
        if (radio)
            connect(radio, &QAbstractButton::clicked, this, [this, radio] { pageRangeButtonSelected(radio); });
    }
    for (QLineEdit *field : {m_startPageTextField.data(), m_endPageTextField.data()}) {
        if (!field)
            continue;
        // textEdited is emitted for typing but not for setText, so fields filled from the print
        // info do not switch the choice to from-to. editingFinished comes on Return or when the
        // field loses focus, and triggers the range check.
        connect(field, &QLineEdit::textEdited, this, &JWPageRangeViewController::selectFromtToRangeItem);
        connect(field, &QLineEdit::editingFinished, this,
                field == m_startPageTextField ? &JWPageRangeViewController::startPageDidEndEditing
                                              : &JWPageRangeViewController::endPageDidEndEditing);
    }
}

bool JWPageRangeViewController::showingThumbnailPreview()
{
    JWPrintPanelController *panel = JWPrintPanelControllerOf(this);
    return panel && panel->showingThumbnailPreview();
}

void JWPageRangeViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    view();
    QPointer<JWPageRangeViewController> self(this);
    keepObservation(printInfo->observe(QStringLiteral("pageRanges"), [self] {
        if (self)
            self->updatePageRangeSelection();
    }));
    keepObservation(printInfo->observe(QStringLiteral("pageCount"), [self] {
        if (self)
            self->pageCountDidChange();
    }));

    m_hasPrintSelectionOnlyChoice = printInfo->panelOptionFlags() & kJWPanelOptionSelection;
    if (m_hasPrintSelectionOnlyChoice) {
        QVariant title;
        const bool read = JWSessionGetDataFromSession(printInfo->JWPrintSession(), kJWPrintSelectionTitleKey, &title) == kJWNoErr;
        const HXBundle *main = HXBundle::mainBundle();
        const bool pdfViewer = main && main->bundleIdentifier() == kPDFViewerIdentifier;
        QString text = title.toString();
        // The session title is used when it was read, is not empty and the application is not the
        // viewer identified above; otherwise the button reads "Selection in" followed by the
        // application's display name.
        if (!read || text.isEmpty() || pdfViewer)
            text = fill(QStringLiteral("Selection in %@"), QGuiApplication::applicationDisplayName());
        if (m_selectionOnlyRadioButton)
            m_selectionOnlyRadioButton->setText(text);
    } else if (m_selectionOnlyRadioButton) {
        // The widget is deleted rather than hidden. Later code relies on the outlet reading as
        // null afterwards, so the null tests on these outlets must stay.
        delete m_selectionOnlyRadioButton.data();
    }

    if (!showingThumbnailPreview()) {
        for (QWidget *w : {static_cast<QWidget *>(m_customRangeRadioButton.data()),
                           static_cast<QWidget *>(m_customRangeTextField.data()),
                           static_cast<QWidget *>(m_customRangeExplanatoryTextField.data())})
            delete w;
    }
    pageCountDidChange();
    updatePageRangeSelection();
}

void JWPageRangeViewController::updatePageRangeSelection()
{
    const auto info = printInfo();
    if (!info)
        return;
    if (m_allPagesRadioButton)
        m_allPagesRadioButton->setText(summaryForNumPages());
    if (info->isSelectionOnly()) {
        JWSetRadioState(m_selectionOnlyRadioButton, true);
        if (m_customRangeTextField)
            m_customRangeTextField->clear();
        return;
    }
    const QList<HXRange> ranges = info->pageRanges();
    if (ranges.size() != 1) {
        // Both an empty list and one of several ranges count as a custom choice. The list is
        // remembered so that pageRangeButtonSelected can bring it back when the user returns to
        // the custom button.
        m_lastMultiPageRange = ranges;
        const QString text = summaryForRange(ranges);
        if (m_customRangeTextField)
            m_customRangeTextField->setText(text);
        JWSetRadioState(m_customRangeRadioButton, true);
        return;
    }
    const HXRange range = ranges.first();
    // A single range while the custom choice is on and no list was ever shown switches nothing.
    const bool v = !(isOn(m_customRangeRadioButton) && !m_lastMultiPageRange);
    // A range as long as the document means all pages, unless from-to is already on: typing 1 to
    // 10 in a 10-page document must not jump to the other button.
    if (range.length == info->pageCount() && !isOn(m_startEndPageRadioButton)) {
        JWSetRadioState(m_allPagesRadioButton, v);
        // From and To show the whole document, where the user starts narrowing it.
        const int64_t count = info->pageCount();
        // An unknown or empty count would put a meaningless number into the To field, so the
        // fields are left alone then.
        if (count > 0 && count < kAllPagesLength) {
            if (m_startPageTextField)
                m_startPageTextField->setText(LocalizedInteger(1));
            if (m_endPageTextField)
                m_endPageTextField->setText(LocalizedInteger(count));
        }
    } else {
        JWSetRadioState(m_startEndPageRadioButton, v);
        if (m_startPageTextField)
            m_startPageTextField->setText(LocalizedInteger(range.location + 1));
        if (m_endPageTextField)
            m_endPageTextField->setText(LocalizedInteger(range.location + range.length));
    }
    if (m_customRangeTextField)
        m_customRangeTextField->clear();
}

// Keeps a single range in step with a document that grew or shrank: a range that reached the
// old last page follows the new one, and one past the new end is cut back to it.
void JWPageRangeViewController::pageCountDidChange()
{
    const auto info = printInfo();
    // m_pageCount holds the count the ranges were last adjusted to, and zero means none yet. A
    // call with the same count does nothing.
    if (!info || m_pageCount == info->pageCount())
        return;
    const int64_t newCount = info->pageCount();
    const bool firstFollow = m_pageCount == 0;
    const int64_t oldCount = firstFollow ? newCount : m_pageCount;
    m_pageCount = newCount;

    const QList<HXRange> ranges = info->pageRanges();
    if (ranges.size() != 1) {
        // A list the print info kept from an earlier run of the panel is the user's: only a
        // document that really changed its length drops it.
        if (!firstFollow)
            info->setPageRanges({HXRange{0, newCount}});
        return;
    }
    const HXRange range = ranges.first();
    const int64_t e = range.location + range.length;
    if (range.location == 0 && e == oldCount && oldCount == newCount)
        return;
    // start and end are page numbers from 1, end included. Growing from 10 to 15 pages, {0, 10}
    // has e = 10 and becomes 1 to 15. Shrinking from 10 to 4, {2, 3} has e = 5, above 4, and
    // becomes 3 to 4; {7, 2} has start 8, which is cut to 4, giving page 4 alone.
    int64_t start = range.location + 1;
    int64_t end = (range.length == kAllPagesLength || e == oldCount) ? newCount : e;
    if (e == 0 || e > newCount)
        end = newCount;
    if (start >= newCount) {
        start = newCount;
        if (m_startPageTextField)
            m_startPageTextField->setText(LocalizedInteger(start));
    }
    if (start == 1 && end == 1 && m_endPageTextField)
        m_endPageTextField->setText(LocalizedInteger(1));
    setPageRangeWithStartPage(start, end);
}

// Takes page numbers from 1 with the end included: 3 and 5 give {2, 3}. A start below 1 is raised
// to 1, so 0 and 5 give {0, 5}, and an end before the start gives length 0 rather than a negative
// one.
void JWPageRangeViewController::setPageRangeWithStartPage(int64_t startPage, int64_t endPage)
{
    const auto info = printInfo();
    if (!info)
        return;
    const int64_t start = std::max<int64_t>(startPage, 1);
    const int64_t length = std::max<int64_t>(endPage - start + 1, 0);
    info->setPageRanges({HXRange{start - 1, length}});
}

void JWPageRangeViewController::pageRangeButtonSelected(QObject *sender)
{
    const auto info = printInfo();
    if (!info)
        return;
    QAbstractButton *selection = m_selectionOnlyRadioButton;
    const bool senderIsSelection = selection && sender == selection;
    // The flag becomes true when the selection button was clicked and is on, and false when
    // another button was clicked and the selection button is off. It is written before the page
    // ranges, because updatePageRangeSelection reads it first when the range change reaches it.
    if ((senderIsSelection && selection->isChecked()) || (!senderIsSelection && !isOn(selection))) {
        if (info->isSelectionOnly() != senderIsSelection) {
            info->setSelectionOnly(senderIsSelection);
            HXNotificationCenter::defaultCenter().postNotification(kHXPrintInfoDidChangeNotification, nullptr);
        }
    }

    if (sender == m_allPagesRadioButton || senderIsSelection) {
        // A document that does not know its page count (a negative count) prints all its pages.
        const int64_t count = info->pageCount();
        info->setPageRanges({HXRange{0, count >= 0 ? count : kAllPagesLength}});
    } else if (sender == m_customRangeRadioButton) {
        if (m_lastMultiPageRange)
            info->setPageRanges(*m_lastMultiPageRange);
    } else if (sender == m_startEndPageRadioButton) {
        setPageRangeWithStartPage(m_startPageTextField ? JWFieldIntegerValue(m_startPageTextField->text()) : 1,
                                  m_endPageTextField ? JWFieldIntegerValue(m_endPageTextField->text()) : 1);
    }
    // Selection-only changes are not announced by the print info: show them now.
    updatePageRangeSelection();

    const bool editing = (m_startPageTextField && m_startPageTextField->hasFocus()) ||
                         (m_endPageTextField && m_endPageTextField->hasFocus());
    if (sender == m_startEndPageRadioButton) {
        if (!editing && m_startPageTextField)
            m_startPageTextField->setFocus(Qt::OtherFocusReason);
    } else if (editing) {
        // Leaving the fields here must not run their end-of-editing checks.
        for (QLineEdit *field : {m_startPageTextField.data(), m_endPageTextField.data()}) {
            if (field && field->hasFocus()) {
                const QSignalBlocker block(field);
                field->clearFocus();
            }
        }
    }
}

void JWPageRangeViewController::selectFromtToRangeItem()
{
    JWSetRadioState(m_startEndPageRadioButton, true);
}

void JWPageRangeViewController::startPageDidEndEditing()
{
    validateStartPage(false);
}

void JWPageRangeViewController::endPageDidEndEditing()
{
    validateEndPage();
}

// alertMode tells a print request from the end of editing. With From 7 and To 3, leaving the field
// quietly raises To to 7, while shouldAllowPrint passes true and gets an alert and a refusal. An
// empty From becomes 1 and an empty To counts as the last page. Without a print info or one of the
// fields there is nothing to check, and the result is true.
bool JWPageRangeViewController::validateStartPage(bool alertMode)
{
    const auto info = printInfo();
    if (!info || !m_startPageTextField || !m_endPageTextField)
        return true;
    const int64_t pageCount = info->pageCount();
    int64_t start = JWFieldIntegerValue(m_startPageTextField->text());
    int64_t end = JWFieldIntegerValue(m_endPageTextField->text());
    if (m_endPageTextField->text().isEmpty())
        end = pageCount;
    bool valid = true;
    // The handlers passed to the alert capture guarded pointers, so they do nothing if the fields
    // are gone by the time they run.
    QPointer<QLineEdit> from = m_startPageTextField, to = m_endPageTextField;
    if (m_startPageTextField->text().isEmpty()) {
        start = 1;
        m_startPageTextField->setText(LocalizedInteger(1));
    } else if (start <= kMaxStartPage && start <= pageCount) {
        if (start > end) {
            if (!alertMode) {
                end = start;
                m_endPageTextField->setText(LocalizedInteger(end));
            } else {
                valid = false;
                showOutOfRangeAlert(QStringLiteral("The value in the \"to\" field is out of range."), [to, start] {
                    if (to)
                        to->setText(LocalizedInteger(start));
                });
            }
        }
    } else {
        valid = false;
        showOutOfRangeAlert(QStringLiteral("The value in the \"From\" field is out of range."), [from] {
            if (!from)
                return;
            from->setText(LocalizedInteger(1));
            from->selectAll();
        });
    }
    // A refused run writes nothing: the range would feed the uncorrected values back into the
    // fields, and the alert's correction and the next check set the range right.
    if (valid && isOn(m_startEndPageRadioButton))
        setPageRangeWithStartPage(start, end);
    return valid;
}

// Unlike leaving From, leaving To does not move the other field. In a 10-page document with From
// 4, a To of 2 raises an alert that puts 4 into To, and a To of 12 one that puts 10. An empty To
// stands for the last page.
bool JWPageRangeViewController::validateEndPage()
{
    const auto info = printInfo();
    if (!info || !m_startPageTextField || !m_endPageTextField)
        return true;
    const int64_t pageCount = info->pageCount();
    const int64_t start = JWFieldIntegerValue(m_startPageTextField->text());
    int64_t end = JWFieldIntegerValue(m_endPageTextField->text());
    bool valid = true;
    QPointer<QLineEdit> to = m_endPageTextField;
    const QString message = QStringLiteral("The value in the \"to\" field is out of range.");
    if (m_endPageTextField->text().isEmpty()) {
        end = pageCount;
    } else if (end <= pageCount) {
        if (start > end) {
            valid = false;
            showOutOfRangeAlert(message, [to, start] {
                if (!to)
                    return;
                to->setText(LocalizedInteger(start));
                to->selectAll();
            });
        }
    } else {
        valid = false;
        showOutOfRangeAlert(message, [to, pageCount] {
            if (!to)
                return;
            to->setText(LocalizedInteger(pageCount));
            to->selectAll();
        });
    }
    if (valid && isOn(m_startEndPageRadioButton))
        setPageRangeWithStartPage(start, end);
    return valid;
}

bool JWPageRangeViewController::shouldAllowPrint()
{
    const auto info = printInfo();
    if (!info)
        return true;
    if (isOn(m_allPagesRadioButton)) {
        setPageRangeWithStartPage(1, info->pageCount());
        return true;
    }
    // The && skips the second check after a first failure, so the user gets one alert at a time.
    // The custom and selection choices pass without a check.
    if (isOn(m_startEndPageRadioButton))
        return validateStartPage(true) && validateEndPage();
    return true;
}

QString JWPageRangeViewController::allPagesSummary(int64_t pageCount)
{
    const QString systemFormat = jwGetLocalizedString(QStringLiteral("PAGE_RANGE_SUMMARY"));
    const HXBundle *main = HXBundle::mainBundle();
    const QString appFormat = main ? main->localizedString(systemFormat) : systemFormat;
    // The application's table may hold anything under that key: fill it only when it has the
    // one number the text needs, otherwise fall back to the system's own format.
    QString format = kDefaultAllPagesFormat;
    if (hasOnePlaceholder(appFormat))
        format = appFormat;
    else if (hasOnePlaceholder(systemFormat))
        format = systemFormat;
    return fillPlaceholder(format, LocalizedInteger(pageCount));
}

// The result is stored in the print settings as well as returned, so a call has a side effect even
// when the text is wanted just for a label.
QString JWPageRangeViewController::summaryForRange(const QList<HXRange> &ranges)
{
    const auto info = printInfo();
    if (!info)
        return QString();
    const int64_t pageCount = info->pageCount();
    QString result;
    if (info->isSelectionOnly()) {
        result = QStringLiteral("");
    } else if (ranges.size() == 1 && (ranges.first().length == pageCount || ranges.first().length == kAllPagesLength)) {
        result = allPagesSummary(pageCount);
    } else if (ranges.isEmpty()) {
        result = jwGetLocalizedString(QStringLiteral("No Pages Selected"));
    } else if (ranges.size() == 1) {
        const HXRange r = ranges.first();
        result = fill(r.length == 1 ? QStringLiteral("Page %@") : QStringLiteral("Pages %@"), rangePiece(r));
    } else {
        QString joined;
        int64_t total = 0;
        for (const HXRange &r : ranges) {
            JWAppendToSummaryString(rangePiece(r), joined);
            // The total decides between singular and plural wording. Ranges {0, 3} and {4, 1} give
            // the pieces "1-3" and "5" and a total of 4, hence the plural.
            total = saturatingAdd(total, r.length);
        }
        result = fill(total == 1 ? QStringLiteral("Page %@") : QStringLiteral("Pages %@"), joined);
    }
    info->setValueInPrintSettings(result, kJWPageRangeSettingsKey);
    return result;
}

QString JWPageRangeViewController::summaryForNumPages()
{
    const auto info = printInfo();
    if (!info)
        return QString();
    const int64_t pageCount = info->pageCount();
    // These cases go straight to the all-pages text with the number 1. In selection-only mode
    // summaryForRange would return an empty text and leave the all-pages button without a title.
    if (pageCount == 1 || pageCount == kAllPagesLength || info->isSelectionOnly())
        return allPagesSummary(1);
    return summaryForRange({HXRange{0, pageCount}});
}
