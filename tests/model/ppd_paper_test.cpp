// Paper and page-to-paper validation: destination sheets, the page-size check with its alerts,
// replacements, and the settings recorded.
#include "ppd_test_support.h"

#include "model/JWPaperSize.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPrinterPapers.h"

using namespace fendrel::test;

namespace {

const QString kMappingType = QStringLiteral("com.zelto.print.PageToPaperMappingType");
const QString kMediaName = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
const QString kIsSuggested = QStringLiteral("PaperInfoIsSuggested");

QVariantMap paperDict(ppd_file_t *ppd, const char *pageSize)
{
    JWRef<JWOpaqueTicket> ticket;
    // Stays empty when the PPD has no such page size, so a misspelt name in a test shows up as an
    // unknown paper and not as an error here.
    QVariantMap dict;
    if (JWCreatePaperInfoTicketFromPPDPaperName(ppd, QString::fromLatin1(pageSize), ticket.outPtr()) == kJWNoErr)
        JWTicketCreateDict(ticket.get(), &dict);
    return dict;
}

// A custom paper of that size in points, as a paper ticket dictionary.
QVariantMap customPaper(double width, double height)
{
    // The display name "My Poster" matters: the alert text in the size limit test quotes it. The
    // paper is only needed until its ticket exists and is released before the dictionary is made.
    JWPaper paper = nullptr;
    JWPaperCreateCustom(nullptr, QStringLiteral("custom-test"), QStringLiteral("My Poster"), width, height, JWRect{},
                        &paper);
    JWRef<JWOpaqueTicket> ticket;
    JWPaperCreateJWTicketRef(paper, ticket.outPtr());
    JWRelease(paper);
    QVariantMap dict;
    JWTicketCreateDict(ticket.get(), &dict);
    return dict;
}

QString settingsPaper(const PPDBench &b)
{
    // Reads the paper ticket inside the print settings, which is stored apart from the
    // page-to-paper keys. Tests check both, as one could be updated without the other. Without a
    // paper ticket the result is a null string.
    JWTicketRef paper = nullptr;
    JWTicketGetTicket(JWPrintSettingsGetTicket(b.info->JWPrintSettings()), kJWPaperInfoTicketType, 0, &paper);
    return paper ? JWTicketGetRZString(paper, 0, 0, kJWPaperInfoPPDPaperNameKey) : QString();
}

} // namespace

TEST(PPDPageToPaper, ScaleToFitOntoAFreePaper)
{
    // The marked keyword depends on the slot: with InputSlot marked the size goes to PageRegion,
    // without it to PageSize. Everything else recorded must be the same in both runs.
    for (const bool inputSlotMarked : {false, true}) {
        PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
        if (!inputSlotMarked)
            b.wrapper->unmarkOption("InputSlot");
        HXScriptedAlertResponder alerts;
        OptionChangeRecorder changes;
        // A4 has no conflict on this fixture, so the change goes through without asking. The first
        // argument is true, and the mapping is recorded as type 2.
        ASSERT_TRUE(b.wrapper->willChangePageToPaperMapping(true, paperDict(b.ppd(), "A4"), false, false, true, b.info));
        EXPECT_EQ(alerts.count(), 0);
        EXPECT_EQ(b.marked(inputSlotMarked ? "PageRegion" : "PageSize"), QStringLiteral("A4"));
        EXPECT_EQ(b.setting(kMappingType), 2);
        EXPECT_EQ(b.setting(kMediaName), QStringLiteral("A4"));
        EXPECT_EQ(b.setting(kIsSuggested), false);
        EXPECT_EQ(settingsPaper(b), QStringLiteral("A4"));
        // The change is reported once and under the name PageSize, even in the run where the PPD
        // marks PageRegion.
        EXPECT_EQ(changes.changes, QStringList{QStringLiteral("PageSize=A4")});
        ASSERT_TRUE(b.info->destinationPaperSize());
        EXPECT_EQ(b.info->destinationPaperSize()->paperName(), QStringLiteral(""));
        EXPECT_FALSE(b.info->usingSuggestedPaper());
    }
}

