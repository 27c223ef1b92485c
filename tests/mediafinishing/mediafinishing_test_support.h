// What the media and finishing pane tests share: the private scheduler's queues wrapped as the
// panel wraps them, a pane made by name from its interface description as the panel makes it,
// pop-ups read back and chosen from as a user does, and jobs sent to a real queue.
#pragma once

#include "panel/JWPopUpButton.h"
#include "panel/JWPrintOptionController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace mediafinishing {

using fendrel::test::PrintSystem;

inline std::shared_ptr<HXPrinterWrapper> wrap(const char *queue, const std::shared_ptr<HXPrintInfo> &info)
{
    JWPrinter printer = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue));
    if (!printer)
        return nullptr;
    auto wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    JWRelease(printer);
    return wrapper;
}

// A print info whose current printer is the queue; for a driverless queue, once the printer's
// own strings have arrived (the panes name choices by them).
inline std::shared_ptr<HXPrinterWrapper> useQueue(const std::shared_ptr<HXPrintInfo> &info, const char *queue)
{
    auto printer = wrap(queue, info);
    if (!printer)
        return nullptr;
    info->setCurrentPrinter(printer);
    if (printer->isWiskel())
        fendrel::test::processEventsUntil([&] { return !printer->localizableStringsDict().isEmpty(); }, 15000);
    return printer;
}

// A pane of a registered class from its description, as the panel makes its panes.
template <class Pane>
std::unique_ptr<Pane> makePane(const char *className, const char *interfaceName)
{
    HXViewController *made = HXInterfaceLoader::makeController(QString::fromLatin1(className));
    auto *pane = qobject_cast<Pane *>(made);
    if (!pane) {
        delete made;
        return nullptr;
    }
    pane->initWithInterfaceName(QString::fromLatin1(interfaceName), FendrelBundle());
    if (!pane->view())
        return nullptr;
    return std::unique_ptr<Pane>(pane);
}

inline QStringList titles(const JWPopUpButton *popup)
{
    return popup ? popup->itemTitles() : QStringList();
}

// Chooses the item with that title from the open menu, as the user does.
inline bool choose(JWPopUpButton *popup, const QString &title)
{
    // Items from the printer's own information (templates, its strings) arrive from a worker
    // after the printer becomes current.
    QAction *item = nullptr;
    fendrel::test::processEventsUntil([&] { return popup && (item = popup->itemWithTitle(title)); }, 10000);
    if (!item)
        return false;
    popup->chooseItem(item);
    return true;
}

inline QVariantMap settingsOf(const std::shared_ptr<HXPrintInfo> &info)
{
    QVariantMap dict;
    JWPrintSettingsCreateDict(info->JWPrintSettings(), &dict);
    return dict;
}

// A one-page PDF in dir.
inline QString writeDocument(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    QPdfWriter writer(path);
    QPainter p(&writer);
    p.drawText(QPointF(100, 100), QStringLiteral("Finishing"));
    return path;
}

// Sends a job with the print info's settings to the queue and answers the attributes the
// driverless finishing printer received: its command keeps them as "<document>.env"
// ("IPP_NAME=value" lines) in its spool. Empty when none arrived.
inline QMap<QString, QString> jobAtFinishingPrinter(const std::shared_ptr<HXPrintInfo> &info, const QString &document)
{
    const QDir spool(PrintSystem::value("FENDREL_FINISHING_SPOOL"));
    const QStringList before = spool.entryList({QStringLiteral("*.env")}, QDir::Files);
    int jobID = 0;
    QString error;
    const JWStatus status = JWJobSubmit(QStringLiteral("fendrel_finishing"), document, QString(), settingsOf(info), &jobID,
                                        {}, &error);
    EXPECT_EQ(status, kJWNoErr) << qPrintable(error);
    QMap<QString, QString> out;
    if (status != kJWNoErr)
        return out;
    QString found;
    fendrel::test::processEventsUntil([&] {
        for (const QString &name : spool.entryList({QStringLiteral("*.env")}, QDir::Files))
            if (!before.contains(name)) {
                found = spool.filePath(name);
                return true;
            }
        return false;
    }, 90000);
    EXPECT_FALSE(found.isEmpty()) << "job " << jobID << " did not reach the printer";
    QFile file(found);
    if (found.isEmpty() || !file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

} // namespace mediafinishing
