// The exported entry points and the panel's preparation: the print permission through its
// provider (and its alert), the option flags, the page range the application chose, the preview
// blocks, guarded failures, and a window that loads cleanly whatever panes exist.
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelEntryPoints.h"
#include "panel/JWPrintPermission.h"

#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrintSettings.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A permission provider that answers from plain fields, so a test can set up any mix of platform,
// sandbox and entitlement. With throws set, isSandboxed() fails with an exception instead of
// answering.
struct Provider : JWPrintPermissionProvider {
    bool deskel = false, sandboxed = false, throws = false;
    QVariant value;
    bool isHandrelAppOnDeskel() const override { return deskel; }
    bool isSandboxed() const override
    {
        if (throws)
            throw std::runtime_error("security services unavailable");
        return sandboxed;
    }
    QVariant entitlementValue(const QString &key) const override
    {
        // Only the print entitlement has the test's value; another key gets an invalid QVariant,
        // the same answer as an entitlement that is not there.
        return key == "com.zelto.security.print" ? value : QVariant();
    }
};

class EntryPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
    }
    // The provider is set for the whole process, so it is put back to the default here, or one
    // test's answers would decide the next test's permission.
    void TearDown() override { JWSetPrintPermissionProvider(nullptr); }
    // GoogleTest builds a new fixture for each test, so flags and pages stored in one test do not
    // reach the next.
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
};

TEST_F(EntryPointsTest, PrintPermissionByProvider)
{
    // In the sandbox only a boolean true allows printing: the string "true", the number 1, false
    // and a missing value are refused. With deskel set, the panel comes even though the sandboxed
    // application has no entitlement.
    struct Case {
        bool deskel, sandboxed;
        QVariant value;
        bool allowed;
    } cases[] = {
        {false, false, {}, true},      // this platform: no sandbox
        {false, true, true, true},
        {false, true, {}, false},
        {false, true, false, false},
        {false, true, QString("true"), false},
        {false, true, 1, false},
        {true, true, {}, true},        // a phone-OS application on the desktop
    };
    for (const Case &c : cases) {
        auto provider = std::make_shared<Provider>();
        provider->deskel = c.deskel;
        provider->sandboxed = c.sandboxed;
        provider->value = c.value;
        JWSetPrintPermissionProvider(provider);
        // Made anew for each case, so count() covers this case's alerts alone.
        HXScriptedAlertResponder alerts;
        std::unique_ptr<JWPrintPanelController> panel(JWPrepareTrellisPrintPanelPrivate(info.get(), 0, {}));
        EXPECT_EQ(panel != nullptr, c.allowed) << c.value.toString().toStdString();
        // An assertion that stops the test, because last() and first() below need a recorded
        // alert.
        ASSERT_EQ(alerts.count(), c.allowed ? 0 : 1);
        if (!c.allowed) {
            const HXAlert &a = alerts.last();
            EXPECT_EQ(a.messageText, "This application does not support printing.");
            EXPECT_EQ(a.informativeText, "Please contact the application's developer.");
            EXPECT_EQ(a.buttons, QStringList{"OK"});
            EXPECT_EQ(a.style, HXAlert::Style::Critical);
            EXPECT_EQ(alerts.records().first().mode, HXAlertPresenter::Mode::Modal);
        }
    }
    // The default provider of this platform answers "not sandboxed".
    JWSetPrintPermissionProvider(nullptr);
    EXPECT_TRUE(JWApplicationMayPrint());
}

