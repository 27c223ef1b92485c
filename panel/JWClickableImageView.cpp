/*
 * Passes a left press on the picture to the action button, which is looked up by name on awakening
 * unless one was set before.
 */
#include "JWClickableImageView.h"

#include "JWClickableTextField.h"

#include <QMouseEvent>

JWClickableImageView::JWClickableImageView(QWidget *parent) : QLabel(parent) {}

void JWClickableImageView::awakeFromInterface()
{
    if (!m_actionButton)
        m_actionButton = qobject_cast<QAbstractButton *>(JWFindInDescription(this, property("actionButton").toString()));
}

void JWClickableImageView::mousePressEvent(QMouseEvent *event)
{
    // Without a button, or for another mouse button, the press goes to QLabel.
    if (m_actionButton && event->button() == Qt::LeftButton) {
        JWPerformClick(m_actionButton, this);
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
