/*
 * Shows the current printer's finishing templates in a pop-up and stores the chosen keyword as the
 * print info's finishingTemplate. doUpdate first rebuilds the menu and then selects the stored
 * keyword, because the selection step searches the records attached to the menu items. That second
 * step also copies the title to the text field, records the template in force in the print
 * settings and posts the summary notification. A changed printer or template list first posts two
 * further notifications.
 */
#include "JWFinishingTemplatesController.h"

#include "JWApplyFinishingsController.h"
#include "JWChoiceKeywords.h"
#include "JWFinishingNotifications.h"
#include "JWPaneFormat.h"

#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrintSettings.h"

#include <QAction>
#include <QCollator>
#include <algorithm>

const QString kJWFinishingsNeedsUpdateNotification = QStringLiteral("kJWFinishingsNeedsUpdateNotification");
const QString kJWFinishingsNeedsSummaryUpdateNotification = QStringLiteral("kJWFinishingsNeedsSummaryUpdateNotification");
const QString kJWFinishingTemplateUsedKey = QStringLiteral("com.zelto.print.FinishingTemplateUsed");

namespace {
QString keywordOf(const QVariantMap &record)
{
    return record.value(kJWFinishingTemplateChoiceKey).toString();
}
} // namespace

JWFinishingTemplatesController::JWFinishingTemplatesController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("finishingsTemplatesPopup"), &m_finishingsTemplatesPopup);
    bindOutlet(QStringLiteral("finishingTemplateTextView"), &m_finishingTemplateTextView);
}

JWFinishingTemplatesController::~JWFinishingTemplatesController() = default;

void JWFinishingTemplatesController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    // The text view doubles as the row's summary field, which updateTemplatesSelection fills with
    // the selected title.
    if (m_finishingTemplateTextView)
        setSummaryTextField(m_finishingTemplateTextView);
}

bool JWFinishingTemplatesController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // No print info or no printer counts as having no templates.
    return printer && !printer->finishingTemplates().isEmpty();
}

void JWFinishingTemplatesController::observeValueForKeyPath(const QString &key)
{
    if (key == QLatin1String("currentPrinter") || key == QLatin1String("finishingTemplates"))
        listChanged();
    else
        doUpdate();
}

// A new printer or a new list: the pane and the panel decide visibility again, then the row
// shows the list.
void JWFinishingTemplatesController::listChanged()
{
    postOnPrintInfo(kJWFinishingsNeedsUpdateNotification);
    postOnPrintInfo(kJWPrintOptionsNeedsUpdateNotification);
    doUpdate();
}

void JWFinishingTemplatesController::doUpdate()
{
    updateTemplatesPopup();
    updateTemplatesSelection();
}

QString JWFinishingTemplatesController::templateDisplayName(const QVariantMap &record)
{
    const QString keyword = keywordOf(record);
    const QString name = jwGetLocalizedString(keyword, QStringLiteral("FinishingTemplates"));
    // Getting the keyword itself back is taken as no translation, so the next source is tried.
    if (name != keyword)
        return name;
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // For the keyword "fold" the printer's string is looked up as "finishing-template.fold".
    const QString key = QStringLiteral("finishing-template.%1").arg(keyword);
    if (printer && printer->localizableStringsDict().contains(key))
        return printer->localizableStringsDict().value(key).toString();
    const QString text = record.value(kJWFinishingTemplateTextKey).toString();
    return text.isEmpty() ? keyword : text;
}

