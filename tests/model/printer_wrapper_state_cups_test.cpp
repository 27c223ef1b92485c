// The driverless printer's information query (applied on the main thread, dropped when the panel
// goes away or the wrapper is gone), state reasons and their texts, resuming a stopped queue and
// the permission to print.
#include "printer_test_support.h"

#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXNotificationCenter.h"

#include "platform/hx/HXBundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using fendrel::test::PrintSystem;
using fendrel::test::processEventsUntil;
using printer_test::wrap;

namespace {

class PrinterWrapperState : public printer_test::PrintSystemTest {};

} // namespace

TEST_F(PrinterWrapperState, DriverlessPrinterInformationArrivesOnTheMainThread)
{
    // Making the wrapper starts the query. Its answer is applied through the main thread's event
    // loop, which does not run before the wait below, so the observers are registered in time.
    const auto w = wrap("fendrel_ipp", info);
    QStringList told;
    std::vector<HXObservationToken> tokens;
    // Each observer appends its own key, so the list records the order of the announcements and
    // not the order of registration. Capturing the key pointer by value works because it points to
    // a string literal.
    for (const char *key : {"localizableStringsDict", "ippPresets", "readyMedia", "finishingTemplates"})
        tokens.push_back(w->observe(QString::fromLatin1(key), [&told, key] {
            EXPECT_TRUE(hxIsMainThread());
            told << QString::fromLatin1(key);
        }));
    ASSERT_TRUE(processEventsUntil([&] { return told.size() == 4; }, 20000));
    EXPECT_EQ(told, (QStringList{"localizableStringsDict", "ippPresets", "readyMedia", "finishingTemplates"}));
    EXPECT_EQ(w->readyMedia(), (QStringList{"iso_a4_210x297mm", "na_letter_8.5x11in", "na_index-4x6_4x6in"}));
    EXPECT_EQ(w->localizableStringsDict().value(QStringLiteral("media-source.main")).toString(),
              QStringLiteral("Main Tray"));
    EXPECT_FALSE(w->finishingTemplates().isEmpty());

    // PPD queues are never queried.
    const auto mono = wrap("fendrel_mono", info);
    // That nothing arrives cannot be waited for, so events run for a fixed time in which a wrongly
    // started query could deliver.
    fendrel::test::processEventsFor(300);
    EXPECT_TRUE(mono->readyMedia().isEmpty());
}

TEST_F(PrinterWrapperState, PanelGoingAwayOrWrapperGoneDropsTheAnswer)
{
    const auto cancelled = wrap("fendrel_ipp", info);
    // The shared pointer that wrap returns is a temporary. It is gone at the end of this
    // statement, so the wrapper dies while its query may still be under way.
    std::weak_ptr<HXPrinterWrapper> released = wrap("fendrel_ipp", info);
    EXPECT_TRUE(released.expired()); // nothing but the query could keep it, and the query does not
    int toldCancelled = 0;
    const auto token = cancelled->observe(QString(), [&] { ++toldCancelled; });
    // Posted before any events are processed, so the answer cannot have been applied yet. The
    // cancelled flag is expected straight after the post, without a turn of the event loop.
    HXNotificationCenter::defaultCenter().postNotification(kJWPrintPanelIsGoingAwayNotification);
    EXPECT_TRUE(cancelled->printerInfoQueryCancelled());
    // A wrapper made afterwards (the next panel) queries as usual: once it has its answer, the
    // others' answers have had their time too.
    const auto reference = wrap("fendrel_ipp", info);
    ASSERT_TRUE(processEventsUntil([&] { return !reference->readyMedia().isEmpty(); }, 20000));
    // The queries need not finish in the order they began, so a late answer gets this extra time
    // before the counter and the lists are read.
    fendrel::test::processEventsFor(1000);
    EXPECT_EQ(toldCancelled, 0);
    EXPECT_TRUE(cancelled->readyMedia().isEmpty());
    EXPECT_TRUE(cancelled->ippPresets().isEmpty());
}

