// Papers over real PPDs opened directly (no scheduler): page sizes, tickets, menu groups,
// media-name matching, suggested papers, names and size texts, and the custom paper store.
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPaperPrivate.h"
#include "platform/printing/JWPrinterPapers.h"
#include "platform/printing/JWStore.h"
#include "platform/printing/JWTicket.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cmath>
#include <memory>

namespace {

// These four PPDs are read from where cups-filters installs them, so the tests need that package
// on the machine. The row counts and names expected below depend on their contents.
const char *const kPxlMono = "/usr/share/ppd/cupsfilters/pxlmono.ppd";
const char *const kPxlColor = "/usr/share/ppd/cupsfilters/pxlcolor.ppd";
const char *const kHPColor = "/usr/share/ppd/cupsfilters/HP-Color_LaserJet_CM3530_MFP-PDF.ppd";
const char *const kFuji = "/usr/share/ppd/cupsfilters/Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd";
// The hand-written PPD holds the cases the installed ones lack, such as turned variants and a page
// size of zero. Its path is put together at compile time from the source directory.
const QString kFixture = QStringLiteral(FENDREL_SOURCE_DIR "/tests/printing/paper_fixtures/paper-fixture.ppd");

// unique_ptr calls its deleter for non-null pointers only, so a PPD that failed to open never
// reaches ppdClose.
struct PPDCloser {
    void operator()(ppd_file_t *p) const { ppdClose(p); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

// Reports a failed open with EXPECT because a function that returns a value cannot use ASSERT. The
// caller then gets an empty pointer and the test goes on with it.
PPD openPPD(const QString &path)
{
    PPD ppd(ppdOpenFile(QFile::encodeName(path).constData()));
    EXPECT_TRUE(ppd) << "cannot open " << path.toStdString();
    return ppd;
}

using Paper = JWRef<JWOpaquePaper>;
using Ticket = std::unique_ptr<JWOpaqueTicket, void (*)(JWTicketRef)>;
// Takes over a ticket that the caller owns and releases it with JWTicketRelease when the result
// goes out of scope.
Ticket adopt(JWTicketRef t) { return Ticket(t, JWTicketRelease); }

// Expects nothing itself, so rows that should fail can use it: they get an empty Paper and find
// the reason in the status. The null printer means that the paper belongs to none.
Paper paperFromPPD(ppd_file_t *ppd, const QString &name, JWStatus *status = nullptr)
{
    Paper p;
    const JWStatus st = jwpaper::createPaperFromPPD(ppd, nullptr, name, p.outPtr());
    if (status)
        *status = st;
    return p;
}

// Without a PPD name the paper is called "probe", a name the PPDs do not list, so matching can go
// by size alone. With one, the name serves as identifier and PPD name alike, which tests the
// preference for a paper's own variant.
Paper sizedPaper(double w, double h, const QString &ppdName = {})
{
    Paper p;
    EXPECT_EQ(JWPaperCreate(nullptr, ppdName.isEmpty() ? QStringLiteral("probe") : ppdName, QStringLiteral("Probe"),
                            ppdName, w, h, {}, p.outPtr()),
              kJWNoErr);
    return p;
}

// The result owns the ticket. Used as a temporary inside a call, it lives until the end of the
// full expression, long enough for the callee to read it.
Ticket ticketOf(JWPaper paper)
{
    JWTicketRef t = nullptr;
    EXPECT_EQ(JWPaperCreateJWTicketRef(paper, &t), kJWNoErr);
    return adopt(t);
}

// Switches the user's locale for one test.
class LocaleScope {
public:
    // The member initializer saves the current default before the body replaces it. The default
    // locale is shared by the whole process, so a scope must not outlive the checks that need it.
    explicit LocaleScope(const char *name) : m_old(QLocale()) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

// ---- page sizes of real PPDs ----

TEST(PaperFromPPD, PageSizeNamesGiveTheirSizesMarginsAndTexts)
{
    // One row per kind of name: exact and differently spelled keywords, variants, custom sizes in
    // points and centimetres, and the names that must be refused. A null displayName means that
    // the row does not check the text.
    struct Row {
        QString ppd;
        QString name;
        JWStatus status;
        QString id; // expected identifier (keyword as the PPD spells it)
        double width, height;
        JWRect margins;
        QString displayName;
    };
    // Points per centimetre, about 28.3465. A width of 10 cm is 283.4646 points: the identifier
    // rounds it to 283.46, while the paper keeps the unrounded size.
    const double cm = 72.0 / 2.54;
    // Margins are written top, left, bottom, right. The *HWMargins order is left, bottom, right,
    // top, so 12, 18, 14, 16 turns into {16, 12, 18, 14} in the custom rows. Malformed or empty
    // names give kJWParamErr; well-formed names of sheets the PPD does not have give
    // kJWNotFoundErr.
    const Row rows[] = {
        {kPxlMono, "Letter", kJWNoErr, "Letter", 612, 792, {12, 12, 12, 12}, "US Letter"},
        {kPxlMono, "letter", kJWNoErr, "Letter", 612, 792, {12, 12, 12, 12}, "US Letter"},
        {kPxlMono, "EnvMonarch", kJWNoErr, "EnvMonarch", 279, 540, {12, 12, 12, 12}, "Envelope Monarch"},
        {kHPColor, "A4.Fullbleed", kJWNoErr, "A4.Fullbleed", 595, 842, {}, "A4 (Borderless)"},
        {kFixture, "A4", kJWNoErr, "A4", 595, 842, {12, 18, 14, 12}, QString::fromUtf8("DIN A4 (größer)")},
        {kFixture, "A4.Transverse", kJWNoErr, "A4.Transverse", 842, 595, {12, 18, 14, 12}, "DIN A4 quer"},
        {kFixture, "Strange", kJWNoErr, "Strange", 300, 500, {10, 10, 10, 10}, "Strange"},
        // Custom sizes take the PPD's *HWMargins (left 12, bottom 18, right 14, top 16).
        {kFixture, "Custom.300x400", kJWNoErr, "Custom.300x400", 300, 400, {16, 12, 18, 14}, {}},
        {kFixture, "Custom.10x20cm", kJWNoErr, "Custom.283.46x566.93", 10 * cm, 20 * cm, {16, 12, 18, 14}, {}},
        {kPxlMono, "Custom.300x400", kJWNotFoundErr, {}, 0, 0, {}, {}},
        {kFixture, "Custom.axb", kJWParamErr, {}, 0, 0, {}, {}},
        {kPxlMono, "NoSuchSize", kJWNotFoundErr, {}, 0, 0, {}, {}},
        {kFixture, "Zero", kJWNotFoundErr, {}, 0, 0, {}, {}}, // a page size of no size
        {kPxlMono, "", kJWParamErr, {}, 0, 0, {}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE((r.ppd + " " + r.name).toStdString());
        PPD ppd = openPPD(r.ppd);
        JWStatus st = 0;
        Paper p = paperFromPPD(ppd.get(), r.name, &st);
        ASSERT_EQ(st, r.status);
        // A refused name must leave no paper behind, and there is nothing further to compare.
        if (st != kJWNoErr) {
            EXPECT_FALSE(p);
            continue;
        }
        QString id, ppdName, display;
        JWPaperGetID(p.get(), &id);
        JWPaperGetPPDPaperName(p.get(), &ppdName);
        JWPaperGetDisplayName(p.get(), &display);
        EXPECT_EQ(id, r.id);
        // Identifier and PPD name are the same keyword, in the PPD's spelling: asking for "letter"
        // yields "Letter" for both.
        EXPECT_EQ(ppdName, r.id);
        double w = 0, h = 0;
        JWRect m;
        JWPaperGetWidth(p.get(), &w);
        JWPaperGetHeight(p.get(), &h);
        JWPaperGetMargins(p.get(), &m);
        // A tolerance is needed for the centimetre row, whose size is not a whole number of
        // points.
        EXPECT_NEAR(w, r.width, 0.001);
        EXPECT_NEAR(h, r.height, 0.001);
        EXPECT_EQ(m, r.margins);
        if (!r.displayName.isNull()) {
            EXPECT_EQ(display, r.displayName);
        }
        // This holds for the Custom.300x400 row as well: a size the printer makes to order is
        // still the printer's paper, and the custom flag is kept for papers the user defined.
        EXPECT_FALSE(JWPaperIsCustom(p.get()));
        EXPECT_EQ(JWPaperGetFlags(p.get()), int(kJWPaperFlagPrinterPaper));
    }
    EXPECT_EQ(paperFromPPD(nullptr, QStringLiteral("A4")).get(), nullptr);
}

TEST(PaperFromPPD, TicketForPPDPaperNameDescribesThePageSize)
{
    PPD ppd = openPPD(kFixture);
    JWTicketRef raw = nullptr;
    ASSERT_EQ(JWCreatePaperInfoTicketFromPPDPaperName(ppd.get(), QStringLiteral("A4"), &raw), kJWNoErr);
    Ticket t = adopt(raw);
    EXPECT_EQ(JWTicketGetType(t.get()), kJWPaperInfoTicketType);
    // Rectangles are top, left, bottom, right, so a sheet 595 wide and 842 high reads {0, 0, 842,
    // 595}.
    EXPECT_EQ(JWTicketGetThisJWRect(t.get(), kJWPaperInfoPaperRectKey), (JWRect{0, 0, 842, 595}));
    // The sheet less its margins of 12, 18, 14 and 12: top 12, left 18, bottom 842 - 14 = 828,
    // right 595 - 12 = 583.
    EXPECT_EQ(JWTicketGetThisJWRect(t.get(), kJWPaperInfoPageRectKey), (JWRect{12, 18, 828, 583}));
    EXPECT_EQ(JWTicketGetThisTypedItem(t.get(), kJWPaperInfoPPDPaperNameKey, QMetaType::QString).toString(),
              QStringLiteral("A4"));
    EXPECT_EQ(JWTicketGetThisTypedItem(t.get(), kJWPaperInfoDisplayNameKey, QMetaType::QString).toString(),
              QString::fromUtf8("DIN A4 (größer)"));

    const struct { ppd_file_t *ppd; const char *name; JWStatus status; } bad[] = {
        {nullptr, "A4", kJWParamErr},
        {ppd.get(), "", kJWParamErr},
        {ppd.get(), "A7", kJWNotFoundErr},
    };
    for (const auto &b : bad) {
        // A made-up non-null value that is never followed. It shows that a failing call resets the
        // result to null, so a caller who releases it anyway is not left with garbage.
        JWTicketRef none = reinterpret_cast<JWTicketRef>(0x1);
        EXPECT_EQ(JWCreatePaperInfoTicketFromPPDPaperName(b.ppd, QString::fromLatin1(b.name), &none), b.status)
            << b.name;
        EXPECT_EQ(none, nullptr);
    }
}

TEST(PaperFromPPD, ChoiceTextIsReadAsLatin1WhenTheFileMisdeclaresItsEncoding)
{
    // A PPD that claims UTF-8 but holds ISO Latin-1 bytes: libcups passes the bytes through.
    QFile src(kFixture);
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    QByteArray bytes = src.readAll();
    // Only the declaration changes; the text bytes stay as they are. In Latin-1 the letters ö and
    // ß are the single bytes F6 and DF, which do not form valid UTF-8 here, so the reader can
    // notice the false claim.
    bytes.replace("*LanguageEncoding: ISOLatin1", "*LanguageEncoding: UTF-8");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("misdeclared.ppd"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closed before libcups opens the path, so the buffered bytes are in the file by then.
    out.close();

    // The honest file and the misdeclared one must give the same text; a fix for one kind that
    // breaks the other fails here.
    for (const QString &file : {kFixture, path}) {
        SCOPED_TRACE(file.toStdString());
        PPD ppd = openPPD(file);
        EXPECT_EQ(jwpaper::localizedNameFromPPDChoice(ppd.get(), QStringLiteral("A4")),
                  QString::fromUtf8("DIN A4 (größer)"));
        EXPECT_EQ(jwpaper::localizedNameFromPPDChoice(ppd.get(), QStringLiteral("Postkarte.FullBleed")),
                  QString::fromUtf8("Postkarte vollflächig"));
        // A keyword the PPD lacks gives a null string, so the caller can go on to other sources
        // for a name.
        EXPECT_TRUE(jwpaper::localizedNameFromPPDChoice(ppd.get(), QStringLiteral("A7")).isNull());
    }
}

// ---- papers from given sizes, tickets ----

TEST(PaperCreate, RefusesSizesAndMarginsThatDescribeNoSheet)
{
    const double nan = std::nan("");
    // Margins are top, left, bottom, right. Left and right of 306 add up to 612, the full width,
    // and are still accepted; 306 and 307 make 613 and are refused. NaN needs its own row because
    // comparisons with it come out false, which lets it slip through a plain range check.
    const struct {
        double w, h;
        JWRect margins;
        JWStatus status;
        JWRect kept;
    } rows[] = {
        {612, 792, {18, 18, 18, 18}, kJWNoErr, {18, 18, 18, 18}},
        {612, 792, {-3, 0, 0, -1}, kJWNoErr, {0, 0, 0, 0}}, // negative margins are no margins
        {612, 792, {0, 306, 0, 306}, kJWNoErr, {0, 306, 0, 306}}, // margins meeting in the middle
        {612, 792, {0, 306, 0, 307}, kJWParamErr, {}},
        {0, 792, {}, kJWParamErr, {}},
        {612, -1, {}, kJWParamErr, {}},
        {nan, 792, {}, kJWParamErr, {}},
        {612, INFINITY, {}, kJWParamErr, {}},
        {612, 792, {nan, 0, 0, 0}, kJWParamErr, {}},
    };
    for (const auto &r : rows) {
        Paper p;
        EXPECT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("x"), QStringLiteral("x"), r.w, r.h, r.margins,
                                      p.outPtr()),
                  r.status)
            << r.w << "x" << r.h;
        // The margins read back are compared with the kept column and not with the input, because
        // negative values are stored as zero.
        if (r.status == kJWNoErr) {
            JWRect m;
            JWPaperGetMargins(p.get(), &m);
            EXPECT_EQ(m, r.kept);
        } else {
            EXPECT_FALSE(p);
        }
    }
    // A custom paper the user left unnamed gets an identity of its own; other papers need one.
    Paper unnamed;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, {}, {}, 100, 100, {}, unnamed.outPtr()), kJWNoErr);
    QString id;
    JWPaperGetID(unnamed.get(), &id);
    // The identifier given to the unnamed paper must parse as a UUID, so two papers without a name
    // do not end up sharing an identity.
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    Paper plain;
    EXPECT_EQ(JWPaperCreate(nullptr, {}, QStringLiteral("x"), {}, 100, 100, {}, plain.outPtr()), kJWParamErr);
    // A missing place for the result is refused as a bad parameter before anything could be handed
    // out.
    EXPECT_EQ(JWPaperCreate(nullptr, QStringLiteral("x"), {}, {}, 100, 100, {}, nullptr), kJWParamErr);
}

TEST(PaperTicket, RoundTripsThroughTicketAndDictionary)
{
    Paper original;
    // Identifier, display name, PPD name and other name all differ, and so do the four margins, so
    // a field that comes back in another's place is noticed. This call is used because it takes
    // other names and flags directly.
    ASSERT_EQ(JWPaperCreateInternal(nullptr, QStringLiteral("roll_max_8.5x20.00in"), QStringLiteral("Roll 8.5"),
                                    QStringLiteral("Custom.612x1440"), {QStringLiteral("na_roll")}, 612, 1440,
                                    {9, 10, 11, 12}, kJWPaperFlagPrinterPaper, original.outPtr()),
              kJWNoErr);
    Ticket t = ticketOf(original.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(JWTicketGetThisJWRect(t.get(), kJWPaperInfoPaperRectKey), (JWRect{0, 0, 1440, 612}));
    // Top 9, left 10, bottom 1440 - 11 = 1429, right 612 - 12 = 600. Swapping two margins anywhere
    // on the way would show up in these numbers.
    EXPECT_EQ(JWTicketGetThisJWRect(t.get(), kJWPaperInfoPageRectKey), (JWRect{9, 10, 1429, 600}));
    EXPECT_EQ(JWTicketGetThisTypedItem(t.get(), kJWPaperInfoPPDPaperCodeNameKey, QMetaType::QString).toString(),
              QStringLiteral("Custom.612x1440"));

    // The same ticket is also read back as a plain dictionary; both routes must rebuild an equal
    // paper.
    QVariantMap dict;
    ASSERT_EQ(JWTicketCreateDict(t.get(), &dict), kJWNoErr);
    Paper fromTicket, fromDict;
    ASSERT_EQ(JWPaperCreateWithTicketRef(t.get(), fromTicket.outPtr()), kJWNoErr);
    ASSERT_EQ(JWPaperCreateWithTicketRef(dict, fromDict.outPtr()), kJWNoErr);
    for (JWPaper p : {fromTicket.get(), fromDict.get()}) {
        QString id, name, ppdName;
        QStringList others;
        double w = 0, h = 0;
        JWRect m;
        JWPaperGetID(p, &id);
        JWPaperGetDisplayName(p, &name);
        JWPaperGetPPDPaperName(p, &ppdName);
        JWPaperGetOtherNames(p, &others);
        JWPaperGetWidth(p, &w);
        JWPaperGetHeight(p, &h);
        JWPaperGetMargins(p, &m);
        EXPECT_EQ(id, QStringLiteral("roll_max_8.5x20.00in"));
        EXPECT_EQ(name, QStringLiteral("Roll 8.5"));
        EXPECT_EQ(ppdName, QStringLiteral("Custom.612x1440"));
        EXPECT_EQ(others, QStringList{QStringLiteral("na_roll")});
        // Compared exactly, because a trip through the ticket must not change a size at all.
        EXPECT_EQ(w, 612);
        EXPECT_EQ(h, 1440);
        EXPECT_EQ(m, (JWRect{9, 10, 11, 12}));
        EXPECT_FALSE(JWPaperIsCustom(p));
        // The original was made without a printer, and the ticket must not bring one in.
        EXPECT_EQ(JWPaperGetPrinter(p), nullptr);
    }

    // A custom paper keeps its flag through the ticket.
    Paper custom;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Poster"), QStringLiteral("Poster"), 1000, 1400, {},
                                  custom.outPtr()),
              kJWNoErr);
    Paper back;
    // The temporary ticket lives to the end of this statement, so it is still valid while the
    // paper is built from it.
    ASSERT_EQ(JWPaperCreateWithTicketRef(ticketOf(custom.get()).get(), back.outPtr()), kJWNoErr);
    EXPECT_TRUE(JWPaperIsCustom(back.get()));
}

TEST(PaperTicket, RefusesTicketsThatDescribeNoPaper)
{
    JWTicketRef raw = nullptr;
    // A single ticket is filled in step by step, so the refusals that follow differ only in the
    // item just set.
    ASSERT_EQ(JWTicketCreate(kJWPaperInfoTicketType, &raw), kJWNoErr);
    Ticket empty = adopt(raw);
    Paper p;
    EXPECT_EQ(JWPaperCreateWithTicketRef(empty.get(), p.outPtr()), kJWInvalidTicketErr);

    // A size but no name at all.
    JWTicketSetJWRect(empty.get(), kJWPaperInfoPaperRectKey, {0, 0, 842, 595}, false);
    EXPECT_EQ(JWPaperCreateWithTicketRef(empty.get(), p.outPtr()), kJWInvalidTicketErr);
    // A name but a zero size.
    JWTicketSetItem(empty.get(), kJWPaperInfoPaperIDKey, QStringLiteral("A4"), false);
    // Top and bottom are both 0, so the sheet is 595 wide and has no height.
    JWTicketSetJWRect(empty.get(), kJWPaperInfoPaperRectKey, {0, 0, 0, 595}, false);
    EXPECT_EQ(JWPaperCreateWithTicketRef(empty.get(), p.outPtr()), kJWInvalidTicketErr);
    // The cast picks the ticket overload; the function also has one that takes a dictionary.
    EXPECT_EQ(JWPaperCreateWithTicketRef(static_cast<JWTicketRef>(nullptr), p.outPtr()), kJWParamErr);
    // Only failure is asked for here, not a particular status.
    EXPECT_EQ(JWPaperCreateWithTicketRef(QVariantMap{{QStringLiteral("junk"), 1}}, p.outPtr()) == kJWNoErr, false);
    // The same variable went through all the refused calls, so none of them may have stored a
    // paper in it.
    EXPECT_FALSE(p);
}

// ---- the menu list ----

namespace {

// A menu entry reduced to what the tests compare. An entry that is not a group has an empty
// variantIDs.
struct MenuRow {
    QString type;
    QString name;
    QStringList variantIDs; // identifiers of a group's variants, base first
    QString paperID;
};

// Flattens the nested menu maps into rows, in menu order. A plain entry has no variant array; the
// missing key reads as an empty list, so the inner loop is simply skipped.
QList<MenuRow> readMenu(const QVariantList &list)
{
    QList<MenuRow> rows;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        MenuRow r;
        r.type = m.value(kJWPaperInfoMenuItemTypeKey).toString();
        r.name = m.value(kJWPaperInfoMenuItemNameKey).toString();
        JWPaperGetID(JWPaperInfoMenuItemGetPaper(m), &r.paperID);
        for (const QVariant &sub : m.value(kJWPaperInfoMenuItemMultiplePaperArrayKey).toList()) {
            QString id;
            JWPaperGetID(JWPaperInfoMenuItemGetPaper(sub.toMap()), &id);
            r.variantIDs.append(id);
        }
        rows.append(r);
    }
    return rows;
}

// The result points into the caller's list and is valid only as long as that list is unchanged.
// Null means that no row has the identifier, so tests assert on it before reading a field.
const MenuRow *findRow(const QList<MenuRow> &rows, const QString &paperID)
{
    for (const MenuRow &r : rows)
        if (r.paperID == paperID)
            return &r;
    return nullptr;
}

} // namespace

