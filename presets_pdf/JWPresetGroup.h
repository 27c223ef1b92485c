// A header row of the presets checklist ("Printer", "Custom").
#pragma once

#include "platform/hx/HXObject.h"

#include <QString>

class JWPresetGroup : public HXObject {
public:
    explicit JWPresetGroup(QString title) : m_title(std::move(title)) {}
    QString title() const { return m_title; }

private:
    QString m_title;
};
