/*
 * Fills the printer information section of the print panel: name, location and model, supply
 * levels, and a notice about third-party printer software. Setting the print info or changing its
 * current printer runs updatePrinterInfo, which drops the old results, starts a supply check with
 * a time-out and asks for the PPD's modules. The check ends in suppliesQueryDone or
 * suppliesCheckerDidTimeout; both set the shared state that updateSuppliesView turns into widgets.
 * Both answers are matched against the current printer before use. awakeFromInterface has to run
 * before a supply answer can be received or shown.
 */
#include "JWPrinterInfoController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWInkChecker.h"
#include "platform/support/JWPrinterSuppliesView.h"
#include "platform/support/VarrowBundle.h"
#include "platform/support/VarrowModulesInfoController.h"
#include "platform/support/VarrowPPDModules.h"

#include <QApplication>
#include <QVBoxLayout>
#include <atomic>

namespace {

// In milliseconds, so 10 seconds unless setSuppliesTimeoutMs changes it; shared by all
// controllers.
std::atomic<int> g_suppliesTimeoutMs{10000};

// These texts go through VarrowLocalizedString where they are used, so a change of wording here
// also changes what is looked up.
const QString kGathering = QStringLiteral("Gathering Supplies Information");
const QString kNotAvailable = QStringLiteral("Information Not Available");
// The %@ is replaced by the printer's name after localization, so a translation has to keep it but
// may place it anywhere.
const QString kModulesTitleNamed = QStringLiteral("The following third-party printer software may run when using %@.");
const QString kModulesTitle = QStringLiteral("The following third party printer software may run to use the printer.");
const QString kModulesMessage = QStringLiteral("Third-party drivers and software may not be necessary to use this printer.");

// The section's layout, made on first use.
QVBoxLayout *sectionLayout(QWidget *section)
{
    if (auto *l = qobject_cast<QVBoxLayout *>(section->layout()))
        return l;
    // A widget holds one layout at a time, so a layout of another kind must go before the new one
    // can be installed. Deleting a null layout does nothing.
    delete section->layout();
    auto *l = new QVBoxLayout(section);
    l->setSpacing(0);
    return l;
}

} // namespace

JWPrinterInfoController::JWPrinterInfoController(QObject *parent) : JWDisclosurePrintOptionController(parent)
{
    // Outlets that are not connected leave their members null, which is why the methods below test
    // each widget before using it.
    bindOutlet(QStringLiteral("printerInfoStackView"), &m_printerInfoStackView);
    bindOutlet(QStringLiteral("printerName"), &m_printerName);
    bindOutlet(QStringLiteral("printerLocation"), &m_printerLocation);
    bindOutlet(QStringLiteral("printerModel"), &m_printerModel);
    bindOutlet(QStringLiteral("printerInfoView"), &m_printerInfoView);
    bindOutlet(QStringLiteral("supplyLevelsMainView"), &m_supplyLevelsMainView);
    bindOutlet(QStringLiteral("supplyLevelsSection"), &m_supplyLevelsSection);
    bindOutlet(QStringLiteral("supplyLevelsDisclaimerTextField"), &m_supplyLevelsDisclaimerTextField);
    bindOutlet(QStringLiteral("infoUnavailableView"), &m_infoUnavailableView);
    bindOutlet(QStringLiteral("suppliesInfoAvailableTextField"), &m_suppliesInfoAvailableTextField);
    bindOutlet(QStringLiteral("suppliesCheckerProgressIndicator"), &m_suppliesCheckerProgressIndicator);
    bindOutlet(QStringLiteral("securityDisclaimerView"), &m_securityDisclaimerView);
    // One shot for each check: updatePrinterInfo starts it again for the next printer.
    m_suppliesCheckerTimer.setSingleShot(true);
    connect(&m_suppliesCheckerTimer, &QTimer::timeout, this, &JWPrinterInfoController::suppliesCheckerDidTimeout);
}