TEST(PaperMenuList, GroupsSameSizedVariantsUnderTheirBaseSize)
{
    PPD hp = openPPD(kHPColor);
    QVariantList list;
    // No printer, no current paper and no custom papers: the menu comes from the PPD alone.
    ASSERT_EQ(jwpaper::createMenuList(hp.get(), nullptr, nullptr, {}, &list), kJWNoErr);
    const QList<MenuRow> rows = readMenu(list);
    ASSERT_EQ(rows.size(), 17); // 34 page sizes, each with a borderless twin
    for (const MenuRow &r : rows) {
        EXPECT_EQ(r.type, kJWPaperInfoMultipleMatchesType) << r.name.toStdString();
        ASSERT_EQ(r.variantIDs.size(), 2);
        // The base size comes first and its twin second, as in "A4" and "A4.Fullbleed". The group
        // is represented by the base, which is what a user gets who never opens it.
        EXPECT_EQ(r.variantIDs[1], r.variantIDs[0] + QStringLiteral(".Fullbleed"));
        EXPECT_EQ(r.paperID, r.variantIDs[0]);
    }
    EXPECT_EQ(rows[0].name, QStringLiteral("Letter"));

    // The hand-written PPD: a turned variant stays apart, variants without their base stand alone.
    PPD fix = openPPD(kFixture);
    // A variant is chosen as the current paper because its entry sits one level down, inside the
    // A4 group.
    Paper current = paperFromPPD(fix.get(), QStringLiteral("A4.Borderless"));
    Paper custom;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Poster"), QStringLiteral("Poster"), 800, 1200, {},
                                  custom.outPtr()),
              kJWNoErr);
    // Custom papers are handed in directly here, so the test does not depend on the user's store.
    ASSERT_EQ(jwpaper::createMenuList(fix.get(), nullptr, current.get(), {custom.get()}, &list), kJWNoErr);
    const QList<MenuRow> fixRows = readMenu(list);
    QStringList order;
    for (const MenuRow &r : fixRows)
        order << r.paperID;
    // The PPD's sheets come first and the custom paper last. A4.Borderless is absent from the top
    // level because it sits in the A4 group; A4.Transverse is 842 x 595 and so not the same size
    // as A4.
    EXPECT_EQ(order, (QStringList{"A4", "A4.Transverse", "Postkarte.Borderless", "Postkarte.FullBleed", "Letter",
                                  "Strange", "Poster"}));
    EXPECT_EQ(fixRows[0].type, kJWPaperInfoMultipleMatchesType);
    EXPECT_EQ(fixRows[0].variantIDs, (QStringList{"A4", "A4.Borderless"}));
    EXPECT_EQ(fixRows[0].name, QString::fromUtf8("DIN A4 (größer)"));
    for (int i = 1; i < fixRows.size(); ++i)
        EXPECT_EQ(fixRows[i].type, kJWPaperInfoType) << fixRows[i].paperID.toStdString();
    EXPECT_EQ(fixRows.last().name, QStringLiteral("Poster"));

    // Only the current paper's entry (a variant inside the group) is marked.
    const QVariantList variants = list[0].toMap().value(kJWPaperInfoMenuItemMultiplePaperArrayKey).toList();
    // The group entry itself stays unmarked although the current paper is inside it, so code
    // looking for the current paper has to search the variants as well.
    EXPECT_FALSE(list[0].toMap().value(kJWPaperInfoMenuItemIsCurrentKey).toBool());
    EXPECT_FALSE(variants[0].toMap().value(kJWPaperInfoMenuItemIsCurrentKey).toBool());
    EXPECT_TRUE(variants[1].toMap().value(kJWPaperInfoMenuItemIsCurrentKey).toBool());
    for (int i = 1; i < list.size(); ++i)
        EXPECT_FALSE(list[i].toMap().value(kJWPaperInfoMenuItemIsCurrentKey).toBool());
}

