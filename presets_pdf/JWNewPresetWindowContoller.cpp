/*
 * Runs the sheet that saves the current print settings as a named preset. initWithCurrentPreset
 * builds the window, hands over the shared objects, lists the existing presets and only then calls
 * windowDidLoad, which needs them to choose the type, the behaviour and a free name. Changes to
 * the name end in nameChanged, which decides whether OK is enabled. ok creates the preset and
 * closes the sheet with 1, or leaves it open with a message on failure; cancel closes it with 0.
 */
#include "JWNewPresetWindowContoller.h"

#include "JWPresetSheetSupport.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXViewController.h"
#include "platform/printing/JWPreferences.h"

#include <QAbstractButton>

const QString kJWPerPrinterPresetDefaultPref = QStringLiteral("perprinterpresetdefault");
const QString kJWPresetBehaviorDefaultPref = QStringLiteral("presetBehaviorDefault");

using namespace JWPresetSheets;

namespace {
const QString kJobPresetName = QStringLiteral("Job Preset");
const QString kPresetName = QStringLiteral("Preset");

// A stored boolean, or the given value when the preference is absent.
bool boolPref(const QString &key, bool absent)
{
    // An invalid variant means the preference was never set, which must be told apart from a
    // stored false.
    const QVariant v = RXBCopyBooleanPrintingPref(key);
    return v.isValid() ? v.toBool() : absent;
}
} // namespace

JWNewPresetWindowContoller *JWNewPresetWindowContoller::initWithCurrentPreset(
    const std::shared_ptr<JWPresetObject> &currentPreset, const std::shared_ptr<JWPresetsController> &presetsController,
    const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Print info and controller are required, and a missing window also gives null. The current
    // preset may be null; windowDidLoad then proposes a standard name.
    if (!printInfo || !presetsController)
        return nullptr;
    HXViewController *content = nullptr;
    QDialog *window = makeSheetWindow(QStringLiteral("ui/JWNewPresetWindow"), &content);
    if (!window)
        return nullptr;
    auto *c = new JWNewPresetWindowContoller(window, content);
    c->m_currentPreset = currentPreset;
    c->m_presetsController = presetsController;
    c->m_printInfo = printInfo;
    // Taken once, before windowDidLoad, because the proposed name is checked against this list.
    // Presets added elsewhere while the sheet is open are not noticed.
    c->m_existingPresets = c->createExistingPresetsList();
    if (c->m_presetNameTextField)
        connect(c->m_presetNameTextField, &QLineEdit::textChanged, c, [c] { c->nameChanged(); });
    c->windowDidLoad();
    return c;
}

JWNewPresetWindowContoller::JWNewPresetWindowContoller(QDialog *window, HXViewController *content)
    : HXWindowController(window)
{
    // A view may be missing from the layout, so the pointers are tested before they are used
    // directly.
    m_presetNameTextField = content->findView<QLineEdit>(QStringLiteral("presetNameTextField"));
    m_presetTypeRadioGroup = content->findView<QWidget>(QStringLiteral("presetTypeRadioGroup"));
    m_presetSettingsBehaviorMatrix = content->findView<QWidget>(QStringLiteral("presetSettingsBehaviorMatrix"));
    m_presetExistsWarningTextField = content->findView<QLabel>(QStringLiteral("presetExistsWarningTextField"));
    m_errorTextField = content->findView<QLabel>(QStringLiteral("errorTextField"));
    m_okButton = content->findView<QPushButton>(QStringLiteral("okButton"));
    m_cancelButton = content->findView<QPushButton>(QStringLiteral("cancelButton"));
    window->setWindowTitle(localized(QStringLiteral("Save Current Settings as Preset")));
    if (m_okButton) {
        m_okButton->setText(localized(QStringLiteral("OK")));
        m_okButton->setDefault(true);
        connect(m_okButton, &QPushButton::clicked, this, [this] { ok(); });
    }
    if (m_cancelButton) {
        m_cancelButton->setText(localized(QStringLiteral("Cancel")));
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    }
    // Escape and the window's close box are Cancel too.
    connect(window, &QDialog::rejected, this, [this] { m_createdPreset = nullptr; });
    if (QAbstractButton *b = rowButton(m_presetSettingsBehaviorMatrix, 0))
        connect(b, &QAbstractButton::toggled, this, [this](bool on) {
            // Switching rows toggles two buttons, one off and one on. Reacting only to the one
            // going on runs the name change once per switch.
            if (on)
                presetBehaviorChanged();
        });
    if (QAbstractButton *b = rowButton(m_presetSettingsBehaviorMatrix, 1))
        connect(b, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                presetBehaviorChanged();
        });
    for (const char *label : {"presetNameLabel", "presetTypeLabel", "presetBehaviorLabel"})
        if (auto *l = content->findView<QLabel>(QString::fromLatin1(label)))
            l->setText(localized(l->text()));
    if (m_presetExistsWarningTextField)
        m_presetExistsWarningTextField->setText(localized(m_presetExistsWarningTextField->text()));
    for (QWidget *group : {m_presetTypeRadioGroup.data(), m_presetSettingsBehaviorMatrix.data()})
        for (int row = 0; row < 2; ++row)
            if (QAbstractButton *b = rowButton(group, row))
                b->setText(localized(b->text()));
    if (m_errorTextField)
        m_errorTextField->hide();
}

