// The file destinations: PDF files with document information and AES-256 security, read back
// through qpdf; PostScript through pdftops; the destination switch; writes that fail part-way.
#define POINTERHOLDER_TRANSITION 4
#include "platform/printing/JWHandOffFolder.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPDFFile.h"
#include "platform/printing/JWWorkflow.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A two-page document as an application's print path would spool it (QPdfWriter writes XMP too).
QString makeDocument(const QString &path, const QString &title = QStringLiteral("Spooled title"))
{
    // Drawing text on a QPdfWriter needs fonts, and fonts need a running application object, so it
    // must exist before the painter starts.
    fendrel::test::ensureApp();
    QPdfWriter writer(path);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b); // with an XMP packet
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("fendrel tests"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.drawText(QPointF(100, 100), QStringLiteral("Page one"));
    writer.newPage();
    p.drawText(QPointF(100, 100), QStringLiteral("Page two"));
    // Ending the painter completes the PDF on disk. Callers read the returned path at once, so the
    // file must be finished before this returns.
    p.end();
    return path;
}

// A file that can't be opened gives an empty array, the same as an empty file. Checks that must
// tell the two apart also use QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed so that a dot-named temporary file shows up too, and sorting by name
// makes two listings comparable with ==. Subfolders are left out.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The file as a reader opening it with the password sees it.
struct ReadBack {
    // False for a refused password and for an unreadable file alike; passwordRefused tells which
    // of the two it was.
    bool opened = false;
    bool passwordRefused = false;
    bool encrypted = false;
    int R = 0;
    QPDF::encryption_method_e fileMethod = QPDF::e_none;
    bool ownerMatched = false;
    bool allowPrint = false, allowCopy = false;
    QString title, author, subject, keywords, xmp;
    int pages = 0;
};

// Failures are reported through the fields instead of by throwing. The fields are filled in order,
// so an error part-way keeps what was already read and leaves the rest at their defaults; opened
// can be true while pages is still 0.
ReadBack readBack(const QString &path, const QString &password = {})
{
    ReadBack r;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // With no password given, qpdf tries the empty one, which opens a file that has an owner
        // password but no user password. A wrong password throws here, before opened is set.
        pdf.processFile(QFile::encodeName(path).constData(), password.toLatin1().constData());
        r.opened = true;
        int P = 0, V = 0;
        QPDF::encryption_method_e stream, string;
        r.encrypted = pdf.isEncrypted(r.R, P, V, stream, string, r.fileMethod);
        // True when the password just supplied is the owner's. Reading the same file once with
        // each password therefore shows whether the two are really distinct.
        r.ownerMatched = pdf.ownerPasswordMatched();
        r.allowPrint = pdf.allowPrintHighRes();
        r.allowCopy = pdf.allowExtractAll();
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        // A missing /Info, a missing key and a value that isn't a string all end as a null
        // QString, so a dropped field reads as empty and causes no exception.
        auto text = [&](const char *k) {
            QPDFObjectHandle v = info.isDictionary() ? info.getKey(k) : QPDFObjectHandle::newNull();
            return v.isString() ? QString::fromStdString(v.getUTF8Value()) : QString();
        };
        r.title = text("/Title");
        r.author = text("/Author");
        r.subject = text("/Subject");
        r.keywords = text("/Keywords");
        QPDFObjectHandle meta = pdf.getRoot().getKey("/Metadata");
        if (meta.isStream()) {
            // Asks qpdf to undo the stream's filters, so the tests can search the XMP as plain
            // text however it is stored. The buffer isn't NUL-terminated, hence the explicit size.
            auto data = meta.getStreamData(qpdf_dl_all);
            r.xmp = QString::fromUtf8(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
        }
        r.pages = int(pdf.getAllPages().size());
    } catch (const QPDFExc &e) {
        // QPDFExc derives from std::exception, so this handler has to come first; otherwise a
        // refused password would look like any other failure.
        r.passwordRefused = e.getErrorCode() == qpdf_e_password;
    } catch (const std::exception &) {
    }
    return r;
}

class PDFFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works from a missing or
    // empty source.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = makeDocument(dir.filePath(QStringLiteral("spooled.pdf")));
        ASSERT_GT(readAll(source).size(), 0);
    }
    // Builds a path without creating anything. What is written there goes with the fixture's
    // temporary folder.
    QString out(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString source;
};

