// The media-type row of the media and quality pane: the printer's media types, bound to
// mediaType; titled "Paper Type" while every type the printer offers is paper.
#pragma once

#include "JWMediaChoiceRowController.h"

#include <QLabel>

// The media types that are not paper.
extern const QStringList kJWNonPaperMediaTypes; // cd-dvd, disc, envelope, labels, transparency, other

class JWMediaTypeController : public JWMediaChoiceRowController {
    Q_OBJECT
public:
    explicit JWMediaTypeController(QObject *parent = nullptr);

    QList<QStringList> choices() override;
    JWPopUpButton *popUpButton() const override { return m_mediaTypePopUpButton; }
    void rebuild() override { populateMediaTypePopup(); }
    void populateMediaTypePopup();
    bool mediaTypesAreOnlyPaper();
    void doUpdate() override;
    void changeMediaTypePopup(JWPopUpButton *popup);
    QString summary() override;
    QString summaryForPreset() override;
    void awakeFromInterface() override;

    JWPopUpButton *mediaTypePopUpButton() const { return m_mediaTypePopUpButton; }
    QLabel *mediaTypeTextView() const { return m_mediaTypeTextView; }
    QLabel *mediaTypeTitleTextView() const { return m_mediaTypeTitleTextView; }

protected:
    QString choiceTable() const override { return QStringLiteral("MediaTypes"); }
    QStringList observedKeys() const override { return {QStringLiteral("currentPrinter"), QStringLiteral("mediaType")}; }
    QStringList observedPrinterKeys() const override
    {
        return {QStringLiteral("mediaTypeChoices"), QStringLiteral("localizableStringsDict")};
    }
    void changeFromPopup(JWPopUpButton *popup) override { changeMediaTypePopup(popup); }

private:
    QPointer<JWPopUpButton> m_mediaTypePopUpButton;
    QPointer<QLabel> m_mediaTypeTextView;
    QPointer<QLabel> m_mediaTypeTitleTextView;
    QString m_describedTitle; // the row title of the description, localized
};
