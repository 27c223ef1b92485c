// The print info's printer switch over real queues: the paper follows the new printer, the colour
// model is put aside on a monochrome printer and restored on a colour one, remote objects follow
// the kind of printer, and observers find everything updated when "currentPrinter" is announced.
#include "printer_test_support.h"

#include "model/JWPaperSize.h"
#include "model/JWPrintInfoKeys.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPrintSettings.h"

using printer_test::wrap;

namespace {

QString pageFormatPaperID(const std::shared_ptr<HXPrintInfo> &info)
{
    JWPaper paper = nullptr;
    QString id;
    JWGetPageFormatPaper(info->JWPageFormat(), &paper);
    JWPaperGetID(paper, &id);
    return id;
}

class PrinterSwitch : public printer_test::PrintSystemTest {};

} // namespace

TEST_F(PrinterSwitch, ColourModelIsPutAsideAndRestored)
{
    const auto color = wrap("fendrel_color", info);
    const auto mono = wrap("fendrel_mono", info);
    const auto stopped = wrap("fendrel_stopped", info);
    info->setCurrentPrinter(color);
    // Stored as the user's choice (the printer's default, RGB, alone would store nothing).
    info->setColorModel(QStringLiteral("Gray"));
    info->setColorModel(QStringLiteral("RGB"));
    ASSERT_EQ(info->colorModel(), QStringLiteral("RGB"));

    struct Step {
        std::shared_ptr<HXPrinterWrapper> printer;
        const char *colorModel;
        const char *saved; // nullptr: nothing put aside
    };
    const Step steps[] = {
        {mono, "Gray", "RGB"},
        {stopped, "Gray", "RGB"}, // a second monochrome printer keeps what the first put aside
        {color, "RGB", nullptr},
        {color, "RGB", nullptr},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(qPrintable(s.printer->printerID()));
        info->setCurrentPrinter(s.printer);
        EXPECT_EQ(info->currentPrinter(), s.printer);
        EXPECT_EQ(info->colorModel(), QLatin1String(s.colorModel));
        if (s.saved)
            EXPECT_EQ(info->savedColorModel(), QLatin1String(s.saved));
        else
            EXPECT_TRUE(info->savedColorModel().isNull());
        JWPrinter sessionPrinter = nullptr;
        JWSessionGetCurrentPrinter(info->JWPrintSession(), &sessionPrinter);
        EXPECT_EQ(sessionPrinter, s.printer->jwPrinter());
        EXPECT_EQ(info->printer(), s.printer->hxPrinter());
    }
}

// A driverless monochrome printer defaults to "Gray": what is put aside is what was in force before
// the switch, and only when it was really stored.
TEST_F(PrinterSwitch, ColourComesBackAfterADriverlessMonochromePrinter)
{
    using fendrel::test::PrintSystem;
    const QString queue = QStringLiteral("switch_driverless_mono");
    // The printer is never printed to: its address only has to make it a driverless queue.
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-p", queue, "-E", "-v", "ipp://127.0.0.1:9/ipp/print", "-P",
                                  QStringLiteral(FENDREL_SOURCE_DIR "/tests/fixtures/ppd/fendrel-driverless-mono.ppd")})
                    .ok());
    struct Removal {
        QString queue;
        ~Removal() { fendrel::test::PrintSystem::run({"lpadmin", "-x", queue}); }
    } removal{queue};
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "a stored colour model" : "the printer's default");
        info = HXPrintInfo::create();
        const auto color = wrap("fendrel_color", info);
        const auto mono = wrap(queue, info);
        ASSERT_TRUE(color && mono);
        ASSERT_TRUE(mono->isWiskel());
        ASSERT_FALSE(mono->canPrintColor());
        info->setCurrentPrinter(color);
        if (stored) { // the colour printer's default is RGB: only a change is stored
            info->setColorModel(QStringLiteral("Gray"));
            info->setColorModel(QStringLiteral("RGB"));
        }
        const QString before = info->colorModel();
        ASSERT_NE(before, QStringLiteral("Gray"));
        info->setCurrentPrinter(mono);
        EXPECT_EQ(info->colorModel(), QStringLiteral("Gray"));
        info->setCurrentPrinter(color);
        EXPECT_EQ(info->colorModel(), before);
    }
}

