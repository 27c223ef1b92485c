// Paper values: names (UUID names, missing names), equality by paper identifier, the margin
// description in the user's unit, and the ticket dictionary.
#include "model/JWPaperSize.h"
#include "platform/printing/JWPaper.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct LocaleScope {
    explicit LocaleScope(const QLocale &l) : old(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(old); }
    QLocale old;
};

JWRef<JWOpaquePaper> makePaper(const QString &id, double w, double h, double margin = 18, bool custom = false)
{
    JWRef<JWOpaquePaper> paper;
    const JWRect margins{margin, margin, margin, margin};
    if (custom)
        JWPaperCreateCustom(nullptr, id, id, w, h, margins, paper.outPtr());
    else
        JWPaperCreate(nullptr, id, id, id, w, h, margins, paper.outPtr());
    return paper;
}

} // namespace

TEST(PaperSize, NamesShownForUUIDsAndMissingNames)
{
    const auto a4 = makePaper(QStringLiteral("A4"), 595.28, 841.89);
    ASSERT_TRUE(a4);
    const QString size = JWPaperCreatePaperSizeStringPrivate(a4.get());
    struct Row {
        QString given;
        QString shown;
    };
    const Row rows[] = {
        {QStringLiteral("A4 Sheet"), QStringLiteral("A4 Sheet")},
        {QStringLiteral("6F1C2B7E-3D4A-4B5C-9D8E-1F2A3B4C5D6E"), size},
        {QStringLiteral("6f1c2b7e-3d4a-4b5c-9d8e-1f2a3b4c5d6e"), size},
        {QStringLiteral("00000000-0000-0000-0000-000000000000"), QStringLiteral("00000000-0000-0000-0000-000000000000")},
        {QStringLiteral("{6F1C2B7E-3D4A-4B5C-9D8E-1F2A3B4C5D6E}"), QStringLiteral("{6F1C2B7E-3D4A-4B5C-9D8E-1F2A3B4C5D6E}")},
        {QString(), QStringLiteral("Unknown Paper Name")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(qPrintable(r.given));
        const auto paper = JWPaperSize::initWithJWPaper(a4.get(), r.given, false);
        EXPECT_EQ(paper->paperName(), r.shown);
        EXPECT_TRUE(paper->paperDescriptionString().startsWith(r.shown + QStringLiteral(": ")));
    }
}

TEST(PaperSize, EqualWhenTheIdentifiersAre)
{
    const auto a4 = makePaper(QStringLiteral("A4"), 595.28, 841.89);
    const auto a4Again = makePaper(QStringLiteral("A4"), 595.28, 841.89, 0);
    const auto letter = makePaper(QStringLiteral("Letter"), 612, 792);
    const auto one = JWPaperSize::initWithJWPaper(a4.get(), QStringLiteral("A4"), true);
    const auto other = JWPaperSize::initWithJWPaper(a4Again.get(), QStringLiteral("Another"), false);
    const auto sameName = JWPaperSize::initWithJWPaper(letter.get(), QStringLiteral("A4"), true);
    const auto noPaper = JWPaperSize::initWithJWPaper(nullptr, QStringLiteral("A4"), true);
    EXPECT_TRUE(one->isEqualTo(other));
    EXPECT_TRUE(other->isEqualTo(one));
    EXPECT_FALSE(one->isEqualTo(sameName));
    EXPECT_FALSE(one->isEqualTo(noPaper));
    EXPECT_FALSE(noPaper->isEqualTo(noPaper)); // no identifier: equal to nothing
    EXPECT_FALSE(one->isEqualTo(nullptr));
    EXPECT_EQ(one->paperID(), QStringLiteral("A4"));
    EXPECT_TRUE(noPaper->paperID().isNull());
    EXPECT_TRUE(noPaper->paperDict().isEmpty());
}

TEST(PaperSize, MarginsInTheUnitOfEachCall)
{
    const auto paper = makePaper(QStringLiteral("A4"), 595.28, 841.89, 18);
    struct Row {
        QLocale locale;
        const char *margin; // each of the four
    };
    // Imperial, metric, then imperial again: the unit's suffix follows the unit of each call.
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.25 in"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "6.35 mm"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.25 in"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.margin);
        LocaleScope scope(r.locale);
        const auto p = JWPaperSize::initWithJWPaper(paper.get(), QStringLiteral("Sheet"), false);
        const QString m = QLatin1String(r.margin);
        EXPECT_EQ(p->paperDescriptionString(),
                  QStringLiteral("Sheet: %1\n  Top %2  Bottom %2\n  Left %2  Right %2").arg(p->paperSizeString(), m));
    }
}

TEST(PaperSize, RenamingKeepsTheDescriptionAndTheTicketTravels)
{
    const auto poster = makePaper(QStringLiteral("Poster"), 500, 700, 10, true);
    const auto p = JWPaperSize::initWithJWPaper(poster.get(), QStringLiteral("Poster"), true);
    const QString description = p->paperDescriptionString();
    p->setPaperName(QStringLiteral("Suggested Poster"));
    EXPECT_EQ(p->paperName(), QStringLiteral("Suggested Poster"));
    EXPECT_EQ(p->paperDescriptionString(), description);
    EXPECT_TRUE(p->isCustomPaper());
    EXPECT_TRUE(p->isCurrent());
    EXPECT_EQ(p->paperDict().value(kJWPaperInfoPaperIDKey).toString(), QStringLiteral("Poster"));
    // The dictionary is a paper ticket the library can make the same paper from again.
    JWRef<JWOpaquePaper> back;
    ASSERT_EQ(JWPaperCreateWithTicketRef(p->paperDict(), back.outPtr()), kJWNoErr);
    EXPECT_TRUE(JWPaperSize::initWithJWPaper(back.get(), QString(), false)->isEqualTo(p));
}

TEST(PaperSize, DimensionalNameInTheRegionsUnit)
{
    const auto letter = makePaper(QStringLiteral("Letter"), 612, 792);
    {
        LocaleScope us(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(JWPaperSize::getDimensionalName(letter.get()), QStringLiteral("8.5 x 11"));
    }
    {
        LocaleScope de(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(JWPaperSize::getDimensionalName(letter.get()), QStringLiteral("215,9 x 279,4"));
    }
}
