/*
 * Shows a row of checkable tool buttons in an exclusive button group. addSegment appends to the
 * buttons and to the tags together, so one index serves both lists, and it is also the button's id
 * in the group. A click therefore reports the segment index directly through activated.
 */
#include "HXSegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>

HXSegmentedControl::HXSegmentedControl(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // idClicked follows user clicks only, so selecting a segment from code does not emit
    // activated.
    connect(m_group, &QButtonGroup::idClicked, this, &HXSegmentedControl::activated);
}

void HXSegmentedControl::addSegment(int tag, const QString &label, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setCheckable(true);
    button->setText(label);
    button->setToolTip(toolTip);
    // The id is the count before the append: the third segment gets 2. Left to itself the group
    // would hand out negative ids, which are no indexes.
    m_group->addButton(button, int(m_segments.size()));
    m_layout->addWidget(button);
    m_segments.append(button);
    m_tags.append(tag);
}

int HXSegmentedControl::selectedSegment() const
{
    return m_group->checkedId();
}

void HXSegmentedControl::setSelectedSegment(int index)
{
    if (QToolButton *b = segmentButton(index))
        b->setChecked(true);
}

bool HXSegmentedControl::selectSegmentWithTag(int tag)
{
    const int index = int(m_tags.indexOf(tag));
    if (index < 0)
        return false;
    setSelectedSegment(index);
    return true;
}

int HXSegmentedControl::tagForSegment(int index) const
{
    // With nothing selected checkedId() is -1, which ends here as tag -1 too.
    return index >= 0 && index < m_tags.size() ? m_tags.at(index) : -1;
}

QString HXSegmentedControl::toolTipForSegment(int index) const
{
    QToolButton *b = segmentButton(index);
    return b ? b->toolTip() : QString();
}

void HXSegmentedControl::setImage(const QIcon &image, int index)
{
    if (QToolButton *b = segmentButton(index)) {
        b->setIcon(image);
        b->setToolButtonStyle(image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }
}

QToolButton *HXSegmentedControl::segmentButton(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments.at(index).data() : nullptr;
}

void HXSegmentedControl::awakeFromInterface()
{
    // Segments already added in code win, and a second call adds nothing.
    if (!m_segments.isEmpty())
        return;
    const QStringList tags = property("segmentTags").toString().split(u'|', Qt::SkipEmptyParts);
    // Empty labels are kept, so "A||C" leaves the second segment blank and C on the third. A list
    // that is too short gives empty strings through value().
    const QStringList labels = property("segmentLabels").toString().split(u'|');
    const QStringList tips = property("segmentToolTips").toString().split(u'|');
    for (int i = 0; i < tags.size(); ++i)
        addSegment(tags.at(i).trimmed().toInt(), labels.value(i), tips.value(i));
}
