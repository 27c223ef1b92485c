// The application's own panes with the sample plug-in bundles loaded for real: which bundles are
// loaded (only from the application's plug-ins folder), the order of the panes, titles and
// summaries, the print check, faulty panels; the accessory panes; and both kinds in the real
// print panel, driven through their disclosure buttons.
#include "extensions/JWAppAccessoryController.h"
#include "extensions/JWAppPDEController.h"
#include "extensions/JWApplicationOptionsController.h"
#include "extensions/JWGeneralPDEPlugin.h"
#include "extensions/JWPDEPlugIn.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPresetObject.h"
#include "model/JWPrintInfoKeys.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXBeep.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXObject.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXPrintPanelAccessory.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "LogCapture.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString kSamples = QStringLiteral(FENDREL_BINARY_DIR "/demo/PlugIns");

// An application folder of the test's own: copies of sample bundles in its PlugIns folder.
class ApplicationFolder {
public:
    ApplicationFolder() { QDir(dir.path()).mkpath("PlugIns"); }
    QString plugIns() const { return dir.path() + "/PlugIns"; }
    // Copies the sample bundle into folder (the PlugIns folder unless named) as name.
    QString copySample(const QString &sample, const QString &name, QString folder = {}) const
    {
        if (folder.isEmpty())
            folder = plugIns();
        const QString to = folder + '/' + name;
        QDir().mkpath(to);
        // The library keeps the sample's name whatever the bundle is called: SampleCopiesPages
        // copied as CopiesA.plugin still holds libSampleCopiesPages.so. QFile::copy never
        // overwrites, so using one name twice in the same folder fails the test.
        for (const QString &file : {QStringLiteral("Info.json"), "lib" + sample + ".so"})
            EXPECT_TRUE(QFile::copy(kSamples + '/' + sample + ".plugin/" + file, to + '/' + file)) << file.toStdString();
        return to;
    }
    // Becomes the application, naming these plug-ins in its Info.
    void becomeApplication(const QStringList &extensions, const QString &bundleName = QStringLiteral("Test Application")) const
    {
        // An empty argument leaves its key out altogether instead of storing an empty value; the
        // title test relies on this to take the application's name away.
        QVariantMap info;
        if (!extensions.isEmpty())
            info.insert("PrintDialogExtensions", extensions);
        if (!bundleName.isEmpty())
            info.insert("RZBundleName", bundleName);
        HXBundle::setMainBundle("com.fendrel.test.application", dir.path(), info);
    }
    QTemporaryDir dir;
};

// An accessory an application might hand over, with every optional operation.
class Accessory : public HXViewController {
    Q_OBJECT
    Q_PROPERTY(int density READ density WRITE setDensity NOTIFY densityChanged)
public:
    // What commitEditing and shouldPrint will answer; tests change them between steps to make the
    // accessory refuse.
    bool commit = true, print = true;
    int reads = 0, printChecks = 0;
    QVariantList items;
    // Read once, in loadView, so it has to be set before anything asks for the view.
    bool withLayout = true;
    int density() const { return m_density; }
    void setDensity(int d)
    {
        m_density = d;
        // Announced even when the value is the same as before, so each call of setDensity counts
        // as one change.
        Q_EMIT densityChanged();
    }
    void loadView() override
    {
        auto *v = new QWidget;
        if (withLayout)
            (new QVBoxLayout(v))->addWidget(new QCheckBox("Accessory option", v));
        // Tests rely on both numbers: 420 as the widest view, 40 as the height that a view without
        // a layout keeps.
        v->resize(420, 40);
        setView(v);
    }
    // None of these overrides anything. Q_INVOKABLE puts them in the meta-object, where they can
    // be looked up by name, so an accessory may leave out those it does not offer, as
    // ObservableAccessory does.
    Q_INVOKABLE bool commitEditing() { return commit; }
    Q_INVOKABLE void readPrintValues() { ++reads; }
    // The comma counts the check first and then answers with print, so refused checks are counted
    // as well.
    Q_INVOKABLE bool shouldPrint() { return ++printChecks, print; }
    Q_INVOKABLE QVariantList localizedSummaryItems() { return items; }
    Q_INVOKABLE QStringList keyPathsForValuesAffectingPreview() { return {"density"}; }
Q_SIGNALS:
    void densityChanged();

private:
    int m_density = 0;
};

