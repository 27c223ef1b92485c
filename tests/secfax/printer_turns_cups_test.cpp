// One print info taken through four printers in turn, as a user does: the finishing printer, the
// PIN printer, the driverless printer and a PPD queue. On each the choices are made through the
// panel's panes and the printer's pop-up, the job is sent as the application sends it, and what
// the scheduler took in for the job is read back: it carries what the panes show for that
// printer, nothing chosen for another, and no printer cancels it for its options.
#include "secfax_support.h"

#include "panel/JWPageAttributesController.h"
#include "panel/JWPaperSizesController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterSelectionController.h"
#include "panel/JWOptionPopupItemView.h"
#include "panes/JWApplyFinishingsController.h"
#include "panes/JWFinishingsController.h"
#include "panes/JWJobPinViewController.h"
#include "panes/JWPageOrderViewController.h"
#include "panes/JWPagesToPrintViewController.h"
#include "panes/JWPaperHandlingController.h"
#include "panes/JWPrinterFinishingsController.h"
#include "panes/JWRequiredJobSecurityController.h"
#include "model/JWPaperSize.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXSecureStore.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>

using fendrel::test::PrintSystem;
using fendrel::test::processEventsFor;
using fendrel::test::processEventsUntil;
using Role = JWPrintPanelController::Role;

namespace {

// The item of a pop-up whose title is `title`, once it is there (a driverless printer's own
// strings arrive from a worker).
QAction *itemTitled(JWPopUpButton *popup, const QString &title)
{
    QAction *found = nullptr;
    processEventsUntil([&] { return popup && (found = popup->itemWithTitle(title)); }, 10000);
    return found;
}

// Nothing chosen for another printer, and no secret entered for one, in the job.
void expectNoneOf(const QMap<QString, QString> &job, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        EXPECT_FALSE(job.contains(QLatin1String(name))) << name << "=" << qPrintable(job.value(QLatin1String(name)));
}

bool choose(JWPopUpButton *popup, const QString &title)
{
    QAction *item = itemTitled(popup, title);
    if (item)
        popup->chooseItem(item);
    return item;
}

class PrinterTurns : public secfax::SecretServiceSuite {
protected:
    void SetUp() override { forgetJobSecrets(); }

    // A panel for the print info, on the printer the print info has, then the queue chosen from
    // the printer pop-up as the user chooses it.
    void openAndChoose(const char *from, const char *to)
    {
        panel = fendrel::test::openPanelOn(info, QString::fromLatin1(from), kJWPanelOptionPaperSize);
        ASSERT_TRUE(panel && panel->panelWindow()) << from;
        panel->panelWindow()->show();
        QApplication::setActiveWindow(panel->panelWindow());
        processEventsFor(20);
        if (qstrcmp(from, to) == 0)
            return;
        ASSERT_TRUE(secfax::choosePrinter(*panel, info, QString::fromLatin1(to))) << "no pop-up item for " << to;
    }

    // The paper pop-up's item for the paper (or that of another paper pop-up), chosen.
    void choosePaper(const QString &paperID, JWPopUpButton *popup = nullptr)
    {
        auto *page = dynamic_cast<JWPageAttributesController *>(panel->pane(Role::PageAttributes));
        ASSERT_TRUE(page && page->paperSizeViewController());
        if (!popup)
            popup = page->paperSizeViewController()->paperPopupButton();
        ASSERT_TRUE(popup);
        QStringList seen;
        std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
            if (menu == popup->menu())
                seen.clear();
            for (QAction *a : menu->actions()) {
                if (a->menu()) {
                    if (QAction *inner = find(a->menu()))
                        return inner;
                } else if (const auto paper = JWPaperSizesController::paperOfItem(a)) {
                    seen << paper->paperID();
                    if (paper->paperID() == paperID)
                        return a;
                }
            }
            return nullptr;
        };
        QAction *item = nullptr;
        processEventsUntil([&] { return (item = find(popup->menu())) != nullptr; }, 10000);
        ASSERT_TRUE(item) << qPrintable(paperID) << " not among " << qPrintable(seen.join(u' '));
        popup->chooseItem(item);
        processEventsFor(20);
    }

