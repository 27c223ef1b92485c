/*
 * Saves a PDF either through a writer module loaded at run time or by piping it through pdftops.
 * The option builder flattens a settings dictionary into the plain struct that the writer call
 * takes. The PDF path only resolves the module's function and forwards to it. The PostScript path
 * works here: it streams the converter's output into a QSaveFile and commits it once the exit
 * state and the first bytes have been checked. Both report failure as a status plus an optional
 * message.
 */
#include "JWPDFFile.h"
#include "JWPDFWriter.h"
#include "hx/HXLog.h"
#include "hx/HXModule.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>


const QString kJWPDFAuxDictionaryKey = QStringLiteral("PDF_AUX_DICTIONARY");
const QString kJWPDFContextAuthorKey = QStringLiteral("kDVPDFContextAuthor");
const QString kJWPDFContextTitleKey = QStringLiteral("kDVPDFContextTitle");
const QString kJWPDFContextSubjectKey = QStringLiteral("kDVPDFContextSubject");
const QString kJWPDFContextKeywordsKey = QStringLiteral("kDVPDFContextKeywords");
const QString kJWPDFContextUserPasswordKey = QStringLiteral("kDVPDFContextUserPassword");
const QString kJWPDFContextOwnerPasswordKey = QStringLiteral("kDVPDFContextOwnerPassword");
const QString kJWPDFContextAllowsPrintingKey = QStringLiteral("kDVPDFContextAllowsPrinting");
const QString kJWPDFContextAllowsCopyingKey = QStringLiteral("kDVPDFContextAllowsCopying");
const QString kJWPDFContextKeyLengthKey = QStringLiteral("kDVPDFContextEncryptionKeyLength");

namespace {

void setError(QString *outError, const QString &message)
{
    if (outError)
        *outError = message;
}

} // namespace

JWPDFFileOptions JWPDFFileOptionsFromAuxDictionary(const QVariantMap &aux, const QStringList &tags)
{
    JWPDFFileOptions o;
    // A key that is there stands for a field the user saw, so even an empty value replaces the
    // source's text; a missing key leaves it.
    auto text = [&](const QString &key) {
        if (!aux.contains(key))
            return QString();
        const QString v = aux.value(key).toString();
        // A value that converts to a null string becomes "" here, because null would mean "keep
        // the source's text". A title key holding an invalid QVariant therefore removes the title.
        return v.isNull() ? QStringLiteral("") : v;
    };
    o.title = text(kJWPDFContextTitleKey);
    o.author = text(kJWPDFContextAuthorKey);
    o.subject = text(kJWPDFContextSubjectKey);
    // A keywords key wins over the tags even when it is empty. Without it, tags "a" and "b" give
    // "a, b", and no tags leave a null string, which keeps the source's keywords.
    o.keywords = aux.contains(kJWPDFContextKeywordsKey) ? text(kJWPDFContextKeywordsKey)
                 : tags.isEmpty()                       ? QString()
                                                        : tags.join(QStringLiteral(", "));
    o.userPassword = aux.value(kJWPDFContextUserPasswordKey).toString();
    o.ownerPassword = aux.value(kJWPDFContextOwnerPasswordKey).toString();
    // A missing key means allowed, so an empty dictionary asks for no encryption.
    o.allowPrinting = aux.value(kJWPDFContextAllowsPrintingKey, true).toBool();
    o.allowCopying = aux.value(kJWPDFContextAllowsCopyingKey, true).toBool();
    // The restrict keys come after the allow keys and can only tighten: true overrides an earlier
    // permission, false or missing changes nothing.
    if (aux.value(QStringLiteral("restrictPrintKey")).toBool())
        o.allowPrinting = false;
    if (aux.value(QStringLiteral("restrictCopyKey")).toBool())
        o.allowCopying = false;
    // Only a key that is present and false drops the open password; a missing key leaves it in
    // force. The owner password is not touched.
    if (aux.contains(QStringLiteral("restrictOpenDocKey")) && !aux.value(QStringLiteral("restrictOpenDocKey")).toBool())
        o.userPassword.clear();
    return o;
}

JWStatus JWWritePDFFile(const QString &sourcePDF, const QString &destPath, const JWPDFFileOptions &options,
                        QString *outError)
{
    // Loaded on first use, once for the process.
    static const decltype(&jwPDFWriterWrite) write = []() -> decltype(&jwPDFWriterWrite) {
        QString why;
        void *module = hxLoadModuleBeside(reinterpret_cast<const void *>(&JWWritePDFFile), JW_PDF_WRITER_MODULE, &why);
        if (!module)
            qCWarning(lcFendrelPlatform, "JWWritePDFFile: the PDF writer cannot be loaded: %s", qUtf8Printable(why));
        // The lookup by plain name works because the module exports the function as extern "C". A
        // null result is stored in the static like any other, so after a failed load every later
        // call fails without trying again.
        return reinterpret_cast<decltype(&jwPDFWriterWrite)>(hxModuleFunction(module, "jwPDFWriterWrite"));
    }();
    if (!write) {
        setError(outError, QStringLiteral("the PDF writer cannot be loaded"));
        return kJWIOErr;
    }
    return write(sourcePDF, destPath, options, outError);
}

