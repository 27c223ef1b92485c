// The save accessory for PDF files: filling it (author and title preferences, keywords from the
// document's tags), the "PDF_AUX_DICTIONARY" it stores with the security dialog's values, the
// document tags, and keyword completion from the tags already used.
#include "PDFDestTestEnv.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPDFFile.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"
#include "presets_pdf/JWKeywordSource.h"
#include "presets_pdf/JWSavePDFAccessoryController.h"

#include <QCheckBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>

namespace {
const auto *kEnv = fendrel::test::pdfEnv();

// Replaces the real keyword source with a list the test controls, and counts how often it is asked
// so that caching can be observed.
class FixedKeywords : public JWKeywordSource {
public:
    using JWKeywordSource::JWKeywordSource;
    QStringList keywords;
    // Goes up once per allKeywords() call, whatever the list holds.
    int reads = 0;
    QStringList allKeywords() override
    {
        ++reads;
        return keywords;
    }
    // Deliberately does nothing, so used keywords neither change the fixed list nor reach a store.
    void noteKeywordsUsed(const QStringList &) override {}
};

// Every test starts without stored author and title preferences and without remembered tags, since
// all three outlive a single accessory and would change what the fields are filled with.
class SaveAccessoryTest : public ::testing::Test {
protected:
    // Called again by the loop over password rows, which needs an accessory and a security dialog
    // with nothing left from the row before.
    void SetUp() override
    {
        FendrelBundle();
        RXBSetPrintingPref(kJWPDFAuthorPref, QVariant());
        RXBSetPrintingPref(kJWPDFTitlePref, QVariant());
        // The used tags are kept in a file; removing it makes an exact comparison of the list
        // possible later on.
        QFile::remove(JWUsedTagsKeywordSource::storePath());
        info = HXPrintInfo::create();
        accessory = std::make_unique<JWSavePDFAccessoryController>();
        ASSERT_NE(accessory->view(), nullptr);
    }
    // Returns the dictionary as stored in the print settings. Without a stored value the result is
    // an empty map, so a comparison fails cleanly instead of reading something undefined.
    QVariantMap storedAux() const
    {
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), kJWPDFAuxDictionaryKey, &v);
        return v.toMap();
    }
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWSavePDFAccessoryController> accessory;
};

TEST_F(SaveAccessoryTest, TitleAndAuthorAreRememberedBetweenSaves)
{
    const QString fullName = JWSavePDFAccessoryController::userFullName();
    // Set before the accessory is filled, because filling is what joins the tags with ", " into
    // the keywords field.
    info->setDavrelTagNames({"Taxes", "2024"});
    accessory->populateAccessoryViewWithName("Report", info);
    EXPECT_EQ(accessory->titleField()->text(), "Report");
    EXPECT_EQ(accessory->authorField()->text(), fullName);
    EXPECT_EQ(accessory->keywordsField()->text(), "Taxes, 2024");

    // An empty title and a new author are remembered.
    accessory->titleField()->clear();
    // setText() leaves the cursor at the end, so the typed letters are appended: the field now
    // holds the full name followed by " Jr.".
    QTest::keyClicks(accessory->authorField(), " Jr.");
    accessory->saveValuesToPrintSettings();
    // The title preference has two distinct states. A valid empty string means the user wants no
    // title; an invalid value means nothing is remembered and the document name is used.
    EXPECT_EQ(RXBCopyStringPrintingPref(kJWPDFTitlePref), QVariant(QString("")));
    EXPECT_EQ(RXBCopyStringPrintingPref(kJWPDFAuthorPref).toString(), fullName + " Jr.");
    accessory->populateAccessoryViewWithName("Next", info);
    // The remembered empty title wins over the name "Next" passed to the call.
    EXPECT_EQ(accessory->titleField()->text(), "");
    EXPECT_EQ(accessory->authorField()->text(), fullName + " Jr.");

    // A title again drops the preference; the full name is stored once and dropped when read.
    accessory->titleField()->setText("Next");
    accessory->authorField()->setText(fullName);
    accessory->saveValuesToPrintSettings();
    EXPECT_FALSE(RXBCopyStringPrintingPref(kJWPDFTitlePref).isValid());
    // Saving stores the author even when it equals the full name. The next filling notices the
    // match and removes the preference, while the field still shows the same name because that is
    // the default.
    EXPECT_EQ(RXBCopyStringPrintingPref(kJWPDFAuthorPref).toString(), fullName);
    accessory->populateAccessoryViewWithName("Again", info);
    EXPECT_FALSE(RXBCopyStringPrintingPref(kJWPDFAuthorPref).isValid());
    EXPECT_EQ(accessory->titleField()->text(), "Again");
    EXPECT_EQ(accessory->authorField()->text(), fullName);
}

