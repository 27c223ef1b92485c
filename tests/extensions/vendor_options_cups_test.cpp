// The vendor options pane over real queues of the private scheduler: the built-in panels and the
// sample vendor bundles the fendrel_vendor PPD names (in the build's printer-extension folder),
// their rows and summaries, the options sheet driven through its buttons in the real print panel
// (OK, Cancel restoring the settings byte for byte, Help), printer changes, PPD changes and the
// reload after a remote service's death.
#include "extensions/JWBasePDEPlugin.h"
#include "extensions/JWVendorPrinterOptionsController.h"
#include "extensions/JWVendorPrinterOptionsWindowController.h"
#include "extensions/JWVendorRemotePDEs.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterSelectionController.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "platform/printing/JWStore.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

#include <csignal>

#if __has_include("extensions/JWRemotePDEHost.h")
#include "extensions/JWRemotePDEHost.h"
#include "extensions/JWRemotePDEHostViewController.h"
#endif

using namespace fendrel::test;
using Role = JWPrintPanelController::Role;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
QT_END_NAMESPACE

namespace {

const QString kPrinters = QStringLiteral(FENDREL_BINARY_DIR "/Printers");
const QString kVarrow = QStringLiteral(FENDREL_BINARY_DIR "/Varrow");

std::shared_ptr<HXPrinterWrapper> useQueue(const std::shared_ptr<HXPrintInfo> &info, const char *queue)
{
    JWPrinter jw = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue));
    if (!jw)
        return nullptr;
    auto printer = HXPrinterWrapper::initWithJWPrinter(jw, info);
    JWRelease(jw);
    info->setCurrentPrinter(printer);
    return printer;
}

std::unique_ptr<JWVendorPrinterOptionsController> makeVendorPane()
{
    HXViewController *made = HXInterfaceLoader::makeController(QStringLiteral("JWVendorPrinterOptionsController"));
    auto *pane = qobject_cast<JWVendorPrinterOptionsController *>(made);
    if (!pane) {
        delete made;
        return nullptr;
    }
    pane->initWithInterfaceName(QStringLiteral("ui/JWVendorPrinterOptions"), FendrelBundle());
    if (!pane->view())
        return nullptr;
    return std::unique_ptr<JWVendorPrinterOptionsController>(pane);
}

QStringList rowTitles(JWVendorPrinterOptionsController &pane)
{
    QStringList titles;
    for (JWVendorPrintOption *row : pane.vendorPrintOptions())
        titles.append(row->titleTextField()->text());
    return titles;
}

QString rowSummary(JWVendorPrinterOptionsController &pane, const QString &title)
{
    for (JWVendorPrintOption *row : pane.vendorPrintOptions())
        if (row->titleTextField()->text() == title)
            return row->summaryTextField()->text();
    return QStringLiteral("(no row %1)").arg(title);
}

bool mapped(const QString &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library.toUtf8());
}

