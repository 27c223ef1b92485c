/*
 * Runs a page-setup sheet that edits a print info directly while it is open and shows the result
 * as a small drawing of the page. The print info has to be handed over before the window is first
 * requested, because loading the window takes the copy that Cancel restores and builds the option
 * rows. The rows and the drawing share that one print info: a change to its printer, paper,
 * orientation or scale triggers a redraw. OK, Cancel and a system shutdown all finish in one
 * method, which accepts the first end code and ignores later ones.
 */
#include "JWPageSetupController.h"

#include "JWDisclosurePrintOptionController.h"
#include "JWFormatForSelectionController.h"
#include "JWOrientationController.h"
#include "JWPaperSizesController.h"
#include "JWPellimoPaperBox.h"
#include "JWPrintPanelController.h"
#include "JWPrintPanelSections.h"
#include "JWScalingController.h"
#include "JWStandardOptionsSectionFields.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "model/helpers/JWStripdeckUtilities.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXLayoutConstraint.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWPaper.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

const QString kJWPageSetupPDEPluginType = QStringLiteral("6E5454C2-FAFC-47A1-802D-F084481732AB");
const QString kJWStripdeckCancelOKButtonGroup = QStringLiteral("com.zelto.print.stripdeck.cancelPrintButtonGroup");
const QString kJWStripdeckOKButton = QStringLiteral("com.zelto.print.stripdeck.printButtonItem");
const QString kJWStripdeckPageSetupCancelButton = QStringLiteral("com.zelto.print.stripdeck.canelButtonItem");

namespace {

// Replaces whatever options the caller passes when the sheet is prepared.
constexpr uint32_t kPageSetupOptionFlags = kJWPanelOptionPaperSize | kJWPanelOptionOrientation | kJWPanelOptionScale;
// Taken once from the width and once from the height, so it covers the margins of both sides
// together.
constexpr double kSideViewInset = 40.0;
// The figure's part of the page's shorter side at a scale of 100 percent.
constexpr double kFigureShare = 0.66666667;
constexpr double kOptionsWidthWithApplicationPanes = 500.0;

// The window description's owner: binds its outlets into the sheet's fields.
class PageSetupWindowContent : public HXViewController {
public:
    // The slots are QPointers in the controller, so an outlet reads as null once its widget is
    // deleted; users of the fields test them for that reason.
    template <class T>
    void outlet(const char *name, QPointer<T> *slot)
    {
        bindOutlet(QString::fromLatin1(name), slot);
    }
};

// True for the two orientations that exchange the paper's width and height.
bool isLandscapeLike(uint16_t orientation)
{
    return orientation == kJWLandscape || orientation == kJWReverseLandscape;
}

// The figure standing on the illustrated page: a person drawn in the system's gray.
QPixmap pellimoFigure()
{
    // The 3 to 4 proportion carries over to the drawing, where updatePellimo derives the figure's
    // second side from this pixmap's width and height.
    const QSize size(120, 160);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 128));
    p.drawEllipse(QPointF(60, 34), 24, 24);
    QPainterPath body;
    body.moveTo(14, 160);
    body.cubicTo(14, 96, 40, 70, 60, 70);
    body.cubicTo(80, 70, 106, 96, 106, 160);
    body.closeSubpath();
    p.drawPath(body);
    return pixmap;
}

} // namespace

// The dialog is made empty and without a parent; its content is loaded at the first call of
// pageSetupWindow.
JWPageSetupController::JWPageSetupController(const QString &windowInterfaceName, QObject *parent)
    : HXWindowController(new QDialog(nullptr, Qt::Dialog), parent), m_windowInterfaceName(windowInterfaceName)
{
    window()->setObjectName(QStringLiteral("JWPageSetupWindow"));
}

JWPageSetupController::~JWPageSetupController()
{
    // The tokens go before the window. The self guard in their callbacks does not help here, since
    // a QPointer is cleared only in QObject's own destructor, which runs after this body.
    m_observations.clear();
    // The dialog was made without a parent, so it is deleted here.
    if (QWidget *w = window())
        delete w;
}