// The first folder with an executable match wins. Nothing is cached, so a newly installed pdftops
// is found by the next call.
QString JWPDFToPSProgram()
{
    // Fixed system folders only: the program is never looked up through the caller's PATH.
    for (const char *dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const QFileInfo fi(QString::fromLatin1(dir) + QStringLiteral("/pdftops"));
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

JWStatus JWWritePostScriptFile(const QString &sourcePDF, const QString &destPath, QString *outError)
{
    const QFileInfo src(sourcePDF);
    if (sourcePDF.isEmpty() || !src.isFile() || destPath.isEmpty() || QFileInfo(destPath).isDir()) {
        setError(outError, QStringLiteral("no usable source or destination path"));
        return kJWParamErr;
    }
    const QString program = JWPDFToPSProgram();
    if (program.isEmpty()) {
        setError(outError, QStringLiteral("pdftops is not installed"));
        qCWarning(lcFendrelPlatform, "%s: pdftops is not installed", __func__);
        return kJWIOErr;
    }
    // Output goes to a temporary file until commit(), so each early return below leaves an
    // existing destination as it was.
    QSaveFile out(destPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(outError, out.errorString());
        qCWarning(lcFendrelPlatform, "%s: cannot write %s: %s", __func__, qUtf8Printable(destPath),
                  qUtf8Printable(out.errorString()));
        return kJWIOErr;
    }

    // The source is named by its absolute path, so it can never read as an option; the
    // PostScript comes back on standard output and the destination path never reaches the tool.
    QProcess proc;
    // Diagnostics on standard error must stay out of the PostScript on standard output.
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start(program, {QStringLiteral("-origpagesizes"), src.absoluteFilePath(), QStringLiteral("-")},
               QIODevice::ReadOnly);
    if (!proc.waitForStarted(10000)) {
        out.cancelWriting();
        setError(outError, proc.errorString());
        qCWarning(lcFendrelPlatform, "%s: pdftops did not start: %s", __func__, qUtf8Printable(proc.errorString()));
        return kJWIOErr;
    }
    bool writeFailed = false;
    QByteArray head;
    QElapsedTimer idle;
    idle.start();
    // Moves what has arrived into the file and collects the first four bytes, even across chunks:
    // "%!" followed by "PS-A" adds two bytes each time and gives "%!PS". Any output restarts the
    // idle clock.
    auto drain = [&] {
        const QByteArray chunk = proc.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            if (head.size() < 4)
                head += chunk.left(4 - head.size());
            idle.restart();
            if (out.write(chunk) != chunk.size())
                writeFailed = true;
        }
    };
    // The 120 seconds limit silence, not total time: a long conversion may go on while it keeps
    // producing output. Text on standard error does not count.
    while (proc.state() != QProcess::NotRunning && !writeFailed) {
        proc.waitForReadyRead(500);
        drain();
        if (idle.elapsed() > 120000) {
            qCWarning(lcFendrelPlatform, "%s: pdftops stalled; stopped", __func__);
            break;
        }
    }
    // Still running here means a stall or a failed write. A killed process ends as a crash, not a
    // normal exit, so the check below rejects its partial output.
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    // Output can arrive between the last read and the exit; without this second drain the end of
    // the file would be lost.
    drain();
    const QByteArray err = proc.readAllStandardError().left(500);
    // The header test catches a tool that exits with 0 but wrote nothing or something other than
    // PostScript.
    if (writeFailed || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0 || head != "%!PS") {
        out.cancelWriting();
        const QString message = writeFailed ? out.errorString()
                                            : QStringLiteral("pdftops failed (%1): %2")
                                                  .arg(proc.exitCode())
                                                  .arg(QString::fromLocal8Bit(err).trimmed());
        setError(outError, message);
        qCWarning(lcFendrelPlatform, "%s: %s", __func__, qUtf8Printable(message));
        return kJWIOErr;
    }
    // The destination changes only here, by the rename.
    if (!out.commit()) {
        setError(outError, out.errorString());
        qCWarning(lcFendrelPlatform, "%s: cannot finish %s: %s", __func__, qUtf8Printable(destPath),
                  qUtf8Printable(out.errorString()));
        return kJWIOErr;
    }
    qCDebug(lcFendrelPlatform, "%s: wrote %s", __func__, qUtf8Printable(destPath));
    return kJWNoErr;
}
