// Each PDF destinations test runs with folders of its own: the user's data and configuration
// (workflow items, tags, preferences), the system's data folders and the runtime folder of the
// helper agent, so that tests running at once never see each other's items.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSizeF>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace fendrel::test {

class PDFDestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"data", "config", "system1", "system2", "runtime"})
            QDir().mkpath(root.filePath(QString::fromLatin1(d)));
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath("system1") + ":" + root.filePath("system2")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")));
        qputenv("FENDREL_SERVICES_DIR", FENDREL_BINARY_DIR "/services");
        // The agent a test starts quits soon after its last request.
        qputenv("FENDREL_SERVICE_IDLE_MS", "3000");
        ensureApp();
    }
    QString path(const QString &sub) const { return root.filePath(sub); }
    QTemporaryDir root;
};

inline PDFDestEnvironment *pdfEnv()
{
    static PDFDestEnvironment *env = static_cast<PDFDestEnvironment *>(
        ::testing::AddGlobalTestEnvironment(new PDFDestEnvironment));
    return env;
}

// A user workflow folder path and a system one.
inline QString userWorkflowFolder() { return pdfEnv()->path("data") + "/fendrel/PDF Services"; }
inline QString systemWorkflowFolder() { return pdfEnv()->path("system1") + "/fendrel/PDF Services"; }

// An executable script that records the file it was given into recordPath.
inline bool writeRecordingProgram(const QString &path, const QString &recordPath)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The copy comes first: the panel removes its hand-off folder once the program has ended,
    // and the record is what the test waits for.
    const QByteArray record = QFile::encodeName(recordPath);
    QByteArray script = "#!/bin/sh\n";
    if (recordPath != QLatin1String("/dev/null"))
        script += "cp \"$1\" '" + record + ".pdf'\n";
    script += "printf '%s' \"$1\" > '" + record + "'\n";
    f.write(script);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A PDF whose pages have these sizes (points); a zero size makes an empty media box.
inline void writePDF(const QString &path, const QList<QSizeF> &pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (const QSizeF &s : pages) {
        QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            QStringLiteral("<< /Type /Page /MediaBox [0 0 %1 %2] /Resources << >> >>").arg(s.width()).arg(s.height()).toStdString()));
        page.replaceKey("/Contents", pdf.newStream("0 0 m 10 10 l S"));
        helper.addPage(QPDFPageObjectHelper(page), false);
    }
    // The writer keeps the name it is given until it writes: the bytes must outlive it.
    const QByteArray file = QFile::encodeName(path);
    QPDFWriter w(pdf, file.constData());
    w.write();
}

} // namespace fendrel::test
