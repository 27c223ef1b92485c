// The base of the standard option panes (layout, paper handling, media and quality, ...).
//
// How a pane is made:
//  1. One interface description per pane ("ui/JWLayout.ui"): the collapsible frame of
//     ui/JWDisclosurePrintOption (title row, "summaryTextField", "expandedView" holding the pane's
//     HXStackView outlet) and, in a hidden "rowsHolder" widget, one placeholder per row: a QWidget
//     whose dynamic property "controllerClass" names the row's class and which holds that row's
//     controls (named as the row's outlets). Texts are the English wording; awakeFromInterface
//     looks each one up in the family's string table (stringsTable()).
//  2. One controller class per pane, derived from this, and one per row, derived from
//     JWOptionRowController (or from a panel row such as JWPaperSizesController). Rows are never
//     made in code: the pane binds them as outlets (bindOutlet("pagesPerSheetViewController", ...)).
//  3. The loader wakes the rows before their pane; the pane's awakeFromInterface then stacks them
//     with stackRows() (thin spacer, row, separator, row, ..., thin spacer).
//  4. setPrintInfo (sent once by the panel): the base subscribes doUpdate to
//     "JWPrintOptionsNeedsUpdateNotification"; this class observes observedKeys() and hands the
//     print info to rowsInStackOrder(); doUpdate writes paneSummary() into the summary field.
//  5. presetSummary(dict, "Layout: %@") gives each row the preset with setPresetDict and joins
//     their summaryForPreset lines; nil when no row has one.
//  6. Every observation is a token the controller keeps (keepObservation): it ends with the pane
//     or the row, so a released pane leaves no observer behind. A second setPrintInfo replaces
//     the observations of the first.
//  7. A pane whose rows come and go stacks each row with the separator under it
//     (stackRowsWithSeparatorsAfter) and shows them with showRowsWithSeparatorsAfter, which also
//     hides the line under the last row shown. A pane that hears its rows through notifications
//     posted on the print info lists them in observedNotifications().
#pragma once

#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWPrintOptionItemViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <utility>

#include "platform/hx/HXStackView.h"
#include "panel/JWPopUpButton.h"

// The text for an English wording: the family table first, then the default table.
QString JWPaneLocalizedString(const QString &english, const QString &table);
// Looks every text of the widget tree (labels, buttons, tool tips, pop-up items) up as above.
void JWLocalizePaneTexts(QWidget *root, const QString &table);
// Fills an empty pop-up with the items its description lists in the string-list property
// "menuItems" ("-" is a separator).
void JWFillPopUpFromInterface(JWPopUpButton *popUp);
// Hands a preset dictionary to a row that declares Q_INVOKABLE setPresetDict(QVariantMap).
void JWSetRowPresetDict(QObject *row, const QVariantMap &presetDict);

class JWOptionPaneController : public JWDisclosurePrintOptionController {
    Q_OBJECT
public:
    using JWDisclosurePrintOptionController::JWDisclosurePrintOptionController;
    ~JWOptionPaneController() override;

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Writes paneSummary() into the summary field.
    void doUpdate() override;
    // The rows' lines in stack order, joined with " • ".
    virtual QString paneSummary();
    // The string table of the pane's family.
    virtual QString stringsTable() const { return QStringLiteral("LayoutPanes"); }

    // The rows of a pane, in stack order.
    using RowList = QList<JWPrintOptionItemViewController *>;

    // One row in the stack; the separator before it gets separatorIndent, and is stored in
    // *separatorOut when the row hides together with it.
    struct StackEntry {
        JWPrintOptionItemViewController *row = nullptr;
        double separatorIndent = 0.0;
        QPointer<QWidget> *separatorOut = nullptr;
    };

protected:
    // Thin spacer, the rows with a separator before every row but the first, thin spacer.
    void stackRows(HXStackView *stack, const QList<StackEntry> &entries);
    // The rows the print info goes to, and whose lines make the summaries, in stack order.
    virtual QList<JWPrintOptionItemViewController *> rowsInStackOrder() const = 0;
    // The print-info keys the pane summary depends on.
    virtual QStringList observedKeys() const = 0;
    // An observed change; the base refreshes the summary.
    virtual void observeValueForKeyPath(const QString &key);
    // YES: the pane observes its keys only after its rows have the print info, so that it hears
    // every change after them (a pane whose summary reads its rows' controls). NO in the base.
    virtual bool observesAfterRows() const { return false; }
    // Notifications posted with the print info as object that the pane hears once its rows
    // have the print info; each goes to observeNotification (doUpdate in the base).
    virtual QStringList observedNotifications() const { return {}; }
    virtual void observeNotification(const QString &name);
    // The rows' preset lines joined, wrapped in the pane's English format ("Layout: %@"); null
    // when no row has a line.
    QString presetSummary(const QVariantMap &presetDict, const QString &englishFormat);
    QString text(const QString &english) const { return JWPaneLocalizedString(english, stringsTable()); }
    // Sets the visibility priority of a row's view and its separator in stack.
    static void setRowShown(HXStackView *stack, JWPrintOptionItemViewController *row, QWidget *separator, bool shown);
    // Thin spacer (with spacers), then each row followed by a separator stored as the row's
    // separatorLineView, thin spacer.
    static void stackRowsWithSeparatorsAfter(HXStackView *stack, const RowList &rows, bool spacers = true);
    // Shows each row with its separator where its flag is set, hides the others, and hides the
    // separator under the last row shown. Answers that row (null when none is shown).
    static JWPrintOptionItemViewController *
    showRowsWithSeparatorsAfter(HXStackView *stack, const QList<std::pair<JWPrintOptionItemViewController *, bool>> &rows);

    // The current printer's own keys the pane depends on (as a row's observedPrinterKeys); none
    // in the base. A pane with some calls observePrinterKeys() from setPrintInfo, after the
    // base's: each of their changes then goes to observeValueForKeyPath, on the printer
    // "currentPrinter" names (read the print info's printer when hearing of "currentPrinter":
    // observedPrinter() moves after the pane's own keys are told).
    virtual QStringList observedPrinterKeys() const { return {}; }
    void observePrinterKeys();
    std::shared_ptr<class HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }

private:
    void followCurrentPrinter();

    std::shared_ptr<class HXPrinterWrapper> m_observedPrinter;
    std::vector<HXObservationToken> m_printerObservations;
};
