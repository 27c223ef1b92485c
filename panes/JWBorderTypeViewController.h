// The border row: no border, or a single or double hairline or thin line around each page of a
// sheet with several pages.
#pragma once

#include "JWOptionRowController.h"

#include <QLabel>
#include <QPointer>

#include "panel/JWPopUpButton.h"

extern const int32_t kJWBorderTypeMenuValues[7];
// The summary name of border types 1 to 4; null for any other.
QString JWBorderTypeName(int64_t borderType);

class JWBorderTypeViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWBorderTypeViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    JWPopUpButton *borderTypePopUpButton() const { return m_borderTypePopUpButton; }
    QLabel *borderTypeTextView() const { return m_borderTypeTextView; }

public Q_SLOTS:
    void changeBorderPopup(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("pageBorderType")}; }

private:
    QPointer<JWPopUpButton> m_borderTypePopUpButton;
    QPointer<QLabel> m_borderTypeTextView;
};