// The print settings and the page format exactly as stored, for byte comparison.
QByteArray ticketBytes(const std::shared_ptr<HXPrintInfo> &info)
{
    QVariantMap settings, format;
    JWPrintSettingsCreateDict(info->JWPrintSettings(), &settings);
    JWPageFormatCreateDict(info->JWPageFormat(), &format);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << settings << format;
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// A remote form that has no service to ask: every bundle stays in process; it records what the
// pane told it.
struct RecordingRemote : JWVendorRemotePDEs {
    static inline QStringList calls;
    std::optional<std::vector<std::shared_ptr<JWBasePDEPlugin>>> activatePlugin(const QString &path, const QString &,
                                                                                  QWidget *) override
    {
        calls.append(QStringLiteral("activate ") + QFileInfo(path).fileName());
        return std::nullopt;
    }
    uint32_t currentArchitecture() const override { return kJWCPUTypeX86_64; }
    void terminatePDEs() override { calls.append(QStringLiteral("terminatePDEs")); }
    void changePrinter(JWPrinter) override { calls.append(QStringLiteral("changePrinter")); }
    void updatePPDMarkedOptions() override { calls.append(QStringLiteral("updatePPDMarkedOptions")); }
    void terminateRemotePDEHost(bool all) override { calls.append(all ? QStringLiteral("terminate all") : QStringLiteral("terminate")); }
    void signalPendingWait() override { calls.append(QStringLiteral("signal")); }
};

class VendorOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(PrintSystem::use());
        ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        RXBSetPrintingPref(kJWPrintersFolderKey, kPrinters);
        RXBSetPrintingPref(kJWVarrowFolderKey, kVarrow);
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
        // The tests may run as root, whose print panels never look for vendor panels.
        JWVendorPrinterOptionsController::setRunningAsRootCheck([] { return false; });
        s_remoteForm = JWVendorRemotePDEs::factory();
    }
    static void TearDownTestSuite()
    {
        RXBSetPrintingPref(kJWPrintersFolderKey, QVariant());
        RXBSetPrintingPref(kJWVarrowFolderKey, QVariant());
        JWVendorPrinterOptionsController::setRunningAsRootCheck(nullptr);
        PrintSystem::clearUserOptions();
    }
    // Bundles stay in process unless a test chooses a remote form.
    void SetUp() override { JWVendorRemotePDEs::setFactory(nullptr); }
    void TearDown() override
    {
        HXSheetPresenter::setResponder(nullptr);
        JWVendorRemotePDEs::setFactory(s_remoteForm);
    }
    static inline JWVendorRemotePDEs::Factory s_remoteForm; // the library's own

    void paneOn(const char *queue)
    {
        info = HXPrintInfo::create();
        ASSERT_TRUE(useQueue(info, queue)) << queue;
        pane = makeVendorPane();
        ASSERT_TRUE(pane);
        pane->setPrintInfo(info);
    }

    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWVendorPrinterOptionsController> pane;
};

TEST_F(VendorOptions, TheVendorQueueGetsTheBuiltInPanelsAndItsVendorsFeaturesInTheirPlace)
{
    paneOn("fendrel_vendor");
    // The vendor's features panel takes the place of the built-in one of its kind, after the
    // built-in panels; no fax panel on a printer that is no fax.
    EXPECT_EQ(rowTitles(*pane), (QStringList{"Color Matching", "Paper Feed", "Vendor Features"}));
    EXPECT_TRUE(pane->shouldBeShown());
    EXPECT_EQ(pane->vendorPrintOptionsStackView()->arrangedSubviews().size(), 5) << "three rows, two separators";

    // Each summary entry is "title:text", joined by " • ".
    EXPECT_EQ(rowSummary(*pane, "Vendor Features"), QStringLiteral("Finish:Matte \u2022 Vendor:Fendrel"));
    EXPECT_EQ(rowSummary(*pane, "Paper Feed"), QStringLiteral("Paper Source:Upper Tray"));
    EXPECT_EQ(rowSummary(*pane, "Color Matching"), QStringLiteral("Color Matching:Automatic"));

    // The registry: the standard keys, then the vendor panel's own keyword.
    const QVariantMap registry = info->currentPrinter()->ppdKeysSupportedDict();
    EXPECT_EQ(registry.value("InputSlot"), kJWStandardOptionsKind);
    EXPECT_EQ(registry.value("FDFinish"), kJWPrinterFeaturesKind);

    // Code of a bundle runs only where it may: the folder bundle declaring no allowed class is
    // never loaded; the one naming an allowed class for a panel of another class loses its panel;
    // the listed bundle outside the printer-extension folder is refused; the second listed bundle
    // of the same name is skipped.
    EXPECT_FALSE(mapped("libSampleVendorUndeclared.so"));
    EXPECT_TRUE(qgetenv("FENDREL_SAMPLE_UNDECLARED_RAN").isEmpty());
    EXPECT_TRUE(mapped("libSampleVendorMislabelled.so"));
    EXPECT_FALSE(mapped("libSampleOptions.so"));
    ASSERT_EQ(pane->vendorPDEList().size(), 1u);
    EXPECT_EQ(pane->vendorPDEList().front()->pluginBundle()->bundlePath(),
              QFileInfo(kPrinters + "/Vendor/SampleVendorFeatures.plugin").canonicalFilePath());
}

