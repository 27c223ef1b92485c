// The PPD wrapper's opening, queries, marking rule and constraint table, on real PPDs of
// cups-filters and openprinting-ppds and on a small hand-written one with many constraints.
#include "ppd_test_support.h"

#include "platform/hx/HXDispatch.h"
#include "platform/printing/JWPreferences.h"

#include <QLocale>
#include <atomic>
#include <thread>

using namespace fendrel::test;

// Checks the encoding and the constraint table on real files first, then the mapping of encoding
// names by changing the open PPD's structure, and last a wrapper that has no PPD at all.
TEST(PPDWrapperOpening, EncodingAndTableFollowThePPD)
{
    // libcups hands every text over as UTF-8 and says so in the structure.
    for (const QString &path : {kPxlMono, ppdFixture("fendrel-conflicts.ppd"), ppdFixture("openprinting-NRG-MP_W6700_PDF.ppd")}) {
        PPDBench b(path);
        ASSERT_TRUE(b.ppd()) << qPrintable(path);
        EXPECT_EQ(b.wrapper->ppdEncoding(), kJWTextEncodingUTF8) << qPrintable(path);
        ASSERT_TRUE(b.wrapper->ppdConstraintsDict());
    }
    // A name without a mapping, here ISOLatin2, and a missing name both fall back to MacRoman, not
    // to UTF-8.
    struct Case {
        const char *name;
        uint64_t encoding;
    } cases[] = {
        {"ISOLatin1", kJWTextEncodingISOLatin1}, {"WindowsANSI", kJWTextEncodingWindowsCP1252},
        {"JIS83-RKSJ", kJWTextEncodingShiftJIS},  {"UTF8", kJWTextEncodingUTF8},
        {"ISOLatin2", kJWTextEncodingMacRoman},   {nullptr, kJWTextEncodingMacRoman},
    };
    PPDBench b(kPxlMono);
    // The string belongs to the PPD structure and libcups frees it on closing, while the names put
    // in its place are literals. The original pointer is therefore kept and has to be put back
    // before the bench goes away.
    char *own = b.ppd()->lang_encoding;
    for (const Case &c : cases) {
        b.ppd()->lang_encoding = const_cast<char *>(c.name);
        // The encoding is worked out on this call and then remembered, so changing lang_encoding
        // alone would not alter what ppdEncoding returns.
        b.wrapper->setPPDEncoding();
        EXPECT_EQ(b.wrapper->ppdEncoding(), c.encoding) << (c.name ? c.name : "none");
    }
    // The loop above uses EXPECT and not ASSERT, so a failing row cannot leave the test before
    // this line.
    b.ppd()->lang_encoding = own;

    // Without a library printer nothing opens: every query finds nothing, everything is installed.
    ensureApp();
    JW_PPDWrapper none(nullptr, nullptr, HXPrintInfo::create());
    EXPECT_EQ(none.ppdFile(), nullptr);
    EXPECT_EQ(none.ppdEncoding(), kJWTextEncodingNone);
    EXPECT_FALSE(none.ppdConstraintsDict());
    EXPECT_EQ(none.findOption("PageSize"), nullptr);
    EXPECT_TRUE(none.isInstalledForOption(QStringLiteral("Duplex"), QStringLiteral("DuplexNoTumble")));
    EXPECT_FALSE(none.isConstrainedForOption(QStringLiteral("InputSlot"), QStringLiteral("Envelope")));
    // With no PPD there is nothing to conflict with, so the change is approved, not refused.
    EXPECT_TRUE(none.willChangeOption(QStringLiteral("Duplex"), QStringLiteral("DuplexTumble"), HXPrintInfo::create()));
}

