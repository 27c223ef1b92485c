// The private printing system as clients see it: the scheduler behind CUPS_SERVER has every queue
// the fixture promises, in the promised state, and the driverless printer describes itself the
// way the -m everywhere queue was built from.
#include "support/PrintSystem.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using fendrel::test::PrintSystem;

namespace {

using Ipp = std::shared_ptr<ipp_t>;
// Takes over the caller's reference; ippDelete runs when the last copy goes. A null ipp, as
// cupsDoRequest returns on failure, gives an Ipp that tests false, so callers can check the result
// directly.
Ipp own(ipp_t *ipp)
{
    return Ipp(ipp, ippDelete);
}

// unique_ptr skips its deleter for a null pointer, so a failed httpConnect2 needs no special case
// here.
struct HttpCloser {
    void operator()(http_t *http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

class PrintSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests below can
        // take the private system for granted.
        ASSERT_TRUE(PrintSystem::use()) << "no private printing system at " << FENDREL_PRINTSYS_DIR;
    }
};

// A missing attribute gives an empty list, so a caller can pass the result of ippFindAttribute
// unchecked and let its expectation fail.
QStringList strings(ipp_attribute_t *attr)
{
    QStringList out;
    for (int i = 0; attr && i < ippGetCount(attr); ++i)
        out << QString::fromUtf8(ippGetString(attr, i, nullptr));
    return out;
}

// Lets one comparison cover content, count and order, and prints readably on failure:
// "Draft,Photo" is not equal to "Photo,Draft".
std::string joined(const QStringList &list)
{
    return list.join(QLatin1Char(',')).toStdString();
}

// Every queue of the scheduler with the attributes these tests look at, by name.
QMap<QString, Ipp> schedulerQueues()
{
    static const char *const wanted[] = {"printer-name", "printer-type", "printer-state", "printer-state-message",
                                         "member-names", "device-uri", "printer-make-and-model",
                                         "printer-is-accepting-jobs"};
    // The request is not wrapped in own(), because cupsDoRequest frees it whatever the outcome; a
    // second ippDelete would free it twice.
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    Ipp response = own(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    QMap<QString, Ipp> queues;
    // No answer gives an empty map, which the callers see as missing queues.
    if (!response)
        return queues;
    Ipp current;
    QString name;
    // Stores the printer gathered so far and starts afresh. A group without a printer-name is
    // dropped, and calling it with nothing gathered does nothing.
    auto flush = [&] {
        if (current && !name.isEmpty())
            queues.insert(name, current);
        current.reset();
        name.clear();
    };
    // The response is one flat list of attributes, in which a nameless separator stands between
    // the groups. With two printers the loop sees the operation attributes, a separator, the first
    // printer, a separator, the second printer.
    for (ipp_attribute_t *a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        if (!ippGetName(a)) {
            flush();
            continue;
        }
        // The operation group at the head of the response describes the reply itself. Skipping it
        // before current is created keeps it from becoming part of a printer.
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER)
            continue;
        if (!current)
            current = own(ippNew());
        // The 0 asks for a full copy instead of a reference to the values, since response is freed
        // when this function returns while the map lives on.
        ippCopyAttribute(current.get(), a, 0);
        if (!strcmp(ippGetName(a), "printer-name"))
            name = QString::fromUtf8(ippGetString(a, 0, nullptr));
    }
    // No separator follows the last printer, so without this call it would be lost.
    flush();
    return queues;
}

// The PPD the scheduler keeps for a queue, as text.
QByteArray queuePPD(const char *queue)
{
    // libcups puts the PPD under a temporary name and leaves its removal to the caller, hence the
    // unlink below once the text is in memory.
    const char *file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue);
    // A failed fetch and an unreadable file both come back as an empty array.
    if (!file)
        return {};
    QFile f(QString::fromLocal8Bit(file));
    QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    unlink(file);
    return text;
}

