/*
 * Builds a stack of print option rows, each followed by a separator line, and decides which of
 * them are visible. Loading the interface builds the rows; setPrintInfo then hands them the print
 * info and watches for a change of printer and for the update notification. Both lead to
 * updateStandardOptionsViews, which turns the panel's option flags and the rows' own answers into
 * visibility priorities. Those priorities in turn decide which rows may refuse printing. A second
 * form of the section holds the duplex row alone. Separately, summaryForPreset describes a preset
 * from its settings map, without using the rows.
 */
#include "JWStandardOptionsSectionController.h"

#include "JWCopiesViewController.h"
#include "JWOrientationController.h"
#include "JWPageRangeViewController.h"
#include "JWPaperSizesController.h"
#include "JWPrintPanelSections.h"
#include "JWScalingController.h"
#include "JWStandardOptionsSectionFields.h"

#include "model/JWPresetObject.h"
#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXStackView.h"

const QString kJWStandardOptionsNeedsUpdateNotification = QStringLiteral("JWStandardOptionsNeedsUpdateNotification");

namespace {

constexpr int kShown = HXStackView::VisibilityPriorityMustHold;
constexpr int kHidden = HXStackView::VisibilityPriorityNotVisible;

// The format is localized before the value goes in, so translations are looked up by the English
// text with its placeholder: "Copies: %@" with "3" reads "Copies: 3" in English.
QString fill(const QString &englishFormat, const QString &value)
{
    return jwGetLocalizedString(englishFormat).replace(QStringLiteral("%@"), value);
}

// A pane of the section's own classes, loaded from its description.
template <class Pane>
Pane *makeRow(const char *interfaceName, QObject *owner)
{
    auto *pane = new Pane(QString::fromLatin1(interfaceName), FendrelBundle(), owner);
    // Asking for the view loads it at once. A pane without one is dropped here, and the code that
    // handles the rows accepts the null pointer as a row that does not exist.
    if (!pane->view()) {
        delete pane;
        return nullptr;
    }
    return pane;
}

// A pane of the standard option panes, when its class is registered.
JWPrintOptionController *makeRowByName(const char *className, const char *interfaceName, QObject *owner)
{
    JWPrintOptionController *pane =
        JWPrintPanelSections::makePane(QString::fromLatin1(className), QString::fromLatin1(interfaceName));
    // makePane is given no owner, so ownership is settled here; a null result simply leaves that
    // row out.
    if (pane)
        pane->setParent(owner);
    return pane;
}

} // namespace

JWStandardOptionsSectionController::JWStandardOptionsSectionController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("standardOptionsStackView"), &m_standardOptionsStackView);
}

// Delegates first, so that the stack view outlet is bound before the interface is initialised.
JWStandardOptionsSectionController::JWStandardOptionsSectionController(const QString &interfaceName, HXBundle *bundle,
                                                                       QObject *parent)
    : JWStandardOptionsSectionController(parent)
{
    initWithInterfaceName(interfaceName, bundle);
}

JWStandardOptionsSectionController::~JWStandardOptionsSectionController()
{
    // This token is kept apart from the observations made through keepObservation, so it is
    // cancelled separately.
    m_needsUpdateToken.cancel();
    clearObservations();
}

// Before the rows are built this only records the choice for buildRows. Afterwards it replaces all
// rows, and new rows get their print info from setPrintInfo, so choose the form before calling
// that.
void JWStandardOptionsSectionController::setShowDuplexOnly(bool duplexOnly)
{
    if (m_showDuplexOnly == duplexOnly)
        return;
    m_showDuplexOnly = duplexOnly;
    if (m_built) {
        removeRows();
        buildRows();
    }
}

void JWStandardOptionsSectionController::awakeFromInterface()
{
    JWPrintOptionController::awakeFromInterface();
    buildRows();
}

void JWStandardOptionsSectionController::stackRow(JWPrintOptionController *pane)
{
    if (!pane || !m_standardOptionsStackView)
        return;
    // The row goes in before its separator, which places the line beneath it. Both are recorded in
    // m_stackedViews for removeRows, and the pane keeps its separator so that the two can be
    // hidden together.
    m_standardOptionsStackView->addArrangedSubview(pane->view());
    m_stackedViews << pane->view();
    QWidget *separator = AddSeparatorLineView(m_standardOptionsStackView, 0.0);
    pane->setSeparatorLineView(separator);
    m_stackedViews << separator;
}