TEST(PPDWrapperQueries, KeywordsAndChoiceLists)
{
    // The result is a position in a fixed list of keywords. 0 is a valid position, as "General"
    // shows, and -1 means not in the list, so callers must not test the result as a boolean.
    EXPECT_EQ(JW_PPDWrapper::getIndexOfSetting(QStringLiteral("ManualFeed")), 4);
    EXPECT_EQ(JW_PPDWrapper::getIndexOfSetting(QStringLiteral("PageRegion")), 6);
    EXPECT_EQ(JW_PPDWrapper::getIndexOfSetting(QStringLiteral("General")), 0);
    EXPECT_EQ(JW_PPDWrapper::getIndexOfSetting(QStringLiteral("Resolution")), -1);
    // "CustomPageSize" counts as a page option next to the plain keywords, and the comparison is
    // case-sensitive, so "pagesize" does not.
    EXPECT_TRUE(JW_PPDWrapper::isPageOption("CustomPageSize"));
    EXPECT_TRUE(JW_PPDWrapper::isPageOption("PageRegion"));
    EXPECT_FALSE(JW_PPDWrapper::isPageOption("pagesize"));

    PPDBench b(kPxlMono);
    // Each entry is a pair of strings whose first element is the choice keyword. The entries keep
    // a usable order: the test relies on "Default" coming first.
    const QList<QStringList> trays = b.wrapper->choicesForOption(b.wrapper->findOption("InputSlot"));
    ASSERT_FALSE(trays.isEmpty());
    EXPECT_EQ(trays.first(), (QStringList{QStringLiteral("Default"), QStringLiteral("Default")}));
    EXPECT_TRUE(std::any_of(trays.begin(), trays.end(),
                            [](const QStringList &p) { return p.value(0) == QLatin1String("Envelope"); }));
    // A null option gives an empty list, so the result of findOption can be passed on without a
    // check.
    EXPECT_TRUE(b.wrapper->choicesForOption(nullptr).isEmpty());
    EXPECT_TRUE(b.wrapper->findOptionChoice("InputSlot", "Envelope"));
    EXPECT_FALSE(b.wrapper->findOptionChoice("InputSlot", "Tray9"));
    EXPECT_TRUE(b.wrapper->findAttr("ColorDevice"));

    // The duplexer is an installable option that is off.
    EXPECT_TRUE(b.wrapper->hasInstallableConflict("Duplex", "DuplexNoTumble"));
    // The answer depends on the choice and not just on the option: DuplexTumble needs the missing
    // duplexer, while None works without it.
    EXPECT_FALSE(b.wrapper->isInstalledForOption(QStringLiteral("Duplex"), QStringLiteral("DuplexTumble")));
    EXPECT_TRUE(b.wrapper->isInstalledForOption(QStringLiteral("Duplex"), QStringLiteral("None")));
    // A keyword that does not convert counts as absent: installed.
    EXPECT_TRUE(b.wrapper->isInstalledForOption(QStringLiteral("Dupléx"), QStringLiteral("DuplexTumble")));
}

TEST(PPDWrapperMarking, MarkingRuleAndUnmarking)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    // markOption does mark Collate. Starting from a mark shows that jwMarkPPDption takes an
    // existing one away and does not merely skip the option.
    b.wrapper->markOption("Collate", "True");
    ASSERT_EQ(b.marked("Collate"), QStringLiteral("True"));

    // "Collate…" is never marked, whatever the choice.
    b.wrapper->jwMarkPPDption("Collate", "True");
    EXPECT_TRUE(b.marked("Collate").isNull());
    // The "ZL_FIRSTPAGE_" prefix is dropped before marking, so the mark lands on the plain
    // InputSlot option.
    b.wrapper->jwMarkPPDption("ZL_FIRSTPAGE_InputSlot", "Tray1");
    EXPECT_EQ(b.marked("InputSlot"), QStringLiteral("Tray1"));
    b.wrapper->jwMarkPPDption("MediaType", "Transparency"); // conflicts are ignored
    EXPECT_EQ(b.marked("MediaType"), QStringLiteral("Transparency"));
    // Transparency conflicts with the default ColorModel=RGB, and both are now marked, so libcups
    // counts at least one conflict.
    EXPECT_GT(ppdConflicts(b.ppd()), 0);

    // A conflicting trial mark leaves the option without any mark, not at its old choice.
    b.wrapper->unmarkOption("MediaType");
    // Makes sure that the trial of Transparency on the next line has a marked choice to conflict
    // with.
    b.wrapper->markOption("ColorModel", "RGB");
    EXPECT_FALSE(b.wrapper->isOptionChoiceAvailable("MediaType", "Transparency", true));
    EXPECT_TRUE(b.marked("MediaType").isNull());
    // With the last argument false, an available choice is reported without leaving a mark, so the
    // call works as a plain question. Vellum is turned down in this mode as well.
    EXPECT_TRUE(b.wrapper->isOptionChoiceAvailable("MediaType", "Labels", false));
    EXPECT_TRUE(b.marked("MediaType").isNull());
    EXPECT_FALSE(b.wrapper->isOptionChoiceAvailable("MediaType", "Vellum", false));

    // Page sizes: a custom name needs no choice, an unknown name marks nothing.
    b.wrapper->unmarkOption("InputSlot"); // Tray 1 takes no custom sizes
    // The last argument picks the option to mark: true for PageSize, false for PageRegion. A name
    // such as "Custom.300x400" ends up as the choice "Custom".
    EXPECT_TRUE(b.wrapper->markPageSizeOrPageRegion("Custom.300x400", true));
    EXPECT_EQ(b.marked("PageSize"), QStringLiteral("Custom"));
    // A failed call keeps the earlier mark, so the custom size is still there afterwards.
    EXPECT_FALSE(b.wrapper->markPageSizeOrPageRegion("Tabloid", true));
    EXPECT_EQ(b.marked("PageSize"), QStringLiteral("Custom"));
    EXPECT_TRUE(b.wrapper->markPageSizeOrPageRegion("A4", false));
    EXPECT_EQ(b.marked("PageRegion"), QStringLiteral("A4"));
}

