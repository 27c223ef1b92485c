// The keyword rules of the media and finishing panes in both spellings the printing system uses:
// the IPP keyword and the PPD keyword the scheduler writes for it.
#include "panes/JWChoiceKeywords.h"
#include "panes/JWQualityController.h"

#include <gtest/gtest.h>

// Tables of keywords in IPP and PPD spelling are run through the matching, photo media and naming
// rules. Each row holds its input and the expected answer, and the keyword is printed on failure,
// so a new case needs just a new row.
TEST(ChoiceKeywords, MatchAndPhotoRules)
{
    struct Row {
        const char *a, *b;
        bool matches;
    } matches[] = {
        {"auto", "Auto", true},           {"by-pass-tray", "ByPassTray", true}, {"tray-2", "Tray2", true},
        {"envelope", "ENVELOPE", true},   {"cd-dvd", "CdDvd", true},            {"staple-top-left", "StapleTopLeft", true},
        {"main", "Main2", false},         {"labels", "label", false},
    };
    for (const Row &r : matches)
        EXPECT_EQ(JWChoiceKeywords::matches(QString::fromLatin1(r.a), QString::fromLatin1(r.b)), r.matches) << r.a << " " << r.b;
    // Two null names are equal as strings but must not count as a match.
    EXPECT_FALSE(JWChoiceKeywords::matches(QString(), QString()));

    // In these rows "photo" counts just together with "glossy", in either order; "photographic"
    // alone is not photo media.
    struct Photo {
        const char *media;
        bool photo;
    } photos[] = {
        {"photographic-glossy", true}, {"PhotographicGlossy", true}, {"glossy-photo", true}, {"GlossyPhoto", true},
        {"photographic", false},       {"Photo", false},             {"stationery", false}, {"Envelope", false},
    };
    for (const Photo &p : photos)
        EXPECT_EQ(JWQualityController::isPhotoMedia(QString::fromLatin1(p.media)), p.photo) << p.media;
}

TEST(ChoiceKeywords, RegistryNamesInBothSpellings)
{
    // Words split at hyphens, at capitals and before a number: "Stacker2" and "stacker-1" both get
    // a space before the digit.
    const struct {
        const char *keyword, *name;
    } rows[] = {
        {"face-down", "Face Down"}, {"FaceDown", "Face Down"},       {"stacker-1", "Stacker 1"},
        {"Stacker2", "Stacker 2"},  {"large-capacity", "Large Capacity"}, {"LargeCapacity", "Large Capacity"},
        {"tray-10", "Tray 10"},     {"top", "Top"},                  {"my-mailbox", "My Mailbox"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(JWChoiceKeywords::registryName(QString::fromLatin1(r.keyword)), QString::fromLatin1(r.name)) << r.keyword;
}