TEST(PaperMenuList, PlainPPDsAndPrintersWithoutPPD)
{
    for (const char *file : {kPxlMono, kPxlColor}) {
        PPD ppd = openPPD(file);
        QVariantList list;
        ASSERT_EQ(jwpaper::createMenuList(ppd.get(), nullptr, nullptr, {}, &list), kJWNoErr);
        const QList<MenuRow> rows = readMenu(list);
        // Checked with ASSERT because first() and last() below must not be called on an empty
        // list.
        ASSERT_EQ(rows.size(), 13) << file;
        EXPECT_EQ(rows.first().paperID, QStringLiteral("Letter"));
        EXPECT_EQ(rows.first().name, QStringLiteral("US Letter"));
        EXPECT_EQ(rows.last().paperID, QStringLiteral("EnvMonarch"));
        for (const MenuRow &r : rows)
            EXPECT_EQ(r.type, kJWPaperInfoType);
    }
    QVariantList list;
    // Without a PPD the menu is not empty: it falls back to standard sheets, named by their
    // standard names.
    ASSERT_EQ(jwpaper::createMenuList(nullptr, nullptr, nullptr, {}, &list), kJWNoErr);
    const QList<MenuRow> rows = readMenu(list);
    ASSERT_TRUE(findRow(rows, QStringLiteral("A4")));
    EXPECT_EQ(findRow(rows, QStringLiteral("A4"))->name, QStringLiteral("A4"));
    ASSERT_TRUE(findRow(rows, QStringLiteral("Letter")));
    EXPECT_EQ(findRow(rows, QStringLiteral("Letter"))->name, QStringLiteral("US Letter"));
    // The one refused argument is the missing list; the null PPD, printer and current paper are
    // allowed, as the call above shows.
    EXPECT_EQ(jwpaper::createMenuList(nullptr, nullptr, nullptr, {}, nullptr), kJWParamErr);
}

