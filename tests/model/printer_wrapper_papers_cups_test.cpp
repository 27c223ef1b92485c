// Printer papers: the menu list grouped into loaded, custom and other papers (loaded from what the
// driverless printer reports), the match of a paper across printers, and roll papers within the
// printer's custom-size limits.
#include "printer_test_support.h"

#include "model/JWMediaName.h"
#include "model/JWPaperSize.h"
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWStore.h"

#include <QSet>
#include <cmath>

using printer_test::wrap;

namespace {

QSet<QString> ids(const QList<std::shared_ptr<JWPaperSize>> &papers)
{
    QSet<QString> set;
    for (const auto &p : papers)
        set.insert(p->paperID());
    return set;
}

class PrinterWrapperPapers : public printer_test::PrintSystemTest {};

} // namespace

TEST_F(PrinterWrapperPapers, DriverlessPapersAreGroupedByWhatIsLoaded)
{
    const auto w = wrap("fendrel_ipp", info);
    int told = 0;
    const auto token = w->observe(QStringLiteral("paperList"), [&] { ++told; });
    w->updatePaperLists();
    ASSERT_FALSE(w->paperList().isEmpty());
    EXPECT_TRUE(w->loadedPapers().isEmpty()); // nothing reported yet
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !w->readyMedia().isEmpty(); }, 20000));
    w->updatePaperLists();
    EXPECT_EQ(told, 2);

    QStringList loaded;
    for (const auto &p : w->loadedPapers()) {
        double width = 0, height = 0;
        JWPaperGetWidth(p->jwPaper(), &width);
        JWPaperGetHeight(p->jwPaper(), &height);
        loaded << QStringLiteral("%1x%2").arg(std::lround(width)).arg(std::lround(height));
    }
    loaded.removeDuplicates();
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList{"288x432", "595x842", "612x792"})); // 4x6 in, A4, Letter
    // Every paper is in exactly one group.
    const int total = w->loadedPapers().size() + w->customPapers().size() + w->otherPapers().size();
    EXPECT_EQ(total, w->paperList().size());
    EXPECT_EQ(ids(w->loadedPapers()).intersect(ids(w->otherPapers())), QSet<QString>());
    EXPECT_FALSE(w->otherPapers().isEmpty());

    // PPD queues have no information query: nothing is loaded.
    const auto mono = wrap("fendrel_mono", info);
    mono->updatePaperLists();
    EXPECT_FALSE(mono->paperList().isEmpty());
    EXPECT_TRUE(mono->loadedPapers().isEmpty());
    EXPECT_EQ(mono->otherPapers().size() + mono->customPapers().size(), mono->paperList().size());
}

TEST_F(PrinterWrapperPapers, MatchingAPaperAcrossPrinters)
{
    const auto mono = wrap("fendrel_mono", info);
    const auto color = wrap("fendrel_color", info);
    mono->updatePaperLists();
    color->updatePaperLists();
    bool checkedGroup = false;
    for (const auto &entry : mono->paperList()) {
        const auto variants = entry->subPaperSizes();
        if (variants.isEmpty()) {
            const auto match = color->findMatchingJWPaperSize(entry);
            EXPECT_TRUE(match->isEqualTo(entry)) << qPrintable(entry->paperID());
            EXPECT_TRUE(color->paperList().contains(match) || match->isCurrent());
            continue;
        }
        // A group: named after one of its variants, whose paper it shows; matches go to variants.
        checkedGroup = true;
        bool named = false;
        for (const auto &v : variants)
            named = named || (v->paperName() == entry->paperName() && v->isEqualTo(entry));
        EXPECT_TRUE(named);
        for (const auto &v : variants)
            EXPECT_EQ(mono->findMatchingJWPaperSize(v), v);
    }
    EXPECT_TRUE(checkedGroup || mono->paperList().size() > 1);

    // A paper the printer does not list comes back as a new current paper of the same sheet.
    JWRef<JWOpaquePaper> odd;
    ASSERT_EQ(JWPaperCreate(nullptr, QStringLiteral("Odd"), QStringLiteral("Odd"), QString(), 300, 400, {},
                            odd.outPtr()), kJWNoErr);
    const auto oddPaper = JWPaperSize::initWithJWPaper(odd.get(), QStringLiteral("Odd"), false);
    const auto match = mono->findMatchingJWPaperSize(oddPaper);
    EXPECT_NE(match, oddPaper);
    EXPECT_TRUE(match->isEqualTo(oddPaper));
    EXPECT_TRUE(match->isCurrent());
    EXPECT_EQ(match->paperName(), QStringLiteral("Odd"));
}