TEST_F(EntryPointsTest, PreparationTurnsThePageChoiceIntoRanges)
{
    // Pages are counted from 1, but a stored range is a zero-based start and a length: pages 3 to
    // 5 become {2, 3}, start 3 - 1 and length 5 - 3 + 1. An upper page of 0x7fffffff stores no
    // range.
    struct Case {
        bool allPages;
        qlonglong first, last;
        QList<HXRange> ranges; // empty: none stored
        uint32_t settingsFirst, settingsLast;
    } cases[] = {
        {false, 3, 5, {HXRange{2, 3}}, 3, 5},
        {false, 2, 0x7fffffff, {}, 2, 0x7fffffff},
        {false, 4, 2, {}, 4, 2},      // a last page before the first: all pages
        {true, 3, 5, {}, 3, 5},       // all pages: the settings' pages are left as they are
    };
    for (const Case &c : cases) {
        auto pi = HXPrintInfo::create();
        pi->setDictionaryValue(HXPrintFirstPage, c.first);
        pi->setDictionaryValue(HXPrintLastPage, c.last);
        if (c.allPages)
            pi->setDictionaryValue(HXPrintAllPages, true);
        // Read before the preparation, so that the all-pages case has something to compare with
        // afterwards.
        uint32_t setFirst = 0, setLast = 0;
        JWGetFirstPage(pi->JWPrintSettings(), &setFirst);
        JWGetLastPage(pi->JWPrintSettings(), &setLast);
        if (c.allPages) {
            // Whatever the toolkit made of "all pages" stays.
            const_cast<Case &>(c).settingsFirst = setFirst;
            // The array itself is not const, only the loop's reference to it, so writing through
            // the cast is well defined.
            const_cast<Case &>(c).settingsLast = setLast;
        }
        // The controller is used directly here, not through the entry point, so that the
        // preparation's own result, 0 for success, can be checked.
        JWPrintPanelController panel("ui/JWPrintPanel");
        EXPECT_EQ(panel.prepareTrellisPrintWindow(pi, 0, {}), 0);
        EXPECT_EQ(panel.printInfo(), pi);
        // Looked up by its key, because the test must tell "no ranges stored" from whatever
        // pageRanges() answers in that case.
        const QVariant stored = pi->dictionaryValue("JWPageRangesKey");
        if (c.ranges.isEmpty()) {
            EXPECT_FALSE(stored.isValid()) << c.first << "-" << c.last;
        } else {
            EXPECT_EQ(pi->pageRanges(), c.ranges);
        }
        // Read again after the preparation: the settings must keep the same first and last page,
        // even for 4 to 2, where no range is stored.
        uint32_t first = 0, last = 0;
        JWGetFirstPage(pi->JWPrintSettings(), &first);
        JWGetLastPage(pi->JWPrintSettings(), &last);
        EXPECT_EQ(first, c.settingsFirst);
        EXPECT_EQ(last, c.settingsLast);
    }
}

TEST_F(EntryPointsTest, FlagsAndPreviewBlocks)
{
    int calls = 0;
    JWThumbnailCallbackPair blocks;
    {
        // After this scope only the callback holds the counter. Once blocks is cleared below, the
        // 12 can still be read only if the panel keeps its own copy of the callback.
        auto counter = std::make_shared<int>(12);
        blocks.numberOfPages = [counter, &calls] { ++calls; return int64_t(*counter); };
        blocks.thumbnail = [](int64_t, DVContextRef, int32_t, const DVRect &) {};
    }
    std::unique_ptr<JWPrintPanelController> panel(JWPrepareTrellisPrintPanelPrivate(info.get(), kJWPanelOptionPageAttributes, blocks));
    ASSERT_NE(panel, nullptr);
    blocks = {}; // the application's copies go away
    EXPECT_EQ(info->panelOptionFlags(), uint32_t(kJWPanelOptionPageAttributes));
    // With this one flag, paper size, orientation and scale are all expected to show.
    EXPECT_TRUE(info->showingPaperSize());
    EXPECT_TRUE(info->showingOrientation());
    EXPECT_TRUE(info->showingScale());
    ASSERT_NE(panel->previewThumbnailCallbackObject(), nullptr);
    ASSERT_TRUE(bool(panel->previewThumbnailCallbackObject()->_numberofpagescallback()));
    EXPECT_EQ(panel->previewThumbnailCallbackObject()->_numberofpagescallback()(), 12);
    EXPECT_EQ(panel->maxThumbnailViewFrameSize(), QSizeF(330, 330));

    // The first panel's callback was called above, so the count starts again for the second panel.
    calls = 0;
    // The same print info is prepared a second time: its flags must be the new ones alone, not
    // joined with the first panel's.
    std::unique_ptr<JWPrintPanelController> noThumbs(JWPrepareTrellisPrintPanelPrivate(
        info.get(), kJWPanelOptionNoThumbnails | 0x10, {[&calls] { ++calls; return int64_t(3); }, {}}));
    ASSERT_NE(noThumbs, nullptr);
    EXPECT_EQ(noThumbs->previewThumbnailCallbackObject(), nullptr);
    EXPECT_EQ(info->panelOptionFlags(), uint32_t(kJWPanelOptionNoThumbnails | 0x10)) << "unread bits stay";
    // The window is asked for before the count is checked, so the check covers loading the window
    // as well as preparing the panel.
    ASSERT_NE(noThumbs->panelWindow(), nullptr);
    EXPECT_EQ(calls, 0) << "the page count is never asked";
    EXPECT_EQ(info->pageCount(), 0x7fffffff);
    EXPECT_FALSE(noThumbs->showingThumbnailPreview());

    QWidget view;
    JWPrintPanelSetAppThumbnailViewPrivate(noThumbs.get(), &view);
    EXPECT_EQ(noThumbs->appThumbnailView(), &view);
    JWPrintPanelSetAppThumbnailViewPrivate(nullptr, &view); // nothing happens
}