TEST_F(VendorOptions, RowsPerPrinterKind)
{
    struct Case {
        const char *queue;
        QStringList titles;
    };
    const Case cases[] = {
        {"fendrel_mono", {"Color Matching", "Paper Feed", "Printer Features"}},
        {"fendrel_fax", {"Color Matching", "Paper Feed", "Printer Features", "Fax Modem"}},
        {"fendrel_ipp", {}}, // driverless: no panel at all
    };
    for (const Case &c : cases) {
        paneOn(c.queue);
        EXPECT_EQ(rowTitles(*pane), c.titles) << c.queue;
        EXPECT_EQ(pane->shouldBeShown(), !c.titles.isEmpty()) << c.queue;
    }

    // Vendor panels are not looked for when remote panels are not allowed or the printer is set
    // to the generic features: the built-in features panel comes back.
    RXBSetPrintingPref(kJWUseGenericPrinterFeaturesKey, QVariantMap{{"fendrel_vendor", true}});
    paneOn("fendrel_vendor");
    EXPECT_EQ(rowTitles(*pane), (QStringList{"Color Matching", "Paper Feed", "Printer Features"}));
    RXBSetPrintingPref(kJWUseGenericPrinterFeaturesKey, QVariant());
    JWVendorPrinterOptionsController::setRunningAsRootCheck([] { return true; });
    paneOn("fendrel_vendor");
    EXPECT_EQ(rowTitles(*pane), (QStringList{"Color Matching", "Paper Feed", "Printer Features"})) << "a root process";
    JWVendorPrinterOptionsController::setRunningAsRootCheck([] { return false; });
}

TEST_F(VendorOptions, PPDChangesReachThePanelsOnlyWithBothKeys)
{
    paneOn("fendrel_mono");
    ASSERT_EQ(rowTitles(*pane).value(2), QStringLiteral("Printer Features"));
    JWVendorPrintOption *features = pane->vendorPrintOptions().at(2);
    QWidget *view = features->printOptionPDEPlugin()->pdeView();
    ASSERT_TRUE(view);
    const QList<QComboBox *> popUps = view->findChildren<QComboBox *>();
    ASSERT_FALSE(popUps.isEmpty());
    QComboBox *popUp = popUps.first();
    ASSERT_GE(popUp->count(), 2);
    const QString option = popUp->objectName();
    const QString other = popUp->itemData(popUp->currentIndex() == 0 ? 1 : 0).toString();

    HXNotificationCenter::defaultCenter().postNotification(kPPDOptionKeyValueDidChangeNotification, info.get(),
                                                           {{"optionKey", option}});
    EXPECT_NE(popUp->currentData().toString(), other) << "no choice: no panel is told";
    HXNotificationCenter::defaultCenter().postNotification(kPPDOptionKeyValueDidChangeNotification, info.get(),
                                                           {{"optionKey", option}, {"choiceKey", other}});
    EXPECT_EQ(popUp->currentData().toString(), other);
    EXPECT_TRUE(pane->shouldAllowPrint());
}

