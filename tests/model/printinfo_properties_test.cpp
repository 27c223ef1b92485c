// The print info's observable properties as one table: the value a fresh print info reads, where
// a new value lands, which keys are announced (after the store) and how many print-settings
// notifications a change posts; and that setting the same value again does nothing.
#include "printinfo_test_support.h"

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXRTF.h"

#include <gtest/gtest.h>

using namespace printinfo_test;

namespace {

using Getter = std::function<QVariant(HXPrintInfo &)>;
using Setter = std::function<void(HXPrintInfo &)>;
using StoreReader = std::function<QVariant(HXPrintInfo &)>;

// The key is captured by value, because the reader stays in the static table long after this call
// has returned.
StoreReader inSettings(const QString &key)
{
    return [key](HXPrintInfo &i) { return settingAt(i, key); };
}
StoreReader inPageFormat(const QString &key)
{
    return [key](HXPrintInfo &i) { return pageFormatAt(i, key); };
}
StoreReader inInfo(const QString &key)
{
    return [key](HXPrintInfo &i) { return i.dictionaryValue(key); };
}
// The session keeps four destination values, read together as type, format, location and hidden
// extension. A row for one of them thereby also shows what the change did to the other three:
// setting the type to file gives 2, "application/pdf", an empty URL and false, so the format came
// with it.
StoreReader inSession()
{
    return [](HXPrintInfo &i) {
        uint16_t type = 0;
        JWSessionGetDestinationType(i.JWPrintSession(), nullptr, &type);
        QString format;
        JWSessionCopyDestinationFormat(i.JWPrintSession(), nullptr, &format);
        QUrl url;
        JWSessionCopyDestinationLocation(i.JWPrintSession(), nullptr, &url);
        bool hides = false;
        JWSessionGetHideFileExtension(i.JWPrintSession(), &hides);
        return QVariant(QVariantList{int(type), format, url, hides});
    };
}

// QList<HXRange> is not a built-in QVariant type, so the expected value is wrapped with fromValue
// just as GET wraps the getter's answer.
QVariant ranges(std::initializer_list<HXRange> r)
{
    return QVariant::fromValue(QList<HXRange>(r));
}

// Rows fill these fields by position, so a new field belongs at the end with a default, or each
// row has to change. A row that needs alwaysWrites must spell out the three counts before it, as
// duplexMode does with 2, 0, 0, true.
struct PropertyCase {
    const char *property;
    Getter get;
    // Compared on a fresh print info, before anything is set. It must differ from the new value,
    // or the change would be taken for a repeat.
    QVariant defaultValue;
    Setter set;
    QVariant newValue;          // what the getter answers after the change
    StoreReader store;          // where the change lands
    // The stored form can differ from what the getter answers: flipHorizontal answers true for the
    // text "true", pagesToPrint answers 2 for "even", and scaleDownOnly true is stored as false,
    // because its key says whether scaling up is allowed.
    QVariant stored;            // and what the store then holds
    // A change can touch other properties first: bookletStyle announces numNUpColumns,
    // nUpRowsColumns and duplexMode before its own key. Where a row has an own key, that key comes
    // last.
    QStringList announced;      // every key announced by the change, in order
    // Empty for properties that announce nothing, such as savedColorModel. It can differ from the
    // property name: laminateFinishing announces lamintateFinishing.
    QString ownKey;             // the property's own key; the store must hold the value when it is announced
    // An exact number, not a lower limit: setDuplexMode posts 2 and setBookletStyle 6, with the
    // posts for the properties it changes along the way included.
    int settingsChanged = 0;    // "JWPrintSettingsChangedNotification" posts
    int infoDidChange = 0;      // "HXPrintInfoDidChange" posts
    int pageFormatChanged = 0;  // "JWPageFormatInfoChangedNotification" posts
    bool alwaysWrites = false;  // the setter has no equality test
};

// GoogleTest prints a failing row through this operator; without it the struct would appear as raw
// bytes.
std::ostream &operator<<(std::ostream &os, const PropertyCase &c)
{
    return os << c.property;
}

// The watermark is stored as RTF. Building the expected data with the same writer keeps the row
// independent of the exact RTF text.
QVariant rtfOf(const QString &text)
{
    return HXRTF::write(HXAttributedString(text));
}

// Both macros make a lambda whose parameter is called i and on which the expression is called.
// fromValue keeps list types as they are, so the answer's type matches the one in the table.
#define GET(expr) [](HXPrintInfo &i) { return QVariant::fromValue(i.expr); }
// A comma inside the setter's own parentheses does not split the macro argument, so
// setNUpRowsColumns({2, 3}) passes as one. A bare comma outside them would split it.
#define SET(expr) [](HXPrintInfo &i) { i.expr; }

// A row names one store per property. For nUpRowsColumns that is the n-up entry, expected to be
// true, while the rows and columns themselves show through the getter as {2, 3}. A new settable
// property needs a row here to be covered by the test below.
const PropertyCase kCases[] = {
    {"numCopies", GET(numCopies()), 1, SET(setNumCopies(3)), 3,
     inSettings(kJWPrintSettingsCopiesKey), 3, {"numCopies"}, "numCopies", 0},
    {"duplexMode", GET(duplexMode()), 1, SET(setDuplexMode(kJWDuplexNoTumble)), 2,
     inSettings(kJWPrintSettingsDuplexKey), 2, {"duplexMode"}, "duplexMode", 2, 0, 0, true},
    {"colorModel", GET(colorModel()), "RGB", SET(setColorModel("Gray")), "Gray",
     inSettings(kJWColorModelKey), "Gray", {"colorModel"}, "colorModel", 1},
    {"savedColorModel", GET(savedColorModel()), QString(), SET(setSavedColorModel("RGB")), "RGB",
     inInfo(kJWSavedColorModelKey), "RGB", {}, {}, 0},
    {"paperOrientation", GET(paperOrientation()), 1, SET(setPaperOrientation(kJWLandscape)), 2,
     inPageFormat(kJWPageFormatOrientationKey), 2, {"orientation", "paperSize", "paperOrientation"}, "paperOrientation", 3, 1, 1},
    {"paperScaling", GET(paperScaling()), 100.0, SET(setPaperScaling(150)), 150.0,
     inPageFormat(kJWPageFormatScaleKey), 150.0, {"scalingFactor", "paperScaling"}, "paperScaling", 1, 1, 0},
    {"pageCount", GET(pageCount()), 0, SET(setPageCount(12)), 12,
     inInfo(kJWPageCountKey), 12, {"pageCount"}, "pageCount", 0},
    {"pageRanges", GET(pageRanges()), ranges({{0, 0}}), SET(setPageRanges({{1, 2}})), ranges({{1, 2}}),
     inInfo(kJWPageRangesKey), ranges({{1, 2}}), {"pageRanges"}, "pageRanges", 0},
    {"mediaType", GET(mediaType()), QString(), SET(setMediaType("Glossy")), "Glossy",
     inSettings(kJWMediaTypeKey), "Glossy", {"mediaType"}, "mediaType", 1},
    {"feedFromSlot", GET(feedFromSlot()), QString(), SET(setFeedFromSlot("Tray1")), "Tray1",
     inSettings(kJWInputSlotKey), "Tray1", {"feedFromSlot"}, "feedFromSlot", 1},
    {"quality", GET(quality()), "Normal", SET(setQuality("Draft")), "Draft",
     inSettings(kJWPrintQualityKey), "Draft", {"quality"}, "quality", 1},
    {"nUpRowsColumns", GET(nUpRowsColumns()), QVariant::fromValue(QList<int64_t>{1, 1}),
     SET(setNUpRowsColumns({2, 3})), QVariant::fromValue(QList<int64_t>{2, 3}),
     inSettings(kJWLayoutNUpKey), true, {"numNUpRows", "numNUpColumns", "nUpRowsColumns"}, "nUpRowsColumns",
     3, 0, 0, true},
    {"numNUpRows", GET(numNUpRows()), 1, SET(setNumNUpRows(2)), 2,
     inSettings(kJWLayoutRowsKey), 2, {"numNUpRows"}, "numNUpRows", 1},
    {"numNUpColumns", GET(numNUpColumns()), 1, SET(setNumNUpColumns(4)), 4,
     inSettings(kJWLayoutColumnsKey), 4, {"numNUpColumns"}, "numNUpColumns", 1},
    {"nUpLayoutDirection", GET(nUpLayoutDirection()), 1, SET(setNUpLayoutDirection(kJWLayoutTopBottomLeftRight)), 5,
     inSettings(kJWLayoutDirectionKey), 5, {"nUpLayoutDirection"}, "nUpLayoutDirection", 1},
    {"pageBorderType", GET(pageBorderType()), 0, SET(setPageBorderType(kJWBorderSingleThinLine)), 3,
     inSettings(kJWBorderTypeKey), 3, {"pageBorderType"}, "pageBorderType", 2},
    {"bookletStyle", GET(bookletStyle()), 0, SET(setBookletStyle(kJWBookletOnBookletPrinter)), 2,
     inSettings(kJWBookletTypeKey), 2, {"numNUpColumns", "nUpRowsColumns", "duplexMode", "bookletStyle"},
     "bookletStyle", 6},
    {"flipHorizontal", GET(flipHorizontal()), false, SET(setFlipHorizontal(true)), true,
     inSettings(kJWMirrorKey), "true", {"flipHorizontal"}, "flipHorizontal", 1},
    {"collatePages", GET(collatePages()), true, SET(setCollatePages(false)), false,
     inSettings(kJWPrintSettingsCollateKey), false, {"collatePages"}, "collatePages", 2},
    {"pagesToPrint", GET(pagesToPrint()), 0, SET(setPagesToPrint(kJWPagesToPrintEven)), 2,
     inSettings(kJWPageSetKey), "even", {"pagesToPrint"}, "pagesToPrint", 1},
    {"pageOrder", GET(pageOrder()), 0, SET(setPageOrder(kJWPageOrderReverse)), 2,
     inSettings(kJWOutputOrderKey), "Reverse", {"pageOrder"}, "pageOrder", 1},
    {"usingSuggestedPaper", GET(usingSuggestedPaper()), false, SET(setUsingSuggestedPaper(true)), true,
     inInfo(kJWUsingSuggestedPaper), true, {"usingSuggestedPaper"}, "usingSuggestedPaper", 0},
    {"scaleDownOnly", GET(scaleDownOnly()), false, SET(setScaleDownOnly(true)), true,
     inSettings(kJWPageToPaperMappingAllowScalingUpKey), false, {"scaleDownOnly"}, "scaleDownOnly", 1},
    {"faxRecipientList", GET(faxRecipientList()), QVariantList(),
     SET(setFaxRecipientList({"101", "102"})),
     QVariantList{"101", "102"}, inSettings(kJWFaxNumberListKey), QVariantList{"101", "102"},
     {"faxRecipientList"}, "faxRecipientList", 3},
    {"faxToDisplayString", GET(faxToDisplayString()), QString(), SET(setFaxToDisplayString("Ann")), "Ann",
     inSettings(kJWFaxToKey), "Ann", {}, {}, 1},
    {"faxDialingPrefix", GET(faxDialingPrefix()), QString(), SET(setFaxDialingPrefix("9")), "9",
     inSettings(kJWFaxPrefixKey), "9", {"faxDialingPrefix"}, "faxDialingPrefix", 1},
    {"faxUseCoverPage", GET(faxUseCoverPage()), false, SET(setFaxUseCoverPage(true)), true,
     inSettings(kJWFaxCoverSheetKey), "true", {"faxUseCoverPage"}, "faxUseCoverPage", 6},
    {"faxCoverPageSubject", GET(faxCoverPageSubject()), QString(), SET(setFaxCoverPageSubject("Q3")), "Q3",
     inSettings(kJWFaxSubjectKey), "Q3", {"faxCoverPageSubject"}, "faxCoverPageSubject", 1},
    {"faxCoverPageMessage", GET(faxCoverPageMessage()), QString(), SET(setFaxCoverPageMessage("Hi")), "Hi",
     inSettings(kJWFaxCoverSheetMessageKey), "Hi", {"faxCoverPageMessage"}, "faxCoverPageMessage", 1},
    {"watermarkLocation", GET(watermarkLocation()), 0, SET(setWatermarkLocation(3)), 3,
     inSettings(kJWWatermarkLocationKey), 3, {"watermarkLocation"}, "watermarkLocation", 1},
    {"watermarkJustification", GET(watermarkJustification()), 1, SET(setWatermarkJustification(kJWWatermarkJustifyRight)),
     2, inSettings(kJWWatermarkJustificationKey), 2, {"watermarkJustification"}, "watermarkJustification", 1},
    {"watermarkText", GET(watermarkText().string()), QString(), SET(setWatermarkText(HXAttributedString("DRAFT"))),
     "DRAFT", inSettings(kJWWatermarkTextKey), rtfOf("DRAFT"), {"watermarkText"}, "watermarkText", 1},
    {"finishingOptionSelection", GET(finishingOptionSelection()), 0,
     SET(setFinishingOptionSelection(kJWApplyFinishingOptions)), 2, inSettings(kJWFinishingOptionSelectionKey), 2,
     {"finishingOptionSelection"}, "finishingOptionSelection", 1},
    {"finishingTemplate", GET(finishingTemplate()), QString(), SET(setFinishingTemplate("staple")), "staple",
     inSettings(kJWFinishingTemplateKey), "staple", {"finishingTemplate"}, "finishingTemplate", 1},
    {"stapleFinishing", GET(stapleFinishing()), QString(), SET(setStapleFinishing("SinglePortrait")), "SinglePortrait",
     inSettings(kJWStapleLocationKey), "SinglePortrait", {"stapleFinishing"}, "stapleFinishing", 1},
    {"punchFinishing", GET(punchFinishing()), QString(), SET(setPunchFinishing("TwoHole")), "TwoHole",
     inSettings(kJWPunchMediaKey), "TwoHole", {"punchFinishing"}, "punchFinishing", 1},
    {"foldFinishing", GET(foldFinishing()), QString(), SET(setFoldFinishing("ZFold")), "ZFold",
     inSettings(kJWFoldTypeKey), "ZFold", {"foldFinishing"}, "foldFinishing", 1},
    {"laminateFinishing", GET(laminateFinishing()), QString(), SET(setLaminateFinishing("Glossy")), "Glossy",
     inSettings(kJWLaminateKey), "Glossy", {"lamintateFinishing"}, "lamintateFinishing", 1},
    {"coatFinishing", GET(coatFinishing()), QString(), SET(setCoatFinishing("Matte")), "Matte",
     inSettings(kJWCoatKey), "Matte", {"coatFinishing"}, "coatFinishing", 1},
    {"trimFinishing", GET(trimFinishing()), QString(), SET(setTrimFinishing("AfterJob")), "AfterJob",
     inSettings(kJWCutMediaKey), "AfterJob", {"trimFinishing"}, "trimFinishing", 1},
    {"baleFinishing", GET(baleFinishing()), QString(), SET(setBaleFinishing("True")), "True",
     inSettings(kJWBaleKey), "True", {"baleFinishing"}, "baleFinishing", 1},
    {"outputBin", GET(outputBin()), QString(), SET(setOutputBin("Upper")), "Upper",
     inSettings(kJWOutputBinKey), "Upper", {"outputBin"}, "outputBin", 1},
    {"pageStackOrder", GET(pageStackOrder()), QString(), SET(setPageStackOrder("FaceDown")), "FaceDown",
     inSettings(kJWPageStackOrderKey), "FaceDown", {"pageStackOrder"}, "pageStackOrder", 1},
    {"jobPIN", GET(jobPIN()), QString(), SET(setJobPIN("2468")), "2468",
     inSettings(kJWJobPasswordKey), "2468", {"jobPIN"}, "jobPIN", 2},
    {"jobAccountID", GET(jobAccountID()), QString(), SET(setJobAccountID("acct-7")), "acct-7",
     inSettings(kJWJobAccountIDKey), "acct-7", {"jobAccountID"}, "jobAccountID", 1},
    {"destinationType", GET(destinationType()), 1, SET(setDestinationType(kJWDestinationFile)), 2,
     inSession(), QVariantList{2, "application/pdf", QUrl(), false}, {"destinationType"}, "destinationType", 0},
    {"destinationFormat", GET(destinationFormat()), QString(), SET(setDestinationFormat("application/pdf")),
     "application/pdf", inSession(), QVariantList{1, "application/pdf", QUrl(), false}, {"destinationFormat"},
     "destinationFormat", 0},
    {"destinationURL", GET(destinationURL()), QUrl(), SET(setDestinationURL(QUrl("file:///tmp/out.pdf"))),
     QUrl("file:///tmp/out.pdf"), inSession(), QVariantList{1, QString(), QUrl("file:///tmp/out.pdf"), false},
     {"destinationURL"}, "destinationURL", 0},
    {"hidesFileExtension", GET(hidesFileExtension()), false, SET(setHidesFileExtension(true)), true,
     inSession(), QVariantList{1, QString(), QUrl(), true}, {"hidesFileExtension"}, "hidesFileExtension", 0},
    {"dismissalAction", GET(dismissalAction()), QString(), SET(setDismissalAction("Print")), "Print",
     inInfo(kJWDismissalActionKey), "Print", {"dismissalAction"}, "dismissalAction", 0},
    {"davrelTagNames", GET(davrelTagNames()), QStringList(), SET(setDavrelTagNames({"tax", "2024"})),
     QStringList{"tax", "2024"}, inInfo(kJWDavrelTagNamesKey), QStringList{"tax", "2024"}, {"davrelTagNames"},
     "davrelTagNames", 0},
    {"panelOptionFlags", GET(panelOptionFlags()), 0u, SET(setPanelOptionFlags(0x8C)), 0x8Cu,
     inInfo(kJWPanelOptionFlagsKey), 0x8C, {}, {}, 0},
    {"printButtonTitle", GET(printButtonTitle()), QString(), SET(setPrintButtonTitle("Fax")), "Fax",
     inInfo(kJWPrintButtonTitleKey), "Fax", {"printButtonTitle"}, "printButtonTitle", 0},
    {"printButtonEnabled", GET(printButtonEnabled()), true, SET(setPrintButtonEnabled(false)), false,
     inInfo(kJWPrintButtonEnabledKey), false, {"printButtonEnabled"}, "printButtonEnabled", 0},
    {"disclosedPrinterOptions", GET(disclosedPrinterOptions()), QString(), SET(setDisclosedPrinterOptions("Layout")),
     "Layout", inInfo(kJWDisclosedPrinterOptionsKey), "Layout", {"disclosedPrinterOptions"},
     "disclosedPrinterOptions", 0, 0, 0, true},
};

#undef GET
#undef SET

class PrintInfoPropertyTest : public ::testing::TestWithParam<PropertyCase> {};

// Two rounds on a single print info: the first applies the change and checks getter, store,
// announcements and notifications, the second repeats it with the same value. The checks are
// EXPECTs, so one run shows every mismatch of a row.
TEST_P(PrintInfoPropertyTest, DefaultThenChangeLandsInItsStoreAndIsAnnouncedAfterIt)
{
    const PropertyCase &c = GetParam();
    auto info = HXPrintInfo::create();
    // Read before the recorder exists: a getter such as pageRanges stores its default while
    // answering, and the change has to start from that state.
    EXPECT_EQ(c.get(*info), c.defaultValue) << "default";

    Recorder recorder(*info);
    QVariant storeAtAnnouncement;
    // Runs while the key is being announced and takes a copy of what the store holds at that
    // moment. Reading the store after the setter has returned could not tell a late write from an
    // early one.
    recorder.onAnnounce = [&](const QString &key) {
        // The keys announced along the way are passed over, because at their turn the property's
        // own store may not be written yet.
        if (key == c.ownKey)
            storeAtAnnouncement = c.store(*info);
    };
    c.set(*info);

    EXPECT_EQ(c.get(*info), c.newValue) << "value after the change";
    EXPECT_EQ(c.store(*info), c.stored) << "store";
    EXPECT_EQ(recorder.announced(), c.announced);
    // Without an own key the copy was never taken and would be an invalid variant. With one, a key
    // that is never announced fails here too, for the same reason.
    if (!c.ownKey.isEmpty()) {
        EXPECT_EQ(storeAtAnnouncement, c.stored) << "announced before the store was written";
    }
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), c.settingsChanged);
    EXPECT_EQ(recorder.posts(kHXPrintInfoDidChangeNotification), c.infoDidChange);
    EXPECT_EQ(recorder.posts(kJWPageFormatInfoChangedNotification), c.pageFormatChanged);

    // Forgets the first round's announcements and posts, so that what is counted from here on
    // comes from the repeated set alone.
    recorder.clear();
    c.set(*info);
    EXPECT_EQ(c.get(*info), c.newValue);
    // For these rows only the renewed announcement is checked, not the number of posts.
    // duplexMode, nUpRowsColumns and disclosedPrinterOptions are the rows concerned.
    if (c.alwaysWrites) {
        EXPECT_TRUE(recorder.announced().contains(c.ownKey)) << "a setter that always writes announces again";
    } else {
        EXPECT_TRUE(recorder.announced().isEmpty()) << "the same value again: " << recorder.announced().join(',').toStdString();
        // Counts posts of all recorded kinds, so a setter that kept quiet about its key but still
        // posted a change would be caught.
        EXPECT_EQ(recorder.totalPosts(), 0);
    }
}

