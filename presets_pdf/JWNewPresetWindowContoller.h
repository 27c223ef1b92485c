// The "Save Current Settings as Preset..." sheet: a name (a free one proposed), the scope (this
// printer or all printers) and the behaviour (a job preset that replaces all settings, or a preset
// applied on top of them). OK makes the preset from the print info, which stores its record at
// once; the presets pop-up then files it in its list. The last scope and behaviour are
// remembered in the printing preferences. A record the store refuses keeps the sheet open with
// a message, so the name and choices the user made are still there to try again.
#pragma once

#include "model/JWPresetsController.h"
#include "platform/hx/HXWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

class HXPrintInfo;
class HXViewController;

// Printing preferences of the sheet: the last save was for this printer only / a job preset.
extern const QString kJWPerPrinterPresetDefaultPref; // "perprinterpresetdefault"
extern const QString kJWPresetBehaviorDefaultPref;   // "presetBehaviorDefault"

class JWNewPresetWindowContoller : public HXWindowController {
    Q_OBJECT
public:
    // Null when the sheet's description cannot be loaded.
    static JWNewPresetWindowContoller *initWithCurrentPreset(const std::shared_ptr<JWPresetObject> &currentPreset,
                                                              const std::shared_ptr<JWPresetsController> &presetsController,
                                                              const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JWNewPresetWindowContoller() override;

    QDialog *window() const { return qobject_cast<QDialog *>(HXWindowController::window()); }
    void windowDidLoad();

    Q_INVOKABLE void ok(QObject *sender = nullptr);
    Q_INVOKABLE void cancel(QObject *sender = nullptr);
    Q_INVOKABLE void presetBehaviorChanged(QObject *sender = nullptr);
    void nameChanged();
    // Why a name the model refuses cannot be used.
    static QString nameRefusedText();

    void setDefaultPresetName(const QString &name);
    QString createNewPresetName(const QString &name) const;
    bool newPresetNameExists(const QString &name) const;
    JWPresetList createExistingPresetsList() const;

    // 4 (all printers) for row 1 of the scope, 3 (this printer) otherwise.
    int64_t presetType() const;
    // 0 (replaces all settings) for row 1 of the behaviour, 1 (on top) otherwise.
    int64_t presetBehavior() const;
    std::shared_ptr<JWPresetObject> createdPreset() const { return m_createdPreset; }

    QLineEdit *presetNameTextField() const { return m_presetNameTextField; }
    QWidget *presetTypeRadioGroup() const { return m_presetTypeRadioGroup; }
    QWidget *presetSettingsBehaviorMatrix() const { return m_presetSettingsBehaviorMatrix; }
    QLabel *presetExistsWarningTextField() const { return m_presetExistsWarningTextField; }
    QLabel *errorTextField() const { return m_errorTextField; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    JWNewPresetWindowContoller(QDialog *window, HXViewController *content);
    bool isGenericPrinter() const;

    QPointer<QLineEdit> m_presetNameTextField;
    QPointer<QWidget> m_presetTypeRadioGroup;
    QPointer<QWidget> m_presetSettingsBehaviorMatrix;
    QPointer<QLabel> m_presetExistsWarningTextField;
    QPointer<QLabel> m_errorTextField;
    QPointer<QPushButton> m_okButton;
    QPointer<QPushButton> m_cancelButton;
    std::shared_ptr<JWPresetObject> m_currentPreset;
    std::shared_ptr<JWPresetsController> m_presetsController;
    JWPresetList m_existingPresets;
    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPresetObject> m_createdPreset;
};
