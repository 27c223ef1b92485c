// The finishing pane's template row: the printer's finishing templates ("None" first, the others
// by name in the user's locale), bound to finishingTemplate.
#pragma once

#include "JWOptionRowController.h"

#include <QLabel>
#include <QPointer>

#include "panel/JWPopUpButton.h"
class QAction;

// The print setting that names the template in force, for the records of a job and for presets.
extern const QString kJWFinishingTemplateUsedKey; // "com.zelto.print.FinishingTemplateUsed"

class JWFinishingTemplatesController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWFinishingTemplatesController(QObject *parent = nullptr);
    ~JWFinishingTemplatesController() override;

    // YES when the current printer has finishing templates.
    bool shouldBeShown() override;
    QString stringsTable() const override { return QStringLiteral("MediaFinishingPanes"); }
    void doUpdate() override;
    // The table "FinishingTemplates", the printer's "finishing-template." string, the record's
    // text, the keyword.
    QString templateDisplayName(const QVariantMap &record);
    void updateTemplatesPopup();
    void updateTemplatesSelection();
    // The chosen item's template becomes the print info's.
    void selectFinishingTemplate(QAction *item);
    // "Finishing Template: <name>", or "None" when nothing is selected.
    QString summary() override;
    QString summaryForPreset() override;

    JWPopUpButton *finishingsTemplatesPopup() const { return m_finishingsTemplatesPopup; }

    void awakeFromInterface() override;

protected:
    QStringList observedKeys() const override
    {
        return {QStringLiteral("currentPrinter"), QStringLiteral("finishingTemplate")};
    }
    QStringList observedPrinterKeys() const override
    {
        return {QStringLiteral("finishingTemplates"), QStringLiteral("localizableStringsDict")};
    }
    // A new printer or a new list: listChanged; a new choice or new strings: doUpdate.
    void observeValueForKeyPath(const QString &key) override;

private:
    void listChanged();

    QPointer<JWPopUpButton> m_finishingsTemplatesPopup;
    QPointer<QLabel> m_finishingTemplateTextView;
};