// Runs the whole path for each row: tick boxes and enter passwords in the security dialog, confirm
// with doOK(), save the accessory, then compare the complete stored dictionary.
TEST_F(SaveAccessoryTest, AuxiliaryDictionaryCarriesInformationPasswordsAndPermissions)
{
    // With a user password alone, the owner password takes the same value and both permissions
    // stay true. With an owner password alone, no user password key is stored. Ticking "print"
    // turns into an allows-printing value of false, so the checkbox and the stored permission are
    // opposites.
    const struct {
        const char *what;
        bool open, copy, print;
        QString user, owner;
        QVariantMap security; // besides author, title and subject
    } rows[] = {
        {"no passwords", false, false, false, {}, {}, {}},
        {"user password alone", true, false, false, "u-pass", {},
         {{kJWPDFContextKeyLengthKey, 128}, {kJWPDFContextUserPasswordKey, "u-pass"}, {kJWPDFContextOwnerPasswordKey, "u-pass"},
          {kJWPDFContextAllowsPrintingKey, true}, {kJWPDFContextAllowsCopyingKey, true}}},
        {"owner password, printing restricted", false, false, true, {}, "o-pass",
         {{kJWPDFContextKeyLengthKey, 128}, {kJWPDFContextOwnerPasswordKey, "o-pass"},
          {kJWPDFContextAllowsPrintingKey, false}, {kJWPDFContextAllowsCopyingKey, true}}},
        {"both, copying restricted", true, true, false, "u-pass", "o-pass",
         {{kJWPDFContextKeyLengthKey, 128}, {kJWPDFContextUserPasswordKey, "u-pass"}, {kJWPDFContextOwnerPasswordKey, "o-pass"},
          {kJWPDFContextAllowsPrintingKey, true}, {kJWPDFContextAllowsCopyingKey, false}}},
    };
    for (const auto &r : rows) {
        SetUp();
        accessory->populateAccessoryViewWithName("Doc", info);
        accessory->subjectField()->setText("Quarterly");
        JWPDFSecurityWindowController *sec = accessory->securityWindowController();
        sec->restrictOpenDoc()->setChecked(r.open);
        sec->restrictCopyCheckbox()->setChecked(r.copy);
        sec->restrictPrintCheckbox()->setChecked(r.print);
        // The boxes were set in code and not clicked, so the two toggles are run by hand. They
        // come before the texts because switching a pair off empties its fields.
        sec->togglesUserPasswordEntry();
        sec->toggleOwnerPasswordEntry();
        // Both fields of a pair get the same text; a differing pair would make doOK() refuse.
        for (QLineEdit *f : {sec->userPasswordTextField(), sec->userVerifyPassword()})
            f->setText(r.user);
        for (QLineEdit *f : {sec->ownerPasswordTextField(), sec->ownerVerifyPassword()})
            f->setText(r.owner);
        // The accessory reads the values the dialog remembered, not its fields, so this has to
        // happen before saving.
        sec->doOK();
        accessory->saveValuesToPrintSettings();
        QVariantMap expected = r.security;
        expected.insert(kJWPDFContextAuthorKey, accessory->authorField()->text());
        expected.insert(kJWPDFContextTitleKey, "Doc");
        expected.insert(kJWPDFContextSubjectKey, "Quarterly");
        // Comparing the whole map also catches extra keys: the row without passwords must hold
        // neither a key length nor any permission.
        EXPECT_EQ(storedAux(), expected) << r.what;
    }
}

