// A text field whose mouse-down clicks a button ("actionButton", bound like a row view's outlets:
// the widget named by the field's dynamic property "actionButton"), so a label can open its pane.
#pragma once

#include "platform/hx/HXInterfaceAwakable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

class JWClickableTextField : public QLabel, public HXInterfaceAwakable {
    Q_OBJECT
public:
    explicit JWClickableTextField(QWidget *parent = nullptr);

    QAbstractButton *actionButton() const { return m_actionButton; }
    void setActionButton(QAbstractButton *button) { m_actionButton = button; }

    void awakeFromInterface() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<QAbstractButton> m_actionButton;
};

// Clicks a button on behalf of sender: HXButton's performClick, else the plain click.
void JWPerformClick(QAbstractButton *button, QObject *sender);
// The widget of that objectName in the description that holds w (its topmost ancestor).
QWidget *JWFindInDescription(const QWidget *w, const QString &name);
