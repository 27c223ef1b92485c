/*
 * Emits didBeginEditing once QLineEdit has done its own focus-in handling.
 */
#include "JWScalingTextField.h"

JWScalingTextField::JWScalingTextField(QWidget *parent) : QLineEdit(parent) {}

void JWScalingTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT didBeginEditing();
}
