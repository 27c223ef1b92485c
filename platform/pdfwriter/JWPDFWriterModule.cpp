// The PDF file writer (document information and AES encryption over qpdf), in a module of its
// own that JWWritePDFFile loads the first time a PDF file is written: qpdf and the libraries it
// brings stay out of every process that only prints.
// qpdf: use its current smart-pointer interface only.
#define POINTERHOLDER_TRANSITION 4
#include "printing/JWPDFFile.h"
#include "printing/JWPDFWriter.h"
#include "hx/HXLog.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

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

extern "C" JWStatus jwPDFWriterWrite(const QString &sourcePDF, const QString &destPath, const JWPDFFileOptions &options,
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

