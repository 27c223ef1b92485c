// From the panes to the scheduler: the whole print panel on the driverless two-sided colour
// queue, the layout, two-sided, colour and paper-handling rows set through their widgets, Print
// pressed, the job delivered the way an application delivers it, and the job's attributes read
// back from the private scheduler.
#include "panes_test_support.h"

#include "panel/JWPrintPanelController.h"
#include "panel/JWStandardOptionsSectionController.h"
#include "panes/JWDuplexController.h"
#include "panes/JWLayoutController.h"
#include "panes/JWPaperHandlingController.h"
#include "panes/JWPrintInColorController.h"

#include "model/JWPrintInfoKeys.h"
#include "platform/discovery/KQDefaults.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWTicket.h"
#include "support/PanelSetUp.h"

#include <QPageSize>
#include <QToolButton>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cups/cups.h>

using fendrel::test::PrintSystem;
using namespace panes;
using Role = JWPrintPanelController::Role;

namespace {

// The job's attributes as the scheduler keeps them: name -> values joined by ",".
QMap<QString, QString> jobAttributes(int jobID)
{
    QMap<QString, QString> out;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArray("ipp://localhost/jobs/") + QByteArray::number(jobID);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    for (ipp_attribute_t *a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        if (!ippGetName(a))
            continue;
        char buffer[1024];
        ippAttributeString(a, buffer, sizeof buffer);
        out.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(buffer));
    }
    ippDelete(response);
    return out;
}

QString writeDocument(const QString &folder, int pages)
{
    const QString path = folder + QStringLiteral("/document.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
    }
    return path;
}

// A queue of this test's own on the test bench's driverless printer: the scheduler retitles a
// driverless queue from the printer once it has printed, which other tests must not see.
const char kJobQueue[] = "fendrel_layout_job";

TEST(PanelPrintJob, TheJobCarriesWhatThePanesShow)
{
    setUpPrintSystem();
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-p", kJobQueue, "-E", "-v", PrintSystem::ippURI(), "-m", "everywhere",
                                  "-D", "Fendrel Layout Job"})
                    .ok());
    // Printing to a driverless printer records it in the user's printer list; the test leaves
    // that list as it found it.
    struct Restore {
        QString path = KQDefaults::NimboltPrintersPath();
        QByteArray saved;
        bool existed = false;
        Restore()
        {
            QFile f(path);
            existed = f.open(QIODevice::ReadOnly);
            saved = existed ? f.readAll() : QByteArray();
        }
        ~Restore()
        {
            PrintSystem::run({"lpadmin", "-x", kJobQueue});
            QFile f(path);
            if (!existed)
                f.remove();
            else if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(saved);
        }
    } restore;
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    auto info = HXPrintInfo::create();
    info->setPageCount(8);
    JWPrintPanelController panel(QStringLiteral("ui/JWPrintPanel"));
    panel.prepareTrellisPrintWindow(info, 0, {});
    ASSERT_TRUE(fendrel::test::setApplicationPrinter(info, QString::fromLatin1(kJobQueue)));
    ASSERT_TRUE(fendrel::test::loadPanelWindow(panel));
    fendrel::test::processEventsFor(50);

    auto *layout = qobject_cast<JWLayoutController *>(panel.pane(Role::Layout));
    auto *paper = qobject_cast<JWPaperHandlingController *>(panel.pane(Role::PaperHandling));
    auto *section = qobject_cast<JWStandardOptionsSectionController *>(panel.pane(Role::StandardOptions));
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(paper, nullptr);
    ASSERT_NE(section, nullptr);
    auto *duplex = qobject_cast<JWDuplexController *>(section->duplexViewController());
    auto *color = qobject_cast<JWPrintInColorController *>(section->printInColorViewController());
    ASSERT_NE(duplex, nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(layout->view()->isVisibleTo(panel.panelWindow()));
    EXPECT_TRUE(duplex->view()->isVisibleTo(panel.panelWindow()));

    layout->disclosureButtonClicked(layout->disclosureButton());
    choose(layout->pagesPerSheetViewController()->pagesPerSheetPopUpButton(), 2); // 4 per sheet
    click(layout->layoutDirectionViewController()->layoutDirectionSegmentedControl()->segmentButton(2));
    choose(layout->borderViewController()->borderTypePopUpButton(), 3); // single thin line
    click(layout->flipHorizontalViewController()->flipHorizontalSwitch());
    choose(duplex->duplexPopupButton(), 2); // short edge
    if (color->printInColorSwitch()->isChecked())
        click(color->printInColorSwitch());
    paper->disclosureButtonClicked(paper->disclosureButton());
    choose(paper->pagesToPrintViewController()->pagesToPrintPopUpButton(), 1); // odd
    choose(paper->pageOrderViewController()->pageOrderPopUpButton(), 2);      // reverse
    click(paper->scaleToFitPaperViewController()->scaleToFitPaperSwitch());
    EXPECT_EQ(layout->summaryForLayoutOptions(),
              "Pages per Sheet: 4 • Top-Bottom-Left-Right • Single Thin Line Border • Flipped Horizontally");

    panel.printButtonClicked(panel.printButton());
    fendrel::test::processEventsUntil([&] { return panel.dismissalCode() >= 0; }, 15000);
    ASSERT_EQ(panel.dismissalCode(), 1);
    PrintSystem::clearUserOptions(); // the printer printed to became the user's default

    // Delivered as the application does: the session's printer, the settings, the document.
    QTemporaryDir folder;
    JWDestinationRequest request;
    JWPrinter printer = nullptr;
    ASSERT_EQ(JWSessionGetCurrentPrinter(info->JWPrintSession(), &printer), kJWNoErr);
    request.queueName = JWPrinterGetID(printer);
    JWTicketCreateDict(JWPrintSettingsGetTicket(info->JWPrintSettings()), &request.printSettings);
    request.documentPath = writeDocument(folder.path(), 8);
    request.jobContext.jobName = QStringLiteral("Layout panes");
    JWDestinationResult result;
    ASSERT_EQ(JWSaveDocumentForDestination(request, &result), kJWNoErr) << result.message.toStdString();
    ASSERT_GT(result.jobID, 0);

    // The job ends before the test does, so that the printer is idle again for the next test.
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] {
            const QString state = jobAttributes(result.jobID).value(QStringLiteral("job-state"));
            return state == "completed" || state == "aborted" || state == "canceled";
        },
        30000));
    const auto attrs = jobAttributes(result.jobID);
    const struct {
        const char *name;
        const char *value;
    } expected[] = {
        {"number-up", "4"},          {"number-up-layout", "tblr"},   {"page-border", "single-thick"},
        {"sides", "two-sided-short-edge"}, {"print-color-mode", "monochrome"}, {"outputorder", "reverse"},
        {"page-set", "odd"},         {"fit-to-page", "true"},        {"print-scaling", "fit"},
        {"mirror", "true"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(attrs.value(QString::fromLatin1(e.name)), QString::fromLatin1(e.value)) << e.name;
    for (const auto &e : expected)
        std::printf("job %d %s=%s\n", result.jobID, e.name, qPrintable(attrs.value(QString::fromLatin1(e.name))));
    std::fflush(stdout);
}

} // namespace