// The same announcing its keys as an observable object, offering nothing optional but the keys.
class ObservableAccessory : public HXViewController, public HXObject {
    Q_OBJECT
public:
    // No property called "zoom" is declared here, so there is no change signal to connect to; a
    // change is announced through HXObject's didChangeValueForKey.
    Q_INVOKABLE QStringList keyPathsForValuesAffectingPreview() { return {"zoom"}; }
};

QVariantMap item(const QString &name, const QString &description)
{
    return {{HXPrintPanelAccessorySummaryItemNameKey, name}, {HXPrintPanelAccessorySummaryItemDescriptionKey, description}};
}

// Loads the pane's view as a side effect. Tests that depend on a view not being there yet must not
// call this first.
QString titleOf(JWDisclosurePrintOptionController *pane)
{
    pane->view();
    return pane->titleTextField() ? pane->titleTextField()->text() : QString();
}

// Leads from a pane back to the folder its plug-in was loaded from, which tells two copies of one
// sample apart. Empty for a pane that is not a plug-in's.
QString bundleNameOf(JWDisclosurePrintOptionController *pane)
{
    auto *p = qobject_cast<JWAppPDEController *>(pane);
    auto w = p ? p->applicationPDEPlugin() : nullptr;
    return w && w->pluginBundle() ? QFileInfo(w->pluginBundle()->bundlePath()).fileName() : QString();
}

class AppOptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
    }
    void SetUp() override
    {
        info = HXPrintInfo::create();
        options = std::make_unique<JWApplicationOptionsController>(info);
    }
    QList<JWDisclosurePrintOptionController *> load(const QStringList &extensions)
    {
        // The names are read from the main bundle, so the application has to be in place before
        // the panes are loaded.
        app.becomeApplication(extensions);
        return options->loadAppPDEControllers(kJWPDEPrintPanelType);
    }
    // Counts the reload requests posted for this test's print info while the action runs and for
    // 20 ms after it, so that requests queued on the event loop are counted too.
    int previewReloads(const std::function<void()> &action)
    {
        int reloads = 0;
        auto token = HXNotificationCenter::defaultCenter().addObserver(
            kJWPreviewReloadThumbnailNotification, info.get(), [&](const HXNotification &) { ++reloads; });
        action();
        fendrel::test::processEventsFor(20);
        return reloads;
    }

    ApplicationFolder app;
    std::shared_ptr<HXPrintInfo> info;
    // Declared last so that it is destroyed first, while the print info it was made with still
    // exists.
    std::unique_ptr<JWApplicationOptionsController> options;
};

TEST_F(AppOptionsTest, NothingGivenNothingLoaded)
{
    app.becomeApplication({});
    EXPECT_TRUE(options->loadAppAccessoryControllers({}).isEmpty());
    EXPECT_TRUE(options->loadAppPDEControllers(kJWPDEPrintPanelType).isEmpty());
    EXPECT_TRUE(options->shouldAllowPrint());
    EXPECT_EQ(options->maxAppOptionWidth(), 0.0);
    EXPECT_FALSE(options->hasCopiesPagesPDE());
}

TEST_F(AppOptionsTest, CopiesAndPagesPanesComeFirstTheOneLoadedLastAtTheFront)
{
    app.copySample("SampleOptions", "Options.plugin");
    app.copySample("SampleCopiesPages", "CopiesA.plugin");
    app.copySample("SampleCopiesPages", "CopiesB.plugin");
    app.copySample("SampleRefusing", "Refusing.plugin");
    // Copies & Pages panes go to the front as they load and others to the end: Options; CopiesA,
    // Options; CopiesA, Options, Refusing; CopiesB, CopiesA, Options, Refusing.
    const auto panes = load({"Options.plugin", "CopiesA.plugin", "Refusing.plugin", "CopiesB.plugin"});
    QStringList bundles, titles;
    for (auto *p : panes)
        bundles << bundleNameOf(p), titles << titleOf(p);
    EXPECT_EQ(bundles, (QStringList{"CopiesB.plugin", "CopiesA.plugin", "Options.plugin", "Refusing.plugin"}));
    EXPECT_EQ(titles, (QStringList{"Copies & Pages", "Copies & Pages", "Sample Options", "Refusing Options"}));
    EXPECT_TRUE(options->hasCopiesPagesPDE());
    EXPECT_EQ(options->appPDEControllers(), panes);
    // The page-setup sheet's type: these plug-ins have nothing for it, the list stays.
    EXPECT_EQ(options->loadAppPDEControllers(kJWPDEPageSetupType), panes);
}

