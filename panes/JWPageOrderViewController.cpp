/*
 * Keeps a sheet-order pop-up in step with the print info's page order and words it from the
 * printer's PPD. A user's choice runs changePageOrder, which just sets the value on the print
 * info; the observation of "pageOrder" then leads to doUpdate, which selects the item and copies
 * its title into the label. A new printer goes through updatePageOrderMenu, which may retitle
 * items first. Item positions are used as page-order values, so the menu's order must match the
 * kJWPageOrder constants.
 */
#include "JWPageOrderViewController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXPrintInfo.h"

#include <QStringDecoder>
#include <cups/ppd.h>
#include <optional>

namespace {
const QString kOutputOrderKey = QStringLiteral("OutputOrder");

// A PPD text in the PPD's encoding; none when it does not decode.
std::optional<QString> decodePPDText(const char *text, uint64_t encoding)
{
    if (!text)
        return std::nullopt;
    // UTF-8 also serves for every encoding value the switch does not list.
    const char *name = "UTF-8";
    switch (encoding) {
    case kJWTextEncodingISOLatin1: name = "ISO-8859-1"; break;
    case kJWTextEncodingWindowsCP1252: name = "windows-1252"; break;
    case kJWTextEncodingShiftJIS: name = "Shift_JIS"; break;
    case kJWTextEncodingMacRoman: name = "macintosh"; break;
    default: break;
    }
    QStringDecoder decoder(name);
    // Which encodings Qt can decode beyond its built-in ones depends on how it was built, so a
    // name such as Shift_JIS may give an invalid decoder.
    if (!decoder.isValid()) {
        // Only the Latin-1 family has a stand-in here: its bytes are all characters.
        if (encoding != kJWTextEncodingISOLatin1 && encoding != kJWTextEncodingWindowsCP1252)
            return std::nullopt;
        // fromLatin1 maps each byte to the code point of the same number, 0xE9 to é for example,
        // so it cannot fail.
        return QString::fromLatin1(text);
    }
    const QString decoded = decoder(QByteArray(text));
    // The error flag is set by the conversion, so it is read only after the text has been decoded
    // into a QString.
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}
} // namespace

JWPageOrderViewController::JWPageOrderViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("pageOrderPopUpButton"), &m_pageOrderPopUpButton);
    bindOutlet(QStringLiteral("pagesOrderTextView"), &m_pagesOrderTextView);
}

void JWPageOrderViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (m_pageOrderPopUpButton)
        connect(m_pageOrderPopUpButton, &JWPopUpButton::itemChosen, this,
                [this] { changePageOrder(m_pageOrderPopUpButton); });
}

// The printer the row opens on gives its words at once, not only a later change of printer.
void JWPageOrderViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    // The base has already run doUpdate through rebuild, but with the old titles. This call may
    // change them and then refreshes the label. With a null print info it returns early and
    // changes nothing.
    updatePageOrderMenu();
}

void JWPageOrderViewController::observeValueForKeyPath(const QString &key)
{
    if (key == QStringLiteral("currentPrinter"))
        updatePageOrderMenu();
    else
        doUpdate();
}

ppd_choice_t *JWPageOrderViewController::getOutputOrderChoice(const char *choice)
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    const auto ppd = printer ? printer->ppdWrapper() : nullptr;
    if (!ppd)
        return nullptr;
    ppd_option_t *option = ppd->findOption("OutputOrder");
    return option ? ppd->findOptionChoice(option, choice) : nullptr;
}

void JWPageOrderViewController::updatePageOrderMenu()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    const auto ppd = printer ? printer->ppdWrapper() : nullptr;
    // Without a PPD the titles and the selection stay as they are, and doUpdate is not run.
    if (!ppd || !m_pageOrderPopUpButton)
        return;
    // Pairs each item's position with its PPD keyword. The automatic item has no entry, so it
    // keeps its own wording.
    const struct {
        int position;
        const char *choice;
    } items[] = {{kJWPageOrderNormal, "Normal"}, {kJWPageOrderReverse, "Reverse"}};
    for (const auto &item : items) {
        ppd_choice_t *choice = getOutputOrderChoice(item.choice);
        QAction *menuItem = m_pageOrderPopUpButton->itemAtIndex(item.position);
        if (!choice || !menuItem)
            continue;
        // A text that is missing, empty or does not decode is passed over, so an item is never
        // left blank.
        if (const auto title = decodePPDText(choice->text, ppd->ppdEncoding()); title && !title->isEmpty())
            menuItem->setText(*title);
    }
    // The label holds a copy of the selected title, which would be out of date after a retitling.
    doUpdate();
}

void JWPageOrderViewController::changePageOrder(QObject *)
{
    const auto info = printInfo();
    // A missing pop-up gives -1, which is meant to fail the range test below like any position
    // outside the three orders.
    const int position = m_pageOrderPopUpButton ? m_pageOrderPopUpButton->indexOfSelectedItem() : -1;
    if (info && position >= kJWPageOrderAutomatic && position <= kJWPageOrderReverse)
        info->setPageOrder(position);
}

void JWPageOrderViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_pageOrderPopUpButton)
        return;
    const int64_t order = info->pageOrder();
    // An order outside the known range selects the first item; the value in the print info is not
    // changed.
    m_pageOrderPopUpButton->selectItemAtIndex(order >= kJWPageOrderAutomatic && order <= kJWPageOrderReverse ? int(order)
                                                                                                            : 0);
    // Read after the selection above, so that the label gets the new item's title.
    if (m_pagesOrderTextView)
        m_pagesOrderTextView->setText(m_pageOrderPopUpButton->titleOfSelectedItem());
}

QString JWPageOrderViewController::summary()
{
    const auto info = printInfo();
    const int64_t order = info ? info->pageOrder() : kJWPageOrderAutomatic;
    // These lines come from the string table, not from the pop-up, whose titles may be the
    // printer's own words.
    if (order == kJWPageOrderNormal)
        return text(QStringLiteral("Normal sheet order"));
    if (order == kJWPageOrderReverse)
        return text(QStringLiteral("Reverse sheet order"));
    // The automatic order, also assumed without a print info, gives a null string and so adds no
    // line.
    return QString();
}

QString JWPageOrderViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    if (!preset.contains(kOutputOrderKey))
        return QString();
    // Only the exact value "Normal" gives "Output Order: Normal"; any other value under the key,
    // even an empty one, reads as "Reverse".
    return fill(QStringLiteral("Output Order: %@"), preset.value(kOutputOrderKey).toString() == QStringLiteral("Normal")
                                                        ? QStringLiteral("Normal")
                                                        : QStringLiteral("Reverse"));
}
