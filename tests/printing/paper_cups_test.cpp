// Paper calls that take a printer, against the queues of the private scheduler: menu lists,
// custom-size capability, suggested papers, media-name matching and localized names.
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPaperPrivate.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPapers.h"
#include "platform/printing/JWTicket.h"
#include "support/PrintSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using Paper = JWRef<JWOpaquePaper>;

// Takes over the reference that a create call returned and gives it back at the end of the scope,
// so a failed ASSERT, which returns from the test body at once, still releases the printer.
struct PrinterHolder {
    JWPrinter p = nullptr;
    explicit PrinterHolder(JWPrinter printer) : p(printer) {}
    ~PrinterHolder() { JWRelease(p); }
    // Copying is off because two holders of one pointer would release the same reference twice.
    PrinterHolder(const PrinterHolder &) = delete;
    PrinterHolder &operator=(const PrinterHolder &) = delete;
};

// Gives a test an empty configuration directory of its own, so the papers it adds to the user's
// custom paper store stay out of the real one and out of the next test.
class PrinterPapers : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the queues named below are those of the
    // private print system.
    static void SetUpTestSuite() { fendrel::test::PrintSystem::use(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to store
        // papers without its temporary directory.
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldHome); }

    // Lists one identifier for an entry of the menu, in menu order. The variants inside a group
    // are not looked into, so a borderless twin grouped under its base size does not show up here.
    static QStringList menuIDs(const QVariantList &list)
    {
        QStringList ids;
        for (const QVariant &v : list) {
            QString id;
            JWPaperGetID(JWPaperInfoMenuItemGetPaper(v.toMap()), &id);
            ids << id;
        }
        return ids;
    }

    // Removes the directory when the fixture is destroyed, which comes after TearDown has run.
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

} // namespace

// Asks four queues the same questions. The queue's own answer on custom sizes then decides what
// its menu and its size limits must look like, so the three calls are held to agree with each
// other.
TEST_F(PrinterPapers, QueuesAnswerTheirPapersAndCustomSizeCapability)
{
    Paper poster;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Poster"), QStringLiteral("Poster"), 500, 700, {},
                                  poster.outPtr()),
              kJWNoErr);
    // Stored before the menus are read, because the store is where the menu list finds the custom
    // papers it offers.
    ASSERT_EQ(JWPaperAddToUserPrefs(poster.get()), kJWNoErr);

    struct Row {
        const char *queue;
        bool custom;        // takes custom sizes
        const char *mustList; // a page size the queue lists
    };
    const Row rows[] = {
        {"fendrel_mono", false, "A4"},
        {"fendrel_color", false, "Letter"},
        {"fendrel_op", false, "A4"},
        {"fendrel_ipp", true, "A4"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.queue);
        PrinterHolder printer(JWPrinterCreateFromPrinterID(QString::fromLatin1(r.queue)));
        ASSERT_NE(printer.p, nullptr);
        ASSERT_NE(JWPrinterGetPPD(printer.p), nullptr);

        // Starts as the opposite of the expected answer, so a call that succeeds without writing
        // its result fails the comparison.
        bool hasCustom = !r.custom;
        ASSERT_EQ(JWPrinterHasCustomPaperSizes(printer.p, &hasCustom), kJWNoErr);
        // For this queue just the comparison with the table is left out. Its answer still steers
        // the checks on Poster and on the limits below.
        if (QByteArray(r.queue) != "fendrel_op") // the generated PPD's capability is the driver's
            EXPECT_EQ(hasCustom, r.custom);

        QVariantList list;
        ASSERT_EQ(JWPrinterCreatePaperInfoListForMenuPriv(printer.p, nullptr, &list), kJWNoErr);
        const QStringList ids = menuIDs(list);
        EXPECT_TRUE(ids.contains(QString::fromLatin1(r.mustList))) << ids.join(' ').toStdString();
        // A stored custom paper is offered exactly when the queue takes custom sizes; offering it
        // elsewhere would let the user pick a sheet the queue refuses.
        EXPECT_EQ(ids.contains(QStringLiteral("Poster")), hasCustom);
        for (const QVariant &v : list) {
            JWPaper p = JWPaperInfoMenuItemGetPaper(v.toMap());
            ASSERT_NE(p, nullptr);
            // Poster was created with no printer, so custom papers are exempt; a sheet from the
            // queue's PPD must point back to the printer it was listed for.
            if (!JWPaperIsCustom(p))
                EXPECT_EQ(JWPaperGetPrinter(p), printer.p);
        }

        // Minus one is neither a limit nor the zero expected on failure, so the zeros checked
        // further down prove that the call clears its results even when it finds no limits.
        float maxW = -1, maxH = -1, minW = -1, minH = -1;
        const JWStatus limits = JWPrinterGetCustomPaperSizeHardwareSheetSize(printer.p, &maxW, &maxH, &minW, &minH);
        if (hasCustom) {
            EXPECT_EQ(limits, kJWNoErr);
            EXPECT_GT(maxW, minW);
            EXPECT_GT(maxH, minH);
        } else {
            EXPECT_EQ(limits, kJWNotFoundErr);
            EXPECT_EQ(maxW, 0);
            EXPECT_EQ(minH, 0);
        }
        // The margins call succeeds for a queue without custom sizes too. Margins that the PPD
        // does not give are told by the values, not by the status.
        float left = 0, top = 0, right = 0, bottom = 0;
        EXPECT_EQ(JWPrinterGetCustomPaperSizeHardwareMargins(printer.p, &left, &top, &right, &bottom), kJWNoErr);
    }
}