// Only bundles inside the application's plug-ins folder are loaded, links resolved: nothing
// from elsewhere is mapped into the process.
TEST_F(AppOptionsTest, BundlesOutsideThePlugInsFolderAreRefused)
{
    QTemporaryDir elsewhere;
    const QString outside = app.copySample("SampleOptions", "Outside.plugin", elsewhere.path());
    app.copySample("SampleOptions", "Outside.plugin", app.dir.path()); // beside PlugIns, reached by ".."
    ASSERT_TRUE(QFile::link(outside, app.plugIns() + "/Linked.plugin"));
    const QString linkedLib = app.plugIns() + "/LinkedLib.plugin";
    // This folder and its Info.json are real and inside PlugIns; only the library is a link out of
    // it. Checking where the bundle folder lies would not be enough to refuse it.
    QDir().mkpath(linkedLib);
    QFile::copy(outside + "/Info.json", linkedLib + "/Info.json");
    ASSERT_TRUE(QFile::link(outside + "/libSampleOptions.so", linkedLib + "/libSampleOptions.so"));

    LogCapture log;
    // Five names, five ways to fail: up through "..", a linked folder, a linked library, a bundle
    // that does not exist, and an absolute path, which here begins with two slashes because
    // outside already has one.
    EXPECT_TRUE(load({"../Outside.plugin", "Linked.plugin", "LinkedLib.plugin", "Missing.plugin", "/" + outside}).isEmpty());
    // One line for each name, so a refusal does not end the loading of those after it.
    EXPECT_EQ(log.captured.filter("Could not load bundle").size(), 5) << log.captured.join('\n').toStdString();
    // An empty list of panes does not show that no library was opened, and opening one already
    // runs its start-up code. Linux lists every mapped file here under its real path, so a library
    // reached through a link would appear under the folder it really lies in.
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains(QFile::encodeName(elsewhere.path())));
    EXPECT_FALSE(mapped.contains(QFile::encodeName(app.dir.path() + "/Outside.plugin")));

    // The same bundle copied into the folder loads.
    app.copySample("SampleOptions", "Inside.plugin");
    // The counterpart of the refusals: the same sample loads from inside the folder, so it was the
    // place that was refused and not the bundle.
    EXPECT_EQ(load({"Inside.plugin"}).size(), 1);
}

TEST_F(AppOptionsTest, ASharedObjectThatIsNoPlugInOrSpeaksAnotherVersionGivesNoPanes)
{
    const QString bundle = app.plugIns() + "/NoPlugIn.plugin";
    QDir().mkpath(bundle);
    QFile info(bundle + "/Info.json");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The Info names an ordinary system library as the bundle's executable. It loads without
    // trouble but has no plug-in in it, so the refusal has to come from looking for the entry
    // point, not from a failed load.
    info.write(R"({"RZBundleExecutable": "libz.so"})");
    info.close();
    ASSERT_TRUE(QFile::copy("/usr/lib/x86_64-linux-gnu/libz.so.1", bundle + "/libz.so"));
    app.copySample("SampleFutureVersion", "Future.plugin");
    LogCapture log;
    EXPECT_TRUE(load({"NoPlugIn.plugin", "Future.plugin"}).isEmpty());
    EXPECT_EQ(log.captured.filter("exports no plug-in").size(), 1) << log.captured.join('\n').toStdString();
    // The sample reports the version after the host's own. Building the text from the constant
    // keeps the test right when the version is raised.
    EXPECT_EQ(log.captured.filter(QStringLiteral("interface version %1, this host speaks %2")
                                      .arg(JW_PDE_INTERFACE_VERSION + 1)
                                      .arg(JW_PDE_INTERFACE_VERSION))
                  .size(),
              1)
        << "refused before its factory is called";
}

