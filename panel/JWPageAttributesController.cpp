/*
 * Builds a collapsible pane from three row controllers for paper size, orientation and scaling,
 * and keeps their visibility and a one-line summary up to date. awakeFromInterface creates the
 * rows and stacks them with separators, so setPrintInfo loads the view before it hands the print
 * info on to them. The controller observes the three settings on the print info and rebuilds the
 * summary from the rows' own texts. A change of the current printer also re-evaluates which rows
 * are shown.
 */
#include "JWPageAttributesController.h"

#include "JWOrientationController.h"
#include "JWPaperSizesController.h"
#include "JWScalingController.h"
#include "JWStandardOptionsSectionController.h"
#include "JWStandardOptionsSectionFields.h"

#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"

namespace {
template <class Pane>
Pane *makeRow(const char *interfaceName, QObject *owner)
{
    // Asking for the view forces the interface to load, so a row that cannot be loaded shows up
    // here. It is deleted and reported as null, and the rest of the class skips null rows; a kept
    // row belongs to owner.
    auto *pane = new Pane(QString::fromLatin1(interfaceName), FendrelBundle(), owner);
    if (!pane->view()) {
        delete pane;
        return nullptr;
    }
    return pane;
}
} // namespace

JWPageAttributesController::JWPageAttributesController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    bindOutlet(QStringLiteral("pageAttributesStackView"), &m_pageAttributesStackView);
}

JWPageAttributesController::JWPageAttributesController(const QString &interfaceName, HXBundle *bundle, QObject *parent)
    : JWPageAttributesController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWPageAttributesController::~JWPageAttributesController()
{
    m_currentPrinterToken.cancel();
    m_rowTokens.clear();
}

void JWPageAttributesController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    if (titleTextField())
        titleTextField()->setText(jwGetLocalizedString(titleTextField()->text()));
    m_paperSizeViewController = makeRow<JWPaperSizesController>("ui/JWPaperSizes", this);
    m_orientationViewController = makeRow<JWOrientationController>("ui/JWOrientation", this);
    m_scalingViewController = makeRow<JWScalingController>("ui/JWScaling", this);
    HXStackView *stack = m_pageAttributesStackView;
    if (!stack)
        return;
    AddThinSpacerView(stack);
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_paperSizeViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_orientationViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_scalingViewController.data())}) {
        if (!row)
            continue;
        stack->addArrangedSubview(row->view());
        // Each row is followed by its separator, and the row keeps hold of it so that
        // updatePageAttribuesViews can show and hide the two together.
        row->setSeparatorLineView(AddSeparatorLineView(stack, 0.0));
    }
    AddThinSpacerView(stack);
}

void JWPageAttributesController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // The rows exist only once awakeFromInterface has run, so the view is loaded before they are
    // given the print info.
    view();
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_paperSizeViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_orientationViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_scalingViewController.data())})
        if (row)
            row->setPrintInfo(printInfo);
    QPointer<JWPageAttributesController> self(this);
    m_currentPrinterToken = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->observeValueForKeyPath(QStringLiteral("currentPrinter"));
    });
    // The summary follows the three settings as the rows change them.
    for (const QString &key : {QStringLiteral("paperSizeObject"), QStringLiteral("paperOrientation"),
                              QStringLiteral("paperScaling")})
        m_rowTokens.push_back(printInfo->observe(key, [self, key] {
            if (self)
                self->observeValueForKeyPath(key);
        }));
    updatePageAttribuesViews();
    doUpdate();
}

void JWPageAttributesController::observeValueForKeyPath(const QString &key)
{
    // Row visibility is worked out again for a new printer; a changed size, orientation or scale
    // touches the summary alone.
    if (key == QLatin1String("currentPrinter"))
        updatePageAttribuesViews();
    setSummaryText(summaryForOptions());
}

void JWPageAttributesController::disclosureButtonClicked(QObject *sender)
{
    JWDisclosurePrintOptionController::disclosureButtonClicked(sender);
    setSummaryText(summaryForOptions());
}

void JWPageAttributesController::doUpdate()
{
    setSummaryText(summaryForOptions());
}

void JWPageAttributesController::updatePageAttribuesViews()
{
    HXStackView *stack = m_pageAttributesStackView;
    const auto info = printInfo();
    if (!stack || !info)
        return;
    // Without the page attributes flag, base is the not-visible priority, so even a setting the
    // print info wants shown gets a hidden row.
    const int base = (info->panelOptionFlags() & kJWPanelOptionPageAttributes) ? int(HXStackView::VisibilityPriorityMustHold)
                                                                                : int(HXStackView::VisibilityPriorityNotVisible);
    auto apply = [stack](JWPrintOptionController *row, int priority) {
        if (!row)
            return;
        stack->setVisibilityPriority(priority, row->view());
        stack->setVisibilityPriority(priority, row->separatorLineView());
    };
    // Every run sets row and separator afresh, which brings back a separator that an earlier run
    // hid below.
    apply(m_paperSizeViewController, info->showingPaperSize() ? base : 0);
    apply(m_orientationViewController, info->showingOrientation() ? base : 0);
    apply(m_scalingViewController, info->showingScale() ? base : 0);
    // Walks the rows from the bottom up and hides the separator of the lowest visible one, so that
    // the pane does not end in a line. With paper size and orientation shown and scaling not, the
    // orientation row's separator goes and the one under paper size stays.
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_scalingViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_orientationViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_paperSizeViewController.data())}) {
        if (row && stack->visibilityPriority(row->view()) != HXStackView::VisibilityPriorityNotVisible) {
            stack->setVisibilityPriority(HXStackView::VisibilityPriorityNotVisible, row->separatorLineView());
            return;
        }
    }
}

QString JWPageAttributesController::summaryForOptions()
{
    QString summary = QStringLiteral("");
    const auto info = printInfo();
    if (!info)
        return summary;
    // The showing flags are tested as well as the pointers, since a hidden row still exists and
    // would add its text.
    if (info->showingPaperSize() && m_paperSizeViewController)
        addOptionSummaryInfo(m_paperSizeViewController, summary);
    if (info->showingOrientation() && m_orientationViewController)
        addOptionSummaryInfo(m_orientationViewController, summary);
    if (info->showingScale() && m_scalingViewController)
        addOptionSummaryInfo(m_scalingViewController, summary);
    return summary;
}

QString JWPageAttributesController::summaryForPreset(const QVariantMap &presetSettings)
{
    QString pieces;
    JWStandardOptionsSectionController::appendPageAttributesPresetPieces(presetSettings, pieces);
    // The string starts out null and still is when nothing was appended; null is passed on so that
    // the caller can tell this from a summary.
    if (pieces.isNull())
        return QString();
    // The format is translated before the pieces go in, because the lookup needs the fixed English
    // text.
    return jwGetLocalizedString(QStringLiteral("Page Attributes: %@")).replace(QStringLiteral("%@"), pieces);
}