// Writes one file per row and opens it as a stranger, as a user and, where there is an owner
// password, as the owner. The text fields are checked once after the loop, since the first row
// alone sets them.
TEST_F(PDFFileTest, InformationAndAES256SecurityReadBackAsWritten)
{
    struct Row {
        const char *name;
        JWPDFFileOptions options;
        // True exactly for the rows with a user password. An owner password alone leaves the file
        // readable by anyone, with the restrictions applied.
        bool needsPasswordToOpen;
        bool allowPrint, allowCopy;
    };
    JWPDFFileOptions full;
    // Non-ASCII characters check the text encoding in both /Info and the XMP; the markup
    // characters in the subject check the XML escaping.
    full.title = QStringLiteral("Übersicht – Q3");
    full.author = QStringLiteral("Ann Example");
    full.subject = QStringLiteral("Budget <draft> & notes");
    full.keywords = QStringLiteral("finance, 2024");
    full.userPassword = QStringLiteral("open sesame");
    full.ownerPassword = QStringLiteral("0wner!");
    full.allowPrinting = false;
    full.allowCopying = false;
    JWPDFFileOptions userOnly;
    userOnly.userPassword = QStringLiteral("just-open");
    JWPDFFileOptions ownerOnly;
    ownerOnly.ownerPassword = QStringLiteral("guard");
    ownerOnly.allowPrinting = false;
    const Row rows[] = {
        {"everything restricted", full, true, false, false},
        {"user password only", userOnly, true, true, true},
        {"owner password, printing restricted", ownerOnly, false, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row name becomes the file name. The check after the loop opens "everything
        // restricted.pdf" by that literal name, so renaming the first row means changing it there
        // too.
        const QString path = out(QString::fromLatin1(row.name) + QStringLiteral(".pdf"));
        QString error;
        ASSERT_EQ(JWWritePDFFile(source, path, row.options, &error), kJWNoErr) << qPrintable(error);

        const ReadBack anonymous = readBack(path);
        EXPECT_EQ(anonymous.passwordRefused, row.needsPasswordToOpen);
        EXPECT_EQ(anonymous.opened, !row.needsPasswordToOpen);

        // For the owner-only row this password is empty, so it repeats the anonymous reading; for
        // the others it is the one that opens the file.
        const ReadBack user = readBack(path, row.options.userPassword);
        ASSERT_TRUE(user.opened);
        EXPECT_TRUE(user.encrypted);
        // Revision 6 together with AESv3 is how qpdf reports AES-256 security; an older scheme
        // would still open but fail these two lines.
        EXPECT_EQ(user.R, 6);
        EXPECT_EQ(user.fileMethod, QPDF::e_aesv3);
        EXPECT_EQ(user.allowPrint, row.allowPrint);
        EXPECT_EQ(user.allowCopy, row.allowCopy);
        EXPECT_EQ(user.pages, 2);

        if (!row.options.ownerPassword.isEmpty()) {
            // Opening as a user must not grant the owner's rights, or the restrictions would bind
            // nobody. The user-only row is skipped because it names no owner password to try.
            EXPECT_FALSE(user.ownerMatched);
            EXPECT_TRUE(readBack(path, row.options.ownerPassword).ownerMatched);
        }
    }

    const ReadBack info = readBack(out(QStringLiteral("everything restricted.pdf")), full.userPassword);
    EXPECT_EQ(info.title, full.title);
    EXPECT_EQ(info.author, full.author);
    EXPECT_EQ(info.subject, full.subject);
    EXPECT_EQ(info.keywords, full.keywords);
    // The XMP the spooler wrote agrees with the new information, not with the old title.
    EXPECT_TRUE(info.xmp.contains(QStringLiteral("Übersicht – Q3")));
    // The metadata is XML, so < and & must arrive as entities. /Info above holds the same subject
    // unescaped.
    EXPECT_TRUE(info.xmp.contains(QStringLiteral("Budget &lt;draft&gt; &amp; notes")));
    EXPECT_FALSE(info.xmp.contains(QStringLiteral("Spooled title")));
}

TEST_F(PDFFileTest, RestrictionsWithoutOwnerPasswordCannotBeLiftedWithAnEmptyOne)
{
    JWPDFFileOptions o;
    o.allowCopying = false;
    const QString path = out(QStringLiteral("no-owner.pdf"));
    ASSERT_EQ(JWWritePDFFile(source, path, o), kJWNoErr);
    const ReadBack r = readBack(path);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.encrypted);
    // The file opens with an empty password, as no user password was set. Had the owner password
    // been left empty too, that same opening would match the owner and copying would no longer be
    // restricted.
    EXPECT_FALSE(r.ownerMatched);
    EXPECT_FALSE(r.allowCopy);
    EXPECT_TRUE(r.allowPrint);
}

