/*
 * Builds one pop-up row for each finishing option of the current printer that has choices, and
 * ties each row to a print info setting. updateFinishingOptions rebuilds the rows when the printer
 * or its options change; updateFinishingOptionsSelections only moves the selections when a value
 * changes. The finishing type links everything: it indexes kTypes, which holds the getter and
 * setter, and is stored on each pop-up and item. A choice travels from the item through
 * setFinishingOptionValue to the print info, and key changes come back through
 * observeValueForKeyPath. The summaries are built from the rows or from a preset.
 */
#include "JWPrinterFinishingsController.h"

#include "JWChoiceKeywords.h"
#include "JWFinishingNotifications.h"
#include "JWPaneFormat.h"

#include "panel/JWOptionPopupItemView.h"
#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrintSettings.h"

#include <QAction>

const QString &OptionNameOutput = OptionNameOutputBin;
// The print settings entry in which summary() leaves its text.
const QString kJWFinishingOptionsUsedKey = QStringLiteral("com.zelto.print.FinishingOptionsUsed");
// Also the order of the parts in a preset's summary, which differs from the type order: the output
// bin comes before baling here.
const QStringList kJWPrinterFinishingPresetKeys = {
    QStringLiteral("StapleLocation"), QStringLiteral("PunchMedia"), QStringLiteral("FoldType"), QStringLiteral("Laminate"),
    QStringLiteral("Coat"),           QStringLiteral("CutMedia"),   QStringLiteral("OutputBin"), QStringLiteral("Bale")};

namespace {
// Ties an option keyword to its observed key and its accessors, so reading, writing and observing
// need no switch per type. A new type needs an entry at the index of its enum value.
struct FinishingType {
    const char *option;
    const char *observedKey;
    // Member pointers, called on the print info at hand by finishingValue and
    // setFinishingOptionValue.
    QString (HXPrintInfo::*getter)() const;
    void (HXPrintInfo::*setter)(const QString &);
};

// By JWPrinterFinishingType.
const FinishingType kTypes[kJWFinishingTypeCount] = {
    {"StapleLocation", "stapleFinishing", &HXPrintInfo::stapleFinishing, &HXPrintInfo::setStapleFinishing},
    {"PunchMedia", "punchFinishing", &HXPrintInfo::punchFinishing, &HXPrintInfo::setPunchFinishing},
    {"FoldType", "foldFinishing", &HXPrintInfo::foldFinishing, &HXPrintInfo::setFoldFinishing},
    {"Laminate", "lamintateFinishing", &HXPrintInfo::laminateFinishing, &HXPrintInfo::setLaminateFinishing},
    {"Coat", "coatFinishing", &HXPrintInfo::coatFinishing, &HXPrintInfo::setCoatFinishing},
    {"CutMedia", "trimFinishing", &HXPrintInfo::trimFinishing, &HXPrintInfo::setTrimFinishing},
    {"Bale", "baleFinishing", &HXPrintInfo::baleFinishing, &HXPrintInfo::setBaleFinishing},
    {"OutputBin", "outputBin", &HXPrintInfo::outputBin, &HXPrintInfo::setOutputBin},
};

// The keyword stored on a menu item, or an empty string for a null item.
QString choiceOf(const QAction *item)
{
    return item ? JWPopUpButton::representedObject(item).toString() : QString();
}
} // namespace

JWPrinterFinishingsController::JWPrinterFinishingsController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("printerFinishingsStackView"), &m_printerFinishingsStackView);
}

JWPrinterFinishingsController::~JWPrinterFinishingsController() = default;

bool JWPrinterFinishingsController::shouldBeShown()
{
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    // A printer with no finishing options would leave the stack empty, so the row is hidden.
    return printer && !printer->finishingOptions().isEmpty();
}

QStringList JWPrinterFinishingsController::observedKeys() const
{
    QStringList keys = {QStringLiteral("currentPrinter")};
    // Taken from the table, so each type in it is observed without a second list to maintain.
    for (const FinishingType &type : kTypes)
        keys.append(QString::fromLatin1(type.observedKey));
    return keys;
}

void JWPrinterFinishingsController::observeValueForKeyPath(const QString &key)
{
    // A change in the printer's abilities or in the printer itself needs new rows. A changed
    // setting only needs new selections, which keeps the pop-up the user is working with alive.
    if (observedPrinterKeys().contains(key)) {
        // The pane and the panel decide visibility again.
        postOnPrintInfo(kJWFinishingsNeedsUpdateNotification);
        postOnPrintInfo(kJWPrintOptionsNeedsUpdateNotification);
        updateFinishingOptions();
    } else if (key == QLatin1String("currentPrinter")) {
        updateFinishingOptions();
    } else {
        updateFinishingOptionsSelections();
    }
    // Sent after the rows are up to date, because summary() reads its text from them.
    postSummaryUpdate();
}

void JWPrinterFinishingsController::postSummaryUpdate()
{
    postOnPrintInfo(kJWFinishingsNeedsSummaryUpdateNotification);
}

