// The destination-paper row of the paper-handling pane: the paper that scaling to fit prints
// onto. It is the panel's paper-size row over the same menu, with the document's own paper
// offered first as the suggested paper and without the custom-sizes command; usable only while
// scaling to fit.
#pragma once

#include "panel/JWPaperSizesController.h"

#include <QLabel>
#include <QPointer>
#include <QVariantMap>

class JWDestinationPaperSizeViewController : public JWPaperSizesController {
    Q_OBJECT
public:
    explicit JWDestinationPaperSizeViewController(QObject *parent = nullptr);
    ~JWDestinationPaperSizeViewController() override;

    QString defaultInterfaceName() const override { return {}; }
    void awakeFromInterface() override;
    bool shouldBeShown() override { return true; }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void observeValueForKeyPath(const QString &key) override;
    void updatePaperSizePopupMenu() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    QVariantMap presetDict() const { return m_presetDict; }
    Q_INVOKABLE void setPresetDict(const QVariantMap &presetDict) { m_presetDict = presetDict; }
    JWPopUpButton *destinationPaperSizePopUpButton() const { return paperPopupButton(); }
    QLabel *suggetedPaperLabel() const { return m_suggetedPaperLabel; }
    QString suggetedPaperTitle() const { return m_suggetedPaperTitle; }

public Q_SLOTS:
    void selectPaperSize(QAction *item) override;

private:
    QPointer<QLabel> m_suggetedPaperLabel;
    QString m_suggetedPaperTitle;
    QVariantMap m_presetDict;
};