int32_t JWPageSetupController::prepareTrellisPageSetupDialog(const std::shared_ptr<HXPrintInfo> &printInfo, uint32_t)
{
    m_printInfo = printInfo;
    if (!printInfo)
        return 0;
    // Set before the checks below, so the options apply even when there is no page format to turn.
    printInfo->setPanelOptionFlags(kPageSetupOptionFlags);
    JWPageFormat format = printInfo->JWPageFormat();
    if (!format)
        return 0;
    uint16_t orientation = kJWPortrait;
    if (JWGetOrientation(format, &orientation) != kJWNoErr)
        orientation = kJWPortrait;
    // Clearing bit 0x2 before comparing makes a value that differs from kJWPortrait only in that
    // bit count as portrait too.
    const bool formatLandscape = (orientation & ~uint16_t(0x2)) != kJWPortrait;
    const bool hostLandscape = printInfo->orientation() != HXPaperOrientationPortrait;
    // When both lie the same way the format is left alone, so the variant of that direction it
    // already holds is kept.
    if (formatLandscape == hostLandscape)
        return 0;

    // The page format follows the application's own orientation. The paper keeps its sides: the
    // orientation alone turns the page (exchanging them as well would turn it back to portrait).
    JWSetOrientation(format, hostLandscape ? kJWLandscape : kJWPortrait, false);
    // The order matters: the adjusted rectangles depend on the orientation just set, and the print
    // info reads the format back only after both are done.
    const auto printer = printInfo->currentPrinter();
    JWPageFormatComputeAdjustedRectsWithPrinter(format, printer ? printer->jwPrinter() : nullptr);
    printInfo->updateFromJWPageFormat();
    return 0;
}

// Loads on demand. A call that arrives while loading is under way gets null instead of starting a
// second load, and a failed load is tried again at the next call.
QDialog *JWPageSetupController::pageSetupWindow()
{
    if (!m_windowLoaded && !m_loadingWindow)
        loadWindow();
    return m_windowLoaded ? qobject_cast<QDialog *>(window()) : nullptr;
}

void JWPageSetupController::loadWindow()
{
    m_loadingWindow = true;
    auto *content = new PageSetupWindowContent;
    content->initWithInterfaceName(m_windowInterfaceName, FendrelBundle());
    // The outlets are registered before view() is first asked for, so the fields are filled by the
    // time windowDidLoad uses them.
    content->outlet("sideView", &m_sideView);
    content->outlet("pellimoPaperBox", &m_pellimoPaperBox);
    content->outlet("pellimoImageView", &m_pellimoImageView);
    content->outlet("pageSetupStackView", &m_pageSetupStackView);
    content->outlet("pageSetupOptionsWidthContraint", &m_pageSetupOptionsWidthContraint);
    content->outlet("pageSetupOptionsView", &m_pageSetupOptionsView);
    content->outlet("pageSetupOptionsStackView", &m_pageSetupOptionsStackView);
    content->outlet("OKButton", &m_OKButton);
    content->outlet("cancelButton", &m_cancelButton);
    content->outlet("helpButton", &m_helpButton);
    content->outlet("paperSizeWidthContstraint", &m_paperSizeWidthContstraint);
    content->outlet("paperSizeHeightContstraint", &m_paperSizeHeightContstraint);
    content->outlet("pellimoWidthContstraint", &m_pellimoWidthContstraint);
    content->outlet("pellimoHeightContstraint", &m_pellimoHeightContstraint);
    if (!content->view()) {
        // Clearing the loading flag on failure is what lets a later call try again.
        qCWarning(lcFendrelPanel, "%s: cannot load %s", HX_METHOD, qPrintable(m_windowInterfaceName));
        delete content;
        m_loadingWindow = false;
        return;
    }
    window()->setWindowTitle(jwGetLocalizedString(content->view()->windowTitle()));
    setContentViewController(content);
    // Both flags are settled before windowDidLoad, so code that asks for the window from there
    // gets this dialog.
    m_windowLoaded = true;
    m_loadingWindow = false;
    windowDidLoad();
}

