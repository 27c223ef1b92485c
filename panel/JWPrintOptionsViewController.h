// The print panel's scrolling options column: a scroll view whose clip view shows the options
// stack. It grows the panel's window when a collapsible pane of its window is opened for the
// first time, so that the opened pane shows (unless the user saved a size of their own).
#pragma once

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"
#include "platform/hx/HXViewController.h"

#include <QPointer>
#include <QScrollArea>

class JWDisclosurePrintOptionController;

// The application's user default holding the panel size the user chose by resizing, as
// HXStringFromSize text; only its height is used.
extern const QString kJWPrintingPanelSizeKey; // "JWPrintingPanelSize"

class JWPrintOptionsViewController : public HXViewController {
    Q_OBJECT
public:
    explicit JWPrintOptionsViewController(QObject *parent = nullptr);
    ~JWPrintOptionsViewController() override;

    QScrollArea *printOptionsScrollView() const { return m_scrollView; }
    // The scroll view's viewport.
    QWidget *printOptionsClipView() const { return m_scrollView ? m_scrollView->viewport() : nullptr; }
    HXStackView *printOptionsStackView() const { return m_stackView; }

    // The standard options section's view when it heads the column, and the first application
    // pane's view; the panel's one-time sizing fits its height to them.
    QWidget *standardOptionsView() const { return m_standardOptionsView; }
    void setStandardOptionsView(QWidget *view) { m_standardOptionsView = view; }
    QWidget *firstApplicationOptionView() const { return m_firstApplicationOptionView; }
    void setFirstApplicationOptionView(QWidget *view) { m_firstApplicationOptionView = view; }

    void awakeFromInterface() override;

    // Handler of a pane's first opening: queues printOptionDisclosed for a later turn.
    void printOptionDisclosedNotification(QObject *pane);
    // Grows the window by what the opened pane lacks to show, within the screen's visible area.
    void printOptionDisclosed(JWDisclosurePrintOptionController *pane);

private:
    QPointer<QScrollArea> m_scrollView;
    QPointer<HXStackView> m_stackView;
    QPointer<QWidget> m_standardOptionsView, m_firstApplicationOptionView;
    HXObservationToken m_disclosedObservation;
};
