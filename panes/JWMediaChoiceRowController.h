// What the three rows of the media and quality pane share: a pop-up filled from the current
// printer's [keyword, text] pairs, rebuilt for every new current printer and every new list, and
// the display name of a keyword from the row's string table and the printer's own strings.
#pragma once

#include "JWOptionRowController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include "panel/JWPopUpButton.h"
class QAction;
class QLabel;

// Posted with the print info as object when a row's list changed; the media and quality pane
// decides its rows' visibility again.
extern const QString kJWMediaQualityNeedsUpdateNotification; // "kJWMediaQualityNeedsUpdateNotification"

class JWMediaChoiceRowController : public JWOptionRowController {
    Q_OBJECT
public:
    using JWOptionRowController::JWOptionRowController;

    // YES when the current printer has the row's list.
    bool shouldBeShown() override;
    QString stringsTable() const override { return QStringLiteral("MediaFinishingPanes"); }

    // The row's choice list of the current printer ([keyword, text] pairs; empty: none).
    virtual QList<QStringList> choices() = 0;
    // The pop-up the row fills.
    virtual JWPopUpButton *popUpButton() const = 0;
    // The name of a keyword: the row's table, else the printer's strings, else the keyword.
    virtual QString displayName(const QString &keyword);
    // Empties the pop-up and fills it again from the printer's list.
    void rebuild() override = 0;

    // The keyword an item of the pop-up represents.
    static QString keywordOfItem(const QAction *item);

protected:
    // The string table of the row's choice names.
    virtual QString choiceTable() const = 0;
    // A new printer rebuilds the row; a key of the printer rebuilds it and tells the pane; a key
    // of the print info shows the stored choice again.
    void observeValueForKeyPath(const QString &key) override;
    // The row's change action, sent by every item the row adds.
    virtual void changeFromPopup(JWPopUpButton *popup) = 0;

    // Adds one item per pair, titled by displayName, then the pair's text, then the keyword.
    void addItemsForChoices(const QList<QStringList> &pairs);
    QAction *makeItem(const QString &title, const QString &keyword, int index = -1);
    // "%@: %@" of a label and a value.
    static QString labelled(const QString &label, const QString &value);
    void postNeedsUpdate() { postOnPrintInfo(kJWMediaQualityNeedsUpdateNotification); }
    // Feed and media type: selects the item whose keyword matches value (item 0 when value is
    // null) and copies its title into field; no match leaves both as they are.
    // A null value shows printerDefault when an item matches it, else an automatic item.
    void showStoredChoice(const QString &value, QLabel *field, const QString &printerDefault = {});
    // Feed and media type: copies the chosen item's title into field and answers its keyword
    // (null when nothing is chosen).
    QString takeChosenItem(JWPopUpButton *popup, QLabel *field);
};