void JWFinishingTemplatesController::updateTemplatesPopup()
{
    JWPopUpButton *popup = m_finishingsTemplatesPopup;
    const auto info = printInfo();
    // Without a print info the old items stay; with one that has no printer, the menu is emptied
    // below.
    if (!popup || !info)
        return;
    popup->removeAllItems();
    const auto printer = info->currentPrinter();
    const QVariantList templates = printer ? printer->finishingTemplates() : QVariantList();
    std::optional<QVariantMap> none;
    QList<QPair<QString, QVariantMap>> named;
    for (const QVariant &v : templates) {
        const QVariantMap record = v.toMap();
        // Held apart so that it can lead the menu wherever its title would sort. Should the list
        // hold several such records, the last one is used.
        if (keywordOf(record) == QLatin1String("none"))
            none = record;
        else
            named.append({templateDisplayName(record), record});
    }
    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Titles that compare equal, such as "Fold" and "fold", keep the printer's order because the
    // sort is stable.
    std::stable_sort(named.begin(), named.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    // The menu has a "None" item only if the printer lists a "none" record.
    if (none)
        named.prepend({text(QStringLiteral("None")), *none});
    QPointer<JWFinishingTemplatesController> self(this);
    for (const auto &[title, record] : named) {
        QAction *item = popup->addItemWithTitle(title);
        // The whole record travels with the item; updateTemplatesSelection and
        // selectFinishingTemplate read the keyword back from it.
        JWPopUpButton::setRepresentedObject(item, record);
        connect(item, &QAction::triggered, this, [self, item] {
            if (self)
                self->selectFinishingTemplate(item);
        });
    }
}

void JWFinishingTemplatesController::updateTemplatesSelection()
{
    JWPopUpButton *popup = m_finishingsTemplatesPopup;
    const auto info = printInfo();
    if (!popup || !info)
        return;
    // No template stored is the "none" template: the job carries none.
    QString stored = info->finishingTemplate();
    if (stored.isEmpty())
        stored = QStringLiteral("none");
    QAction *match = nullptr;
    for (QAction *item : popup->itemArray()) {
        const QVariant record = JWPopUpButton::representedObject(item);
        if (record.isValid() && JWChoiceKeywords::matches(keywordOf(record.toMap()), stored)) {
            match = item;
            break;
        }
    }
    // With no match, as when the stored template is not in this printer's list, the selection and
    // the text field are not touched here.
    if (match) {
        popup->selectItem(match);
        if (QLabel *field = summaryTextField())
            field->setText(match->text());
    }
    // The record names a template only while one is in force; otherwise a job or preset made
    // now would report a template the printer never got.
    const QString shown = match ? keywordOf(JWPopUpButton::representedObject(match).toMap()) : QString();
    // A matched "fold" is recorded as "fold" while templates are the effective apply type. For
    // "none", for an unmatched keyword or under another apply type, an invalid QVariant is passed
    // instead of a name.
    const bool inForce = !shown.isEmpty() && shown != QLatin1String("none") &&
                         JWApplyFinishingsController::effectiveApplyType(info) == kJWApplyFinishingTemplates;
    if (JWPrintSettings settings = info->JWPrintSettings())
        JWPrintSettingsSetValue(settings, kJWFinishingTemplateUsedKey, inForce ? QVariant(shown) : QVariant(), false);
    // Posted even when no item matched, since the recorded name may have changed all the same.
    postOnPrintInfo(kJWFinishingsNeedsSummaryUpdateNotification);
}

void JWFinishingTemplatesController::selectFinishingTemplate(QAction *item)
{
    const QVariant record = item ? JWPopUpButton::representedObject(item) : QVariant();
    // Only the print info is written here. The row's own refresh depends on finishingTemplate
    // being one of its observed keys.
    if (const auto info = printInfo(); info && record.isValid())
        info->setFinishingTemplate(keywordOf(record.toMap()));
}

QString JWFinishingTemplatesController::summary()
{
    // A printer without templates still reads as the template row: "Finishing Template: None".
    const bool chosen = m_finishingsTemplatesPopup && m_finishingsTemplatesPopup->selectedItem();
    return JWLocalizedFormat(QStringLiteral("%@: %@"),
                             {text(QStringLiteral("Finishing Template")),
                              chosen ? m_finishingsTemplatesPopup->titleOfSelectedItem() : text(QStringLiteral("None"))});
}

QString JWFinishingTemplatesController::summaryForPreset()
{
    const QVariant value = presetDict().value(QStringLiteral("cupsFinishingTemplate"));
    // A missing value and "none" both give a null string. Other values are shown as stored,
    // without the lookup in templateDisplayName.
    if (!value.isValid() || value.toString() == QLatin1String("none"))
        return QString();
    return JWLocalizedFormat(QStringLiteral("Finishing Template: %@"), {value.toString()});
}
