// The page-joining command, run as a program on real PDF files: appending and interleaving files
// of different page sizes, damaged and non-PDF inputs, non-ASCII names, empty media boxes, and
// the cases where it must write nothing and say so with its exit status: any input it cannot join
// whole, an unknown option, an output that is an input.
#include "PDFDestTestEnv.h"

#include <QProcess>

namespace {
// Runs the built join program as a child process and judges it by what a caller sees: exit status,
// the text of its two output streams and the files on disk. The fixture writes fresh inputs into a
// temporary folder for each test, join() runs the tool, and pageSizes() reads a result back
// through qpdf. Pages are told apart by their media boxes alone, so the inputs need sizes that
// differ. Initialising kEnv registers the shared environment before the tests start.
const auto *kEnv = fendrel::test::pdfEnv();
using fendrel::test::writePDF;
// The path is fixed at build time, so the test runs the program of its own build tree and not one
// found on the PATH.
const QString kJoin = QStringLiteral(FENDREL_BINARY_DIR "/tools/join/join");

// The media box sizes of the output's pages, in order.
QList<QSizeF> pageSizes(const QString &path)
{
    QList<QSizeF> out;
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    for (QPDFPageObjectHelper &p : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // Sizes are differences between corners, so a box that does not start at 0 0 still gives
        // its true width and height.
        const auto r = p.getMediaBox().getArrayAsRectangle();
        out << QSizeF(r.urx - r.llx, r.ury - r.lly);
    }
    return out;
}

// What one run left behind. code is the exit status, or -1 when the program did not end normally,
// a value the program cannot give by exiting.
struct JoinRun {
    int code = -1;
    QString err;
    QString out;
};
JoinRun join(const QStringList &args)
{
    // Arguments go to the program as a list with no shell between, so spaces and non-ASCII names
    // arrive as written. A run that exceeds 30 seconds is recorded as a failure.
    QProcess p;
    p.start(kJoin, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError()),
            QString::fromUtf8(p.readAllStandardOutput())};
}

QByteArray contents(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so a comparison
    // means something only when one side is known to have bytes.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of source encrypted with an empty user password (it opens without one) and an owner
// password; allowAll false takes printing, copying and changing away.
void writeEncrypted(const QString &source, const QString &path, const char *userPassword, bool allowAll)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(source).constData());
    const QByteArray file = QFile::encodeName(path);
    QPDFWriter w(pdf, file.constData());
    // The six flags cover accessibility, extraction, assembly, annotation, form filling and other
    // changes; printing has a level of its own. The last true encrypts the metadata as well.
    w.setR6EncryptionParameters(userPassword, "owner", allowAll, allowAll, allowAll, allowAll, allowAll, allowAll,
                                allowAll ? qpdf_r3p_full : qpdf_r3p_none, true);
    w.write();
}

// Gives each test a new folder with two good inputs and a damaged one. The folder goes away with
// the fixture, so no test sees another's output.
class JoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // unusable folder.
        ASSERT_TRUE(dir.isValid());
        a = dir.filePath("A.pdf");
        b = dir.filePath(QString::fromUtf8("Übersicht – 報告.pdf"));
        // The heights fall by one point from page to page, which makes a wrong page order visible
        // in the output.
        writePDF(a, {{612, 792}, {612, 791}, {612, 790}});  // Letter-ish, three pages
        writePDF(b, {{595, 842}, {842, 595}});              // A4 portrait and landscape
        damaged = dir.filePath("damaged.pdf");
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header is a PDF's, but the catalog points to object 2, which is nowhere in the file,
        // so there are no pages to find.
        f.write("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF garbage");
    }
    QTemporaryDir dir;
    QString a, b, damaged;
};

TEST_F(JoinTest, AppendsAndInterleaves)
{
    const QList<QSizeF> A = {{612, 792}, {612, 791}, {612, 790}}, B = {{595, 842}, {842, 595}};
    // Interleaving takes one page from each input in turn. With three pages against two, A[2] has
    // no partner left and still comes out last.
    const struct {
        QStringList flags;
        QList<QSizeF> pages;
    } rows[] = {
        {{}, {A[0], A[1], A[2], B[0], B[1]}},
        {{"--shuffle"}, {A[0], B[0], A[1], B[1], A[2]}},
        {{"-s"}, {A[0], B[0], A[1], B[1], A[2]}},
    };
    for (const auto &r : rows) {
        // The rows share one output name, so the second and third runs also replace an existing
        // file.
        const QString out = dir.filePath(QString::fromUtf8("Ergebnis ä.pdf"));
        const JoinRun run = join(r.flags + QStringList{"--output", out, a, b});
        EXPECT_EQ(run.code, 0) << qPrintable(run.err);
        EXPECT_EQ(pageSizes(out), r.pages) << qPrintable(r.flags.join(' '));
    }
    // Names that start with a dot are listed only with QDir::Hidden; without it this check would
    // pass whatever was left.
    EXPECT_EQ(QDir(dir.path()).entryList({".join-*"}, QDir::Hidden | QDir::Files), QStringList{}) << "no temporary file left";
}