TEST_F(PDFFileTest, UnusablePasswordsAreRefusedBeforeAnythingIsWritten)
{
    // Each row is one reason for refusal. The last needs a restriction as well: equal passwords
    // with nothing restricted are accepted, as DestinationsByType shows with "pw" for both.
    struct Row {
        const char *name;
        QString user, owner;
        bool restrict;
    } rows[] = {
        {"non-ASCII", QStringLiteral("pässword"), QString(), false},
        {"control character", QStringLiteral("tab\there"), QString(), false},
        {"too long", QString(128, u'x'), QString(), false},
        {"the same for opening and for the restrictions", QStringLiteral("same"), QStringLiteral("same"), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        JWPDFFileOptions o;
        o.userPassword = r.user;
        o.ownerPassword = r.owner;
        o.allowPrinting = !r.restrict;
        // The rows share one path, so a file wrongly written by one of them would also be noticed
        // in the next.
        const QString path = out(QStringLiteral("refused.pdf"));
        EXPECT_EQ(JWWritePDFFile(source, path, o), kJWPDFPasswordErr);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(PDFFileTest, PlainCopyKeepsUnmentionedInformationAndDropsClearedFields)
{
    // The title is never set here and stays null, which means keep what the source says: "Spooled
    // title" survives while the author becomes "Bo". With no password and no restriction, the copy
    // isn't encrypted.
    JWPDFFileOptions o;
    o.author = QStringLiteral("Bo");
    o.subject = QStringLiteral(""); // cleared by the user
    const QString path = out(QStringLiteral("plain.pdf"));
    ASSERT_EQ(JWWritePDFFile(source, path, o), kJWNoErr);
    const ReadBack r = readBack(path);
    ASSERT_TRUE(r.opened);
    EXPECT_FALSE(r.encrypted);
    EXPECT_EQ(r.title, QStringLiteral("Spooled title"));
    EXPECT_EQ(r.author, QStringLiteral("Bo"));
    EXPECT_TRUE(r.subject.isEmpty());
}

TEST_F(PDFFileTest, FailingWritesLeaveTheDestinationAsItWas)
{
    const QString dest = out(QStringLiteral("report.pdf"));
    QFile old(dest);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous report");
    old.close();
    // Taken once the old report exists but before the damaged source does, which is why that name
    // is removed from the later listing.
    const QStringList before = entries(dir.path());

    // A damaged source.
    const QString damaged = out(QStringLiteral("damaged.pdf"));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    // The header is valid and the body is not, so the failure comes from parsing the document and
    // not from recognising its type.
    d.write("%PDF-1.7\nthis is not a PDF body\n");
    d.close();
    JWPDFFileOptions secure;
    // An encrypted result can't be a byte-for-byte copy of the source, so the writer has to
    // process the document in each of these cases.
    secure.userPassword = QStringLiteral("pw");
    EXPECT_EQ(JWWritePDFFile(damaged, dest, secure), kJWIOErr);
    EXPECT_EQ(readAll(dest), "the previous report");

    // The disk fills up part-way through the file (file size limit, as on a full volume).
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be put back. Writing
    // past byte 1500 of a file now fails, in child processes too, since they inherit the limit.
    small.rlim_cur = 1500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept and checked later. The limit covers the whole process, and an ASSERT
    // failing here would return with it still in force.
    const JWStatus full = JWWritePDFFile(source, dest, secure);
    const JWStatus fullPS = JWWritePostScriptFile(source, out(QStringLiteral("report.ps")));
    // The limit is lifted before the signal handler returns, so there is no moment when a long
    // write could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full, kJWIOErr);
    EXPECT_EQ(fullPS, kJWIOErr);
    EXPECT_EQ(readAll(dest), "the previous report");

    // A folder that does not exist.
    EXPECT_EQ(JWWritePDFFile(source, out(QStringLiteral("missing/report.pdf")), {}), kJWIOErr);

    QStringList after = entries(dir.path());
    after.removeAll(QStringLiteral("damaged.pdf"));
    // Expects just report.pdf and spooled.pdf, so a leftover report.ps from the failed conversion
    // would show here as well.
    EXPECT_EQ(after, before); // no temporary or partial file is left behind
}

TEST_F(PDFFileTest, PostScriptIsConvertedWithoutThePathsBeingInterpreted)
{
    // Names that a command line would take for options or expansions are plain names here.
    const QString src = out(QStringLiteral("-h.pdf"));
    ASSERT_TRUE(QFile::copy(source, src));
    // A shell would split this name at the spaces and run what is in $( ) and the backticks. The
    // output would then land elsewhere and the reading of dest below would come back empty.
    const QString dest = out(QStringLiteral("--help $(id) `x`.ps"));
    QString error;
    ASSERT_EQ(JWWritePostScriptFile(src, dest, &error), kJWNoErr) << qPrintable(error);
    const QByteArray ps = readAll(dest);
    EXPECT_TRUE(ps.startsWith("%!PS-Adobe"));
    // Both pages of the spooled document must arrive, so a conversion that stops after the first
    // is noticed.
    EXPECT_TRUE(ps.contains("%%Pages: 2"));

    const QString damaged = out(QStringLiteral("broken.pdf"));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("not a pdf");
    d.close();
    EXPECT_EQ(JWWritePostScriptFile(damaged, out(QStringLiteral("broken.ps"))), kJWIOErr);
    // There was no earlier file to preserve here, so a failed conversion must leave nothing at the
    // destination.
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("broken.ps"))));
}

