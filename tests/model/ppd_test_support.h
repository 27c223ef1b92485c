// What the PPD engine's tests share: a printing-library printer over a PPD file (no scheduler
// needed), a PPD wrapper with a fresh print info over it, and recorders of what it announces.
#pragma once

#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinterPrivate.h"
#include "platform/printing/JWPrintSettings.h"
#include "support/TestApp.h"

#include <QFile>
#include <QString>
#include <cups/ppd.h>
#include <ostream>
#include <gtest/gtest.h>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << ' ' << v.toString().toStdString();
}

namespace fendrel::test {

inline QString ppdFixture(const char *name)
{
    return QStringLiteral(FENDREL_SOURCE_DIR "/tests/fixtures/ppd/") + QString::fromLatin1(name);
}
inline const QString kPxlMono = QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd");
inline const QString kPxlColor = QStringLiteral("/usr/share/ppd/cupsfilters/pxlcolor.ppd");

// A queue-less library printer whose open PPD is the file, marked at its defaults, as the
// library opens a queue's PPD.
inline JWPrinter makeFilePrinter(const QString &path, const QString &name = QStringLiteral("ppd_test"))
{
    JWPrinter printer = jwprinter::makePrinter({
        {QStringLiteral("printer-name"), name},
        {QStringLiteral("device-uri"), QStringLiteral("file:///dev/null")},
        {QStringLiteral("printer-type"), 0},
        {QStringLiteral("printer-make-and-model"), QStringLiteral("Test PPD printer")},
    });
    printer->ppdLoaded = true;
    printer->ppd = ppdOpenFile(QFile::encodeName(path).constData());
    printer->ppdPath = path;
    if (printer->ppd)
        ppdMarkDefaults(printer->ppd);
    return printer;
}

// A wrapper over a PPD file with a print info of its own.
struct PPDBench {
    explicit PPDBench(const QString &path)
    {
        ensureApp();
        info = HXPrintInfo::create();
        printer = JWRef<JWOpaquePrinter>(makeFilePrinter(path));
        wrapper = std::make_shared<JW_PPDWrapper>(nullptr, printer.get(), info);
    }
    ppd_file_t *ppd() const { return wrapper->ppdFile(); }
    QString marked(const char *option) const
    {
        ppd_choice_t *c = wrapper->findMarkedChoice(option);
        return c ? QString::fromUtf8(c->choice) : QString();
    }
    QVariant setting(const QString &key) const
    {
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), key, &v);
        return v;
    }
    void setSetting(const QString &key, const QVariant &value) const
    {
        JWPrintSettingsSetValue(info->JWPrintSettings(), key, value, false);
    }

    std::shared_ptr<HXPrintInfo> info;
    JWRef<JWOpaquePrinter> printer;
    std::shared_ptr<JW_PPDWrapper> wrapper;
};

// Every "PPDOptionKeyValueDidChangeNotification" posted while it lives, as option=choice.
struct OptionChangeRecorder {
    OptionChangeRecorder()
        : token(HXNotificationCenter::defaultCenter().addObserver(
              kPPDOptionKeyValueDidChangeNotification, nullptr, [this](const HXNotification &n) {
                  objects << n.object;
                  changes << n.userInfo.value(QStringLiteral("optionKey")).toString() + u'='
                                 + n.userInfo.value(QStringLiteral("choiceKey")).toString();
              }))
    {
    }
    QStringList changes;
    QList<const void *> objects;
    HXObservationToken token;
};

} // namespace fendrel::test