    // Print, send the job as the application does, wait for its end, and answer what the
    // scheduler took in for it (with its final state as "job-state").
    QMap<QString, QString> printAndReadBack()
    {
        panel->printButtonClicked(panel->printButton());
        processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
        EXPECT_EQ(panel->dismissalCode(), 1);
        const auto result = secfax::deliver(info, secfax::writeDocument(tmp));
        EXPECT_EQ(result.status, kJWNoErr) << qPrintable(result.message);
        if (result.jobID <= 0)
            return {};
        QString state;
        processEventsUntil(
            [&] {
                ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
                const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(result.jobID);
                ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
                ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
                ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
                ipp_attribute_t *a = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
                state = a ? QString::fromLatin1(ippEnumString("job-state", ippGetInteger(a, 0))) : QString();
                ippDelete(response);
                return state == u"completed" || state == u"canceled" || state == u"aborted";
            },
            90000);
        auto attrs = secfax::schedulerJobAttributes(result.jobID);
        attrs.insert(QStringLiteral("job-state"), state);
        if (state != u"completed")
            std::printf("job %d %s: %s %s\n", result.jobID, qPrintable(state), qPrintable(attrs.value("job-state-reasons")),
                        qPrintable(attrs.value("job-printer-state-message")));
        PrintSystem::clearUserOptions(); // the printer printed to became the user's default
        return attrs;
    }

    QTemporaryDir tmp;
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
    std::unique_ptr<JWPrintPanelController> panel;
};

