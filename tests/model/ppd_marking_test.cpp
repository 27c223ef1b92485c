// Marking the PPD from the print settings (after a printer switch or a preset) and single marked
// choices written back into the settings.
#include "ppd_test_support.h"

#include "model/JWPaperSize.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/printing/JWPageFormat.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPrinterPapers.h"

using namespace fendrel::test;

namespace {

const QString kMappingType = QStringLiteral("com.zelto.print.PageToPaperMappingType");
const QString kMediaName = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
const QString kIsSuggested = QStringLiteral("PaperInfoIsSuggested");

// Puts the PPD page size as the document's paper.
void setDocumentPaper(PPDBench &b, const char *pageSize)
{
    // An ASSERT in a helper leaves only the helper, not the calling test. If one fails here the
    // test is marked as failed but carries on without the intended paper.
    JWRef<JWOpaqueTicket> ticket;
    ASSERT_EQ(JWCreatePaperInfoTicketFromPPDPaperName(b.ppd(), QString::fromLatin1(pageSize), ticket.outPtr()), kJWNoErr);
    JWPaper paper = nullptr;
    ASSERT_EQ(JWPaperCreateWithTicketRef(ticket.get(), &paper), kJWNoErr);
    ASSERT_EQ(JWSetPageFormatPaper(b.info->JWPageFormat(), paper), kJWNoErr);
    JWRelease(paper);
}

} // namespace

TEST(PPDMarkPrintSettings, EachOptionItsKeys)
{
    // One bench serves all rows, so settings left by earlier rows stay in place. A row has to set
    // in `before` whatever its outcome depends on, and it checks only the keys it names.
    PPDBench b(kPxlMono);
    // Tray and manual feed displace each other in the table: Tray1 removes ManualFeed, and
    // ManualFeed=True removes InputSlot, but ManualFeed=False removes only its own key and leaves
    // Tray1. Duplex choices end up as a number under the duplex key, 1 for SimplexTumble and 2 for
    // DuplexNoTumble. PageSize and PageRegion leave no entry under their own names.
    struct Case {
        const char *option, *choice;
        QVariantMap before;   // settings set first
        QVariantMap expected; // keys checked afterwards (invalid: absent)
    } cases[] = {
        {"Duplex", "SimplexTumble", {{"Duplex", "DuplexTumble"}},
         {{kJWPrintSettingsDuplexKey, 1}, {"Duplex", QVariant()}}},
        {"Duplex", "DuplexNoTumble", {}, {{kJWPrintSettingsDuplexKey, 2}}},
        {"InputSlot", "Tray1", {{"ManualFeed", "True"}, {"ZL_D_InputSlot", ""}},
         {{"InputSlot", "Tray1"}, {"ManualFeed", QVariant()}, {"ZL_D_InputSlot", QVariant()}}},
        {"ManualFeed", "True", {{"InputSlot", "Tray1"}}, {{"ManualFeed", "True"}, {"InputSlot", QVariant()}}},
        {"ManualFeed", "False", {{"ManualFeed", "True"}, {"InputSlot", "Tray1"}},
         {{"ManualFeed", QVariant()}, {"InputSlot", "Tray1"}}},
        {"ZL_D_InputSlot", "Tray2", {{"InputSlot", "Tray1"}}, {{"ZL_D_InputSlot", ""}, {"InputSlot", QVariant()}}},
        {"TraySwitch", "True", {}, {{"com.zelto.print.PrintSettings.JWPSTraySwitch", QVariantList{"TraySwitch", "True"}}}},
        {"MirrorPrint", "True", {}, {{"mirror", "True"}, {"MirrorPrint", "True"}}},
        {"OutputOrder", "Reverse", {}, {{"OutputOrder", "Reverse"}}},
        {"PageSize", "A4", {}, {{"PageSize", QVariant()}}},
        {"PageRegion", "A4", {}, {{"PageRegion", QVariant()}}},
        {"Resolution", "300dpi", {}, {{"Resolution", "300dpi"}}},
    };
    for (const Case &c : cases) {
        for (auto it = c.before.cbegin(); it != c.before.cend(); ++it)
            b.setSetting(it.key(), it.value());
        b.wrapper->markPrintSettings(c.option, c.choice, b.info);
        // An absent key reads as an invalid QVariant, so a plain comparison covers both the keys
        // that must have a value and the keys that must be gone.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(b.setting(it.key()), it.value()) << c.option << " " << c.choice << " " << qPrintable(it.key());
    }
}