// Get-Printer-Attributes straight from the driverless printer.
Ipp printerAttributes(const QString &uri, std::initializer_list<const char *> requested)
{
    // The port is taken from the URI as it stands; QUrl::port() gives -1 when there is none, so
    // the URI has to name one.
    const QUrl url(uri);
    // Blocking connection, given up after 10000 ms, so a printer that is not there fails the test
    // instead of hanging it.
    Http http(httpConnect2(url.host().toUtf8().constData(), url.port(), nullptr, AF_UNSPEC,
                           HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr));
    if (!http)
        return nullptr;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.toUtf8().constData());
    std::vector<const char *> names(requested);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(names.size()),
                  nullptr, names.data());
    // The resource is the path of the same URI that printer-uri carries. The connection closes on
    // return; the response does not depend on it.
    return own(cupsDoRequest(http.get(), request, url.path().toUtf8().constData()));
}

TEST_F(PrintSystemTest, SchedulerHasEveryQueueInItsState)
{
    struct Expected {
        const char *name;
        cups_ptype_t kind;      // the class and fax bits of printer-type this queue must have
        bool stopped;           // else idle or busy with a job another test left
    };
    const Expected expected[] = {
        {"fendrel_mono", 0, false},
        {"fendrel_color", 0, false},
        {"fendrel_op", 0, false},
        {"fendrel_stopped", 0, true},
        {"fendrel_class", CUPS_PRINTER_CLASS, false},
        {"fendrel_ipp", 0, false},
        {"fendrel_fax", CUPS_PRINTER_FAX, false},
        {"fendrel_account", 0, false},
        {"fendrel_custom", 0, false},
    };
    // Asked once, so all the checks below look at the same snapshot of the scheduler.
    const QMap<QString, Ipp> queues = schedulerQueues();
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(queues.contains(QString::fromLatin1(e.name)));
        // value() returns a temporary Ipp, but the map holds another reference, so the raw pointer
        // stays valid as long as queues does.
        ipp_t *q = queues.value(QString::fromLatin1(e.name)).get();
        const int type = ippGetInteger(ippFindAttribute(q, "printer-type", IPP_TAG_ENUM), 0);
        // The mask drops capability bits such as color or duplex, which may differ freely. A plain
        // queue must give 0 here, and the fax queue exactly CUPS_PRINTER_FAX, so it may not be a
        // class as well.
        EXPECT_EQ(type & (CUPS_PRINTER_CLASS | CUPS_PRINTER_FAX), int(e.kind));
        // Compares two truth values instead of the state itself, so that a queue which is
        // processing passes just like an idle one.
        EXPECT_EQ(ippGetInteger(ippFindAttribute(q, "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED,
                  e.stopped);
        EXPECT_TRUE(ippGetBoolean(ippFindAttribute(q, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN), 0));
    }
    const QStringList members = strings(ippFindAttribute(queues.value(QStringLiteral("fendrel_class")).get(),
                                                         "member-names", IPP_TAG_NAME));
    // Compared as sets, since the order in which the scheduler lists the members does not matter.
    EXPECT_EQ(QSet<QString>(members.begin(), members.end()),
              (QSet<QString>{QStringLiteral("fendrel_mono"), QStringLiteral("fendrel_color")}))
        << joined(members);
    EXPECT_EQ(QString::fromUtf8(ippGetString(ippFindAttribute(queues.value(QStringLiteral("fendrel_stopped")).get(),
                                                              "printer-state-message", IPP_TAG_TEXT), 0, nullptr)).toStdString(),
              "Stopped for testing");
    // Ties the queue to the very printer that DriverlessPrinterDescribesItself asks directly.
    EXPECT_EQ(QString::fromUtf8(ippGetString(ippFindAttribute(queues.value(QStringLiteral("fendrel_ipp")).get(),
                                                              "device-uri", IPP_TAG_URI), 0, nullptr)).toStdString(),
              PrintSystem::ippURI().toStdString());
}

TEST_F(PrintSystemTest, DestinationsListEveryQueue)
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QSet<QString> names;
    // A destination with an instance is a saved set of options for a queue, listed under the same
    // name. Skipping those means a name counts only when the queue itself is listed.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.insert(QString::fromUtf8(dests[i].name));
    cupsFreeDests(count, dests);
    for (const char *q : {"fendrel_mono", "fendrel_color", "fendrel_op", "fendrel_stopped", "fendrel_class",
                          "fendrel_ipp", "fendrel_fax", "fendrel_account", "fendrel_custom"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(q))) << q;
}