TEST_F(PrinterSwitch, ObserversFindThePaperAndPageFormatAlreadyFollowing)
{
    const auto generic = info->currentPrinter();
    ASSERT_TRUE(generic && generic->isGeneric());
    const auto ipp = wrap("fendrel_ipp", info);
    const auto mono = wrap("fendrel_mono", info);

    int announced = 0;
    std::shared_ptr<JWPaperSize> paperSeen;
    const auto token = info->observe(QStringLiteral("currentPrinter"), [&] {
        ++announced;
        paperSeen = info->paperSizeObject();
        EXPECT_EQ(pageFormatPaperID(info), paperSeen->paperID());
    });
    for (const auto &printer : {ipp, mono}) {
        SCOPED_TRACE(qPrintable(printer->printerID()));
        const QString paperBefore = info->paperSizeObject()->paperID();
        const int before = announced;
        info->setCurrentPrinter(printer);
        EXPECT_EQ(announced, before + 1);
        ASSERT_TRUE(paperSeen);
        EXPECT_EQ(paperSeen->paperID(), paperBefore); // the same sheet, as the new printer lists it
        EXPECT_TRUE(printer->paperList().contains(paperSeen) || paperSeen->isCurrent());
        // Driverless printers use no remote objects; PPD printers do.
        EXPECT_EQ(JWGetUsingRemoteObjects(info->JWPrintSession()), !printer->isWiskel());
        EXPECT_EQ(JWGetUsingRemoteObjects(info->JWPageFormat()), !printer->isWiskel());
    }
    // The same wrapper again announces nothing; another wrapper of the same queue switches.
    info->setCurrentPrinter(mono);
    EXPECT_EQ(announced, 2);
    info->setCurrentPrinter(wrap("fendrel_mono", info));
    EXPECT_EQ(announced, 3);
}

TEST_F(PrinterSwitch, PaperObjectWritesThePageFormatAndPostsOnce)
{
    const auto mono = wrap("fendrel_mono", info);
    info->setCurrentPrinter(mono);
    mono->updatePaperLists();
    std::shared_ptr<JWPaperSize> other;
    for (const auto &p : mono->paperList())
        if (p->subPaperSizes().isEmpty() && !p->isEqualTo(info->paperSizeObject()))
            other = p;
    ASSERT_TRUE(other);

    QStringList posted;
    auto &center = HXNotificationCenter::defaultCenter();
    const auto t1 = center.addObserver(kHXPrintInfoDidChangeNotification, nullptr, [&](const HXNotification &) { posted << "did"; });
    const auto t2 = center.addObserver(kJWPageFormatInfoChangedNotification, info.get(), [&](const HXNotification &) { posted << "format"; });
    const auto t3 = center.addObserver(kJWPrintSettingsChangedNotification, info.get(), [&](const HXNotification &) { posted << "settings"; });
    QStringList announced;
    const auto k1 = info->observe(QStringLiteral("paperSizeObject"), [&] { announced << "paper"; });
    const auto k2 = info->observe(QStringLiteral("destinationPaperSize"), [&] { announced << "destination"; });

    info->setPaperSizeObject(other);
    EXPECT_EQ(info->paperSizeObject(), other);
    EXPECT_EQ(pageFormatPaperID(info), other->paperID());
    EXPECT_TRUE(info->destinationPaperSize()->isEqualTo(other));
    // The PPD engine may record the destination sheet while it approves the paper.
    EXPECT_EQ(announced.count(QStringLiteral("paper")), 1);
    EXPECT_TRUE(announced.contains(QStringLiteral("destination")));
    EXPECT_EQ(posted, (QStringList{"did", "format", "settings"}));

    posted.clear();
    info->setPaperSizeObject(other); // the same object: nothing
    EXPECT_TRUE(posted.isEmpty());

    // Nil is approved at once and leaves the page format's paper; the next read remakes it.
    info->setPaperSizeObject(nullptr);
    EXPECT_EQ(pageFormatPaperID(info), other->paperID());
    EXPECT_TRUE(info->paperSizeObject()->isEqualTo(other));

    info->setScaleToFitPaperSize(true);
    QVariant mapping;
    JWPrintSettingsGetValue(info->JWPrintSettings(), kJWPageToPaperMappingTypeKey, &mapping);
    EXPECT_EQ(mapping.toInt(), 2);
    EXPECT_TRUE(info->scaleToFitPaperSize());
}