TEST(PPDMarkFromSettings, OptionsFromTheSettingsAndBack)
{
    // The settings below each stand for a different path through markPPDFromSettings: an ordinary
    // choice, one equal to the default, a custom choice with several parameters, an unusable value
    // and a duplex mode. One call handles them together, so they must also not disturb each other.
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    setDocumentPaper(b, "A4");
    b.setSetting(QStringLiteral("Resolution"), QStringLiteral("300dpi"));
    b.setSetting(QStringLiteral("ColorModel"), QStringLiteral("RGB")); // the default, already mentioned
    b.setSetting(QStringLiteral("Stamp"), QStringLiteral("{Text=\"Top Secret\" Size=72 Copies=3}"));
    b.setSetting(QStringLiteral("MediaType"), QString(50, u'x')); // longer than any PPD keyword
    JWSetDuplex(b.info->JWPrintSettings(), kJWSimplexTumble, false);

    b.wrapper->markPPDFromSettings(b.info);

    EXPECT_EQ(b.marked("Resolution"), QStringLiteral("300dpi"));
    EXPECT_EQ(b.setting(QStringLiteral("Resolution")), QStringLiteral("300dpi"));
    EXPECT_EQ(b.setting(QStringLiteral("ColorModel")), QStringLiteral("RGB"));
    // A default choice the settings do not mention stays out of them.
    EXPECT_FALSE(b.setting(QStringLiteral("TraySwitch")).isValid());
    // One-sided tumble is offered as "None" and written back as one-sided.
    EXPECT_EQ(b.marked("Duplex"), QStringLiteral("None"));
    EXPECT_EQ(b.setting(kJWPrintSettingsDuplexKey), 1);
    // A choice too long to be a keyword is not cut into another one: the setting is left alone.
    EXPECT_TRUE(b.marked("MediaType").isNull());
    EXPECT_EQ(b.setting(QStringLiteral("MediaType")), QString(50, u'x'));
    // A custom choice of several parameters is written back in the form libcups reads.
    EXPECT_EQ(b.marked("Stamp"), QStringLiteral("Custom"));
    const QString stamp = b.setting(QStringLiteral("Stamp")).toString();
    EXPECT_EQ(stamp, QStringLiteral("{Text=\"Top Secret\" Size=72 Copies=3}"));
    // Marking None takes Stamp off Custom, so the second markOption has to go through the text
    // that was written back. Copies=3 then shows that libcups can read that text.
    b.wrapper->markOption("Stamp", "None");
    b.wrapper->markOption("Stamp", stamp.toUtf8().constData());
    ppd_cparam_t *copies = ppdFindCustomParam(b.wrapper->findCustomOption("Stamp"), "Copies");
    EXPECT_EQ(copies->current.custom_int, 3);

    // The paper: A4 is the printer's own, so it is the suggested paper and the destination.
    EXPECT_EQ(b.marked("PageSize"), QStringLiteral("A4"));
    EXPECT_EQ(b.setting(kIsSuggested), true);
    // Mapping type 1 goes together with the suggested paper here. The tests where the page is
    // scaled onto another sheet expect 2 and a false suggestion flag.
    EXPECT_EQ(b.setting(kMappingType), 1);
    EXPECT_EQ(b.setting(kMediaName), QStringLiteral("A4"));
    EXPECT_EQ(b.setting(QStringLiteral("ZL_D_InputSlot")), QStringLiteral(""));
    EXPECT_TRUE(b.info->usingSuggestedPaper());
    ASSERT_TRUE(b.info->destinationPaperSize());
    EXPECT_EQ(b.info->destinationPaperSize()->paperName(), QStringLiteral("A4"));
}

TEST(PPDMarkFromSettings, InputSlotWithThePaper)
{
    // The table holds one combination that conflicts and one that does not, with the same leftover
    // settings in both, so the difference in the outcome comes from slot and paper alone.
    struct Case {
        const char *slot, *paper;
        bool fits;
    } cases[] = {
        {"Envelope", "Letter", false}, // pxlmono: no letters from the envelope feeder
        {"Default", "A4", true},
    };
    for (const Case &c : cases) {
        // A fresh bench for each row, because the marks and settings of the first would otherwise
        // decide the second.
        PPDBench b(kPxlMono);
        setDocumentPaper(b, c.paper);
        b.setSetting(QStringLiteral("InputSlot"), QString::fromLatin1(c.slot));
        // Neither leftover may survive. Manual feed contradicts a chosen slot, and the first-page
        // tray names a choice that does not exist.
        b.setSetting(QStringLiteral("ManualFeed"), QStringLiteral("True"));
        b.setSetting(QStringLiteral("ZL_FIRSTPAGE_InputSlot"), QStringLiteral("NoSuchTray"));
        b.wrapper->markPPDFromSettings(b.info);
        SCOPED_TRACE(c.slot + std::string(" ") + c.paper);
        if (c.fits) {
            // When slot and paper agree the slot stays marked and the size is marked as
            // PageRegion. Marking PageSize instead would fail the next check.
            EXPECT_EQ(b.marked("InputSlot"), QString::fromLatin1(c.slot));
            EXPECT_EQ(b.marked("PageRegion"), QString::fromLatin1(c.paper));
            EXPECT_FALSE(b.setting(QStringLiteral("ManualFeed")).isValid());
            EXPECT_FALSE(b.setting(QStringLiteral("ZL_D_InputSlot")).isValid());
            EXPECT_FALSE(b.setting(QStringLiteral("ZL_FIRSTPAGE_InputSlot")).isValid());
        } else {
            // With Envelope and Letter the slot gives way, not the paper: the size is marked as
            // PageSize and the settings for manual feed and the first page are removed.
            EXPECT_NE(b.marked("InputSlot"), QString::fromLatin1(c.slot));
            EXPECT_EQ(b.marked("PageSize"), QString::fromLatin1(c.paper));
            EXPECT_EQ(b.setting(QStringLiteral("ZL_D_InputSlot")), QStringLiteral(""));
            for (const char *key : {"ManualFeed", "ZL_FIRSTPAGE_InputSlot", "ZL_FIRSTPAGE_ManualFeed"})
                EXPECT_FALSE(b.setting(QString::fromLatin1(key)).isValid()) << key;
        }
        // Whichever way the slot went, the recorded medium is the document's paper.
        EXPECT_EQ(b.setting(kMediaName), QString::fromLatin1(c.paper));
    }
}

