// The finishing pane's template row: the printer's finishing templates ("None" first, the others
// by name in the user's locale), bound to finishingTemplate.
#pragma once

#include "panel/JWPrintOptionController.h"

#include "platform/hx/HXObservationToken.h"

#include <QLabel>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <vector>

class HXPrinterWrapper;
#include "panel/JWPopUpButton.h"
class QAction;

// The print setting that names the template in force, for the records of a job and for presets.
extern const QString kJWFinishingTemplateUsedKey; // "com.zelto.print.FinishingTemplateUsed"

class JWFinishingTemplatesController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWFinishingTemplatesController(QObject *parent = nullptr);
    ~JWFinishingTemplatesController() override;

    // YES when the current printer has finishing templates.
    bool shouldBeShown() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    // The table "FinishingTemplates", the printer's "finishing-template." string, the record's
    // text, the keyword.
    QString templateDisplayName(const QVariantMap &record);
    void updateTemplatesPopup();
    void updateTemplatesSelection();
    // The chosen item's template becomes the print info's.
    void selectFinishingTemplate(QAction *item);
    // "Finishing Template: <name>", or "None" when nothing is selected.
    QString summary();
    QString summaryForPreset();
    void setPresetDict(const QVariantMap &dict) { m_presetDict = dict; }

    JWPopUpButton *finishingsTemplatesPopup() const { return m_finishingsTemplatesPopup; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }

    void awakeFromInterface() override;

private:
    void observePrinter();
    void listChanged();

    QPointer<JWPopUpButton> m_finishingsTemplatesPopup;
    QPointer<QLabel> m_finishingTemplateTextView;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    std::vector<HXObservationToken> m_printerTokens;
    std::vector<HXObservationToken> m_tokens;
    QVariantMap m_presetDict;
};