TEST(PPDPageToPaper, UnknownPaperIsRefused)
{
    PPDBench b(kPxlMono);
    HXScriptedAlertResponder alerts;
    // The refusal is silent: false is returned, no alert appears and no medium is recorded. A
    // caller cannot count on the user having been told.
    EXPECT_FALSE(b.wrapper->willChangePageToPaperMapping(true, customPaper(2000, 3000), false, false, true, b.info));
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_FALSE(b.setting(kMediaName).isValid());
}

TEST(PPDPageSizeCheck, ResolvableConflictWithTheSlot)
{
    // pxlmono: letters do not come from the envelope feeder.
    for (const bool accept : {true, false}) {
        PPDBench b(kPxlMono);
        // The starting pair is an envelope size in the envelope slot. Both marks differ from what
        // the accepted change leads to, so the cancelled run can show that they were put back.
        b.wrapper->markOption("InputSlot", "Envelope");
        b.wrapper->markOption("PageRegion", "EnvDL");
        HXScriptedAlertResponder alerts({accept ? HXAlertFirstButtonReturn : HXAlertSecondButtonReturn});
        OptionChangeRecorder changes;
        // Filled with a marker text, so the check further down can tell whether the call wrote to
        // the buffer.
        char replacement[512] = "untouched";
        // The result follows the button: true when the user continues, false when the user
        // cancels.
        EXPECT_EQ(b.wrapper->validatePageSizeOrPageRegionConficts("Letter", paperDict(b.ppd(), "Letter"), replacement,
                                                                 sizeof replacement, b.info),
                  accept);
        ASSERT_EQ(alerts.count(), 1);
        // The alert uses the display texts of the PPD, "US Letter" and "Envelope Feed", and not
        // the keywords Letter and Envelope.
        EXPECT_EQ(alerts.last().messageText,
                  QStringLiteral("The destination paper, US Letter, is not available when Media Source is set to Envelope Feed."));
        EXPECT_EQ(alerts.last().informativeText,
                  QStringLiteral("To set Media Source to Default, click Continue. To change the destination paper to "
                                 "its previous setting, click Cancel."));
        EXPECT_STREQ(replacement, "");
        // Plug-in panes hear only of options they registered; none here.
        EXPECT_TRUE(changes.changes.isEmpty());
        // Continue moves the slot to Default, marks Letter and records the slot in the settings.
        // Cancel has to leave both marks as they were and must not record a slot.
        if (accept) {
            EXPECT_EQ(b.marked("InputSlot"), QStringLiteral("Default"));
            EXPECT_EQ(b.marked("PageRegion"), QStringLiteral("Letter"));
            EXPECT_EQ(b.setting(QStringLiteral("InputSlot")), QStringLiteral("Default"));
        } else {
            EXPECT_EQ(b.marked("InputSlot"), QStringLiteral("Envelope"));
            EXPECT_EQ(b.marked("PageRegion"), QStringLiteral("EnvDL"));
            EXPECT_FALSE(b.setting(QStringLiteral("InputSlot")).isValid());
        }
    }
}

TEST(PPDPageSizeCheck, UnresolvablePaperOffersAReplacement)
{
    // Legal needs the large tray; libcups cannot change installed options, the default paper is free.
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    // Without a marked slot the size is marked as PageSize, which the checks below read.
    b.wrapper->unmarkOption("InputSlot");
    HXScriptedAlertResponder alerts({HXAlertFirstButtonReturn});
    OptionChangeRecorder changes;
    // Legal is requested unscaled, yet accepting the replacement makes the call succeed. True
    // therefore means that some paper was agreed on, not necessarily the one passed in.
    ASSERT_TRUE(b.wrapper->willChangePageToPaperMapping(false, paperDict(b.ppd(), "Legal"), false, false, true, b.info));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("The Media Size option, US Legal, isn't available, because the printer doesn't have the "
                             "necessary hardware or the printer's available features aren't correctly set."));
    EXPECT_EQ(alerts.last().informativeText,
              QStringLiteral("To scale to fit to US Letter, click Continue. To change Media Size to its previous "
                             "setting, click Cancel."));
    // The replacement is recorded, scaled to fit, and it is also what the PPD marks.
    EXPECT_EQ(b.setting(kMediaName), QStringLiteral("Letter"));
    EXPECT_EQ(b.setting(kMappingType), 2);
    EXPECT_EQ(settingsPaper(b), QStringLiteral("Letter"));
    EXPECT_EQ(b.marked("PageSize"), QStringLiteral("Letter"));
    // Only the final paper is reported; listeners must not see Legal pass by on the way to Letter.
    EXPECT_EQ(changes.changes, QStringList{QStringLiteral("PageSize=Letter")});

    // Cancel: nothing recorded.
    PPDBench c(ppdFixture("fendrel-conflicts.ppd"));
    HXScriptedAlertResponder cancel({HXAlertSecondButtonReturn});
    EXPECT_FALSE(c.wrapper->willChangePageToPaperMapping(false, paperDict(c.ppd(), "Legal"), false, false, true, c.info));
    EXPECT_FALSE(c.setting(kMediaName).isValid());
    EXPECT_EQ(c.marked("PageSize"), QStringLiteral("Letter"));
}