void JWStandardOptionsSectionController::buildRows()
{
    // Set even when there is no stack view; from here on a change of form goes through removeRows
    // and buildRows.
    m_built = true;
    HXStackView *stack = m_standardOptionsStackView;
    if (!stack)
        return;
    // Views that the description itself put in the stack are noted first, so that the sweep at the
    // end does not record them and removeRows leaves them in place.
    const QList<QWidget *> before = stack->arrangedSubviews();
    AddSpacerView(stack);
    if (!m_showDuplexOnly) {
        m_copiesViewController = makeRow<JWCopiesViewController>("ui/JWCopies", this);
        stackRow(m_copiesViewController);
        m_pageRangeViewController = makeRow<JWPageRangeViewController>("ui/JWPageRange", this);
        stackRow(m_pageRangeViewController);
        m_printInColorViewController = makeRowByName("JWPrintInColorController", "ui/JWPrintInColor", this);
        stackRow(m_printInColorViewController);
    }
    // The duplex row belongs to both forms. It stands between the two conditional blocks because
    // the order of the calls is the order on screen: after colour, before paper size.
    m_duplexViewController = makeRowByName("JWDuplexController", "ui/JWDuplex", this);
    stackRow(m_duplexViewController);
    if (!m_showDuplexOnly) {
        m_paperSizeViewController = makeRow<JWPaperSizesController>("ui/JWPaperSizes", this);
        stackRow(m_paperSizeViewController);
        m_orientationViewController = makeRow<JWOrientationController>("ui/JWOrientation", this);
        stackRow(m_orientationViewController);
        m_scalingViewController = makeRow<JWScalingController>("ui/JWScaling", this);
        stackRow(m_scalingViewController);
    }
    AddSpacerView(stack);
    // Remember the spacers too, so that a rebuild leaves nothing of the old form behind.
    for (QWidget *w : stack->arrangedSubviews())
        if (!before.contains(w) && !m_stackedViews.contains(w))
            m_stackedViews << w;
}

void JWStandardOptionsSectionController::removeRows()
{
    // The entries are QPointers, so a view that has already been destroyed reads as null, and
    // deleting null does nothing.
    for (const QPointer<QWidget> &w : std::as_const(m_stackedViews))
        delete w.data();
    m_stackedViews.clear();
    // The controllers are not in the view list and are deleted separately. Their QPointer members
    // turn null by themselves, so a row that the other form does not build stays null after the
    // rebuild.
    for (JWPrintOptionController *row :
         {static_cast<JWPrintOptionController *>(m_copiesViewController.data()),
          static_cast<JWPrintOptionController *>(m_pageRangeViewController.data()), m_printInColorViewController.data(),
          m_duplexViewController.data(), static_cast<JWPrintOptionController *>(m_paperSizeViewController.data()),
          static_cast<JWPrintOptionController *>(m_orientationViewController.data()),
          static_cast<JWPrintOptionController *>(m_scalingViewController.data())})
        delete row;
}

void JWStandardOptionsSectionController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    // Loads the interface if needed, which builds the rows; without this the loop below could find
    // none to pass the print info to.
    view();
    QPointer<JWStandardOptionsSectionController> self(this);
    keepObservation(printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->updateStandardOptionsViews();
    }));
    for (JWPrintOptionController *row :
         {static_cast<JWPrintOptionController *>(m_copiesViewController.data()),
          static_cast<JWPrintOptionController *>(m_pageRangeViewController.data()), m_printInColorViewController.data(),
          m_duplexViewController.data(), static_cast<JWPrintOptionController *>(m_paperSizeViewController.data()),
          static_cast<JWPrintOptionController *>(m_orientationViewController.data()),
          static_cast<JWPrintOptionController *>(m_scalingViewController.data())}) {
        // The rows need the print info before updateStandardOptionsViews runs, because their
        // shouldBeShown answers can depend on it, as the scaling row's does.
        if (row)
            row->setPrintInfo(printInfo);
    }
    updateStandardOptionsViews();
    // Only notifications posted for this print info count, so another panel's print info does not
    // refresh this section. Assigning the token replaces the one for the previous print info.
    m_needsUpdateToken = HXNotificationCenter::defaultCenter().addObserver(
        kJWStandardOptionsNeedsUpdateNotification, printInfo.get(), [self](const HXNotification &) {
            if (self)
                self->updateStandardOptionsViews();
        });
}

