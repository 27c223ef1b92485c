// The account printer list: records stored as JSON under the user's config folder, the change
// notification, and a damaged file that is never overwritten.
#include "discovery/KQConstants.h"
#include "discovery/KQDefaults.h"
#include "discovery/KQPrinter.h"
#include "hx/HXNotificationCenter.h"
#include "printing/JWStore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "printing/JWStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Builds a printer in memory only; nothing reaches the stored list until it is passed to
// addPrinterToNimbolt. An empty url string gives an empty QUrl, which the refusal test uses as its
// printer without an address.
std::shared_ptr<KQPrinter> makePrinter(const QString &uuid, const QString &url, const QString &name = QStringLiteral("Printer"))
{
    KQPrinter::Description d;
    d.displayName = name;
    d.uuid = uuid;
    d.nearbyURL = QUrl(url);
    return std::make_shared<KQPrinter>(d);
}

// Runs each test on a configuration folder of its own and counts the change notifications.
// GoogleTest makes a new fixture object per test, so m_posted starts at 0 and the folder starts
// empty every time.
class AccountList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        // Must come before the test's first KQDefaults call, since the list lives under this
        // folder; otherwise a test would read and write the list of the user running it.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_token = HXNotificationCenter::defaultCenter().addObserver(
            KQNimboltPrintersChangedNotification, nullptr, [this](const HXNotification &n) {
                ++m_posted;
                // If the key is missing or holds another type, value() gives a null pointer, so a
                // badly filled notification shows up as a failed comparison with the printer, not
                // as a crash.
                m_lastPrinter = n.userInfo.value(KQPrinterKey).value<std::shared_ptr<KQPrinter>>();
            });
    }

    // Gives an empty array both for a missing file and for an empty one, so a comparison with it
    // proves something only when the expected bytes are not empty.
    QByteArray fileBytes() const
    {
        QFile f(KQDefaults::NimboltPrintersPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the file as a whole, bypassing KQDefaults. The folder is made first because QFile
    // creates no folders, and Truncate keeps the tail of a longer earlier case from surviving. A
    // failed ASSERT here leaves only this helper, not the calling test. The bytes are flushed when
    // f is destroyed.
    void writeFile(const QByteArray &bytes) const
    {
        const QString path = KQDefaults::NimboltPrintersPath();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir m_config;
    HXObservationToken m_token;
    std::atomic<int> m_posted{0};
    std::shared_ptr<KQPrinter> m_lastPrinter;
};

TEST_F(AccountList, AddingStoresARecordAndAnnouncesIt)
{
    EXPECT_TRUE(KQDefaults::NimboltPrinters().empty());
    auto printer = makePrinter(QStringLiteral("4f1c2a9e-0b7d-4e31-9a55-6d2b8f0c1e77"),
                               QStringLiteral("ipps://10.0.0.5:631/ipp/print"), QStringLiteral("Office"));
    // The window is a millisecond wider at both ends than the call itself, so a time stored in
    // whole milliseconds cannot fall just outside it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    ASSERT_TRUE(KQDefaults::addPrinterToNimbolt(printer, QStringLiteral("Front Desk")));
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

    EXPECT_EQ(m_posted, 1);
    // Compares pointers: the notification has to carry the very object that was added, not an
    // equal one.
    EXPECT_EQ(m_lastPrinter, printer);
    EXPECT_TRUE(printer->isNimboltPrinter());
    EXPECT_TRUE(KQDefaults::isNimboltPrinterUUID(QStringLiteral("4F1C2A9E-0B7D-4E31-9A55-6D2B8F0C1E77")));

    const auto records = KQDefaults::NimboltPrinters();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->uuid(), printer->uuid());
    EXPECT_EQ(records[0]->printerURLs(), QStringList{QStringLiteral("ipps://10.0.0.5:631/ipp/print")});
    // The name given with the addition wins over the printer's own, "Office".
    EXPECT_EQ(records[0]->displayName(), QStringLiteral("Front Desk"));
    EXPECT_GE(records[0]->lastUsedDate(), before);
    EXPECT_LE(records[0]->lastUsedDate(), after);

    // The file is plain JSON another program could read.
    ASSERT_TRUE(JWStore::flush());
    // Read only after the flush above, so that the bytes on disk are up to date. If they did not
    // parse, every step down to the strings would give an empty value and the comparisons would
    // fail without a crash.
    const QJsonObject top = QJsonDocument::fromJson(fileBytes()).object();
    const QJsonObject stored = top.value(QStringLiteral("printers")).toArray().at(0).toObject();
    EXPECT_EQ(stored.value(QStringLiteral("displayName")).toString(), QStringLiteral("Front Desk"));
    EXPECT_EQ(stored.value(QStringLiteral("uuid")).toString(), printer->uuid());
}

// Three additions leave two records, because the third carries the UUID of the first in capitals.
// A refresh is announced like a new entry, hence three notifications.
TEST_F(AccountList, AddingAKnownPrinterRefreshesItsRecord)
{
    ASSERT_TRUE(KQDefaults::addPrinterToNimbolt(
        makePrinter(QStringLiteral("aaaa-1111"), QStringLiteral("ipp://old.example:631/ipp/print")), QStringLiteral("Old name")));
    ASSERT_TRUE(KQDefaults::addPrinterToNimbolt(
        makePrinter(QStringLiteral("bbbb-2222"), QStringLiteral("ipp://other.example/ipp/print")), QStringLiteral("Other")));
    const QDateTime firstUse = KQDefaults::NimboltPrinters()[0]->lastUsedDate();

    // The same printer (UUIDs compare without case), reached at a new address under a new name.
    ASSERT_TRUE(KQDefaults::addPrinterToNimbolt(
        makePrinter(QStringLiteral("AAAA-1111"), QStringLiteral("ipps://new.example/ipp/print")), QStringLiteral("New name")));
    EXPECT_EQ(m_posted, 3);
    const auto records = KQDefaults::NimboltPrinters();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->uuid(), QStringLiteral("aaaa-1111")) << "the record keeps its place and UUID";
    EXPECT_EQ(records[0]->displayName(), QStringLiteral("New name"));
    // The newest address goes to the front and the older one stays behind it. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(records[0]->printerURLs(), (QStringList{QStringLiteral("ipps://new.example/ipp/print"),
                                                      QStringLiteral("ipp://old.example:631/ipp/print")}));
    // Not strictly later: both additions may fall within the same millisecond.
    EXPECT_GE(records[0]->lastUsedDate(), firstUse);
    EXPECT_EQ(records[1]->displayName(), QStringLiteral("Other"));
}