// A page with an empty box is dropped but still uses up its turn. Round one gives 100x100 and
// 612x792, round two only 612x791 because 0x500 is skipped, round three 200x200 and 612x790.
TEST_F(JoinTest, EmptyMediaBoxesAreLeftOut)
{
    const QString holes = dir.filePath("holes.pdf");
    writePDF(holes, {{100, 100}, {0, 500}, {200, 200}});
    const QString out = dir.filePath("out.pdf");
    EXPECT_EQ(join({"-o", out, "-s", holes, a}).code, 0);
    EXPECT_EQ(pageSizes(out), (QList<QSizeF>{{100, 100}, {612, 792}, {612, 791}, {200, 200}, {612, 790}}));
}

TEST_F(JoinTest, VerboseMessagesFollowTheirPlace)
{
    const QString out = dir.filePath("v.pdf");
    // Options take effect in the order they are read: --verbose after --output comes too late to
    // report the destination, but in time for the page copies.
    JoinRun late = join({"--output", out, "--verbose", a});
    EXPECT_TRUE(late.err.contains("Verbose mode enabled."));
    EXPECT_FALSE(late.err.contains("as the destination"));
    EXPECT_TRUE(late.err.contains("Copied page 3 from " + a));
    JoinRun early = join({"-v", "-o", out, a});
    EXPECT_TRUE(early.err.contains("Setting " + out + " as the destination."));
}

// A mistyped option stops the tool before it writes anything, and names the option, not an input.
TEST_F(JoinTest, UsageErrorsNameTheOptionAndWriteNothing)
{
    const QString out = dir.filePath("u.pdf");
    // In "-sx" the letters are read one by one, so the error names -x alone. For "--bogus=1" the
    // line break in the expected text proves that the value is cut off the name.
    const struct {
        QStringList args;
        const char *named;
    } rows[] = {
        {{"-o", out, a, "--bogus", b}, "Unknown argument --bogus"},
        {{"-x", "-o", out, a}, "Unknown argument -x"},
        {{"-o", out, "-sx", a}, "Unknown argument -x"},
        {{"--bogus=1", "-o", out, a}, "Unknown argument --bogus\n"},
        {{a, "-o"}, "Option -o needs an argument"},
        {{a, "--output"}, "Option --output needs an argument"},
    };
    for (const auto &r : rows) {
        const JoinRun run = join(r.args);
        const QString what = r.args.join(' ');
        EXPECT_EQ(run.code, 2) << qPrintable(what);
        EXPECT_TRUE(run.err.contains(QLatin1String(r.named))) << qPrintable(what) << ": " << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("Unknown argument " + a)) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains("Usage: join")) << qPrintable(what);
        EXPECT_FALSE(QFileInfo::exists(out)) << qPrintable(what);
    }
    // Help that was asked for is a success and goes to standard output, while usage errors go to
    // standard error.
    for (const char *help : {"--help", "-h"}) {
        const JoinRun run = join({help});
        EXPECT_EQ(run.code, 0) << help;
        EXPECT_TRUE(run.out.startsWith("Usage: join [--output <file>] [--shuffle] [--verbose] <input.pdf>..."))
            << help << ": " << qPrintable(run.out);
    }
}

// A file the join replaces keeps its mode; a new one gets the umask's.
TEST_F(JoinTest, KeepsTheModeOfTheFileItReplaces)
{
    for (const QFile::Permissions mode :
         {QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner),
          QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)}) {
        const QString out = dir.filePath("private.pdf");
        // Removing the last round's file lets each mode start from a newly made one.
        QFile::remove(out);
        writePDF(out, {{10, 10}});
        ASSERT_TRUE(QFile::setPermissions(out, mode));
        // Qt also reports the current user's rights among the permissions, so the comparison uses
        // what it reads back and not the mode that was set.
        const QFile::Permissions before = QFileInfo(out).permissions();
        ASSERT_EQ(join({"-o", out, a}).code, 0);
        // Three pages instead of the one written above show that the file really was replaced.
        EXPECT_EQ(pageSizes(out).size(), 3);
        EXPECT_EQ(QFileInfo(out).permissions(), before) << std::hex << int(mode);
    }
}

