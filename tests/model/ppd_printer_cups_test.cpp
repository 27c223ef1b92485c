// The PPD engine behind a printer wrapper of a real queue of the private scheduler: the wrapper
// makes its engine, the print info's setters are judged by it, and plug-in panes hear of the
// options they registered.
#include "ppd_test_support.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoKeys.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPapers.h"
#include "support/PrintSystem.h"

using namespace fendrel::test;

namespace {

struct Queue {
    explicit Queue(const char *name)
    {
        ensureApp();
        info = HXPrintInfo::create();
        JWRef<JWOpaquePrinter> jw(JWPrinterCreateFromPrinterID(QString::fromLatin1(name)));
        if (!jw)
            return;
        printer = HXPrinterWrapper::initWithJWPrinter(jw.get(), info);
        info->setCurrentPrinter(printer);
        ppd = printer ? printer->ppdWrapper() : nullptr;
    }
    QString marked(const char *option) const
    {
        ppd_choice_t *c = ppd->findMarkedChoice(option);
        return c ? QString::fromUtf8(c->choice) : QString();
    }
    std::shared_ptr<HXPrintInfo> info;
    std::shared_ptr<HXPrinterWrapper> printer;
    std::shared_ptr<JW_PPDWrapper> ppd;
};

} // namespace

class PPDOnQueues : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PrintSystem::use()); }
};

TEST_F(PPDOnQueues, PrinterWrapperMakesItsEngine)
{
    Queue q("fendrel_mono");
    ASSERT_TRUE(q.ppd);
    EXPECT_EQ(q.ppd->printer(), q.printer);
    EXPECT_EQ(q.ppd->printInfo(), q.info);
    ASSERT_TRUE(q.ppd->ppdFile());
    EXPECT_FALSE(q.ppd->ppdConstraintsDict()->isEmpty());

    // The print info's two-sided setter asks the engine, which cannot install a duplexer.
    HXScriptedAlertResponder alerts;
    q.info->setDuplexMode(kJWDuplexNoTumble);
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_NE(q.info->duplexMode(), uint32_t(kJWDuplexNoTumble));
}

TEST_F(PPDOnQueues, RegisteredOptionsAreAnnounced)
{
    // pxlcolor: US Letter does not come from the envelope feeder; a plug-in handles InputSlot.
    Queue q("fendrel_color");
    ASSERT_TRUE(q.ppd);
    q.printer->ppdKeysSupportedDict().insert(QStringLiteral("InputSlot"), true);
    q.ppd->markOption("InputSlot", "Envelope");
    q.ppd->markOption("PageRegion", "EnvDL");
    HXScriptedAlertResponder alerts({HXAlertFirstButtonReturn});
    OptionChangeRecorder changes;
    char replacement[512] = {};
    JWRef<JWOpaqueTicket> letter;
    ASSERT_EQ(JWCreatePaperInfoTicketFromPPDPaperName(q.ppd->ppdFile(), QStringLiteral("Letter"), letter.outPtr()), kJWNoErr);
    QVariantMap dict;
    JWTicketCreateDict(letter.get(), &dict);
    EXPECT_TRUE(q.ppd->validatePageSizeOrPageRegionConficts("Letter", dict, replacement, sizeof replacement, q.info));
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(changes.changes, QStringList{QStringLiteral("InputSlot=Default")});
    EXPECT_EQ(changes.objects.value(0), q.info.get());
    EXPECT_EQ(q.marked("InputSlot"), QStringLiteral("Default"));
}

TEST_F(PPDOnQueues, MarkingFromTheSettingsOfAQueue)
{
    Queue q("fendrel_op");
    ASSERT_TRUE(q.ppd);
    HXScriptedAlertResponder alerts;
    q.ppd->markPPDFromSettings(q.info);
    // Whatever the paper, the destination sheet is recorded and the PPD marks a page size.
    QVariant media;
    EXPECT_EQ(JWPrintSettingsGetValue(q.info->JWPrintSettings(), QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"),
                                      &media),
              kJWNoErr);
    EXPECT_FALSE(media.toString().isEmpty());
    EXPECT_FALSE((q.marked("PageSize") + q.marked("PageRegion")).isEmpty());
    EXPECT_TRUE(q.info->destinationPaperSize());
    EXPECT_EQ(alerts.count(), 0);
}
