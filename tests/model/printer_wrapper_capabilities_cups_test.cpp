// Capabilities and choice lists of real PPD queues and of the driverless queue: two-sided, colour,
// job account ID and PIN, choice lists and their order, finishing options, the default two-sided
// mode, and option approval.
#include "printer_test_support.h"

#include "platform/printing/JWPrintSettings.h"

using printer_test::wrap;

namespace {

QStringList keywords(const QList<QStringList> &pairs)
{
    QStringList k;
    for (const auto &p : pairs)
        k << p.value(0);
    return k;
}

// Whether the list is in choice-list order: "auto"/"any" first, then by text ignoring case.
bool inChoiceOrder(const QList<QStringList> &pairs)
{
    auto sorted = pairs;
    HXPrinterWrapper::sortChoicePairs(sorted);
    return sorted == pairs;
}

class PrinterWrapperCapabilities : public printer_test::PrintSystemTest {};

} // namespace

TEST(ChoiceOrder, AutoAndAnyFirstThenTextIgnoringCase)
{
    struct Row {
        QList<QStringList> in;
        QStringList out;
    };
    const Row rows[] = {
        {{{"plain", "plain"}, {"auto", "auto"}, {"Photo", "Photo"}, {"envelope", "envelope"}},
         {"auto", "envelope", "Photo", "plain"}},
        // Real PPDs write "Auto"; equal texts keep their PPD order.
        {{{"Tray1", "Tray 1"}, {"Auto", "Automatically Select"}, {"Manual", "tray 1"}, {"Any", "Any Tray"}},
         {"Any", "Auto", "Tray1", "Manual"}},
        {{{"b", "B"}, {"a", "a"}}, {"a", "b"}},
        {{}, {}},
    };
    for (const Row &r : rows) {
        auto pairs = r.in;
        HXPrinterWrapper::sortChoicePairs(pairs);
        EXPECT_EQ(keywords(pairs), r.out);
    }
}

TEST_F(PrinterWrapperCapabilities, QueuesAnswerWhatThePanesOffer)
{
    struct Row {
        const char *queue;
        bool duplex, color;
        int64_t accountID, pin;
        uint64_t pinLength;
    };
    const Row rows[] = {
        // pxlmono: a duplex option behind an installable duplexer, not installed; "*ColorDevice: False"
        {"fendrel_mono", false, false, 0, 0, 4},
        {"fendrel_color", false, true, 0, 0, 4},
        {"fendrel_op", true, true, 0, 0, 4},
        {"fendrel_ipp", true, true, 1, 1, 8},       // the printer takes an account ID and an 8-digit PIN
        {"fendrel_account", true, true, 2, 1, 4},   // "*cupsMandatory: job-account-id", PIN "1111"
        {"fendrel_fax", false, false, 0, 0, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.queue);
        const auto w = wrap(r.queue, info);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->canDuplex(), r.duplex);
        EXPECT_EQ(w->canPrintColor(), r.color);
        EXPECT_EQ(w->jobAccountIDOptions(), r.accountID);
        EXPECT_EQ(w->jobPINOptions(), r.pin);
        EXPECT_EQ(w->jobPINLength(), r.pinLength);
        EXPECT_TRUE(inChoiceOrder(w->mediaTypeChoices()));
        EXPECT_TRUE(inChoiceOrder(w->feedFromChoices()));
        EXPECT_EQ(w->ppdKeysSupportedDict().size(), 0);
    }

    // The driverless queue keeps its colour default and approves options without its PPD.
    const auto ipp = wrap("fendrel_ipp", info);
    ASSERT_TRUE(ipp->canPrintColor());
    EXPECT_FALSE(ipp->defaultColorOption().isEmpty());
    EXPECT_TRUE(ipp->hasColorModelOption(QStringLiteral("RGB")));
    EXPECT_FALSE(ipp->hasColorModelOption(QStringLiteral("P3E")));
    EXPECT_TRUE(ipp->willChangeOption(QStringLiteral("ColorModel"), QStringLiteral("NoSuchChoice"), info));
    EXPECT_TRUE(keywords(ipp->mediaTypeChoices()).value(0).compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0);
    EXPECT_FALSE(ipp->qualityChoices().isEmpty());
    EXPECT_FALSE(ipp->finishingTemplates().isEmpty());

    // The colour laser's finisher: records in the fixed order, each with its PPD choices.
    const auto op = wrap("fendrel_op", info);
    const QVariantList finishing = op->finishingOptions();
    ASSERT_FALSE(finishing.isEmpty());
    const QStringList order = {"StapleLocation", "PunchMedia", "OutputBin", "Coat", "Laminate", "Bale", "FoldType", "CutMedia"};
    int last = -1;
    for (const QVariant &v : finishing) {
        const QVariantMap m = v.toMap();
        const int at = order.indexOf(m.value(JWFinishingOptionTypeKey).toString());
        EXPECT_GT(at, last);
        last = at;
        EXPECT_EQ(m.value(JWFinishingOptionTitleKey), m.value(JWFinishingOptionTypeKey));
        EXPECT_FALSE(m.value(JWFinishingOptionChoicesKey).toList().isEmpty());
    }
    EXPECT_TRUE(wrap("fendrel_mono", info)->finishingOptions().isEmpty());
}

TEST_F(PrinterWrapperCapabilities, DefaultTwoSidedModeIsWrittenIntoTheSettings)
{
    struct Row {
        const char *queue;
        uint32_t mode;
        bool writes;
    };
    // pxlmono's duplexer is not installed: one-sided; a PPD without "Duplex" writes nothing.
    const Row rows[] = {{"fendrel_mono", kJWDuplexNone, true}, {"fendrel_op", 0, true},
                        {"fendrel_fax", kJWDuplexNone, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.queue);
        auto fresh = HXPrintInfo::create();
        const auto w = wrap(r.queue, fresh);
        const uint32_t mode = w->defaultDuplexMode();
        if (r.mode)
            EXPECT_EQ(mode, r.mode);
        QVariant stored;
        const bool written = JWPrintSettingsGetValue(fresh->JWPrintSettings(), kJWPrintSettingsDuplexKey, &stored) == kJWNoErr;
        EXPECT_EQ(written, r.writes);
        if (written)
            EXPECT_EQ(stored.toUInt(), mode);
    }
}
