// The presets pop-up at the top of the print panel. Its menu offers the presets that replace all
// settings (Default Settings, Last Used Settings, the printer's standard presets, the user's job
// presets), a "Presets" submenu whose items switch the presets applied on top of the settings on
// and off (the printer's job presets and the user's additive presets), and the three preset
// sheets. It holds no preset data: the lists are the presets controller's, the current and the
// applied presets the print info's.
//
// An item's state: on for the current preset (or the last applied one in the submenu), mixed for
// an applied preset that is not the last, and for the current preset while others are applied
// on top of it. While presets are applied the closed pop-up shows the "Presets" item, titled
// with the current preset's name, "Custom" for one applied preset or "Multiple".
#pragma once

#include "JWNewPresetWindowContoller.h"
#include "JWSelectPresetsController.h"
#include "JWShowPresetsWindowController.h"

#include "panel/JWPopUpButton.h"
#include "panel/JWPrintOptionController.h"

#include "model/JWPresetsController.h"
#include "platform/hx/HXObservationToken.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <vector>

class HXPrinterWrapper;

// The print setting that names the menu item chosen last.
extern const QString kJWPresetUsedKey; // "com.zelto.print.JWPresetUsed"
// The preference that makes every panel start with Default Settings.
extern const QString kJWDefaultToStandardPresetPref; // "com.zelto.print.preset.defaultToStandardPreset"

class JWPresetsOptionController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWPresetsOptionController(QObject *parent = nullptr);
    ~JWPresetsOptionController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPresets"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void observeValueForKeyPath(const QString &keyPath);

    // The menu's delegate: the "Presets" item reads "Presets" while the menu is open.
    void menuWillOpen(QMenu *menu);
    void menuDidClose(QMenu *menu);

    void updatePresetLists();
    void updatePresetPopupMenu();
    void updateSelectedPreset();
    void updateAdditivePresetsMenuTitle();
    bool restoreLastPresetUsed(); // false when its preset is not listed
    QAction *addPresetToMenu(const std::shared_ptr<JWPresetObject> &preset, QMenu *menu, const QString &title);
    QAction *addPresetToMenu(const std::shared_ptr<JWPresetObject> &preset, QMenu *menu);

    // Menu actions.
    Q_INVOKABLE void selectPreset(QObject *item);
    Q_INVOKABLE void selectMultiplePresets();
    Q_INVOKABLE void saveCurrentSettings(QObject *sender = nullptr);
    Q_INVOKABLE void showPresets(QObject *sender = nullptr);

    JWPopUpButton *presetsPopupButton() const { return m_presetsPopupButton; }
    std::shared_ptr<JWPresetsController> presetsController() const { return m_presetsController; }
    std::shared_ptr<HXPrinterWrapper> savedCurrentPrinter() const { return m_savedCurrentPrinter; }
    const JWPresetList &snapshotPresets() const { return m_snapshotPresets; }
    const JWPresetList &standardPresets() const { return m_standardPresets; }
    const JWPresetList &additivePrinterPresets() const { return m_additivePrinterPresets; }
    const JWPresetList &additiveCustomPresets() const { return m_additiveCustomPresets; }
    // The sheets while they are open, else null.
    JWNewPresetWindowContoller *savePresetContoller() const { return m_savePresetContoller; }
    JWShowPresetsWindowController *showPresetsWindowController() const { return m_showPresetsWindowController; }
    JWSelectPresetsController *selectPresetsController() const { return m_selectPresetsController; }
    QAction *additivePresetsMenuItem() const { return m_additivePresetsMenuItem; }
    QAction *currentPresetMenuItem() const { return m_currentPresetMenuItem; }

private:
    QWidget *sheetParentWindow() const;
    void setPresetSummaryToolTip(const std::shared_ptr<JWPresetObject> &preset, QAction *item);
    void printerDidChange();
    void savePresetSheetDidEnd(int code);
    void showPresetsSheetDidEnd(int code, const std::shared_ptr<JWPresetObject> &currentAtOpening);
    void applyAsCurrent(const std::shared_ptr<JWPresetObject> &preset);
    void presetStoreRefused();

    QPointer<JWPopUpButton> m_presetsPopupButton;
    std::shared_ptr<JWPresetsController> m_presetsController;
    std::shared_ptr<HXPrinterWrapper> m_savedCurrentPrinter;
    bool m_restoreWhenPrinterArrives = false;
    JWPresetList m_snapshotPresets;
    JWPresetList m_standardPresets;
    JWPresetList m_additivePrinterPresets;
    JWPresetList m_additiveCustomPresets;
    QPointer<JWNewPresetWindowContoller> m_savePresetContoller;
    QPointer<JWShowPresetsWindowController> m_showPresetsWindowController;
    QPointer<JWSelectPresetsController> m_selectPresetsController;
    QPointer<QAction> m_additivePresetsMenuItem;
    QPointer<QAction> m_currentPresetMenuItem;
    std::vector<HXObservationToken> m_observations;
    bool m_refusalShowing = false;
};