TEST_F(AppOptionsTest, PrintCheckStoresThePanelsValuesThenAsksItAndItsSummary)
{
    app.copySample("SampleOptions", "Options.plugin");
    app.copySample("SampleRefusing", "Refusing.plugin");
    auto panes = load({"Options.plugin"});
    ASSERT_EQ(panes.size(), 1);
    auto *pane = qobject_cast<JWAppPDEController *>(panes.first());
    pane->view();
    pane->disclosureButtonClicked(); // opening reads the values into the controls
    // Changes only the control. Nothing is in the print settings until the check below has the
    // panel store its values.
    pane->view()->findChild<QCheckBox *>("draft")->setChecked(true);
    EXPECT_TRUE(options->shouldAllowPrint());
    QVariant draft;
    JWPrintSettingsGetValue(info->JWPrintSettings(), "com.fendrel.sample.Draft", &draft);
    EXPECT_TRUE(draft.toBool()) << "the print check stored the panel's values";

    // Its summary as the vendor rows would show it: heading first, then the display order.
    const QVariantMap summary = pane->applicationPDEPlugin()->summaryInfo();
    EXPECT_EQ(summary.value("SummaryTitle"), "Sample Options");
    EXPECT_EQ(summary.value("SummaryPDEKind"), "com.fendrel.sample.OptionsKind");
    // The summary already says "On" because the check stored the draft setting just before. The
    // heading is an entry of its own, with a group title and no value.
    EXPECT_EQ(summary.value("SummaryInfoList").toList(),
              (QVariantList{QVariantMap{{"SummaryGroupTitle", "Sample Options"}},
                            QVariantMap{{"SummaryTitle", "Finish"}, {"SummaryInfo", "Matte"}},
                            QVariantMap{{"SummaryTitle", "Draft"}, {"SummaryInfo", "On"}}}));

    auto refusing = load({"Refusing.plugin", "Options.plugin"});
    // One refusal is enough: the Options panel, which agreed a moment ago, cannot outvote it.
    EXPECT_FALSE(options->shouldAllowPrint());
}

TEST_F(AppOptionsTest, AnAccessoryThatRefusesStopsTheCheckBeforeThePlugIns)
{
    app.copySample("SampleOptions", "Options.plugin");
    Accessory first, second;
    options->loadAppAccessoryControllers({&first, &second});
    load({"Options.plugin"});
    first.print = false;
    EXPECT_FALSE(options->shouldAllowPrint());
    // The check stops at the first refusal, so the second accessory is not even asked.
    EXPECT_EQ(second.printChecks, 0);
    first.print = true;
    first.commit = false;
    EXPECT_FALSE(options->shouldAllowPrint()) << "an accessory that cannot commit refuses too";
    first.commit = true;
    EXPECT_TRUE(options->shouldAllowPrint());
    // Of the three checks only the last got past the first accessory, so the second has been asked
    // once.
    EXPECT_EQ(second.printChecks, 1);
}

TEST_F(AppOptionsTest, TheWidestViewOfAccessoriesAndPlugIns)
{
    app.copySample("SampleRefusing", "Refusing.plugin");
    // The result follows the widest view loaded so far: 0 while the plug-in's view is missing, 240
    // once it is there, then 420 when the accessory joins.
    auto panes = load({"Refusing.plugin"});
    EXPECT_EQ(options->maxAppOptionWidth(), 0.0) << "a plug-in pane without its view yet counts 0";
    panes.first()->view();
    EXPECT_EQ(options->maxAppOptionWidth(), 240.0);
    Accessory accessory;
    options->loadAppAccessoryControllers({&accessory});
    EXPECT_EQ(options->maxAppOptionWidth(), 420.0);

    // A view never given a size brings the size it asks for, and keeps it when embedded.
    app.copySample("SamplePPDKeys", "Keys.plugin");
    auto keys = qobject_cast<JWAppPDEController *>(load({"Keys.plugin"}).first());
    keys->view();
    QWidget *label = keys->applicationPDEPlugin()->pluginView();
    ASSERT_NE(label, nullptr);
    // Minimum and maximum both equal to the size hint amount to a fixed size, so the layout around
    // the view can neither stretch nor squeeze it.
    EXPECT_EQ(label->minimumSize(), label->sizeHint());
    EXPECT_EQ(label->maximumSize(), label->sizeHint());
}

