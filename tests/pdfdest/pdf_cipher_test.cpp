// Which cipher a saved PDF gets: the save accessory's dictionary (whose key length is always 128)
// writes AES-256; AES-128 only when a caller asks for it; RC4 never. Read back with qpdf.
#include "PDFDestTestEnv.h"

#include "platform/printing/JWPDFFile.h"

#include <QProcess>

namespace {
// Saves one single-page PDF twice through JWWritePDFFile, with options from the same dictionary
// that differ only in aes128, then asks the qpdf program how each result is encrypted.
// Initialising kEnv registers the shared environment before the tests start; qpdf must be on the
// PATH.
const auto *kEnv = fendrel::test::pdfEnv();

TEST(PDFCipherTest, AES256UnlessAES128IsAsked)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("in.pdf");
    fendrel::test::writePDF(source, {{612, 792}});
    const QVariantMap aux{{kJWPDFContextKeyLengthKey, 128}, {kJWPDFContextUserPasswordKey, "u"},
                          {kJWPDFContextOwnerPasswordKey, "o"}, {kJWPDFContextAllowsPrintingKey, true},
                          {kJWPDFContextAllowsCopyingKey, false}};
    JWPDFFileOptions asked = JWPDFFileOptionsFromAuxDictionary(aux);
    asked.aes128 = true;
    const struct {
        const char *what;
        JWPDFFileOptions options;
        // Revision and method go together: R = 6 with AESv3 uses 256-bit keys, R = 4 with AESv2
        // uses 128-bit keys.
        QString revision, method;
    } rows[] = {
        {"the accessory's dictionary", JWPDFFileOptionsFromAuxDictionary(aux), "R = 6", "AESv3"},
        {"AES-128 asked for", asked, "R = 4", "AESv2"},
    };
    for (const auto &r : rows) {
        const QString out = dir.filePath("out.pdf");
        ASSERT_EQ(JWWritePDFFile(source, out, r.options), kJWNoErr) << r.what;
        QProcess qpdf;
        qpdf.start("qpdf", {"--password=u", "--show-encryption", out});
        ASSERT_TRUE(qpdf.waitForFinished(30000));
        const QString shown = QString::fromUtf8(qpdf.readAllStandardOutput());
        EXPECT_TRUE(shown.contains(r.revision)) << r.what << qPrintable(shown);
        EXPECT_TRUE(shown.contains("file encryption method: " + r.method)) << r.what << qPrintable(shown);
        EXPECT_FALSE(shown.contains("RC4")) << r.what;
        // The dictionary forbids copying, and that must survive whichever cipher is chosen.
        EXPECT_TRUE(shown.contains("extract for any purpose: not allowed")) << r.what;
    }
}

} // namespace