int JWPrinterFinishingsController::getFinishingType(const QString &optionKeyword)
{
    for (int type = 0; type < kJWFinishingTypeCount; ++type)
        if (optionKeyword == QLatin1String(kTypes[type].option))
            return type;
    // A keyword that is not in the table is treated as the staple type.
    return kJWFinishingStaple;
}

QString JWPrinterFinishingsController::finishingOptionDisplayName(const QString &keyword, int finishingType)
{
    // Staple and punch have tables of their own; the other types share one.
    const QString table = finishingType == kJWFinishingStaple ? QStringLiteral("StapleFinishings")
                          : finishingType == kJWFinishingPunch ? QStringLiteral("PunchFinishings")
                                                               : QStringLiteral("Finishings");
    const QString name = jwGetLocalizedString(keyword, table);
    // Getting the keyword back unchanged means that the table has no text for it. The printer's
    // own strings are tried next, and the keyword is the last resort.
    if (name != keyword)
        return name;
    const auto info = printInfo();
    const auto printer = info ? info->currentPrinter() : nullptr;
    if (printer && printer->localizableStringsDict().contains(keyword))
        return printer->localizableStringsDict().value(keyword).toString();
    return name;
}

// A row's name without the colon its label ends in, as summaries name it.
QString JWPrinterFinishingsController::rowName(JWOptionPopupItemView *row)
{
    QString name = row && row->titleTextField() ? row->titleTextField()->text() : QString();
    // "Staple:" becomes "Staple", so that the "%@: %@" format does not show two colons.
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

QList<JWOptionPopupItemView *> JWPrinterFinishingsController::optionRows() const
{
    QList<JWOptionPopupItemView *> rows;
    if (m_printerFinishingsStackView)
        for (QWidget *view : m_printerFinishingsStackView->arrangedSubviews())
            if (auto *row = qobject_cast<JWOptionPopupItemView *>(view))
                rows.append(row);
    return rows;
}

void JWPrinterFinishingsController::updateFinishingOptions()
{
    HXStackView *stack = m_printerFinishingsStackView;
    const auto info = printInfo();
    if (!stack || !info)
        return;
    for (QWidget *view : stack->arrangedSubviews()) {
        // Taken out of the stack at once, so optionRows() no longer finds it, and hidden until its
        // deletion. Deletion waits for the event loop, since the rebuild may have been set off by
        // a signal from one of these widgets.
        stack->removeArrangedSubview(view);
        view->deleteLater();
        view->hide();
    }
    const auto printer = info->currentPrinter();
    const QVariantList records = printer ? printer->finishingOptions() : QVariantList();
    QWidget *lastSeparator = nullptr;
    // Each item's handler keeps a copy and tests it before calling, so an action that outlives the
    // controller does nothing.
    QPointer<JWPrinterFinishingsController> self(this);
    for (const QVariant &v : records) {
        const QVariantMap record = v.toMap();
        const QVariantList pairs = record.value(JWFinishingOptionChoicesKey).toList();
        // An option without choices gets neither a row nor a separator.
        if (pairs.isEmpty())
            continue;
        JWOptionPopupItemView *row = JWOptionPopupItemView::load();
        // The row is not in the stack yet and nothing else would free it, so one without a pop-up
        // is deleted here; deleting null does nothing.
        if (!row || !row->optionPopupButton()) {
            delete row;
            continue;
        }
        // Keeps the whole record on the row, so that updateFinishingOptionsSelections can find the
        // default choice later.
        row->setRepresentedObject(record);
        row->setPrintOptionController(this);
        const QString option = record.value(JWFinishingOptionTypeKey).toString();
        const int type = getFinishingType(option);
        if (row->titleTextField())
            row->titleTextField()->setText(finishingOptionDisplayName(option, type) + u':');
        JWPopUpButton *popup = row->optionPopupButton();
        // The type is all a later refresh needs to find this pop-up's setting.
        popup->setProperty("tag", type);
        const QString defaultChoice = record.value(JWFinishingOptionDefaultChoiceKey).toString();
        for (const QVariant &p : pairs) {
            // Each pair is the keyword followed by the printer's own text for it. value() gives an
            // empty string if either is absent.
            const QStringList pair = p.toStringList();
            const QString keyword = pair.value(0);
            QString title = finishingOptionDisplayName(keyword, type);
            if (title.isEmpty() || title == keyword)
                title = pair.value(1);
            // A choice with no text of its own has its keyword as text: the registry's name reads.
            if (title.isEmpty() || title == keyword)
                title = JWChoiceKeywords::registryName(keyword);
            QAction *item = popup->addItemWithTitle(title);
            // Type and keyword together let the handler write the setting from the item alone,
            // without looking up its row.
            item->setData(type);
            JWPopUpButton::setRepresentedObject(item, keyword);
            connect(item, &QAction::triggered, this, [self, item] {
                if (self)
                    self->selectFinishingOptionChoiceFromPopup(item);
            });
            // A provisional selection: the call at the end replaces it where the print info holds
            // a matching value.
            if (keyword == defaultChoice)
                popup->selectItem(item);
        }
        stack->addArrangedSubview(row);
        // A line follows each row, and the last one is remembered because nothing comes below it.
        // Three rows make three lines, of which two stay visible.
        lastSeparator = AddSeparatorLineView(stack, 0.0);
    }
    if (lastSeparator)
        stack->setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, lastSeparator);
    updateFinishingOptionsSelections();
}

