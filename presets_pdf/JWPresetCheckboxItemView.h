// The view of a preset row of the presets checklist (description "ui/JWPresetCheckboxItem"): one
// box that shows on, off or mixed, for the row's preset.
#pragma once

#include "model/JWPresetObject.h"

#include <QCheckBox>
#include <QWidget>
#include <memory>

class JWPresetCheckboxItemView : public QWidget {
    Q_OBJECT
public:
    explicit JWPresetCheckboxItemView(QWidget *parent = nullptr) : QWidget(parent) {}
    // The box named "presetCheckbox", a direct subview.
    QCheckBox *presetCheckbox() const
    {
        return findChild<QCheckBox *>(QStringLiteral("presetCheckbox"), Qt::FindDirectChildrenOnly);
    }
    std::shared_ptr<JWPresetObject> preset() const { return m_preset; }
    void setPreset(std::shared_ptr<JWPresetObject> preset) { m_preset = std::move(preset); }

private:
    std::shared_ptr<JWPresetObject> m_preset;
};
