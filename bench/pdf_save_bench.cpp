// Saving a 1000-page document as a PDF file, the way the panel's file destination does it
// (JWSaveDocumentForDestination with the save accessory's "PDF_AUX_DICTIONARY"): without
// encryption, with AES-256 (the default) and with AES-128 (where a caller asks), each beside the
// qpdf command doing the same to the same file (`qpdf --encrypt ... 256`, plain `qpdf` for the
// unencrypted copy). The command's time includes starting the process, which is what an
// implementation that shelled out to it would pay.
//
// The document is drawn once at start with Qt's PDF writer: 1000 Letter pages of text in an
// embedded font, about the weight of a long report.
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPDFFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *tempDir()
{
    static QTemporaryDir dir;
    return &dir;
}

const QString &document()
{
    static const QString path = [] {
        const QString p = tempDir()->filePath("report-1000.pdf");
        QPdfWriter writer(p);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Benchmark report"));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"), 10);
        painter.setFont(font);
        for (int page = 0; page < 1000; ++page) {
            if (page > 0)
                writer.newPage();
            for (int line = 0; line < 40; ++line)
                painter.drawText(150, 200 + line * 70,
                                 QStringLiteral("Page %1, line %2: the quarterly figures in some detail, %3.")
                                     .arg(page + 1).arg(line + 1).arg(page * 40 + line));
        }
        painter.end();
        return p;
    }();
    return path;
}

QVariantMap auxDictionary(bool encrypt)
{
    QVariantMap aux{{kJWPDFContextTitleKey, "Quarterly Report"}, {kJWPDFContextAuthorKey, "Bench"},
                    {kJWPDFContextSubjectKey, "Figures"}};
    if (encrypt) {
        aux.insert(kJWPDFContextKeyLengthKey, 128);
        aux.insert(kJWPDFContextUserPasswordKey, "open me");
        aux.insert(kJWPDFContextOwnerPasswordKey, "owner-secret");
        aux.insert(kJWPDFContextAllowsPrintingKey, false);
        aux.insert(kJWPDFContextAllowsCopyingKey, true);
    }
    return aux;
}

void saveThroughDestination(benchmark::State &state, bool encrypt, bool aes128)
{
    const QString source = document();
    const QString dest = tempDir()->filePath("saved.pdf");
    JWDestinationRequest request;
    request.destinationType = 2;
    request.destinationFormat = QStringLiteral("application/pdf");
    request.destinationURL = QUrl::fromLocalFile(dest);
    request.documentPath = source;
    request.printSettings.insert(kJWPDFAuxDictionaryKey, auxDictionary(encrypt));
    if (aes128) {
        JWPDFFileOptions options = JWPDFFileOptionsFromAuxDictionary(auxDictionary(true));
        options.aes128 = true;
        request.pdfOptions = options;
    }
    for (auto _ : state) {
        JWDestinationResult result;
        if (JWSaveDocumentForDestination(request, &result) != kJWNoErr) {
            state.SkipWithError(qPrintable(result.message));
            return;
        }
    }
    state.counters["pages"] = 1000;
    state.counters["MB"] = double(QFileInfo(dest).size()) / 1e6;
}

void runQpdf(benchmark::State &state, const QStringList &args)
{
    const QString dest = tempDir()->filePath("qpdf.pdf");
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("qpdf"), args + QStringList{document(), dest});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("qpdf failed");
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(dest).size()) / 1e6;
}

void BM_SavePDF_Plain(benchmark::State &state) { saveThroughDestination(state, false, false); }
void BM_SavePDF_AES256(benchmark::State &state) { saveThroughDestination(state, true, false); }
void BM_SavePDF_AES128(benchmark::State &state) { saveThroughDestination(state, true, true); }
void BM_QpdfCommand_Plain(benchmark::State &state) { runQpdf(state, {}); }
void BM_QpdfCommand_EncryptAES256(benchmark::State &state)
{
    runQpdf(state, {"--encrypt", "open me", "owner-secret", "256", "--print=none", "--"});
}
void BM_QpdfCommand_EncryptAES128(benchmark::State &state)
{
    runQpdf(state, {"--encrypt", "open me", "owner-secret", "128", "--use-aes=y", "--print=none", "--"});
}

BENCHMARK(BM_SavePDF_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QpdfCommand_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePDF_AES256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QpdfCommand_EncryptAES256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePDF_AES128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QpdfCommand_EncryptAES128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    document();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
