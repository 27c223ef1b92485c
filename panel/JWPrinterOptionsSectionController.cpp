/*
 * Builds a stack of rows, gives them the print info and keeps their visibility in step with it.
 * The rows are made in awakeFromInterface, so setPrintInfo has to come after it to reach them.
 * From then on a new current printer, a change of the applied presets or a change of the printer's
 * state reasons leads to updatePrinterOptionsViews. That method asks the rows afresh whether they
 * should show and keeps no visibility state of its own, so repeated calls do no harm.
 */
#include "JWPrinterOptionsSectionController.h"

#include "JWPresetStateController.h"
#include "JWPrintPanelSections.h"
#include "JWPrinterSelectionController.h"
#include "JWPrinterStateController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"

namespace {
// These two panes are made by class name through makePane, so this code knows them just as
// JWPrintOptionController.
const QString kPresetsClass = QStringLiteral("JWPresetsOptionController");
const QString kRequiredJobSecurityClass = QStringLiteral("JWRequiredJobSecurityController");
} // namespace

JWPrinterOptionsSectionController::JWPrinterOptionsSectionController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("printerOptionsStackView"), &m_printerOptionsStackView);
}

JWPrinterOptionsSectionController::~JWPrinterOptionsSectionController()
{
    m_currentPrinterToken.cancel();
    m_appliedPresetsToken.cancel();
    m_stateReasonsToken.cancel();
}

void JWPrinterOptionsSectionController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    HXStackView *stack = m_printerOptionsStackView;
    // Without the stack no rows are made; the row pointers stay null, and the later code checks
    // them before use.
    if (!stack)
        return;
    // Appends a row and then its separator, so the order of the calls below is the order on
    // screen. A null row, or one without a view, is left out and gets no separator here. setParent
    // matters for the makePane rows, which are created without this section as parent.
    auto place = [&](JWPrintOptionController *row) {
        if (!row || !row->view())
            return;
        row->setParent(this);
        stack->addArrangedSubview(row->view());
        row->setSeparatorLineView(AddSeparatorLineView(stack, 0));
    };
    AddSpacerView(stack);
    auto *selection = new JWPrinterSelectionController(this);
    selection->initWithInterfaceName(QStringLiteral("ui/JWPrinterSelection"), FendrelBundle());
    m_printerSelectionController = selection;
    place(selection);
    auto *state = new JWPrinterStateController(this);
    state->initWithInterfaceName(QStringLiteral("ui/JWPrinterState"), FendrelBundle());
    m_printerStateController = state;
    place(state);
    m_presetsOptionController = JWPrintPanelSections::makePane(kPresetsClass, QStringLiteral("ui/JWPresets"));
    place(m_presetsOptionController);
    auto *presetState = new JWPresetStateController(this);
    presetState->initWithInterfaceName(QStringLiteral("ui/JWPresetState"), FendrelBundle());
    m_presetStateController = presetState;
    place(presetState);
    m_requiredJobSecurityController =
        JWPrintPanelSections::makePane(kRequiredJobSecurityClass, QStringLiteral("ui/JWRequiredJobSecurity"));
    place(m_requiredJobSecurityController);
    AddSpacerView(stack);
}

void JWPrinterOptionsSectionController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    // The rows get the print info before the visibility is worked out, because
    // updatePrinterOptionsViews relies on their answers. The casts give the list a single element
    // type.
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_printerSelectionController.data()),
                                         static_cast<JWPrintOptionController *>(m_printerStateController.data()),
                                         m_presetsOptionController.data(),
                                         static_cast<JWPrintOptionController *>(m_presetStateController.data()),
                                         m_requiredJobSecurityController.data()})
        if (row)
            row->setPrintInfo(printInfo);
    updatePrinterOptionsViews();
    if (!printInfo)
        return;
    observePrinter();
    QPointer<JWPrinterOptionsSectionController> self(this);
    m_currentPrinterToken = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (!self)
            return;
        // The observation moves to the new printer first, so later state changes come from the
        // printer now shown.
        self->observePrinter();
        self->updatePrinterOptionsViews();
    });
    m_appliedPresetsToken = printInfo->observe(QStringLiteral("appliedPresetsList"), [self] {
        if (self)
            self->updatePrinterOptionsViews();
    });
}