TEST_F(AccountList, PrintersThatCannotBeFoundAgainAreRefused)
{
    struct Case {
        const char *what;
        std::shared_ptr<KQPrinter> printer;
    };
    const Case cases[] = {
        {"no printer", nullptr},
        {"no UUID", makePrinter(QString(), QStringLiteral("ipp://10.0.0.5/ipp/print"))},
        {"blank UUID", makePrinter(QStringLiteral("  "), QStringLiteral("ipp://10.0.0.5/ipp/print"))},
        {"no URL", makePrinter(QStringLiteral("cccc-3333"), QString())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(KQDefaults::addPrinterToNimbolt(c.printer, QStringLiteral("Name")));
    }
    EXPECT_EQ(m_posted, 0);
    // Refusal has to come before any write: even an empty list file would fail here.
    EXPECT_FALSE(QFile::exists(KQDefaults::NimboltPrintersPath()));
}

TEST_F(AccountList, ADamagedFileIsLeftAlone)
{
    const QByteArray cases[] = {
        "{\"printers\": [ {\"uuid\": \"dddd\"", // cut off mid-write
        "[1, 2, 3]",                             // valid JSON, not ours
        "\xff\xfe garbage",
    };
    // A damaged file reads as an empty list, yet an addition must not take it for one, or it would
    // write a fresh list over bytes that might still be recovered. So readers answer "nothing"
    // while the addition answers false.
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.constData());
        writeFile(bytes);
        EXPECT_TRUE(KQDefaults::NimboltPrinters().empty());
        // This UUID does stand in the cut-off text of the first case; finding it would mean that
        // half a file had been believed.
        EXPECT_FALSE(KQDefaults::isNimboltPrinterUUID(QStringLiteral("dddd")));
        EXPECT_FALSE(KQDefaults::addPrinterToNimbolt(
            makePrinter(QStringLiteral("eeee-5555"), QStringLiteral("ipp://10.0.0.9/ipp/print")), QStringLiteral("Name")));
        EXPECT_EQ(fileBytes(), bytes);
    }
    EXPECT_EQ(m_posted, 0);
}

TEST_F(AccountList, RecordsWithoutUUIDAreSkippedOnRead)
{
    // One entry of three survives: the first has no UUID and the last is no object. The middle one
    // gives its address as a bare string instead of a list, which is read as a list of one, and
    // has no date, which is read as an invalid one.
    writeFile(R"({"printers": [
        {"displayName": "No id", "printerURLs": ["ipp://a/ipp/print"]},
        {"uuid": "ffff-6666", "displayName": "Kept", "printerURLs": "ipp://b/ipp/print"},
        "not a record"
    ]})");
    const auto records = KQDefaults::NimboltPrinters();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->displayName(), QStringLiteral("Kept"));
    EXPECT_EQ(records[0]->printerURLs(), QStringList{QStringLiteral("ipp://b/ipp/print")});
    EXPECT_FALSE(records[0]->lastUsedDate().isValid());
}

// Adding means reading the list, changing it and storing it again. If two writers overlapped in
// that, one record would vanish while both calls reported success, so the successes and the stored
// records are both counted.
TEST_F(AccountList, ConcurrentAdditionsLoseNothing)
{
    constexpr int kWriters = 8;
    std::vector<std::thread> writers;
    std::atomic<int> succeeded{0};
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([i, &succeeded] {
            auto p = makePrinter(QStringLiteral("uuid-%1").arg(i), QStringLiteral("ipp://10.0.1.%1/ipp/print").arg(i + 1));
            if (KQDefaults::addPrinterToNimbolt(p, QStringLiteral("Printer %1").arg(i)))
                ++succeeded;
        });
    }
    for (auto &t : writers)
        t.join();
    EXPECT_EQ(succeeded, kWriters);
    EXPECT_EQ(KQDefaults::NimboltPrinters().size(), size_t(kWriters));
}

} // namespace