// Each queue's PPD is the one it was made from: real package PPDs, and for fendrel_ipp the one
// generated from the printer's own attributes, carrying its presets, finishings, PIN and accounts.
TEST_F(PrintSystemTest, QueuesCarryTheirPPDs)
{
    struct Expected {
        const char *queue;
        // Looked for as substrings anywhere in the PPD, so an entry may be just the start of a
        // line.
        std::vector<const char *> lines;
    };
    // White space must match byte for byte: the mono and color PPDs have a tab after
    // "*ColorDevice:", the other two a space.
    const Expected table[] = {
        {"fendrel_mono", {"*ColorDevice:\tFalse", "*PCFileName:\t\"PXLMONO.PPD\""}},
        {"fendrel_color", {"*ColorDevice:\tTrue", "*PCFileName:\t\"PXLCOLOR.PPD\"", "*OpenUI *Duplex"}},
        {"fendrel_op", {"*ColorDevice: True", "*OpenUI *Duplex", "*OpenUI *StapleLocation", "*cupsFilter:"}},
        {"fendrel_ipp",
         {"*PCFileName: \"ippeve.ppd\"", "*ColorDevice: True", "*OpenUI *Duplex", "*APPrinterPreset Draft:",
          "*APPrinterPreset Report:", "*APPrinterPreset Photo:", "*cupsFinishingTemplate StapleTopLeft:",
          "*cupsIPPFinishings 20/staple-top-left:", "*cupsJobPassword: \"11111111\"", "*cupsJobAccountId: True",
          "*PageSize 4x6.Borderless:"}},
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(e.queue);
        const QByteArray ppd = queuePPD(e.queue);
        // Ends the whole test at the first queue without a PPD, instead of reporting each of its
        // lines as missing.
        ASSERT_FALSE(ppd.isEmpty());
        for (const char *line : e.lines)
            EXPECT_TRUE(ppd.contains(line)) << line;
    }
    // The openprinting PPD the queue was made from stays in the folder for tests that parse it.
    EXPECT_TRUE(QFileInfo(PrintSystem::value("FENDREL_OP_PPD")).isFile());
}

// The hand-written PPDs reach clients as the scheduler's own attributes.
TEST_F(PrintSystemTest, HandWrittenPPDQueuesReportTheirLimits)
{
    // Names no requested-attributes, so the scheduler answers with its full default set. The queue
    // appears twice, in printer-uri and in the resource path, and both must name the same one.
    auto queueAttributes = [](const char *queue) {
        const QByteArray uri = QByteArray("ipp://localhost/printers/") + queue;
        ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        return own(cupsDoRequest(CUPS_HTTP_DEFAULT, request, (QByteArray("/printers/") + queue).constData()));
    };
    Ipp account = queueAttributes("fendrel_account");
    ASSERT_TRUE(account);
    // Equality with the joined list also proves that nothing else is mandatory.
    EXPECT_EQ(joined(strings(ippFindAttribute(account.get(), "printer-mandatory-job-attributes", IPP_TAG_KEYWORD))),
              "job-account-id");
    EXPECT_TRUE(ippGetBoolean(ippFindAttribute(account.get(), "job-account-id-supported", IPP_TAG_BOOLEAN), 0));
    EXPECT_EQ(ippGetInteger(ippFindAttribute(account.get(), "job-password-supported", IPP_TAG_INTEGER), 0), 4);

    Ipp custom = queueAttributes("fendrel_custom");
    ASSERT_TRUE(custom);
    // IPP_TAG_ZERO matches any value type; media-supported may hold keywords as well as names.
    const QStringList media = strings(ippFindAttribute(custom.get(), "media-supported", IPP_TAG_ZERO));
    // The limits of a custom size are reported as a pair of media names, here from 1 by 1 inch up
    // to 8.5 by 14 inches.
    EXPECT_TRUE(media.contains(QStringLiteral("custom_min_1x1in"))) << joined(media);
    EXPECT_TRUE(media.contains(QStringLiteral("custom_max_8.5x14in"))) << joined(media);

    const QByteArray fax = queuePPD("fendrel_fax");
    EXPECT_TRUE(fax.contains("*cupsFax: True"));
}