// When the window cannot be loaded, nothing is stored and completion is not called.
void JWPageSetupController::beginSheet(QWidget *parent, std::function<void(int)> completion)
{
    QDialog *dialog = pageSetupWindow();
    if (!dialog)
        return;
    m_sheetParent = parent;
    m_sheetCompletion = std::move(completion);
    QPointer<JWPageSetupController> self(this);
    // The member is emptied before the function is called, so a completion runs at most once, and
    // the function being run no longer belongs to the controller.
    HXSheetPresenter::beginSheet(dialog, parent, [self](int result) {
        if (self && self->m_sheetCompletion)
            std::exchange(self->m_sheetCompletion, nullptr)(result);
    });
}

// A window that cannot be loaded gives 0, the same result as Cancel.
int JWPageSetupController::runModal()
{
    QDialog *dialog = pageSetupWindow();
    if (!dialog)
        return 0;
    m_sheetParent = nullptr;
    return HXSheetPresenter::runModal(dialog);
}

void JWPageSetupController::windowDidLoad()
{
    QPointer<JWPageSetupController> self(this);
    for (HXButton *button : {m_OKButton.data(), m_cancelButton.data(), m_helpButton.data()}) {
        if (!button)
            continue;
        // The description's button texts serve as keys for the localized ones.
        button->setText(jwGetLocalizedString(button->text()));
        button->setTarget(this);
        // Actions are given by name, so the strings must match the spelling of the invokable
        // methods, "canelButtonClicked" included.
        button->setAction(button == m_OKButton ? "OKButtonClicked" : button == m_cancelButton ? "canelButtonClicked"
                                                                                               : "helpButtonClicked");
    }
    if (m_OKButton)
        m_OKButton->setKeyEquivalent(QStringLiteral("\r"));
    if (m_cancelButton)
        m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    m_pellimoFigure = pellimoFigure();
    if (m_pellimoImageView)
        m_pellimoImageView->setPixmap(m_pellimoFigure);
    delete m_stripdeck.data();
    // Made after the buttons are bound, because its Cancel/OK group is built from them.
    m_stripdeck = makeStripdeck();

    if (m_printInfo) {
        // The copy is taken before any row receives the print info, so it holds the settings as
        // they were before the user's edits. A turn made by prepareTrellisPageSetupDialog is
        // already in it and therefore survives Cancel.
        m_printInfo->setOrigPrintInfo(m_printInfo->copy());
        // Without a printer for the format the sheet opens with its buttons but no option rows.
        if (m_printInfo->pageFormatPrinter())
            buildContent();
    }
    HXWorkspace::followSystemShutdown();
    m_observations.push_back(HXNotificationCenter::defaultCenter().addObserver(
        HXWorkspaceWillPowerOffNotification, nullptr, [self](const HXNotification &) {
            if (self)
                self->workspaceWillPowerOff();
        }));
}