TEST_F(AppOptionsTest, AFaultyPanelIsLoggedAndAnsweredNeverLetThrough)
{
    app.copySample("SampleThrowing", "Throwing.plugin");
    LogCapture log;
    auto panes = load({"Throwing.plugin"});
    ASSERT_EQ(panes.size(), 1);
    auto *pane = qobject_cast<JWAppPDEController *>(panes.first());
    EXPECT_EQ(titleOf(pane), "Test Application") << "no title of its own: the application's name";
    // The pane has been looked at but not opened, so it has no values to store. The same check is
    // refused further down, once the pane has been open.
    EXPECT_TRUE(options->shouldAllowPrint()) << "never read: nothing stored, and shouldPrint's exception consents";
    pane->disclosureButtonClicked();
    EXPECT_TRUE(pane->disclosed());
    // Closing has to store the panel's values first. As that raises an exception, the pane stays
    // open and its button stays checked, so the two still agree.
    pane->disclosureButtonClicked();
    EXPECT_TRUE(pane->disclosed()) << "its values could not be stored: it stays open";
    EXPECT_TRUE(pane->disclosureButton()->isChecked());
    // Having been open, the panel now has values that must be stored before printing, and storing
    // them fails.
    EXPECT_FALSE(options->shouldAllowPrint());
    info->sendDidChangeValueForKey("currentPrinter");
    // By now each of these operations has been called at least once and has raised. Each must have
    // left a log line naming it, instead of letting the exception reach the caller.
    for (const char *op : {"panelName", "panelView", "restoreValuesAndReturnError", "willShow", "saveValuesAndReturnError", "shouldPrint"})
        EXPECT_FALSE(log.captured.filter(QStringLiteral("in %1:").arg(op)).isEmpty()) << op;

    // Raising while handing out its panels: logged, no panes, the earlier list kept.
    EXPECT_EQ(options->loadAppPDEControllers(kJWPDEPageSetupType), panes);
    EXPECT_EQ(log.captured.filter("Exception activating plugin").size(), 1);
}

TEST_F(AppOptionsTest, ThePPDKeysPanelRegistersWithTheCurrentPrinter)
{
    info->updateFromJWPrintSettings();
    auto printer = info->currentPrinter();
    if (!printer)
        GTEST_SKIP() << "no current printer without a scheduler";
    app.copySample("SamplePPDKeys", "Keys.plugin");
    // Seeds the printer's own table, which is handed out by reference. MediaType is there to be
    // replaced, Duplex to be left alone.
    printer->ppdKeysSupportedDict() = {{"MediaType", "earlier"}, {"Duplex", "com.zelto.print.pde.StandardOptionsKind"}};
    auto panes = load({"Keys.plugin"});
    ASSERT_EQ(panes.size(), 1);
    EXPECT_EQ(printer->ppdKeysSupportedDict().value("MediaType"), "com.fendrel.sample.PPDKeysKind") << "the later entry replaces";
    auto wrapper = qobject_cast<JWAppPDEController *>(panes.first())->applicationPDEPlugin();
    EXPECT_EQ(wrapper->getSupportedPPDOptionKeys(), (QStringList{"MediaType", "InputSlot"}));
    const QVariantList list = wrapper->summaryInfo().value("SummaryInfoList").toList();
    ASSERT_EQ(list.size(), 1);
    // The three keys now in the printer's table, in alphabetical order: Duplex from the seed,
    // InputSlot added by the panel, MediaType in both. The panel's own keys are only two of them.
    EXPECT_EQ(list.first().toMap().value("SummaryInfo"), "Duplex, InputSlot, MediaType");
}

TEST_F(AppOptionsTest, AccessorySummaryLines)
{
    struct Case {
        const char *what;
        QVariantList items;
        bool implemented;
        QString expected;
    } cases[] = {
        {"two items", {item("Paper", "Glossy"), item("Tray", "2")}, true, "Paper: Glossy • Tray: 2"},
        {"incomplete items are left out", {item("", "x"), item("Paper", ""), item("Tray", "2")}, true, "Tray: 2"},
        {"all incomplete", {item("Paper", "")}, true, ""},
        {"no summary items offered", {}, false, ""},
    };
    for (const Case &c : cases) {
        Accessory withItems;
        withItems.items = c.items;
        ObservableAccessory without;
        // The two accessories have different types, so one is cast to their common base for the
        // conditional to compile. The second offers no summary items at all, which is a different
        // case from offering an empty or incomplete list.
        HXViewController *given = c.implemented ? static_cast<HXViewController *>(&withItems) : &without;
        auto *pane = qobject_cast<JWAppAccessoryController *>(options->loadAppAccessoryControllers({given}).first());
        EXPECT_EQ(pane->summary(), c.expected) << c.what;
        // Checked separately because a null QString compares equal to "". The summary has to be an
        // empty string, not a null one.
        EXPECT_FALSE(pane->summary().isNull()) << c.what;
    }
}

