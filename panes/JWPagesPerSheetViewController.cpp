/*
 * Binds the pages-on-a-sheet pop-up to the row and column counts and the booklet style of the
 * print info. A user's choice goes through changePagesPerSheetPopup, which writes the style and
 * the counts; a change of an observed key comes back through observeValueForKeyPath to doUpdate,
 * which picks the item from the stored values. Both directions rely on the same positions: 0 to 5
 * for plain layouts, 6 for the separator, 7 for the booklet. canDoBooklet decides whether the last
 * two are in the menu.
 */
#include "JWPagesPerSheetViewController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXPrintInfo.h"

// Indexed by pop-up position, so the order must match the menu. Position 3 is {3, 2}: three
// columns by two rows, six pages. Position 6 is the separator and only fills the gap; position 7
// gives a booklet its two pages side by side.
const JWPagesPerSheetEntry kJWPagesPerSheetRowsColumns[8] = {
    {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 4}, {1, 1}, {2, 1},
};

namespace {
// Holds only while the menu has six plain items before the separator that doUpdate adds.
constexpr int kBookletPosition = 7;
const QString kLayoutRowsKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutRows");
const QString kLayoutColumnsKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutColumns");
const QString kBookletTypeKey = QStringLiteral("BookletType");

// Without a printer, or with one that has no booklet support of its own, the plain booklet style
// is used.
int32_t bookletStyleFor(const std::shared_ptr<HXPrinterWrapper> &printer)
{
    return printer && printer->supportsBooklet() ? kJWBookletOnBookletPrinter : kJWBooklet;
}
} // namespace

JWPagesPerSheetViewController::JWPagesPerSheetViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("pagesPerSheetPopUpButton"), &m_pagesPerSheetPopUpButton);
    bindOutlet(QStringLiteral("pagesPerSheetTextView"), &m_pagesPerSheetTextView);
}

void JWPagesPerSheetViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_pagesPerSheetPopUpButton)
        connect(m_pagesPerSheetPopUpButton, &JWPopUpButton::itemChosen, this,
                [this] { changePagesPerSheetPopup(m_pagesPerSheetPopUpButton); });
}

QStringList JWPagesPerSheetViewController::observedKeys() const
{
    return {QStringLiteral("nUpRowsColumns"), QStringLiteral("numNUpRows"), QStringLiteral("numNUpColumns"),
            QStringLiteral("bookletStyle"), QStringLiteral("currentPrinter")};
}

bool JWPagesPerSheetViewController::canDoBooklet()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer && printer->isWiskel() && printer->canDuplex();
}

void JWPagesPerSheetViewController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (info && key == QStringLiteral("currentPrinter") && info->bookletStyle() != kJWBookletOff) {
        // Booklets need a printer that can print them; the style follows what the new one binds.
        info->setBookletStyle(canDoBooklet() ? bookletStyleFor(info->currentPrinter()) : kJWBookletOff);
    }
    doUpdate();
}

void JWPagesPerSheetViewController::changePagesPerSheetPopup(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_pagesPerSheetPopUpButton)
        return;
    const int position = m_pagesPerSheetPopUpButton->indexOfSelectedItem();
    // No selection gives a negative index; the upper bound keeps the table lookup below inside its
    // eight entries.
    if (position < 0 || position > kBookletPosition)
        return;
    info->setBookletStyle(position == kBookletPosition ? bookletStyleFor(info->currentPrinter()) : kJWBookletOff);
    const JWPagesPerSheetEntry &e = kJWPagesPerSheetRowsColumns[position];
    // The table stores columns first and the print info takes rows first, so position 3 is written
    // as two rows, three columns.
    info->setNUpRowsColumns({e.rows, e.columns});
}

void JWPagesPerSheetViewController::doUpdate()
{
    const auto info = printInfo();
    JWPopUpButton *popUp = m_pagesPerSheetPopUpButton;
    if (!info || !popUp)
        return;
    // Titles that are plain numbers are rewritten in the user's digits; a title that does not
    // parse, such as the booklet wording, keeps its text.
    for (QAction *item : popUp->itemArray()) {
        bool ok = false;
        const qlonglong n = item->text().toLongLong(&ok);
        if (ok && n != 0)
            item->setText(LocalizedInteger(n));
    }
    const bool booklet = canDoBooklet();
    if (booklet && !m_bookletMenuItem) {
        popUp->addSeparatorItem();
        m_bookletMenuItem = popUp->addItemWithTitle(text(QStringLiteral("Print As Booklet")));
    } else if (!booklet && m_bookletMenuItem) {
        // The booklet item goes first, which leaves its separator as the last item for the next
        // call to remove.
        popUp->removeItemAtIndex(popUp->indexOfItem(m_bookletMenuItem));
        popUp->removeItemAtIndex(popUp->numberOfItems() - 1);
        m_bookletMenuItem = nullptr;
    }
    int position = 0;
    // Only the product counts, so 2 by 3 and 3 by 2 both select position 3. A product with no
    // case, such as 8, shows as position 0.
    switch (info->numNUpRows() * info->numNUpColumns()) {
    // Two pages can mean a plain layout or a booklet; the booklet position is used only when its
    // item is in the menu.
    case 2: position = info->bookletStyle() != kJWBookletOff && booklet ? kBookletPosition : 1; break;
    case 4: position = 2; break;
    case 6: position = 3; break;
    case 9: position = 4; break;
    case 16: position = 5; break;
    default: position = 0; break;
    }
    popUp->selectItemAtIndex(position);
    if (m_pagesPerSheetTextView)
        m_pagesPerSheetTextView->setText(popUp->titleOfSelectedItem());
}

// The page-count wording, reworded by the application's own table when it has the text.
QString JWPagesPerSheetViewController::pagesText(int64_t pages) const
{
    const QString systemFormat = text(QStringLiteral("NUP_PAGES"));
    const HXBundle *main = HXBundle::mainBundle();
    // The translated wording itself is the key into the application's table.
    const QString appFormat = main ? main->localizedString(systemFormat) : systemFormat;
    // An application text without the number's placeholder could not show the count, so it is
    // passed over.
    const QString format = appFormat.contains(QStringLiteral("%ld")) ? appFormat : systemFormat;
    return QString(format).replace(QStringLiteral("%ld"), LocalizedInteger(pages));
}

QString JWPagesPerSheetViewController::summary()
{
    const auto info = printInfo();
    if (!info)
        return QString();
    // A booklet also has two pages a side, so it is tested before the count is worded.
    if (info->bookletStyle() != kJWBookletOff)
        return text(QStringLiteral("Print As Booklet"));
    return pagesText(info->numNUpRows() * info->numNUpColumns());
}

QString JWPagesPerSheetViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    QString line;
    // Both counts are needed for a product: 3 columns and 2 rows read as 6 pages, one alone adds
    // nothing.
    if (preset.contains(kLayoutRowsKey) && preset.contains(kLayoutColumnsKey))
        line = pagesText(preset.value(kLayoutRowsKey).toLongLong() * preset.value(kLayoutColumnsKey).toLongLong());
    // Only a booklet that is on describes the preset as one.
    if (preset.value(kBookletTypeKey).toLongLong() != kJWBookletOff)
        JWAppendToSummaryString(text(QStringLiteral("Print As Booklet")), line);
    return line.isEmpty() ? QString() : line;
}
