// The in-process plug-in wrapper over scripted panels: default answers without a panel, the
// read-once rule, refused hiding, summary shaping, every call guarded; and the callback object's
// answers from the print info.
#include "extensions/JWAppPDEPlugin.h"
#include "extensions/JWGeneralPDEPlugin.h"
#include "extensions/JWPDEPlugIn.h"
#include "extensions/JWPDEPluginCallback.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "LogCapture.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// A panel that answers what the test says and records what it was asked.
struct ScriptedPanel : JWPDEPanel {
    QString name = QStringLiteral("Scripted"), kind = QStringLiteral("com.example.kind");
    bool restoreAnswer = true, saveAnswer = true, hideAnswer = true, printAnswer = true;
    QVariantMap summary;
    uint32_t optional = 0;
    QString throwIn; // the operation that raises
    QStringList asked;
    // An attached view can be deleted along with its parent widget. The guarded pointer then reads
    // null, so the destructor deletes nothing twice and panelView() builds a new label.
    QPointer<QLabel> view;

    ~ScriptedPanel() override { delete view.data(); }
    // The call is recorded before it may raise, so a failing operation still appears in asked. The
    // exception text is the operation's own name, which the log check relies on; "*" makes every
    // operation that goes through here raise.
    void step(const char *op)
    {
        asked << QString::fromLatin1(op);
        if (throwIn == QLatin1String(op) || throwIn == QLatin1String("*"))
            throw std::runtime_error(op);
    }
    // The comma operator runs step() first, so the scripted value is returned only if step() did
    // not raise.
    QString panelName() override { return step("panelName"), name; }
    QString panelKind() override { return step("panelKind"), kind; }
    QWidget *panelView() override
    {
        step("panelView");
        if (!view)
            view = new QLabel(QStringLiteral("panel"));
        return view;
    }
    bool restoreValuesAndReturnError(QString *) override { return step("restoreValuesAndReturnError"), restoreAnswer; }
    bool saveValuesAndReturnError(QString *) override { return step("saveValuesAndReturnError"), saveAnswer; }
    void willShow() override { step("willShow"); }
    bool shouldHide() override { return step("shouldHide"), hideAnswer; }
    QVariantMap summaryInfo() override { return step("summaryInfo"), summary; }
    // Answered without step(): reading the mask leaves no trace in asked and can't raise, so tests
    // can compare asked exactly.
    uint32_t optionalOperations() override { return optional; }
    QStringList supportedPPDOptionKeys() override { return step("supportedPPDOptionKeys"), QStringList{"Duplex"}; }
    bool shouldPrint() override { return step("shouldPrint"), printAnswer; }
    void printWindowWillClose(bool) override { step("printWindowWillClose"); }
    void PPDOptionKeyValueDidChange(const QString &, const QString &) override { step("PPDOptionKeyValueDidChange"); }
};

class PDEWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // SetUp creates a QWidget for each test, and Qt requires the application object to exist
        // before that.
        fendrel::test::ensureApp();
        FendrelBundle();
    }
    // Also called directly by the exception test to get a fresh parent, panel and wrapper for each
    // case. The new panel starts with default answers and an empty asked list.
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        panel = std::make_shared<ScriptedPanel>();
        wrapper = JWGeneralPDEPlugin::initPlugin(panel, parent.get(), nullptr, nullptr);
    }
    std::unique_ptr<QWidget> parent;
    std::shared_ptr<ScriptedPanel> panel;
    std::shared_ptr<JWGeneralPDEPlugin> wrapper;
};

TEST_F(PDEWrapperTest, WithoutAPanelEveryOperationGivesItsDefault)
{
    auto empty = JWGeneralPDEPlugin::initPlugin(nullptr, parent.get(), nullptr, nullptr);
    EXPECT_EQ(empty->show(), 0);
    // A layout installed on the parent would count as a child too, so zero also rules out a
    // leftover empty layout.
    EXPECT_EQ(parent->children().size(), 0) << "no view change";
    EXPECT_EQ(empty->hide(false), 0);
    EXPECT_EQ(empty->readValuesFromPrintSettings(), 0);
    EXPECT_EQ(empty->writeValuesToPrintSettings(), 0);
    EXPECT_TRUE(empty->summaryInfo().isEmpty());
    EXPECT_TRUE(empty->getSupportedPPDOptionKeys().isEmpty());
    EXPECT_TRUE(empty->allowedToDismiss());
    EXPECT_TRUE(empty->title().isNull());
    EXPECT_TRUE(empty->pdeKind().isNull());
    EXPECT_EQ(empty->pdeView(), nullptr);
    EXPECT_FALSE(empty->showPDEPanelHelp());
}