// Follows the current printer's state reasons; a change refreshes on the next turn of the main
// thread, once the printer list has cleared every state value.
void JWPrinterOptionsSectionController::observePrinter()
{
    // Cancelled before the null check, so that with no current printer nothing is followed any
    // more.
    m_stateReasonsToken.cancel();
    m_observedPrinter = printInfo() ? printInfo()->currentPrinter() : nullptr;
    if (!m_observedPrinter)
        return;
    QPointer<JWPrinterOptionsSectionController> self(this);
    m_stateReasonsToken = m_observedPrinter->observe(QStringLiteral("printerStateReasons"), [self] {
        hxDispatchMain(self.data(), [self] {
            // Checked again because the section may be destroyed before the queued call runs.
            if (self)
                self->updatePrinterOptionsViews();
        });
    });
}

void JWPrinterOptionsSectionController::setShown(JWPrintOptionController *row, bool shown)
{
    // The view stays in the stack and just changes priority, so its position is kept while it is
    // hidden.
    if (row && row->viewIfLoaded() && m_printerOptionsStackView)
        m_printerOptionsStackView->setVisibilityPriority(shown ? HXStackView::VisibilityPriorityMustHold
                                                               : HXStackView::VisibilityPriorityNotVisible,
                                                         row->viewIfLoaded());
}

void JWPrinterOptionsSectionController::setSeparatorShown(JWPrintOptionController *row, bool shown)
{
    if (row && row->separatorLineView() && m_printerOptionsStackView)
        m_printerOptionsStackView->setVisibilityPriority(shown ? HXStackView::VisibilityPriorityMustHold
                                                               : HXStackView::VisibilityPriorityNotVisible,
                                                         row->separatorLineView());
}

void JWPrinterOptionsSectionController::updatePrinterOptionsViews()
{
    // The line sits below whichever comes last: the state row when it shows, otherwise the printer
    // pop-up.
    const bool stateShown = m_printerStateController && m_printerStateController->shouldBeShown();
    setShown(m_printerStateController, stateShown);
    setSeparatorShown(m_printerStateController, stateShown);
    setSeparatorShown(m_printerSelectionController, !stateShown);

    const bool presetStateShown = m_presetStateController && m_presetStateController->shouldBeShown();
    setShown(m_presetStateController, presetStateShown);
    setSeparatorShown(m_presetStateController, presetStateShown);
    setSeparatorShown(m_presetsOptionController, !presetStateShown);

    const bool securityShown = m_requiredJobSecurityController && m_requiredJobSecurityController->shouldBeShown();
    setShown(m_requiredJobSecurityController, securityShown);
    setSeparatorShown(m_requiredJobSecurityController, securityShown);

    // This block has the last word on the separators around the presets. With no security row,
    // neither the presets pane nor the preset state row keeps a line. With security and preset
    // state both showing, each of those two has a line below it, and the security row, being last,
    // has none.
    if (!securityShown) {
        setSeparatorShown(m_presetsOptionController, false);
        setSeparatorShown(m_presetStateController, false);
    } else {
        setSeparatorShown(m_presetsOptionController, true);
        setSeparatorShown(m_requiredJobSecurityController, false);
    }
}

bool JWPrinterOptionsSectionController::shouldAllowPrint()
{
    // A hidden or absent security pane does not hold up printing; its answer counts just while it
    // shows.
    if (m_requiredJobSecurityController && m_requiredJobSecurityController->shouldBeShown())
        return m_requiredJobSecurityController->shouldAllowPrint();
    return true;
}
