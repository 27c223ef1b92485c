// qpdf: use its current smart-pointer interface only.
#define POINTERHOLDER_TRANSITION 4
#include "JWPDFFile.h"
#include "hx/HXLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>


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

// Feeds qpdf's output into a QSaveFile in large blocks (qpdf hands over many small pieces, and a
// system call for each of them doubles the time of a long document); a failed write aborts the
// whole write.
class SaveFilePipeline : public Pipeline {
public:
    explicit SaveFilePipeline(QSaveFile &file) : Pipeline("fendrel-save-file", nullptr), m_file(file)
    {
        m_buffer.reserve(kBlock);
    }
    void write(unsigned char const *data, size_t len) override
    {
        m_buffer.append(reinterpret_cast<const char *>(data), qsizetype(len));
        if (m_buffer.size() >= kBlock)
            flush();
    }
    // qpdf also finishes its pipelines while unwinding, where nothing may throw: the failure
    // is kept and reported by flush().
    void finish() override
    {
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    void flush()
    {
        finish();
        if (m_failed)
            throw std::runtime_error("the destination could not be written");
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    QSaveFile &m_file;
    QByteArray m_buffer;
    bool m_failed = false;
};

void setError(QString *outError, const QString &message)
{
    if (outError)
        *outError = message;
}

// Passwords qpdf's AES-256 handler takes as they are: printable ASCII, at most 127 bytes.
bool isUsablePassword(const QString &pw)
{
    if (pw.size() > 127)
        return false;
    return std::all_of(pw.begin(), pw.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    for (int i = 0; i < 32; ++i)
        pw.append(QChar(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]));
    return pw;
}

QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// A fresh XMP packet that agrees with the document information, replacing one that would not.
std::string xmpPacket(const QString &title, const QString &author, const QString &subject, const QString &keywords)
{
    QString x = QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                               " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                               "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                               " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n");
    if (!title.isEmpty())
        x += QStringLiteral("   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
                 .arg(xmlEscaped(title));
    if (!author.isEmpty())
        x += QStringLiteral("   <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n").arg(xmlEscaped(author));
    if (!subject.isEmpty())
        x += QStringLiteral("   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:description>\n")
                 .arg(xmlEscaped(subject));
    if (!keywords.isEmpty())
        x += QStringLiteral("   <pdf:Keywords>%1</pdf:Keywords>\n").arg(xmlEscaped(keywords));
    x += QStringLiteral("  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x.toStdString();
}

QString infoText(QPDFObjectHandle info, const char *key)
{
    QPDFObjectHandle v = info.getKey(key);
    return v.isString() ? QString::fromStdString(v.getUTF8Value()) : QString();
}

void applyInfo(QPDF &pdf, const JWPDFFileOptions &o)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    auto put = [&](const char *key, const QString &value) {
        if (value.isNull())
            return;
        if (value.isEmpty())
            info.removeKey(key);
        else
            info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
    };
    put("/Title", o.title);
    put("/Author", o.author);
    put("/Subject", o.subject);
    put("/Keywords", o.keywords);

    QPDFObjectHandle root = pdf.getRoot();
    if (root.hasKey("/Metadata")) {
        QPDFObjectHandle xmp = pdf.newStream(xmpPacket(infoText(info, "/Title"), infoText(info, "/Author"),
                                                       infoText(info, "/Subject"), infoText(info, "/Keywords")));
        xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        root.replaceKey("/Metadata", xmp);
    }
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
        return v.isNull() ? QStringLiteral("") : v;
    };
    o.title = text(kJWPDFContextTitleKey);
    o.author = text(kJWPDFContextAuthorKey);
    o.subject = text(kJWPDFContextSubjectKey);
    o.keywords = aux.contains(kJWPDFContextKeywordsKey) ? text(kJWPDFContextKeywordsKey)
                 : tags.isEmpty()                       ? QString()
                                                        : tags.join(QStringLiteral(", "));
    o.userPassword = aux.value(kJWPDFContextUserPasswordKey).toString();
    o.ownerPassword = aux.value(kJWPDFContextOwnerPasswordKey).toString();
    o.allowPrinting = aux.value(kJWPDFContextAllowsPrintingKey, true).toBool();
    o.allowCopying = aux.value(kJWPDFContextAllowsCopyingKey, true).toBool();
    if (aux.value(QStringLiteral("restrictPrintKey")).toBool())
        o.allowPrinting = false;
    if (aux.value(QStringLiteral("restrictCopyKey")).toBool())
        o.allowCopying = false;
    if (aux.contains(QStringLiteral("restrictOpenDocKey")) && !aux.value(QStringLiteral("restrictOpenDocKey")).toBool())
        o.userPassword.clear();
    return o;
}

JWStatus JWWritePDFFile(const QString &sourcePDF, const QString &destPath, const JWPDFFileOptions &options,
                        QString *outError)
{
    if (sourcePDF.isEmpty() || destPath.isEmpty() || QFileInfo(destPath).isDir()) {
        setError(outError, QStringLiteral("no usable source or destination path"));
        return kJWParamErr;
    }
    QString owner = options.ownerPassword;
    const QString &user = options.userPassword;
    const bool restricted = !options.allowPrinting || !options.allowCopying;
    if (options.encrypts()) {
        if (!isUsablePassword(user) || !isUsablePassword(owner)) {
            setError(outError, QStringLiteral("passwords must be printable ASCII of at most 127 characters"));
            qCWarning(lcFendrelPlatform, "%s: refused an unusable password", __func__);
            return kJWPDFPasswordErr;
        }
        if (restricted && owner.isEmpty())
            owner = randomPassword(); // nobody may lift the restrictions with an empty password
        else if (restricted && owner == user) {
            setError(outError, QStringLiteral("the owner password must differ from the user password"));
            qCWarning(lcFendrelPlatform, "%s: the same password cannot open the file and guard its restrictions", __func__);
            return kJWPDFPasswordErr;
        }
        if (owner.isEmpty())
            owner = user;
    }

    QSaveFile out(destPath);
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(sourcePDF).constData());
        applyInfo(pdf, options);

