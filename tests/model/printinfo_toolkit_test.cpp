// The toolkit's own print info: snapshots, restoring from one, the toolkit's values that follow the
// page format, and the dictionary entries that mirror the print settings.
#include "printinfo_test_support.h"

#include <gtest/gtest.h>

using namespace printinfo_test;

namespace {

TEST(PrintInfoToolkit, AFreshPrintInfoHoldsTheSessionDefaults)
{
    auto info = HXPrintInfo::create();
    // Stops the test if a handle is missing, since the checks below rely on the settings and page
    // format behind them.
    ASSERT_TRUE(info->JWPrintSettings() && info->JWPageFormat() && info->JWPrintSession());
    EXPECT_EQ(info->dictionaryValue(HXPrintCopies), 1);
    EXPECT_EQ(info->dictionaryValue(HXPrintAllPages), true);
    EXPECT_EQ(info->orientation(), HXPaperOrientationPortrait);
    EXPECT_DOUBLE_EQ(info->scalingFactor(), 1.0);
    EXPECT_GT(info->paperSize().height(), info->paperSize().width());
}

// The copy has its own settings, page format and session, filled with the same values, while
// objects in the dictionary such as the printer are shared by pointer. A change to the printer
// object is therefore seen through both.
TEST(PrintInfoToolkit, CopyIsASnapshotThatSharesTheModelObjects)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    info->setNumCopies(4);
    info->setPaperOrientation(kJWLandscape);
    info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());

    auto copy = info->copy();
    EXPECT_NE(copy->JWPrintSettings(), info->JWPrintSettings());
    EXPECT_NE(copy->JWPageFormat(), info->JWPageFormat());
    EXPECT_NE(copy->JWPrintSession(), info->JWPrintSession());
    EXPECT_EQ(copy->numCopies(), 4);
    EXPECT_EQ(copy->paperOrientation(), uint16_t(kJWLandscape));
    EXPECT_EQ(copy->orientation(), HXPaperOrientationLandscape);
    EXPECT_EQ(copy->destinationType(), uint16_t(kJWDestinationPreview));
    EXPECT_EQ(copy->dictionaryObject(kJWCurrentPrinterKey), info->dictionaryObject(kJWCurrentPrinterKey));

    // Changing the copy in three places and finding the original untouched shows that the values
    // were duplicated, which differing handles alone would not prove.
    copy->setNumCopies(9);
    copy->setPaperOrientation(kJWPortrait);
    copy->setDestinationInfo(kJWDestinationPrinter, QString(), QUrl());
    EXPECT_EQ(info->numCopies(), 4);
    EXPECT_EQ(info->paperOrientation(), uint16_t(kJWLandscape));
    EXPECT_EQ(info->destinationType(), uint16_t(kJWDestinationPreview));
}

TEST(PrintInfoToolkit, RestoringASnapshotKeepsTheObjectsAndAnnouncesTheToolkitValues)
{
    auto info = HXPrintInfo::create();
    // Taken before the changes, so it holds one copy and portrait.
    auto snapshot = info->copy();
    info->setNumCopies(5);
    info->setPaperOrientation(kJWLandscape);
    // Kept to show that restoring copies the snapshot's contents into the existing objects. Code
    // that obtained these handles earlier goes on seeing the current values.
    const JWPrintSettings settings = info->JWPrintSettings();
    const JWPageFormat format = info->JWPageFormat();

    Recorder recorder(*info);
    info->_setPrintSettings(snapshot->JWPrintSettings());
    info->_setPageFormat(snapshot->JWPageFormat());
    EXPECT_EQ(info->JWPrintSettings(), settings);
    EXPECT_EQ(info->JWPageFormat(), format);
    EXPECT_EQ(info->numCopies(), 1);
    EXPECT_EQ(info->dictionaryValue(HXPrintCopies), 1);
    EXPECT_EQ(info->paperOrientation(), uint16_t(kJWPortrait));
    EXPECT_EQ(info->orientation(), HXPaperOrientationPortrait);
    // Only this key is counted, because the restore may announce others as well.
    EXPECT_EQ(recorder.announced().count(HXTrellisOrientationKeyPath), 1);
}