TEST_F(PDEWrapperTest, ValuesAreStoredOnlyAfterAFirstReadAttempt)
{
    // Reports success although nothing was saved; only the asked list shows that the panel was
    // skipped.
    EXPECT_EQ(wrapper->writeValuesToPrintSettings(), 0);
    EXPECT_FALSE(panel->asked.contains("saveValuesAndReturnError")) << "never read: nothing of the user's to store";
    panel->restoreAnswer = false;
    EXPECT_EQ(wrapper->readValuesFromPrintSettings(), kJWPDEPanelFailure);
    EXPECT_TRUE(wrapper->haveReadValues()) << "a failed read counts";
    panel->saveAnswer = false;
    EXPECT_EQ(wrapper->writeValuesToPrintSettings(), kJWPDEPanelFailure);
    panel->saveAnswer = true;
    EXPECT_EQ(wrapper->writeValuesToPrintSettings(), 0);
    // Three writes but two saves: the one before the read was skipped, then one was refused and
    // one accepted.
    EXPECT_EQ(panel->asked.count("saveValuesAndReturnError"), 2);
}

TEST_F(PDEWrapperTest, ShowReadsOnceAttachesAndHideMayBeRefusedUnlessForced)
{
    EXPECT_EQ(wrapper->show(), 0);
    EXPECT_EQ(wrapper->show(), 0);
    // Reading the values belongs to the first show only, while willShow is passed on at each show.
    EXPECT_EQ(panel->asked.count("restoreValuesAndReturnError"), 1);
    EXPECT_EQ(panel->asked.count("willShow"), 2);
    ASSERT_NE(wrapper->pluginView(), nullptr);
    EXPECT_EQ(wrapper->pluginView()->parentWidget(), parent.get());
    EXPECT_EQ(parent->layout()->count(), 1) << "a second show adds the view once";

    panel->hideAnswer = false;
    // A refused hide must leave the view where it was; the forced one below detaches it although
    // the panel would still refuse.
    EXPECT_EQ(wrapper->hide(false), kJWPDEPanelFailure);
    EXPECT_EQ(wrapper->pluginView()->parentWidget(), parent.get());
    EXPECT_EQ(wrapper->hide(true), 0);
    // Once detached, the view no longer has a parent to delete it, so the panel's destructor does.
    EXPECT_EQ(wrapper->pluginView()->parentWidget(), nullptr);
    EXPECT_EQ(parent->layout()->count(), 0);
}

TEST_F(PDEWrapperTest, TheApplicationWrapperShowsWithoutAttaching)
{
    auto app = JWAppPDEPlugin::initPlugin(panel, parent.get(), nullptr, nullptr);
    EXPECT_EQ(app->show(), 0);
    // The exact list shows that values are read before willShow, and that panelView is not
    // requested at all, so no label is created.
    EXPECT_EQ(panel->asked, (QStringList{"restoreValuesAndReturnError", "willShow"}));
    EXPECT_EQ(parent->children().size(), 0);
}

TEST_F(PDEWrapperTest, SummariesAreShapedFromThePanelsDictionary)
{
    const QString order = QStringLiteral(kJWPDESummaryDisplayOrderKey);
    // The first case lists Finish before Draft, the reverse of QVariantMap's key order, so it
    // proves that the display order is followed; Missing has no value and drops out. In the
    // second, C has a value but is not listed, so nothing is left and the whole summary is empty.
    // Without a display order the entries come in key order, GROUP_KEY_A before Tray.
    struct Case {
        const char *what;
        QVariantMap panelSummary;
        QVariantList expected; // empty: none
    } cases[] = {
        {"display order with a group heading, a title without value skipped",
         {{order, QStringList{"GROUP_KEY_A", "Finish", "Missing", "Draft"}}, {"GROUP_KEY_A", "Sample"}, {"Finish", "Matte"}, {"Draft", "On"}},
         {QVariantMap{{"SummaryGroupTitle", "Sample"}}, QVariantMap{{"SummaryTitle", "Finish"}, {"SummaryInfo", "Matte"}},
          QVariantMap{{"SummaryTitle", "Draft"}, {"SummaryInfo", "On"}}}},
        {"only titles without values", {{order, QStringList{"A", "B"}}, {"C", "x"}}, {}},
        {"no display order: group titles are plain entries",
         {{"GROUP_KEY_A", "Sample"}, {"Tray", "2"}},
         {QVariantMap{{"SummaryTitle", "GROUP_KEY_A"}, {"SummaryInfo", "Sample"}}, QVariantMap{{"SummaryTitle", "Tray"}, {"SummaryInfo", "2"}}}},
        {"an empty dictionary", {}, {}},
    };
    for (const Case &c : cases) {
        panel->summary = c.panelSummary;
        const QVariantMap got = wrapper->summaryInfo();
        // A summary with no entries must be an empty map, without even the title and kind, so the
        // checks below don't apply to it.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(got.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(got.value("SummaryTitle"), "Scripted") << c.what;
        EXPECT_EQ(got.value("SummaryPDEKind"), "com.example.kind") << c.what;
        EXPECT_EQ(got.value("SummaryInfoList").toList(), c.expected) << c.what;
    }
    // All four cases use one wrapper, so a single read serves four summaries, including the empty
    // ones.
    EXPECT_EQ(panel->asked.count("restoreValuesAndReturnError"), 1) << "the first summary read the values first";
}

