// Print settings to job attributes, against the real PPDs of cups-filters.
#include "platform/printing/JWJobAttributes.h"
#include "platform/printing/JWPrintSettings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kCupsFilters = QStringLiteral("/usr/share/ppd/cupsfilters/");

struct PPDCloser {
    void operator()(ppd_file_t *p) const { ppdClose(p); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

PPD openPPD(const QString &path)
{
    return PPD(ppdOpenFile(QFile::encodeName(path).constData()));
}

// A cups-filters PPD with lines of a printer's own added, written into dir.
PPD extendedPPD(QTemporaryDir &dir, const char *base, const QByteArray &extra)
{
    QFile src(kCupsFilters + QLatin1String(base));
    if (!src.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray text = src.readAll() + extra;
    QFile out(dir.filePath(QStringLiteral("extended-") + QLatin1String(base)));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return nullptr;
    out.close();
    return openPPD(out.fileName());
}

// pxlmono.ppd as a PIN printer would extend it: a job password and a PIN option of its own.
PPD openPINPrinterPPD(QTemporaryDir &dir)
{
    return extendedPPD(dir, "pxlmono.ppd",
                       "*cupsJobPassword: \"1111\"\n"
                       "*cupsJobAccountId: True\n"
                       "*OpenUI *JobPIN/Secure Print PIN: PickOne\n"
                       "*DefaultJobPIN: None\n"
                       "*JobPIN None/None: \"\"\n"
                       "*CloseUI: *JobPIN\n"
                       "*CustomJobPIN True/PIN: \"\"\n"
                       "*ParamCustomJobPIN Code/Code: 1 passcode 4 8\n");
}

// pxlcolor.ppd as a driverless printer with a finisher describes itself: output bins, qualities,
// and the IPP finishings it takes (staple, punch, booklet maker).
PPD openFinisherPPD(QTemporaryDir &dir)
{
    return extendedPPD(dir, "pxlcolor.ppd",
                       "*OpenUI *OutputBin: PickOne\n*DefaultOutputBin: FaceDown\n*OutputBin FaceDown: \"\"\n"
                       "*OutputBin Stacker1: \"\"\n*CloseUI: *OutputBin\n"
                       "*OpenUI *cupsPrintQuality: PickOne\n*DefaultcupsPrintQuality: Normal\n*cupsPrintQuality Normal: \"\"\n"
                       "*cupsPrintQuality High: \"\"\n*CloseUI: *cupsPrintQuality\n"
                       "*OpenUI *StapleLocation: PickOne\n*DefaultStapleLocation: None\n*StapleLocation None: \"\"\n"
                       "*StapleLocation SinglePortrait: \"\"\n*CloseUI: *StapleLocation\n"
                       "*OpenUI *PunchMedia: PickOne\n*DefaultPunchMedia: None\n*PunchMedia None: \"\"\n"
                       "*PunchMedia DualPortrait: \"\"\n*CloseUI: *PunchMedia\n"
                       "*OpenUI *Booklet: Boolean\n*DefaultBooklet: False\n*Booklet False: \"\"\n*Booklet True: \"\"\n"
                       "*CloseUI: *Booklet\n"
                       "*cupsIPPFinishings 20/staple-top-left: \"*StapleLocation SinglePortrait\"\n"
                       "*cupsIPPFinishings 74/punch-dual-left: \"*PunchMedia DualPortrait\"\n"
                       "*cupsIPPFinishings 13/booklet-maker: \"*Booklet True\"\n");
}

const QString kCopies = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");
const QString kCollate = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
const QString kDuplexing = QStringLiteral("com.zelto.print.PrintSettings.JWDuplexing");
const QString kFirst = QStringLiteral("com.zelto.print.PrintSettings.JWFirstPage");
const QString kLast = QStringLiteral("com.zelto.print.PrintSettings.JWLastPage");

JWJobAttributes build(const QVariantMap &settings, ppd_file_t *ppd = nullptr, JWJobAttributeContext ctx = {})
{
    JWJobAttributes a;
    EXPECT_EQ(JWJobAttributesFromSettings(settings, ppd, ctx, &a), kJWNoErr);
    return a;
}

// Every message of the process while it lives, debug included.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("fendrel.*=true"));
        m_old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { s_lines.append(m); });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_old);
        QLoggingCategory::setFilterRules(QString());
    }
    QString all() const { return s_lines.join(u'\n'); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_old;
};

