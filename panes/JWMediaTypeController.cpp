/*
 * Offers the current printer's media types in a pop-up and stores the chosen keyword as the print
 * info's mediaType. populateMediaTypePopup() refills the list and picks the row's title, then
 * doUpdate() selects the stored type or, if there is none, the default from the printer's PPD. The
 * live summary is read from the pop-up, while the preset summary is built from the preset's own
 * keyword.
 */
#include "JWMediaTypeController.h"

#include "JWChoiceKeywords.h"

#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <cups/ppd.h>

#include <QAction>

const QStringList kJWNonPaperMediaTypes = {QStringLiteral("cd-dvd"), QStringLiteral("disc"), QStringLiteral("envelope"),
                                           QStringLiteral("labels"), QStringLiteral("transparency"), QStringLiteral("other")};

JWMediaTypeController::JWMediaTypeController(QObject *parent) : JWMediaChoiceRowController(parent)
{
    bindOutlet(QStringLiteral("mediaTypePopUpButton"), &m_mediaTypePopUpButton);
    bindOutlet(QStringLiteral("mediaTypeTextView"), &m_mediaTypeTextView);
    bindOutlet(QStringLiteral("mediaTypeTitleTextView"), &m_mediaTypeTitleTextView);
}

void JWMediaTypeController::awakeFromInterface()
{
    JWMediaChoiceRowController::awakeFromInterface();
    if (m_mediaTypeTitleTextView) {
        // Kept now because populateMediaTypePopup() may replace the label's text with "Paper
        // Type:", and this copy is what brings the described title back.
        m_describedTitle = m_mediaTypeTitleTextView->text();
    }
}

QList<QStringList> JWMediaTypeController::choices()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer ? printer->mediaTypeChoices() : QList<QStringList>();
}

void JWMediaTypeController::populateMediaTypePopup()
{
    if (!m_mediaTypePopUpButton)
        return;
    // Emptied before the list is checked, so a printer without media types does not keep the
    // previous printer's items.
    m_mediaTypePopUpButton->removeAllItems();
    const QList<QStringList> pairs = choices();
    if (!pairs.isEmpty()) {
        addItemsForChoices(pairs);
        // Refilling made new items, so the stored choice has to be selected again.
        doUpdate();
    }
    // The title follows the printer both ways: a printer with envelopes after one with only
    // paper gets its described title back.
    if (m_mediaTypeTitleTextView)
        m_mediaTypeTitleTextView->setText(mediaTypesAreOnlyPaper() ? text(QStringLiteral("Paper Type:"))
                                                                   : m_describedTitle);
}

bool JWMediaTypeController::mediaTypesAreOnlyPaper()
{
    // One matching keyword settles it: a list with plain paper and envelopes answers false. An
    // empty list answers true, but the row is then not shown.
    for (const QStringList &pair : choices())
        for (const QString &nonPaper : kJWNonPaperMediaTypes)
            if (JWChoiceKeywords::matches(pair.value(0), nonPaper))
                return false;
    return true;
}

void JWMediaTypeController::doUpdate()
{
    const auto info = printInfo();
    if (!info)
        return;
    // The printer's own default media type (its PPD's), shown while the user chose none.
    QString printerDefault;
    // With no printer, PPD or MediaType option the default stays null, and showStoredChoice() goes
    // on to the automatic item and then the first.
    if (const auto printer = info->currentPrinter())
        if (const auto ppd = printer->ppdWrapper())
            if (ppd_option_t *option = ppd->findOption("MediaType"))
                printerDefault = QString::fromUtf8(option->defchoice);
    showStoredChoice(info->mediaType(), m_mediaTypeTextView, printerDefault);
}

void JWMediaTypeController::changeMediaTypePopup(JWPopUpButton *popup)
{
    const auto info = printInfo();
    // Runs before the print info is checked, so the text field follows the pop-up even when there
    // is nowhere to store the keyword.
    const QString keyword = takeChosenItem(popup, m_mediaTypeTextView);
    if (info && !keyword.isNull())
        info->setMediaType(keyword);
}

QString JWMediaTypeController::summary()
{
    // Because the selected item is read, the summary also names a default that the user never
    // chose.
    if (choices().isEmpty() || !m_mediaTypePopUpButton || !m_mediaTypePopUpButton->selectedItem())
        return QString();
    return labelled(text(QStringLiteral("Media Type")), m_mediaTypePopUpButton->titleOfSelectedItem());
}

QString JWMediaTypeController::summaryForPreset()
{
    const QVariantMap dict = presetDict();
    if (!dict.contains(QStringLiteral("MediaType")))
        return QString();
    return labelled(text(QStringLiteral("Media Type")),
                    displayName(dict.value(QStringLiteral("MediaType")).toString()));
}
