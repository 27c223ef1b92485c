/*
 * Keeps the quality pop-up, the print info's quality and the row's summary field in step. Choices
 * come from the current printer as lists that start with the keyword; keywords are compared and
 * stored, names are for display. A pick goes from the pop-up through changeQualityPopup() into the
 * print info, and doUpdate() brings the print info's value back to the pop-up.
 */
#include "JWQualityController.h"

#include "JWChoiceKeywords.h"

#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QAction>

namespace {
// Swaps the exact keyword "High" on the way to a name lookup; comparisons and setQuality() keep
// using "High".
QString bestForHigh(const QString &quality)
{
    return quality == QLatin1String("High") ? QStringLiteral("Best") : quality;
}
} // namespace

JWQualityController::JWQualityController(QObject *parent) : JWMediaChoiceRowController(parent)
{
    bindOutlet(QStringLiteral("qualityPopUpButton"), &m_qualityPopUpButton);
    bindOutlet(QStringLiteral("qualityTextView"), &m_qualityTextView);
}

void JWQualityController::awakeFromInterface()
{
    JWMediaChoiceRowController::awakeFromInterface();
    // The row shows its current choice in the base's summary field.
    if (m_qualityTextView)
        setSummaryTextField(m_qualityTextView);
}

QList<QStringList> JWQualityController::choices()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    return printer ? printer->qualityChoices() : QList<QStringList>();
}

QString JWQualityController::displayName(const QString &keyword)
{
    return JWMediaChoiceRowController::displayName(bestForHigh(keyword));
}

QString JWQualityController::qualityName(const QString &quality)
{
    return jwGetLocalizedString(bestForHigh(quality), QStringLiteral("Localizable"));
}

void JWQualityController::updateQualityPopupChoices()
{
    if (!m_qualityPopUpButton)
        return;
    // The old items go first, or each refill would append a second set. doUpdate() comes last
    // because it can only select among items already added.
    m_qualityPopUpButton->removeAllItems();
    addItemsForChoices(choices());
    doUpdate();
}

int JWQualityController::getIndexOfNormalQualityString()
{
    if (!m_qualityPopUpButton)
        return -1;
    const QList<QAction *> items = m_qualityPopUpButton->itemArray();
    for (int i = 0; i < items.size(); ++i)
        if (keywordOfItem(items[i]) == QLatin1String("Normal"))
            return i;
    return -1;
}

// Counts in choices(), not in the pop-up, yet doUpdate() selects by it: the items must stand in
// the order of the printer's list, with none left out.
int JWQualityController::getIndexOfQualityString()
{
    const auto info = printInfo();
    if (!info)
        return -1;
    const QString quality = info->quality();
    const QList<QStringList> pairs = choices();
    for (int i = 0; i < pairs.size(); ++i)
        if (pairs[i].value(0) == quality)
            return i;
    return -1;
}

bool JWQualityController::qualityHasSetting(const QString &quality)
{
    for (const QStringList &pair : choices())
        if (pair.value(0) == quality)
            return true;
    return false;
}

bool JWQualityController::isPhotoMedia(const QString &mediaType)
{
    return JWChoiceKeywords::hasWordPrefix(mediaType, QStringLiteral("photographic-")) ||
           JWChoiceKeywords::hasWordSuffix(mediaType, QStringLiteral("-photo"));
}

void JWQualityController::doUpdate()
{
    JWPopUpButton *popup = m_qualityPopUpButton;
    const auto info = printInfo();
    if (!popup || !info)
        return;
    // Normal stands in for a quality the printer does not list. With Draft, Normal, High, the
    // value "High" gives 2 and an unlisted "Fine" gives 1; without a Normal item the fallback is
    // -1.
    int index = getIndexOfNormalQualityString();
    if (qualityHasSetting(info->quality()))
        index = getIndexOfQualityString();
    popup->selectItemAtIndex(index);
    if (QAction *item = popup->selectedItem())
        if (QLabel *field = summaryTextField())
            field->setText(item->text());
}

void JWQualityController::observeValueForKeyPath(const QString &key)
{
    const auto info = printInfo();
    if (key == QLatin1String("mediaType")) {
        // Raised only if the printer lists "High"; a later change to other media does not lower
        // it. The pop-up is left alone here, as "quality" is observed too and its change goes to
        // the base class below.
        if (info && isPhotoMedia(info->mediaType()) && qualityHasSetting(QStringLiteral("High")))
            info->setQuality(QStringLiteral("High"));
    } else if (key == QLatin1String("qualityChoices")) {
        postNeedsUpdate();
    } else {
        JWMediaChoiceRowController::observeValueForKeyPath(key);
    }
}

void JWQualityController::changeQualityPopup(JWPopUpButton *popup)
{
    QAction *item = popup ? popup->selectedItem() : nullptr;
    const auto info = printInfo();
    if (!item || !info)
        return;
    // The keyword is stored, not the item's text, so picking "Best" sets "High".
    info->setQuality(keywordOfItem(item));
    if (QLabel *field = summaryTextField())
        field->setText(item->text());
}

QString JWQualityController::summary()
{
    const auto info = printInfo();
    if (choices().isEmpty() || !info)
        return QString();
    return labelled(text(QStringLiteral("Quality")), qualityName(info->quality()));
}

QString JWQualityController::summaryForPreset()
{
    // Reads the preset alone, so the line does not depend on the current printer's choices.
    const QVariantMap dict = presetDict();
    if (!dict.contains(QStringLiteral("cupsPrintQuality")))
        return QString();
    return labelled(text(QStringLiteral("Quality")),
                    qualityName(dict.value(QStringLiteral("cupsPrintQuality")).toString()));
}