TEST(PPDMarkFromSettings, PaperThatNeedsUninstalledHardware)
{
    // Legal needs the large tray: the first conflict-free paper becomes the destination sheet,
    // scaled to fit.
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    // Legal is a size this PPD knows, so the conflict with the installed options is what rules it
    // out, not a failed lookup.
    setDocumentPaper(b, "Legal");
    b.wrapper->markPPDFromSettings(b.info);
    EXPECT_EQ(b.marked("PageSize"), QStringLiteral("Letter"));
    // Type 2 with the suggestion flag false is the scaled result, in contrast to type 1 for A4,
    // which the printer can take as it is.
    EXPECT_EQ(b.setting(kMappingType), 2);
    EXPECT_EQ(b.setting(kIsSuggested), false);
    EXPECT_EQ(b.setting(kMediaName), QStringLiteral("Letter"));
    // The wrapper and the print info each answer this question, so both are checked to catch one
    // being updated without the other.
    EXPECT_FALSE(b.wrapper->usingSuggestedPaper());
    EXPECT_FALSE(b.info->usingSuggestedPaper());
}

TEST(PPDMarkFromSettings, DuplexWithoutTheDuplexerIsLeftAlone)
{
    PPDBench b(kPxlMono);
    // The two-sided mode is put straight into the settings, without going through the PPD, as a
    // preset made for another printer could do.
    JWSetDuplex(b.info->JWPrintSettings(), kJWDuplexNoTumble, false);
    b.wrapper->markPPDFromSettings(b.info);
    // libcups settles Duplex at "None"; two-sided printing is not installed, so the mode stays.
    EXPECT_EQ(b.marked("Duplex"), QStringLiteral("None"));
    // The value 2 is what DuplexNoTumble is stored as, so the request outlives a PPD that marks
    // None.
    EXPECT_EQ(b.setting(kJWPrintSettingsDuplexKey), 2);
    // Confirms the premise of the test: the duplexer is marked as not installed, and marking from
    // the settings did not change that.
    EXPECT_EQ(b.marked("OptionDuplex"), QStringLiteral("False"));
}

TEST(PPDMarkFromSettings, PasscodeAndStringParametersRoundTrip)
{
    PPDBench b(ppdFixture("openprinting-NRG-MP_W6700_PDF.ppd"));
    // An option with a single custom parameter uses the short form "Custom.value", unlike the
    // braces with named parameters that Stamp needs.
    b.setSetting(QStringLiteral("UserId"), QStringLiteral("Custom.alice"));
    b.setSetting(QStringLiteral("UserCode"), QStringLiteral("Custom.1234"));
    b.wrapper->markPPDFromSettings(b.info);
    // The PPD marks only the choice Custom and keeps the value in the option's parameter. The full
    // text in the settings therefore has to be put together again from both.
    EXPECT_EQ(b.marked("UserId"), QStringLiteral("Custom"));
    EXPECT_EQ(b.setting(QStringLiteral("UserId")), QStringLiteral("Custom.alice"));
    EXPECT_EQ(b.setting(QStringLiteral("UserCode")), QStringLiteral("Custom.1234"));
}

TEST(PPDMarkFromSettings, CustomValueLongerThanAKeywordIsMarkedThroughItsParameters)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    const QString value = QStringLiteral("{Text=ConfidentialReviewDraft Size=72 Copies=2}");
    // Holds the premise of the test. libcups keywords have at most 40 characters and this value
    // has 47, so shortening the text until it fits would leave nothing to test.
    ASSERT_GT(value.size(), 40);
    b.setSetting(QStringLiteral("Stamp"), value);
    b.wrapper->markPPDFromSettings(b.info);
    // Length alone does not rule out a value: the 50-character MediaType in an earlier test names
    // no choice and is left unmarked, while this one is split into parameters that each fit.
    EXPECT_EQ(b.marked("Stamp"), QStringLiteral("Custom"));
    ppd_coption_t *custom = ppdFindCustomOption(b.ppd(), "Stamp");
    // Stops the test before the pointer is used, since the lookup gives null for an option without
    // custom parameters.
    ASSERT_NE(custom, nullptr);
    ppd_cparam_t *text = ppdFindCustomParam(custom, "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->current.custom_string, "ConfidentialReviewDraft");
    EXPECT_EQ(ppdFindCustomParam(custom, "Copies")->current.custom_int, 2);
}