TEST(PPDWrapperMarking, InstallableDefaultsOnly)
{
    PPDBench b(kPxlColor);
    // Moves the installable option away from its default, so that finding False afterwards proves
    // a reset.
    b.wrapper->markOption("OptionDuplex", "True");
    b.wrapper->markInstallableOptionDefaultsOnly();
    EXPECT_EQ(b.marked("OptionDuplex"), QStringLiteral("False"));
    for (const char *option : {"PageSize", "InputSlot", "ColorModel", "Duplex", "Resolution"})
        EXPECT_TRUE(b.marked(option).isNull()) << option;
    // The count covers the whole PPD, including options the loop does not name: OptionDuplex=False
    // is the only mark left.
    EXPECT_EQ(cupsArrayCount(b.ppd()->marked), 1);

    // Without an "InstallableOptions" group nothing stays marked.
    PPDBench plain(ppdFixture("fendrel-custom-size.ppd"));
    plain.wrapper->markInstallableOptionDefaultsOnly();
    EXPECT_EQ(cupsArrayCount(plain.ppd()->marked), 0);
}

// Starts each time from installable defaults only, so PageSize has no mark and the method has to
// find a paper that goes with whatever else is marked.
TEST(PPDWrapperMarking, FindAndMarkFindsAConflictFreePaper)
{
    // Legal needs the large tray, which is not installed; the default paper needs nothing.
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    b.wrapper->markInstallableOptionDefaultsOnly();
    // With the large tray marked as absent, Legal conflicts and is refused, which leaves PageSize
    // open for the search below.
    EXPECT_FALSE(b.wrapper->markPageSizeOrPageRegion("Legal", true));
    ppd_choice_t *choice = nullptr;
    ASSERT_TRUE(b.wrapper->findAndMarkPPDChoice(b.wrapper->findOption("PageSize"), &choice));
    ASSERT_TRUE(choice);
    EXPECT_STREQ(choice->choice, "Letter");
    EXPECT_EQ(b.marked("PageSize"), QStringLiteral("Letter"));
    // The paper found has to fit the marks already there, so libcups must see no conflict after it
    // is marked.
    EXPECT_EQ(ppdConflicts(b.ppd()), 0);

    // When the default paper itself needs another option changed, libcups offers no single
    // answer and nothing is marked.
    PPDBench mono(kPxlMono);
    mono.wrapper->markInstallableOptionDefaultsOnly();
    // The envelope feeder does not take the default paper, so marking that paper would mean
    // changing the tray as well.
    mono.wrapper->markOption("InputSlot", "Envelope");
    EXPECT_FALSE(mono.wrapper->findAndMarkPPDChoice(mono.wrapper->findOption("PageSize"), &choice));
    // The pointer still held the Letter choice of the other bench, so null here shows that the
    // method clears its out parameter when it fails.
    EXPECT_EQ(choice, nullptr);
    EXPECT_TRUE(mono.marked("PageSize").isNull());
}

