// An image view whose mouse-down clicks a button ("actionButton", the widget named by the view's
// dynamic property "actionButton").
#pragma once

#include "platform/hx/HXInterfaceAwakable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

class JWClickableImageView : public QLabel, public HXInterfaceAwakable {
    Q_OBJECT
public:
    explicit JWClickableImageView(QWidget *parent = nullptr);

    QAbstractButton *actionButton() const { return m_actionButton; }
    void setActionButton(QAbstractButton *button) { m_actionButton = button; }

    void awakeFromInterface() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<QAbstractButton> m_actionButton;
};