TEST(PrintInfoToolkit, ToolkitOrientationAndScaleWriteThePageFormat)
{
    // The toolkit knows two orientations, the page format four. A request along the current axis
    // keeps the reversed form, so reverse landscape stays when landscape is asked for. A request
    // across the axis gives the plain form: reverse portrait becomes landscape, not reverse
    // landscape.
    const struct {
        uint16_t before;
        int hostOrientation;
        uint16_t after;
    } cases[] = {{kJWPortrait, HXPaperOrientationLandscape, kJWLandscape},
                 {kJWReversePortrait, HXPaperOrientationLandscape, kJWLandscape},
                 {kJWReverseLandscape, HXPaperOrientationLandscape, kJWReverseLandscape},
                 {kJWReverseLandscape, HXPaperOrientationPortrait, kJWPortrait},
                 {kJWReversePortrait, HXPaperOrientationPortrait, kJWReversePortrait}};
    for (const auto &c : cases) {
        auto info = HXPrintInfo::create();
        info->setPaperOrientation(c.before);
        info->setOrientation(c.hostOrientation);
        EXPECT_EQ(info->paperOrientation(), c.after) << c.before << " -> " << c.hostOrientation;
        EXPECT_EQ(info->orientation(), c.hostOrientation);
    }

    auto info = HXPrintInfo::create();
    const QSizeF portrait = info->paperSize();
    Recorder recorder(*info);
    info->setScalingFactor(0.5);
    // A factor of zero is ignored: the scale stays at 50 percent and the single announcement
    // checked below belongs to the 0.5 call.
    info->setScalingFactor(0);
    EXPECT_EQ(info->paperScaling(), 50.0);
    EXPECT_EQ(recorder.announced(), QStringList{HXPrintInfoScalingFactorKey});
    info->setOrientation(HXPaperOrientationLandscape);
    // The paper size follows the orientation, so landscape swaps the width and height read at the
    // start.
    EXPECT_EQ(info->paperSize(), portrait.transposed());
}

TEST(PrintInfoToolkit, PageEntriesMirrorThePrintSettings)
{
    auto info = HXPrintInfo::create();
    // Writing a page entry goes through to the print settings and also turns the all-pages entry
    // off, as the check after the two reads shows.
    info->setDictionaryValue(HXPrintFirstPage, 2);
    info->setDictionaryValue(HXPrintLastPage, 5);
    uint32_t first = 0, last = 0;
    JWGetFirstPage(info->JWPrintSettings(), &first);
    JWGetLastPage(info->JWPrintSettings(), &last);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 5u);
    EXPECT_EQ(info->dictionaryValue(HXPrintAllPages), false);

    // Turning all pages back on resets the range in the settings to start at 1 and end at the
    // constant that means the last page, so the earlier 2 to 5 is gone.
    info->setDictionaryValue(HXPrintAllPages, true);
    JWGetFirstPage(info->JWPrintSettings(), &first);
    JWGetLastPage(info->JWPrintSettings(), &last);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, kJWPrintSettingsLastPageAll);

    info->setSelectionOnly(true);
    EXPECT_TRUE(info->isSelectionOnly());
    // This writes the settings behind the print info's back. The update call on the next line
    // brings the new count into the dictionary, so code that uses the settings functions directly
    // must make that call afterwards.
    JWSetCopies(info->JWPrintSettings(), 6, false);
    info->updateFromJWPrintSettings();
    EXPECT_EQ(info->dictionaryValue(HXPrintCopies), 6);
}

TEST(PrintInfoToolkit, DictionaryObjectsAreTypedOnTheWayOut)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    EXPECT_EQ(info->dictionaryObjectOf<FakePrinter>(kJWCurrentPrinterKey), printer);
    // Asking for the wrong type answers null instead of a miscast pointer, and so does asking for
    // an object where a plain value is stored.
    EXPECT_EQ(info->dictionaryObjectOf<HXPrintInfo>(kJWCurrentPrinterKey), nullptr);
    info->setDictionaryValue("plain", 3);
    EXPECT_EQ(info->dictionaryObject("plain"), nullptr);
    // Storing a null object removes the entry, so the key then reads as an invalid value.
    info->setDictionaryObject(kJWCurrentPrinterKey, nullptr);
    EXPECT_FALSE(info->dictionaryValue(kJWCurrentPrinterKey).isValid());
}

} // namespace