TEST_F(PrinterWrapperState, ErrorTextsFromTheReasons)
{
    const auto stopped = wrap("fendrel_stopped", info);
    const auto mono = wrap("fendrel_mono", info);
    ASSERT_TRUE(stopped->isStopped());
    EXPECT_FALSE(mono->isStopped());
    EXPECT_EQ(stopped->printerStateReasons(), QStringList{QStringLiteral("paused")});
    EXPECT_EQ(stopped->printerErrorString(), QStringLiteral("The printer is stopped."));
    EXPECT_EQ(mono->printerErrorString(), QString(QLatin1String("")));

    struct Row {
        QStringList reasons;
        bool offline, error;
    };
    // The suffix alone does not decide: toner-low counts as an error as a -warning but not as a
    // -report, and the conformance failure is no error although it ends in -error. In a mixed list
    // one counting reason is enough, as with media-empty-error next to toner-low-report.
    const Row rows[] = {
        {{"offline-report", "media-empty-error"}, true, true},
        {{"toner-low-report"}, false, false},
        {{"cups-ipp-conformance-failure-error"}, false, false},
        {{"media-empty-error", "toner-low-report"}, false, true},
        {{"toner-low-warning"}, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(qPrintable(r.reasons.join(u' ')));
        stopped->setPrinterStateReasons(r.reasons);
        // The localized texts and the error string are reset after the reasons change, so that the
        // reads below derive both anew instead of answering for the previous row.
        stopped->setLocalizedPrinterStateReasons(std::nullopt);
        stopped->setPrinterErrorString(QString());
        EXPECT_EQ(stopped->isOffline(), r.offline);
        EXPECT_EQ(stopped->hasError(), r.error);
        // Offline replaces the stopped sentence and drops the reason texts, even when
        // media-empty-error is in the list too. Otherwise an error appends each text after a
        // comma, and a row without an error keeps the bare sentence.
        QString expected = QStringLiteral("The printer is stopped.");
        if (r.offline)
            expected = QStringLiteral("The printer is offline.");
        else if (r.error)
            for (const QString &text : stopped->localizedPrinterStateReasons())
                expected += QStringLiteral(", ") + text;
        EXPECT_EQ(stopped->printerErrorString(), expected);
    }
    // Texts of the printing-support library's "State" table: the whole keyword first, then the
    // keyword without its "-error", "-report" or "-warning".
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("ui/strings/en")));
    QFile table(root.filePath(QStringLiteral("ui/strings/en/State.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"media-empty-error": "Out of paper", "toner-low": "Toner is low", "door-open": " "})");
    table.close();
    HXBundle::registerBundle(QStringLiteral("com.zelto.print.Varrow.JWProxy"), root.path());
    // Of these five reasons two yield a text. media-empty-error is found whole and
    // toner-low-warning as toner-low. The empty reason, unknown-error without an entry and
    // door-open-error, whose entry is a single blank, are left out and leave no empty item in the
    // list.
    stopped->setPrinterStateReasons(QStringList{"media-empty-error", "", "toner-low-warning", "door-open-error",
                                                "unknown-error"});
    stopped->setLocalizedPrinterStateReasons(std::nullopt);
    stopped->setPrinterErrorString(QString());
    EXPECT_EQ(stopped->localizedPrinterStateReasons(), (QStringList{"Out of paper", "Toner is low"}));
    EXPECT_EQ(stopped->printerErrorString(), QStringLiteral("The printer is stopped., Out of paper, Toner is low"));

    // Going online removes just offline-report and keeps the other reasons; going offline with the
    // reason already present does not add it twice.
    EXPECT_EQ(HXPrinterWrapper::updateOfflineOnlinePrinterStateReasons(true, {}), QStringList{"offline-report"});
    EXPECT_EQ(HXPrinterWrapper::updateOfflineOnlinePrinterStateReasons(false, {"a-report", "offline-report"}),
              QStringList{"a-report"});
    EXPECT_EQ(HXPrinterWrapper::updateOfflineOnlinePrinterStateReasons(true, {"offline-report"}),
              QStringList{"offline-report"});
}

TEST_F(PrinterWrapperState, ResumingAQueueReportsItsOutcome)
{
    // The test disables and deletes this queue, so it makes one of its own and leaves the shared
    // queues alone.
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-p", "fendrel_wrap_resume", "-E", "-v", "file:///dev/null", "-P",
                                  "/usr/share/ppd/cupsfilters/pxlmono.ppd"}).ok());
    ASSERT_TRUE(PrintSystem::run({"cupsdisable", "fendrel_wrap_resume"}).ok());
    const auto w = wrap("fendrel_wrap_resume", info);
    ASSERT_TRUE(processEventsUntil([&] { return w->isStopped(); }, 5000));
    std::optional<JWStatus> status;
    w->resumePrinterQueue([&](JWStatus s) {
        EXPECT_TRUE(hxIsMainThread());
        status = s;
    });
    EXPECT_FALSE(status); // never answered while the main thread would wait for the scheduler
    ASSERT_TRUE(processEventsUntil([&] { return status.has_value(); }, 15000));
    EXPECT_EQ(*status, kJWNoErr);
    EXPECT_FALSE(w->isStopped());

    // A queue that is gone: the failure reaches the caller.
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-x", "fendrel_wrap_resume"}).ok());
    // Without the reset the wait below would end at once on the earlier answer.
    status.reset();
    w->resumePrinterQueue([&](JWStatus s) { status = s; });
    ASSERT_TRUE(processEventsUntil([&] { return status.has_value(); }, 15000));
    EXPECT_NE(*status, kJWNoErr);

    // A wrapper made without a printer has no queue to resume, yet it still answers, with a
    // parameter error, instead of leaving the caller waiting.
    const auto nearby = HXPrinterWrapper::initWithKQPrinter(nullptr, info);
    status.reset();
    nearby->resumePrinterQueue([&](JWStatus s) { status = s; });
    ASSERT_TRUE(processEventsUntil([&] { return status.has_value(); }, 5000));
    EXPECT_EQ(*status, kJWParamErr);
}