TEST_F(PrintSystemTest, DriverlessPrinterDescribesItself)
{
    const QString uri = PrintSystem::ippURI();
    // The colon at the end of the prefix matters: the connections below need the explicit port.
    ASSERT_TRUE(uri.startsWith(QStringLiteral("ipp://127.0.0.1:"))) << uri.toStdString();
    // media-col-database is named on its own because "all" does not include it.
    Ipp attrs = printerAttributes(uri, {"all", "media-col-database", "printer-strings-uri"});
    ASSERT_TRUE(attrs) << cupsLastErrorString();
    ipp_t *a = attrs.get();

    QStringList presets;
    ipp_attribute_t *presetAttr = ippFindAttribute(a, "job-presets-supported", IPP_TAG_BEGIN_COLLECTION);
    // Each preset is a collection with its name inside. One without a preset-name would add an
    // empty string and show up as a gap, as in "Draft,,Report".
    for (int i = 0; presetAttr && i < ippGetCount(presetAttr); ++i)
        presets << QString::fromUtf8(ippGetString(ippFindAttribute(ippGetCollection(presetAttr, i), "preset-name",
                                                                   IPP_TAG_ZERO), 0, nullptr));
    EXPECT_EQ(joined(presets), "Draft,Photo,Report");

    QStringList templates;
    ipp_attribute_t *database = ippFindAttribute(a, "finishings-col-database", IPP_TAG_BEGIN_COLLECTION);
    for (int i = 0; database && i < ippGetCount(database); ++i)
        templates << QString::fromUtf8(ippGetString(ippFindAttribute(ippGetCollection(database, i),
                                                                     "finishing-template", IPP_TAG_ZERO), 0, nullptr));
    // Only membership is checked, so the printer may offer further templates.
    EXPECT_TRUE(templates.contains(QStringLiteral("staple-top-left")));
    EXPECT_TRUE(templates.contains(QStringLiteral("punch-dual-left")));

    // The same eight characters as the pattern "11111111" that QueuesCarryTheirPPDs expects in the
    // generated PPD.
    EXPECT_EQ(ippGetInteger(ippFindAttribute(a, "job-password-supported", IPP_TAG_INTEGER), 0), 8);
    EXPECT_EQ(joined(strings(ippFindAttribute(a, "job-password-encryption-supported", IPP_TAG_KEYWORD))), "none");
    EXPECT_TRUE(ippGetBoolean(ippFindAttribute(a, "job-account-id-supported", IPP_TAG_BOOLEAN), 0));
    EXPECT_TRUE(ippGetBoolean(ippFindAttribute(a, "color-supported", IPP_TAG_BOOLEAN), 0));
    EXPECT_TRUE(strings(ippFindAttribute(a, "sides-supported", IPP_TAG_KEYWORD))
                    .contains(QStringLiteral("two-sided-long-edge")));

    QStringList sources;
    ipp_attribute_t *ready = ippFindAttribute(a, "media-col-ready", IPP_TAG_BEGIN_COLLECTION);
    for (int i = 0; ready && i < ippGetCount(ready); ++i)
        sources << QString::fromUtf8(ippGetString(ippFindAttribute(ippGetCollection(ready, i), "media-source",
                                                                   IPP_TAG_KEYWORD), 0, nullptr));
    EXPECT_EQ(joined(sources), "main,by-pass-tray,photo");
    // One ready medium for each of the three sources above.
    EXPECT_EQ(strings(ippFindAttribute(a, "media-ready", IPP_TAG_KEYWORD)).size(), 3);

    // The strings file is served on the printer's own port (plain HTTP on the same listener).
    const QString stringsUri = QString::fromUtf8(ippGetString(ippFindAttribute(a, "printer-strings-uri", IPP_TAG_URI), 0, nullptr));
    ASSERT_TRUE(stringsUri.endsWith(QStringLiteral("/en.strings"))) << stringsUri.toStdString();
    const QUrl printer(uri);
    Http http(httpConnect2(printer.host().toUtf8().constData(), printer.port(), nullptr, AF_UNSPEC,
                           HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr));
    ASSERT_TRUE(http);
    char tmp[1024];
    // Creates and opens the file and writes its name to tmp; the caller has to close and remove
    // it.
    const int fd = cupsTempFd(tmp, sizeof tmp);
    ASSERT_GE(fd, 0);
    // The server is already fixed by the connection, so only the path of the URI is passed.
    EXPECT_EQ(cupsGetFd(http.get(), QUrl(stringsUri).path().toUtf8().constData(), fd), HTTP_STATUS_OK);
    close(fd);
    QFile served(QString::fromLocal8Bit(tmp));
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    EXPECT_TRUE(served.readAll().contains("\"finishing-template.staple-top-left\" = \"Staple Top Left\";"));
    served.remove();
}