TEST_F(PDEWrapperTest, ACopiesAndPagesPanelIsTitledSoWhateverItsName)
{
    panel->kind = QStringLiteral(kJWPDECopiesAndPagesKind);
    panel->summary = {{"Copies", "2"}};
    // The panel still names itself "Scripted"; the kind alone decides the title, and the summary
    // below has to carry the same one.
    EXPECT_EQ(wrapper->title(), jwGetLocalizedString("Copies & Pages"));
    EXPECT_EQ(wrapper->summaryInfo().value("SummaryTitle"), wrapper->title());
    EXPECT_EQ(wrapper->description(), QStringLiteral("LoamPDEPlugin title='Copies & Pages' pdeKind='%1'").arg(kJWPDECopiesAndPagesKind));
}

TEST_F(PDEWrapperTest, OptionalOperationsAreAskedOnlyWhenImplemented)
{
    // The mask is still 0 here, so these calls must be answered by the wrapper itself; the empty
    // asked list below proves that none reached the panel.
    wrapper->allowedToDismiss();
    wrapper->printWindowWillClose(true);
    wrapper->PPDOptionKeyValueDidChange("Duplex", "None");
    EXPECT_TRUE(wrapper->getSupportedPPDOptionKeys().isEmpty());
    EXPECT_TRUE(panel->asked.isEmpty());

    panel->optional = kJWPDESupportedPPDOptionKeys | kJWPDEShouldPrint | kJWPDEPrintWindowWillClose | kJWPDEPPDOptionKeyValueDidChange;
    auto again = JWGeneralPDEPlugin::initPlugin(panel, parent.get(), nullptr, nullptr);
    panel->printAnswer = false;
    EXPECT_FALSE(again->allowedToDismiss());
    again->printWindowWillClose(true);
    again->PPDOptionKeyValueDidChange("Duplex", "None");
    EXPECT_EQ(again->getSupportedPPDOptionKeys(), QStringList{"Duplex"});
    // Both wrappers share one panel, so this is the complete record: each implemented operation
    // was asked once, in call order, and none of them triggered a read of the values.
    EXPECT_EQ(panel->asked, (QStringList{"shouldPrint", "printWindowWillClose", "PPDOptionKeyValueDidChange", "supportedPPDOptionKeys"}));
}

// Each operation of a panel that raises gives the operation's fallback and one log line.
TEST_F(PDEWrapperTest, AnExceptionFromAnyCallIsLoggedAndAnsweredWithTheFallback)
{
    panel->optional = kJWPDESupportedPPDOptionKeys | kJWPDEShouldPrint | kJWPDEPrintWindowWillClose | kJWPDEPPDOptionKeyValueDidChange;
    panel->summary = {{"A", "b"}};
    // The checks reach wrapper through the fixture, so each one runs against the wrapper that
    // SetUp has just built, not the one present when the table was made. The save case has to read
    // first, since otherwise the write would return 0 without asking the panel.
    struct Case {
        const char *raising;
        std::function<void()> check;
    } cases[] = {
        {"panelName", [&] { EXPECT_TRUE(wrapper->title().isEmpty()); }},
        {"panelKind", [&] { EXPECT_TRUE(wrapper->pdeKind().isEmpty()); }},
        {"panelView", [&] { EXPECT_EQ(wrapper->pdeView(), nullptr); }},
        {"restoreValuesAndReturnError", [&] { EXPECT_EQ(wrapper->readValuesFromPrintSettings(), kJWPDEPanelFailure); }},
        {"saveValuesAndReturnError", [&] { wrapper->readValuesFromPrintSettings(); EXPECT_EQ(wrapper->writeValuesToPrintSettings(), kJWPDEPanelFailure); }},
        {"willShow", [&] { EXPECT_EQ(wrapper->show(), 0); }},
        {"shouldHide", [&] { wrapper->show(); EXPECT_EQ(wrapper->hide(false), 0) << "an exception counts as consent"; }},
        {"summaryInfo", [&] { EXPECT_TRUE(wrapper->summaryInfo().isEmpty()); }},
        {"supportedPPDOptionKeys", [&] { EXPECT_TRUE(wrapper->getSupportedPPDOptionKeys().isEmpty()); }},
        {"shouldPrint", [&] { EXPECT_TRUE(wrapper->allowedToDismiss()); }},
        {"printWindowWillClose", [&] { wrapper->printWindowWillClose(false); }},
        {"PPDOptionKeyValueDidChange", [&] { wrapper->PPDOptionKeyValueDidChange("Duplex", "None"); }},
    };
    for (const Case &c : cases) {
        SetUp();
        // SetUp has already built the wrapper with a mask of 0, yet the optional operations are
        // expected to reach the panel. The wrapper therefore has to look at the mask after its
        // construction.
        panel->optional = kJWPDESupportedPPDOptionKeys | kJWPDEShouldPrint | kJWPDEPrintWindowWillClose | kJWPDEPPDOptionKeyValueDidChange;
        panel->summary = {{"A", "b"}};
        panel->throwIn = QString::fromLatin1(c.raising);
        // Created after the setup, so that only lines logged by the check itself are counted.
        LogCapture log;
        EXPECT_NO_THROW(c.check()) << c.raising;
        ASSERT_EQ(log.captured.size(), 1) << c.raising << ": " << log.captured.join('\n').toStdString();
        // Both places take the same word: the operation's name and the exception's text. For
        // shouldPrint the line has to contain "in shouldPrint: shouldPrint".
        EXPECT_TRUE(log.captured.first().contains(QStringLiteral("in %1: %1").arg(c.raising))) << log.captured.first().toStdString();
    }
}

