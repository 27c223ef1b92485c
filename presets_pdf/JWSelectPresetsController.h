// The "Advanced Selection..." checklist: every additive preset (the printer's job presets, the
// user's additive presets) as a box. A click applies or takes off its preset at once; the box of
// the last applied preset is on, the boxes of the others applied mixed. A line names the applied
// presets, the last applied first. OK keeps what was done; Cancel takes everything off and
// applies again, in their order, the presets that were applied when the sheet opened.
#pragma once

#include "model/JWPresetsController.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <memory>

class HXPrintInfo;
class HXViewController;
class QCheckBox;

class JWSelectPresetsController : public HXWindowController {
    Q_OBJECT
public:
    // Null when the sheet's description cannot be loaded.
    static JWSelectPresetsController *initWithPresetsController(const std::shared_ptr<JWPresetsController> &presetsController,
                                                                const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JWSelectPresetsController() override;

    QDialog *window() const { return qobject_cast<QDialog *>(HXWindowController::window()); }
    void windowDidLoad();

    // The table's rows: JWPresetGroup headers and JWPresetObject presets.
    int numberOfRowsInTableView() const { return int(m_presets.size()); }
    QWidget *viewForRow(int row);
    void reloadData();

    Q_INVOKABLE void presetClicked(QObject *checkbox);
    Q_INVOKABLE void okButtonSelected(QObject *sender = nullptr);
    Q_INVOKABLE void cancelButtonSelected(QObject *sender = nullptr);
    void updatePresetSummary();

    const QList<std::shared_ptr<HXObject>> &presets() const { return m_presets; }
    QLabel *customPresetsLabel() const { return m_customPresetsLabel; }
    QLabel *appliedPresetsTextField() const { return m_appliedPresetsTextField; }
    QListWidget *selectPresetsTableView() const { return m_selectPresetsTableView; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // The box of a preset's row, null when the preset has no row.
    QCheckBox *checkboxForPreset(const std::shared_ptr<JWPresetObject> &preset) const;

private:
    // Back to the presets applied when the sheet opened, once, unless OK ended it.
    void restoreAppliedPresets();
    bool m_ended = false;
    JWSelectPresetsController(QDialog *window, HXViewController *content);
    void takeOff(const std::shared_ptr<JWPresetObject> &preset);
    void putOn(const std::shared_ptr<JWPresetObject> &preset);

    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPresetsController> m_presetsController;
    QPointer<QLabel> m_customPresetsLabel;
    QPointer<QLabel> m_appliedPresetsTextField;
    QPointer<QListWidget> m_selectPresetsTableView;
    QPointer<QPushButton> m_okButton;
    QPointer<QPushButton> m_cancelButton;
    QList<std::shared_ptr<HXObject>> m_presets;
    JWPresetList m_printerPresets;
    JWPresetList m_customPrinterPresets;
    JWPresetList m_customGlobalPresets;
    JWPresetList m_savedAppliedPresetsList;
    HXObservationToken m_appliedToken;
};