// A test that sets the user's default printer changes files inside the print system's folder,
// never the real user's, and the default is what libcups then reports.
TEST_F(PrintSystemTest, UserDefaultStaysInsideThePrintSystem)
{
    // Read from the account database and not from HOME, so that it finds the real home directory
    // even when HOME points into the print system's folder.
    const passwd *pw = getpwuid(getuid());
    ASSERT_TRUE(pw);
    const QString realOptions = QString::fromLocal8Bit(pw->pw_dir) + QStringLiteral("/.cups/lpoptions");
    const QFileInfo before(realOptions);
    // Taken before lpoptions runs, as the state to compare with at the end.
    const bool existed = before.exists();
    const QDateTime modified = before.lastModified();

    const auto r = PrintSystem::run({QStringLiteral("lpoptions"), QStringLiteral("-d"), QStringLiteral("fendrel_color")});
    ASSERT_TRUE(r.ok()) << r.err.constData();

    const QString ownOptions = PrintSystem::value("HOME") + QStringLiteral("/.cups/lpoptions");
    const QString ownSystemOptions = PrintSystem::value("CUPS_SERVERROOT") + QStringLiteral("/lpoptions");
    // libcups writes the file in the home directory for an ordinary user and the one in the server
    // root for root, so either will do.
    EXPECT_TRUE(QFileInfo::exists(ownOptions) || QFileInfo::exists(ownSystemOptions));
    EXPECT_TRUE(ownOptions.startsWith(PrintSystem::runDir()));
    EXPECT_TRUE(ownSystemOptions.startsWith(PrintSystem::runDir()));

    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // With neither name nor instance, cupsGetDest picks the default. The result points into dests
    // and must be used before cupsFreeDests.
    const cups_dest_t *def = cupsGetDest(nullptr, nullptr, count, dests);
    EXPECT_TRUE(def && !strcmp(def->name, "fendrel_color"));
    cupsFreeDests(count, dests);

    // A new QFileInfo, because the earlier one may answer from what it has cached.
    const QFileInfo after(realOptions);
    EXPECT_EQ(after.exists(), existed);
    if (existed) {
        EXPECT_EQ(after.lastModified(), modified);
    }
    // The default set above should not carry over into other tests.
    PrintSystem::clearUserOptions();
}

} // namespace