// The property name becomes part of the test name, so it has to be unique in the table and may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllSettableProperties, PrintInfoPropertyTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.property); });

// Properties without a setter of their own (or whose setter does nothing) read their defaults too.
TEST(PrintInfoDefaults, ReadOnlyAndComputedPropertiesOfAFreshPrintInfo)
{
    auto info = HXPrintInfo::create();
    EXPECT_FALSE(info->nUpEnabled());
    EXPECT_FALSE(info->scaleToFitPaperSize());
    EXPECT_TRUE(info->jobName().isNull());
    EXPECT_EQ(info->presetObject<HXObject>(), nullptr);
    EXPECT_EQ(info->remotePDEHost<HXObject>(), nullptr);
    EXPECT_EQ(info->origPrintInfo(), nullptr);
    EXPECT_TRUE(info->appliedPresetsList<HXObject>().isEmpty());
    EXPECT_TRUE(info->watermarkText().isEmpty());
    EXPECT_EQ(info->currentPrinterApprover(), nullptr);

    // Getters that store the default they answer.
    info->pageRanges();
    info->printButtonEnabled();
    EXPECT_EQ(info->dictionaryValue(kJWPageRangesKey), ranges({{0, 0}}));
    EXPECT_EQ(info->dictionaryValue(kJWPrintButtonEnabledKey), true);
    EXPECT_TRUE(info->dictionaryValue(kJWAppliedPresetsListKey).isValid());

    Recorder recorder(*info);
    info->setJobName("Report");
    EXPECT_TRUE(info->jobName().isNull());
    EXPECT_TRUE(recorder.announced().isEmpty());
}

