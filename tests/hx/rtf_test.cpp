// Attributed strings and their RTF form: round trips through our writer, documents written by
// another program (pandoc fixtures), other writers' conventions, and damaged or hostile input.
#include "platform/hx/HXAttributedString.h"
#include "platform/hx/HXRTF.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

// Readable failures: gtest finds these by argument-dependent lookup.
void PrintTo(const HXTextAttributes &a, std::ostream *os)
{
    *os << "'" << a.fontFamily.toStdString() << "' " << a.pointSize << "pt" << (a.bold ? " bold" : "")
        << (a.italic ? " italic" : "")
        << (a.foreground.isValid() ? " " + a.foreground.name().toStdString() : std::string(" auto"));
}

// Prints a run as [start+length attributes], for example [2+2 'Helvetica' 12pt bold auto]. The
// inner call picks the overload for attributes, so a change of format there shows up here too.
void PrintTo(const HXAttributeRun &r, std::ostream *os)
{
    *os << "[" << r.start << "+" << r.length << " ";
    PrintTo(r.attributes, os);
    *os << "]";
}

namespace {

// A stretch of text with one set of attributes. Lists of these describe a whole document, both as
// input and as expected result.
struct Piece {
    QString text;
    HXTextAttributes attributes;
};

// Joins the pieces through append, which merges neighbours with equal attributes and drops empty
// text. Expected values built here therefore have the same run boundaries as a string that was
// read or edited, and == can compare them.
HXAttributedString build(const QList<Piece> &pieces)
{
    HXAttributedString s;
    for (const Piece &p : pieces)
        s.append(p.text, p.attributes);
    return s;
}

// An empty family, a size of 0 and an invalid colour each mean "not set", so attrs({}, 0) equals
// default attributes. Tests pass these to say that a document gave no value.
HXTextAttributes attrs(QString family, double size, bool bold = false, bool italic = false,
                       QColor color = {})
{
    return {std::move(family), size, bold, italic, color};
}

std::string describe(const HXAttributedString &s)
{
    QString out = s.string().toHtmlEscaped() + " |";
    for (const HXAttributeRun &r : s.runs()) {
        // Each arg call fills the lowest numbered marker still left, so the calls have to stay in
        // the order %1 to %7.
        const HXTextAttributes &a = r.attributes;
        out += QStringLiteral(" [%1+%2 '%3' %4pt%5%6 %7]")
                   .arg(r.start)
                   .arg(r.length)
                   .arg(a.fontFamily)
                   .arg(a.pointSize)
                   .arg(a.bold ? " b" : "")
                   .arg(a.italic ? " i" : "")
                   .arg(a.foreground.isValid() ? a.foreground.name() : QStringLiteral("auto"));
    }
    return out.toStdString();
}

// The attributes of the first occurrence of needle, which must exist and be uniform.
HXTextAttributes attributesOf(const HXAttributedString &s, const QString &needle)
{
    // indexOf answers -1 for a missing needle. EXPECT only records the failure, so the function
    // has to leave by itself: mid clips a negative start, and mid(-1, n) would give the first n-1
    // characters and a second, misleading failure.
    const qsizetype at = s.string().indexOf(needle);
    EXPECT_GE(at, 0) << needle.toStdString() << " missing from " << describe(s);
    if (at < 0)
        return {};
    // Cutting the needle out first makes uniformity easy to check: whatever the runs around it, a
    // uniform needle leaves exactly one run.
    const HXAttributedString part = s.mid(int(at), int(needle.size()));
    EXPECT_EQ(part.runs().size(), 1) << needle.toStdString() << ": " << describe(part);
    // value(0) gives default attributes when there is no run, where operator[] would be out of
    // range. If the needle spans several runs, the test has already failed and the first run is
    // returned.
    return part.runs().value(0).attributes;
}

// Reads a fixture by its path in the source tree, so the working directory of the test run does
// not matter. If the file can't be opened the failure is recorded and the result is empty, which
// the reader then rejects with ok set to false.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(FENDREL_SOURCE_DIR "/tests/fixtures/rtf/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair

// ---- the value type ------------------------------------------------------------------------

TEST(HXAttributedString, RunsStayNormalisedUnderEdits)
{
    const HXTextAttributes bold = attrs("Helvetica", 12, true);
    HXAttributedString s(QStringLiteral("abcdef"));
    s.append(QString(), bold); // nothing to add: no empty run
    // Setting two characters from index 2 splits the single run of six into 0+2, 2+2 and 4+2.
    // Index 3 is then the last bold character and index 4 the first plain one.
    s.setAttributes(bold, 2, 2);
    ASSERT_EQ(s.runs().size(), 3);
    EXPECT_EQ(s.runs()[1], (HXAttributeRun{2, 2, bold}));
    EXPECT_EQ(s.attributesAt(3), bold);
    EXPECT_EQ(s.attributesAt(4), HXTextAttributes{});
    // An index past the end answers default attributes instead of failing.
    EXPECT_EQ(s.attributesAt(99), HXTextAttributes{});

    s.setAttributes({}, 2, 2); // back to plain: neighbours merge again
    EXPECT_EQ(s, HXAttributedString(QStringLiteral("abcdef")));

    s.setAttributes(bold, -5, 1000); // clipped to the text
    EXPECT_EQ(s, HXAttributedString(QStringLiteral("abcdef"), bold));
    // Start plus length exceeds INT_MAX here, so the end of the range can't be worked out by plain
    // int addition. The range begins after the text and must change nothing.
    s.setAttributes({}, INT_MAX - 1, INT_MAX);
    EXPECT_EQ(s, HXAttributedString(QStringLiteral("abcdef"), bold));

    // Text with the attributes of the last run lengthens that run, 0+6 becoming 0+8, and adds no
    // second one.
    s.append(QStringLiteral("gh"), bold);
    EXPECT_EQ(s.runs().size(), 1);
    // Without a length, mid reaches to the end of the text.
    EXPECT_EQ(s.mid(6), HXAttributedString(QStringLiteral("gh"), bold));
    // The range covers -3 and -2 only and so misses the text. The next one covers -1 to 1, of
    // which 0 and 1 exist, and gives "ab".
    EXPECT_TRUE(s.mid(-3, 2).isEmpty());
    EXPECT_EQ(s.mid(-1, 3), HXAttributedString(QStringLiteral("ab"), bold));
}

TEST(HXAttributedString, FromRunsToleratesGapsOverlapsAndStrayRanges)
{
    const HXTextAttributes red = attrs({}, 0, false, false, Qt::red);
    const HXTextAttributes big = attrs({}, 30);
    // Later ranges win over earlier ones, and replace the attributes as a whole: characters 3 and
    // 4 become big and lose the red. The range at 8 is cut from 50 characters to the 2 that exist,
    // and the one at -9 ends before the text and vanishes.
    const HXAttributedString s = HXAttributedString::fromRuns(
        QStringLiteral("0123456789"), {{1, 4, red}, {3, 4, big}, {8, 50, red}, {-9, 3, big}});
    // Characters 0 and 7 are covered by no range and get default runs, so the runs cover the text
    // from end to end without a gap.
    const QList<HXAttributeRun> expected = {
        {0, 1, {}}, {1, 2, red}, {3, 4, big}, {7, 1, {}}, {8, 2, red}};
    EXPECT_EQ(s.runs(), expected) << describe(s);
}

TEST(HXAttributedString, EqualityComparesTextAndEveryAttribute)
{
    // Equality must not depend on how the text was put together: "a" and "b" with the same
    // attributes equal one "ab". The unequal strings each differ in one respect: the size of a
    // run, a letter, or italics.
    const HXAttributedString base = build({{"ab", attrs("Times", 12)}, {"cd", attrs("Times", 14)}});
    EXPECT_EQ(base, build({{"a", attrs("Times", 12)}, {"b", attrs("Times", 12)},
                           {"cd", attrs("Times", 14)}}));
    EXPECT_NE(base, build({{"abcd", attrs("Times", 12)}}));
    EXPECT_NE(base, build({{"ab", attrs("Times", 12)}, {"ce", attrs("Times", 14)}}));
    EXPECT_NE(base, build({{"ab", attrs("Times", 12, false, true)}, {"cd", attrs("Times", 14)}}));
    // The same colour from another colour model is the same attribute; no colour is not black.
    EXPECT_EQ(attrs({}, 0, false, false, QColor::fromHsv(0, 255, 255)),
              attrs({}, 0, false, false, QColor(255, 0, 0)));
    EXPECT_NE(attrs({}, 0, false, false, Qt::black), attrs({}, 0));
}

TEST(HXAttributedString, FormatRangesCarryTheAttributesBothWays)
{
    // The three pieces cover the cases that matter for the conversion: everything but a colour
    // set, only style and colour set, and nothing set.
    const HXAttributedString s = build({{"Top ", attrs("DejaVu Sans", 20, true)},
                                        {"secret", attrs({}, 0, false, true, QColor(0, 0, 200))},
                                        {" copy", {}}});
    const QList<QTextLayout::FormatRange> ranges = s.toFormatRanges();
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges[0].format.font().bold(), true);
    EXPECT_EQ(ranges[0].format.fontPointSize(), 20);
    EXPECT_EQ(ranges[1].format.foreground().color(), QColor(0, 0, 200));
    // An unset size must leave the property out. Writing 0 would override the size of the font the
    // text is laid out with.
    EXPECT_FALSE(ranges[2].format.hasProperty(QTextFormat::FontPointSize));
    // Format ranges carry positions but no characters, so the text is handed over separately.
    // Getting the same string back shows that unset values survive as unset.
    EXPECT_EQ(HXAttributedString::fromFormatRanges(s.string(), ranges), s);

