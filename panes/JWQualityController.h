// The print-quality row of the media and quality pane: the printer's qualities in its own order,
// bound to quality ("High" is shown as "Best"); photo media raise the quality to "High".
#pragma once

#include "JWMediaChoiceRowController.h"

class JWQualityController : public JWMediaChoiceRowController {
    Q_OBJECT
public:
    explicit JWQualityController(QObject *parent = nullptr);

    QList<QStringList> choices() override;
    JWPopUpButton *popUpButton() const override { return m_qualityPopUpButton; }
    void rebuild() override { updateQualityPopupChoices(); }
    void updateQualityPopupChoices();
    // "High" is named as "Best"; the "Localizable" table, then the printer's strings.
    QString displayName(const QString &keyword) override;
    void doUpdate() override;
    void changeQualityPopup(JWPopUpButton *popup);
    QString summary() override;
    QString summaryForPreset() override;
    void awakeFromInterface() override;

    int getIndexOfNormalQualityString();
    int getIndexOfQualityString();
    // Photo paper: the keyword starts with "photographic-" or ends with "-photo", in either the
    // IPP or the PPD spelling.
    static bool isPhotoMedia(const QString &mediaType);
    // The printer's list holds exactly this keyword.
    bool qualityHasSetting(const QString &quality);

    JWPopUpButton *qualityPopUpButton() const { return m_qualityPopUpButton; }

protected:
    QString choiceTable() const override { return QStringLiteral("Localizable"); }
    QStringList observedKeys() const override
    {
        return {QStringLiteral("currentPrinter"), QStringLiteral("quality"), QStringLiteral("mediaType")};
    }
    QStringList observedPrinterKeys() const override { return {QStringLiteral("qualityChoices")}; }
    // A new list only tells the pane: it rebuilds the list when it decides the rows' visibility.
    void observeValueForKeyPath(const QString &key) override;
    void changeFromPopup(JWPopUpButton *popup) override { changeQualityPopup(popup); }

private:
    // The quality's name in "Localizable" only ("High" as "Best").
    static QString qualityName(const QString &quality);

    QPointer<JWPopUpButton> m_qualityPopUpButton;
    QPointer<QLabel> m_qualityTextView;
};
