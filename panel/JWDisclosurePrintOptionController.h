// A collapsible option pane: a disclosure button in the title row opens and closes the expanded
// view under the title; while closed, the summary field describes the setting.
//
// The pane's description: a root widget with a vertical layout whose first item is the title row
// (holding "titleTextField" and "disclosureButton") and whose second is "summaryTextField"; the
// content shown while open is the child "expandedView" (or a view set with setExpandedView before
// the pane is first opened). The pane lays out the rest itself:
//   open:   expanded view 6 points under the title row, 12 points in from the leading edge, flush
//           with the trailing edge; the pane ends 8 points under it.
//   closed: the pane ends 8 points under the summary field when it has text, else under the title.
#pragma once

#include "JWPrintOptionController.h"

#include <QAbstractButton>
#include <QPointer>

class QBoxLayout;
class QHBoxLayout;
class QSpacerItem;

class JWDisclosurePrintOptionController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWDisclosurePrintOptionController(QObject *parent = nullptr);
    JWDisclosurePrintOptionController(const QString &interfaceName, HXBundle *bundle, QObject *parent = nullptr);
    ~JWDisclosurePrintOptionController() override;

    QString defaultInterfaceName() const override;

    // Lays the pane out for its current state (see the header comment).
    void updateDisclosureViewConstraints();
    // Opens (YES) or closes the pane from code; an opening counts as the pane's first opening.
    virtual void showExpandedPrintOption(bool flag);

    QWidget *expandedView() const { return m_expandedView; }
    void setExpandedView(QWidget *view);
    bool disclosed() const { return m_disclosed; }
    void setDisclosed(bool disclosed) { m_disclosed = disclosed; }
    bool wasDisclosed() const { return m_wasDisclosed; }
    void setWasDisclosed(bool was) { m_wasDisclosed = was; }
    QAbstractButton *disclosureButton() const { return m_disclosureButton; }
    void setDisclosureButton(QAbstractButton *button) { m_disclosureButton = button; }
    // The widget the closed pane ends 8 points under (summary field or title row); null while open.
    QWidget *nonDisclosedAnchor() const { return m_closedAnchor; }

    // Sets the summary field's text and, while closed, lays the pane out again for it.
    void setSummaryText(const QString &text);

    void awakeFromInterface() override;

public Q_SLOTS:
    // The disclosure button's action (also sent by the panel to open the first application pane):
    // toggles; on the first opening ever posts kJWPrintOptionDisclosedNotification; on every
    // opening records the title with the print info's setDisclosedPrinterOptions.
    virtual void disclosureButtonClicked(QObject *sender = nullptr);

private:
    QBoxLayout *paneLayout() const;
    QWidget *titleRowWidget() const;
    int titleRowIndex() const;

    QPointer<QWidget> m_expandedView;
    QPointer<QAbstractButton> m_disclosureButton;
    QPointer<QWidget> m_closedAnchor;
    QPointer<QWidget> m_expandedHolder; // 12 points in, flush right
    QSpacerItem *m_openSpacer = nullptr; // owned by the pane's layout while open
    bool m_disclosed = false;
    bool m_wasDisclosed = false;
};
