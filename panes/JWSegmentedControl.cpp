/*
 * Builds a row of checkable tool buttons in an exclusive button group, where a button's id is its
 * segment index. The group holds the state: the count, labels, tool tips and selection are all
 * reached through it.
 */
#include "JWSegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

JWSegmentedControl::JWSegmentedControl(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group.setExclusive(true);
    connect(&m_group, &QButtonGroup::idClicked, this, &JWSegmentedControl::segmentClicked);
}

void JWSegmentedControl::awakeFromInterface()
{
    const QStringList labels = property("segments").toStringList();
    // Segments already made in code win over the described labels, and a second call changes
    // nothing.
    if (labels.isEmpty() || segmentCount() > 0)
        return;
    setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        setLabel(labels.at(i), i);
}

void JWSegmentedControl::setSegmentCount(int count)
{
    // Removing from the end keeps the ids running from 0 without gaps. A deleted button leaves the
    // group by itself, which lowers the count.
    while (segmentCount() > count)
        delete segmentButton(segmentCount() - 1);
    while (segmentCount() < count) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        // The count is read before the button joins, so with two segments present the new one gets
        // id 2.
        m_group.addButton(button, segmentCount());
        layout()->addWidget(button);
    }
}

int JWSegmentedControl::segmentCount() const
{
    return int(m_group.buttons().size());
}

QToolButton *JWSegmentedControl::segmentButton(int segment) const
{
    return qobject_cast<QToolButton *>(m_group.button(segment));
}

void JWSegmentedControl::setLabel(const QString &label, int segment)
{
    if (QToolButton *b = segmentButton(segment))
        b->setText(label);
}

void JWSegmentedControl::setToolTip(const QString &toolTip, int segment)
{
    if (QToolButton *b = segmentButton(segment))
        b->setToolTip(toolTip);
}

QString JWSegmentedControl::toolTip(int segment) const
{
    QToolButton *b = segmentButton(segment);
    return b ? b->toolTip() : QString();
}

int JWSegmentedControl::selectedSegment() const
{
    // With nothing checked this is -1.
    return m_group.checkedId();
}

void JWSegmentedControl::setSelectedSegment(int segment)
{
    if (QToolButton *b = segmentButton(segment))
        b->setChecked(true);
}