// Checks the mapping from dictionary to options alone; no file is written, so it needs no fixture.
TEST(PDFAuxDictionary, OptionsFromTheSaveAccessoryAndTheSecurityDialog)
{
    // A user password alone: the accessory stores it as both passwords, with nothing restricted.
    const QVariantMap userOnly{{kJWPDFContextTitleKey, QStringLiteral("T")},
                               {kJWPDFContextAuthorKey, QStringLiteral("A")},
                               {kJWPDFContextSubjectKey, QString()},
                               {kJWPDFContextKeyLengthKey, 128},
                               {kJWPDFContextUserPasswordKey, QStringLiteral("u")},
                               {kJWPDFContextOwnerPasswordKey, QStringLiteral("u")},
                               {kJWPDFContextAllowsPrintingKey, true},
                               {kJWPDFContextAllowsCopyingKey, true}};
    const JWPDFFileOptions a = JWPDFFileOptionsFromAuxDictionary(userOnly, {QStringLiteral("x"), QStringLiteral("y z")});
    EXPECT_EQ(a.title, QStringLiteral("T"));
    // The key is present with a null string and must come out empty but not null. An absent key
    // stays null, as b.title shows below, and the writer treats the two differently.
    EXPECT_TRUE(a.subject.isEmpty() && !a.subject.isNull());
    // Tags are joined with a comma and a space, and a tag may itself hold a space: "x" and "y z"
    // give "x, y z".
    EXPECT_EQ(a.keywords, QStringLiteral("x, y z"));
    EXPECT_EQ(a.userPassword, QStringLiteral("u"));
    EXPECT_TRUE(a.allowPrinting && a.allowCopying);

    // An owner password with printing restricted, and the dialog's own restriction keys.
    const QVariantMap owner{{kJWPDFContextOwnerPasswordKey, QStringLiteral("o")},
                            {kJWPDFContextAllowsPrintingKey, false},
                            {kJWPDFContextAllowsCopyingKey, true},
                            {QStringLiteral("restrictCopyKey"), true}};
    const JWPDFFileOptions b = JWPDFFileOptionsFromAuxDictionary(owner);
    EXPECT_TRUE(b.userPassword.isEmpty());
    EXPECT_EQ(b.ownerPassword, QStringLiteral("o"));
    EXPECT_FALSE(b.allowPrinting);
    // The two keys disagree: one allows copying, the other restricts it. The restriction wins.
    EXPECT_FALSE(b.allowCopying);
    EXPECT_TRUE(b.title.isNull());
    EXPECT_FALSE(JWPDFFileOptionsFromAuxDictionary({}).encrypts());
}

