/*
 * Builds the options form on request from two members and writes each edit back to them, so the
 * summary can be read even before the form exists. The frame choice also goes to DemoDocument's
 * shared drawing flag, while the images choice is kept here for the summary.
 */
#include "DemoAccessory.h"

#include "DemoDocument.h"

#include "platform/hx/HXPrintPanelAccessory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

DemoAccessory::DemoAccessory(QObject *parent) : HXViewController(parent)
{
    setTitle(QStringLiteral("Demo Document"));
}

void DemoAccessory::loadView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    auto *frame = new QCheckBox(QStringLiteral("Print the page frame"), view);
    // Set before connecting, so filling in the initial state doesn't run the setter.
    frame->setChecked(m_printFrame);
    connect(frame, &QCheckBox::toggled, this, &DemoAccessory::setPrintFrame);
    auto *images = new QComboBox(view);
    images->addItems({QStringLiteral("Full resolution"), QStringLiteral("Draft")});
    images->setCurrentText(m_images);
    connect(images, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_images = t; });
    form->addRow(QString(), frame);
    form->addRow(QStringLiteral("Images:"), images);
    setView(view);
}

void DemoAccessory::setPrintFrame(bool on)
{
    if (on == m_printFrame)
        return;
    m_printFrame = on;
    // Must precede the signal: a preview redrawn in response reads this flag, and would otherwise
    // draw the old frame state.
    DemoDocument::setPrintsFrame(on);
    Q_EMIT printFrameChanged();
}

QVariantList DemoAccessory::localizedSummaryItems() const
{
    return {QVariantMap{{HXPrintPanelAccessorySummaryItemNameKey, QStringLiteral("Frame")},
                        {HXPrintPanelAccessorySummaryItemDescriptionKey, m_printFrame ? QStringLiteral("On") : QStringLiteral("Off")}},
            QVariantMap{{HXPrintPanelAccessorySummaryItemNameKey, QStringLiteral("Images")},
                        {HXPrintPanelAccessorySummaryItemDescriptionKey, m_images}}};
}