TEST(PPDPageSizeCheck, CustomSizeLimits)
{
    // fendrel-custom-size.ppd takes 72 x 72 to 612 x 1008 points.
    struct Case {
        double width, height;
        bool allowed;
    } cases[] = {
        {613, 1009, true},  // a point beyond still passes
        {614, 800, false},  // two points beyond
        {300, 1010, false},
        {71, 300, true},
        {70, 300, false},
    };
    for (const Case &c : cases) {
        PPDBench b(ppdFixture("fendrel-custom-size.ppd"));
        HXScriptedAlertResponder alerts;
        // The name is built in the form libcups parses for custom sizes, for example
        // "Custom.613x1009", and must match the dimensions of the paper passed with it.
        const QByteArray name = QStringLiteral("Custom.%1x%2").arg(c.width).arg(c.height).toLatin1();
        // No buffer is given for a replacement, so the call has no way to hand one back.
        EXPECT_EQ(b.wrapper->validatePageSizeOrPageRegionConficts(name.constData(), customPaper(c.width, c.height),
                                                                 nullptr, 0, b.info),
                  c.allowed)
            << name.constData();
        if (c.allowed) {
            EXPECT_EQ(alerts.count(), 0);
            // An accepted size is marked as the choice Custom; the dimensions are not part of the
            // choice's name.
            EXPECT_EQ(b.marked("PageSize"), QStringLiteral("Custom"));
        } else {
            // ASSERT is needed because last() is read next, which requires at least one alert.
            ASSERT_EQ(alerts.count(), 1) << name.constData();
            EXPECT_EQ(alerts.last().messageText,
                      QStringLiteral("Changing the destination paper to My Poster would cause a conflict that cannot "
                                     "be resolved. No change will be made."));
            // A single button: there is nothing to decide, unlike the conflicts that offer
            // Continue and Cancel.
            EXPECT_EQ(alerts.last().buttons, QStringList{QStringLiteral("OK")});
        }
    }
}

TEST(PPDDocumentPaper, FollowsTheSuggestion)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    b.wrapper->unmarkOption("InputSlot");
    // One scripted answer is enough, as only the second of the three calls below is expected to
    // ask.
    HXScriptedAlertResponder alerts({HXAlertSecondButtonReturn});
    // Not following the suggestion: any document paper goes.
    EXPECT_TRUE(b.wrapper->willChangePaper(paperDict(b.ppd(), "Legal"), b.info));
    EXPECT_EQ(alerts.count(), 0);
    // Following it: the suggested Legal must become the destination; a cancelled alert refuses.
    b.wrapper->setUsingSuggestedPaper(true);
    EXPECT_FALSE(b.wrapper->willChangePaper(paperDict(b.ppd(), "Legal"), b.info));
    EXPECT_EQ(alerts.count(), 1);
    // A4 fits the printer, so the same flag now lets the change through and the destination
    // follows the document, recorded as type 1.
    EXPECT_TRUE(b.wrapper->willChangePaper(paperDict(b.ppd(), "A4"), b.info));
    EXPECT_EQ(b.setting(kMappingType), 1);
    EXPECT_EQ(b.setting(kMediaName), QStringLiteral("A4"));
}