TEST(JobAttributes, TwoSidedModesGiveSidesAndTheMatchingPPDChoice)
{
    PPD color = openPPD(kCupsFilters + QStringLiteral("pxlcolor.ppd"));
    ASSERT_TRUE(color);
    struct Row {
        QVariant mode;
        QVariant duplexChoice; // the PPD value a ticket without a mode still carries
        const char *sides;
        const char *ppdChoice; // on pxlcolor.ppd; "" for none
    } rows[] = {
        {1, {}, "one-sided", "None"},
        {2, {}, "two-sided-long-edge", "DuplexNoTumble"},
        {3, QStringLiteral("DuplexNoTumble"), "two-sided-short-edge", "DuplexTumble"}, // the mode wins
        {4, {}, "one-sided", "None"},                        // no tumble choice on this printer
        {{}, QStringLiteral("DuplexTumble"), "two-sided-short-edge", "DuplexTumble"},
        {7, {}, "", ""},                                     // not a mode
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.sides);
        QVariantMap s;
        if (r.mode.isValid())
            s[kDuplexing] = r.mode;
        if (r.duplexChoice.isValid())
            s[QStringLiteral("Duplex")] = r.duplexChoice;
        const JWJobAttributes withPPD = build(s, color.get());
        EXPECT_EQ(withPPD.value("sides"), QByteArray(r.sides));
        EXPECT_EQ(withPPD.value("Duplex"), QByteArray(r.ppdChoice));
        const JWJobAttributes driverless = build(s);
        EXPECT_EQ(driverless.value("sides"), QByteArray(r.sides));
        EXPECT_FALSE(driverless.contains("Duplex"));
    }
}

