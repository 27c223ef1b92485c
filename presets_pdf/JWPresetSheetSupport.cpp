/*
 * Small helpers for the presets menu and its sheets, without state of their own. represent and
 * presetOf are a pair that carries a preset through a QVariant, and the radio group helpers share
 * one way of numbering rows.
 */
#include "JWPresetSheetSupport.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXViewController.h"

#include <QAbstractButton>
#include <QLocale>
#include <QRadioButton>
#include <algorithm>

namespace JWPresetSheets {

namespace {
const QString kTable = QStringLiteral("Presets");
} // namespace

QString localized(const QString &english)
{
    const QString text = jwGetLocalizedString(english, kTable);
    // An answer equal to the English counts as a miss, so the default table is asked next.
    return text != english ? text : jwGetLocalizedString(english);
}

QString defaultSettingsName()
{
    return jwGetLocalizedString(QStringLiteral("Default Settings"));
}

QString lastUsedSettingsName()
{
    return jwGetLocalizedString(QStringLiteral("Last Used Settings"));
}

void sortByDisplayName(JWPresetList &list)
{
    // The comparison dereferences both entries, so the list must hold no null.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a->displayName().compare(b->displayName(), Qt::CaseInsensitive) < 0;
    });
}

QString numberedFreeName(const QString &base, const std::function<bool(const QString &)> &taken)
{
    const QLocale locale;
    // The loop ends only when taken answers false: with "Job 1" and "Job 2" taken, base "Job"
    // gives "Job 3".
    for (qlonglong n = 1;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + locale.toString(n);
        if (!taken(candidate))
            return candidate;
    }
}

int appliedState(const std::shared_ptr<JWPresetObject> &preset, const JWPresetList &applied)
{
    if (!preset || !applied.contains(preset))
        return 0;
    // For applied A, B, C this gives 1 for C and -1 for A and B.
    return applied.last() == preset ? 1 : -1;
}

std::shared_ptr<JWPresetObject> presetOf(const QVariant &represented)
{
    if (!represented.canConvert<std::shared_ptr<HXObject>>())
        return nullptr;
    // An object of another kind, such as a header row's JWPresetGroup, comes out as null.
    return std::dynamic_pointer_cast<JWPresetObject>(represented.value<std::shared_ptr<HXObject>>());
}

QVariant represent(const std::shared_ptr<JWPresetObject> &preset)
{
    // Stored as the base type, because presetOf asks the variant for exactly that pointer type.
    return QVariant::fromValue(std::static_pointer_cast<HXObject>(preset));
}

QDialog *makeSheetWindow(const QString &interfaceName, HXViewController **outContent)
{
    auto *content = new HXViewController;
    content->initWithInterfaceName(interfaceName, FendrelBundle());
    QWidget *view = content->view();
    if (!view) {
        delete content;
        return nullptr;
    }
    // The part after the last slash names the window: "ui/JWPresetGroupItem" would give
    // "JWPresetGroupItem".
    QDialog *window = HXSheetPresenter::dialogAround(view, interfaceName.section(QLatin1Char('/'), -1));
    // From here on the window owns the controller, which is deleted with it.
    content->setParent(window);
    if (outContent)
        *outContent = content;
    return window;
}

QAbstractButton *rowButton(QWidget *group, int row)
{
    if (!group || row < 0)
        return nullptr;
    // Rows count direct children in child order, as selectedRow does, so both agree on the
    // numbers.
    const auto buttons = group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    return row < buttons.size() ? buttons.at(row) : nullptr;
}

int selectedRow(QWidget *group)
{
    if (!group)
        return -1;
    const auto buttons = group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked())
            return i;
    return -1;
}

void selectRow(QWidget *group, int row)
{
    if (QAbstractButton *button = rowButton(group, row))
        button->setChecked(true);
}

void endSheet(QDialog *window, int code)
{
    if (window)
        HXSheetPresenter::endSheet(window, code);
}

} // namespace JWPresetSheets
