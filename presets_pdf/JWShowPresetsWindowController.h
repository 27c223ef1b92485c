// The "Edit Preset List..." sheet: the user's presets of this printer and for all printers, to
// rename in place and to delete, and the box that makes every panel start with Default Settings.
// Nothing is stored before OK. OK moves the records of renamed presets to their new names (every
// record read before any is written, so swapped names keep their settings), removes the records
// of deleted presets (under the name they were stored with, also when they were renamed in this
// sheet), and writes the preset lists and the box. Cancel puts every name and preset back.
//
// A reserved name ("Default Settings", "Last Used Settings") is refused, as the save sheet refuses
// it. When the store cannot be written the sheet stays open with a message and nothing the user
// had is changed, so OK can be tried again.
#pragma once

#include "model/JWPresetsController.h"
#include "platform/hx/HXWindowController.h"

#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>

class HXPrintInfo;
class HXViewController;
class QAbstractItemDelegate;

class JWShowPresetsWindowController : public HXWindowController {
    Q_OBJECT
public:
    // Null when the sheet's description cannot be loaded.
    static JWShowPresetsWindowController *initWithPresetsController(
        const std::shared_ptr<JWPresetsController> &presetsController, const std::shared_ptr<HXPrintInfo> &printInfo);
    ~JWShowPresetsWindowController() override;

    QDialog *window() const { return qobject_cast<QDialog *>(HXWindowController::window()); }
    void windowDidLoad();

    Q_INVOKABLE void deletePreset(QObject *sender = nullptr);
    Q_INVOKABLE void okShowPresets(QObject *sender = nullptr);
    Q_INVOKABLE void cancelShowPresets(QObject *sender = nullptr);
    void textDidBeginEditing(QListWidgetItem *item);
    void textDidEndEditing();

    void updateMinusButton();
    QString updatePresetName(const QString &name) const;
    bool presetNameExists(const QString &name) const;
    JWPresetList createCustomPresetsList() const;

    const JWPresetList &presets() const { return m_presets; }
    const JWPresetList &deletedPresets() const { return m_deletedPresets; }
    // The name a preset had when the sheet opened, for each preset renamed here.
    std::optional<QString> formerName(const std::shared_ptr<JWPresetObject> &preset) const;

    QListWidget *showPresetsTableView() const { return m_showPresetsTableView; }
    QCheckBox *setPresetsMenuToStandardPresetCheckbox() const { return m_setPresetsMenuToStandardPresetCheckbox; }
    QPushButton *minusButton() const { return m_minusButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QLabel *messageTextField() const { return m_messageTextField; }
    // The action pop-up: renames or deletes the selected preset.
    QPushButton *gearButton() const { return m_gearButton; }
    // The defaults key under which the sheet's size is kept, from its frame name.
    static QString frameDefaultsKey();

private:
    JWShowPresetsWindowController(QDialog *window, HXViewController *content);
    void reloadRows();
    std::shared_ptr<JWPresetObject> presetOfRow(int row) const;
    void showMessage(const QString &text);
    // The edit in progress: committed (true) or dropped.
    void finishEditing(bool commit);
    void updateGearItems();
    bool storeChanges();

    QPointer<QListWidget> m_showPresetsTableView;
    QPointer<QCheckBox> m_setPresetsMenuToStandardPresetCheckbox;
    QPointer<QPushButton> m_minusButton;
    QPointer<QPushButton> m_gearButton;
    QPointer<QAction> m_renameItem, m_deleteItem;
    QPointer<QPushButton> m_okButton;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QLabel> m_messageTextField;
    QPointer<QAbstractItemDelegate> m_delegate;
    std::shared_ptr<HXPrintInfo> m_printInfo;
    std::shared_ptr<JWPresetsController> m_presetsController;
    JWPresetList m_presets;
    JWPresetList m_deletedPresets;
    QHash<JWPresetObject *, QString> m_formerNames;
    std::shared_ptr<JWPresetObject> m_editedPreset;
    QString m_origPresetName;
    bool m_editing = false;
};