TEST(JobAttributes, PageRangesComeFromFirstAndLastPageOrTheRangeList)
{
    struct Row {
        const char *name;
        QVariantMap settings;
        QList<JWJobPageRange> contextRanges;
        const char *expected; // "" for no page-ranges at all
    } rows[] = {
        {"first and last", {{kFirst, 5}, {kLast, 7}}, {}, "5-7"},
        {"from a page to the end", {{kFirst, 3}, {kLast, 0x7fffffff}}, {}, "3-2147483647"},
        {"the whole document", {{kFirst, 1}, {kLast, 0x7fffffff}}, {}, ""},
        {"last before first", {{kFirst, 9}, {kLast, 2}}, {}, ""},
        {"ranges of the print info win", {{kFirst, 1}, {kLast, 0x7fffffff}}, {{7, 9}, {1, 2}, {2, 4}}, "1-4,7-9"},
        {"range list as text", {{QStringLiteral("com.zelto.print.PrintSettings.JWPageRange"), QStringLiteral("8-9, 2,3-4")}}, {}, "2-4,8-9"},
        {"range list as pairs", {{QStringLiteral("com.zelto.print.PrintSettings.JWPageRange"), QVariantList{QVariantList{4, 6}, QVariantList{0, -3}}}}, {}, "4-6"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        JWJobAttributeContext ctx;
        ctx.pageRanges = r.contextRanges;
        const JWJobAttributes a = build(r.settings, nullptr, ctx);
        EXPECT_EQ(a.value("page-ranges"), QByteArray(r.expected));
        EXPECT_EQ(a.contains("page-ranges"), *r.expected != 0);
    }
}

TEST(JobAttributes, CopiesCollationColourQualityAndLayout)
{
    PPD color = openPPD(kCupsFilters + QStringLiteral("pxlcolor.ppd"));
    PPD mono = openPPD(kCupsFilters + QStringLiteral("pxlmono.ppd"));
    ASSERT_TRUE(color && mono);
    struct Row {
        const char *name;
        QVariantMap settings;
        ppd_file_t *ppd;
        QList<QPair<QByteArray, QByteArray>> expected; // value "" means absent
    } rows[] = {
        {"uncollated copies", {{kCopies, 3}, {kCollate, false}}, nullptr,
         {{"copies", "3"}, {"multiple-document-handling", "separate-documents-uncollated-copies"}}},
        {"one copy needs no collation", {{kCopies, 1}, {kCollate, false}}, nullptr,
         {{"copies", "1"}, {"multiple-document-handling", ""}}},
        {"no copies at all", {{kCopies, 0}}, nullptr, {{"copies", ""}}},
        {"grey on a colour PPD", {{QStringLiteral("ColorModel"), QStringLiteral("Gray")}}, color.get(),
         {{"print-color-mode", "monochrome"}, {"ColorModel", "Gray"}}},
        {"grey on a monochrome PPD", {{QStringLiteral("ColorModel"), QStringLiteral("Gray")}}, mono.get(),
         {{"print-color-mode", "monochrome"}, {"ColorModel", ""}}},
        {"wide-gamut colour", {{QStringLiteral("ColorModel"), QStringLiteral("P3E")}}, nullptr, {{"print-color-mode", "color"}}},
        {"best quality", {{QStringLiteral("cupsPrintQuality"), QStringLiteral("Best")}}, nullptr, {{"print-quality", "5"}}},
        {"four up, top to bottom, double border",
         {{QStringLiteral("com.zelto.print.PrintSettings.JWLayoutRows"), 2},
          {QStringLiteral("com.zelto.print.PrintSettings.JWLayoutColumns"), 2},
          {QStringLiteral("com.zelto.print.PrintSettings.JWLayoutDirection"), 5},
          {QStringLiteral("com.zelto.print.PrintSettings.JWBorderType"), 2}},
         nullptr, {{"number-up", "4"}, {"number-up-layout", "tblr"}, {"page-border", "double"}}},
        {"three up cannot be printed",
         {{QStringLiteral("com.zelto.print.PrintSettings.JWLayoutRows"), 3}}, nullptr, {{"number-up", ""}}},
        {"booklet", {{QStringLiteral("BookletType"), 1}, {QStringLiteral("com.zelto.print.PrintSettings.JWLayoutColumns"), 2}},
         nullptr, {{"booklet", "on"}, {"number-up", ""}}},
        {"landscape, odd sheets, reversed, mirrored, scaled to fit",
         {{QStringLiteral("com.zelto.print.PageFormat.JWOrientation"), 2}, {QStringLiteral("page-set"), QStringLiteral("odd")},
          {QStringLiteral("OutputOrder"), QStringLiteral("Reverse")}, {QStringLiteral("mirror"), QStringLiteral("True")},
          {QStringLiteral("com.zelto.print.PageToPaperMappingType"), 2}},
         nullptr,
         {{"orientation-requested", "4"}, {"page-set", "odd"}, {"outputorder", "reverse"}, {"mirror", "true"},
          {"print-scaling", "fit"}}},
        {"printer's finishing options",
         {{QStringLiteral("JWFinishingOptionSelection"), 2}, {QStringLiteral("StapleLocation"), QStringLiteral("DualPortrait")},
          {QStringLiteral("FoldType"), QStringLiteral("Half")}, {QStringLiteral("PunchMedia"), QStringLiteral("None")}},
         nullptr, {{"finishings", "28,93"}, {"StapleLocation", "DualPortrait"}}},
        {"no finishing chosen",
         {{QStringLiteral("JWFinishingOptionSelection"), 0}, {QStringLiteral("StapleLocation"), QStringLiteral("DualPortrait")}},
         nullptr, {{"finishings", ""}, {"StapleLocation", ""}}},
        {"no finishing chosen, finishings given by name",
         {{QStringLiteral("JWFinishingOptionSelection"), 0}, {QStringLiteral("finishings"), 20}}, nullptr, {{"finishings", ""}}},
        {"a template chosen, finishings given by name",
         {{QStringLiteral("JWFinishingOptionSelection"), 1}, {QStringLiteral("finishings"), 20},
          {QStringLiteral("StapleLocation"), QStringLiteral("DualPortrait")}},
         nullptr, {{"finishings", ""}, {"StapleLocation", ""}}},
        {"output bin", {{QStringLiteral("OutputBin"), QStringLiteral("Stacker1")}}, nullptr,
         {{"output-bin", "stacker-1"}, {"OutputBin", "Stacker1"}}},
        {"hold until evening", {{QStringLiteral("job-hold-until"), QStringLiteral("evening")}}, nullptr,
         {{"job-hold-until", "evening"}}},
        {"hold until a malformed time", {{QStringLiteral("job-hold-until"), QStringLiteral("25:00")}}, nullptr,
         {{"job-hold-until", ""}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const JWJobAttributes a = build(r.settings, r.ppd);
        for (const auto &[name, value] : r.expected) {
            EXPECT_EQ(a.value(name), value) << name.constData();
            EXPECT_EQ(a.contains(name), !value.isEmpty()) << name.constData();
        }
    }
}

TEST(JobAttributes, MediaIsThePPDNameOnPPDQueuesAndThePWGNameElsewhere)
{
    PPD color = openPPD(kCupsFilters + QStringLiteral("pxlcolor.ppd"));
    ASSERT_TRUE(color);
    const QVariantMap byMapping{{QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), QStringLiteral("A4")}};
    EXPECT_EQ(build(byMapping, color.get()).value("media"), "A4");
    EXPECT_EQ(build(byMapping).value("media"), "iso_a4_210x297mm");

    const QVariantMap byPaper{{QStringLiteral("com.zelto.print.subTicket.paper_info_ticket"),
                               QVariantMap{{QStringLiteral("com.zelto.print.PaperInfo.ppd.JWPaperName"), QStringLiteral("Legal")}}}};
    EXPECT_EQ(build(byPaper, color.get()).value("media"), "Legal");
    EXPECT_EQ(build(byPaper).value("media"), "na_legal_8.5x14in");

    // A page size the PPD does not list is still understood by its PWG name; junk is not sent.
    const QVariantMap foreign{{QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), QStringLiteral("A5")}};
    EXPECT_EQ(build(foreign, color.get()).value("media"), "A5");
    const QVariantMap junk{{QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), QStringLiteral("A4,copies=99")}};
    EXPECT_FALSE(build(junk, color.get()).contains("media"));
    EXPECT_FALSE(build(junk).contains("media"));
}