JWNewPresetWindowContoller::~JWNewPresetWindowContoller()
{
    // The sheet's parent may have taken the window; it is the sheet's all the same.
    delete HXWindowController::window();
}

// Without print info or a current printer the answer is false, so the choice of type stays open.
bool JWNewPresetWindowContoller::isGenericPrinter() const
{
    const auto printer = m_printInfo ? m_printInfo->currentPrinter() : nullptr;
    return printer && printer->isGeneric();
}

// Sets the type in three cases. A generic printer allows only a global preset, and a current
// preset of type kJWPresetTypePrinter only a per-printer one, so the group is disabled in both.
// Otherwise the user's last choice is preselected, per printer when none is stored.
void JWNewPresetWindowContoller::windowDidLoad()
{
    const auto printer = m_printInfo->currentPrinter();
    if (isGenericPrinter()) {
        selectRow(m_presetTypeRadioGroup, 1);
        if (m_presetTypeRadioGroup)
            m_presetTypeRadioGroup->setEnabled(false);
    } else if (m_currentPreset && m_currentPreset->presetType() == kJWPresetTypePrinter) {
        selectRow(m_presetTypeRadioGroup, 0);
        if (m_presetTypeRadioGroup)
            m_presetTypeRadioGroup->setEnabled(false);
    } else {
        if (m_presetTypeRadioGroup)
            m_presetTypeRadioGroup->setEnabled(true);
        selectRow(m_presetTypeRadioGroup, boolPref(kJWPerPrinterPresetDefaultPref, true) ? 0 : 1);
    }
    if (!isGenericPrinter() && printer)
        if (QAbstractButton *row = rowButton(m_presetTypeRadioGroup, 0))
            row->setText(printer->name());

    {
        // The proposal below names the preset; no behaviour change may propose over it.
        const QSignalBlocker block(rowButton(m_presetSettingsBehaviorMatrix, 0));
        const QSignalBlocker block1(rowButton(m_presetSettingsBehaviorMatrix, 1));
        // Row 1 is the replacing behaviour, as presetBehavior reads it, and is also the choice
        // when no preference is stored.
        selectRow(m_presetSettingsBehaviorMatrix, boolPref(kJWPresetBehaviorDefaultPref, true) ? 1 : 0);
    }

    // The current preset's own name is passed on even though it may be taken: setDefaultPresetName
    // turns it into a free one, so the proposal does not collide with a listed preset.
    if (m_currentPreset && m_currentPreset->presetName() != defaultSettingsName())
        setDefaultPresetName(m_currentPreset->presetName());
    else
        setDefaultPresetName(localized(presetBehavior() == kJWPresetBehaviorAdditive ? kPresetName : kJobPresetName));
}

// The built-in presets are listed with the custom ones, so their names count as taken too. Either
// of them may be null and is then left out.
JWPresetList JWNewPresetWindowContoller::createExistingPresetsList() const
{
    JWPresetList list;
    if (!m_presetsController)
        return list;
    for (const auto &p : {m_presetsController->defaultSettingsPreset(), m_presetsController->lastUsedSettingsPreset()})
        if (p)
            list.append(p);
    list += m_presetsController->customPrinterPresets();
    list += m_presetsController->customGlobalPresets();
    return list;
}

bool JWNewPresetWindowContoller::newPresetNameExists(const QString &name) const
{
    for (const auto &p : m_existingPresets)
        if (p && p->presetName() == name)
            return true;
    return false;
}

QString JWNewPresetWindowContoller::createNewPresetName(const QString &name) const
{
    // Only a null name is replaced by the standard one; an empty name is kept.
    const QString base = name.isNull() ? localized(kJobPresetName) : name;
    if (!newPresetNameExists(base))
        return base;
    return numberedFreeName(base, [this](const QString &n) { return newPresetNameExists(n); });
}

void JWNewPresetWindowContoller::setDefaultPresetName(const QString &name)
{
    if (!m_presetNameTextField)
        return;
    {
        // The signal is held back so that nameChanged runs once, after the text is set. The direct
        // call below is needed in any case, since setText sends no signal when the text stays the
        // same.
        const QSignalBlocker block(m_presetNameTextField);
        m_presetNameTextField->setText(createNewPresetName(name));
        m_presetNameTextField->selectAll();
    }
    nameChanged();
}