TEST(PaperMenuList, EntriesKeepTheirPapersAlive)
{
    PPD ppd = openPPD(kPxlMono);
    QVariantMap kept;
    JWPaper paper = nullptr;
    {
        QVariantList list;
        ASSERT_EQ(jwpaper::createMenuList(ppd.get(), nullptr, nullptr, {}, &list), kJWNoErr);
        // value() gives an empty entry when the list is shorter than expected, and the null check
        // on the paper then reports it. The sixth entry is A4.
        kept = list.value(5).toMap();
        paper = JWPaperInfoMenuItemGetPaper(kept);
        ASSERT_NE(paper, nullptr);
    }
    // The list and its other entries are gone, so the one remaining reference is the one held by
    // the kept entry. The getter adds none of its own, so the pointer is good only while an entry
    // holding the paper exists.
    EXPECT_EQ(paper->retainCount(), 1);
    QString id;
    JWPaperGetID(JWPaperInfoMenuItemGetPaper(kept), &id);
    EXPECT_EQ(id, QStringLiteral("A4"));

    // An entry whose data was replaced does not hand out a pointer it does not own.
    QVariantMap forged = kept;
    JWPaper stranger = reinterpret_cast<JWPaper>(0x1234);
    // The entry's data becomes the raw bytes of a pointer to no paper. The getter has to recognise
    // that this is not what the menu stored; following the pointer would crash the test.
    forged[kJWPaperInfoMenuItemPaperInfoKey] = QByteArray(reinterpret_cast<const char *>(&stranger), sizeof stranger);
    EXPECT_EQ(JWPaperInfoMenuItemGetPaper(forged), nullptr);
    EXPECT_EQ(JWPaperInfoMenuItemGetPaper(QVariantMap{}), nullptr);
}

// ---- media-name matching and suggested papers ----

