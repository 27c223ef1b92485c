// The callback object over real queues of the private scheduler: the PPD handle and checks of
// the current printer, the PPD-key registry, and the change check on a driverless printer.
#include "extensions/JWPDEPluginCallback.h"

#include "model/HXPrinterWrapper.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <cups/ppd.h>

using namespace fendrel::test;

namespace {

// Runs the plug-in callback against print queues instead of scripted data. Each test builds an
// OnQueue, which looks the named queue up, makes it the current printer of a new print info and
// creates the callback from that same info. The tests then compare the callback's answers with the
// printer wrapper they should come from. The suite setup has to switch to the private scheduler
// first, because the lookup happens in the constructor.
struct OnQueue {
    explicit OnQueue(const char *name)
    {
        ensureApp();
        info = HXPrintInfo::create();
        // If the lookup fails, printer stays null and the callback is still created, so a test has
        // to assert q.printer before using it.
        if (JWPrinter jw = JWPrinterCreateFromPrinterID(QString::fromLatin1(name))) {
            printer = HXPrinterWrapper::initWithJWPrinter(jw, info);
            JWRelease(jw);
            info->setCurrentPrinter(printer);
        }
        callback = JWPDEPluginCallback::initWithPrintInfo(info);
    }
    std::shared_ptr<HXPrintInfo> info;
    std::shared_ptr<HXPrinterWrapper> printer;
    std::shared_ptr<JWPDEPluginCallback> callback;
};

class PDECallbackOnQueues : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PrintSystem::use()); }
};

TEST_F(PDECallbackOnQueues, PPDChecksAnswerForTheCurrentPrintersPPD)
{
    OnQueue q("fendrel_mono");
    ASSERT_TRUE(q.printer);
    ppd_file_t *ppd = q.callback->ppdFile();
    ASSERT_NE(ppd, nullptr);
    // The callback hands out the wrapper's own handle, so an option marked on ppd below is seen by
    // the callback's checks.
    EXPECT_EQ(ppd, q.printer->ppdWrapper()->ppdFile());
    EXPECT_EQ(q.callback->JWPrinter(), static_cast<void *>(q.printer->jwPrinter()));
    // No duplexer is installed on this printer.
    EXPECT_FALSE(q.callback->isInstalledForOption("Duplex", "DuplexNoTumble"));
    EXPECT_TRUE(q.callback->isInstalledForOption("Duplex", "None"));
    EXPECT_TRUE(q.callback->isInstalledForOption(QStringLiteral("Dúplex"), "DuplexNoTumble")) << "no C string, no check";
    HXScriptedAlertResponder alerts;
    EXPECT_TRUE(q.callback->willChangePPDOptionKeyValue("Duplex", "None"));
    EXPECT_EQ(alerts.count(), 0) << "nothing conflicts";

    EXPECT_FALSE(q.callback->isConstrainedForOption("PageSize", "A4"));
    // Marking the envelope tray turns the answer to the same A4 question from no to yes, so the
    // unconstrained check has to come first.
    ppdMarkOption(ppd, "InputSlot", "Envelope");
    EXPECT_TRUE(q.callback->isConstrainedForOption("PageSize", "A4")) << "envelopes are not A4";
}

TEST_F(PDECallbackOnQueues, PanelsRegisterTheirPPDKeysWithThePrinter)
{
    OnQueue q("fendrel_mono");
    ASSERT_TRUE(q.printer);
    q.callback->addSupportedPPDKeysDict({{"MediaType", "com.example.first"}, {"InputSlot", "com.example.first"}});
    q.callback->addSupportedPPDKeysDict({{"MediaType", "com.example.second"}});
    // The later registration wins for MediaType, while InputSlot from the first call stays: the
    // dictionaries are merged, not replaced.
    EXPECT_EQ(q.printer->ppdKeysSupportedDict().value("MediaType"), "com.example.second");
    QStringList keys = q.callback->ppdKeysSupportedArray();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"InputSlot", "MediaType"}));
}

TEST_F(PDECallbackOnQueues, ADriverlessPrinterAllowsEveryChangeWithoutAsking)
{
    OnQueue q("fendrel_ipp");
    ASSERT_TRUE(q.printer);
    HXScriptedAlertResponder alerts;
    EXPECT_TRUE(q.callback->willChangePPDOptionKeyValue("Duplex", "DuplexNoTumble"));
    EXPECT_EQ(alerts.count(), 0);
}

} // namespace