    // The base font supplies what the attributes leave open: the first run brings its own family
    // and 20 points, the last has no size and takes the 9 points of the base.
    QFont base(QStringLiteral("Serif"), 9);
    const QFont f = s.runs()[0].attributes.font(base);
    EXPECT_EQ(f.families().value(0), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.pointSizeF(), 20);
    EXPECT_EQ(s.runs()[2].attributes.font(base).pointSizeF(), 9);
}

// ---- writing and reading back ----------------------------------------------------------------

struct RoundTripCase {
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores,
    // and must be unique within its list.
    const char *name;
    QList<Piece> pieces;
};

// Without this overload gtest would print the parameter as raw bytes.
void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

class RTFRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The comparison covers text and runs, so each case has to consist of things RTF can express
// exactly, such as sizes in whole or half points.
TEST_P(RTFRoundTrip, ReadsBackWhatWasWritten)
{
    const HXAttributedString original = build(GetParam().pieces);
    const QByteArray rtf = HXRTF::write(original);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << rtf.constData();
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // the comparison with 0x80.
    for (char c : rtf)
        ASSERT_TRUE(uchar(c) < 0x80) << "RTF is 7-bit: " << rtf.constData();
    // Starts as false so that the check below passes only if the reader sets it.
    bool ok = false;
    const HXAttributedString back = HXRTF::read(rtf, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, original) << "wrote:\n" << rtf.constData() << "\nread: " << describe(back);
}