JWPrinterInfoController::~JWPrinterInfoController()
{
    m_inkToken.cancel();
    m_currentPrinterToken.cancel();
    // placeInSection may have left this view without a parent, and then no widget would delete it.
    delete m_supplyLevelsView.data();
}

void JWPrinterInfoController::setSuppliesTimeoutMs(int ms)
{
    // Read when a check starts; a timer already running keeps its old interval.
    g_suppliesTimeoutMs = ms;
}

void JWPrinterInfoController::awakeFromInterface()
{
    JWDisclosurePrintOptionController::awakeFromInterface();
    // The PPD check of the driver notice is the printing-support library's.
    static bool installed = false;
    // The check is a static setting of JW_PPDWrapper, so the first controller to wake installs it
    // for all later ones.
    if (!installed) {
        installed = true;
        JW_PPDWrapper::setModulesCheck(VarrowModulesForPPD);
    }
    if (m_printerInfoStackView) {
        // Children of the stack in the description are arranged already, in document order.
        for (QWidget *v : {m_printerInfoView.data(), m_supplyLevelsMainView.data()})
            if (v && !m_printerInfoStackView->arrangedSubviews().contains(v))
                m_printerInfoStackView->addArrangedSubview(v);
    }
    // Made here but not placed: the view enters the section only when supply data arrives, in
    // updateSuppliesView.
    m_supplyLevelsView = JWCreatePrinterSupplyViewPrivate();
    // Stays hidden until a PPD check returns at least one module.
    if (m_securityDisclaimerView)
        m_securityDisclaimerView->hide();
    if (m_supplyLevelsDisclaimerTextField)
        m_supplyLevelsDisclaimerTextField->hide();
    QPointer<JWPrinterInfoController> self(this);
    // No sender is named, so suppliesQueryDone itself sorts out answers meant for other printers.
    // The weak pointer keeps a late call from reaching a deleted controller.
    m_inkToken = HXNotificationCenter::defaultCenter().addObserver(kInkCheckerNotification, nullptr,
                                                                   [self](const HXNotification &n) {
        if (self)
            self->suppliesQueryDone(n);
    });
}

void JWPrinterInfoController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The base class goes first because updatePrinterInfo reads the new value back through
    // printInfo().
    JWDisclosurePrintOptionController::setPrintInfo(printInfo);
    updatePrinterInfo();
    if (!printInfo)
        return;
    QPointer<JWPrinterInfoController> self(this);
    m_currentPrinterToken = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (self)
            self->updatePrinterInfo();
    });
}

bool JWPrinterInfoController::shouldBeShown()
{
    // A true result also guarantees that the print info and its current printer are not null;
    // updatePrinterInfo relies on this when it uses both unchecked.
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    return printer && !printer->isGeneric() && !printer->isPrinterPool();
}

void JWPrinterInfoController::updateSummary()
{
    setSummaryText(summary());
}

void JWPrinterInfoController::updatePrinterInfo()
{
    // Cleared before anything is redrawn, otherwise updateSuppliesView would take its first branch
    // and show the previous printer's supplies under the new name.
    m_suppliesDict.clear();
    m_hasSuppliesDict = false;
    m_modulesInfo.clear();
    if (!shouldBeShown()) {
        updateModulesDisclaimerView();
        return;
    }
    const auto printer = printInfo()->currentPrinter();
    if (m_printerName)
        m_printerName->setText(printer->name());
    if (m_printerLocation)
        m_printerLocation->setText(printer->location());
    if (m_printerModel)
        m_printerModel->setText(printer->makeModel());
    // Ends the previous printer's countdown; a fax starts no new one, as it gets no supply check.
    m_suppliesCheckerTimer.stop();
    if (!printer->isFax()) {
        m_suppliesChecker = JWInkChecker::inkCheckerWithPrinter(printer->jwPrinter());
        if (!m_suppliesChecker || m_suppliesChecker->checkInk(true) != kJWNoErr)
            qCDebug(lcFendrelPanel, "%s: the supply check of %s cannot start", HX_METHOD, qPrintable(printer->name()));
        // A check that cannot start ends like one that never answers: gathering until the time-out.
        m_suppliesCheckComplete = false;
        m_suppliesCheckerTimer.start(g_suppliesTimeoutMs.load());
    }
    updateSuppliesView();
    updateSummary();
    updateModulesDisclaimerView();
}