// The names of a queue's sheets as a person reads them: the PPD's own text where it has one,
// else the standard name of the sheet (a driverless queue's PPD carries bare keywords).
TEST_F(PrinterPapers, SheetsAreNamedByThePrinterElseByTheirStandardName)
{
    // The keyword Letter occurs three times with three answers: "Letter", "US-Letter" and "US
    // Letter". The text therefore has to come from the queue asked, and a single table of names
    // could not pass.
    const struct {
        const char *queue, *keyword, *expected;
    } rows[] = {
        {"fendrel_ipp", "4x6.Borderless", "4 x 6 in (Borderless)"},
        {"fendrel_ipp", "Env10", "Envelope #10"},
        {"fendrel_ipp", "EnvDL", "Envelope DL"},
        {"fendrel_ipp", "Letter", "Letter"},
        {"fendrel_ipp", "A4", "A4"},
        {"fendrel_kyocera_de", "Letter", "US-Letter"},
        {"fendrel_kyocera_de", "B5", "B5 (JIS)"},
        {"fendrel_mono", "Letter", "US Letter"},
    };
    for (const auto &r : rows) {
        PrinterHolder printer(JWPrinterCreateFromPrinterID(QString::fromLatin1(r.queue)));
        ASSERT_NE(printer.p, nullptr) << r.queue;
        EXPECT_EQ(RXBCreateLocalizedNameFromPPDChoiceName(printer.p, QString::fromLatin1(r.keyword)),
                  QString::fromUtf8(r.expected))
            << r.queue << " " << r.keyword;
    }
}

// Follows one A4 sheet and one oversized poster through matching, suggestion and naming on the
// same queue, first with tickets and then with the dictionary form that the same functions accept.
TEST_F(PrinterPapers, MonoQueueMatchesSuggestsAndNames)
{
    PrinterHolder printer(JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_mono")));
    ASSERT_NE(printer.p, nullptr);

    // pxlmono has no *HWMargins: all four read as unknown.
    float left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(JWPrinterGetCustomPaperSizeHardwareMargins(printer.p, &left, &top, &right, &bottom), kJWNoErr);
    // The variables start at 0, which would read as a sheet without margins, so the -1 must have
    // been written by the call.
    EXPECT_EQ(left, -1.0f);
    EXPECT_EQ(bottom, -1.0f);

    EXPECT_EQ(RXBCreateLocalizedNameFromPPDChoiceName(printer.p, QStringLiteral("Letter")), QStringLiteral("US Letter"));
    // An unknown keyword and a missing printer both give a null string, which a caller can tell
    // from a choice whose text is merely empty.
    EXPECT_TRUE(RXBCreateLocalizedNameFromPPDChoiceName(printer.p, QStringLiteral("NoSuch")).isNull());
    EXPECT_TRUE(RXBCreateLocalizedNameFromPPDChoiceName(nullptr, QStringLiteral("Letter")).isNull());

    // A metric A4 of no printer: matched, suggested as the queue's own A4, named by the queue.
    Paper a4;
    // 210 mm is 595.2756 points and 297 mm is 841.8898. The paper carries no PPD name and its
    // identifier is not the queue's keyword, so "A4" has to be found some other way than by
    // comparing PPD names.
    ASSERT_EQ(JWPaperCreate(nullptr, QStringLiteral("iso_a4_210x297mm"), {}, {}, 595.2756, 841.8898, {},
                            a4.outPtr()),
              kJWNoErr);
    JWTicketRef ticket = nullptr;
    ASSERT_EQ(JWPaperCreateJWTicketRef(a4.get(), &ticket), kJWNoErr);
    char name[512];
    // Both start as the opposite of the expected answer, so the checks below fail if the call
    // leaves them alone.
    bool found = false, turned = true;
    // No PPD is passed, so the page sizes come from the printer. The last argument, the
    // custom-size answer, may be null when the caller has no use for it.
    ASSERT_EQ(getMatchedMediaNameFromPrinter(printer.p, ticket, nullptr, name, sizeof name, &found, &turned, nullptr),
              kJWNoErr);
    EXPECT_TRUE(found);
    EXPECT_FALSE(turned);
    EXPECT_STREQ(name, "A4");

    JWTicketRef suggested = nullptr;
    bool substitute = true;
    ASSERT_EQ(RXBCreateSuggestedPaper(printer.p, ticket, &suggested, &substitute), kJWNoErr);
    ASSERT_NE(suggested, nullptr);
    EXPECT_FALSE(substitute);
    // The request named neither a PPD size nor a printer; the suggestion has both, so it describes
    // the queue's own sheet and is not the request handed back.
    EXPECT_EQ(JWTicketGetThisTypedItem(suggested, kJWPaperInfoPPDPaperNameKey, QMetaType::QString).toString(),
              QStringLiteral("A4"));
    EXPECT_EQ(JWTicketGetThisTypedItem(suggested, kJWPaperInfoPrinterIDKey, QMetaType::QString).toString(),
              QStringLiteral("fendrel_mono"));
    // Released here because the same variable receives the poster's suggestion below, and the
    // first ticket would then be lost.
    JWTicketRelease(suggested);

    // A poster the queue cannot print: the closest sheet, marked as a substitute.
    Paper poster;
    // Tabloid, 11 by 17 inches, is 792 x 1224 points: 8 points narrower and 24 points longer than
    // this poster, hence the sheet expected as closest.
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Poster"), QStringLiteral("Poster"), 800, 1200, {},
                                  poster.outPtr()),
              kJWNoErr);
    QVariantMap dict;
    JWTicketRef posterTicket = nullptr;
    ASSERT_EQ(JWPaperCreateJWTicketRef(poster.get(), &posterTicket), kJWNoErr);
    JWTicketCreateDict(posterTicket, &dict);
    ASSERT_EQ(getMatchedMediaNameFromPrinter(printer.p, dict, nullptr, name, sizeof name, &found, &turned, nullptr),
              kJWNoErr);
    EXPECT_FALSE(found);
    ASSERT_EQ(RXBCreateSuggestedPaper(printer.p, dict, &suggested, &substitute), kJWNoErr);
    EXPECT_TRUE(substitute);
    EXPECT_EQ(JWTicketGetThisTypedItem(suggested, kJWPaperInfoPPDPaperNameKey, QMetaType::QString).toString(),
              QStringLiteral("Tabloid"));
    EXPECT_FALSE(JWTicketGetThisTypedItem(suggested, kJWPaperInfoDisplayNameKey, QMetaType::QString)
                     .toString()
                     .isEmpty());
    JWTicketRelease(suggested);
    JWTicketRelease(posterTicket);
    JWTicketRelease(ticket);

    QString localized;
    // The A4 was created with an empty display name, so the text must come from somewhere other
    // than the paper.
    ASSERT_EQ(JWPaperCreateLocalizedName(a4.get(), printer.p, &localized), kJWNoErr);
    EXPECT_EQ(localized, QStringLiteral("A4"));

    Paper def;
    ASSERT_EQ(JWPrinterCreateDefaultPaper(printer.p, def.outPtr()), kJWNoErr);
    QString defID;
    JWPaperGetID(def.get(), &defID);
    EXPECT_EQ(defID, QStringLiteral("Letter"));
}