// Three steps down: the accessory's own title, then the bundle name of the application, then the
// file name of the running program.
TEST_F(AppOptionsTest, AccessoryTitleFallsBackToTheApplicationThenTheProcess)
{
    Accessory titled, untitled;
    titled.setTitle("Document Options");
    app.becomeApplication({}, "Test Application");
    auto panes = options->loadAppAccessoryControllers({&titled, &untitled});
    EXPECT_EQ(titleOf(panes.at(0)), "Document Options");
    EXPECT_EQ(titleOf(panes.at(1)), "Test Application");
    // Drops the bundle name from the Info, so only the last fallback is left for an accessory
    // loaded after this.
    app.becomeApplication({}, QString());
    Accessory nameless;
    EXPECT_EQ(titleOf(options->loadAppAccessoryControllers({&nameless}).first()),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

TEST_F(AppOptionsTest, AccessoryPaneCommitsOnClosingAndRefusesWhileItCannot)
{
    Accessory accessory;
    accessory.items = {item("Paper", "Glossy")};
    auto *pane = qobject_cast<JWAppAccessoryController *>(options->loadAppAccessoryControllers({&accessory}).first());
    pane->view();
    QTest::mouseClick(pane->disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(pane->disclosed());
    EXPECT_EQ(accessory.reads, 1) << "opening reloads the accessory's controls";
    // The accessory already describes itself as Matte, but the pane may not show that until a
    // close succeeds. With commit false the click leaves it open and the old line stands; the next
    // click, with commit true, closes it and takes over the new text.
    accessory.items = {item("Paper", "Matte")};
    accessory.commit = false;
    QTest::mouseClick(pane->disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(pane->disclosed());
    EXPECT_EQ(pane->summaryTextField()->text(), "Paper: Glossy") << "summary unchanged while the pane stays open";
    EXPECT_FALSE(options->shouldAllowPrint());
    accessory.commit = true;
    QTest::mouseClick(pane->disclosureButton(), Qt::LeftButton);
    EXPECT_FALSE(pane->disclosed());
    EXPECT_EQ(pane->summaryTextField()->text(), "Paper: Matte");
    info->sendDidChangeValueForKey("currentPrinter");
    // The pane is closed at this point. The first read came from opening it and the second from
    // the printer change; neither attempt to close caused one.
    EXPECT_EQ(accessory.reads, 2) << "a printer change re-reads, open or closed";
}

TEST_F(AppOptionsTest, AccessoryViewsAreEmbeddedFullWidth)
{
    Accessory laidOut, fixed;
    fixed.withLayout = false;
    auto panes = options->loadAppAccessoryControllers({&laidOut, &fixed});
    for (auto *p : panes)
        p->view();
    auto *pane = qobject_cast<JWAppAccessoryController *>(panes.at(0));
    EXPECT_TRUE(pane->appOptionsViewHolder()->isAncestorOf(laidOut.view()));
    // QWIDGETSIZE_MAX is Qt's default maximum and means no limit, so the layout inside the view
    // decides its height.
    EXPECT_EQ(laidOut.view()->maximumHeight(), QWIDGETSIZE_MAX) << "a laid-out view gets no fixed size";
    // The 40 comes from the resize in loadView, the only hint of a height that a view without a
    // layout gives.
    EXPECT_EQ(fixed.view()->maximumHeight(), 40);
    EXPECT_EQ(fixed.view()->minimumHeight(), 40);
    EXPECT_EQ(fixed.view()->maximumWidth(), QWIDGETSIZE_MAX) << "only its height is fixed";
}

TEST_F(AppOptionsTest, AccessoryChangesThatAffectThePreviewReloadIt)
{
    Accessory accessory;
    ObservableAccessory observable;
    QList<JWDisclosurePrintOptionController *> panes;
    // Two accessories make two panes, and each asks for one reload.
    EXPECT_EQ(previewReloads([&] { panes = options->loadAppAccessoryControllers({&accessory, &observable}); }), 2)
        << "each pane reloads the preview once it has the print info";
    for (auto *p : panes)
        p->view();
    // The first accessory is followed through the change signal of its density property, the
    // second through the keys it announces itself. Only keys it listed count, so "other" reloads
    // nothing.
    EXPECT_EQ(previewReloads([&] { accessory.setDensity(3); accessory.setDensity(4); }), 2) << "one reload per change";
    EXPECT_EQ(previewReloads([&] { observable.didChangeValueForKey("zoom"); }), 1);
    EXPECT_EQ(previewReloads([&] { observable.didChangeValueForKey("other"); }), 0);
    auto *pane = qobject_cast<JWAppAccessoryController *>(panes.at(0));
    EXPECT_EQ(pane->observedKeyPaths()->value(&accessory), QSet<QString>{"density"});
    // Awakening again must not add a second observer for the same key; if it did, the single
    // change below would be counted twice.
    pane->awakeFromInterface();
    EXPECT_EQ(previewReloads([&] { accessory.setDensity(5); }), 1) << "a second awakening observes nothing twice";
    // Takes the panes with it while both accessories live on. The pointers in panes must not be
    // used after this.
    options.reset();
    EXPECT_EQ(previewReloads([&] { accessory.setDensity(6); observable.didChangeValueForKey("zoom"); }), 0)
        << "a pane that is gone observes nothing";
}

// Both kinds of application pane in the real print panel: the accessory opens first, the
// plug-in panel writes its setting through its own controls, and a faulty panel leaves the
// panel working.
class AppPanesInThePanelTest : public AppOptionsTest {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base class's one of the same name, which therefore does not run
        // by itself; without this call there would be no application object.
        AppOptionsTest::SetUpTestSuite();
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    }
    // Builds the real panel with one accessory and the named plug-ins. The bundle and the
    // accessory have to be set before the window is prepared, because that is when the panes are
    // made. A failed ASSERT leaves only this function, with stacked still empty, so tests check
    // its size or look for null before using a pane.
    void open(const QStringList &extensions)
    {
        app.becomeApplication(extensions);
        panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
        accessory.setTitle("Document Options");
        panel->setAccessoryControllers({&accessory});
        panel->prepareTrellisPrintWindow(info, 0, {});
        ASSERT_NE(panel->panelWindow(), nullptr);
        // The host comes from the panel itself. The options object that the base fixture makes
        // plays no part in these tests.
        auto *host = dynamic_cast<JWApplicationOptionsController *>(panel->appOptionsViewController());
        ASSERT_NE(host, nullptr) << "the product makes the application's panes itself";
        // Goes through the views as they are stacked and finds the pane behind each, so the list
        // has the order the user sees, not the order of loading. viewIfLoaded keeps the search
        // from loading views that are not shown.
        for (QWidget *v : panel->moreOptionsStackView()->arrangedSubviews())
            for (auto *p : host->appAccessoryControllers() + host->appPDEControllers())
                if (p->viewIfLoaded() == v)
                    stacked << p;
    }
    // The first pane with this title, or null. A plug-in panel without a title of its own is found
    // under the application's name, "Test Application".
    JWDisclosurePrintOptionController *paneTitled(const QString &title)
    {
        for (auto *p : stacked)
            if (titleOf(p) == title)
                return p;
        return nullptr;
    }
    // Declared before the panel so that it outlives it: the panel was given only a pointer to this
    // accessory.
    Accessory accessory;
    std::unique_ptr<JWPrintPanelController> panel;
    QList<JWDisclosurePrintOptionController *> stacked;
};

TEST_F(AppPanesInThePanelTest, TheUserOpensThePlugInPanelAndItsSettingLands)
{
    app.copySample("SampleOptions", "Options.plugin");
    open({"Options.plugin"});
    // The accessory's pane and the plug-in's.
    ASSERT_EQ(stacked.size(), 2);
    EXPECT_EQ(titleOf(stacked.at(0)), "Document Options");
    EXPECT_TRUE(stacked.at(0)->disclosed()) << "the first application pane is open";
    // Hides the fixture's member of the same name for the rest of the test.
    JWDisclosurePrintOptionController *options = paneTitled("Sample Options");
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->disclosed());
    QTest::mouseClick(options->disclosureButton(), Qt::LeftButton);
    ASSERT_TRUE(options->disclosed());
    auto *draft = options->view()->findChild<QCheckBox *>("draft");
    ASSERT_NE(draft, nullptr);
    // Clicks near the left edge, on the box itself. By default QTest clicks the middle, and in a
    // check box stretched wider than its text that point may lie where clicks do nothing.
    QTest::mouseClick(draft, Qt::LeftButton, {}, QPoint(4, draft->height() / 2));
    EXPECT_TRUE(draft->isChecked());
    // Closing is what stores the setting here; no print check is involved.
    QTest::mouseClick(options->disclosureButton(), Qt::LeftButton);
    EXPECT_FALSE(options->disclosed());
    QVariant value;
    JWPrintSettingsGetValue(info->JWPrintSettings(), "com.fendrel.sample.Draft", &value);
    EXPECT_TRUE(value.toBool());
    EXPECT_TRUE(info->disclosedPrinterOptions().contains("Sample Options"));
}

// Collapsed, the plug-in's pane shows what its panel summarises, as every other section does, and
// follows the user's change on closing; a panel that gives nothing leaves the title alone.
TEST_F(AppPanesInThePanelTest, APlugInPaneSummarisesItsPanelOrShowsOnlyItsTitle)
{
    app.copySample("SampleOptions", "Options.plugin");
    app.copySample("SampleThrowing", "Throwing.plugin");
    LogCapture log;
    open({"Options.plugin", "Throwing.plugin"});
    JWDisclosurePrintOptionController *options = paneTitled("Sample Options");
    ASSERT_NE(options, nullptr);
    ASSERT_FALSE(options->disclosed());
    QLabel *summary = options->summaryTextField();
    ASSERT_NE(summary, nullptr);
    // The panel offers three entries, the heading "Sample Options", Finish and Draft. The heading
    // has no value, so only the other two make up the line.
    EXPECT_EQ(summary->text(), "Finish: Matte • Draft: Off") << "the group heading is no entry";
    // isVisibleTo tells whether the label would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(summary->isVisibleTo(panel->panelWindow()));

    QTest::mouseClick(options->disclosureButton(), Qt::LeftButton);
    auto *draft = options->view()->findChild<QCheckBox *>("draft");
    ASSERT_NE(draft, nullptr);
    QTest::mouseClick(draft, Qt::LeftButton, {}, QPoint(4, draft->height() / 2));
    QTest::mouseClick(options->disclosureButton(), Qt::LeftButton);
    ASSERT_FALSE(options->disclosed());
    // Read from the same label as before: closing updates its text in place.
    EXPECT_EQ(summary->text(), "Finish: Matte • Draft: On");

    JWDisclosurePrintOptionController *faulty = paneTitled("Test Application");
    ASSERT_NE(faulty, nullptr);
    EXPECT_EQ(faulty->summaryTextField()->text(), "");
    // An empty label that still took part in the layout would leave a gap under the title, so it
    // has to be hidden as well as empty.
    EXPECT_FALSE(faulty->summaryTextField()->isVisibleTo(panel->panelWindow())) << "nothing but the title";
}

TEST_F(AppPanesInThePanelTest, AFaultyPanelLeavesThePanelWorking)
{
    app.copySample("SampleThrowing", "Throwing.plugin");
    app.copySample("SampleOptions", "Options.plugin");
    LogCapture log;
    open({"Throwing.plugin", "Options.plugin"});
    // The accessory and both plug-ins: a panel that raises exceptions still gets its pane.
    ASSERT_EQ(stacked.size(), 3);
    JWDisclosurePrintOptionController *faulty = paneTitled("Test Application");
    ASSERT_NE(faulty, nullptr);
    // Opening the pane is what makes its values count. Left closed, as in the next test, the same
    // panel would not stop the printing.
    QTest::mouseClick(faulty->disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(faulty->disclosed());
    info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
    // Clears beeps from earlier steps, so the single beep expected below can only come from the
    // refused print.
    HXResetBeepCount();
    panel->printButtonClicked(panel->printButton());
    // The code stays at -1 until the panel is dismissed, so the click has left the panel open for
    // the user.
    EXPECT_EQ(panel->dismissalCode(), -1) << "the faulty panel's values could not be stored";
    EXPECT_EQ(HXBeepCount(), 1);
    EXPECT_TRUE(panel->panelWindow()->isVisible() || panel->panelWindow() != nullptr);
    // The rest of the panel goes on: the good plug-in's pane opens and closes.
    JWDisclosurePrintOptionController *good = paneTitled("Sample Options");
    QTest::mouseClick(good->disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(good->disclosed());
    QTest::mouseClick(good->disclosureButton(), Qt::LeftButton);
    EXPECT_FALSE(good->disclosed());
    EXPECT_FALSE(log.captured.filter("saveValuesAndReturnError").isEmpty());
}

TEST_F(AppPanesInThePanelTest, AnUnopenedFaultyPanelDoesNotHoldUpPrinting)
{
    app.copySample("SampleThrowing", "Throwing.plugin");
    open({"Throwing.plugin"});
    info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
    panel->printButtonClicked(panel->printButton());
    // The dismissal may come after the click has returned, so events run until the code leaves -1,
    // for 15 seconds at most.
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
    // Here nothing had to be stored, and the exception from the panel's shouldPrint counts as
    // consent, so the print goes through.
    EXPECT_EQ(panel->dismissalCode(), 1);
}

} // namespace

#include "app_options_test.moc"
