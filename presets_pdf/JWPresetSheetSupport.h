// What the presets pop-up and its three sheets share: their string table, the sort order of
// preset lists, numbered free names, the state a preset shows from the applied list, and the
// window a sheet's interface description is built into.
#pragma once

#include "model/JWPresetsController.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class HXPrintInfo;
class HXViewController;
class QAbstractButton;
class QWidget;

namespace JWPresetSheets {

// The text in the presets' string table ("Presets"), else in the default table, else itself.
QString localized(const QString &english);

// The two names the built-in presets carry, as the preset model spells them.
QString defaultSettingsName();
QString lastUsedSettingsName();

// Sorts by display name, ignoring case; equal names keep their order.
void sortByDisplayName(JWPresetList &list);

// base followed by a space and the first of 1, 2, 3, ... (in the user's number style) for which
// taken answers false.
QString numberedFreeName(const QString &base, const std::function<bool(const QString &)> &taken);

// On for the last preset of the applied list, mixed for one held elsewhere in it, off otherwise
// (JWPopUpButton's item states, which the checklist's boxes share).
int appliedState(const std::shared_ptr<JWPresetObject> &preset, const JWPresetList &applied);

// The preset of a menu item or row (represented as the HXObject it is), null for none.
std::shared_ptr<JWPresetObject> presetOf(const QVariant &represented);
QVariant represent(const std::shared_ptr<JWPresetObject> &preset);

// The window of a sheet: a dialog holding the view of a plain controller loaded from the
// description. Null (and nothing made) when the description cannot be loaded.
QDialog *makeSheetWindow(const QString &interfaceName, HXViewController **outContent);

// The row of a radio group (a widget holding radio buttons in order) that is checked, -1 for none.
int selectedRow(QWidget *group);
void selectRow(QWidget *group, int row);
QAbstractButton *rowButton(QWidget *group, int row);

// Ends a sheet with the code, as its OK and Cancel do.
void endSheet(QDialog *window, int code);

} // namespace JWPresetSheets
