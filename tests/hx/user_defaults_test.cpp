// The application's user defaults: values of every property-list type survive the file, writers
// in two processes lose nothing, a damaged file reads as empty and is kept aside, identifiers
// cannot steer the file out of its folder.
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXPropertyList.h"
#include "platform/hx/HXUserDefaults.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The fixture gives each test a file path in a temporary folder of its own, and most tests write
// through one HXUserDefaults object and read back through a second on the same path, so that the
// file itself is checked and not an object's memory. The executable also plays the child processes
// of the two-process test: environment variables carry the role, the file and the key prefix to
// it. With the role set the fixture's tests skip, and without it the writer skips, so a run does
// one job or the other.
const char kRoleVariable[] = "FENDREL_DEFAULTS_TEST_ROLE";

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        // A skip here also keeps the test body from running. Without it a child started without a
        // filter would reach the two-process test and start children in turn.
        if (!qEnvironmentVariableIsEmpty(kRoleVariable))
            GTEST_SKIP();
        ASSERT_TRUE(dir.isValid());
        // The "defaults" folder does not exist yet, so the first write also has to create it.
        path = dir.filePath("defaults/com.zelto.test.json");
    }
    QTemporaryDir dir;
    QString path;
};

// A child process: writes 40 keys of its own, one write each.
TEST(UserDefaultsWriter, WriterRole)
{
    // This is a plain TEST because the fixture would skip as soon as the role variable is set.
    if (qgetenv(kRoleVariable) != "writer")
        GTEST_SKIP() << "runs as a child of TwoProcessesWritingAtOnceLoseNothing";
    HXUserDefaults d(qEnvironmentVariable("FENDREL_DEFAULTS_TEST_FILE"));
    const QString prefix = qEnvironmentVariable("FENDREL_DEFAULTS_TEST_PREFIX");
    // With prefix "a", round 3 stores the number 3 under "a.3", so the parent can work out each
    // expected value from its key.
    for (int i = 0; i < 40; ++i)
        d.setInteger(i, QStringLiteral("%1.%2").arg(prefix).arg(i));
}

TEST_F(UserDefaultsTest, ValuesOfEveryTypeSurviveTheFile)
{
    // The 5 milliseconds make the comparison fail if the stored time is cut to whole seconds.
    const QDateTime when(QDate(2023, 11, 2), QTime(8, 15, 0, 5), Qt::UTC);
    {
        HXUserDefaults d(path);
        d.setValue("JWPrintingPanelSize", QVariantMap{{"width", 700}, {"height", 540.5}});
        d.setBool(true, "com.zelto.print.allowRemotePDEs");
        d.setValue("names", QStringList{"Standard", "Zweiseitig"});
        // The length is given because the first byte is zero: built from the pointer alone, the
        // array would end there and be empty.
        d.setValue("blob", QByteArray("\x00\x10PK", 4));
        d.setValue("when", when);
        d.setInteger(-7, "neg");
        d.setValue("gone", "soon");
        d.removeObjectForKey("gone");
    }
    // The writer has gone out of scope by now, so what this second object answers comes from the
    // file.
    HXUserDefaults d(path);
    ASSERT_TRUE(d.synchronize());
    const QVariantMap size = d.dictionaryForKey("JWPrintingPanelSize");
    EXPECT_EQ(size.value("width").toInt(), 700);
    EXPECT_DOUBLE_EQ(size.value("height").toDouble(), 540.5);
    EXPECT_TRUE(d.boolForKey("com.zelto.print.allowRemotePDEs"));
    EXPECT_EQ(d.stringArrayForKey("names"), QStringList({"Standard", "Zweiseitig"}));
    EXPECT_EQ(d.dataForKey("blob"), QByteArray("\x00\x10PK", 4));
    EXPECT_EQ(d.objectForKey("when").toDateTime(), when);
    EXPECT_EQ(d.integerForKey("neg"), -7);
    EXPECT_FALSE(d.objectForKey("gone").isValid());
    // Wrong-typed reads answer the empty value rather than a conversion.
    EXPECT_TRUE(d.dictionaryForKey("names").isEmpty());
    EXPECT_TRUE(d.stringArrayForKey("JWPrintingPanelSize").isEmpty());
    EXPECT_TRUE(d.dataForKey("neg").isEmpty());
    // The file is readable JSON.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text is matched with the space after the colon, so a compact JSON layout would fail here
    // even with the right value.
    EXPECT_TRUE(f.readAll().contains("\"com.zelto.print.allowRemotePDEs\": true"));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStored)
{
    HXUserDefaults d(path);
    d.registerDefaults({{"com.zelto.print.allowRemotePDEs", true}, {"count", 2}});
    EXPECT_TRUE(d.boolForKey("com.zelto.print.allowRemotePDEs"));
    // A stored false has to win over the registered true, so a lookup must tell "stored as false"
    // from "not stored".
    d.setBool(false, "com.zelto.print.allowRemotePDEs");
    EXPECT_FALSE(d.boolForKey("com.zelto.print.allowRemotePDEs"));
    EXPECT_FALSE(d.dictionaryRepresentation().contains("count")) << "registered defaults are not written";
    // Removing the stored value uncovers the registered one again; it does not leave the key
    // without an answer.
    d.removeObjectForKey("com.zelto.print.allowRemotePDEs");
    EXPECT_TRUE(d.boolForKey("com.zelto.print.allowRemotePDEs"));
}

