/*
 * Supplies what the option panes share: translating texts, stacking rows with separators, and
 * passing a print info on to the rows while observing it. setPrintInfo() drives the rest: it drops
 * old observations, loads the view, gives each row the print info, registers the pane's observers
 * and writes the summary. Later changes arrive through observeValueForKeyPath() or
 * observeNotification(), which by default just rewrite the summary. Panes and rows that follow
 * keys of the printer itself use observePrinterKeys(), which moves its observers whenever the
 * current printer changes.
 */
#include "JWOptionPaneController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>

QString JWPaneLocalizedString(const QString &english, const QString &table)
{
    if (english.isEmpty())
        return english;
    const QString own = jwGetLocalizedString(english, table);
    // Getting the same text back counts as not found in the pane's table, and the default table is
    // tried next.
    return own != english ? own : jwGetLocalizedString(english);
}

namespace {
void localizeMenu(QMenu *menu, const QString &table)
{
    if (!menu)
        return;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            a->setText(JWPaneLocalizedString(a->text(), table));
        // Recurses into submenus; an ordinary item has a null menu, which ends the recursion.
        localizeMenu(a->menu(), table);
    }
}
} // namespace

void JWLocalizePaneTexts(QWidget *root, const QString &table)
{
    if (!root)
        return;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren() leaves out the widget it is called on, so the root is added by hand.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->toolTip().isEmpty())
            w->setToolTip(JWPaneLocalizedString(w->toolTip(), table));
        if (!w->accessibleName().isEmpty())
            w->setAccessibleName(JWPaneLocalizedString(w->accessibleName(), table));
        // Tested ahead of QAbstractButton so that a pop-up has its menu items translated and not a
        // button text.
        if (auto *popUp = qobject_cast<JWPopUpButton *>(w)) {
            localizeMenu(popUp->menu(), table);
            popUp->update();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(JWPaneLocalizedString(label->text(), table));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setText(JWPaneLocalizedString(button->text(), table));
        }
    }
}

void JWSetRowPresetDict(QObject *row, const QVariantMap &presetDict)
{
    // Calls the setter by name, so the row only has to be a QObject with an invokable
    // setPresetDict. The direct connection finishes the call before returning, which
    // presetSummary() needs because it asks for the summary straight afterwards.
    if (row)
        QMetaObject::invokeMethod(row, "setPresetDict", Qt::DirectConnection, Q_ARG(QVariantMap, presetDict));
}

JWOptionPaneController::~JWOptionPaneController()
{
    // Ends the observations while the object is still whole, before its members are destroyed.
    clearObservations();
}

void JWOptionPaneController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    JWLocalizePaneTexts(viewIfLoaded(), stringsTable());
}

void JWOptionPaneController::stackRows(HXStackView *stack, const QList<StackEntry> &entries)
{
    if (!stack)
        return;
    AddThinSpacerView(stack);
    bool first = true;
    for (const StackEntry &e : entries) {
        if (!e.row || !e.row->view())
            continue;
        // The line goes above each row but the first one stacked and belongs to the row below it.
        // Rows A, B and C give A, line, B, line, C; if A has no view, B comes first and gets no
        // line.
        if (!first) {
            QWidget *separator = AddSeparatorLineView(stack, e.separatorIndent);
            e.row->setSeparatorLineView(separator);
            if (e.separatorOut)
                *e.separatorOut = separator;
        }
        first = false;
        stack->addArrangedSubview(e.row->view());
    }
    AddThinSpacerView(stack);
}

void JWOptionPaneController::setRowShown(HXStackView *stack, JWPrintOptionItemViewController *row, QWidget *separator,
                                         bool shown)
{
    if (!stack || !row)
        return;
    // Hiding changes only the priority; the row stays in the stack, so its position is kept for
    // when it is shown again.
    const int priority = shown ? HXStackView::VisibilityPriorityMustHold : HXStackView::VisibilityPriorityNotVisible;
    stack->setVisibilityPriority(priority, row->viewIfLoaded());
    if (separator)
        stack->setVisibilityPriority(priority, separator);
}

void JWOptionPaneController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Comes first so that a second call does not leave callbacks on the former print info. A null
    // print info therefore just detaches the pane.
    clearObservations();
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // Asks for the view so that the interface is loaded and the outlets behind rowsInStackOrder()
    // are set before the rows are visited.
    view();
    QPointer<JWOptionPaneController> self(this);
    auto observeKeys = [&] {
        for (const QString &key : observedKeys())
            keepObservation(printInfo->observe(key, [self, key] {
                if (self)
                    self->observeValueForKeyPath(key);
            }));
    };
    // Decides whether the pane registers before or after its rows. A pane whose summary reads the
    // rows' pop-ups has to come after them, or it would read the old selection.
    if (!observesAfterRows())
        observeKeys();
    for (JWPrintOptionItemViewController *row : rowsInStackOrder())
        if (row)
            row->setPrintInfo(printInfo);
    if (observesAfterRows())
        observeKeys();
    // The print info is given as the sender, so a notification posted for another print info does
    // not reach this pane.
    for (const QString &name : observedNotifications())
        keepObservation(HXNotificationCenter::defaultCenter().addObserver(name, printInfo.get(),
                                                                          [self, name](const HXNotification &) {
                                                                              if (self)
                                                                                  self->observeNotification(name);
                                                                          }));
    doUpdate();
}

