// The shared helpers: the system's bundle, localized text in English and German, integer
// formatting by locale, pane summaries, the alert helper and the root test.
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXBundle.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The expected separator is spelled out here rather than asked of the helpers, so a wrong lookup
// cannot agree with itself.
const QString kSeparator = QStringLiteral(" \u2022 ");

// The default locale belongs to the whole process, and the cases change it freely. TearDown puts
// the C locale back even after a fatal failure, so cases such as the summaries can rely on
// untranslated text.
class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override { fendrel::test::ensureApp(); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(HelpersTest, FendrelBundleIsTheLibrarysOwnAndKept)
{
    HXBundle *b = FendrelBundle();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bundleIdentifier(), "com.zelto.printing.private.Fendrel");
    // Compares pointers, so a second call must return the same object and not an equal copy.
    EXPECT_EQ(FendrelBundle(), b);
    EXPECT_EQ(HXBundle::bundleWithIdentifier("com.zelto.printing.private.Fendrel"), b);
    for (const char *name : {"ui/JWPrintPanelSpacer", "ui/JWPrintPanelSpacerThin", "ui/JWPrintPanelSeparatorLine"})
        EXPECT_FALSE(b->pathForResource(name, "ui").isEmpty()) << name;
}

TEST_F(HelpersTest, LocalizedStringsInEnglishAndGerman)
{
    // The key doubles as the fallback text. Austrian German finds the German entries, while
    // French, and a key without an entry, return the key unchanged.
    const struct {
        const char *locale;
        const char *key;
        const char *expected;
    } rows[] = {
        {"C", "Copies", "Copies"},
        {"en_US", "Cancel", "Cancel"},
        {"de_DE", "Copies", "Kopien"},
        {"de_DE", "Cancel", "Abbrechen"},
        {"de_AT", "Paper Size", "Papierformat"},
        {"de_DE", " \u2022 ", " \u2022 "},
        {"de_DE", "A text no table has", "A text no table has"},
        {"fr_FR", "Copies", "Copies"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QString("%1 %2").arg(row.locale, row.key).toStdString());
        // The locale changes between rows within one process, so a lookup must follow the current
        // default and not one remembered from an earlier call.
        QLocale::setDefault(QLocale(row.locale));
        EXPECT_EQ(jwGetLocalizedString(QString::fromUtf8(row.key)), QString::fromUtf8(row.expected));
        EXPECT_EQ(jwGetLocalizedStringFromBundle(FendrelBundle(), QString::fromUtf8(row.key), {}),
                  QString::fromUtf8(row.expected));
    }
    QLocale::setDefault(QLocale("de_DE"));
    // German stays set on purpose: "Copies" would become "Kopien" if the lookup fell back to the
    // usual table, so the English text shows that it did not.
    EXPECT_EQ(jwGetLocalizedString("Copies", "NoSuchTable"), "Copies");
    EXPECT_EQ(jwGetLocalizedStringFromBundle(nullptr, "Copies", {}), "Copies");
    jwLogLocalization("Plain", "Normalpapier"); // a hook that must accept anything
}

TEST_F(HelpersTest, LocalizedIntegerHasNoGroupingInAnyLocale)
{
    // Ordinary German formatting would give 1.000.000, so the million rows catch grouping. The
    // largest 64-bit value checks that nothing is narrowed on the way.
    const struct {
        const char *locale;
        qint64 number;
        const char *expected;
    } rows[] = {
        {"C", 1000000, "1000000"},
        {"en_US", 1000000, "1000000"},
        {"de_DE", 1000000, "1000000"},
        {"fr_FR", 1234567, "1234567"},
        {"de_DE", -42, "-42"},
        {"C", 0, "0"},
        {"C", INT64_MAX, "9223372036854775807"},
        {"ar_EG", 1000, "\u0661\u0660\u0660\u0660"}, // the locale's own digits
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        QLocale::setDefault(QLocale(row.locale));
        EXPECT_EQ(LocalizedInteger(row.number), QString::fromUtf8(row.expected));
    }
}

