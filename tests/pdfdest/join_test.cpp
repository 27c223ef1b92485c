// The page-joining command, run as a program on real PDF files: appending and interleaving files
// of different page sizes, damaged and non-PDF inputs, non-ASCII names, empty media boxes, and
// the cases where it must write nothing and say so with its exit status.
#include "PDFDestTestEnv.h"

#include <QProcess>

namespace {
const auto *kEnv = fendrel::test::pdfEnv();
using fendrel::test::writePDF;
const QString kJoin = QStringLiteral(FENDREL_BINARY_DIR "/tools/join/join");

// The media box sizes of the output's pages, in order.
QList<QSizeF> pageSizes(const QString &path)
{
    QList<QSizeF> out;
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    for (QPDFPageObjectHelper &p : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const auto r = p.getMediaBox().getArrayAsRectangle();
        out << QSizeF(r.urx - r.llx, r.ury - r.lly);
    }
    return out;
}

struct JoinRun {
    int code = -1;
    QString err;
};
JoinRun join(const QStringList &args)
{
    QProcess p;
    p.start(kJoin, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

class JoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        a = dir.filePath("A.pdf");
        b = dir.filePath(QString::fromUtf8("Übersicht – 報告.pdf"));
        writePDF(a, {{612, 792}, {612, 791}, {612, 790}});  // Letter-ish, three pages
        writePDF(b, {{595, 842}, {842, 595}});              // A4 portrait and landscape
        damaged = dir.filePath("damaged.pdf");
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF garbage");
    }
    QTemporaryDir dir;
    QString a, b, damaged;
};

TEST_F(JoinTest, AppendsAndInterleaves)
{
    const QList<QSizeF> A = {{612, 792}, {612, 791}, {612, 790}}, B = {{595, 842}, {842, 595}};
    const struct {
        QStringList flags;
        QList<QSizeF> pages;
    } rows[] = {
        {{}, {A[0], A[1], A[2], B[0], B[1]}},
        {{"--shuffle"}, {A[0], B[0], A[1], B[1], A[2]}},
        {{"-s"}, {A[0], B[0], A[1], B[1], A[2]}},
    };
    for (const auto &r : rows) {
        const QString out = dir.filePath(QString::fromUtf8("Ergebnis ä.pdf"));
        const JoinRun run = join(r.flags + QStringList{"--output", out, a, damaged, b});
        EXPECT_EQ(run.code, 0) << qPrintable(run.err);
        EXPECT_EQ(pageSizes(out), r.pages) << qPrintable(r.flags.join(' '));
        EXPECT_TRUE(run.err.contains("damaged.pdf")) << "a skipped input is named: " << qPrintable(run.err);
    }
    EXPECT_EQ(QDir(dir.path()).entryList({".join-*"}, QDir::Hidden | QDir::Files), QStringList{}) << "no temporary file left";
}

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
    JoinRun late = join({"--output", out, "--verbose", a});
    EXPECT_TRUE(late.err.contains("Verbose mode enabled."));
    EXPECT_FALSE(late.err.contains("as the destination"));
    EXPECT_TRUE(late.err.contains("Copied page 3 from " + a));
    JoinRun early = join({"-v", "-o", out, a});
    EXPECT_TRUE(early.err.contains("Setting " + out + " as the destination."));
    JoinRun unknown = join({"-x", "-o", out, a});
    EXPECT_EQ(unknown.code, 0);
    EXPECT_TRUE(unknown.err.contains("Unknown argument -x"));
}

TEST_F(JoinTest, WritesNothingAndFailsWhenItCannotJoin)
{
    QFile::copy(a, dir.filePath("keep.pdf"));
    const QByteArray before = [&] { QFile f(a); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString link = dir.filePath("alias.pdf");
    ASSERT_TRUE(QFile::link(a, link));
    const struct {
        const char *what;
        QStringList args;
        QString mustNotExist;
    } rows[] = {
        {"no output named", {a, b}, {}},
        {"no inputs", {"-o", dir.filePath("none.pdf")}, dir.filePath("none.pdf")},
        {"no input opens", {"-o", dir.filePath("bad.pdf"), damaged, dir.filePath("missing.pdf")}, dir.filePath("bad.pdf")},
        {"the output is an input", {"-o", a, b, a}, {}},
        {"the output is an input by another name", {"-o", link, b, a}, {}},
        {"the output cannot be written", {"-o", dir.filePath("no/such/folder/out.pdf"), a}, dir.filePath("no/such/folder/out.pdf")},
    };
    for (const auto &r : rows) {
        const JoinRun run = join(r.args);
        EXPECT_NE(run.code, 0) << r.what;
        EXPECT_FALSE(run.err.isEmpty()) << r.what;
        if (!r.mustNotExist.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(r.mustNotExist)) << r.what;
    }
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "an input named as output keeps its pages";
    EXPECT_TRUE(join({"-o", dir.filePath("x.pdf")}).err.contains("No input files."));
    EXPECT_TRUE(join({a}).err.startsWith("Usage: join [--output <file>] [--shuffle] [--verbose]"));
}

} // namespace
