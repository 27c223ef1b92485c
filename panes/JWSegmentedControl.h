// A segmented control: a row of exclusive, checkable segments (one selected at a time), each with
// its own tool tip. The description gives the segments in the string-list property "segments"
// (their labels); clicking a segment selects it and emits segmentClicked.
#pragma once

#include "platform/hx/HXInterfaceAwakable.h"

#include <QButtonGroup>
#include <QWidget>

class QToolButton;

class JWSegmentedControl : public QWidget, public HXInterfaceAwakable {
    Q_OBJECT
public:
    explicit JWSegmentedControl(QWidget *parent = nullptr);

    void setSegmentCount(int count);
    int segmentCount() const;
    void setLabel(const QString &label, int segment);
    void setToolTip(const QString &toolTip, int segment);
    QString toolTip(int segment) const;
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QToolButton *segmentButton(int segment) const;

    void awakeFromInterface() override;

Q_SIGNALS:
    void segmentClicked(int segment);

private:
    QButtonGroup m_group;
};