        // Unbuffered, so that a full disk fails the write that meets it, not a late flush.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            setError(outError, out.errorString());
            qCWarning(lcFendrelPlatform, "%s: cannot write %s: %s", __func__, qUtf8Printable(destPath),
                      qUtf8Printable(out.errorString()));
            return kJWIOErr;
        }
        SaveFilePipeline pipe(out);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&pipe);
        if (options.encrypts() && options.aes128) {
            writer.setR4EncryptionParametersInsecure(user.toLatin1().constData(), owner.toLatin1().constData(),
                                                     /*accessibility*/ true, /*extract*/ options.allowCopying,
                                                     /*assemble*/ true, /*annotate and form*/ true,
                                                     /*form filling*/ true, /*modify other*/ true,
                                                     options.allowPrinting ? qpdf_r3p_full : qpdf_r3p_none,
                                                     /*encrypt metadata*/ true, /*AES, never RC4*/ true);
        } else if (options.encrypts()) {
            writer.setR6EncryptionParameters(user.toLatin1().constData(), owner.toLatin1().constData(),
                                             /*accessibility*/ true, /*extract*/ options.allowCopying,
                                             /*assemble*/ true, /*annotate and form*/ true,
                                             /*form filling*/ true, /*modify other*/ true,
                                             options.allowPrinting ? qpdf_r3p_full : qpdf_r3p_none,
                                             /*encrypt metadata*/ true);
        }
        writer.write();
        pipe.flush();
    } catch (const std::exception &e) {
        out.cancelWriting();
        setError(outError, QString::fromLocal8Bit(e.what()));
        qCWarning(lcFendrelPlatform, "%s: writing %s failed: %s", __func__, qUtf8Printable(destPath), e.what());
        return kJWIOErr;
    }
    if (!out.commit()) {
        setError(outError, out.errorString());
        qCWarning(lcFendrelPlatform, "%s: cannot finish %s: %s", __func__, qUtf8Printable(destPath),
                  qUtf8Printable(out.errorString()));
        return kJWIOErr;
    }
    qCDebug(lcFendrelPlatform, "%s: wrote %s%s", __func__, qUtf8Printable(destPath),
            !options.encrypts() ? "" : options.aes128 ? " (AES-128)" : " (AES-256)");
    return kJWNoErr;
}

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
    while (proc.state() != QProcess::NotRunning && !writeFailed) {
        proc.waitForReadyRead(500);
        drain();
        if (idle.elapsed() > 120000) {
            qCWarning(lcFendrelPlatform, "%s: pdftops stalled; stopped", __func__);
            break;
        }
    }
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    drain();
    const QByteArray err = proc.readAllStandardError().left(500);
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
    if (!out.commit()) {
        setError(outError, out.errorString());
        qCWarning(lcFendrelPlatform, "%s: cannot finish %s: %s", __func__, qUtf8Printable(destPath),
                  qUtf8Printable(out.errorString()));
        return kJWIOErr;
    }
    qCDebug(lcFendrelPlatform, "%s: wrote %s", __func__, qUtf8Printable(destPath));
    return kJWNoErr;
}
