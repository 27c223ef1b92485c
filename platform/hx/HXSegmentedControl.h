// A segmented control: a row of exclusive segments, each with a tag, a label or image and a tool
// tip. In an interface description its segments come from dynamic properties, each a list
// separated by "|": "segmentTags" (integers), "segmentLabels" and "segmentToolTips".
#pragma once

#include "HXInterfaceAwakable.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

class HXSegmentedControl : public QWidget, public HXInterfaceAwakable {
    Q_OBJECT
public:
    explicit HXSegmentedControl(QWidget *parent = nullptr);

    void addSegment(int tag, const QString &label, const QString &toolTip);
    int segmentCount() const { return int(m_segments.size()); }
    // The selected segment's index, or -1.
    int selectedSegment() const;
    void setSelectedSegment(int index);
    // Selects the segment with that tag; false (selection unchanged) when none has it.
    bool selectSegmentWithTag(int tag);
    int tagForSegment(int index) const;
    int selectedTag() const { return tagForSegment(selectedSegment()); }
    QString toolTipForSegment(int index) const;
    void setImage(const QIcon &image, int index);
    QToolButton *segmentButton(int index) const;

    void awakeFromInterface() override;

Q_SIGNALS:
    // The user chose a segment.
    void activated(int index);

private:
    QHBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<QPointer<QToolButton>> m_segments;
    QList<int> m_tags;
};
