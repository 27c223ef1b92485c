// The base of every option pane and row of the print panel and the page-setup sheet: it holds the
// one shared print info, says whether it is shown and whether printing may go on, refreshes on
// "JWPrintOptionsNeedsUpdateNotification", and summarises rows.
//
// The owner's contract, in order: make the pane (initWithInterfaceName with "ui/<Name>" and
// FendrelBundle()), stack its view (and a separator stored with setSeparatorLineView), send
// setPrintInfo once every pane exists, then ask shouldBeShown / shouldAllowPrint as needed.
#pragma once

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXViewController.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class HXPrintInfo;
class JWPrintOptionItemViewController;
class JWPrintOptionView;

// Posted with the print info as object: every pane of that print info refreshes (doUpdate).
extern const QString kJWPrintOptionsNeedsUpdateNotification; // "JWPrintOptionsNeedsUpdateNotification"
// Posted by a collapsible pane opened by its button for the first time; object the pane view's
// window, user info {kJWPrintOptionDisclosedKey: the pane as QObject*}.
extern const QString kJWPrintOptionDisclosedNotification; // "JWPrintOptionDisclosedNotification"
extern const QString kJWPrintOptionDisclosedKey;          // "JWPrintOptionDisclosedKey"

class JWPrintOptionController : public HXViewController {
    Q_OBJECT
public:
    explicit JWPrintOptionController(QObject *parent = nullptr);
    JWPrintOptionController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWPrintOptionController() override;

    // Whether the owner shows the pane; YES in the base.
    virtual bool shouldBeShown();
    // Whether printing may go on; a pane that answers NO has shown its own alert. YES in the base.
    virtual bool shouldAllowPrint();
    // Appends row's summary to summary with JWAppendToSummaryString (a null summary adds nothing).
    void addOptionSummaryInfo(JWPrintOptionItemViewController *row, QString &summary);
    // Sent by a row view whose radio button was clicked; nothing in the base.
    virtual void doClickAction(JWPrintOptionView *rowView);
    // Stores the print info and subscribes doUpdate to its update notification. Overrides call
    // the base first, then observe and refresh. A second call subscribes a second time.
    virtual void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo);
    // Copies the model into the controls; nothing in the base.
    virtual void doUpdate();

    std::shared_ptr<HXPrintInfo> printInfo() const { return m_printInfo; }

    QLabel *titleTextField() const { return m_titleTextField; }
    void setTitleTextField(QLabel *field) { m_titleTextField = field; }
    QLabel *summaryTextField() const { return m_summaryTextField; }
    void setSummaryTextField(QLabel *field) { m_summaryTextField = field; }
    // The separator row the owner stacked after this pane (the stack owns the view).
    QWidget *separatorLineView() const { return m_separatorLineView; }
    void setSeparatorLineView(QWidget *view) { m_separatorLineView = view; }

    // The pane's title text (empty without a title field).
    QString titleText() const;

    // Binds the row views of this pane's description that no inner controller claimed.
    void awakeFromInterface() override;

protected:
    // Shows a field's out-of-range alert (the message looked up, "Resetting to valid value.") as a
    // sheet on the pane's window; correction runs when it is answered. One alert per wrong entry:
    // the alert takes the focus, which ends the edit and checks the field again while it is up.
    void showOutOfRangeAlert(const QString &message, std::function<void()> correction);
    // Keeps an observation for the pane's life (or until clearObservations).
    void keepObservation(HXObservationToken token) { m_observations.push_back(std::move(token)); }
    void clearObservations() { m_observations.clear(); }

private:
    void bindBaseOutlets();

    std::shared_ptr<HXPrintInfo> m_printInfo;
    QPointer<QLabel> m_titleTextField;
    QPointer<QLabel> m_summaryTextField;
    QPointer<QWidget> m_separatorLineView;
    bool m_showingOutOfRangeAlert = false;
    std::vector<HXObservationToken> m_notifications;
    std::vector<HXObservationToken> m_observations;
};