QString JWPrinterFinishingsController::finishingValue(int finishingType) const
{
    const auto info = printInfo();
    // The range test guards the table index. A null string then means no value, which callers tell
    // apart from an empty one.
    if (!info || finishingType < 0 || finishingType >= kJWFinishingTypeCount)
        return QString();
    return (info.get()->*kTypes[finishingType].getter)();
}

// Moves each pop-up to the stored value without rebuilding its items, and copies the chosen title
// to the row's summary text.
void JWPrinterFinishingsController::updateFinishingOptionsSelections()
{
    for (JWOptionPopupItemView *row : optionRows()) {
        JWPopUpButton *popup = row->optionPopupButton();
        if (!popup)
            continue;
        const int type = popup->property("tag").toInt();
        QString value = finishingValue(type);
        // Null means that nothing has been set, so the printer's default applies. An empty but
        // non-null value is looked up as it is.
        if (value.isNull()) {
            const QVariantMap record = row->representedObject().toMap();
            // With no default in the record either, the first item is shown.
            if (!record.contains(JWFinishingOptionDefaultChoiceKey)) {
                popup->selectItemAtIndex(0);
                if (row->summaryTextField())
                    row->summaryTextField()->setText(popup->titleOfSelectedItem());
                continue;
            }
            value = record.value(JWFinishingOptionDefaultChoiceKey).toString();
        }
        for (QAction *item : popup->itemArray()) {
            // Keywords are compared through JWChoiceKeywords rather than by plain equality. If no
            // item matches, the pop-up keeps its present selection.
            if (item->data().toInt() == type && JWChoiceKeywords::matches(choiceOf(item), value)) {
                popup->selectItem(item);
                if (row->summaryTextField())
                    row->summaryTextField()->setText(item->text());
                break;
            }
        }
    }
}

void JWPrinterFinishingsController::selectFinishingOptionChoiceFromPopup(QAction *item)
{
    if (item)
        setFinishingOptionValue(item->data().toInt(), choiceOf(item));
}

// Writes through the type's setter. An out-of-range type or a missing print info leaves the
// settings untouched.
void JWPrinterFinishingsController::setFinishingOptionValue(int finishingType, const QString &choice)
{
    const auto info = printInfo();
    if (!info || finishingType < 0 || finishingType >= kJWFinishingTypeCount)
        return;
    (info.get()->*kTypes[finishingType].setter)(choice);
}

// Besides returning the text, this records it in the print settings, so calling it changes the
// job's settings.
QString JWPrinterFinishingsController::summary()
{
    QString summary;
    for (JWOptionPopupItemView *row : optionRows()) {
        JWPopUpButton *popup = row->optionPopupButton();
        // The first item counts as no finishing in force, and -1 as no selection; neither is
        // mentioned. Only positions from 1 up are described.
        if (!popup || popup->indexOfSelectedItem() <= 0)
            continue;
        JWAppendToSummaryString(JWLocalizedFormat(QStringLiteral("%@: %@"),
                                                  {row->titleTextField() ? rowName(row) : QString(),
                                                   popup->titleOfSelectedItem()}),
                                summary);
    }
    const auto info = printInfo();
    JWPrintSettings settings = info ? info->JWPrintSettings() : nullptr;
    // The record describes only options in force: none leaves no description behind.
    if (settings)
        JWPrintSettingsSetValue(settings, kJWFinishingOptionsUsedKey, summary.isEmpty() ? QVariant() : QVariant(summary),
                                false);
    // "None" is for display only. It is substituted after the record is written, so the settings
    // get an empty variant instead.
    return summary.isEmpty() ? text(QStringLiteral("None")) : summary;
}

QString JWPrinterFinishingsController::summaryForPreset()
{
    const QVariantMap dict = presetDict();
    QString summary;
    // Walks the fixed key list rather than the preset, so a preset with "OutputBin" and "FoldType"
    // names the fold first, however it was stored.
    for (const QString &key : kJWPrinterFinishingPresetKeys) {
        if (!dict.contains(key))
            continue;
        // The type picks the string table for both the option's name and its chosen value.
        const int type = getFinishingType(key);
        JWAppendToSummaryString(JWLocalizedFormat(QStringLiteral("%@: %@"),
                                                  {finishingOptionDisplayName(key, type),
                                                   finishingOptionDisplayName(dict.value(key).toString(), type)}),
                                summary);
    }
    // A preset without finishing keys returns a null string, so the "Printer Options" heading does
    // not appear with nothing after it.
    if (summary.isEmpty())
        return QString();
    return JWLocalizedFormat(QStringLiteral("Printer Options: %@"), {summary});
}