// A size of the user's own goes as it is where the printer's range takes it, turned (short edge
// first) where only that fits, and as it is where neither does (the printer's answer then tells).
TEST(JobAttributes, ACustomSizeWiderThanThePrinterTakesGoesInTurned)
{
    PPD custom = openPPD(QStringLiteral(FENDREL_SOURCE_DIR "/tests/fixtures/ppd/fendrel-custom-size.ppd")); // 72-612 by 72-1008 pt
    ASSERT_TRUE(custom);
    ASSERT_TRUE(custom->variable_sizes);
    const struct {
        const char *given, *sent;
    } cases[] = {
        {"Custom.283x842", "Custom.283x842"}, // fits as it is
        {"Custom.842x283", "Custom.283x842"}, // a 297 x 100 mm card: fed short edge first
        {"Custom.700x700", "Custom.700x700"}, // fits neither way
        {"Custom.1100x500", "Custom.1100x500"},
        {"Custom.800x60", "Custom.800x60"},   // turned, 60 pt is narrower than the least width
    };
    for (const auto &c : cases) {
        const QVariantMap settings{{QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), QString::fromLatin1(c.given)}};
        EXPECT_EQ(build(settings, custom.get()).value("media"), c.sent) << c.given;
    }
}

TEST(JobAttributes, OnlyJobOptionsOfThePPDWithTheirOwnChoicesPassThrough)
{
    PPD color = openPPD(kCupsFilters + QStringLiteral("pxlcolor.ppd"));
    ASSERT_TRUE(color);
    const QVariantMap s{
        {QStringLiteral("InputSlot"), QStringLiteral("Upper")},          // a choice of the PPD
        {QStringLiteral("Resolution"), QStringLiteral("9600dpi")},       // not one of its choices
        {QStringLiteral("OptionDuplex"), QStringLiteral("True")},        // installed options are the queue's
        {QStringLiteral("MediaType"), QStringLiteral("Plain")},          // not an option of this PPD
        {QStringLiteral("PDF_AUX_DICTIONARY"), QVariantMap{{QStringLiteral("kDVPDFContextUserPassword"), QStringLiteral("pw")}}},
        {QStringLiteral("faxTo"), QStringLiteral("Ann")},
    };
    const JWJobAttributes a = build(s, color.get());
    EXPECT_EQ(a.value("InputSlot"), "Upper");
    for (const char *absent : {"Resolution", "OptionDuplex", "MediaType", "PDF_AUX_DICTIONARY", "faxTo"})
        EXPECT_FALSE(a.contains(absent)) << absent;

    // Without the PPD only the common keywords go, and only with keyword-shaped values.
    const JWJobAttributes b = build({{QStringLiteral("MediaType"), QStringLiteral("Plain")},
                                     {QStringLiteral("InputSlot"), QStringLiteral("Upper tray\n")},
                                     {QStringLiteral("faxTo"), QStringLiteral("Ann")}});
    EXPECT_EQ(b.value("MediaType"), "Plain");
    EXPECT_FALSE(b.contains("InputSlot"));
    EXPECT_FALSE(b.contains("faxTo"));
}