TEST(PPDConstraintTable, ConflictsWithTheMarkedChoices)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    auto conflicts = [&](const char *option, const char *choice) {
        return b.wrapper->createPPDConflictDictForOption(QString::fromLatin1(option), QString::fromLatin1(choice));
    };
    const QVariantMap none;
    // Builds the expected answer: the outer key is the marked option that stands in the way, the
    // inner key its marked choice. The maps are compared whole, so an additional conflict would
    // fail the row too.
    auto one = [](const char *option, const char *choice) {
        return QVariantMap{{QString::fromLatin1(option), QVariantMap{{QString::fromLatin1(choice), QString(QLatin1String(""))}}}};
    };

    struct Case {
        const char *setOption, *setChoice; // marked first
        const char *option, *choice;       // asked
        QVariantMap expected;
    } cases[] = {
        // A side without a choice: every choice but "None" and "False".
        {"Duplex", "None", "InputSlot", "Envelope", none},
        {"Duplex", "DuplexNoTumble", "InputSlot", "Envelope", one("Duplex", "DuplexNoTumble")},
        {"InputSlot", "Envelope", "Duplex", "DuplexTumble", one("InputSlot", "Envelope")},
        {"InputSlot", "Envelope", "Duplex", "None", none},
        // Collate never enters the table.
        {"MediaType", "Labels", "Collate", "True", none},
        // The custom page size is "PageSize" "Custom".
        {"InputSlot", "Tray1", "PageSize", "Custom", one("InputSlot", "Tray1")},
        {"MediaType", "Labels", "PageSize", "A4", one("MediaType", "Labels")},
        {"MediaType", "Labels", "PageSize", "Letter", none},
    };
    // Each row marks one option and asks about another. In the second row Duplex is marked
    // DuplexNoTumble and Envelope is asked for, so the answer names Duplex with DuplexNoTumble; in
    // the first row Duplex is at None and the answer is empty.
    for (const Case &c : cases) {
        // The bench is shared by all rows. Clearing everything but the installable defaults keeps
        // the mark of one row from showing up as a conflict in the next.
        b.wrapper->markInstallableOptionDefaultsOnly();
        b.wrapper->markOption(c.setOption, c.setChoice);
        EXPECT_EQ(conflicts(c.option, c.choice), c.expected) << c.option << " " << c.choice;
        // The yes-or-no query must agree with the dictionary: constrained exactly when the
        // dictionary is not empty.
        EXPECT_EQ(b.wrapper->isConstrainedForOption(QString::fromLatin1(c.option), QString::fromLatin1(c.choice)),
                  !c.expected.isEmpty());
    }

    // An option without a marked choice never conflicts.
    b.wrapper->markInstallableOptionDefaultsOnly();
    // Transparency rules out ColorModel=RGB, but after the reset ColorModel has no mark, so there
    // is nothing to report. An unknown option gives an empty answer in the same way.
    EXPECT_TRUE(conflicts("MediaType", "Transparency").isEmpty());
    EXPECT_TRUE(conflicts("NoSuchOption", "X").isEmpty());

    // The table is symmetric.
    const auto table = b.wrapper->ppdConstraintsDict();
    // The table has four levels: option, choice, other option, and the list of that option's
    // conflicting choices. If InputSlot Envelope lists Duplex DuplexTumble, then Duplex
    // DuplexTumble must list InputSlot Envelope. value() returns an empty container for a missing
    // key, so a one-sided entry fails the check without disturbing the walk.
    for (auto a = table->cbegin(); a != table->cend(); ++a)
        for (auto ac = a->cbegin(); ac != a->cend(); ++ac)
            for (auto bo = ac->cbegin(); bo != ac->cend(); ++bo)
                for (const QString &bc : *bo)
                    EXPECT_TRUE(table->value(bo.key()).value(bc).value(a.key()).contains(ac.key()))
                        << qPrintable(a.key()) << " " << qPrintable(ac.key());
}

