// Job presets of driverless printers to print settings: each row of the attribute table, the
// finishing groups and their edges, the output-bin spelling, and what is dropped.
#include "model/JWIPPPresetTable.h"
#include "model/JWPresetObject.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// expected is the whole result, not a part of it: an attribute that should be dropped is tested by
// leaving it out, or by an empty map.
struct Case {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters, digits and underscores only.
    const char *name;
    QVariantMap attributes;
    QVariantMap expected;
};

const QString kCopies = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");
const QString kCollate = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
const QString kDuplexing = QStringLiteral("com.zelto.print.PrintSettings.JWDuplexing");
// Unlike the three keys above, this one is used without the long prefix.
const QString kSelection = QStringLiteral("JWFinishingOptionSelection");

// Turns a map into one line of JSON, so that a failed comparison shows both maps in readable form.
QString show(const QVariantMap &m)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact));
}

// Has no state of its own; it only ties the table's row type to the test below.
class IPPPresetTable : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(IPPPresetTable, ConvertsAttributesToSettings)
{
    const Case &c = GetParam();
    // Attributes are matched by exact, case-sensitive name. An unusable value drops its own entry
    // and is not reported, so a wholly unknown input gives an empty map.
    const QVariantMap got = JWPresetObject::uiSettingsFromIPPPresets(c.attributes);
    // Comparing whole maps also catches a surplus key, which looking up the expected keys one at a
    // time would miss.
    EXPECT_EQ(got, c.expected) << "got " << qPrintable(show(got)) << ", expected " << qPrintable(show(c.expected));
    // The values keep their kinds: numbers stay numbers, booleans booleans.
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
        EXPECT_EQ(got.value(it.key()).metaType().id() == QMetaType::QString,
                  it.value().metaType().id() == QMetaType::QString)
            << qPrintable(it.key());
}

