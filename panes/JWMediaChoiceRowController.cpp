/*
 * Fills a row's pop-up from the printer's choices and keeps its selection in step with the stored
 * keyword. A subclass's rebuild() can call addItemsForChoices(), which makes one item per pair and
 * stores the keyword in it as the represented object. Choosing an item leads to the subclass's
 * changeFromPopup(), where takeChosenItem() yields the keyword to store. showStoredChoice() works
 * the other way, from stored keyword to item.
 */
#include "JWMediaChoiceRowController.h"

#include "JWChoiceKeywords.h"
#include "JWPaneFormat.h"

#include "panel/JWPopUpButton.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <QAction>
#include <QLabel>

const QString kJWMediaQualityNeedsUpdateNotification = QStringLiteral("kJWMediaQualityNeedsUpdateNotification");

bool JWMediaChoiceRowController::shouldBeShown()
{
    return !choices().isEmpty();
}

void JWMediaChoiceRowController::observeValueForKeyPath(const QString &key)
{
    if (key == QLatin1String("currentPrinter")) {
        // Nothing is posted here because the media and quality pane observes currentPrinter itself
        // and decides visibility then.
        rebuild();
    } else if (observedPrinterKeys().contains(key)) {
        // The pop-up is refilled before the pane is told, since the pane's summary reads the rows'
        // pop-ups.
        rebuild();
        postNeedsUpdate();
    } else {
        doUpdate();
    }
}

// The printer's own words come first: a name our table knows would otherwise hide what the
// printer calls its tray or paper.
QString JWMediaChoiceRowController::displayName(const QString &keyword)
{
    const auto info = printInfo();
    if (const auto printer = info ? info->currentPrinter() : nullptr) {
        const QVariantMap strings = printer->localizableStringsDict();
        if (const QString own = strings.value(keyword).toString(); !own.isEmpty())
            return own;
    }
    return jwGetLocalizedString(keyword, choiceTable());
}

QString JWMediaChoiceRowController::keywordOfItem(const QAction *item)
{
    return item ? JWPopUpButton::representedObject(item).toString() : QString();
}

void JWMediaChoiceRowController::addItemsForChoices(const QList<QStringList> &pairs)
{
    for (const QStringList &pair : pairs) {
        const QString keyword = pair.value(0);
        QString title = displayName(keyword);
        // A name equal to the keyword means no translation was found. The pair {"x-matte",
        // "Matte"} is then titled "Matte", and {"x-matte", ""} is titled "x-matte".
        if (title.isEmpty() || title == keyword)
            title = pair.value(1).isEmpty() ? keyword : pair.value(1);
        makeItem(title, keyword);
    }
}

QAction *JWMediaChoiceRowController::makeItem(const QString &title, const QString &keyword, int index)
{
    JWPopUpButton *popup = popUpButton();
    if (!popup)
        return nullptr;
    QAction *item = index < 0 ? popup->addItemWithTitle(title) : popup->insertItemWithTitle(title, index);
    JWPopUpButton::setRepresentedObject(item, keyword);
    QPointer<JWMediaChoiceRowController> self(this);
    QPointer<JWPopUpButton> button(popup);
    // Both pointers are weak, so the handler does nothing once the row or the pop-up is gone.
    connect(item, &QAction::triggered, this, [self, button] {
        if (self && button)
            self->changeFromPopup(button);
    });
    return item;
}

QString JWMediaChoiceRowController::labelled(const QString &label, const QString &value)
{
    return JWLocalizedFormat(QStringLiteral("%@: %@"), {label, value});
}

void JWMediaChoiceRowController::showStoredChoice(const QString &value, QLabel *field, const QString &printerDefault)
{
    JWPopUpButton *popup = popUpButton();
    if (!popup)
        return;
    auto itemFor = [popup](const QString &keyword) -> QAction * {
        // Matching goes through JWChoiceKeywords rather than plain equality, so if several items
        // match, the first in the list wins.
        for (QAction *item : popup->itemArray())
            if (JWChoiceKeywords::matches(keywordOfItem(item), keyword))
                return item;
        return nullptr;
    };
    QAction *match = nullptr;
    // Only a null string means that nothing was chosen; an empty but non-null one is looked up as
    // a keyword and gets no default.
    if (value.isNull()) {
        // Nothing chosen: what the printer uses by itself, else its automatic choice, else the first.
        if (!printerDefault.isEmpty())
            match = itemFor(printerDefault);
        if (!match)
            match = itemFor(QStringLiteral("auto"));
        if (!match)
            match = popup->itemAtIndex(0);
    } else {
        match = itemFor(value);
    }
    if (!match)
        return;
    popup->selectItem(match);
    if (field)
        field->setText(match->text());
}

QString JWMediaChoiceRowController::takeChosenItem(JWPopUpButton *popup, QLabel *field)
{
    QAction *item = popup ? popup->selectedItem() : nullptr;
    if (!item)
        return QString();
    if (field)
        field->setText(item->text());
    return keywordOfItem(item);
}