TEST_F(JoinTest, WritesNothingAndFailsWhenItCannotJoin)
{
    QFile::copy(a, dir.filePath("keep.pdf"));
    // Two rows name this input as the output, once directly and once through the link, so its
    // bytes are kept for comparison.
    const QByteArray before = [&] { QFile f(a); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString link = dir.filePath("alias.pdf");
    ASSERT_TRUE(QFile::link(a, link));
    const QString locked = dir.filePath("locked.pdf"), restricted = dir.filePath("restricted.pdf"),
                  open = dir.filePath("open.pdf"), missing = dir.filePath("missing.pdf");
    writeEncrypted(a, locked, "secret", true);
    writeEncrypted(a, restricted, "", false);
    writeEncrypted(a, open, "", true);
    // An existing output a failed join must leave as it was.
    const QString existing = dir.filePath("existing.pdf");
    writePDF(existing, {{10, 10}});
    const QByteArray existingBefore = contents(existing);
    // mustNotExist stays empty where no output is named or where the output was there before the
    // run; those existing files are compared by content after the loop.
    const struct {
        const char *what;
        QStringList args;
        QString mustNotExist;
    } rows[] = {
        {"no output named", {a, b}, {}},
        {"no inputs", {"-o", dir.filePath("none.pdf")}, dir.filePath("none.pdf")},
        {"no input opens", {"-o", dir.filePath("bad.pdf"), damaged, missing}, dir.filePath("bad.pdf")},
        {"one input is missing", {"-o", dir.filePath("m.pdf"), a, missing, b}, dir.filePath("m.pdf")},
        {"one input has no readable page", {"-o", dir.filePath("d.pdf"), a, damaged}, dir.filePath("d.pdf")},
        {"one input needs a password", {"-o", dir.filePath("l.pdf"), a, locked}, dir.filePath("l.pdf")},
        {"one input is restricted by its owner", {"-o", dir.filePath("r.pdf"), restricted, b}, dir.filePath("r.pdf")},
        {"one input is not there and the output exists", {"-o", existing, a, missing}, {}},
        {"the output is an input", {"-o", a, b, a}, {}},
        {"the output is an input by another name", {"-o", link, b, a}, {}},
        {"the output cannot be written", {"-o", dir.filePath("no/such/folder/out.pdf"), a}, dir.filePath("no/such/folder/out.pdf")},
    };
    for (const auto &r : rows) {
        const JoinRun run = join(r.args);
        EXPECT_NE(run.code, 0) << r.what;
        EXPECT_FALSE(run.err.isEmpty()) << r.what;
        if (!r.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(r.mustNotExist)) << r.what;
        }
        // The first input that cannot be joined stops the join, and is named.
        const QStringList unjoinable{missing, damaged, locked, restricted};
        // Finds the first argument that is one of the four bad files. For damaged followed by
        // missing, the message must name damaged; rows without a bad file skip this check.
        const auto first = std::find_if(r.args.cbegin(), r.args.cend(), [&](const QString &w) { return unjoinable.contains(w); });
        if (first != r.args.cend()) {
            EXPECT_TRUE(run.err.contains(*first + " cannot be joined")) << r.what << ": " << qPrintable(run.err);
        }
    }
    EXPECT_EQ(contents(existing), existingBefore);
    EXPECT_EQ(QDir(dir.path()).entryList({".join-*"}, QDir::Hidden | QDir::Files), QStringList{}) << "no temporary file left";
    // Encryption without restrictions takes nothing from a joined copy.
    EXPECT_EQ(join({"-o", dir.filePath("fine.pdf"), open, b}).code, 0);
    // Three pages from open.pdf and two from the other input.
    EXPECT_EQ(pageSizes(dir.filePath("fine.pdf")).size(), 5);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "an input named as output keeps its pages";
    EXPECT_TRUE(join({"-o", dir.filePath("x.pdf")}).err.contains("No input files."));
    EXPECT_TRUE(join({a}).err.startsWith("Usage: join [--output <file>] [--shuffle] [--verbose]"));
}

} // namespace