TEST_F(PrinterTurns, EachJobCarriesWhatThePanesShowForItsPrinter)
{
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    HXScriptedAlertResponder alerts;

    // 1. The finishing printer: two staples and a half fold, the second stacker, odd sheets in
    //    reverse order, on Letter.
    openAndChoose("fendrel_finishing", "fendrel_finishing");
    auto *finishing = dynamic_cast<JWFinishingsController *>(panel->pane(Role::FinishingOptions));
    ASSERT_TRUE(finishing);
    finishing->showExpandedPrintOption(true);
    ASSERT_TRUE(choose(finishing->applyFinishingsController()->applyFinishingsPopup(), QStringLiteral("Printer Options")));
    auto optionRow = [&](const QString &title) -> JWPopUpButton * {
        for (JWOptionPopupItemView *row : finishing->printerFinishingController()->optionRows())
            if (JWPrinterFinishingsController::rowName(row) == title)
                return row->optionPopupButton();
        return nullptr;
    };
    ASSERT_TRUE(choose(optionRow(QStringLiteral("Staple")), QStringLiteral("Two Staples")));
    ASSERT_TRUE(choose(optionRow(QStringLiteral("Fold")), QStringLiteral("Half Fold")));
    JWPopUpButton *bins = optionRow(QStringLiteral("Output Tray"));
    ASSERT_TRUE(bins);
    ASSERT_TRUE(choose(bins, bins->itemTitles().filter(QStringLiteral("2")).value(0))) << qPrintable(bins->itemTitles().join(u','));
    auto *handling = dynamic_cast<JWPaperHandlingController *>(panel->pane(Role::PaperHandling));
    ASSERT_TRUE(handling);
    handling->pagesToPrintViewController()->pagesToPrintPopUpButton()->chooseItem(
        handling->pagesToPrintViewController()->pagesToPrintPopUpButton()->itemAtIndex(1)); // odd
    handling->pageOrderViewController()->pageOrderPopUpButton()->chooseItem(
        handling->pageOrderViewController()->pageOrderPopUpButton()->itemAtIndex(2)); // reverse
    choosePaper(QStringLiteral("Letter"));
    const auto first = printAndReadBack();
    EXPECT_EQ(first.value("job-state"), "completed");
    EXPECT_EQ(first.value("finishings"), "staple-dual-left,fold-half");
    EXPECT_EQ(first.value("output-bin"), "stacker-2");
    EXPECT_EQ(first.value("page-set"), "odd");
    EXPECT_EQ(first.value("outputorder"), "reverse");
    EXPECT_EQ(first.value("media"), "Letter"); // the queue's PPD name, as the scheduler matches it

    // 2. The PIN printer (no finisher, no bins): the PIN it asks for, typed in its own row.
    openAndChoose("fendrel_finishing", "fendrel_sec_pin");
    auto *section = dynamic_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
    ASSERT_TRUE(section);
    auto *required = dynamic_cast<JWRequiredJobSecurityController *>(section->requiredJobSecurityController());
    ASSERT_TRUE(required && required->jobPINViewController());
    QLineEdit *pinField = required->jobPINViewController()->jobPINTextField();
    pinField->setFocus();
    pinField->selectAll();
    QTest::keyClick(pinField, Qt::Key_Backspace);
    QTest::keyClicks(pinField, QStringLiteral("2468"));
    QTest::keyClick(pinField, Qt::Key_Tab); // leaves the field by Tab
    EXPECT_EQ(info->jobPIN(), "2468");
    const auto second = printAndReadBack();
    EXPECT_EQ(second.value("job-state"), "completed");
    EXPECT_EQ(second.value("job-password"), "2468");
    expectNoneOf(second, {"finishings", "output-bin"});
    EXPECT_EQ(second.value("media"), "Letter") << "the paper the pane shows";

    // 3. The driverless printer, then 4. a PPD queue, each on a paper of its own (the scheduler
    //    keeps the queue's PPD name): neither the PIN nor anything of the finisher.
    const struct {
        const char *from, *to, *paper;
    } turns[] = {{"fendrel_sec_pin", "fendrel_ipp", "A5"}, {"fendrel_ipp", "fendrel_color", "Legal"}};
    QList<QMap<QString, QString>> later;
    for (const auto &t : turns) {
        SCOPED_TRACE(t.to);
        openAndChoose(t.from, t.to);
        choosePaper(QString::fromLatin1(t.paper));
        later.append(printAndReadBack());
        EXPECT_EQ(later.last().value("job-state"), "completed");
        EXPECT_EQ(later.last().value("media"), QLatin1String(t.paper));
        expectNoneOf(later.last(), {"job-password", "job-account-id", "finishings", "output-bin"});
    }
    const auto third = later.value(0), fourth = later.value(1);
    for (const auto *job : {&first, &second, &third, &fourth}) {
        const QStringList shown{job->value("job-state"), job->value("media"), job->value("finishings"),
                                job->value("output-bin"), job->value("page-set")};
        std::printf("job: %s\n", qPrintable(shown.join(u' ')));
    }
    alerts.flush();
    for (int i = 0; i < alerts.count(); ++i)
        ADD_FAILURE() << "alert: " << qPrintable(alerts.records().at(i).alert.messageText);
}

// A destination paper the next printer has too stays the user's choice at a switch: the A4
// document scaled to Letter on a PPD queue, then the driverless printer, which lists Letter.
TEST_F(PrinterTurns, AScaledToPaperTheNextPrinterHasIsKept)
{
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    openAndChoose("fendrel_color", "fendrel_color");
    choosePaper(QStringLiteral("A4"));
    auto *handling = dynamic_cast<JWPaperHandlingController *>(panel->pane(Role::PaperHandling));
    ASSERT_TRUE(handling && handling->scaleToFitPaperViewController() && handling->destinationPaperSizeViewController());
    handling->showExpandedPrintOption(true);
    handling->scaleToFitPaperViewController()->scaleToFitPaperSwitch()->click();
    ASSERT_TRUE(info->scaleToFitPaperSize());
    choosePaper(QStringLiteral("Letter"), handling->destinationPaperSizeViewController()->destinationPaperSizePopUpButton());
    ASSERT_EQ(info->destinationPaperSize()->paperID(), "Letter");

    ASSERT_TRUE(secfax::choosePrinter(*panel, info, QStringLiteral("fendrel_ipp")));
    EXPECT_EQ(info->destinationPaperSize()->paperID(), "Letter");
    EXPECT_TRUE(info->scaleToFitPaperSize());
    const auto job = printAndReadBack();
    EXPECT_EQ(job.value("job-state"), "completed");
    EXPECT_EQ(job.value("media"), "Letter");
}

} // namespace