// Sends requests of different types through the one entry point and checks where the document ends
// up, or which error comes back.
TEST_F(PDFFileTest, DestinationsByType)
{
    JWDestinationRequest pdf;
    pdf.destinationType = 2;
    pdf.destinationFormat = QStringLiteral("application/pdf");
    pdf.destinationURL = QUrl::fromLocalFile(out(QStringLiteral("saved.pdf")));
    pdf.documentPath = source;
    // Tags travel outside the auxiliary dictionary and are expected back as the PDF's keywords.
    pdf.documentTags = {QStringLiteral("tagged")};
    pdf.printSettings[kJWPDFAuxDictionaryKey] = QVariantMap{{kJWPDFContextTitleKey, QStringLiteral("Saved")},
                                                            {kJWPDFContextUserPasswordKey, QStringLiteral("pw")},
                                                            {kJWPDFContextOwnerPasswordKey, QStringLiteral("pw")},
                                                            {kJWPDFContextAllowsPrintingKey, true},
                                                            {kJWPDFContextAllowsCopyingKey, true}};
    JWDestinationResult result;
    ASSERT_EQ(JWSaveDocumentForDestination(pdf, &result), kJWNoErr) << qPrintable(result.message);
    EXPECT_EQ(result.outputPath, out(QStringLiteral("saved.pdf")));
    EXPECT_TRUE(readBack(result.outputPath).passwordRefused);
    const ReadBack saved = readBack(result.outputPath, QStringLiteral("pw"));
    EXPECT_EQ(saved.title, QStringLiteral("Saved"));
    EXPECT_EQ(saved.keywords, QStringLiteral("tagged"));

    // The copy differs in format and URL alone, so it is the format that selects PostScript; the
    // PDF settings still in the request don't make it fail.
    JWDestinationRequest ps = pdf;
    ps.destinationFormat = QStringLiteral("application/postscript");
    ps.destinationURL = QUrl::fromLocalFile(out(QStringLiteral("saved.ps")));
    ASSERT_EQ(JWSaveDocumentForDestination(ps, &result), kJWNoErr) << qPrintable(result.message);
    EXPECT_TRUE(readAll(out(QStringLiteral("saved.ps"))).startsWith("%!PS"));

    JWDestinationRequest viewer;
    viewer.destinationType = 4;
    viewer.documentPath = source;
    // A job name is free text and may look like a path. The file name must lose its separators and
    // leading dots and gain no second suffix, giving "_Quarterly_Report.pdf", while the document
    // title keeps the name unchanged.
    viewer.jobContext.jobName = QStringLiteral("../Quarterly/Report.pdf");
    ASSERT_EQ(JWSaveDocumentForDestination(viewer, &result), kJWNoErr) << qPrintable(result.message);
    const QFileInfo shown(result.outputPath);
    EXPECT_EQ(shown.fileName(), QStringLiteral("_Quarterly_Report.pdf"));
    EXPECT_TRUE(shown.absolutePath().startsWith(QDir::tempPath() + QStringLiteral("/fendrel-view-")));
    // The copy lies in the shared temporary folder, so its own folder must not be readable by the
    // group or by others.
    EXPECT_EQ(QFile::permissions(shown.absolutePath()) & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(readBack(result.outputPath).title, QStringLiteral("../Quarterly/Report.pdf"));
    // This folder lies outside the fixture's directory, which won't remove it.
    QDir(shown.absolutePath()).removeRecursively();

    JWDestinationRequest workflow;
    // No item URL is given, so there is nothing to run; the hand-off test below shows the same
    // type succeeding with one.
    workflow.destinationType = 5;
    workflow.documentPath = source;
    EXPECT_EQ(JWSaveDocumentForDestination(workflow, &result), kJWDestinationUnsupportedErr);

    JWDestinationRequest remote = pdf;
    remote.destinationURL = QUrl(QStringLiteral("https://example.invalid/saved.pdf"));
    EXPECT_EQ(JWSaveDocumentForDestination(remote, &result), kJWParamErr);
}

// The private folder of a copy handed to the viewer or to a workflow item goes once that program
// has the file: a viewer after it opened it, a workflow program when it has ended, a destination
// folder at once (it took its own copy); folders an earlier run left go at the next start.
TEST_F(PDFFileTest, HandOffFoldersGoOnceTheProgramHasTheFile)
{
    // Must stay well below the 600 waited further down, so that the grace period has run out while
    // the file is still unopened.
    JWSetHandOffViewerGracePeriod(300);
    // Sends the source to a viewer or workflow item and returns the path of the handed-over copy.
    // It uses EXPECT because ASSERT can't be used in a function that returns a value.
    auto handOff = [&](int type, const QUrl &item) {
        JWDestinationRequest r;
        r.destinationType = type;
        r.destinationURL = item;
        r.documentPath = source;
        r.jobContext.jobName = QStringLiteral("Handed");
        JWDestinationResult result;
        EXPECT_EQ(JWSaveDocumentForDestination(r, &result), kJWNoErr) << qPrintable(result.message);
        return result.outputPath;
    };
    auto folderOf = [](const QString &file) { return QFileInfo(file).absolutePath(); };

    // The viewer: the folder stays until the file has been opened, then goes.
    const QString shown = handOff(4, {});
    ASSERT_TRUE(folderOf(shown).startsWith(QDir::tempPath() + u'/' + QLatin1String(kJWHandOffFolderPrefix)));
    // The condition is never true, so this runs the event loop for the full time. The existence
    // check after it doesn't open the file and so can't count as a viewer's reading.
    fendrel::test::processEventsUntil([] { return false; }, 600);
    EXPECT_TRUE(QFileInfo::exists(shown)) << "nobody has opened it yet";
    EXPECT_TRUE(readAll(shown).startsWith("%PDF")); // the viewer reads it
    // Removal happens from the event loop, so the test has to keep it turning instead of just
    // sleeping.
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !QFileInfo::exists(folderOf(shown)); }, 5000));

    // Workflow items run only from a workflow folder: this test's own.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Must be set before the folder is asked for, so that the items land in the test's directory
    // and not in the user's own.
    qputenv("XDG_DATA_HOME", out(QStringLiteral("data")).toUtf8());
    const QString items = JWWorkflowUserFolder();
    ASSERT_TRUE(QDir().mkpath(items));

    // A workflow program: the folder goes when the program has ended.
    const QString marker = out(QStringLiteral("program-read"));
    const QString program = items + QStringLiteral("/reader.sh");
    {
        // The inner scope flushes and closes the script before it is started; Linux refuses to
        // execute a file that is still open for writing.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The pause leaves time to see that the folder still exists, and puts the read well after
        // the launch. Were the folder removed at launch, head would find no file and the marker
        // would stay empty.
        f.write("#!/bin/sh\nsleep 0.3\nhead -c 4 \"$1\" > '" + QFile::encodeName(marker) + "'\n");
    }
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString run = handOff(5, QUrl::fromLocalFile(program));
    EXPECT_TRUE(QFileInfo::exists(run)) << "the program is still starting";
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !QFileInfo::exists(folderOf(run)); }, 10000));
    EXPECT_EQ(readAll(marker), QByteArray("%PDF")) << "the program read it before it went";

    // A destination folder takes its own copy: nothing is left.
    QTemporaryDir target;
    const QString alias = items + QStringLiteral("/Archive");
    ASSERT_TRUE(QFile::link(target.path(), alias));
    const QString copied = handOff(5, QUrl::fromLocalFile(alias));
    // No events are processed in between: for a folder the private copy must be gone by the time
    // the call returns.
    EXPECT_FALSE(QFileInfo::exists(folderOf(copied)));
    EXPECT_EQ(entries(target.path()).size(), 1);
    // A null value means the variable was unset before; putting back an empty string instead would
    // not be the same environment.
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);

    // Left by an earlier run: an old folder goes, a recent one and another's link stay.
    const QByteArray tmp = qgetenv("TMPDIR");
    // Created while TMPDIR still has its old value. Pointing TMPDIR at it afterwards confines the
    // clean-up to this sandbox and spares real hand-off folders on the machine.
    QTemporaryDir sandbox;
    qputenv("TMPDIR", sandbox.path().toUtf8());
    const QString old = sandbox.filePath(QStringLiteral("fendrel-view-Old123")),
                  recent = sandbox.filePath(QStringLiteral("fendrel-view-New456"));
    for (const QString &folder : {old, recent}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/doc.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.7");
    }
    // Access and modification time, both two hours back (7200 seconds).
    const struct timespec longAgo[2] = {{time(nullptr) - 2 * 3600, 0}, {time(nullptr) - 2 * 3600, 0}};
    // Ageing comes after the files are written, because creating doc.pdf renews its folder's
    // modification time. File and folder are both aged, so neither looks recent.
    for (const QString &path : {old + QStringLiteral("/doc.pdf"), old})
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), longAgo, 0), 0);
    // The name carries the prefix, but it is a link to the folder that received the archived copy.
    // Following it would delete that copy, which the last check still counts.
    const QString link = sandbox.filePath(QStringLiteral("fendrel-view-Link789"));
    ASSERT_TRUE(QFile::link(target.path(), link));
    JWRemoveOldHandOffFolders();
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent + QStringLiteral("/doc.pdf")));
    EXPECT_EQ(entries(target.path()).size(), 1) << "nothing removed through a link";
}

} // namespace