void JWOptionPaneController::observeValueForKeyPath(const QString &)
{
    doUpdate();
}

void JWOptionPaneController::observeNotification(const QString &)
{
    doUpdate();
}

void JWOptionPaneController::stackRowsWithSeparatorsAfter(HXStackView *stack, const RowList &rows, bool spacers)
{
    if (!stack)
        return;
    if (spacers)
        AddThinSpacerView(stack);
    for (JWPrintOptionItemViewController *row : rows) {
        if (!row || !row->view())
            continue;
        stack->addArrangedSubview(row->view());
        // Here the line goes below its row, the last one included; showRowsWithSeparatorsAfter()
        // later hides the one that ends the list.
        row->setSeparatorLineView(AddSeparatorLineView(stack, 0.0));
    }
    if (spacers)
        AddThinSpacerView(stack);
}

JWPrintOptionItemViewController *JWOptionPaneController::showRowsWithSeparatorsAfter(
    HXStackView *stack, const QList<std::pair<JWPrintOptionItemViewController *, bool>> &rows)
{
    if (!stack)
        return nullptr;
    JWPrintOptionItemViewController *last = nullptr;
    for (const auto &[row, shown] : rows) {
        if (!row)
            continue;
        setRowShown(stack, row, row->separatorLineView(), shown);
        if (shown)
            last = row;
    }
    // Must follow the loop, which has just shown this line along with its row. If feed and type
    // are shown and quality is hidden, the result is feed, line, type, and the type row is
    // returned.
    if (last)
        stack->setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, last->separatorLineView());
    return last;
}

void JWOptionPaneController::doUpdate()
{
    // Without a print info the summary text is left as it was.
    if (printInfo())
        setSummaryText(paneSummary());
}

QString JWOptionPaneController::paneSummary()
{
    QString summary;
    for (JWPrintOptionItemViewController *row : rowsInStackOrder())
        addOptionSummaryInfo(row, summary);
    return summary;
}

QString JWOptionPaneController::presetSummary(const QVariantMap &presetDict, const QString &englishFormat)
{
    QString lines;
    for (JWPrintOptionItemViewController *row : rowsInStackOrder()) {
        if (!row)
            continue;
        // The preset has to be in place before summaryForPreset() is called, because rows read
        // their line from it.
        JWSetRowPresetDict(row, presetDict);
        JWAppendToSummaryString(row->summaryForPreset(), lines);
    }
    if (lines.isEmpty())
        return QString();
    // The format is translated with its placeholder and filled in afterwards; the rows' lines
    // arrive already translated.
    return text(englishFormat).replace(QStringLiteral("%@"), lines);
}

void JWFillPopUpFromInterface(JWPopUpButton *popUp)
{
    // A pop-up that already has items is left alone, so a repeated call neither doubles them nor
    // resets the selection.
    if (!popUp || popUp->numberOfItems() > 0)
        return;
    for (const QString &title : popUp->property("menuItems").toStringList()) {
        if (title == QStringLiteral("-"))
            popUp->addSeparatorItem();
        else
            popUp->addItemWithTitle(title);
    }
    if (popUp->numberOfItems() > 0)
        popUp->selectItemAtIndex(0);
}

void JWOptionPaneController::observePrinterKeys()
{
    const auto info = printInfo();
    if (!info || observedPrinterKeys().isEmpty())
        return;
    QPointer<JWOptionPaneController> self(this);
    keepObservation(info->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->followCurrentPrinter();
    }));
    // Called directly as well, to cover the printer that is already current; the observer handles
    // the later ones.
    followCurrentPrinter();
}

void JWOptionPaneController::followCurrentPrinter()
{
    // Cleared before the new printer is taken, so changes of the former one no longer reach this
    // object. With no current printer the key list below is empty and nothing is observed.
    m_printerObservations.clear();
    const auto info = printInfo();
    m_observedPrinter = info ? info->currentPrinter() : nullptr;
    QPointer<JWOptionPaneController> self(this);
    for (const QString &key : m_observedPrinter ? observedPrinterKeys() : QStringList())
        m_printerObservations.push_back(m_observedPrinter->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
}