TEST_F(SaveAccessoryTest, KeywordsBecomeDocumentTags)
{
    // Splits at commas and trims each part, but keeps the gap between two adjacent commas, so four
    // parts come out and not three.
    EXPECT_EQ(JWSavePDFAccessoryController::stripDocumentTags("a, b,,c "), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(JWSavePDFAccessoryController::stripDocumentTags(""), QStringList{""});
    EXPECT_TRUE(JWSavePDFAccessoryController::stripDocumentTags(QString()).isEmpty());

    accessory->populateAccessoryViewWithName("Doc", info);
    // The tab and the blank before the comma are trimmed away, giving three tags that are later
    // joined again as "Taxes, 2024, Home".
    accessory->keywordsField()->setText("Taxes,\t2024 , Home");
    accessory->saveValuesToPrintSettings();
    QStringList tags;
    JWSessionCopyDocumentTags(info->JWPrintSession(), &tags);
    EXPECT_EQ(tags, (QStringList{"Taxes", "2024", "Home"}));
    // The saved file carries them: they travel with the job's PDF information, which the
    // writer reads without the session.
    EXPECT_EQ(storedAux().value(kJWPDFContextKeywordsKey).toString(), "Taxes, 2024, Home");
    EXPECT_EQ(JWPDFFileOptionsFromAuxDictionary(storedAux(), {}).keywords, "Taxes, 2024, Home");
    // The used tags are what the next accessory completes from.
    JWUsedTagsKeywordSource source;
    // A newly made source finds the tags, so saving wrote them to the store and did not merely
    // keep them in memory.
    EXPECT_EQ(source.allKeywords(), (QStringList{"Taxes", "2024", "Home"}));
}

TEST_F(SaveAccessoryTest, CompletionsKeepTheUsersLetters)
{
    // Set by the factory when the accessory asks for its source. The pointer owns nothing; the
    // object is created with the parent it is given.
    FixedKeywords *fixed = nullptr;
    JWSetKeywordSourceFactory([&](QObject *parent) {
        fixed = new FixedKeywords(parent);
        fixed->keywords = {"Work", "world", "Alpha"};
        return fixed;
    });
    // The accessory from SetUp was built before the factory was installed, so a second one is
    // needed to get the fixed list.
    auto withFixed = std::make_unique<JWSavePDFAccessoryController>();
    ASSERT_NE(withFixed->view(), nullptr);
    // The factory captures a local variable by reference and must not outlive this test, nor serve
    // accessories built later.
    JWSetKeywordSourceFactory({});
    JWTaggingController *tagging = withFixed->taggingController();
    // Matching ignores case, but the result starts with the letters as typed: "wo" plus the "rk"
    // of "Work" gives "work". "Alpha" does not begin with "wo" and is left out.
    EXPECT_EQ(tagging->tokenFieldCompletionsForSubstring("wo"), (QStringList{"work", "world"}));
    // Leading blanks are skipped for the match and put back in front of the result, so accepting a
    // completion does not alter what was typed.
    EXPECT_EQ(tagging->tokenFieldCompletionsForSubstring(" wo"), (QStringList{" work", " world"}));
    EXPECT_TRUE(tagging->tokenFieldCompletionsForSubstring("   ").isEmpty());
    EXPECT_EQ(fixed->reads, 1) << "the keyword list is read once and cached";
    // The signal only makes the cached list stale; the second read happens with the next request
    // for completions.
    emit fixed->keywordsChanged();
    tagging->tokenFieldCompletionsForSubstring("a");
    EXPECT_EQ(fixed->reads, 2);

    EXPECT_EQ(JWTaggingController::tokenFieldRepresentedObjectForEditingString(" \tx y\t "), "x y");
    // Text of blanks only is reduced to nothing and so gets the plain style instead of a token's
    // rounded one.
    EXPECT_EQ(JWTaggingController::tokenFieldStyleForRepresentedObject(
                  JWTaggingController::tokenFieldRepresentedObjectForEditingString("   ")),
              JWTaggingController::PlainTextTokenStyle);
    EXPECT_EQ(JWTaggingController::tokenFieldStyleForRepresentedObject("x"), JWTaggingController::RoundedTokenStyle);

    // Typing into the real field offers the completions of the last token only.
    QLineEdit *field = withFixed->keywordsField();
    field->show();
    QTest::keyClicks(field, "Alpha, wo");
    auto *model = qobject_cast<QStringListModel *>(tagging->completer()->model());
    ASSERT_NE(model, nullptr);
    // A completer on a line edit replaces the whole text when an entry is chosen, so each entry
    // has to repeat the tokens in front: "Alpha, " plus "work".
    EXPECT_EQ(model->stringList(), (QStringList{"Alpha, work", "Alpha, world"}));
}

} // namespace
