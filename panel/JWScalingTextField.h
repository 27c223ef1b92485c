// The scale field: announces the start of editing as soon as it gains focus, before any key is
// typed, so its row can drop the percent sign at once.
#pragma once

#include <QLineEdit>

class JWScalingTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit JWScalingTextField(QWidget *parent = nullptr);

Q_SIGNALS:
    void didBeginEditing();

protected:
    void focusInEvent(QFocusEvent *event) override;
};