// Called once from windowDidLoad. It makes the rows, stacks them, starts observing and only then
// gives the rows the print info.
void JWPageSetupController::buildContent()
{
    const std::shared_ptr<HXPrintInfo> info = m_printInfo;
    auto *formatFor = new JWFormatForSelectionController(this);
    formatFor->initWithInterfaceName(QStringLiteral("ui/JWFormatForSelection"), FendrelBundle());
    m_formatForSelectionController = formatFor;
    m_paperSizeViewController = new JWPaperSizesController(QStringLiteral("ui/JWPaperSizes"), FendrelBundle(), this);
    m_orientationViewController = new JWOrientationController(QStringLiteral("ui/JWOrientation"), FendrelBundle(), this);
    m_scalingViewController = new JWScalingController(QStringLiteral("ui/JWScaling"), FendrelBundle(), this);

    QList<JWDisclosurePrintOptionController *> accessories, plugins;
    m_appOptions = JWPrintPanelSections::makeApplicationOptions(info);
    if (m_appOptions) {
        // The accessory list is read here, while the window loads, so setAccessoryControllers has
        // no effect on the sheet after that.
        accessories = m_appOptions->loadAppAccessoryControllers(m_accessoryControllers);
        plugins = m_appOptions->loadAppPDEControllers(kJWPageSetupPDEPluginType);
    }

    // The order of these calls is the order of the rows in the stack.
    if (HXStackView *stack = m_pageSetupOptionsStackView) {
        AddSpacerView(stack);
        stack->addArrangedSubview(formatFor->view());
        AddSeparatorLineView(stack, 0.0);
        stack->addArrangedSubview(m_paperSizeViewController->view());
        AddSeparatorLineView(stack, 0.0);
        stack->addArrangedSubview(m_orientationViewController->view());
        AddSeparatorLineView(stack, 0.0);
        stack->addArrangedSubview(m_scalingViewController->view());
        AddSpacerView(stack);
    }
    // The options view waits hidden in the description until its rows are in; the stack keeps
    // a view's own visibility, so it is shown here or the sheet would be the illustration alone.
    if (m_pageSetupStackView && m_pageSetupOptionsView) {
        m_pageSetupStackView->addArrangedSubview(m_pageSetupOptionsView);
        m_pageSetupOptionsView->show();
    }
    if (!accessories.isEmpty() || !plugins.isEmpty()) {
        // The options column gets a set width only when application panes share the sheet with it.
        if (m_pageSetupOptionsWidthContraint)
            m_pageSetupOptionsWidthContraint->setConstant(kOptionsWidthWithApplicationPanes);
        // Accessories come before plug-ins, both after the options view.
        for (const auto &list : {accessories, plugins})
            for (JWDisclosurePrintOptionController *pane : list)
                if (pane && m_pageSetupStackView)
                    m_pageSetupStackView->addArrangedSubview(pane->view());
    }

    QPointer<JWPageSetupController> self(this);
    // These are the values the drawing depends on: paper and orientation shape the box, the scale
    // sizes the figure, and the printable area follows the page format.
    for (const QString &key : {QStringLiteral("pageFormatPrinter"), QStringLiteral("paperOrientation"),
                              QStringLiteral("paperSizeObject"), QStringLiteral("paperScaling")}) {
        m_observations.push_back(info->observe(key, [self] {
            if (self)
                self->updatePellimo();
        }));
    }
    // Observation is already running, so a value that a row changes while taking over the print
    // info also reaches the drawing.
    formatFor->setPrintInfo(info);
    m_paperSizeViewController->setPrintInfo(info);
    m_orientationViewController->setPrintInfo(info);
    m_scalingViewController->setPrintInfo(info);
    // Draws once in any case, since the rows may have changed nothing.
    updatePellimo();
}

// There is nothing to write back, because the edits are already in the print info.
void JWPageSetupController::OKButtonClicked(QObject *)
{
    doPageSetupDone(1);
}

void JWPageSetupController::canelButtonClicked(QObject *)
{
    // Only the print settings and the page format are put back. This happens before the sheet
    // ends, so whoever is told of the end finds the restored values. If the window never loaded
    // its content there may be no copy, and the restore is skipped.
    if (m_printInfo) {
        if (const auto orig = m_printInfo->origPrintInfo()) {
            m_printInfo->_setPrintSettings(orig->JWPrintSettings());
            m_printInfo->_setPageFormat(orig->JWPageFormat());
        }
    }
    doPageSetupDone(0);
}

void JWPageSetupController::workspaceWillPowerOff()
{
    doPageSetupDone(0);
}

// An anchor that is null gives the default; one set to an empty but non-null string is announced
// as it is.
void JWPageSetupController::helpButtonClicked(QObject *)
{
    // The platform has no help book: the anchor is announced for a host that shows help.
    const QString anchor = m_helpAnchor.isNull() ? QStringLiteral("prtct003") : m_helpAnchor;
    qCDebug(lcFendrelPanel, "%s: help anchor %s", HX_METHOD, qPrintable(anchor));
    HXNotificationCenter::defaultCenter().postNotification(kJWHelpAnchorRequestedNotification, this,
                                                           {{QStringLiteral("anchor"), anchor}});
}

// The common end of OK, Cancel and shutdown. One controller ends one sheet: the code is stored
// once, and neither beginSheet nor runModal sets it back to -1.
void JWPageSetupController::doPageSetupDone(int64_t code)
{
    if (m_dismissalCode >= 0)
        return; // ended already (OK, then the session ending, say)
    // Stored before the sheet is ended, so a second call made during the ending stops at the check
    // above.
    m_dismissalCode = code;
    // Cleaned up before the sheet ends and the signal goes out, so receivers see the finished
    // print info.
    if (m_printInfo)
        m_printInfo->cleanPrintInfoDictionary();
    // A dialog whose content never loaded was not presented, so there is no sheet to end; the
    // signal is still sent.
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && m_windowLoaded)
        HXSheetPresenter::endSheet(dialog, int(code));
    Q_EMIT dialogDone(int(code));
}