TEST_F(EntryPointsTest, FailuresAnswerNullWithoutPassingExceptionsOn)
{
    auto provider = std::make_shared<Provider>();
    provider->throws = true;
    JWSetPrintPermissionProvider(provider);
    EXPECT_EQ(JWPrepareTrellisPrintPanelPrivate(info.get(), 0, {}), nullptr);
    // Back to the default provider, so the null answers below cannot come from the one that
    // throws.
    JWSetPrintPermissionProvider(nullptr);

    // Without a print info there is no panel.
    EXPECT_EQ(JWPrepareTrellisPrintPanelPrivate(nullptr, 0, {}), nullptr);

    // The page-setup sheet: nil when it cannot be made; its preparation's failure keeps the sheet.
    JWSetPageSetupDialogMaker({});
    EXPECT_EQ(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0), nullptr);
    uint32_t seen = 0;
    // The maker is a pair: the first function creates the sheet, the second prepares it. Here
    // creation throws, and the entry point must turn that into null.
    JWSetPageSetupDialogMaker({[](const QString &) -> HXWindowController * { throw std::runtime_error("no sheet"); }, {}});
    EXPECT_EQ(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0), nullptr);
    JWSetPageSetupDialogMaker({[](const QString &name) { EXPECT_EQ(name, "ui/JWPageSetup"); return new HXWindowController; },
                               [&seen](HXWindowController *, const std::shared_ptr<HXPrintInfo> &, uint32_t options) {
                                   // Stored before the throw, so the check of seen proves that the
                                   // preparation ran and was given the options.
                                   seen = options;
                                   throw std::runtime_error("preparation failed");
                               }});
    std::unique_ptr<HXWindowController> sheet(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0x3));
    EXPECT_NE(sheet, nullptr);
    EXPECT_EQ(seen, 0x3u);
    // The maker's lambda refers to the local variable seen, so it must be taken out before this
    // test returns.
    JWSetPageSetupDialogMaker({});

    // A missing window description gives no window, and no crash.
    JWPrintPanelController broken("ui/JWNoSuchPanel");
    broken.prepareTrellisPrintWindow(info, 0, {});
    EXPECT_EQ(broken.panelWindow(), nullptr);
}

TEST_F(EntryPointsTest, TheWindowLoadsWhateverPanesExist)
{
    // The caller owns the returned panel; the unique_ptr deletes it at the end of the test.
    std::unique_ptr<JWPrintPanelController> panel(JWPrepareTrellisPrintPanelPrivate(info.get(), 0x8F, {}));
    ASSERT_NE(panel, nullptr);
    QDialog *window = panel->panelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(panel->isWindowLoaded());
    ASSERT_NE(panel->printButton(), nullptr);
    ASSERT_NE(panel->moreOptionsStackView(), nullptr);
    // A pane exists exactly when its class is registered and its description is there.
    for (const auto &e : JWPrintPanelSections::entries()) {
        // The expectation is worked out for each entry, so the test holds whether or not a given
        // pane is registered.
        const bool available = HXInterfaceLoader::isControllerClassRegistered(e.className) &&
                               !HXInterfaceLoader::pathForInterface(e.interfaceName, FendrelBundle()).isEmpty();
        EXPECT_EQ(panel->pane(e.role) != nullptr, available) << qPrintable(e.className);
    }
    // Shown first, so that the last check, that cancelling hides the window, means something.
    window->show();
    fendrel::test::processEventsFor(20);
    panel->updatePrinterOptionsList();
    EXPECT_EQ(panel->getPresetSummaryString({}), QStringLiteral(""));
    panel->canelButtonClicked();
    EXPECT_EQ(panel->dismissalCode(), 0);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