QString JWNewPresetWindowContoller::nameRefusedText()
{
    return localized(QStringLiteral("A preset name needs a letter or sign other than spaces, may not hold tabs, line breaks or other control characters, and has at most %1 characters."))
        .arg(JWPresetObject::kMaxPresetNameLength);
}

// Updates OK, the duplicate warning and the error text from the name in the field. A name that
// already exists only shows the warning and does not disable OK. A reserved name disables OK
// without an error text, which is for malformed names alone.
void JWNewPresetWindowContoller::nameChanged()
{
    const QString name = m_presetNameTextField ? m_presetNameTextField->text() : QString();
    // The model refuses the built-in names in every spelling and language it knows.
    const bool wellFormed = JWPresetObject::isAcceptablePresetName(name);
    const bool acceptable = wellFormed && name != defaultSettingsName() && name != lastUsedSettingsName()
                            && !JWPresetObject::isReservedPresetName(name);
    if (m_okButton)
        m_okButton->setEnabled(acceptable);
    if (m_presetExistsWarningTextField)
        m_presetExistsWarningTextField->setVisible(newPresetNameExists(name));
    // An empty field needs no words; a name that cannot be used is told why.
    if (m_errorTextField) {
        if (!name.isEmpty() && !wellFormed) {
            m_errorTextField->setText(nameRefusedText());
            m_errorTextField->show();
        } else {
            m_errorTextField->hide();
        }
    }
}

// Swaps the proposed name when the behaviour changes, but only if the field still starts with the
// other behaviour's standard word. With additive chosen, "Job Preset 2" becomes "Preset" or its
// next free number, while "Tax forms" stays. Matching by prefix is what catches the numbered
// forms.
void JWNewPresetWindowContoller::presetBehaviorChanged(QObject *)
{
    if (!m_presetNameTextField)
        return;
    const QString name = m_presetNameTextField->text();
    const QString jobPreset = localized(kJobPresetName);
    const QString preset = localized(kPresetName);
    if (presetBehavior() == kJWPresetBehaviorAdditive && name.startsWith(jobPreset))
        setDefaultPresetName(preset);
    else if (presetBehavior() == kJWPresetBehaviorReplace && name.startsWith(preset))
        setDefaultPresetName(jobPreset);
}

int64_t JWNewPresetWindowContoller::presetType() const
{
    // Row 1 is global; any other result, including one for no selection, counts as per printer.
    return selectedRow(m_presetTypeRadioGroup) == 1 ? kJWPresetTypeCustomGlobal : kJWPresetTypeCustomPrinter;
}

int64_t JWNewPresetWindowContoller::presetBehavior() const
{
    return selectedRow(m_presetSettingsBehaviorMatrix) == 1 ? kJWPresetBehaviorReplace : kJWPresetBehaviorAdditive;
}

void JWNewPresetWindowContoller::ok(QObject *)
{
    // Guards calls that do not come from a click, since a disabled button sends none.
    if (m_okButton && !m_okButton->isEnabled())
        return;
    const QString name = m_presetNameTextField ? m_presetNameTextField->text() : QString();
    // For a generic printer windowDidLoad forced the type, so it is not remembered as the user's
    // preference.
    if (!isGenericPrinter())
        RXBSetPrintingPref(kJWPerPrinterPresetDefaultPref, presetType() == kJWPresetTypeCustomPrinter);
    // Both preferences are written before the preset is made, so they are kept even if that fails.
    RXBSetPrintingPref(kJWPresetBehaviorDefaultPref, presetBehavior() == kJWPresetBehaviorReplace);
    auto preset = JWPresetObject::initWithPrintInfo(m_printInfo, name, presetType(), presetBehavior(), true);
    // Creation can fail in two ways: no object at all, or an object whose recordStatus holds the
    // error.
    if (!preset || preset->recordStatus() != kJWNoErr) {
        qCWarning(lcFendrelPresets, "%s: the preset \"%s\" was not stored (%d)", HX_METHOD, qPrintable(name),
                  preset ? int(preset->recordStatus()) : 0);
        if (m_errorTextField) {
            // kJWParamErr is shown as a problem with the name, anything else as a problem with
            // writing the settings.
            m_errorTextField->setText(preset && preset->recordStatus() == kJWParamErr
                                          ? nameRefusedText()
                                          : localized(QStringLiteral("The preset could not be saved. Check that your settings folder can be written, then try again.")));
            m_errorTextField->show();
        }
        // The sheet stays open with the name in place, so the user can correct it or try again.
        return;
    }
    // Set before the sheet ends, so that code reacting to the end with result 1 already finds the
    // new preset.
    m_createdPreset = preset;
    endSheet(window(), 1);
}

void JWNewPresetWindowContoller::cancel(QObject *)
{
    // Cleared before the sheet ends, so a result of 0 goes with no preset.
    m_createdPreset = nullptr;
    endSheet(window(), 0);
}