TEST(PPDConstraintTable, MarkedChoiceComparedCaseSensitively)
{
    // pxlmono: "*Duplex" (no choice) against "*OptionDuplex False".
    PPDBench b(kPxlMono);
    // "False" is left out only when a constraint names no choice. Here the PPD names it, so
    // OptionDuplex False does take part in the conflict.
    b.wrapper->markOption("OptionDuplex", "False");
    EXPECT_TRUE(b.wrapper->isConstrainedForOption(QStringLiteral("Duplex"), QStringLiteral("DuplexNoTumble")));
    EXPECT_FALSE(b.wrapper->isConstrainedForOption(QStringLiteral("Duplex"), QStringLiteral("None")));
    // The same question now gets the other answer: marks are looked up on each call, so a change
    // of mark takes effect without rebuilding the table.
    b.wrapper->markOption("OptionDuplex", "True");
    EXPECT_FALSE(b.wrapper->isConstrainedForOption(QStringLiteral("Duplex"), QStringLiteral("DuplexNoTumble")));
}

// getCustomParam returns the value entered for a custom choice as text. For Stamp, Resolution and
// UserId it gives the word "Custom" as long as nothing has been entered.
TEST(PPDWrapperCustomParams, ParameterTexts)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    ppd_coption_t *stamp = b.wrapper->findCustomOption("Stamp");
    ASSERT_TRUE(stamp);
    ppd_cparam_t *text = ppdFindCustomParam(stamp, "Text");
    ASSERT_TRUE(text);
    EXPECT_EQ(b.wrapper->getCustomParam("Stamp"), QStringLiteral("Custom")); // no text yet
    // The brace form sets several parameters with one mark. Of the three, only the text comes
    // back, without its quotes.
    b.wrapper->markOption("Stamp", "{Text=\"Top Secret\" Size=72 Copies=3}");
    EXPECT_EQ(b.wrapper->getCustomParam("Stamp"), QStringLiteral("Top Secret"));
    EXPECT_EQ(b.wrapper->getCustomParam("Resolution"), QStringLiteral("Custom"));

    // Points in the region's unit: 72 points are one inch or 2.54 cm.
    b.wrapper->markOption("PageSize", "Custom.72x144");
    // Only the width is returned: 72 points give 1 inch or 2.54 cm, while the height of 144 points
    // would give 2 or 5.08.
    const QString width = b.wrapper->getCustomParam("PageSize");
    // The unit follows the region of the machine running the test, so the expected text is chosen
    // at run time.
    EXPECT_EQ(width, RXBIsMetric() ? QStringLiteral("2.54") : QStringLiteral("1"));

    // Passcodes and strings of a real PPD.
    PPDBench nrg(ppdFixture("openprinting-NRG-MP_W6700_PDF.ppd"));
    EXPECT_EQ(nrg.wrapper->getCustomParam("Password"), QStringLiteral(""));
    EXPECT_EQ(nrg.wrapper->getCustomParam("UserId"), QStringLiteral("Custom"));
    // What follows "Custom." becomes the value of the parameter, and it is returned without that
    // prefix.
    nrg.wrapper->markOption("UserId", "Custom.alice");
    EXPECT_EQ(nrg.wrapper->getCustomParam("UserId"), QStringLiteral("alice"));
    nrg.wrapper->markOption("UserCode", "Custom.1234");
    EXPECT_EQ(nrg.wrapper->getCustomParam("UserCode"), QStringLiteral("1234"));
}