TEST_F(VendorOptions, APrinterChangeRebuildsAndTheSamePrinterRebuildsNothing)
{
    JWVendorRemotePDEs::setFactory([](const std::shared_ptr<HXPrintInfo> &) { return std::make_unique<RecordingRemote>(); });
    RecordingRemote::calls.clear();
    paneOn("fendrel_vendor");
    // Only the first listed bundle of its name; the outside one is offered too, and refused in
    // process when no service answers.
    EXPECT_EQ(RecordingRemote::calls, (QStringList{"activate SampleVendorFeatures.plugin", "activate SampleOptions.plugin"}));
    const QList<JWVendorPrintOption *> before = pane->vendorPrintOptions();

    info->setCurrentPrinter(info->currentPrinter()); // the same printer object
    EXPECT_EQ(pane->vendorPrintOptions(), before);

    RecordingRemote::calls.clear();
    ASSERT_TRUE(useQueue(info, "fendrel_mono"));
    EXPECT_EQ(rowTitles(*pane), (QStringList{"Color Matching", "Paper Feed", "Printer Features"}));
    EXPECT_EQ(RecordingRemote::calls, (QStringList{"terminatePDEs", "changePrinter"}));
    processEventsFor(20);
    EXPECT_EQ(pane->vendorPrintOptionsStackView()->arrangedSubviews().size(), 5);

    // A preset applied: the service first gets the marked options, then every panel reads.
    RecordingRemote::calls.clear();
    info->didChangeValueForKey(QStringLiteral("presetObject"));
    EXPECT_EQ(RecordingRemote::calls, (QStringList{"updatePPDMarkedOptions"}));

    ASSERT_TRUE(useQueue(info, "fendrel_ipp"));
    EXPECT_TRUE(rowTitles(*pane).isEmpty());
    EXPECT_FALSE(pane->shouldBeShown());
}

TEST_F(VendorOptions, AServicesDeathReloadsTheBuiltInPanelsOnceQueuedAndClosesTheSheet)
{
    JWVendorRemotePDEs::setFactory([](const std::shared_ptr<HXPrintInfo> &) { return std::make_unique<RecordingRemote>(); });
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    paneOn("fendrel_vendor");
    ASSERT_EQ(rowTitles(*pane).value(2), QStringLiteral("Vendor Features"));
    QTest::mouseClick(pane->vendorPrintOptions().at(2)->showVendorPDEButton(), Qt::LeftButton);
    JWVendorPrinterOptionsWindowController *sheet = pane->vendorPrinterOptionsWindowController();
    ASSERT_TRUE(sheet->isSheetShown());

    RecordingRemote::calls.clear();
    for (int death = 0; death < 2; ++death)
        HXNotificationCenter::defaultCenter().postNotification(kJWRemotePDEServiceTerminatedNotificationName);
    EXPECT_EQ(RecordingRemote::calls, (QStringList{"terminate", "signal", "terminate", "signal"}));
    EXPECT_EQ(rowTitles(*pane).size(), 3) << "the reload is queued, never run inside the notice";
    processEventsFor(50);
    EXPECT_EQ(rowTitles(*pane), (QStringList{"Color Matching", "Paper Feed", "Printer Features"}));
    EXPECT_FALSE(sheet->isSheetShown());
    EXPECT_FALSE(pane->remotePDEsCrashed());

    // The next printer change looks for vendor bundles again.
    ASSERT_TRUE(useQueue(info, "fendrel_mono"));
    ASSERT_TRUE(useQueue(info, "fendrel_vendor"));
    EXPECT_EQ(rowTitles(*pane).value(2), QStringLiteral("Vendor Features"));
}

TEST_F(VendorOptions, APanelRefusingPrintingStopsThePrintCheckAndHearsHowThePanelCloses)
{
    RXBSetPrintingPref(kJWPrintersFolderKey, QStringLiteral(FENDREL_BINARY_DIR "/PrintersRefusing"));
    paneOn("fendrel_mono");
    RXBSetPrintingPref(kJWPrintersFolderKey, kPrinters);
    EXPECT_EQ(rowTitles(*pane), (QStringList{"Paper Feed", "Printer Features", "Vendor Color"}));
    EXPECT_FALSE(pane->shouldAllowPrint());
    for (bool withoutPrinting : {false, true}) {
        QMetaObject::invokeMethod(pane.get(), "printWindowWillClose", Q_ARG(bool, withoutPrinting));
        EXPECT_EQ(qgetenv("FENDREL_SAMPLE_REFUSING_CLOSED"), withoutPrinting ? "without printing" : "printing");
    }
}

