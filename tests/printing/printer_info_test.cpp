// The parts of the driverless printer's information dictionary that need no printer: the
// .strings parser and the same-host rule that decides where a printer's strings may come from.
#include "platform/printing/JWPrinterPrivate.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>

namespace {

// One pass over a whole file covers both comment styles, spacing around the equals sign and each
// escape. The doubled backslashes matter: the parser itself receives a backslash followed by n, t,
// u or a quote, and has to decode it.
TEST(PrinterStrings, ParsesEntriesCommentsAndEscapes)
{
    const QVariantMap parsed = JWParseStringsFile(
        "/* header comment */\n"
        "\"media-type.stationery\" = \"Plain Paper\";\n"
        "// a line comment\n"
        "\"job-preset.Photo\"=\"Photo \\\"Glossy\\\"\";\n"
        "\"multi\" = \"one\\ntwo\\ttab \\\\ back\";\n"
        "\"unicode\" = \"caf\\u00e9 \xc3\xa9t\xc3\xa9\";\n"
        "\"no-semicolon\" = \"kept\"\n"
        "\"last\" = \"also kept\";\n");
    EXPECT_EQ(parsed.value(QStringLiteral("media-type.stationery")).toString(), QStringLiteral("Plain Paper"));
    EXPECT_EQ(parsed.value(QStringLiteral("job-preset.Photo")).toString(), QStringLiteral("Photo \"Glossy\""));
    EXPECT_EQ(parsed.value(QStringLiteral("multi")).toString(), QStringLiteral("one\ntwo\ttab \\ back"));
    EXPECT_EQ(parsed.value(QStringLiteral("unicode")).toString(), QString::fromUtf8("caf\xc3\xa9 \xc3\xa9t\xc3\xa9"));
    // A missing semicolon before the next key is tolerated: this entry is kept and so is the one
    // after it.
    EXPECT_EQ(parsed.value(QStringLiteral("no-semicolon")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(parsed.value(QStringLiteral("last")).toString(), QStringLiteral("also kept"));
}

// Parsing keeps what came before the bad spot and drops the rest. With garbage between "a" and "b"
// the result has 1 entry, since the parser does not resynchronise on "b".
TEST(PrinterStrings, StopsAtTheFirstMalformedEntry)
{
    struct Case {
        const char *text;
        int entries;
    };
    const Case cases[] = {
        {"", 0},
        {"\"a\" = \"1\"; garbage \"b\" = \"2\";", 1},
        {"\"a\" = \"1\"; \"b\" = ", 1},
        {"\"a\" = \"unterminated", 0},
        {"\"a\" \"1\";", 0},
        {"/* never closed", 0},
        {"\"bad\" = \"\\uZZZZ\";", 0},
        {"\xff\xfe\x00\x01", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JWParseStringsFile(QByteArray(c.text)).size(), c.entries);
    }
}

TEST(PrinterStrings, SameHostCountsLoopbackAsOneHost)
{
    struct Case {
        const char *a, *b;
        bool same;
    };
    const Case cases[] = {
        {"localhost", "127.0.0.1", true},
        {"127.0.0.1", "::1", true},
        {"[::1]", "localhost", true},
        {"127.0.0.2", "localhost", true},
        {"Printer.Example", "printer.example", true},
        {"192.168.1.20", "192.168.1.20", true},
        {"printer.example", "localhost", false},
        {"192.168.1.20", "127.0.0.1", false},
        {"evil.example", "printer.example", false},
        {"localhost.evil.example", "localhost", false},
        {"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(jwprinter::sameHost(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same);
    }
}

// Non-ASCII letters are allowed, while whitespace, slash, hash, question mark and double quote are
// refused. The length limit is pinned on both sides: 127 characters pass, 128 fail.
TEST(PrinterNames, QueueNamesTheSchedulerAccepts)
{
    struct Case {
        QString name;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("fendrel_mono"), true},
        {QString::fromUtf8("B\xc3\xbcro-Drucker"), true},
        {QString(), false},
        {QStringLiteral(" "), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a#b"), false},
        {QStringLiteral("a?b"), false},
        {QStringLiteral("a\"b"), false},
        {QStringLiteral("a\nb"), false},
        {QString(127, u'x'), true},
        {QString(128, u'x'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(jwprinter::isValidQueueName(c.name), c.valid);
    }
}

TEST(PrinterWithoutScheduler, EveryCallFailsSoftly)
{
    // Before any other libcups use in this process: a scheduler that is not there.
    QTemporaryDir home;
    setenv("CUPS_SERVER", "/nonexistent/fendrel/cups.sock", 1);
    // libcups also looks for per-user and system-wide client settings, so both locations point at
    // an empty directory to keep the machine's own configuration out of the result.
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("CUPS_SERVERROOT", home.path().toLocal8Bit().constData(), 1);
    // Either variable can name a default printer without a scheduler, which would break the empty
    // default name expected below.
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    QList<JWPrinter> list;
    EXPECT_EQ(JWServerCreatePrinterList(nullptr, &list), kJWServerErr);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_mono")), nullptr);
    EXPECT_EQ(ZNWQueueResume(QStringLiteral("fendrel_mono")), kJWServerErr);
    EXPECT_TRUE(ZNWCopyDefaultPrinterName().isEmpty());
    // The generic printer needs no scheduler.
    JWPrinter generic = nullptr;
    // Fatal on failure, because the remaining checks all use this handle.
    ASSERT_EQ(JWCreateGenericPrinter(&generic), kJWNoErr);
    EXPECT_NE(JWPrinterGetPPD(generic), nullptr);
    QByteArray icon;
    EXPECT_EQ(JWPrinterGetIconData(generic, &icon), kJWNoErr);
    EXPECT_TRUE(icon.startsWith("\x89PNG"));
    // The generic printer is refused as a bad parameter, not reported as a server error like the
    // calls above.
    EXPECT_EQ(JWPrinterSetDefault(generic), kJWParamErr);
    JWRelease(generic);
}

} // namespace