TEST(PrintInfoDefaults, StoredValuesThatDoNotCountReadAsTheDefault)
{
    auto info = HXPrintInfo::create();
    // The settings object is shared with the print info, so values written through s are what the
    // getters read. Writing here goes round the property setters and the types they take.
    JWPrintSettings s = info->JWPrintSettings();
    JWSetCopies(s, 0, false);
    // For the getters the stored type counts, not just the content: the text "2" does not switch
    // scaling on, although the number 2 does further down, and the text "3" leaves the rows at 1.
    // In the same way a number is no colour model, so 7 reads as RGB.
    JWPrintSettingsSetValue(s, kJWPageToPaperMappingTypeKey, QStringLiteral("2"), false);
    JWPrintSettingsSetValue(s, kJWLayoutRowsKey, QStringLiteral("3"), false);
    JWPrintSettingsSetValue(s, kJWWatermarkTextKey, QStringLiteral("not rtf data"), false);
    JWPrintSettingsSetValue(s, kJWColorModelKey, 7, false);
    EXPECT_EQ(info->numCopies(), 1);
    EXPECT_FALSE(info->scaleToFitPaperSize());
    EXPECT_EQ(info->numNUpRows(), 1);
    EXPECT_TRUE(info->watermarkText().isEmpty());
    EXPECT_EQ(info->colorModel(), "RGB");

    // The same key and the same digit, now as a number: this shows that the type was the reason
    // for the earlier answer and that the key is the right one.
    JWPrintSettingsSetValue(s, kJWPageToPaperMappingTypeKey, 2, false);
    EXPECT_TRUE(info->scaleToFitPaperSize());
    // The flag is stored as text, "true" when the setter writes it, and is read without regard to
    // case.
    for (const char *text : {"TRUE", "true", "True"}) {
        JWPrintSettingsSetValue(s, kJWMirrorKey, QString::fromLatin1(text), false);
        EXPECT_TRUE(info->flipHorizontal()) << text;
    }
}

} // namespace