// The sheet as the user meets it: the pane in the real print panel, the row's button, the panel's
// pop-up, and OK, Cancel and Help clicked.
class VendorSheetInThePanel : public VendorOptions {
protected:
    void open(const char *queue)
    {
        info = HXPrintInfo::create();
        panel = fendrel::test::openPanelOn(info, QString::fromLatin1(queue));
        ASSERT_TRUE(panel) << queue;
        processEventsFor(20);
        vendor = qobject_cast<JWVendorPrinterOptionsController *>(panel->pane(Role::VendorPrinterOptions));
        ASSERT_TRUE(vendor);
        ASSERT_EQ(panel->moreOptionsStackView()->visibilityPriority(vendor->view()), HXStackView::VisibilityPriorityMustHold);
        HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
        QTest::mouseClick(vendor->disclosureButton(), Qt::LeftButton);
    }
    // Opens the vendor features panel through its row's button.
    QComboBox *openFeatures()
    {
        JWVendorPrintOption *row = vendor->vendorPrintOptions().value(2);
        if (!row || row->titleTextField()->text() != QLatin1String("Vendor Features"))
            return nullptr;
        QTest::mouseClick(row->showVendorPDEButton(), Qt::LeftButton);
        sheet = vendor->vendorPrinterOptionsWindowController();
        return sheet->isSheetShown() ? sheet->dialog()->findChild<QComboBox *>(QStringLiteral("FDFinish")) : nullptr;
    }
    void click(const char *button)
    {
        QTest::mouseClick(sheet->dialog()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    std::unique_ptr<JWPrintPanelController> panel;
    JWVendorPrinterOptionsController *vendor = nullptr;
    JWVendorPrinterOptionsWindowController *sheet = nullptr;
};

TEST_F(VendorSheetInThePanel, OKStoresThePanelsValuesAndCancelRestoresEverythingByteForByte)
{
    open("fendrel_vendor");
    info->setJobPIN(QStringLiteral("4711"));
    info->setJobAccountID(QStringLiteral("acct-42"));
    info->setPageRanges({HXRange{1, 3}});
    const QString presetsFile = JWStore::userConfigPath(kRXBPresetPreferencesStoreName);
    const QByteArray presetsBefore = fileBytes(presetsFile);

    // Cancel: the panel's change and changes made elsewhere while the sheet was open are undone.
    const QByteArray before = ticketBytes(info);
    QComboBox *finish = openFeatures();
    ASSERT_TRUE(finish);
    EXPECT_EQ(sheet->parentForPrintOptionViews()->window(), sheet->dialog());
    finish->setCurrentIndex(finish->findData("Glossy"));
    sheet->writeAllPDEValuesToPrintSettings();
    info->setJobPIN(QStringLiteral("0000"));
    info->setJobAccountID(QString());
    info->setPageRanges({HXRange{4, 1}});
    info->setOrientation(HXPaperOrientationLandscape);
    ASSERT_NE(ticketBytes(info), before);
    click("cancelButton");
    EXPECT_FALSE(sheet->isSheetShown());
    EXPECT_EQ(ticketBytes(info), before);
    EXPECT_EQ(info->jobPIN(), QStringLiteral("4711"));
    EXPECT_EQ(info->jobAccountID(), QStringLiteral("acct-42"));
    EXPECT_EQ(fileBytes(presetsFile), presetsBefore) << "opening the sheet writes no preset record";

    // Opening again reads the values again; OK stores the choice.
    finish = openFeatures();
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->currentData().toString(), QStringLiteral("Matte"));
    finish->setCurrentIndex(finish->findData("Glossy"));
    click("okayButton");
    EXPECT_FALSE(sheet->isSheetShown());
    QVariant stored;
    JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("FDFinish"), &stored);
    EXPECT_EQ(stored, QVariant(QStringLiteral("Glossy")));

