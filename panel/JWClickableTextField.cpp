/*
 * Passes a left press on a label to a button. The button is found by name in the label's own
 * widget tree when the interface awakens, and the two free functions do the lookup and the click.
 */
#include "JWClickableTextField.h"

#include "platform/hx/HXButton.h"

#include <QMouseEvent>

void JWPerformClick(QAbstractButton *button, QObject *sender)
{
    if (!button)
        return;
    // HXButton is told who sent the click; click() has no such argument.
    if (auto *hx = qobject_cast<HXButton *>(button))
        hx->performClick(sender);
    else
        button->click();
}

QWidget *JWFindInDescription(const QWidget *w, const QString &name)
{
    if (!w || name.isEmpty())
        return nullptr;
    const QWidget *top = w;
    while (top->parentWidget())
        top = top->parentWidget();
    // findChild looks at descendants only, so the topmost widget is compared first.
    if (top->objectName() == name)
        return const_cast<QWidget *>(top);
    return top->findChild<QWidget *>(name);
}

JWClickableTextField::JWClickableTextField(QWidget *parent) : QLabel(parent) {}

void JWClickableTextField::awakeFromInterface()
{
    // A button set from code before awakening wins over the named one.
    if (!m_actionButton)
        m_actionButton = qobject_cast<QAbstractButton *>(JWFindInDescription(this, property("actionButton").toString()));
}

void JWClickableTextField::mousePressEvent(QMouseEvent *event)
{
    // The click belongs to the button, not to the label's own handling (selection, links).
    if (m_actionButton && event->button() == Qt::LeftButton) {
        JWPerformClick(m_actionButton, this);
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
