// The demo document's own print options, handed to the print panel as an accessory: whether to
// print the page frame (the preview shows it, so the panel redraws the preview on a change) and
// how to print images.
#pragma once

#include "platform/hx/HXViewController.h"

#include <QVariantList>

class DemoAccessory : public HXViewController {
    Q_OBJECT
    Q_PROPERTY(bool printFrame READ printFrame WRITE setPrintFrame NOTIFY printFrameChanged)
public:
    explicit DemoAccessory(QObject *parent = nullptr);
    void loadView() override;

    bool printFrame() const { return m_printFrame; }
    void setPrintFrame(bool on);

    Q_INVOKABLE QVariantList localizedSummaryItems() const;
    Q_INVOKABLE QStringList keyPathsForValuesAffectingPreview() const { return {QStringLiteral("printFrame")}; }

Q_SIGNALS:
    void printFrameChanged();

private:
    bool m_printFrame = true;
    QString m_images = QStringLiteral("Full resolution");
};
