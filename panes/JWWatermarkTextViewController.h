// The watermark's text row: the text (its font chosen in the desktop's font dialog), how it is
// justified and where on the page it goes. A click on the row while the watermark is off turns
// it on at the location the row remembers and puts the cursor into the text.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include "platform/hx/HXAttributedString.h"
#include "platform/hx/HXSegmentedControl.h"

#include <QAbstractButton>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>

// The picture of a location segment (0 top ... 4 centre) for a portrait or landscape page.
QString JWWatermarkLocationImagePath(bool portrait, int segment);

class JWWatermarkTextViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWWatermarkTextViewController(QObject *parent = nullptr);
    ~JWWatermarkTextViewController() override;

    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // The location segments' pictures, then the model to controls.
    void rebuild() override;
    void doUpdate() override;
    // Every edit: the field's text, in the chosen font, becomes the print info's text.
    void watermarkTextDidChange();
    Q_INVOKABLE void showFontPanel(QObject *sender = nullptr);
    void changeJustificationSegmentedControl();
    void changeLocationSegmentedControl();
    // The location segments' symbols for the paper's orientation.
    void updateLocationImages();
    // A click on the row (as a press anywhere on it does).
    // Turns the watermark on at the remembered location when it is off; whether it did.
    bool mouseDown();
    // The watermark's font at the size it is drawn on the current paper.
    QFont drawnFont() const;
    QString summary() override;
    QString summaryForPreset() override;
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }

    QAbstractButton *showFontsButton() const { return m_showFontsButton; }
    QLineEdit *watermarkTextField() const { return m_watermarkTextField; }
    HXSegmentedControl *justificationSegmentedControl() const { return m_justificationSegmentedControl; }
    HXSegmentedControl *locationSegmentedControl() const { return m_locationSegmentedControl; }
    QFontDialog *fontPanel() const { return m_fontPanel; }
    int32_t watermarkLocation() const { return m_watermarkLocation; }
    // The field's text with the chosen font.
    HXAttributedString attributedValue() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QStringList observedKeys() const override;
    // The location remembered while on, the segments' pictures for the paper's orientation.
    void observeValueForKeyPath(const QString &key) override;

private:
    void applyFont(const QFont &font);

    QPointer<QAbstractButton> m_showFontsButton;
    QPointer<QLineEdit> m_watermarkTextField;
    QPointer<HXSegmentedControl> m_justificationSegmentedControl;
    QPointer<HXSegmentedControl> m_locationSegmentedControl;
    QPointer<QFontDialog> m_fontPanel;
    HXTextAttributes m_attributes; // of the whole text
    int32_t m_watermarkLocation = 2;
    bool m_updating = false;
};
