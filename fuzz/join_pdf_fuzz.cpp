// The page-joining tool on hostile PDF files: whatever qpdf makes of the bytes (a document, a
// damaged one, an exception), the tool itself runs as from the command line, twice (appending
// and interleaving) with a sound PDF beside it, and either writes a PDF that reads back or
// writes nothing and says so with its exit status.
#define main joinMain
#include "tools/join/join.cpp"
#undef main

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-join-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        static std::string made;
        made = name;
        std::atexit([] { std::filesystem::remove_all(made); });
        return std::string(name);
    }();
    return path;
}

// A one-page PDF of the tool's own making, joined with the hostile one.
const std::string &soundPDF()
{
    static const std::string path = [] {
        const std::string p = folder() + "/sound.pdf";
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] /Resources << >> >>"));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
        QPDFWriter w(pdf, p.c_str());
        w.write();
        return p;
    }();
    return path;
}

int runJoin(std::vector<std::string> args)
{
    std::vector<char *> argv;
    static char tool[] = "join";
    argv.push_back(tool);
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    optind = 0; // a fresh option parse each run
    verbose = 0;
    // The tool's complaints, thousands of runs of them, go nowhere; the fuzzer's own reports
    // still reach standard error.
    static FILE *nowhere = fopen("/dev/null", "w");
    FILE *const saved = stderr;
    stderr = nowhere;
    const int code = joinMain(int(argv.size()) - 1, argv.data());
    stderr = saved;
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = folder() + "/input.pdf", output = folder() + "/out.pdf";
    {
        std::ofstream f(input, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    for (const char *order : {"", "--shuffle"}) {
        unlink(output.c_str());
        std::vector<std::string> args{"-o", output};
        if (*order)
            args.push_back(order);
        args.push_back(soundPDF());
        args.push_back(input);
        const int code = runJoin(args);
        struct stat st {};
        const bool written = stat(output.c_str(), &st) == 0;
        if (code == 0) {
            if (!written)
                std::abort(); // success without an output
            QPDF back;
            back.setSuppressWarnings(true);
            back.processFile(output.c_str()); // throws, and so fails the run, if unreadable
            if (QPDFPageDocumentHelper(back).getAllPages().empty())
                std::abort();
        } else if (written) {
            std::abort(); // a failed join must leave nothing
        }
    }
    return 0;
}