TEST_F(HelpersTest, SummariesJoinPiecesWithTheSeparator)
{
    // Null and empty pieces differ. A null piece is skipped entirely, but an empty one still
    // brings its separator once the summary has text: "A" then "" ends in the separator. With ""
    // first the summary is still empty, so "B" follows without one.
    const struct {
        QList<QString> pieces; // a null QString is a nil piece
        QString expected;
    } rows[] = {
        {{"A", QString(), "B"}, "A" + kSeparator + "B"},
        {{"Two-Sided"}, "Two-Sided"},
        {{QString()}, ""},
        {{QString(), "A"}, "A"},
        {{"A", ""}, "A" + kSeparator},
        {{"", "B"}, "B"},
        {{"A", "B", "C"}, "A" + kSeparator + "B" + kSeparator + "C"},
    };
    for (const auto &row : rows) {
        QString summary;
        for (const QString &p : row.pieces)
            JWAppendToSummaryString(p, summary);
        EXPECT_EQ(summary, row.expected);
    }
}

TEST_F(HelpersTest, SummarySeparatorComesFromTheDefaultTable)
{
    // Point the bundle at tables of our own for a moment: the separator must be looked up.
    HXBundle *b = FendrelBundle();
    ASSERT_TRUE(b);
    // Both values are saved before the bundle is registered anew, as they are needed afterwards to
    // restore it for the other cases.
    const QString root = b->resourceRoot();
    const QVariantMap info = b->infoDictionary();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("ui/strings/de");
    QFile f(dir.filePath("ui/strings/de/Localizable.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString::fromUtf8(R"({" • ": " / "})").toUtf8());
    // Closing flushes the table to disk, so it is complete before a lookup can read it.
    f.close();
    HXBundle::registerBundle(b->bundleIdentifier(), dir.path(), info);
    QLocale::setDefault(QLocale("de_DE"));
    QString summary = "A4";
    JWAppendToSummaryString("Hochformat", summary);
    // Restored before the check and before the temporary directory is removed at the end of the
    // scope. The summary already held "A4", so the German table's " / " went in ahead of the new
    // piece.
    HXBundle::registerBundle(b->bundleIdentifier(), root, info);
    EXPECT_EQ(summary, "A4 / Hochformat");
}

TEST_F(HelpersTest, ShowAlertRunsASheetWithThePrinterIcon)
{
    QWidget window;
    // One scripted answer for each of the two alerts below.
    HXScriptedAlertResponder responder({HXAlertFirstButtonReturn, HXAlertFirstButtonReturn});
    int response = 0;
    ShowAlert(&window, "The printer is not available.", "Check the connection.", [&](int r) { response = r; });
    EXPECT_EQ(response, 0) << "returns before the sheet ends";
    // Details and callback are both optional: this alert has neither and must still be shown and
    // answered.
    ShowAlert(&window, "No details.", QString(), nullptr);
    // The answers arrive here, so the callback sets response during this call and not earlier.
    responder.flush();
    EXPECT_EQ(response, HXAlertFirstButtonReturn);
    // Fatal, because the records are indexed at 0 and 1 below.
    ASSERT_EQ(responder.count(), 2);
    const auto &first = responder.records().at(0);
    EXPECT_EQ(first.alert.messageText, "The printer is not available.");
    EXPECT_EQ(first.alert.informativeText, "Check the connection.");
    EXPECT_EQ(first.alert.iconName, "printer.filled.and.paper");
    EXPECT_TRUE(first.alert.buttons.isEmpty());
    EXPECT_EQ(first.mode, HXAlertPresenter::Mode::Sheet);
    EXPECT_EQ(first.window, &window);
    EXPECT_TRUE(responder.records().at(1).alert.informativeText.isEmpty());
}

TEST_F(HelpersTest, RunningAsRootAgreesWithId)
{
    QProcess id;
    id.start("id", {"-u"});
    ASSERT_TRUE(id.waitForFinished());
    // The id command prints the effective user number and a line break, hence the trim. The child
    // process inherits the user of the test, so the comparison holds whether or not the tests run
    // as root.
    const bool root = id.readAllStandardOutput().trimmed() == "0";
    EXPECT_EQ(RunningAsRoot(), root);
}

} // namespace