class PDEPluginCallbackTest : public PDEWrapperTest {
protected:
    void SetUp() override
    {
        PDEWrapperTest::SetUp();
        info = HXPrintInfo::create();
        callback = JWPDEPluginCallback::initWithPrintInfo(info);
    }
    std::shared_ptr<HXPrintInfo> info;
    std::shared_ptr<JWPDEPluginCallback> callback;
};

TEST_F(PDEPluginCallbackTest, ThePrintButtonAndThePrintSettingsAreTheSharedPrintInfos)
{
    int announced = 0;
    auto token = info->observe("printButtonTitle", [&] { ++announced; });
    callback->setDefaultButtonTitle("Proof");
    callback->setDefaultButtonTitle("Proof");
    EXPECT_EQ(info->printButtonTitle(), "Proof");
    // Two calls with one title give one announcement, so observers hear about changes, not about
    // calls.
    EXPECT_EQ(announced, 1) << "the same title again announces nothing";
    callback->setDefaultButtonEnabled(false);
    EXPECT_FALSE(info->printButtonEnabled());
    callback->setPrintSettingValue("com.example.Setting", 7);
    EXPECT_EQ(callback->printSettingValue("com.example.Setting").toInt(), 7);
    // Compared by address: the callback exposes the print info's own settings object, not a copy.
    EXPECT_EQ(callback->printSettings(), static_cast<void *>(info->JWPrintSettings()));
}

TEST_F(PDEPluginCallbackTest, ColorMatchingPostsWithTheCallbackAsObject)
{
    const void *object = nullptr;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWPrintColorMatchingTypeDidChangeNotification, nullptr, [&](const HXNotification &n) { object = n.object; });
    callback->colorMatchingDidChange();
    // object starts as null, so this also fails if no notification arrives. It is checked straight
    // after the call, so the notification has to be delivered synchronously.
    EXPECT_EQ(object, callback.get());
}

TEST_F(PDEPluginCallbackTest, KeyboardFocusAnswersYesEvenWithoutAWindow)
{
    // The label has no parent and is never shown. Since a null widget gets a yes as well, the
    // answer doesn't tell whether the focus moved.
    QLabel loose;
    EXPECT_TRUE(callback->setKeyboardFocus(&loose));
    EXPECT_TRUE(callback->setKeyboardFocus(nullptr));
}

TEST_F(PDEPluginCallbackTest, WithThePrintInfoGoneEveryAnswerIsNoneOrNo)
{
    // The callback must not keep the print info alive: once the fixture lets go of it, the answers
    // below have to be the empty ones.
    info.reset();
    EXPECT_EQ(callback->printSettings(), nullptr);
    EXPECT_EQ(callback->JWPrinter(), nullptr);
    EXPECT_EQ(callback->ppdFile(), nullptr);
    // Without a print info a change is refused, unlike on a driverless printer, where the callback
    // allows it.
    EXPECT_FALSE(callback->willChangePPDOptionKeyValue("Duplex", "None"));
    EXPECT_FALSE(callback->isInstalledForOption("Duplex", "None"));
    EXPECT_FALSE(callback->isConstrainedForOption("Duplex", "None"));
    EXPECT_TRUE(callback->ppdKeysSupportedArray().isEmpty());
    // These two have no result to compare; they only have to return normally with nothing left to
    // write to.
    callback->addSupportedPPDKeysDict({{"Duplex", "kind"}});
    callback->setDefaultButtonTitle("x");
    EXPECT_TRUE(callback->setKeyboardFocus(nullptr));
}

} // namespace