HXStripdeck *JWPageSetupController::makeStripdeck()
{
    auto *bar = new HXStripdeck(this);
    QPointer<JWPageSetupController> self(this);
    // The bar asks for its items by identifier, and the request is passed on to stripdeck().
    bar->setDelegate(this, [self](HXStripdeck *b, const QString &identifier) -> HXStripdeckItem * {
        return self ? self->stripdeck(b, identifier) : nullptr;
    });
    bar->setDefaultItemIdentifiers({kJWStripdeckCancelOKButtonGroup, HXStripdeckItemIdentifierOtherItemsProxy});
    bar->setPrincipalItemIdentifier(kJWStripdeckCancelOKButtonGroup);
    return bar;
}

HXStripdeckItem *JWPageSetupController::stripdeck(HXStripdeck *, const QString &identifier)
{
    if (identifier != kJWStripdeckCancelOKButtonGroup)
        return nullptr;
    return JWStripdeckUtilities::cancelAndDefaultButtonGroup(kJWStripdeckCancelOKButtonGroup, m_cancelButton, kJWStripdeckPageSetupCancelButton, m_OKButton, kJWStripdeckOKButton);
}

// For example, a 612 by 792 sheet with margins top 18, left 10, bottom 36 and right 12 in
// landscape gets top 12, left 18, bottom 10 and right 36. The page is then 792 by 612 and the
// result is x 18, y 12, width 738, height 590.
QRectF JWPageSetupController::orientedImageableBounds(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!printInfo)
        return QRectF();
    JWPageFormat format = printInfo->JWPageFormat();
    JWPaper paper = nullptr;
    if (!format || JWGetPageFormatPaper(format, &paper) != kJWNoErr || !paper)
        return QRectF();
    double w = 0, h = 0;
    JWRect m;
    JWPaperGetWidth(paper, &w);
    JWPaperGetHeight(paper, &h);
    JWPaperGetMargins(paper, &m);
    uint16_t orientation = kJWPortrait;
    JWGetOrientation(format, &orientation);
    // The sheet's margins as the page is turned: landscape turns it a quarter to the left (its
    // right edge becomes the top), reverse landscape a quarter to the right.
    double top = m.top, left = m.left, bottom = m.bottom, right = m.right;
    switch (orientation) {
    case kJWLandscape:
        // The values are read from m, not from the four locals, so one assignment cannot disturb
        // the next.
        top = m.right, left = m.top, bottom = m.left, right = m.bottom;
        break;
    case kJWReversePortrait:
        top = m.bottom, left = m.right, bottom = m.top, right = m.left;
        break;
    case kJWReverseLandscape:
        top = m.left, left = m.bottom, bottom = m.right, right = m.top;
        break;
    default:
        break;
    }
    const double pw = isLandscapeLike(orientation) ? h : w;
    const double ph = isLandscapeLike(orientation) ? w : h;
    // Margins larger than the page give a zero size instead of a negative one.
    return QRectF(left, top, std::max(0.0, pw - left - right), std::max(0.0, ph - top - bottom));
}

// The box fills the side view (less 20 points all round) in the paper's proportions.
QSizeF JWPageSetupController::pellimoPaperSize()
{
    // With a side view of 340 by 440, 300 by 400 is available. A 612 by 792 paper has a = 0.773
    // and would need a height of 388.2 at full width, which fits, so the box becomes 300 by 389.
    // Turned to 792 by 612 it becomes 300 by 232.
    const double availableWidth = (m_sideView ? m_sideView->width() : 0.0) - kSideViewInset;
    const double availableHeight = (m_sideView ? m_sideView->height() : 0.0) - kSideViewInset;
    const QSizeF paper = m_printInfo ? m_printInfo->paperSize() : QSizeF();
    // The negated comparisons also reject NaN. The empty result has negative sides, which
    // updatePellimo treats as nothing to draw.
    if (!(paper.width() > 0) || !(paper.height() > 0) || availableWidth <= 0 || availableHeight <= 0)
        return QSizeF();
    const double a = paper.width() / paper.height();
    QSizeF box = availableHeight < availableWidth / a ? QSizeF(a * availableHeight, availableHeight)
                                                      : QSizeF(availableWidth, availableWidth / a);
    return QSizeF(std::ceil(box.width()), std::ceil(box.height()));
}