TEST_F(PrinterWrapperPapers, ChoosingAPaperOnAQueueWithoutAPPD)
{
    using fendrel::test::PrintSystem;
    const QString queue = QStringLiteral("papers_raw");
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-p", queue, "-E", "-v", "file:///dev/null", "-m", "raw"}).ok());
    struct Removal {
        QString queue;
        ~Removal() { fendrel::test::PrintSystem::run({"lpadmin", "-x", queue}); }
    } removal{queue};
    const auto raw = wrap(queue, info);
    ASSERT_TRUE(raw);
    info->setCurrentPrinter(raw);
    raw->updatePaperLists();
    int chosen = 0;
    for (const auto &entry : raw->paperList()) {
        const auto paper = entry->subPaperSizes().isEmpty() ? entry : entry->subPaperSizes().first();
        if (paper->isEqualTo(info->paperSizeObject()))
            continue;
        SCOPED_TRACE(qPrintable(paper->paperID()));
        info->setPaperSizeObject(paper);
        EXPECT_EQ(info->paperSizeObject(), paper); // accepted, as its option changes are
        if (++chosen == 2)
            break;
    }
    EXPECT_EQ(chosen, 2) << "the raw queue lists papers";
}

TEST_F(PrinterWrapperPapers, RollPapersFitThePrintersLimits)
{
    const auto custom = wrap("fendrel_custom", info); // custom heights 72 to 1008 points
    const JWCustomPaperSheetSize limits = custom->customPaperSizeHardwareSheetSize();
    ASSERT_EQ(limits.maxHeight, 1008.0f);
    ASSERT_EQ(limits.minHeight, 72.0f);
    EXPECT_TRUE(custom->hasCustomPaperSizes());
    struct Row {
        const char *roll;
        QStringList names;
    };
    const Row rows[] = {
        {"roll_max_4x100in", {"roll_max_4x2.25in", "roll_max_4x2.40in", "roll_max_4x2.67in", "roll_max_4x3.00in",
                              "roll_max_4x4.00in", "roll_max_4x5.33in", "roll_max_4x6.00in", "roll_max_4x6.67in",
                              "roll_max_4x7.11in"}},
        // 8.5 in wide: 3:5 (1020 pt) and 9:16 (1088 pt) are taller than the printer takes.
        {"roll_max_8.5x100in", {"roll_max_8.5x4.78in", "roll_max_8.5x5.10in", "roll_max_8.5x5.67in",
                                "roll_max_8.5x6.38in", "roll_max_8.5x8.50in", "roll_max_8.5x11.33in",
                                "roll_max_8.5x12.75in"}},
        // 1 in wide: the four wide ratios fall below the smallest height; 1:1 meets it exactly.
        {"roll_max_1x100in", {"roll_max_1x1.00in", "roll_max_1x1.33in", "roll_max_1x1.50in", "roll_max_1x1.67in",
                              "roll_max_1x1.78in"}},
        {"roll", {}}, // a name that does not parse gives nothing
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.roll);
        const auto roll = JWMediaName::jwMediaNameWithString(QString::fromLatin1(r.roll));
        const auto papers = custom->rollPapersForMedia(roll);
        QStringList names;
        for (const auto &p : papers) {
            names << p->paperID();
            double height = 0;
            JWPaperGetHeight(p->jwPaper(), &height);
            EXPECT_GE(height, limits.minHeight);
            EXPECT_LE(height, limits.maxHeight);
            EXPECT_FALSE(p->isCurrent());
            EXPECT_FALSE(p->paperName().isEmpty());
        }
        EXPECT_EQ(names, r.names);
    }
    // A printer that takes no custom sizes cuts no rolls.
    const auto mono = wrap("fendrel_mono", info);
    EXPECT_TRUE(mono->rollPapersForMedia(JWMediaName::jwMediaNameWithString(QStringLiteral("roll_max_4x100in"))).isEmpty());
}

TEST_F(PrinterWrapperPapers, AUsersPaperOfALoadedSizeIsACustomPaperNotALoadedOne)
{
    JWPaper a4 = nullptr;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("My A4"), QStringLiteral("My A4"), 595.2756, 841.8898, JWRect{}, &a4),
              kJWNoErr);
    ASSERT_EQ(JWPaperAddToUserPrefs(a4), kJWNoErr);
    const auto w = wrap("fendrel_ipp", info);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !w->readyMedia().isEmpty(); }, 20000));
    w->updatePaperLists();
    const QSet<QString> loaded = ids(w->loadedPapers()), custom = ids(w->customPapers());
    JWPaperRemoveFromUserPrefs(a4);
    JWRelease(a4);
    JWStore::flush(10000);
    EXPECT_FALSE(loaded.contains(QStringLiteral("My A4")));
    EXPECT_TRUE(custom.contains(QStringLiteral("My A4"))) << qPrintable(QStringList(custom.values()).join(u','));
}

