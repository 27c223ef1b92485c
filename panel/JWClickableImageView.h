// An image view whose mouse-down clicks a button, exactly as the clickable text field does: both
// are labels (one shows a picture, the other text), so the image view is that field under its own
// class name, which interface descriptions use.
#pragma once

#include "JWClickableTextField.h"

class JWClickableImageView : public JWClickableTextField {
    Q_OBJECT
public:
    explicit JWClickableImageView(QWidget *parent = nullptr) : JWClickableTextField(parent) {}
};