// Copies below 1 are dropped, but 2147483647 is cut to 9999. Any finishings entry sets the
// selection to 2, even 3, 52 or 36, which yield no keyword; within a group the later number wins,
// so 20 then 28 gives DualPortrait. Numbers 35, 89 and 101 are still converted, 36, 69 and 102 are
// not. A plain media-source keeps its spelling, one inside media-col is respelled. Output bins
// lose their hyphens and gain capitals, "-a--b-" becoming AB, and 100 letters are cut to 80.
INSTANTIATE_TEST_SUITE_P(
    Rows, IPPPresetTable,
    ::testing::Values(
        Case{"sides_and_quality", {{"sides", "two-sided-short-edge"}, {"print-quality", 5}},
             {{kDuplexing, 3}, {"cupsPrintQuality", "High"}}},
        Case{"all_sides", {{"sides", "one-sided"}}, {{kDuplexing, 1}}},
        Case{"long_edge", {{"sides", "two-sided-long-edge"}}, {{kDuplexing, 2}}},
        Case{"quality_draft_normal", {{"print-quality", 3}}, {{"cupsPrintQuality", "Draft"}}},
        Case{"quality_as_text_is_dropped", {{"print-quality", "5"}}, {}},
        Case{"quality_outside_map", {{"print-quality", 7}}, {}},
        Case{"copies_pass", {{"copies", 4}}, {{kCopies, 4}}},
        Case{"copies_below_one_dropped", {{"copies", -1}}, {}},
        Case{"copies_zero_dropped", {{"copies", 0}}, {}},
        Case{"copies_beyond_range_to_top", {{"copies", 2147483647}}, {{kCopies, 9999}}},
        Case{"media_keywords", {{"media-source", "by-pass-tray"}, {"media-type", "photographic-glossy"}},
             {{"InputSlot", "by-pass-tray"}, {"MediaType", "photographic-glossy"}}},
        Case{"collated", {{"multiple-document-handling", "separate-documents-collated-copies"}}, {{kCollate, true}}},
        Case{"uncollated", {{"multiple-document-handling", "separate-documents-uncollated-copies"}}, {{kCollate, false}}},
        Case{"other_handling_dropped", {{"multiple-document-handling", "single-document"}}, {}},
        Case{"colour_modes",
             {{"print-color-mode", "process-monochrome"}}, {{"ColorModel", "Gray"}}},
        Case{"colour_auto", {{"print-color-mode", "auto"}}, {{"ColorModel", "RGB"}}},
        Case{"colour_unknown", {{"print-color-mode", "bi-level"}}, {}},
        Case{"preset_name_stays", {{"preset-name", "Photo"}}, {{"preset-name", "Photo"}}},
        Case{"case_differs_dropped", {{"Copies", 2}, {"SIDES", "one-sided"}}, {}},
        Case{"unknown_dropped", {{"orientation-requested", 4}, {"media-col", QVariantMap{{"media-color", "blue"}}}}, {}},
        Case{"media_col_tray_and_type",
             {{"media-col", QVariantMap{{"media-source", "photo"}, {"media-type", "photographic-glossy"},
                                        {"media-size", QVariantMap{{"x-dimension", 10160}, {"y-dimension", 15240}}}}}},
             {{"InputSlot", "Photo"}, {"MediaType", "PhotographicGlossy"}}},
        Case{"plain_media_source_beats_media_col",
             {{"media-source", "main"}, {"media-col", QVariantMap{{"media-source", "photo"}, {"media-type", "labels"}}}},
             {{"InputSlot", "main"}, {"MediaType", "Labels"}}},
        Case{"media_col_not_a_collection", {{"media-col", "photo"}}, {}},
        Case{"staple_and_fold", {{"finishings", QVariantList{4, 93}}},
             {{"StapleLocation", "SingleAuto"}, {"FoldType", "Half"}, {kSelection, 2}}},
        Case{"none_only_selection", {{"finishings", 3}}, {{kSelection, 2}}},
        Case{"later_staple_wins", {{"finishings", QVariantList{20, 28}}},
             {{"StapleLocation", "DualPortrait"}, {kSelection, 2}}},
        Case{"bind_without_keyword", {{"finishings", 52}}, {{kSelection, 2}}},
        Case{"bind_landscape", {{"finishings", 51}}, {{"StapleLocation", "BindLandscape"}, {kSelection, 2}}},
        Case{"range_ends",
             {{"finishings", QVariantList{70, 89, 101, 35}}},
             {{"PunchMedia", "MultipleRevLandscape"}, {"FoldType", "EngineeringZ"},
              {"StapleLocation", "TripleRevLandscape"}, {kSelection, 2}}},
        Case{"generic_values", {{"finishings", QVariantList{5, 10}}},
             {{"PunchMedia", "SingleAuto"}, {"FoldType", "Auto"}, {kSelection, 2}}},
        Case{"outside_groups_and_texts", {{"finishings", QVariantList{36, 69, 102, "4"}}}, {{kSelection, 2}}},
        Case{"output_bin_face_up", {{"output-bin", "face-up"}}, {{"OutputBin", "FaceUp"}}},
        Case{"output_bin_stacker", {{"output-bin", "stacker-1"}}, {{"OutputBin", "Stacker1"}}},
        Case{"output_bin_top", {{"output-bin", "top"}}, {{"OutputBin", "Top"}}},
        Case{"output_bin_hyphens", {{"output-bin", "-a--b-"}}, {{"OutputBin", "AB"}}},
        Case{"output_bin_trailing", {{"output-bin", "a-b-"}}, {{"OutputBin", "AB"}}},
        Case{"output_bin_empty", {{"output-bin", ""}}, {{"OutputBin", ""}}},
        Case{"output_bin_non_ascii", {{"output-bin", QString::fromUtf8("bac-sup\u00e9rieur")}}, {}},
        Case{"output_bin_not_text", {{"output-bin", 3}}, {}},
        Case{"output_bin_long", {{"output-bin", QString(100, QLatin1Char('x'))}},
             {{"OutputBin", QString(QLatin1Char('X')) + QString(79, QLatin1Char('x'))}}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(IPPPresetTableLoad, IsFilledBeforeFirstUseAndGivesNothingForNonDictionaries)
{
    // Filled by the library's static initializer, before this test's first call.
    EXPECT_STREQ(kJWIPPPresetAttributeTable[0].ippName, "copies");
    // Looking at the last entry as well as the first shows that the table is filled to its end and
    // that the count matches it.
    EXPECT_STREQ(kJWIPPPresetAttributeTable[kJWIPPPresetAttributeCount - 1].ippName, "sides");
    // A list is not searched for dictionaries inside it: copies is present one level down and
    // still gives nothing.
    EXPECT_TRUE(JWPresetObject::uiSettingsFromIPPPresets(QVariantList{QVariantMap{{"copies", 2}}}).isEmpty());
    EXPECT_TRUE(JWPresetObject::uiSettingsFromIPPPresets(QString("copies")).isEmpty());
    EXPECT_TRUE(JWPresetObject::uiSettingsFromIPPPresets(QVariant()).isEmpty());
}

TEST(IPPPresetTableLoad, TheMediaColSizeIsInPointsAndOnlyForOnePaper)
{
    // Wraps the two dimensions in the nesting a printer sends. They are variants, so that a test
    // can pass a range in place of a number.
    const auto col = [](const QVariant &x, const QVariant &y) {
        return QVariantMap{{"media-col", QVariantMap{{"media-size", QVariantMap{{"x-dimension", x}, {"y-dimension", y}}}}}};
    };
    double w = 0, h = 0;
    // Dimensions come in hundredths of a millimetre, 2540 to the inch: 10160 / 2540 x 72 = 288
    // points and 15240 / 2540 x 72 = 432 points.
    ASSERT_TRUE(JWIPPPresetMediaSize(col(10160, 15240), &w, &h));
    EXPECT_DOUBLE_EQ(w, 288.0);
    EXPECT_DOUBLE_EQ(h, 432.0);
    // A range describes many papers, so no single size can be taken from it, even though the other
    // dimension is a plain number.
    const QVariantMap range{{"lower-bound", 10160}, {"upper-bound", 30480}};
    EXPECT_FALSE(JWIPPPresetMediaSize(col(range, 15240), &w, &h));
    // Zero is a number but not a paper width, so it is refused like a missing size.
    EXPECT_FALSE(JWIPPPresetMediaSize(col(0, 15240), &w, &h));
    EXPECT_FALSE(JWIPPPresetMediaSize(QVariantMap{{"media-col", QVariantMap{{"media-source", "photo"}}}}, &w, &h));
}