// A row and its separator change together, otherwise a hidden row would leave its line behind.
// Callers that want the row without the line hide the line afterwards.
void JWStandardOptionsSectionController::setRowPriority(JWPrintOptionController *row, int priority)
{
    if (!row || !m_standardOptionsStackView)
        return;
    m_standardOptionsStackView->setVisibilityPriority(priority, row->view());
    m_standardOptionsStackView->setVisibilityPriority(priority, row->separatorLineView());
}

bool JWStandardOptionsSectionController::rowIsVisible(JWPrintOptionController *row) const
{
    // Visibility is read from the stack's priority, the value set by setRowPriority, and
    // viewIfLoaded avoids loading a view just to answer the question.
    return row && m_standardOptionsStackView &&
           m_standardOptionsStackView->visibilityPriority(row->viewIfLoaded()) != kHidden;
}

void JWStandardOptionsSectionController::updateStandardOptionsViews()
{
    HXStackView *stack = m_standardOptionsStackView;
    const auto info = printInfo();
    if (!stack || !info)
        return;
    // With a single row there is nothing to divide, so only its line is hidden. Whether the
    // section appears at all is answered by shouldBeShown.
    if (m_showDuplexOnly) {
        if (m_duplexViewController)
            stack->setVisibilityPriority(kHidden, m_duplexViewController->separatorLineView());
        return;
    }
    const uint32_t flags = info->panelOptionFlags();
    // When this flag is set, paper size, orientation and scaling stay hidden here even if the rows
    // themselves would be shown.
    const bool pageAttributesPane = flags & kJWPanelOptionPageAttributes;
    auto shown = [](JWPrintOptionController *row) { return row && row->shouldBeShown(); };
    // Copies and page range follow the panel's flags alone, while the other rows are asked through
    // shouldBeShown. Each call also brings back the separator of a shown row, so the last line has
    // to be hidden after all of them.
    setRowPriority(m_copiesViewController, (flags & kJWPanelOptionCopies) ? kShown : kHidden);
    setRowPriority(m_pageRangeViewController, (flags & kJWPanelOptionPageRange) ? kShown : kHidden);
    setRowPriority(m_printInColorViewController, shown(m_printInColorViewController) ? kShown : kHidden);
    setRowPriority(m_duplexViewController, shown(m_duplexViewController) ? kShown : kHidden);
    setRowPriority(m_paperSizeViewController, shown(m_paperSizeViewController) && !pageAttributesPane ? kShown : kHidden);
    setRowPriority(m_orientationViewController,
                   shown(m_orientationViewController) && !pageAttributesPane ? kShown : kHidden);
    setRowPriority(m_scalingViewController, shown(m_scalingViewController) && !pageAttributesPane ? kShown : kHidden);

    // The last visible row draws no separator under it.
    for (JWPrintOptionController *row :
         {static_cast<JWPrintOptionController *>(m_scalingViewController.data()),
          static_cast<JWPrintOptionController *>(m_orientationViewController.data()),
          static_cast<JWPrintOptionController *>(m_paperSizeViewController.data()), m_duplexViewController.data(),
          m_printInColorViewController.data()}) {
        // Rows are tried from the bottom up and the search stops at the first hit. With the page
        // attributes flag set, scaling, orientation and paper size are skipped, so a visible
        // duplex row loses its line and the colour row above keeps its own.
        if (rowIsVisible(row)) {
            stack->setVisibilityPriority(kHidden, row->separatorLineView());
            return;
        }
    }
    // Reached when none of the five lower rows is visible, which makes page range the lowest
    // candidate.
    if (m_pageRangeViewController)
        stack->setVisibilityPriority(kHidden, m_pageRangeViewController->separatorLineView());
}

