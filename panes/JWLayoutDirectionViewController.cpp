/*
 * Ties the four segments of a control to the layout direction held by the print info. The segment
 * index is the common key: the value, name and description tables are all read by it, and
 * segmentOf() turns a stored direction back into an index. A click runs changeLayoutDirection(),
 * which writes the value, and doUpdate() goes the other way and selects the segment for the stored
 * value. The live summary and the preset summary share the name table but treat an unknown
 * direction differently.
 */
#include "JWLayoutDirectionViewController.h"

#include "JWSegmentedControl.h"

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXPrintInfo.h"

#include <QToolButton>

// The position here is the segment number, so the order must match kDirectionNames,
// kDirectionDescriptions and the control's pictures. Moving an entry in one table alone would show
// one direction and store another.
const int32_t kJWLayoutDirectionSegmentValues[4] = {kJWLayoutLeftRightTopBottom, kJWLayoutRightLeftTopBottom,
                                                     kJWLayoutTopBottomLeftRight, kJWLayoutTopBottomRightLeft};

namespace {
const char *const kDirectionNames[4] = {"Left-Right-Top-Bottom", "Right-Left-Top-Bottom", "Top-Bottom-Left-Right",
                                        "Top-Bottom-Right-Left"};
// What each segment's picture shows, in words, for its tool tip and for assistive technology.
const char *const kDirectionDescriptions[4] = {"Left to right, top to bottom", "Right to left, top to bottom",
                                               "Top to bottom, left to right", "Top to bottom, right to left"};
const QString kLayoutDirectionKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutDirection");

// The segment of a direction, -1 for a value outside the table.
int segmentOf(int64_t direction)
{
    for (int i = 0; i < 4; ++i)
        if (kJWLayoutDirectionSegmentValues[i] == direction)
            return i;
    return -1;
}
} // namespace

QString JWLayoutDirectionName(int64_t direction)
{
    // An unknown direction gives -1, which qMax raises to 0, so the lookup stays inside the table
    // and answers its first name.
    return QString::fromLatin1(kDirectionNames[qMax(0, segmentOf(direction))]);
}

JWLayoutDirectionViewController::JWLayoutDirectionViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("layoutDirectionSegmentedControl"), &m_layoutDirectionSegmentedControl);
}

void JWLayoutDirectionViewController::awakeFromInterface()
{
    JWOptionRowController::awakeFromInterface();
    if (!m_layoutDirectionSegmentedControl)
        return;
    // The control makes its segments when it wakes, which may come after this row.
    m_layoutDirectionSegmentedControl->awakeFromInterface();
    for (int i = 0; i < 4; ++i) {
        const QString words = text(QString::fromLatin1(kDirectionDescriptions[i]));
        m_layoutDirectionSegmentedControl->setToolTip(words, i);
        if (QToolButton *segment = m_layoutDirectionSegmentedControl->segmentButton(i))
            segment->setAccessibleName(words);
    }
    connect(m_layoutDirectionSegmentedControl, &JWSegmentedControl::segmentClicked, this,
            [this] { changeLayoutDirection(m_layoutDirectionSegmentedControl); });
}

void JWLayoutDirectionViewController::changeLayoutDirection(QObject *)
{
    const auto info = printInfo();
    const int segment = m_layoutDirectionSegmentedControl ? m_layoutDirectionSegmentedControl->selectedSegment() : -1;
    // Without a control the segment is -1, and the range check keeps that and any index past 3
    // away from the table.
    if (info && segment >= 0 && segment < 4)
        info->setNUpLayoutDirection(uint16_t(kJWLayoutDirectionSegmentValues[segment]));
}

void JWLayoutDirectionViewController::doUpdate()
{
    const auto info = printInfo();
    if (!info || !m_layoutDirectionSegmentedControl)
        return;
    // Falls back to segment 0 for an unknown direction, as JWLayoutDirectionName() does, so the
    // control and the summary agree.
    m_layoutDirectionSegmentedControl->setSelectedSegment(qMax(0, segmentOf(info->nUpLayoutDirection())));
    m_layoutDirectionSegmentedControl->setEnabled(info->nUpEnabled());
}

QString JWLayoutDirectionViewController::summary()
{
    const auto info = printInfo();
    return info ? text(JWLayoutDirectionName(info->nUpLayoutDirection())) : QString();
}

QString JWLayoutDirectionViewController::summaryForPreset()
{
    const QVariantMap preset = presetDict();
    if (!preset.contains(kLayoutDirectionKey))
        return QString();
    // A preset with an unknown direction gets no summary text, where the live summary would name
    // the first direction.
    const int segment = segmentOf(preset.value(kLayoutDirectionKey).toLongLong());
    return segment < 0 ? QString() : text(QString::fromLatin1(kDirectionNames[segment]));
}