void JWPrinterInfoController::suppliesQueryDone(const HXNotification &notification)
{
    const auto *checker = static_cast<const JWInkChecker *>(notification.object);
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    // A late answer for a printer that is no longer current is dropped.
    if (!checker || !printer || checker->printer() != printer->jwPrinter())
        return;
    // Without this the time-out would still fire. An answer that comes after the time-out is
    // accepted too, and replaces the "not available" text.
    m_suppliesCheckerTimer.stop();
    m_suppliesCheckComplete = true;
    m_suppliesDict = notification.userInfo;
    // Kept apart from the dictionary so that an empty answer still counts as an answer.
    m_hasSuppliesDict = true;
    updateSuppliesView();
}

void JWPrinterInfoController::suppliesCheckerDidTimeout()
{
    // Only the waiting ends here, the check is not cancelled. With no dictionary set, the text
    // changes from gathering to not available.
    m_suppliesCheckComplete = true;
    updateSuppliesView();
}

// Puts view alone into the supply section, inset by verticalInset above and below.
void JWPrinterInfoController::placeInSection(QWidget *view, int verticalInset)
{
    if (!m_supplyLevelsSection || !view)
        return;
    QVBoxLayout *layout = sectionLayout(m_supplyLevelsSection);
    // The supply view and the unavailable view exclude each other, so whichever is not being
    // placed is taken out.
    QWidget *other = view == m_supplyLevelsView.data() ? m_infoUnavailableView.data()
                                                       : static_cast<QWidget *>(m_supplyLevelsView.data());
    if (other && other->parentWidget() == m_supplyLevelsSection) {
        layout->removeWidget(other);
        // Hidden before it loses its parent, since a widget without a parent is a window of its
        // own.
        other->hide();
        other->setParent(nullptr);
    }
    layout->setContentsMargins(0, verticalInset, 0, verticalInset);
    view->setParent(m_supplyLevelsSection);
    layout->addWidget(view);
    view->show();
}