// TextThatLooksLikeParameters guards the blank that ends a control word. A size of 12 is written
// as \fs24, and if "12 pt" followed it directly the reader would see \fs2412; "-3" and the 5 after
// an escaped letter are there for the same reason. For " leading blank" the writer needs a blank
// of its own, since the reader takes the first one as the end of the word. OddFontNames puts
// semicolons, braces and backslashes, which are syntax in a font table, into family names.
INSTANTIATE_TEST_SUITE_P(
    Texts, RTFRoundTrip,
    testing::Values(
        RoundTripCase{"Empty", {}},
        RoundTripCase{"PlainAscii", {{"DRAFT - do not copy (v2.1) ~ 100% ;-)", {}}}},
        RoundTripCase{"Accents", {{QString::fromUtf8("Café Zürich · Æsir € ‰ Ÿ œ ß"), attrs("Times", 12)}}},
        RoundTripCase{"CjkAndEmoji", {{QString::fromUtf8("機密 비밀 секрет ") + kEmoji + "!", attrs("Noto Sans CJK JP", 40)}}},
        RoundTripCase{"EscapesAndBreaks", {{"a\\b {c} \\par}{ x;y\nline two\tTab", {}},
                                           {QString(QChar(0x2028)) + "after line separator", attrs({}, 0, true)}}},
        RoundTripCase{"TextThatLooksLikeParameters",
                      {{"12 pt", attrs({}, 12)}, {"-3 and 7", attrs({}, 10.5, true)},
                       {QString::fromUtf8("é5"), attrs({}, 10.5)}, {" leading blank", attrs({}, 11)}}},
        RoundTripCase{"SeveralRuns",
                      {{"CONFIDENTIAL", attrs("Helvetica", 48, true, false, QColor(200, 0, 0))},
                       {" draft ", attrs("Helvetica", 24)},
                       {"copy", attrs("Courier New", 24, false, true, QColor(0, 0, 255))},
                       {" both", attrs("Georgia", 7.5, true, true, QColor(0, 128, 0))},
                       {" red again", attrs("Helvetica", 24, false, false, QColor(200, 0, 0))},
                       {" plain", {}}}},
        RoundTripCase{"OddFontNames",
                      {{"x", attrs("Zapf;Dingbats {1}", 12)},
                       {"y", attrs(QString::fromUtf8("Ünïcode 明朝"), 12)},
                       {"z", attrs("Back\\slash", 12)}}}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

TEST(RTFWrite, UsesTheStandardControlWords)
{
    // The first piece sets every attribute, the second only a size, so the output shows both a
    // full and a sparse set of control words.
    const QByteArray rtf = HXRTF::write(build(
        {{QString::fromUtf8("é") + kEmoji + QChar(0x4E2D), attrs("Helvetica", 12, true, true, QColor(1, 2, 3))},
         {"\nx", attrs({}, 10.5)}}));
    for (const char *piece : {"{\\fonttbl{\\f0\\fnil\\fcharset0 Helvetica;}}",
                              "{\\colortbl;\\red1\\green2\\blue3;}", "\\f0\\fs24\\b\\i\\cf1 ",
                              "\\u233\\'e9", "\\u-10179?\\u-8704?", "\\u20013?", "{\\fs21 \\par\nx}"})
        EXPECT_TRUE(rtf.contains(piece)) << piece << " in\n" << rtf.constData();
}

// Text before writing and the different text expected after reading it back.
struct NormalisationCase {
    const char *name;
    HXAttributedString written;
    HXAttributedString expected;
};

// What RTF cannot carry is normalised on the way: line-end forms, controls, alpha, odd sizes.
TEST(RTFWrite, NormalisesWhatRtfCannotCarry)
{
    QColor translucent(10, 20, 30, 40);
    // CR LF must give one line break, not two. A size of 10.3 is 20.6 half points, rounded to 21
    // and read as 10.5. Sizes are limited to 1638, and a colour keeps its red, green and blue but
    // becomes opaque.
    const NormalisationCase cases[] = {
        {"CrLf", HXAttributedString("a\r\nb\rc" + QString(QChar(0x2029)) + "d"),
         HXAttributedString("a\nb\nc\nd")},
        {"Controls", HXAttributedString(QString("a") + QChar(1) + QChar(0x1B) + "b"),
         HXAttributedString("ab")},
        {"HalfPoints", HXAttributedString("s", attrs({}, 10.3)), HXAttributedString("s", attrs({}, 10.5))},
        {"GiantSize", HXAttributedString("s", attrs({}, 1e9)), HXAttributedString("s", attrs({}, 1638))},
        {"Alpha", HXAttributedString("s", attrs({}, 0, false, false, translucent)),
         HXAttributedString("s", attrs({}, 0, false, false, QColor(10, 20, 30)))},
    };
    for (const NormalisationCase &c : cases) {
        // Runs writer and reader together, so a case fixes the result of the pair and not which of
        // the two does the normalising.
        const HXAttributedString back = HXRTF::read(HXRTF::write(c.written));
        EXPECT_EQ(back, c.expected) << c.name << ": " << describe(back);
    }
}

// ---- documents from other writers -------------------------------------------------------------

TEST(RTFRead, PandocDocumentFromHtml)
{
    bool ok = false;
    const HXAttributedString s = HXRTF::read(fixture("pandoc-watermark.rtf"), &ok);
    ASSERT_TRUE(ok);
    // The end of each paragraph is read as a newline, the last one included, so the text ends with
    // one.
    EXPECT_EQ(s.string(), QString::fromUtf8("CONFIDENTIAL draft copy — Café Zürich {x} \\ back\n"
                                            "Second line: 日本語 and ")
                              + kEmoji + " both mono\n");
    // A size of 0 means that the result carries no size for this text, only a family and a style.
    EXPECT_EQ(attributesOf(s, "CONFIDENTIAL"), attrs("Helvetica", 0, true));
    // The blanks belong to the needle: they must lie in the plain run, outside the bold word
    // before and the italic word after it.
    EXPECT_EQ(attributesOf(s, QString::fromUtf8(" draft ")), attrs("Helvetica", 0));
    EXPECT_EQ(attributesOf(s, "copy"), attrs("Helvetica", 0, false, true));
    EXPECT_EQ(attributesOf(s, "both"), attrs("Helvetica", 0, true, true));
    EXPECT_EQ(attributesOf(s, "mono"), attrs("Courier", 0));
    EXPECT_EQ(attributesOf(s, kEmoji), attrs("Helvetica", 0));
}

TEST(RTFRead, PandocDocumentFromMarkdownSkipsFootnotesAndFieldInstructions)
{
    bool ok = false;
    const HXAttributedString s = HXRTF::read(fixture("pandoc-document.rtf"), &ok);
    ASSERT_TRUE(ok);
    // Bullets arrive as ordinary text, a bullet character and a tab. Of the link only its visible
    // words remain, and the footnote leaves no trace in the sentence.
    EXPECT_EQ(s.string(), QString::fromUtf8("Draft notice\n"
                                            "Do not copy — Entwurf für Ärzte, “quoted” and a link.\n"
                                            "•\tfirst item\n"
                                            "•\tsecond item\n"
                                            "Quoted text.\n"));
    // The needle includes the newline, so the paragraph break must carry the attributes of the
    // heading as well.
    EXPECT_EQ(attributesOf(s, "Draft notice\n"), attrs("Helvetica", 18, true));
    // Looks at the first character of the words only; unlike attributesOf it does not ask for a
    // single run.
    EXPECT_EQ(s.attributesAt(int(s.string().indexOf("not copy"))), attrs("Helvetica", 0, true));
    EXPECT_EQ(attributesOf(s, "Entwurf"), attrs("Helvetica", 0, false, true));
    EXPECT_EQ(attributesOf(s, QString::fromUtf8(" für Ärzte, “quoted” and a link.\n")),
              attrs("Helvetica", 0));
    // "item" occurs twice. The last one is italic and the first, checked next, is plain, so the
    // style must not leak from one list entry to the other.
    EXPECT_EQ(s.attributesAt(int(s.string().lastIndexOf("item"))), attrs("Helvetica", 0, false, true));
    EXPECT_EQ(s.attributesAt(int(s.string().indexOf("item"))), attrs("Helvetica", 0));
}

// An RTF document, the text it must give and, where formatting is the point, its runs.
struct ReadCase {
    const char *name;
    QByteArray rtf;
    QString text;
    QList<HXAttributeRun> runs; // empty: not checked
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class RTFReadConventions : public testing::TestWithParam<ReadCase> {};

// Each of these documents is well formed, so ok must be true. Runs are compared only if the case
// lists some, which lets cases about characters leave formatting aside.
TEST_P(RTFReadConventions, GivesTextAndAttributes)
{
    bool ok = false;
    const HXAttributedString s = HXRTF::read(GetParam().rtf, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.string(), GetParam().text) << describe(s);
    if (!GetParam().runs.isEmpty()) {
        EXPECT_EQ(s.runs(), GetParam().runs) << describe(s);
    }
}

// The colour that \green128 defines in the table of the GroupsRestoreAndPlainResets case.
const QColor kGreen(0, 128, 0);

INSTANTIATE_TEST_SUITE_P(
    Writers, RTFReadConventions,
    testing::Values(
        ReadCase{"HexEscapesInCodePage1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80\'96\'93ok\'94\'9f\'a0})",
                 QString::fromUtf8("café €–“ok”Ÿ\u00A0"), {}},
        ReadCase{"RawEightBitBytes", "{\\rtf1\\ansi caf\xe9}", QString::fromUtf8("café"), {}},
        ReadCase{"UnicodeWithSkipCounts",
                 R"({\rtf1\ansi{\uc2\u8364\'80\'80x}\u8364?y\u-10179?\u-8704?\uc0\u233 e})",
                 QString::fromUtf8("€x€y") + kEmoji + QString::fromUtf8("ée"), {}},
        ReadCase{"LoneSurrogatesAndControls", R"({\rtf1 a\u55357?b\u56832?c\u7?\u0?d})",
                 QString::fromUtf8("a\uFFFDb\uFFFDcd"), {}},
        ReadCase{"SkippedDestinations",
                 "{\\rtf1{\\*\\generator Riched20;}{\\info{\\title Secret}{\\author Me}}"
                 "{\\stylesheet{\\s0 Normal;}}{\\header Head}{\\*\\unknown{nested} text}"
                 "{\\pict\\pngblip\\bin6 \x01{}}\\\\}"
                 "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} visible}",
                 "link visible", {}},
        ReadCase{"ControlSymbolsAndSpecialWords",
                 "{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\\\emdash\\lquote x\\rquote\\tab y\\line z\\\nw\r\n}",
                 QString::fromUtf8("a\u00A0b\u00ADc\u2011d{}\\—‘x’\ty\u2028z\nw"), {}},
        ReadCase{"GroupsRestoreAndPlainResets",
                 R"({\rtf1{\fonttbl{\f0\froman Times;}{\f1\fmodern Courier;}}{\colortbl;\red0\green128\blue0;})"
                 R"(\f0\fs20 a{\b\i\f1\cf1\fs40 b}c\b d\b0 e\plain f})",
                 "abcdef",
                 {{0, 1, attrs("Times", 10)}, {1, 1, attrs("Courier", 20, true, true, kGreen)},
                  {2, 1, attrs("Times", 10)}, {3, 1, attrs("Times", 10, true)},
                  {4, 1, attrs("Times", 10)}, {5, 1, {}}}},
        ReadCase{"DefaultFontAndTablesWithoutGroups",
                 R"({\rtf1\deff1{\fonttbl\f0 Alpha;\f1\fcharset0 Beta}{\colortbl\red1\green2\blue3;;}x\cf0 y\cf1 z\cf9 w})",
                 "xyzw",
                 {{0, 1, attrs("Beta", 0)}, {1, 1, attrs("Beta", 0, false, false, QColor(1, 2, 3))},
                  {2, 2, attrs("Beta", 0)}}},
        ReadCase{"FontTableExtras",
                 R"({\rtf1{\fonttbl{\f3\fswiss\fcharset0{\*\panose 020b0604020202020204}Arial{\*\falt Helv};}}\f3 x})",
                 "x", {{0, 1, attrs("Arial", 0)}}},
        ReadCase{"LeadingBlanksAndByteOrderMark", "\xEF\xBB\xBF \r\n{\\rtf1 ok}", "ok", {}}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// Eight-bit text in other code pages: the document's \ansicpg and a font's \fcharset.
TEST(RTFRead, CodePagesOfDocumentAndFonts)
{
    struct Case {
        const char *encoding; // needed converter
        QByteArray rtf;
        QString text;
    };
    // The same bytes 8A E8 read as Šč in the font with \fcharset238 and as Šè in the one without a
    // charset, which falls back to the document's code page. In the Shift_JIS case each character
    // takes two escapes, 93 FA and 96 7B, so bytes have to be gathered before they are decoded.
    const Case cases[] = {
        {"windows-1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", QString::fromUtf8("Привет")},
        {"windows-1250", R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 Arial CE;}{\f1 Arial;}}\f0 \'8a\'e8{\f1 \'8a\'e8}})",
         QString::fromUtf8("ŠčŠè")},
        {"windows-1250", R"({\rtf1\ansi{\fonttbl{\f0\cpg1250 X;}}\f0 \'b9})", QString::fromUtf8("ą")},
        {"Shift_JIS", R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", QString::fromUtf8("日本")},
    };
    for (const Case &c : cases) {
        // Which converters Qt offers depends on its build and the system. A missing one counts as
        // a failure, not as a skipped case, and the loop goes on so that the other encodings are
        // still tested.
        if (!QStringDecoder(c.encoding).isValid()) {
            ADD_FAILURE() << "no converter for " << c.encoding << " on this machine";
            continue;
        }
        EXPECT_EQ(HXRTF::read(c.rtf).string(), c.text) << c.rtf.constData();
    }
    // A code page no converter knows still keeps ASCII and reads the rest as Latin-1.
    EXPECT_EQ(HXRTF::read(R"({\rtf1\ansi\ansicpg999999 ok \'e9})").string(), QString::fromUtf8("ok é"));
}

// ---- damaged and hostile input ----------------------------------------------------------------

TEST(RTFRead, BytesAConverterCannotReadSurviveWritingAndReadingAgain)
{
    // Shift_JIS has no character for F2 3D: its converter answers a control character.
    const QByteArray rtf = R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Gothic;}}\f0 a\'f2\'3db})";
    const HXAttributedString once = HXRTF::read(rtf);
    // The writer drops control characters, so one left in the text would be lost on the way out
    // and the second reading would differ from the first. Only newline and tab have control words
    // of their own here.
    for (QChar c : once.string())
        EXPECT_TRUE(c.unicode() >= 0x20 || c == u'\n' || c == u'\t') << "U+" << std::hex << int(c.unicode());
    EXPECT_EQ(HXRTF::read(HXRTF::write(once)).string(), once.string());
}

// What the reader gives, the writer writes so that the reader gives it again: the Unicode line
// and paragraph separators read as \line and \par do.
TEST(RTFRead, ReadingWhatWasWrittenGivesTheSameText)
{
    const struct {
        QByteArray rtf;
        QString text;
    } rows[] = {
        {R"({\rtf1\ansi a\u8233?b})", "a\nb"},
        {R"({\rtf1\ansi a\u8232?b})", "a" + QString(QChar(0x2028)) + "b"},
        {R"({\rtf1\ansi a\u8233?\u8232?b\par c\line d})",
         "a\n" + QString(QChar(0x2028)) + "b\nc" + QString(QChar(0x2028)) + "d"},
    };
    for (const auto &r : rows) {
        const HXAttributedString once = HXRTF::read(r.rtf);
        EXPECT_EQ(once.string(), r.text) << r.rtf.constData();
        // Compares with the first reading and not with the expected text, so a wrong first reading
        // and a lossy rewrite show up as separate failures.
        EXPECT_EQ(HXRTF::read(HXRTF::write(once)).string(), once.string()) << r.rtf.constData();
    }
}

TEST(RTFRead, RejectsWhatIsNotRtf)
{
    // Each input misses the opening "{\rtf" in its own way: nothing at all, plain text, a longer
    // control word that merely begins alike, a header cut short, text in front of it, no brace, or
    // zero bytes.
    for (const QByteArray &data : {QByteArray(), QByteArray("hello"), QByteArray("{\\rtfx1 a}"),
                                   QByteArray("{\\rt"), QByteArray("<html>{\\rtf1 a}"),
                                   QByteArray("\\rtf1 a}"), QByteArray(3, '\0')}) {
        // Starts as true, so the reader has to clear it itself.
        bool ok = true;
        EXPECT_TRUE(HXRTF::read(data, &ok).isEmpty()) << data.constData();
        EXPECT_FALSE(ok) << data.constData();
    }
}

TEST(RTFRead, DamagedDocumentsGiveWhatCouldBeRead)
{
    // 100000 open groups would exhaust the stack of a reader that recurses per group. The text
    // inside is given up, but " tail" must appear, so the closing braces have to be matched even
    // for groups too deep to be read.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}')
                            + " tail}";
    struct Case {
        const char *name;
        QByteArray rtf;
        HXAttributedString expected;
    };
    const Case cases[] = {
        {"TruncatedText", "{\\rtf1 abc", HXAttributedString("abc")},
        {"TruncatedInGroup", "{\\rtf1 {\\b bold", HXAttributedString("bold", attrs({}, 0, true))},
        {"TruncatedEscape", "{\\rtf1 a\\'e", HXAttributedString("a")},
        {"TruncatedWord", "{\\rtf1 a\\u12", HXAttributedString("a")},
        {"TrailingBackslash", "{\\rtf1 a\\", HXAttributedString("a")},
        {"BadHex", "{\\rtf1 a\\'zzb}", HXAttributedString("azzb")},
        {"ExtraClosingBraces", "{\\rtf1 a}}}b{\\b c}", HXAttributedString("a")},
        {"DeepNesting", deep, HXAttributedString(" tail")},
        {"UnclosedDeepNesting", "{\\rtf1 x" + QByteArray(200000, '{') + "y", HXAttributedString("x")},
        {"GiantNumbers",
         "{\\rtf1\\fs99999999999999999999 a\\fs-5 b\\cf2147483647\\f-2147483648\\ansicpg-3 c"
         "\\u99999999999 d\\uc99999999\\u233 ee\\ucN f\\b g}",
         build({{"a", attrs({}, 1638)}, {QString::fromUtf8("bc\uFFFDé"), {}}})},
        {"HugeBinaryLength", "{\\rtf1 a\\bin9999999999999 bcd}", HXAttributedString("a")},
        {"OverlongControlWord", "{\\rtf1 a\\" + QByteArray(100000, 'x') + "1 b}", HXAttributedString("ab")},
        {"StrayTableWordsInBody", "{\\rtf1\\red255 a\\fonttbl b;\\* c}", HXAttributedString("ab; c")},
    };
    for (const Case &c : cases) {
        bool ok = false;
        const HXAttributedString s = HXRTF::read(c.rtf, &ok);
        // A recognised header is enough for ok to be true; damage further on only shortens the
        // text.
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(s, c.expected) << c.name << ": " << describe(s);
    }
}

// Every prefix of real documents, and randomly damaged copies of them: never a crash, and never
// more text than input (work stays linear in the input).
TEST(RTFRead, SurvivesTruncationAndRandomDamage)
{
    // Two documents by another writer and one by ours, which adds a font name with a semicolon,
    // escaped braces and a colour table to what gets damaged.
    const QByteArray samples[] = {fixture("pandoc-watermark.rtf"), fixture("pandoc-document.rtf"),
                                  HXRTF::write(build({{QString::fromUtf8("Café ") + kEmoji, attrs("A;B", 9, true, false, Qt::red)},
                                                      {"{x}\n", attrs("C", 99, false, true)}}))};
    // Damaged documents are logged at debug level; thousands of them would drown the output.
    QLoggingCategory::setFilterRules(QStringLiteral("fendrel.printing.platform.debug=false"));
    // The fixed seed makes a failure repeatable. The standard defines the numbers of mt19937
    // exactly, and they are reduced with % because the results of the library's distributions may
    // differ between implementations.
    std::mt19937 random(20240601);
    // Mostly characters with a meaning in RTF, so that an edit tends to open or close groups,
    // change control words or alter numbers, plus two bytes beyond ASCII.
    const char alphabet[] = "{}\\';0123456789-u'bfs*\xe9\x80 ";
    for (const QByteArray &sample : samples) {
        // Runs from the empty prefix to the whole sample, both included.
        for (qsizetype n = 0; n <= sample.size(); ++n) {
            const QByteArray prefix = sample.left(n);
            // Compares UTF-16 units with bytes: no unit of the result may cost less than one byte
            // of input.
            EXPECT_LE(HXRTF::read(prefix).length(), prefix.size());
        }
        for (int round = 0; round < 2000; ++round) {
            QByteArray damaged = sample;
            // One to eight edits per copy, each made on the result of the one before.
            for (int k = int(random() % 8) + 1; k > 0; --k) {
                // The modulo needs a non-empty array. As at most seven removals can come before
                // the last edit, a sample of eight bytes or more is enough.
                const qsizetype at = qsizetype(random() % quint32(damaged.size()));
                // sizeof counts the terminating zero of the literal, so one is taken off to keep
                // it out of the choice.
                const char c = alphabet[random() % (sizeof alphabet - 1)];
                switch (random() % 3) {
                case 0: damaged[at] = c; break;
                case 1: damaged.insert(at, c); break;
                default: damaged.remove(at, 1); break;
                }
            }
            EXPECT_LE(HXRTF::read(damaged).length(), damaged.size()) << damaged.constData();
        }
    }
    // Filter rules hold for the whole process, so the ones set above must not stay in force for
    // later tests. Only EXPECT is used in between, which never leaves the function early.
    QLoggingCategory::setFilterRules(QString());
}

} // namespace
