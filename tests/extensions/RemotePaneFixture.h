// What the remote pane tests share: a private printer plug-in folder holding copies of sample
// bundles marked fit for the remote service, and a print info on a real queue.
#pragma once

#include "extensions/JWRemotePDEHost.h"
#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWPrinter.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

struct RemotePaneFixture {
    QTemporaryDir printers;
    std::shared_ptr<HXPrintInfo> info;
    std::shared_ptr<HXPrinterWrapper> printer;

    explicit RemotePaneFixture(const char *queue = "fendrel_mono")
    {
        fendrel::test::ensureApp();
        JWRemotePDEHost::setPrinterPlugInFolders({printers.path()});
        info = HXPrintInfo::create();
        if (JWPrinter jw = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue))) {
            printer = HXPrinterWrapper::initWithJWPrinter(jw, info);
            JWRelease(jw);
            info->setCurrentPrinter(printer);
        }
    }
    ~RemotePaneFixture() { JWRemotePDEHost::setPrinterPlugInFolders({}); }

    // A copy of the sample bundle in the printer folder; its Info says whether it may run in the
    // remote service. Answers the bundle's path.
    QString addSample(const QString &name, bool sandboxCompatible = true)
    {
        const QString from = QStringLiteral(FENDREL_BINARY_DIR "/demo/PlugIns/") + name + QStringLiteral(".plugin");
        const QString to = printers.path() + QLatin1Char('/') + name + QStringLiteral(".plugin");
        QDir().mkpath(to);
        for (const QString &file : QDir(from).entryList(QDir::Files))
            QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file);
        QFile infoFile(to + QStringLiteral("/Info.json"));
        infoFile.open(QIODevice::ReadOnly);
        QVariantMap infoDict = QJsonDocument::fromJson(infoFile.readAll()).toVariant().toMap();
        infoFile.close();
        infoDict.insert(QStringLiteral("JWSandboxCompatiblePDEs"), sandboxCompatible);
        infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        infoFile.write(QJsonDocument::fromVariant(infoDict).toJson());
        return to;
    }
};
