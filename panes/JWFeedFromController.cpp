/*
 * Fills a pop-up with the current printer's input slots and ties its selection to the print info's
 * feedFromSlot. A rebuild empties the menu, adds the printer's pairs and, where needed, an "any"
 * item, then shows the stored slot. A user's choice goes the other way, from the item's keyword
 * into the print info.
 */
#include "JWFeedFromController.h"

#include "JWChoiceKeywords.h"

#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QAction>

JWFeedFromController::JWFeedFromController(QObject *parent) : JWMediaChoiceRowController(parent)
{
    bindOutlet(QStringLiteral("feedFromPopUpButton"), &m_feedFromPopUpButton);
    bindOutlet(QStringLiteral("feedFromTextView"), &m_feedFromTextView);
}

QList<QStringList> JWFeedFromController::choices()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer ? printer->feedFromChoices() : QList<QStringList>();
}

void JWFeedFromController::populateFeedFromPopup()
{
    if (!m_feedFromPopUpButton)
        return;
    m_feedFromPopUpButton->removeAllItems();
    const QList<QStringList> pairs = choices();
    // An emptied list is a change too, so the notice is posted on this path as well.
    if (pairs.isEmpty()) {
        postNeedsUpdate();
        return;
    }
    addItemsForChoices(pairs);
    // A PPD made for a driverless printer spells the automatic slot "Auto".
    const bool hasAuto = std::any_of(pairs.begin(), pairs.end(), [](const QStringList &pair) {
        // value(0) gives an empty string for an empty pair, where at(0) would be out of range.
        return JWChoiceKeywords::matches(pair.value(0), QStringLiteral("auto"));
    });
    if (!hasAuto)
        makeItem(jwGetLocalizedString(QStringLiteral("any"), QStringLiteral("InputSlots")), QStringLiteral("any"), 0);
    // Emptying the menu dropped the selection, so the stored slot is shown again before the notice
    // goes out.
    doUpdate();
    postNeedsUpdate();
}

void JWFeedFromController::doUpdate()
{
    if (const auto info = printInfo())
        showStoredChoice(info->feedFromSlot(), m_feedFromTextView);
}

void JWFeedFromController::changeFeedFromPopup(JWPopUpButton *popup)
{
    const auto info = printInfo();
    const QString keyword = takeChosenItem(popup, m_feedFromTextView);
    // A null keyword leaves the stored slot as it was.
    if (info && !keyword.isNull())
        info->setFeedFromSlot(keyword);
}

QString JWFeedFromController::summary()
{
    if (choices().isEmpty() || !m_feedFromPopUpButton || !m_feedFromPopUpButton->selectedItem())
        return QString();
    return labelled(text(QStringLiteral("Feed")), m_feedFromPopUpButton->titleOfSelectedItem());
}

QString JWFeedFromController::summaryForPreset()
{
    const QVariantMap dict = presetDict();
    if (!dict.contains(QStringLiteral("InputSlot")))
        return QString();
    return labelled(text(QStringLiteral("Feed")), displayName(dict.value(QStringLiteral("InputSlot")).toString()));
}