void JWPrinterInfoController::updateSuppliesView()
{
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    if (m_hasSuppliesDict) {
        if (!m_supplyLevelsView)
            return;
        m_supplyLevelsView->setPrinter(printer ? printer->jwPrinter() : nullptr);
        m_supplyLevelsView->setSuppliesInfo(m_suppliesDict);
        // Runs when the view enters the section, not on each refresh. A change of printer normally
        // puts the unavailable view back first, so the disclaimer is then set again for the new
        // printer.
        if (m_supplyLevelsView->parentWidget() != m_supplyLevelsSection) {
            placeInSection(m_supplyLevelsView, 8);
            if (m_supplyLevelsDisclaimerTextField) {
                m_supplyLevelsDisclaimerTextField->setTextInteractionFlags(Qt::TextSelectableByMouse);
                m_supplyLevelsDisclaimerTextField->setText(m_supplyLevelsView->disclaimerSuppliesString().string());
                QFont small = QApplication::font("QMenu");
                // Two points below the application font but at least 8: 13 gives 11, and 9 gives
                // 8. A font sized in pixels reports -1 and also ends at 8.
                small.setPointSizeF(qMax(8.0, QApplication::font().pointSizeF() - 2));
                m_supplyLevelsDisclaimerTextField->setFont(small);
                m_supplyLevelsDisclaimerTextField->show();
            }
        }
        return;
    }
    if (printer && printer->isFax()) {
        // The flag makes the removal happen once over repeated updates and tells the code below to
        // put the view back for the next printer that is not a fax.
        if (m_printerInfoStackView && m_supplyLevelsMainView && !m_supplyViewWasRemoved) {
            m_printerInfoStackView->removeArrangedSubview(m_supplyLevelsMainView);
            m_supplyViewWasRemoved = true;
        }
        return;
    }
    if (m_supplyViewWasRemoved) {
        if (m_printerInfoStackView)
            m_printerInfoStackView->addArrangedSubview(m_supplyLevelsMainView);
        m_supplyViewWasRemoved = false;
    }
    if (m_suppliesCheckerProgressIndicator)
        m_suppliesCheckerProgressIndicator->setVisible(!m_suppliesCheckComplete);
    if (m_suppliesInfoAvailableTextField)
        m_suppliesInfoAvailableTextField->setText(
            VarrowLocalizedString(m_suppliesCheckComplete ? kNotAvailable : kGathering));
    // Covers the first placing and the return from the supply view. The disclaimer belongs to
    // supply data, so it is hidden along with it.
    if (m_infoUnavailableView && m_infoUnavailableView->parentWidget() != m_supplyLevelsSection) {
        placeInSection(m_infoUnavailableView, 0);
        if (m_supplyLevelsDisclaimerTextField)
            m_supplyLevelsDisclaimerTextField->hide();
    } else if (m_infoUnavailableView && m_supplyLevelsView
               && m_supplyLevelsView->parentWidget() == m_supplyLevelsSection) {
        placeInSection(m_infoUnavailableView, 0);
        if (m_supplyLevelsDisclaimerTextField)
            m_supplyLevelsDisclaimerTextField->hide();
    }
}

void JWPrinterInfoController::updateModulesDisclaimerView()
{
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    // With no printer, or one for which isWiskel() holds, the notice is hidden and no PPD check is
    // made.
    if (!printer || printer->isWiskel()) {
        m_modulesInfo.clear();
        if (m_securityDisclaimerView)
            m_securityDisclaimerView->hide();
        return;
    }
    auto ppd = printer->ppdWrapper();
    if (!ppd)
        return;
    QPointer<JWPrinterInfoController> self(this);
    ppd->validatePPD([self](std::shared_ptr<HXPrinterWrapper> answering, QVariant modules) {
        hxDispatchMain([self, answering, modules] {
            // Tested when the answer is handled, not when it is requested: if printer A was asked
            // about and B has been chosen since, A's modules are dropped.
            if (!self || !self->printInfo() || self->printInfo()->currentPrinter() != answering)
                return;
            self->m_modulesInfo = modules.toList();
            if (self->m_securityDisclaimerView)
                self->m_securityDisclaimerView->setVisible(!self->m_modulesInfo.isEmpty());
        });
    });
}

void JWPrinterInfoController::securityDisclaimerMoreInfoClicked(QObject *)
{
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    const QString name = printer ? printer->name() : QString();
    // A printer without a name gets the general title, which has no placeholder to fill.
    QString title = !name.isEmpty() ? VarrowLocalizedString(kModulesTitleNamed).replace(QStringLiteral("%@"), name)
                                    : VarrowLocalizedString(kModulesTitle);
    auto *sheet = VarrowModulesInfoController::modulesInfoControllerUsingModules(
        m_modulesInfo, title, VarrowLocalizedString(kModulesMessage), this);
    // Null while the view is not loaded; the sheet is then begun without a parent window.
    QWidget *window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    QPointer<VarrowModulesInfoController> guard(sheet);
    HXSheetPresenter::beginSheet(sheet->window(), window, [guard](int) {
        if (!guard)
            return;
        if (QDialog *w = guard->window())
            w->hide();
        // Deferred to the event loop, so the sheet's controller is not destroyed while its closing
        // code may still be running.
        guard->deleteLater();
    });
}
