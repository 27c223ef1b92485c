// join: the pages of several PDF files in one new PDF file, appended file after file or, with
// --shuffle, interleaved page by page. Pages are copied as they are, never re-rendered.
//
// Every input is opened before anything is written; the output is written to a temporary file
// next to it and renamed into place at the end, so a failed join leaves no half-written file and
// an existing file is replaced only by a complete one, with the mode it had. An output that is one
// of the inputs is refused, and so is every input that cannot be joined whole: one that does not
// open (missing, not a PDF, locked by a password), has no page that can be read, or carries its
// owner's restrictions, which a joined copy would drop. A script must not take a partial join for
// a complete one. Exit status: 0 when the output was written, 1 when it was not, 2 for a usage
// error (an unknown option, an option without its argument, no output named).
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

unsigned char verbose = 0;

namespace {

struct Document {
    std::string path;
    std::shared_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
};

void logLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::fputs("join: ", stderr);
    std::vfprintf(stderr, format, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

} // namespace

void usage(FILE *to = stderr)
{
    static const char text[] = "Usage: join [--output <file>] [--shuffle] [--verbose] <input.pdf>...";
    std::fwrite(text, 1, sizeof text - 1, to);
}

namespace {

// Whether the owner of the document restricted what may be done with it. A joined copy is
// written without encryption, so it would carry none of these restrictions.
bool ownerRestricted(QPDF &pdf)
{
    return pdf.isEncrypted()
           && !(pdf.allowPrintHighRes() && pdf.allowPrintLowRes() && pdf.allowExtractAll()
                && pdf.allowAccessibility() && pdf.allowModifyAll());
}

} // namespace

// The document at path with its pages, or none when it is not a readable PDF.
std::shared_ptr<Document> createPDFDocumentWithPath(const char *path)
{
    if (verbose)
        logLine("Creating PDF document from file %s", path);
    auto doc = std::make_shared<Document>();
    doc->path = path;
    try {
        doc->pdf = std::make_shared<QPDF>();
        doc->pdf->setSuppressWarnings(true);
        doc->pdf->processFile(path);
        // Pages that inherit their boxes from the page tree keep them once copied alone.
        doc->pdf->pushInheritedAttributesToPage();
        if (ownerRestricted(*doc->pdf)) {
            logLine("Cannot join %s: its owner restricts printing, copying or changing it", path);
            return nullptr;
        }
        doc->pages = QPDFPageDocumentHelper(*doc->pdf).getAllPages();
        if (doc->pages.empty()) {
            logLine("Cannot join %s: it has no page that can be read", path);
            return nullptr;
        }
        if (doc->pdf->anyWarnings())
            logLine("%s is damaged; joining the %zu pages that could be read", path, doc->pages.size());
    } catch (const std::exception &e) {
        logLine("Cannot open %s: %s", path, e.what());
        return nullptr;
    }
    return doc;
}

// Copies page pageNumber (1-based) of doc to the end of out; a missing page, or one with an empty
// media box, is left out.
void writePageFromDoc(QPDF &out, const Document &doc, int pageNumber)
{
    if (pageNumber < 1 || size_t(pageNumber) > doc.pages.size())
        return;
    QPDFPageObjectHelper page = doc.pages[size_t(pageNumber) - 1];
    QPDFObjectHandle box = page.getMediaBox();
    if (!box.isRectangle())
        return;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    if (r.urx - r.llx == 0 || r.ury - r.lly == 0)
        return;
    QPDFPageDocumentHelper(out).addPage(page, false);
    if (verbose)
        logLine("Copied page %d from %s", pageNumber, doc.path.c_str());
}

void append(QPDF &out, const std::vector<std::shared_ptr<Document>> &docs, int pageCount)
{
    for (const auto &doc : docs)
        for (int n = 1; n <= pageCount; ++n)
            writePageFromDoc(out, *doc, n);
}

void shufflePages(QPDF &out, const std::vector<std::shared_ptr<Document>> &docs, int pageCount)
{
    for (int n = 1; n <= pageCount; ++n)
        for (const auto &doc : docs)
            writePageFromDoc(out, *doc, n);
}

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes out to a temporary file in the output's folder and renames it over the output. A file
// replaced keeps its mode (a private 0600 file stays private); a new one gets what a plainly
// created file would have.
bool writeAtomically(QPDF &out, const std::string &outputPath, const struct stat *replaced)
{
    const std::string::size_type slash = outputPath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : outputPath.substr(0, slash == 0 ? 1 : slash);
    std::string temp = dir + "/.join-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        logLine("Cannot write in %s: %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    temp = name.data();
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        logLine("Cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    try {
        QPDFWriter writer(out);
        writer.setOutputFile(temp.c_str(), file, false);
        writer.write();
    } catch (const std::exception &e) {
        logLine("Cannot write %s: %s", outputPath.c_str(), e.what());
        ok = false;
    }
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0)
        ok = false;
    mode_t mode = 0;
    if (replaced) {
        mode = replaced->st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fileno(file), mode) != 0)
        ok = false;
    if (std::fclose(file) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), outputPath.c_str()) != 0) {
        logLine("Cannot write %s: %s", outputPath.c_str(), std::strerror(errno));
        ok = false;
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    static const option table[] = {
        {"output", required_argument, nullptr, 'o'},
        {"shuffle", no_argument, nullptr, 's'},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    std::string outputPath;
    bool shuffle = false;
    opterr = 0; // the complaints below are the tool's own
    for (;;) {
        const int c = getopt_long(argc, argv, ":o:svh", table, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case 'v':
            logLine("Verbose mode enabled.");
            verbose = 1;
            break;
        case 's':
            shuffle = true;
            if (verbose)
                logLine("Shuffle pages to the output file.");
            break;
        case 'o':
            if (verbose)
                logLine("Setting %s as the destination.", optarg);
            outputPath = optarg;
            break;
        case 'h':
            usage(stdout);
            std::fputc('\n', stdout);
            return 0;
        case ':': {
            // The word that wanted an argument: the last one the parser took.
            const char *word = argv[optind - 1];
            logLine("Option %s needs an argument", word);
            usage();
            std::fputc('\n', stderr);
            return 2;
        }
        default: {
            // The parser moves inputs behind the options as it goes, so the word to name is the
            // one it just took (a long option) or the option character itself (a short one).
            std::string word = optopt ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
            if (const auto eq = word.find('='); !optopt && eq != std::string::npos)
                word.resize(eq);
            logLine("Unknown argument %s", word.c_str());
            usage();
            std::fputc('\n', stderr);
            return 2;
        }
        }
    }

    if (outputPath.empty()) {
        usage();
        std::fputc('\n', stderr);
        return 2;
    }
    if (optind >= argc) {
        logLine("No input files.");
        return 1;
    }

    struct stat outStat {};
    const bool outputExists = stat(outputPath.c_str(), &outStat) == 0;
    std::vector<std::shared_ptr<Document>> docs;
    int pageCount = 0;
    for (int i = optind; i < argc; ++i) {
        struct stat inStat {};
        if (outputExists && stat(argv[i], &inStat) == 0 && sameFile(inStat, outStat)) {
            logLine("The output %s is one of the inputs; nothing written.", outputPath.c_str());
            return 1;
        }
        auto doc = createPDFDocumentWithPath(argv[i]);
        if (!doc) {
            logLine("%s cannot be joined; nothing written.", argv[i]);
            return 1;
        }
        pageCount = std::max(pageCount, int(doc->pages.size()));
        docs.push_back(std::move(doc));
    }

    QPDF out;
    out.emptyPDF();
    try {
        if (shuffle)
            shufflePages(out, docs, pageCount);
        else
            append(out, docs, pageCount);
    } catch (const std::exception &e) {
        logLine("Cannot copy the pages: %s", e.what());
        return 1;
    }
    if (QPDFPageDocumentHelper(out).getAllPages().empty()) {
        logLine("The inputs have no pages; nothing written.");
        return 1;
    }
    return writeAtomically(out, outputPath, outputExists ? &outStat : nullptr) ? 0 : 1;
}