TEST_F(PrinterWrapperPapers, AUsersPaperOnAPrinterWithoutCustomSizesFallsBackToOneItHas)
{
    JWRef<JWOpaquePaper> mine;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Mine"), QStringLiteral("Mine"), 300, 400, JWRect{}, mine.outPtr()),
              kJWNoErr);
    const auto custom = JWPaperSize::initWithJWPaper(mine.get(), QStringLiteral("Mine"), true);
    ASSERT_TRUE(custom->isCustomPaper());
    int checked = 0;
    for (const char *queue : {"fendrel_mono", "fendrel_color", "fendrel_ipp", "fendrel_cp_variable"}) {
        SCOPED_TRACE(queue);
        const auto w = wrap(queue, info);
        ASSERT_NE(w, nullptr);
        const auto match = w->findMatchingJWPaperSize(custom);
        ASSERT_NE(match, nullptr);
        if (w->hasCustomPaperSizes()) {
            EXPECT_TRUE(match->isEqualTo(custom)) << "a printer that takes custom sizes keeps it";
            continue;
        }
        ++checked;
        EXPECT_FALSE(match->isCustomPaper());
        QList<std::shared_ptr<JWPaperSize>> all;
        for (const auto &entry : w->paperList())
            all << entry << entry->subPaperSizes();
        EXPECT_TRUE(all.contains(match)) << "one of the printer's own papers";
    }
    if (!checked)
        GTEST_SKIP() << "every test queue takes custom sizes";

    // Switching to such a printer with the paper current: the print info takes one of its own.
    for (const char *queue : {"fendrel_mono", "fendrel_color", "fendrel_ipp", "fendrel_cp_variable"}) {
        const auto w = wrap(queue, info);
        if (w->hasCustomPaperSizes())
            continue;
        SCOPED_TRACE(queue);
        info->setPaperSizeObject(custom);
        info->setCurrentPrinter(w);
        ASSERT_NE(info->paperSizeObject(), nullptr);
        EXPECT_FALSE(info->paperSizeObject()->isCustomPaper()) << "the print info takes one of the printer's papers";
        break;
    }
}

// Papers are named by the printer's strings file where it has one ("media.<PWG name>", fetched
// with the printer's information in the background), else by the PPD's own texts, else by the
// standard names of the media registry.
TEST_F(PrinterWrapperPapers, PapersAreNamedByThePrintersStringsElseByThePPDElseByTheirStandardNames)
{
    const struct {
        const char *queue;
        const char *ppdName;
        const char *name;
    } cases[] = {
        {"fendrel_ipp", "4x6.Borderless", "Index Card (4 x 6 in) (Borderless)"}, // the strings file
        {"fendrel_ipp", "Env10", "Business Envelope No. 10"},
        {"fendrel_ipp", "EnvDL", "DL Envelope"},
        {"fendrel_ipp", "A5", "A5"},                                        // none there: the registry's
        {"fendrel_mono", "Letter", "US Letter"},                            // the PPD's texts
        {"fendrel_mono", "B5", "B5 (JIS)"},
    };
    QMap<QString, std::shared_ptr<HXPrinterWrapper>> printers;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.queue) + " " + c.ppdName);
        auto &w = printers[QString::fromLatin1(c.queue)];
        if (!w) {
            w = wrap(c.queue, info);
            ASSERT_NE(w, nullptr);
            w->updatePaperLists();
            if (w->isWiskel()) {
                // The list is built before the printer's strings come; the next update (the paper
                // rows make one when the printer's information arrives) names it by them.
                ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !w->localizableStringsDict().isEmpty(); }, 30000));
                w->updatePaperLists();
            }
        }
        std::shared_ptr<JWPaperSize> found;
        for (const auto &entry : w->paperList())
            for (const auto &p : QList<std::shared_ptr<JWPaperSize>>{entry} + entry->subPaperSizes()) {
                QString keyword;
                JWPaperGetPPDPaperName(p->jwPaper(), &keyword);
                if (keyword == QLatin1String(c.ppdName))
                    found = p;
            }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->paperName().toStdString(), c.name);
    }
}