// Draws the illustration. A paper or figure without size (a page format with no paper, an empty
// image) leaves it as it was instead of dividing by zero.
void JWPageSetupController::updatePellimo()
{
    const QSizeF box = pellimoPaperSize();
    const double W = box.width(), H = box.height();
    if (!(W > 0) || !(H > 0))
        return;
    if (m_paperSizeWidthContstraint)
        m_paperSizeWidthContstraint->setConstant(W);
    if (m_paperSizeHeightContstraint)
        m_paperSizeHeightContstraint->setConstant(H);

    // The stored figure is preferred because the view may be holding a cut version of it.
    const QPixmap figure = !m_pellimoFigure.isNull() ? m_pellimoFigure
                           : m_pellimoImageView ? m_pellimoImageView->pixmap() : QPixmap();
    const double iw = figure.width(), ih = figure.height();
    // The scale is in percent, so 100 gives 1.0.
    const double s = m_printInfo ? m_printInfo->paperScaling() / 100.0 : 1.0;
    if (iw > 0 && ih > 0) {
        double fw, fh;
        // The shorter side of the box sets the size. A 300 by 389 box at 100 percent gives a
        // figure 200 wide and 200 * 160 / 120 = 266.7 high; a 300 by 232 box gives 154.7 high and
        // 116 wide.
        if (W <= H) {
            fw = kFigureShare * W * s;
            fh = fw * ih / iw;
        } else {
            fh = kFigureShare * H * s;
            fw = fh * iw / ih;
        }
        // A figure larger than the page keeps its middle on the page's middle, cut at the page's
        // edges as the scaled page is: a view larger than the box would be pinned to its corner.
        const double frame = m_pellimoPaperBox ? 2.0 * m_pellimoPaperBox->frameWidth() : 0.0;
        // At 200 percent in the 300 by 389 box the figure is 400 by 533.3. With a frame width of 1
        // only 298 by 387 of it is shown.
        const double shownW = std::min(fw, W - frame), shownH = std::min(fh, H - frame);
        if (m_pellimoImageView && !m_pellimoFigure.isNull()) {
            if (shownW < fw || shownH < fh) {
                // Rounded up, so a fraction of a pixel at the edge is not lost.
                QPixmap middle(QSize(int(std::ceil(shownW)), int(std::ceil(shownH))));
                middle.fill(Qt::transparent);
                QPainter painter(&middle);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                // The offsets are negative in a direction that is cut, which centres the figure:
                // (298 - 400) / 2 = -51 in the example above.
                painter.drawPixmap(QRectF((shownW - fw) / 2, (shownH - fh) / 2, fw, fh), m_pellimoFigure, m_pellimoFigure.rect());
                painter.end();
                m_pellimoImageView->setPixmap(middle);
            } else if (m_pellimoImageView->pixmap().cacheKey() != m_pellimoFigure.cacheKey()) {
                // Brings the whole figure back after a cut one; equal cache keys mean it is
                // already showing.
                m_pellimoImageView->setPixmap(m_pellimoFigure);
            }
        }
        if (m_pellimoWidthContstraint)
            m_pellimoWidthContstraint->setConstant(shownW);
        if (m_pellimoHeightContstraint)
            m_pellimoHeightContstraint->setConstant(shownH);
    }

    const QSizeF paper = m_printInfo ? m_printInfo->paperSize() : QSizeF();
    const QRectF bounds = orientedImageableBounds(m_printInfo);
    if (m_pellimoPaperBox && paper.width() > 0 && paper.height() > 0) {
        // Two factors are needed because the box's sides were rounded up separately: 300 / 612 =
        // 0.4902, but 389 / 792 = 0.4912. The bounds belong to the turned page, so the paper size
        // must be turned the same way.
        const double sx = W / paper.width(), sy = H / paper.height();
        m_pellimoPaperBox->setImageableAreaRect(
            QRectF(bounds.x() * sx, bounds.y() * sy, bounds.width() * sx, bounds.height() * sy));
        m_pellimoPaperBox->update();
    }
}