TEST_F(UserDefaultsTest, ObserversHearChangesOfTheirKey)
{
    HXUserDefaults d(path);
    int heard = 0;
    // The token is declared after d and heard, so it is destroyed before both of the objects its
    // callback refers to.
    HXObservationToken t = d.observe("JWPrintingPanelSize", [&] {
        ++heard;
        EXPECT_TRUE(d.objectForKey("JWPrintingPanelSize").isValid()) << "told after the value is stored";
    });
    d.setValue("JWPrintingPanelSize", QVariantMap{{"height", 500}});
    d.setValue("other", 1);
    // No event loop runs between the writes and this check, so the observer has to be called
    // within setValue. The write to "other" must not count.
    EXPECT_EQ(heard, 1);
}

TEST_F(UserDefaultsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    QList<QProcess *> writers;
    for (const char *prefix : {"a", "b"}) {
        auto *p = new QProcess;
        // The child gets the whole environment of this process plus three variables, so it finds
        // its libraries and display settings as the parent does.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRoleVariable, "writer");
        env.insert("FENDREL_DEFAULTS_TEST_FILE", path);
        env.insert("FENDREL_DEFAULTS_TEST_PREFIX", prefix);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() does not wait for the child to end, so both children can write while the loop
        // below does. The filter limits each to the writer test.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UserDefaultsWriter.WriterRole"});
        writers << p;
    }
    // This process writes too, through its own object.
    HXUserDefaults mine(path);
    for (int i = 0; i < 40; ++i)
        mine.setInteger(i, QStringLiteral("c.%1").arg(i));
    for (QProcess *p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // A skipped test also exits with 0, so it is the key count below that shows both children
        // really wrote.
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }
    HXUserDefaults reader(path);
    const QVariantMap all = reader.dictionaryRepresentation();
    // Three writers with 40 keys each make 120. A writer that saved its own older copy of the
    // whole map would drop keys of the others and lower the count.
    EXPECT_EQ(all.size(), 120);
    for (const char *prefix : {"a", "b", "c"})
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(all.value(QStringLiteral("%1.%2").arg(prefix).arg(i)).toInt(), i) << prefix << i;
}

TEST_F(UserDefaultsTest, DamagedFileReadsAsEmptyAndIsKeptAsideOnTheNextWrite)
{
    // QFile does not create missing folders, and nothing has been written through HXUserDefaults
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"JWPrintingPanelSize\": {\"height\": 5");
    }
    HXUserDefaults d(path);
    EXPECT_FALSE(d.objectForKey("JWPrintingPanelSize").isValid());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "{\"JWPrintingPanelSize\": {\"height\": 5") << "reading never rewrites";
    }
    // The first write after the failed read is what moves the damaged bytes to the ".damaged"
    // name; they must arrive there unchanged, and the new file must hold the fresh value.
    d.setInteger(1, "fresh");
    ASSERT_TRUE(d.synchronize());
    QFile aside(path + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{\"JWPrintingPanelSize\": {\"height\": 5");
    HXUserDefaults again(path);
    EXPECT_EQ(again.integerForKey("fresh"), 1);
}

TEST(PropertyListNumbers, WholeNumbersBecomeIntegersOnlyWithinRange)
{
    // Beyond 2^53 (and far beyond 64 bits) a number stays a double: no cast out of range.
    bool ok = false;
    const QVariantMap m = HXPropertyList::deserialize(R"({"big": 1e300, "small": -1e300, "count": 3, "half": 2.5, "edge": 9007199254740992})", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.value("big").typeId(), QMetaType::Double);
    EXPECT_EQ(m.value("big").toDouble(), 1e300);
    EXPECT_EQ(m.value("small").typeId(), QMetaType::Double);
    EXPECT_EQ(m.value("count"), QVariant(qint64(3)));
    EXPECT_EQ(m.value("half").toDouble(), 2.5);
    // 9007199254740992 is 2^53 itself, the last value of the range, and it has to come back
    // exactly.
    EXPECT_EQ(m.value("edge"), QVariant(qint64(9007199254740992)));
}

TEST_F(UserDefaultsTest, IdentifiersStayInsideTheDefaultsFolder)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/fendrel/defaults/";
    // Slashes, backslashes and spaces become underscores while dots stay, so "../../etc/passwd"
    // turns into one file name. ".." gets an underscore in front, and an empty identifier becomes
    // a lone underscore.
    const struct {
        const char *identifier;
        const char *file;
    } rows[] = {
        {"com.zelto.TextEdit", "com.zelto.TextEdit.json"},
        {"../../etc/passwd", ".._.._etc_passwd.json"},
        {"..", "_...json"},
        {"", "_.json"},
        {"a b/c\\d", "a_b_c_d.json"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.identifier);
        const QString p = HXUserDefaults::defaultsPathForIdentifier(row.identifier);
        EXPECT_EQ(p, base + row.file);
        // absolutePath() has no slash at its end, so one is added before comparing with base.
        EXPECT_EQ(QFileInfo(p).absolutePath() + '/', base);
    }
}

TEST_F(UserDefaultsTest, StandardDefaultsAreTheMainBundlesFile)
{
    HXBundle *main = HXBundle::mainBundle();
    ASSERT_TRUE(main);
    EXPECT_EQ(HXUserDefaults::standardUserDefaults().filePath(),
              HXUserDefaults::defaultsPathForIdentifier(main->bundleIdentifier()));
}

} // namespace
