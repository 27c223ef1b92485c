// The finishing pane's third row: one pop-up row per finishing option of the printer's PPD
// (staple, punch, output bin, coat, laminate, bale, fold, cut), made in code, each bound to the
// print-info property of its option.
#pragma once

#include "JWOptionRowController.h"

#include "platform/hx/HXStackView.h"

#include <QPointer>

class JWOptionPopupItemView;
class QAction;

// JWPrinterFinishingType: the tag of a row's pop-up and of its items.
enum JWPrinterFinishingType : int {
    kJWFinishingStaple = 0,
    kJWFinishingPunch = 1,
    kJWFinishingFold = 2,
    kJWFinishingLaminate = 3,
    kJWFinishingCoat = 4,
    kJWFinishingTrim = 5,
    kJWFinishingBale = 6,
    kJWFinishingOutputBin = 7,
    kJWFinishingTypeCount = 8,
};

// The option keyword of type 7 under the name the rows use (the printer model calls it
// OptionNameOutputBin).
extern const QString &OptionNameOutput; // "OutputBin"
// The print setting that describes the printer options in force.
extern const QString kJWFinishingOptionsUsedKey; // "com.zelto.print.FinishingOptionsUsed"
// The order of the preset summary.
extern const QStringList kJWPrinterFinishingPresetKeys;

class JWPrinterFinishingsController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWPrinterFinishingsController(QObject *parent = nullptr);
    ~JWPrinterFinishingsController() override;

    // YES when the current printer has finishing options.
    bool shouldBeShown() override;
    QString stringsTable() const override { return QStringLiteral("MediaFinishingPanes"); }
    void doUpdate() override { updateFinishingOptionsSelections(); }
    void rebuild() override { updateFinishingOptions(); }
    void updateFinishingOptions();
    void updateFinishingOptionsSelections();
    // The type's table ("StapleFinishings", "PunchFinishings", "Finishings"), else the printer's
    // strings, else the keyword.
    QString finishingOptionDisplayName(const QString &keyword, int finishingType);
    // The type of an option keyword; 0 for a keyword outside the table.
    static int getFinishingType(const QString &optionKeyword);
    void selectFinishingOptionChoiceFromPopup(QAction *item);
    // Sends the type's print-info setter; a type of 8 or more does nothing.
    void setFinishingOptionValue(int finishingType, const QString &choice);
    // The rows not on their first item, "<option>: <choice>" each; "None" when there is none.
    QString summary() override;
    QString summaryForPreset() override;

    HXStackView *printerFinishingsStackView() const { return m_printerFinishingsStackView; }
    // The option rows in stack order.
    static QString rowName(JWOptionPopupItemView *row);
    QList<JWOptionPopupItemView *> optionRows() const;

protected:
    // The current printer and the print-info property of every option.
    QStringList observedKeys() const override;
    QStringList observedPrinterKeys() const override
    {
        return {QStringLiteral("finishingOptions"), QStringLiteral("localizableStringsDict")};
    }
    // A new printer or new options rebuild the rows, a new value selects its choice; the pane
    // then writes its summary again.
    void observeValueForKeyPath(const QString &key) override;

private:
    void postSummaryUpdate();
    QString finishingValue(int finishingType) const;

    QPointer<HXStackView> m_printerFinishingsStackView;
};