    // Help: an in-process panel has none of its own, so the printer-options topic is asked for.
    QStringList anchors;
    HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWHelpAnchorRequestedNotification, nullptr,
        [&](const HXNotification &n) { anchors.append(n.userInfo.value("anchor").toString()); });
    ASSERT_TRUE(openFeatures());
    click("helpButton");
    EXPECT_EQ(anchors, (QStringList{"prtct002"}));
    EXPECT_TRUE(sheet->isSheetShown());
    click("cancelButton");
}

TEST_F(VendorSheetInThePanel, ChangingThePrinterEndsTheSheetWithoutApplyingTheCopy)
{
    open("fendrel_vendor");
    QComboBox *finish = openFeatures();
    ASSERT_TRUE(finish);
    // A value that outlives the switch (a PIN entered for one printer does not).
    info->setNumCopies(7);
    ASSERT_TRUE(useQueue(info, "fendrel_mono"));
    EXPECT_FALSE(sheet->isSheetShown());
    EXPECT_EQ(info->numCopies(), 7) << "the copy is not applied";
    EXPECT_EQ(rowTitles(*vendor), (QStringList{"Color Matching", "Paper Feed", "Printer Features"}));
}

#if __has_include("extensions/JWRemotePDEHost.h")
// The same sample bundles through the remote pane service of this machine's architecture.
class VendorOptionsRemote : public VendorSheetInThePanel {
protected:
    void SetUp() override { JWVendorRemotePDEs::setFactory(s_remoteForm); }
    pid_t servicePid()
    {
        const auto host = info->remotePDEHost<JWRemotePDEHost>();
        return host && host->remoteViewController() ? pid_t(host->remoteViewController()->servicePid()) : 0;
    }
};

TEST_F(VendorOptionsRemote, RowsSummariesAndTheSheetOverTheService)
{
    ASSERT_TRUE(s_remoteForm);
    open("fendrel_vendor");
    EXPECT_EQ(rowTitles(*vendor), (QStringList{"Color Matching", "Paper Feed", "Vendor Features"}));
    ASSERT_GT(servicePid(), 0);
    EXPECT_EQ(vendor->remotePDEs()->currentArchitecture(),
              QSysInfo::currentCpuArchitecture() == QLatin1String("arm64") ? kJWCPUTypeARM64 : kJWCPUTypeX86_64);
    EXPECT_EQ(rowSummary(*vendor, "Vendor Features"), QStringLiteral("Finish:Matte \u2022 Vendor:Fendrel"));

    // Cancel undoes what the remote panel wrote through the service, byte for byte.
    info->setJobPIN(QStringLiteral("4711"));
    const QByteArray before = ticketBytes(info);
    JWVendorPrintOption *row = vendor->vendorPrintOptions().value(2);
    ASSERT_TRUE(row);
    QTest::mouseClick(row->showVendorPDEButton(), Qt::LeftButton);
    sheet = vendor->vendorPrinterOptionsWindowController();
    ASSERT_TRUE(sheet->isSheetShown());
    ASSERT_EQ(sheet->writeAllPDEValuesToPrintSettings(), 0);
    info->setJobPIN(QStringLiteral("0000"));
    ASSERT_NE(ticketBytes(info), before);
    click("cancelButton");
    EXPECT_EQ(ticketBytes(info), before);

    // OK stores the remote panel's values.
    QTest::mouseClick(row->showVendorPDEButton(), Qt::LeftButton);
    click("okayButton");
    EXPECT_FALSE(sheet->isSheetShown());
    QVariant stored;
    JWPrintSettingsGetValue(info->JWPrintSettings(), QStringLiteral("FDFinish"), &stored);
    EXPECT_EQ(stored, QVariant(QStringLiteral("Matte")));

    // A printer change takes the remote panels down and the next printer's load brings them back.
    ASSERT_TRUE(useQueue(info, "fendrel_mono"));
    EXPECT_EQ(rowTitles(*vendor), (QStringList{"Color Matching", "Paper Feed", "Printer Features"}));
    ASSERT_TRUE(useQueue(info, "fendrel_vendor"));
    EXPECT_EQ(rowTitles(*vendor), (QStringList{"Color Matching", "Paper Feed", "Vendor Features"}));
}