// Sets the generic printer, which has a menu of its own, against a null printer, which is refused
// with the results cleared.
TEST_F(PrinterPapers, GenericPrinterAndMissingPrinter)
{
    Paper poster;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Poster"), QStringLiteral("Poster"), 500, 700, {},
                                  poster.outPtr()),
              kJWNoErr);
    ASSERT_EQ(JWPaperAddToUserPrefs(poster.get()), kJWNoErr);
    JWPrinter generic = nullptr;
    ASSERT_EQ(JWCreateGenericPrinter(&generic), kJWNoErr);
    PrinterHolder holder(generic);
    QVariantList list;
    // The poster is passed as the current paper as well as being stored, so its entry should be
    // both present and marked.
    ASSERT_EQ(JWPrinterCreatePaperInfoListForMenuPriv(generic, poster.get(), &list), kJWNoErr);
    const QStringList ids = menuIDs(list);
    EXPECT_TRUE(ids.contains(QStringLiteral("A4")));
    EXPECT_TRUE(ids.contains(QStringLiteral("Letter")));
    // The generic printer stands for any printer: the user's custom papers are offered, and the
    // current one is marked.
    ASSERT_EQ(ids.last(), QStringLiteral("Poster"));
    EXPECT_TRUE(list.last().toMap().value(kJWPaperInfoMenuItemIsCurrentKey).toBool());

    // Starts true, so the false below shows that a refused call still writes an answer.
    bool has = true;
    EXPECT_NE(JWPrinterHasCustomPaperSizes(nullptr, &has), kJWNoErr);
    EXPECT_FALSE(has);
    // The list still holds the generic printer's menu from above; finding it empty afterwards
    // shows that a refused call clears it rather than leaving stale entries.
    EXPECT_EQ(JWPrinterCreatePaperInfoListForMenuPriv(nullptr, nullptr, &list), kJWParamErr);
    EXPECT_TRUE(list.isEmpty());
    JWTicketRef t = nullptr;
    bool flag = true;
    EXPECT_EQ(RXBCreateSuggestedPaper(nullptr, QVariantMap{}, &t, &flag), kJWParamErr);
    EXPECT_EQ(t, nullptr);
}
