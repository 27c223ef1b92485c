// The view of a header row of the presets checklist (description "ui/JWPresetGroupItem").
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class JWPresetGroupItemView : public QWidget {
    Q_OBJECT
public:
    explicit JWPresetGroupItemView(QWidget *parent = nullptr) : QWidget(parent) {}
    // The label named "titleTextField" of the description.
    QLabel *titleTextField() const { return findChild<QLabel *>(QStringLiteral("titleTextField")); }
};