TEST_F(PrinterWrapperState, PermissionToPrint)
{
    struct Row {
        std::shared_ptr<HXPrinterWrapper> printer;
        bool allowed;
    };
    const Row rows[] = {{wrap("fendrel_mono", info), true}, {wrap("fendrel_ipp", info), true},
                        {info->genericPrinter(), false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(qPrintable(r.printer->printerID()));
        EXPECT_FALSE(r.printer->isLocked());
        // The callback writes to a local of this loop turn by reference, which works only because
        // the answer comes before permissionToPrint returns.
        std::optional<bool> answer;
        r.printer->permissionToPrint([&](bool ok) { answer = ok; });
        ASSERT_TRUE(answer.has_value()); // nothing to ask: answered at once
        EXPECT_EQ(*answer, r.allowed);
    }
    EXPECT_FALSE(rows[0].printer->requireAdminToPrintLocally());
}

// The texts ship with the product: every keyword of the registry in its -error, -warning and
// -report forms has one, in English and in German, without any other table registered.
TEST_F(PrinterWrapperState, StateReasonTextsShipInEnglishAndGerman)
{
    const auto stopped = wrap("fendrel_stopped", info);
    ASSERT_TRUE(stopped);
    const struct {
        const char *reason, *english, *german;
    } rows[] = {
        {"marker-supply-low-warning", "Ink or toner is low.", "Wenig Tinte oder Toner."},
        {"media-path-jam-error", "Paper jam in the paper path.", "Papierstau im Papierweg."},
        {"stapler-jam-error", "Stapler: jammed.", "Hefter: Stau."},
        {"cover-open-report", "A cover is open.", "Eine Abdeckung ist offen."},
    };
    // A default-constructed QLocale is the current default, kept here because setDefault changes
    // it for the whole process.
    const QLocale before;
    for (const bool german : {false, true}) {
        QLocale::setDefault(QLocale(german ? QLocale::German : QLocale::English, QLocale::Germany));
        for (const auto &r : rows) {
            SCOPED_TRACE(r.reason);
            stopped->setPrinterStateReasons(QStringList{QString::fromLatin1(r.reason)});
            stopped->setLocalizedPrinterStateReasons(std::nullopt);
            EXPECT_EQ(stopped->localizedPrinterStateReasons(),
                      QStringList{QString::fromUtf8(german ? r.german : r.english)});
        }
    }
    // The checks above are EXPECTs, which do not leave the test, so this line is reached and later
    // tests see the old locale.
    QLocale::setDefault(before);
    // An error shows its text in the printer's error string.
    stopped->setPrinterStateReasons(QStringList{QStringLiteral("media-empty-error")});
    stopped->setLocalizedPrinterStateReasons(std::nullopt);
    stopped->setPrinterErrorString(QString());
    EXPECT_TRUE(stopped->printerErrorString().contains(QStringLiteral("paper"))) << qPrintable(stopped->printerErrorString());
}