bool JWStandardOptionsSectionController::shouldBeShown()
{
    if (m_showDuplexOnly)
        return m_duplexViewController && m_duplexViewController->shouldBeShown();
    return true;
}

bool JWStandardOptionsSectionController::shouldAllowPrint()
{
    if (m_showDuplexOnly)
        return true;
    for (JWPrintOptionController *row : {static_cast<JWPrintOptionController *>(m_copiesViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_pageRangeViewController.data()),
                                         static_cast<JWPrintOptionController *>(m_scalingViewController.data())}) {
        if (row && !rowIsVisible(row)) {
            // A hidden row never refuses with an alert about a field the user cannot see.
            if (row == m_copiesViewController)
                m_copiesViewController->bringCopiesIntoRange();
            continue;
        }
        // The first refusal ends the check, so the rows after it are not asked and raise no alert
        // of their own.
        if (row && !row->shouldAllowPrint())
            return false;
    }
    return true;
}

void JWStandardOptionsSectionController::appendPageAttributesPresetPieces(const QVariantMap &settings, QString &summary)
{
    // Each piece depends on its key being present. The preset stores the scale as a percentage, so
    // 50 is divided by 100 and formatted from 0.5.
    if (settings.contains(kJWPresetScalingKey))
        JWAppendToSummaryString(fill(QStringLiteral("Scale: %@"),
                                     JWLocalizedPercentString(settings.value(kJWPresetScalingKey).toDouble() / 100.0)),
                                summary);
    if (settings.contains(kJWPresetDisplayNameKey))
        JWAppendToSummaryString(fill(QStringLiteral("Paper Name: %@"), settings.value(kJWPresetDisplayNameKey).toString()),
                                summary);
    if (settings.contains(kJWPresetOrientationKey)) {
        // Reverse portrait is still portrait.
        const qlonglong orientation = settings.value(kJWPresetOrientationKey).toLongLong();
        // Any value other than the two portrait ones is described as landscape.
        const bool portrait = orientation == kJWPortrait || orientation == kJWReversePortrait;
        JWAppendToSummaryString(fill(QStringLiteral("Orientation: %@"),
                                     jwGetLocalizedString(portrait ? QStringLiteral("Portrait") : QStringLiteral("Landscape"))),
                                summary);
    }
}

QString JWStandardOptionsSectionController::summaryForPreset(const QVariantMap &settings)
{
    QString pieces;
    appendPageAttributesPresetPieces(settings, pieces);
    if (settings.contains(kJWPrintSettingsCopiesKey))
        JWAppendToSummaryString(
            fill(QStringLiteral("Copies: %@"), JWLocalizedDecimalString(settings.value(kJWPrintSettingsCopiesKey).toLongLong())),
            pieces);
    if (settings.contains(kJWColorModelKey)) {
        const QString model = settings.value(kJWColorModelKey).toString();
        // Only these three colour models read as "On"; any other value, an empty one included,
        // reads as "Off".
        const bool color = model == kJWColorModelRGB || model == kJWColorModelAdobeRGB || model == kJWColorModelP3E;
        JWAppendToSummaryString(fill(QStringLiteral("Color: %@"), jwGetLocalizedString(color ? QStringLiteral("On") : QStringLiteral("Off"))),
                                pieces);
    }
    if (settings.contains(kJWDuplexBindingEdgeKey)) {
        const qlonglong edge = settings.value(kJWDuplexBindingEdgeKey).toLongLong();
        // Edge 2 is the long edge and 3 the short one; any other stored value reads "Off". A
        // preset without the key gets no two-sided piece at all.
        const QString text = edge == 2 ? QStringLiteral("On (long edge)")
                             : edge == 3 ? QStringLiteral("On (short edge)")
                                         : QStringLiteral("Off");
        JWAppendToSummaryString(fill(QStringLiteral("Two sided: %@"), jwGetLocalizedString(text)), pieces);
    }
    // The string is still null when no known key added a piece, and the result is then null too,
    // rather than a heading with nothing after it.
    if (pieces.isNull())
        return QString();
    return fill(QStringLiteral("Standard Options: %@"), pieces);
}