// Choosing printers in the panel's pop-up brings the service's panels for each without the main
// thread asking the scheduler anything.
TEST_F(VendorOptionsRemote, ChoosingPrintersActivatesTheServicesPanelsWithoutAMainThreadRequest)
{
    ASSERT_TRUE(s_remoteForm);
    open("fendrel_vendor");
    ASSERT_EQ(rowTitles(*vendor).value(2), QStringLiteral("Vendor Features"));
    auto *section = dynamic_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
    ASSERT_TRUE(section && section->printerSelectionController());
    JWPopUpButton *popup = section->printerSelectionController()->printerPopupButton();
    ASSERT_TRUE(popup);
    auto itemFor = [&](const QString &queue) -> QAction * {
        for (QAction *a : popup->menu()->actions())
            if (const auto p = JWPrinterSelectionController::printerOfItem(a); p && p->printerID() == queue)
                return a;
        return nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return itemFor(QStringLiteral("fendrel_mono")); }, 15000));

    struct Refusing {
        Refusing() { JWSetMainThreadRequests(JWMainThreadRequests::Refuse); }
        ~Refusing() { JWSetMainThreadRequests(JWMainThreadRequests::Allow); }
    } refusing;
    const int before = JWMainThreadRequestCount();
    for (const char *queue : {"fendrel_mono", "fendrel_vendor"}) {
        SCOPED_TRACE(queue);
        QAction *item = itemFor(QString::fromLatin1(queue));
        ASSERT_TRUE(item);
        popup->chooseItem(item);
        ASSERT_TRUE(processEventsUntil([&] { return info->currentPrinter()->printerID() == QString::fromLatin1(queue); }));
        processEventsFor(50);
    }
    EXPECT_EQ(rowTitles(*vendor), (QStringList{"Color Matching", "Paper Feed", "Vendor Features"}));
    ASSERT_GT(servicePid(), 0);
    EXPECT_EQ(JWMainThreadRequestCount(), before) << "the scheduler was asked from the main thread";
}

TEST_F(VendorOptionsRemote, AServiceKilledMidSheetLeavesTheBuiltInPanelsAndANewServiceLater)
{
    ASSERT_TRUE(s_remoteForm);
    open("fendrel_vendor");
    ASSERT_EQ(rowTitles(*vendor).value(2), QStringLiteral("Vendor Features"));
    QTest::mouseClick(vendor->vendorPrintOptions().at(2)->showVendorPDEButton(), Qt::LeftButton);
    sheet = vendor->vendorPrinterOptionsWindowController();
    ASSERT_TRUE(sheet->isSheetShown());
    const pid_t pid = servicePid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(processEventsUntil([&] { return !sheet->isSheetShown(); }, 5000));
    EXPECT_TRUE(processEventsUntil(
        [&] { return rowTitles(*vendor) == QStringList{"Color Matching", "Paper Feed", "Printer Features"}; }, 5000));
    EXPECT_FALSE(vendor->remotePDEsCrashed());

    // The next printer change loads the vendor bundle again, in a freshly started service.
    ASSERT_TRUE(useQueue(info, "fendrel_mono"));
    ASSERT_TRUE(useQueue(info, "fendrel_vendor"));
    EXPECT_EQ(rowTitles(*vendor).value(2), QStringLiteral("Vendor Features"));
    EXPECT_GT(servicePid(), 0);
    EXPECT_NE(servicePid(), pid);
    EXPECT_TRUE(processEventsUntil([pid] { return ::kill(pid, 0) != 0; }, 3000));
}
#endif

} // namespace
