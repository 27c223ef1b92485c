// What the three rows of the media and quality pane share: the printer whose choice list the row
// shows (observedPrinter, followed to every new current printer), a pop-up filled from
// [keyword, text] pairs, and the display name of a keyword from the row's string table and the
// printer's own strings.
#pragma once

#include "panel/JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

class HXPrinterWrapper;
#include "panel/JWPopUpButton.h"
class QAction;
class QLabel;

// Posted with the print info as object when a row's list changed; the media and quality pane
// decides its rows' visibility again.
extern const QString kJWMediaQualityNeedsUpdateNotification; // "kJWMediaQualityNeedsUpdateNotification"

class JWMediaChoiceRowController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    using JWPrintOptionItemViewController::JWPrintOptionItemViewController;
    ~JWMediaChoiceRowController() override;

    // YES when the current printer has the row's list.
    bool shouldBeShown() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Looks the row's title up by its English wording.
    void awakeFromInterface() override;

    // The row's choice list of the current printer ([keyword, text] pairs; empty: none).
    virtual QList<QStringList> choices() = 0;
    // The pop-up the row fills.
    virtual JWPopUpButton *popUpButton() const = 0;
    // The name of a keyword: the row's table, else the printer's strings, else the keyword.
    virtual QString displayName(const QString &keyword);
    // Empties the pop-up and fills it again from the printer's list.
    virtual void rebuild() = 0;

    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }
    QVariantMap presetDict() const { return m_presetDict; }
    void setPresetDict(const QVariantMap &dict) { m_presetDict = dict; }

    // The keyword an item of the pop-up represents.
    static QString keywordOfItem(const QAction *item);

protected:
    // The string table of the row's choice names.
    virtual QString choiceTable() const = 0;
    // Print-info keys the row observes besides "currentPrinter"; printer keys likewise.
    virtual QStringList printInfoKeys() const = 0;
    virtual QStringList printerKeys() const = 0;
    // An observed key changed (not "currentPrinter", which re-attaches and rebuilds).
    virtual void printInfoKeyChanged(const QString &key);
    virtual void printerKeyChanged(const QString &key);
    // The row's change action, sent by every item the row adds.
    virtual void changeFromPopup(JWPopUpButton *popup) = 0;

    // Adds one item per pair, titled by displayName, then the pair's text, then the keyword.
    void addItemsForChoices(const QList<QStringList> &pairs);
    QAction *makeItem(const QString &title, const QString &keyword, int index = -1);
    // "%@: %@" of a label and a value.
    static QString labelled(const QString &label, const QString &value);
    void postNeedsUpdate();
    // Feed and media type: selects the item whose keyword matches value (item 0 when value is
    // null) and copies its title into field; no match leaves both as they are.
    // A null value shows printerDefault when an item matches it, else an automatic item.
    void showStoredChoice(const QString &value, QLabel *field, const QString &printerDefault = {});
    // Feed and media type: copies the chosen item's title into field and answers its keyword
    // (null when nothing is chosen).
    QString takeChosenItem(JWPopUpButton *popup, QLabel *field);

private:
    void observePrinter(const std::shared_ptr<HXPrinterWrapper> &printer);

    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    std::vector<HXObservationToken> m_printerTokens;
    std::vector<HXObservationToken> m_printInfoTokens;
    QVariantMap m_presetDict;
};