TEST(PaperMediaName, MatchesPageSizesExactlyWithinToleranceOrNotAtAll)
{
    // Each row describes a sheet by size, and in some cases by PPD name, and states which media
    // name the PPD should yield, whether the sheet has to be turned for it and whether it is a
    // custom size.
    struct Row {
        const char *label;
        QString ppd;
        double w, h;
        QString ppdName;
        const char *expected; // nullptr: no match
        bool turned, custom;
    };
    // Letter is 612 x 792. A sheet of 613.9 x 790.1 is off by 1.9 points both ways and matches;
    // 614.0 is off by exactly 2 and does not. Custom limits have slack too: 900.5 passes a maximum
    // of 900, while 950 is refused. Fractions are written with two decimals, so 900.5 becomes
    // "900.50" and 1400 stays "1400". A turned match is used only when no size fits upright: 842 x
    // 595 gives A4 turned, or A4.Transverse unturned where the PPD lists it.
    const Row rows[] = {
        {"exact", kPxlMono, 612, 792, {}, "Letter", false, false},
        {"exact A4 of the metric size", kPxlMono, 595.2756, 841.8898, {}, "A4", false, false},
        {"within tolerance", kPxlMono, 613.9, 790.1, {}, "Letter", false, false},
        {"just outside tolerance", kPxlMono, 614.0, 792, {}, nullptr, false, false},
        {"no such size", kPxlMono, 100, 100, {}, nullptr, false, false},
        {"turned only", kPxlMono, 842, 595, {}, "A4", true, false},
        {"plain size before its variant", kHPColor, 595, 842, {}, "A4", false, false},
        {"the paper's own variant", kHPColor, 595, 842, "A4.Fullbleed", "A4.Fullbleed", false, false},
        {"PPD name of another size falls back to size", kHPColor, 612, 792, "A4", "Letter", false, false},
        {"a variant that is a size of its own", kFixture, 842, 595, {}, "A4.Transverse", false, false},
        {"custom size within limits", kFixture, 400, 500, {}, "Custom.400x500", false, true},
        {"custom size one point over the limit", kFixture, 900.5, 1400, {}, "Custom.900.50x1400", false, true},
        {"custom size beyond the limits", kFixture, 950, 500, {}, nullptr, false, false},
        {"custom limits from MaxMedia", kFuji, 600, 1000, {}, "Custom.600x1000", false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        PPD ppd = openPPD(r.ppd);
        Paper paper = sizedPaper(r.w, r.h, r.ppdName);
        Ticket t = ticketOf(paper.get());
        char buf[512];
        // Filled with a letter and the flags set true, so an empty name and false flags can only
        // come from the call.
        std::memset(buf, 'x', sizeof buf);
        bool found = true, turned = true, custom = true;
        ASSERT_EQ(getMatchedMediaNameFromPrinter(nullptr, t.get(), ppd.get(), buf, sizeof buf, &found, &turned,
                                                 &custom),
                  kJWNoErr);
        EXPECT_EQ(found, r.expected != nullptr);
        // No match is still a success by status; it shows as an empty string and found being
        // false.
        EXPECT_STREQ(buf, r.expected ? r.expected : "");
        EXPECT_EQ(turned, r.turned);
        EXPECT_EQ(custom, r.custom);

        // The dictionary form answers the same.
        QVariantMap dict;
        JWTicketCreateDict(t.get(), &dict);
        char buf2[512];
        bool found2 = false, turned2 = false;
        // Here the flags start false and the custom answer is left out, so the dictionary form is
        // also tested without its optional result.
        ASSERT_EQ(getMatchedMediaNameFromPrinter(nullptr, dict, ppd.get(), buf2, sizeof buf2, &found2, &turned2,
                                                 nullptr),
                  kJWNoErr);
        EXPECT_EQ(found2, found);
        EXPECT_STREQ(buf2, buf);
    }
}

TEST(PaperMediaName, NeverWritesPastTheBuffer)
{
    PPD ppd = openPPD(kPxlMono);
    Paper letter = sizedPaper(612, 792);
    Ticket t = ticketOf(letter.get());
    char buf[16];
    bool found = false, turned = false;
    // With 1 byte there is room for the terminator only; with 6 the name fits but its terminator
    // does not.
    for (size_t size : {size_t(1), size_t(6)}) { // "Letter" needs 7 bytes
        std::memset(buf, 'x', sizeof buf);
        ASSERT_EQ(getMatchedMediaNameFromPrinter(nullptr, t.get(), ppd.get(), buf, size, &found, &turned, nullptr),
                  kJWNoErr);
        // A name that does not fit counts as not found and is never cut short, since a truncated
        // name could be taken for another sheet. The second byte is still the filler, so no part
        // of the name was written before giving up.
        EXPECT_FALSE(found) << size;
        EXPECT_EQ(buf[0], '\0');
        EXPECT_EQ(buf[1], 'x');
    }
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(getMatchedMediaNameFromPrinter(nullptr, t.get(), ppd.get(), buf, 7, &found, &turned, nullptr), kJWNoErr);
    EXPECT_TRUE(found);
    EXPECT_STREQ(buf, "Letter");
    // The seven bytes are just enough for the name and its terminator; the byte after them must be
    // untouched.
    EXPECT_EQ(buf[7], 'x');

    EXPECT_EQ(getMatchedMediaNameFromPrinter(nullptr, t.get(), ppd.get(), nullptr, 512, &found, &turned, nullptr),
              kJWParamErr);
    EXPECT_EQ(getMatchedMediaNameFromPrinter(nullptr, t.get(), ppd.get(), buf, 0, &found, &turned, nullptr),
              kJWParamErr);
    // With neither a printer nor a PPD there are no page sizes to search, which is reported as not
    // found and not as a bad parameter.
    EXPECT_EQ(getMatchedMediaNameFromPrinter(nullptr, t.get(), nullptr, buf, sizeof buf, &found, &turned, nullptr),
              kJWNotFoundErr);
    EXPECT_FALSE(found);
    EXPECT_EQ(getMatchedMediaNameFromPrinter(nullptr, static_cast<JWTicketRef>(nullptr), ppd.get(), buf, sizeof buf,
                                             &found, &turned, nullptr),
              kJWParamErr);
}

TEST(PaperSuggested, SuggestsThePrintersOwnOrClosestPaper)
{
    // The substitute flag tells the caller whether the suggestion stands in for a sheet the
    // printer does not have, or is the requested sheet itself.
    struct Row {
        const char *label;
        QString ppd;
        double w, h;
        QString ppdName;
        const char *expectedID;
        bool substitute;
    };
    // For 600 x 800, Letter (612 x 792) is off by 12 and 8 points, A4 (595 x 842) by 5 and 42, so
    // Letter is closest. For 596 x 843, A4 is within a point both ways and counts as the sheet
    // itself, not as a substitute. A turned A4 is a substitute, as the sheet offered is upright. A
    // custom size within the limits comes back under its own identifier, "probe".
    const Row rows[] = {
        {"the printer has it", kPxlMono, 595.2756, 841.8898, {}, "A4", false},
        {"closest size", kPxlMono, 600, 800, {}, "Letter", true},
        {"closest of the small sizes", kPxlMono, 280, 545, {}, "EnvMonarch", true},
        {"turned paper: the same sheet upright", kPxlMono, 842, 595, {}, "A4", true},
        {"plain size before a same-sized variant", kHPColor, 596, 843, {}, "A4", false},
        {"the paper's own variant", kHPColor, 595, 842, "A4.Fullbleed", "A4.Fullbleed", false},
        {"custom size the printer takes", kFixture, 400, 500, {}, "probe", false},
        {"beyond the custom limits", kFixture, 2000, 2000, {}, "A4", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        PPD ppd = openPPD(r.ppd);
        Paper paper = sizedPaper(r.w, r.h, r.ppdName);
        Paper suggested;
        // Set to the wrong answer first, so a call that does not write it fails.
        bool substitute = !r.substitute;
        ASSERT_EQ(jwpaper::createSuggestedPaper(ppd.get(), nullptr, paper.get(), suggested.outPtr(), &substitute),
                  kJWNoErr);
        QString id;
        JWPaperGetID(suggested.get(), &id);
        EXPECT_EQ(id, QString::fromLatin1(r.expectedID));
        EXPECT_EQ(substitute, r.substitute);
    }
    // Without a PPD the paper itself is the suggestion.
    Paper a5 = sizedPaper(420, 595);
    Paper same;
    bool substitute = true;
    ASSERT_EQ(jwpaper::createSuggestedPaper(nullptr, nullptr, a5.get(), same.outPtr(), &substitute), kJWNoErr);
    // The very same object is expected, not an equal copy.
    EXPECT_EQ(same.get(), a5.get());
    EXPECT_FALSE(substitute);
    EXPECT_EQ(jwpaper::createSuggestedPaper(nullptr, nullptr, nullptr, same.outPtr(), &substitute), kJWParamErr);
}

// ---- custom limits and margins ----

TEST(PaperCustomLimits, ReadFromThePPD)
{
    // Two independent answers per PPD: the range of custom sizes and the margins that apply to
    // them. The expected values count only where the matching flag is true.
    struct Row {
        QString ppd;
        bool hasCustom;
        bool limits;
        jwpaper::CustomLimits expected;
        bool margins;
        float left, top, right, bottom;
    };
    // Limits are given as smallest width, smallest height, largest width, largest height: the
    // fixture's widths run from 100 to 900 points and its heights from 150 to 1400. Margins are in
    // the order left, top, right, bottom, unlike the margin rectangles of a paper.
    const Row rows[] = {
        {kFixture, true, true, {100, 150, 900, 1400}, true, 12, 16, 14, 18},
        // Custom sizes without *ParamCustomPageSize: the largest size comes from *MaxMedia*.
        {kFuji, true, true, {0, 0, 612, 1008}, true, 11, 11, 11, 11},
        {kPxlMono, false, false, {}, false, 0, 0, 0, 0},
        {kHPColor, false, false, {}, false, 0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.ppd.toStdString());
        PPD ppd = openPPD(r.ppd);
        EXPECT_EQ(jwpaper::hasCustomSizes(ppd.get()), r.hasCustom);
        jwpaper::CustomLimits l;
        // The result says whether there are limits at all, so the fields are compared only when it
        // is true.
        ASSERT_EQ(jwpaper::customLimits(ppd.get(), &l), r.limits);
        if (r.limits) {
            EXPECT_EQ(l.minWidth, r.expected.minWidth);
            EXPECT_EQ(l.minHeight, r.expected.minHeight);
            EXPECT_EQ(l.maxWidth, r.expected.maxWidth);
            EXPECT_EQ(l.maxHeight, r.expected.maxHeight);
        }
        // The -7 is a value no row expects, so margins left unwritten by a successful call are
        // noticed.
        float left = -7, top = -7, right = -7, bottom = -7;
        ASSERT_EQ(jwpaper::hardwareMargins(ppd.get(), &left, &top, &right, &bottom), r.margins);
        if (r.margins) {
            EXPECT_EQ(left, r.left);
            EXPECT_EQ(top, r.top);
            EXPECT_EQ(right, r.right);
            EXPECT_EQ(bottom, r.bottom);
        }
    }
    EXPECT_FALSE(jwpaper::hasCustomSizes(nullptr));
    jwpaper::CustomLimits l;
    EXPECT_FALSE(jwpaper::customLimits(nullptr, &l));
}

namespace {
// Filled by the message handler. It is a global because Qt takes a plain function pointer as the
// handler, which cannot carry a list along.
QStringList g_warnings;
// Keeps the text of warnings and swallows the other messages while it is installed, so it should
// be in place only around the calls under test.
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

// Custom-size limits no medium has: the limit is reported and falls back; a PPD left without a
// sane largest size takes no custom sizes at all, rather than taking them within 0 x 0.
TEST(PaperCustomLimits, DamagedLimitsFallBackOrTakeNoCustomSizes)
{
    QFile base(kFixture);
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QByteArray fixture = base.readAll();
    // These four texts must match the fixture's lines character for character, since the rows
    // below find and replace them.
    const QByteArray height = "*ParamCustomPageSize Height: 2 points 150 1400";
    const QByteArray width = "*ParamCustomPageSize Width: 1 points 100 900";
    const QByteArray maxHeight = "*MaxMediaHeight: \"1400\"", maxWidth = "*MaxMediaWidth: \"900\"";
    // Replacing a text that is not there changes nothing and gives no error. Without this check an
    // edited fixture would leave the rows testing an undamaged PPD.
    ASSERT_TRUE(fixture.contains(height) && fixture.contains(width) && fixture.contains(maxHeight) && fixture.contains(maxWidth));
    // In the first row the smallest height -1e30 becomes 0 and the largest, -5, is replaced by the
    // 1400 of *MaxMediaHeight, which gives {100, 0, 900, 1400}. Take that line away too, as in the
    // second row, and no largest height is left, so custom sizes are off. A range of 500 to 300 is
    // empty and has the same effect. A null in the last column means that no particular warning is
    // asked for.
    const struct {
        const char *what;
        QList<std::pair<QByteArray, QByteArray>> edits;
        bool hasCustom;
        jwpaper::CustomLimits expected;
        const char *reported;
    } rows[] = {
        {"smallest and largest height no medium has", {{height, "*ParamCustomPageSize Height: 2 points -1e30 -5"}},
         true, {100, 0, 900, 1400}, "Height (-1e+30)"},
        {"the same without *MaxMediaHeight",
         {{height, "*ParamCustomPageSize Height: 2 points -1e29 -6"}, {maxHeight, ""}}, false, {}, "Height (-6)"},
        {"largest width only from an infinite *MaxMediaWidth", {{width, ""}, {maxWidth, "*MaxMediaWidth: \"1e308\""}},
         false, {}, "MaxMediaWidth (1e+308)"},
        {"smallest width above the largest", {{width, "*ParamCustomPageSize Width: 1 points 500 300"}}, false, {}, nullptr},
    };
    QTemporaryDir dir;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        QByteArray text = fixture;
        for (const auto &[from, to] : r.edits)
            text.replace(from, to);
        const QString path = dir.filePath(QStringLiteral("limits.ppd"));
        // One file name serves all the rows, and truncating keeps the tail of a longer earlier
        // text out of a shorter one.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // Cleared per row, so a warning found below belongs to this row's PPD.
        g_warnings.clear();
        // Installed before the PPD is opened, so a warning is caught whether it comes up while
        // opening the file or while asking for its limits.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        PPD ppd = openPPD(path);
        ASSERT_TRUE(ppd);
        const bool has = jwpaper::hasCustomSizes(ppd.get());
        jwpaper::CustomLimits l;
        const bool limits = jwpaper::customLimits(ppd.get(), &l);
        // The former handler is back before the comparisons, so messages from there on go their
        // usual way.
        qInstallMessageHandler(previous);
        EXPECT_EQ(has, r.hasCustom);
        // Both questions must get the same answer; a printer that claims custom sizes without
        // usable limits would leave callers with no range to check against.
        EXPECT_EQ(limits, r.hasCustom);
        if (limits) {
            EXPECT_EQ(l.minWidth, r.expected.minWidth);
            EXPECT_EQ(l.minHeight, r.expected.minHeight);
            EXPECT_EQ(l.maxWidth, r.expected.maxWidth);
            EXPECT_EQ(l.maxHeight, r.expected.maxHeight);
        }
        if (r.reported) {
            EXPECT_TRUE(g_warnings.join('\n').contains(QLatin1String(r.reported))) << qPrintable(g_warnings.join('\n'));
        }
        // A printer that takes no custom sizes offers no custom paper of any size.
        if (!r.hasCustom) {
            // 300 x 400 lies within the limits of the undamaged fixture, so its refusal here is
            // due to the damage.
            EXPECT_FALSE(paperFromPPD(ppd.get(), QStringLiteral("Custom.300x400")));
        }
    }
}

TEST(PaperFromPPD, ValuesOutsideAnyRealMediumAreThePPDsDamage)
{
    // One sound sheet stands among the damaged ones, so the test also shows that a bad entry does
    // not spoil the rest of the PPD.
    PPD ppd = openPPD(QStringLiteral(FENDREL_SOURCE_DIR "/tests/printing/paper_fixtures/damaged-values.ppd"));
    ASSERT_TRUE(ppd);
    // Sheets of such sizes or imageable areas are not there; the sound one is.
    const struct {
        const char *name;
        bool exists;
    } sheets[] = {{"A4", true}, {"Huge", false}, {"NotANumber", false}, {"Outside", false}};
    for (const auto &s : sheets) {
        JWStatus st = kJWNoErr;
        Paper p = paperFromPPD(ppd.get(), QString::fromLatin1(s.name), &st);
        EXPECT_EQ(bool(p), s.exists) << s.name;
    }
    // The menu must drop the same sheets as the lookup by name; offering one that cannot be
    // created would leave an entry without a paper.
    QVariantList list;
    ASSERT_EQ(jwpaper::createMenuList(ppd.get(), nullptr, nullptr, {}, &list), kJWNoErr);
    QStringList ids;
    for (const MenuRow &r : readMenu(list))
        ids << r.paperID;
    EXPECT_EQ(ids, QStringList{QStringLiteral("A4")});
    // Infinite limits and a margin of -1e30: as for a PPD that gives none.
    jwpaper::CustomLimits l;
    EXPECT_FALSE(jwpaper::customLimits(ppd.get(), &l));
    float left = 0, top = 0, right = 0, bottom = 0;
    // A false result means that the PPD gives no margins, so the value of -1e30 never reaches a
    // page calculation.
    EXPECT_FALSE(jwpaper::hardwareMargins(ppd.get(), &left, &top, &right, &bottom));
    // A custom size beyond any medium is no paper, and its name never overflows.
    Paper huge;
    EXPECT_NE(JWPaperCreateCustom(nullptr, QStringLiteral("Huge"), QStringLiteral("Huge"), 600, 1e19, {}, huge.outPtr()),
              kJWNoErr);
    // The custom size name spells out a height of twenty digits. It must be refused as a size, not
    // wrapped round to some smaller number that looks usable.
    EXPECT_FALSE(paperFromPPD(ppd.get(), QStringLiteral("Custom.600x10000000000000000000")));
}

// ---- names and size texts ----

TEST(PaperNames, StandardMediaNames)
{
    // The size texts below depend on the locale, so it is fixed to one that measures in inches.
    LocaleScope us("en_US");
    // The same sheet is known by PPD keyword and by standard media name, and both lead to one
    // text. A variant suffix such as .Fullbleed is left out of the name. Sizes without a name are
    // described by their measure: 612 / 72 = 8.50 and 792 / 72 = 11.00 inches. A name that is
    // neither known nor a size comes back unchanged.
    const struct { const char *name; const char *expected; } rows[] = {
        {"A4", "A4"},
        {"iso_a4_210x297mm", "A4"},
        {"A4.Fullbleed", "A4"},
        {"na_letter_8.5x11in", "US Letter"},
        {"Env10", "Envelope #10"},
        {"EnvC5", "Envelope C5"},
        {"jis_b5_182x257mm", "JIS B5"},
        {"Tabloid", "Tabloid"},
        {"roll_max_8.5x20.00in", "8.50 by 20.00 inches"},
        {"Custom.612x792", "8.50 by 11.00 inches"},
        {"bogus", "bogus"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(RXBCreateLocalizedPaperName2(QString::fromLatin1(r.name), 0), QString::fromLatin1(r.expected))
            << r.name;
}

TEST(PaperNames, LocalizedNameFallsBackFromPrinterToPaperToTableToIdentifier)
{
    struct Row {
        QString id, display, ppdName;
        bool custom;
        const char *expected;
    };
    // Going down the table, one source after another is taken away: first the paper's own display
    // name is used, then the table of standard names for "A4" and "Env10", and for "weird-id",
    // which no table knows, the identifier itself.
    const Row rows[] = {
        {"A4", "DIN A4", "A4", false, "DIN A4"},
        {"A4", "", "A4", false, "A4"},
        {"Env10", "", "Env10", false, "Envelope #10"},
        {"weird-id", "", "", false, "weird-id"},
        {"Poster", "Poster", "Poster", true, "Poster"},
    };
    for (const Row &r : rows) {
        Paper p;
        // Custom papers are made by another call, which takes no PPD name, so the ppdName column
        // is not used for them.
        const JWStatus made = r.custom ? JWPaperCreateCustom(nullptr, r.id, r.display, 500, 700, {}, p.outPtr())
                                       : JWPaperCreate(nullptr, r.id, r.display, r.ppdName, 500, 700, {}, p.outPtr());
        ASSERT_EQ(made, kJWNoErr);
        QString name;
        // Passing no printer leaves out the names a PPD could supply, so the result rests on the
        // paper and the table.
        ASSERT_EQ(JWPaperCreateLocalizedName(p.get(), nullptr, &name), kJWNoErr);
        EXPECT_EQ(name, QString::fromLatin1(r.expected));
    }
    QString name;
    EXPECT_EQ(JWPaperCreateLocalizedName(nullptr, nullptr, &name), kJWParamErr);
}

TEST(PaperNames, SizeTextFollowsTheUsersMeasurementSystem)
{
    // Inches are points / 72 with two decimals: 595 / 72 = 8.26. Millimetres are points x 25.4 /
    // 72, rounded to whole numbers: 595 gives 209.9, shown as 210, and 792 gives 279.4, shown as
    // 279. The British row is there because it must read in millimetres, not inches.
    const struct { const char *locale; double w, h; const char *expected; } rows[] = {
        {"en_US", 612, 792, "8.50 by 11.00 inches"},
        {"en_US", 595, 842, "8.26 by 11.69 inches"},
        {"de_DE", 595, 842, "210 by 297 mm"},
        {"de_DE", 612, 792, "216 by 279 mm"},
        {"en_GB", 595.2756, 841.8898, "210 by 297 mm"},
    };
    for (const auto &r : rows) {
        // Declared inside the loop, so the former locale is back before the next row sets its own.
        LocaleScope scope(r.locale);
        EXPECT_EQ(JWPaperCreatePaperSizeStringPrivate(sizedPaper(r.w, r.h).get()), QString::fromLatin1(r.expected))
            << r.locale;
    }
    // No paper gives an empty text instead of a size of zero.
    EXPECT_TRUE(JWPaperCreatePaperSizeStringPrivate(nullptr).isEmpty());
}

// ---- the custom paper store ----

namespace {

// Gives a test an empty custom paper store by moving the user's configuration directory to a
// temporary one. The helpers go through the public calls, apart from storeFile, which lets a test
// damage the file behind their back.
class CustomPaperStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("XDG_CONFIG_HOME");
        // Set before the test body runs, because the place of the store follows from this
        // variable.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldHome); }

    // Uses the name as identifier and display name alike, so papers made with the same name share
    // an identity in the store.
    static Paper custom(const QString &name, double w, double h, const JWRect &m = {})
    {
        Paper p;
        EXPECT_EQ(JWPaperCreateCustom(nullptr, name, name, w, h, m, p.outPtr()), kJWNoErr);
        return p;
    }
    // Reads the store afresh and returns the identifiers in stored order. It also expects the read
    // to succeed, so where a test finds an empty list, the store reported no error.
    static QStringList storedIDs()
    {
        QList<JWPaper> list;
        EXPECT_EQ(JWPaperCopyUserPrefs(&list), kJWNoErr);
        QStringList ids;
        for (JWPaper p : list) {
            QString id;
            JWPaperGetID(p, &id);
            ids << id;
            EXPECT_TRUE(JWPaperIsCustom(p));
            // The copied list hands its references to the caller, so each paper is released once
            // its identifier is read.
            JWRelease(p);
        }
        return ids;
    }
    // Worked out anew at each call, since the answer depends on the environment that SetUp
    // changes.
    QString storeFile() const { return JWStore::userConfigPath(kJWCustomPapersStoreName); }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

} // namespace

TEST_F(CustomPaperStore, AddCopyRemove)
{
    // In a fresh directory there is no store file yet; that reads as an empty store and not as an
    // error.
    EXPECT_TRUE(storedIDs().isEmpty());
    Paper poster = custom(QStringLiteral("Poster"), 1000, 1400, {10, 11, 12, 13});
    // A name beyond ASCII and sizes with fractions, both exactly representable in binary, so text
    // and numbers can be compared exactly after their way through the file.
    Paper card = custom(QString::fromUtf8("Karte größer"), 300.5, 420.25);
    ASSERT_EQ(JWPaperAddToUserPrefs(poster.get()), kJWNoErr);
    ASSERT_EQ(JWPaperAddToUserPrefs(card.get()), kJWNoErr);
    ASSERT_EQ(JWPaperAddToUserPrefs(poster.get()), kJWNoErr); // the same paper is not stored twice
    // Papers come back in the order they were added, and adding Poster again did not move it to
    // the end.
    EXPECT_EQ(storedIDs(), (QStringList{"Poster", QString::fromUtf8("Karte größer")}));

    QList<JWPaper> list;
    ASSERT_EQ(JWPaperCopyUserPrefs(&list), kJWNoErr);
    // A fatal check, because the lines below index both elements.
    ASSERT_EQ(list.size(), 2);
    double w = 0, h = 0;
    JWRect m;
    QString name;
    JWPaperGetWidth(list[1], &w);
    JWPaperGetHeight(list[1], &h);
    JWPaperGetMargins(list[0], &m);
    JWPaperGetDisplayName(list[1], &name);
    EXPECT_EQ(w, 300.5);
    EXPECT_EQ(h, 420.25);
    EXPECT_EQ(m, (JWRect{10, 11, 12, 13}));
    EXPECT_EQ(name, QString::fromUtf8("Karte größer"));
    for (JWPaper p : list)
        JWRelease(p);

    // Two rows the user gave the same name are both kept, and go together.
    Paper posterWide = custom(QStringLiteral("Poster"), 1400, 1000);
    // Same name as the stored poster but 1400 x 1000 instead of 1000 x 1400, so a paper counts as
    // already stored only when more than its name agrees.
    ASSERT_EQ(JWPaperAddToUserPrefs(posterWide.get()), kJWNoErr);
    EXPECT_EQ(storedIDs(), (QStringList{"Poster", QString::fromUtf8("Karte größer"), "Poster"}));
    // Removal goes by identity, not by size: the paper passed is the upright poster, yet the wide
    // one leaves the store with it.
    EXPECT_EQ(JWPaperRemoveFromUserPrefs(poster.get()), kJWNoErr);
    EXPECT_EQ(storedIDs(), (QStringList{QString::fromUtf8("Karte größer")}));
    // The name was fully removed by the call before, so a second removal has nothing to find and
    // says so.
    EXPECT_EQ(JWPaperRemoveFromUserPrefs(poster.get()), kJWNotFoundErr);
    EXPECT_EQ(JWPaperAddToUserPrefs(nullptr), kJWParamErr);
    EXPECT_EQ(JWPaperRemoveFromUserPrefs(nullptr), kJWParamErr);
    EXPECT_EQ(JWPaperCopyUserPrefs(nullptr), kJWParamErr);
}

TEST_F(CustomPaperStore, DamagedFileReadsAsEmptyAndIsKeptUntilTheNextSave)
{
    // The temporary directory is empty, and opening a file for writing does not create the folders
    // above it.
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    // JSON cut off in the middle of a string, as an interrupted write would leave it.
    const QByteArray damaged = "{\"version\": 1, \"papers\": [ {\"id\": \"Pos";
    {
        QFile f(storeFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // The inner block has closed the file, so the damaged bytes are on disk. The read must succeed
    // with no papers, not report an error.
    EXPECT_TRUE(storedIDs().isEmpty());
    {
        QFile f(storeFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Reading must not tidy up: the bytes stay as they were, so the user can still rescue
        // something from them.
        EXPECT_EQ(f.readAll(), damaged);
    }
    ASSERT_EQ(JWPaperAddToUserPrefs(custom(QStringLiteral("Fresh"), 200, 300).get()), kJWNoErr);
    // The save replaced the damaged text with a whole store that can be read again.
    EXPECT_EQ(storedIDs(), QStringList{"Fresh"});
}

TEST_F(CustomPaperStore, MalformedEntriesAreSkipped)
{
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    QFile f(storeFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A bad entry costs only itself. Refused are a width given as text, a missing identifier, a
    // width of zero, a margin that is no number, and an entry that is no object. The last entry is
    // kept although it has no name and gives just one margin, so those parts are optional.
    f.write(R"({"version": 1, "papers": [
        {"id": "Good", "name": "Good", "width": 300, "height": 400},
        {"id": "Text", "name": "Text", "width": "300", "height": 400},
        {"name": "NoID", "width": 300, "height": 400},
        {"id": "Zero", "width": 0, "height": 400},
        {"id": "BadMargin", "width": 300, "height": 400, "margins": {"top": "a"}},
        17,
        {"id": "Also", "width": 100.5, "height": 200, "margins": {"left": 3}}
    ]})");
    f.close();
    EXPECT_EQ(storedIDs(), (QStringList{"Good", "Also"}));
}

// Adds papers from several processes at once; none may be lost.
TEST_F(CustomPaperStore, ConcurrentWritersLoseNothing)
{
    // Four processes with eight papers apiece, so 32 entries must be in the store at the end.
    const int writers = 4, perWriter = 8;
    QList<QProcess *> children;
    for (int i = 0; i < writers; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        // The writer's number becomes part of the identifiers, which keeps papers from different
        // children distinct. Its presence also tells the child's test that it is meant to run.
        env.insert(QStringLiteral("FENDREL_PAPER_WRITER"), QString::number(i));
        env.insert(QStringLiteral("FENDREL_PAPER_COUNT"), QString::number(perWriter));
        p->setProcessEnvironment(env);
        // The children run this same test binary, found through /proc/self/exe and thus on Linux
        // only. The filter limits them to the writer test; without it each child would run this
        // test again and start children of its own.
        p->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 {QStringLiteral("--gtest_filter=CustomPaperStoreWriter.*")});
        children << p;
    }
    // Waiting begins only after all the children are started; waiting inside the first loop would
    // run them one after another and never make them compete for the file.
    for (QProcess *p : children) {
        EXPECT_TRUE(p->waitForFinished(60000));
        // A failed ASSERT in a child makes its exit code non-zero, which is how a failure there
        // reaches this test, along with the child's output.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
        delete p;
    }
    QStringList ids = storedIDs();
    // The first count shows that no entry was lost or added twice overall; the second, after
    // removing duplicates, that the 32 are all different, so a repeated entry cannot hide a lost
    // one.
    EXPECT_EQ(ids.size(), writers * perWriter);
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), writers * perWriter);
}

// The child side of ConcurrentWritersLoseNothing; does nothing when run on its own.
TEST(CustomPaperStoreWriter, AddPapers)
{
    // An empty value means that nobody started this as a child, so the test is skipped and leaves
    // the user's real store alone.
    const QByteArray writer = qgetenv("FENDREL_PAPER_WRITER");
    if (writer.isEmpty())
        GTEST_SKIP() << "run by CustomPaperStore.ConcurrentWritersLoseNothing";
    const int count = qEnvironmentVariableIntValue("FENDREL_PAPER_COUNT");
    for (int i = 0; i < count; ++i) {
        // For writer 2 and its sixth paper this gives "w2-5", unique across writers and rounds.
        const QString id = QStringLiteral("w%1-%2").arg(QString::fromLatin1(writer)).arg(i);
        Paper p;
        ASSERT_EQ(JWPaperCreateCustom(nullptr, id, id, 100 + i, 200 + i, {}, p.outPtr()), kJWNoErr);
        // Each paper is saved on its own instead of in one go, so a child reads and rewrites the
        // store many times while the others do the same.
        ASSERT_EQ(JWPaperAddToUserPrefs(p.get()), kJWNoErr);
    }
}

namespace {

TEST(CustomPaperBounds, TheSmallestPaperIsAPoint)
{
    // The smallest side accepted is 1 point. The value 1e-300 is greater than zero, so a mere test
    // for a positive size would let it pass. The height is fixed at 100, which leaves the width
    // alone to decide.
    const struct {
        double side;
        bool made;
    } rows[] = {{1e-300, false}, {0.5, false}, {0, false}, {-1, false}, {1, true}, {72, true}};
    for (const auto &row : rows) {
        JWPaper paper = nullptr;
        const JWStatus status = JWPaperCreateCustom(nullptr, QStringLiteral("tiny"), QStringLiteral("tiny"), row.side, 100,
                                                    JWRect{}, &paper);
        EXPECT_EQ(status == kJWNoErr, row.made) << row.side;
        // Released whenever a paper came back, even in a row that expected none, so a failing row
        // does not leak.
        if (paper)
            JWRelease(paper);
    }
}

} // namespace