TEST(PPDWrapperBackground, ModulesCheckUsesItsOwnHandle)
{
    PPDBench b(kPxlMono);
    // Written by the check on a background thread and read here, hence atomic.
    std::atomic<ppd_file_t *> seen{nullptr};
    std::atomic<bool> sawOwnCopy{false};
    // The check is static and so shared by all wrappers. It captures this test's locals by
    // reference, which is why it is replaced by an empty one before the test ends.
    JW_PPDWrapper::setModulesCheck([&](ppd_file_t *ppd) {
        seen = ppd;
        // The check must get a handle other than the one the main thread is marking, since a
        // ppd_file_t must not be changed and read from two threads at once. Finding OptionDuplex
        // shows that the other handle is a working copy of the same PPD.
        sawOwnCopy = ppd && ppd != b.ppd() && ppdFindOption(ppd, "OptionDuplex");
        return QVariant(QVariantList{QStringLiteral("module")});
    });
    std::atomic<bool> done{false};
    QVariant answer;
    bool onMain = true;
    // The answer and the thread flag are plain variables, so done has to be set last: whoever sees
    // it true also sees the two values written before it.
    b.wrapper->validatePPD([&](std::shared_ptr<HXPrinterWrapper>, QVariant modules) {
        answer = modules;
        onMain = hxIsMainThread();
        done = true;
    });
    // The main thread keeps marking its own handle meanwhile.
    for (int i = 0; i < 200 && !done; ++i)
        b.wrapper->markOption("InputSlot", i % 2 ? "Envelope" : "Default");
    // Events are processed while waiting, and a check that never answers ends the test here,
    // before the results are read.
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }));
    EXPECT_TRUE(sawOwnCopy);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(answer.toList().value(0).toString(), QStringLiteral("module"));
    JW_PPDWrapper::setModulesCheck({});
    processEventsFor(50);
}

// Marking while ignoring conflicts leaves exactly the marks libcups' own marking leaves.
TEST(PPDWrapperMarking, IgnoringConflictsMarksAsLibcupsDoes)
{
    // Marks the same choices on the bench and on a second handle of the same file, one through the
    // wrapper and one through libcups, and compares all marks after each step.
    for (const QString &path : {ppdFixture("openprinting-Brother-BRHL14_1_GPL.ppd"), kPxlColor,
                                ppdFixture("fendrel-conflicts.ppd")}) {
        PPDBench b(path);
        ppd_file_t *reference = ppdOpenFile(QFile::encodeName(path).constData());
        // The bench's PPD was marked at its defaults when it was opened, so the reference needs
        // the same start.
        ppdMarkDefaults(reference);
        // Unlike a sorted snapshot, this list keeps the array's own order, so the order of the
        // marks has to agree too.
        auto marks = [](ppd_file_t *ppd) {
            QStringList list;
            for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd->marked)); c;
                 c = static_cast<ppd_choice_t *>(cupsArrayNext(ppd->marked)))
                list << QString::fromUtf8(c->option->keyword) + u'=' + QString::fromUtf8(c->choice);
            return list;
        };
        // Every choice of every option, after a manual feed and a tray, in PPD order.
        for (const char *first : {"ManualFeed=True", "InputSlot=Tray1"}) {
            // Splits at the equals sign: "ManualFeed=True" gives "ManualFeed" and "True".
            const QByteArray f(first);
            b.wrapper->markOptionIgnoreConflicts(f.left(f.indexOf('=')).constData(), f.mid(f.indexOf('=') + 1).constData());
            ppdMarkOption(reference, f.left(f.indexOf('=')).constData(), f.mid(f.indexOf('=') + 1).constData());
            for (int g = 0; g < b.ppd()->num_groups; ++g)
                for (int o = 0; o < b.ppd()->groups[g].num_options; ++o) {
                    const ppd_option_t &option = b.ppd()->groups[g].options[o];
                    for (int c = 0; c < option.num_choices; ++c) {
                        // Marks are never reset between steps, so each comparison rests on
                        // everything marked before it. Both handles must get the same calls in the
                        // same order, and ASSERT stops at the first difference, where the message
                        // still names the choice that caused it.
                        b.wrapper->markOptionIgnoreConflicts(option.keyword, option.choices[c].choice);
                        ppdMarkOption(reference, option.keyword, option.choices[c].choice);
                        ASSERT_EQ(marks(b.ppd()), marks(reference))
                            << qPrintable(path) << " " << option.keyword << "=" << option.choices[c].choice;
                    }
                }
        }
        // This handle was opened by the test itself, not by the bench, so it is closed here for
        // each path.
        ppdClose(reference);
    }
}