TEST_F(PrinterSwitch, PageSetupTargetPrinterTravelsInThePageFormat)
{
    EXPECT_TRUE(info->pageFormatPrinter()->isGeneric());
    const auto color = wrap("fendrel_color", info);
    int announced = 0;
    const auto token = info->observe(QStringLiteral("pageFormatPrinter"), [&] { ++announced; });
    info->setPageFormatPrinter(color);
    info->setPageFormatPrinter(color);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(info->pageFormatPrinter(), color);

    // A print info made from this page format finds the same queue (a wrapper of its own).
    JWPageFormat copy = nullptr;
    ASSERT_EQ(JWPageFormatCopy(info->JWPageFormat(), &copy), kJWNoErr);
    const auto other = HXPrintInfo::create(nullptr, copy, nullptr);
    JWRelease(copy);
    const auto target = other->pageFormatPrinter();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->printerID(), QStringLiteral("fendrel_color"));
    EXPECT_NE(target, color);
}

// Choices made on the finishing printer do not follow the user to printers without those
// options, and the account ID and PIN typed for one printer go to no other; what the next
// printer has keeps its value.
TEST_F(PrinterSwitch, PrinterSpecificChoicesAndSecretsStayWithTheirPrinter)
{
    const auto finisher = wrap("fendrel_finishing", info);
    const auto pin = wrap("fendrel_sec_pin", info);
    const auto kyocera = wrap("fendrel_kyocera_de", info);
    ASSERT_TRUE(finisher && pin && kyocera);
    info->setCurrentPrinter(finisher);
    info->setFinishingOptionSelection(2);
    info->setStapleFinishing(QStringLiteral("SinglePortrait"));
    info->setPunchFinishing(QStringLiteral("DualPortrait"));
    info->setFoldFinishing(QStringLiteral("Half"));
    info->setOutputBin(QStringLiteral("Stacker1"));
    info->setValueInPrintSettings(QStringLiteral("Cardstock"), QStringLiteral("MediaType"));
    info->setJobAccountID(QStringLiteral("ACCT-42"));
    info->setJobPIN(QStringLiteral("1234"));

    auto setting = [&](const char *key) {
        return HXPrintInfo::jwPrintSettingsAsDict(info->JWPrintSettings()).value(QLatin1String(key));
    };
    int announcedPIN = 0;
    const auto token = info->observe(QStringLiteral("jobPIN"), [&] { ++announcedPIN; });
    info->setCurrentPrinter(pin); // no finisher, no bins, no media types
    for (const char *key : {"StapleLocation", "PunchMedia", "FoldType", "OutputBin", "MediaType", "job-account-id",
                            "job-password"})
        EXPECT_FALSE(setting(key).isValid()) << key;
    EXPECT_TRUE(info->jobPIN().isEmpty());
    EXPECT_TRUE(info->jobAccountID().isEmpty());
    EXPECT_GE(announcedPIN, 1) << "the panes hear that the PIN is gone";

    // The first printer again: nothing comes back by itself.
    info->setCurrentPrinter(finisher);
    EXPECT_FALSE(setting("StapleLocation").isValid());

    // An option the next printer has, with the same choice, stays.
    info->setOutputBin(QStringLiteral("Stacker1"));
    info->setCurrentPrinter(wrap("fendrel_finishing", info)); // the same queue, another wrapper
    EXPECT_EQ(setting("OutputBin").toString(), QStringLiteral("Stacker1"));
    info->setCurrentPrinter(kyocera); // bins of its own, none named Stacker1
    EXPECT_FALSE(setting("OutputBin").isValid());
}