TEST(JobAttributes, PINGoesOnlyToAPrinterThatTakesOneAndNeverIntoTheLog)
{
    QTemporaryDir dir;
    PPD pinPPD = openPINPrinterPPD(dir);
    PPD plain = openPPD(kCupsFilters + QStringLiteral("pxlmono.ppd"));
    ASSERT_TRUE(pinPPD && plain);
    const QString pin = QStringLiteral("48151623");
    const QString account = QStringLiteral("ACCT-99-7731");
    const QVariantMap s{{QStringLiteral("job-password"), pin},
                        {QStringLiteral("job-password-encryption"), QStringLiteral("none")},
                        {QStringLiteral("job-account-id"), account},
                        {QStringLiteral("JobPIN"), QStringLiteral("Custom.2718")},
                        {kCopies, 2}};
    LogCapture log;

    const JWJobAttributes taken = build(s, pinPPD.get());
    EXPECT_EQ(taken.value("job-password"), pin.toUtf8());
    EXPECT_EQ(taken.value("job-password-encryption"), "none");
    EXPECT_EQ(taken.value("job-account-id"), account.toUtf8());
    EXPECT_EQ(taken.value("JobPIN"), "Custom.2718");
    const QString described = taken.description();
    EXPECT_FALSE(described.contains(pin));
    EXPECT_FALSE(described.contains(QStringLiteral("2718")));
    EXPECT_FALSE(described.contains(account));
    EXPECT_TRUE(described.contains(QStringLiteral("copies=2")));

    const JWJobAttributes withheld = build(s, plain.get());
    EXPECT_FALSE(withheld.contains("job-password"));
    EXPECT_FALSE(withheld.contains("job-account-id"));
    EXPECT_EQ(withheld.value("copies"), "2");

    // Switched off by the user: not sent even where it could be.
    QVariantMap off = s;
    off[QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalPIN")] = false;
    EXPECT_FALSE(build(off, pinPPD.get()).contains("job-password"));

    // A PIN the printer takes but that would cross the network in the clear stops the job.
    JWJobAttributeContext remote;
    remote.secretsAllowed = false;
    JWJobAttributes refused;
    EXPECT_EQ(JWJobAttributesFromSettings(s, pinPPD.get(), remote, &refused), kJWParamErr);

    EXPECT_FALSE(log.all().isEmpty()); // the debug lines were on
    EXPECT_FALSE(log.all().contains(pin));
    EXPECT_FALSE(log.all().contains(QStringLiteral("2718")));
    EXPECT_FALSE(log.all().contains(account));
}

TEST(JobAttributes, UnknownKeysAreNamedInTheDebugLogWithoutTheirValues)
{
    LogCapture log;
    build({{QStringLiteral("com.zelto.print.DialogDismissedBy"), QStringLiteral("Print-secret-title")}});
    EXPECT_TRUE(log.all().contains(QStringLiteral("not a job option: com.zelto.print.DialogDismissedBy")));
    EXPECT_FALSE(log.all().contains(QStringLiteral("Print-secret-title")));
}

TEST(JobAttributes, CupsEncodingKeepsEveryValueWhole)
{
    // Values that the option encoder would split or unquote reach the request exactly as given.
    JWJobAttributeContext ctx;
    ctx.destinationAcceptsAccountID = true;
    ctx.jobName = QStringLiteral("Q3 \"final\", v2\\draft\n");
    const JWJobAttributes a = build({{QStringLiteral("job-account-id"), QStringLiteral("dept,42 'x'")},
                                     {kFirst, 2}, {kLast, 4}},
                                    nullptr, ctx);
    EXPECT_EQ(a.value("job-name"), "Q3 \"final\", v2\\draft");

    cups_option_t *options = nullptr;
    const int n = a.toCupsOptions(&options);
    ipp_t *request = ippNew();
    cupsEncodeOptions2(request, n, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, n, options, IPP_TAG_JOB);
    cupsFreeOptions(n, options);

    ipp_attribute_t *account = ippFindAttribute(request, "job-account-id", IPP_TAG_ZERO);
    ASSERT_TRUE(account);
    EXPECT_EQ(ippGetCount(account), 1);
    EXPECT_STREQ(ippGetString(account, 0, nullptr), "dept,42 'x'");
    ipp_attribute_t *name = ippFindAttribute(request, "job-name", IPP_TAG_ZERO);
    ASSERT_TRUE(name);
    EXPECT_STREQ(ippGetString(name, 0, nullptr), "Q3 \"final\", v2\\draft");
    ipp_attribute_t *ranges = ippFindAttribute(request, "page-ranges", IPP_TAG_RANGE);
    ASSERT_TRUE(ranges);
    int upper = 0;
    EXPECT_EQ(ippGetRange(ranges, 0, &upper), 2);
    EXPECT_EQ(upper, 4);
    ippDelete(request);
}

TEST(JobAttributes, APrintSettingsTicketGivesTheJobItsValues)
{
    JWPrintSettings settings = nullptr;
    ASSERT_EQ(JWPrintSettingsCreate(&settings), kJWNoErr);
    JWSetCopies(settings, 4, false);
    JWSetCollate(settings, false, false);
    JWSetDuplex(settings, kJWDuplexTumble, false);
    JWSetFirstPage(settings, 2, false);
    JWSetLastPage(settings, kJWPrintSettingsLastPageAll, false);
    JWPrintSettingsSetJobName(settings, QStringLiteral("Minutes"));
    JWPrintSettingsSetValue(settings, QStringLiteral("ColorModel"), QStringLiteral("Gray"), false);
    JWJobAttributes a;
    ASSERT_EQ(JWJobAttributesFromPrintSettings(settings, nullptr, {}, &a), kJWNoErr);
    JWRelease(settings);
    EXPECT_EQ(a.value("copies"), "4");
    EXPECT_EQ(a.value("multiple-document-handling"), "separate-documents-uncollated-copies");
    EXPECT_EQ(a.value("sides"), "two-sided-short-edge");
    EXPECT_EQ(a.value("page-ranges"), "2-2147483647");
    EXPECT_EQ(a.value("job-name"), "Minutes");
    EXPECT_EQ(a.value("print-color-mode"), "monochrome");
}

TEST(JobAttributes, OutputBinKeywords)
{
    const QList<QPair<QString, QByteArray>> rows = {
        {QStringLiteral("FaceUp"), "face-up"}, {QStringLiteral("Stacker1"), "stacker-1"},
        {QStringLiteral("Top"), "top"},        {QStringLiteral("face-down"), "face-down"},
        {QStringLiteral("Bad Bin"), ""},       {QString(), ""},
    };
    for (const auto &[ppd, ipp] : rows)
        EXPECT_EQ(JWOutputBinIPPKeyword(ppd), ipp) << qPrintable(ppd);
}

// Choices made for one printer and still in the settings after a switch: the job for another
// printer carries only what that printer's PPD lists, so that it is never refused for them.
TEST(JobAttributes, OnlyWhatTheDestinationListsIsSent)
{
    QTemporaryDir dir;
    PPD finisher = openFinisherPPD(dir);
    PPD plain = openPPD(kCupsFilters + QStringLiteral("pxlmono.ppd")); // monochrome, no finisher, no bins
    ASSERT_TRUE(finisher && plain);
    const QVariantMap chosen{
        {QStringLiteral("JWFinishingOptionSelection"), 2},
        {QStringLiteral("StapleLocation"), QStringLiteral("SinglePortrait")},
        {QStringLiteral("PunchMedia"), QStringLiteral("DualPortrait")},
        {QStringLiteral("FoldType"), QStringLiteral("Half")}, // a fold this finisher does not have
        {QStringLiteral("OutputBin"), QStringLiteral("Stacker1")},
        {QStringLiteral("ColorModel"), QStringLiteral("RGB")},
        {QStringLiteral("cupsPrintQuality"), QStringLiteral("High")},
    };
    struct Row {
        const char *name;
        ppd_file_t *ppd;
        QList<QPair<QByteArray, QByteArray>> expected; // "" means absent
    } rows[] = {
        {"the finisher", finisher.get(),
         {{"finishings", "20,74"}, {"output-bin", "stacker-1"}, {"print-color-mode", "color"}, {"print-quality", "5"}}},
        {"a monochrome printer without finisher or bins", plain.get(),
         {{"finishings", ""}, {"output-bin", ""}, {"OutputBin", ""}, {"StapleLocation", ""}, {"print-color-mode", ""}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const JWJobAttributes a = build(chosen, r.ppd);
        for (const auto &[name, value] : r.expected)
            EXPECT_EQ(a.value(name), value) << name.constData();
    }
    // Finishings and bins given by name (a printer's preset) are checked the same way.
    const QVariantMap byName{{QStringLiteral("finishings"), QVariantList{20, 93}}, {QStringLiteral("output-bin"), QStringLiteral("stacker-1")},
                             {QStringLiteral("print-color-mode"), QStringLiteral("color")}};
    EXPECT_EQ(build(byName, finisher.get()).value("finishings"), "20");
    EXPECT_FALSE(build(byName, plain.get()).contains("finishings"));
    EXPECT_FALSE(build(byName, plain.get()).contains("output-bin"));
    EXPECT_FALSE(build(byName, plain.get()).contains("print-color-mode"));
}

TEST(JobAttributes, BookletStylesAndScaleDownOnly)
{
    QTemporaryDir dir;
    PPD finisher = openFinisherPPD(dir);
    ASSERT_TRUE(finisher);
    const QString kMapping = QStringLiteral("com.zelto.print.PageToPaperMappingType");
    const QString kAllowUp = QStringLiteral("com.zelto.print.PageToPaperMappingAllowScalingUp");
    struct Row {
        const char *name;
        QVariantMap settings;
        ppd_file_t *ppd;
        QList<QPair<QByteArray, QByteArray>> expected; // "" means absent
    } rows[] = {
        {"booklet on a booklet maker", {{QStringLiteral("BookletType"), 2}}, finisher.get(),
         {{"booklet", "on"}, {"finishings", "13"}, {"number-up", ""}}},
        {"booklet maker with a staple",
         {{QStringLiteral("BookletType"), 2}, {QStringLiteral("JWFinishingOptionSelection"), 2},
          {QStringLiteral("StapleLocation"), QStringLiteral("SinglePortrait")}},
         finisher.get(), {{"booklet", "on"}, {"finishings", "13,20"}}},
        {"booklet maker, no finishing chosen", {{QStringLiteral("BookletType"), 2}, {QStringLiteral("JWFinishingOptionSelection"), 0}},
         finisher.get(), {{"booklet", "on"}, {"finishings", "13"}}},
        {"booklet maker without a PPD", {{QStringLiteral("BookletType"), 2}}, nullptr, {{"booklet", "on"}, {"finishings", "13"}}},
        {"plain booklet", {{QStringLiteral("BookletType"), 1}}, finisher.get(), {{"booklet", "on"}, {"finishings", ""}}},
        {"scale to fit", {{kMapping, 2}, {kAllowUp, true}}, nullptr, {{"print-scaling", "fit"}, {"fit-to-page", "true"}}},
        {"scale down only", {{kMapping, 2}, {kAllowUp, false}}, nullptr, {{"print-scaling", "auto-fit"}, {"fit-to-page", ""}}},
        {"no scaling", {{kMapping, 1}, {kAllowUp, false}}, nullptr, {{"print-scaling", "none"}, {"fit-to-page", ""}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const JWJobAttributes a = build(r.settings, r.ppd);
        for (const auto &[name, value] : r.expected)
            EXPECT_EQ(a.value(name), value) << name.constData();
    }
}

} // namespace
