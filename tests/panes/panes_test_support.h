// What the option pane tests share: the application and the bundle (which registers the panes),
// a print info on a queue of the private scheduler, a pane or row made by class name as the panel
// makes it, and choosing a pop-up item or clicking a switch as a user does.
#pragma once

#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelSections.h"
#include "panel/JWPrintOptionController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <memory>

namespace panes {

inline void setUpPrintSystem()
{
    ASSERT_TRUE(fendrel::test::PrintSystem::use());
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);
}

// The wrapper of a queue for info, or null when the scheduler has no such queue.
inline std::shared_ptr<HXPrinterWrapper> wrap(const char *queue, const std::shared_ptr<HXPrintInfo> &info)
{
    JWPrinter printer = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue));
    if (!printer)
        return nullptr;
    auto wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    JWRelease(printer);
    return wrapper;
}

inline std::shared_ptr<HXPrintInfo> printInfoOn(const char *queue)
{
    auto info = HXPrintInfo::create();
    if (auto printer = wrap(queue, info))
        info->setCurrentPrinter(printer);
    return info;
}

inline void switchTo(const std::shared_ptr<HXPrintInfo> &info, const char *queue)
{
    auto printer = wrap(queue, info);
    ASSERT_NE(printer, nullptr) << queue;
    info->setCurrentPrinter(printer);
}

// "fendrel_booklet": a second driverless queue on the test bench's IPP printer, described as the
// scheduler describes a printer that also makes booklets (finishing 13, booklet-maker) and
// prints Adobe RGB: fendrel_ipp's own description with the lines such a printer adds. Made for
// the tests that need it and removed after them, so that no other test sees a second printer.
inline const char kBookletQueue[] = "fendrel_booklet";
inline bool addBookletQueue()
{
    QFile generated(fendrel::test::PrintSystem::runDir() + QStringLiteral("/etc/ppd/fendrel_ipp.ppd"));
    if (!generated.open(QIODevice::ReadOnly))
        return false;
    QByteArray ppd = generated.readAll();
    const QByteArray rgb = "*C.ColorModel RGB/Color: \"\"\n";
    const qsizetype at = ppd.indexOf(rgb);
    if (at < 0)
        return false;
    ppd.insert(at + rgb.size(), "*ColorModel AdobeRGB: \"<</cupsColorSpace 20/cupsBitsPerColor 8/cupsColorOrder 0/"
                                "cupsCompression 0>>setpagedevice\"\n*C.ColorModel AdobeRGB/Deep Color: \"\"\n");
    ppd += "*OpenUI *Booklet: Boolean\n*OrderDependency: 10 AnySetup *Booklet\n*DefaultBooklet: False\n"
           "*Booklet False: \"\"\n*Booklet True: \"\"\n*CloseUI: *Booklet\n"
           "*cupsIPPFinishings 13/booklet-maker: \"*Booklet True\"\n";
    static QTemporaryDir folder;
    QFile out(folder.path() + QStringLiteral("/booklet.ppd"));
    if (!out.open(QIODevice::WriteOnly) || out.write(ppd) != ppd.size())
        return false;
    out.close();
    return fendrel::test::PrintSystem::run({"lpadmin", "-p", kBookletQueue, "-E", "-v",
                                            fendrel::test::PrintSystem::ippURI(), "-P", out.fileName(), "-D",
                                            "Fendrel Booklet IPP", "-L", "Bindery"})
        .ok();
}
inline void removeBookletQueue()
{
    fendrel::test::PrintSystem::run({"lpadmin", "-x", kBookletQueue});
}

// A pane as the panel makes it (class name and description), shown in a window of its own.
template <class Pane>
std::unique_ptr<Pane> makePane(const char *className, const char *interfaceName)
{
    JWPrintOptionController *made =
        JWPrintPanelSections::makePane(QString::fromLatin1(className), QString::fromLatin1(interfaceName));
    auto *pane = qobject_cast<Pane *>(made);
    if (!pane) {
        delete made;
        return nullptr;
    }
    pane->view()->resize(520, pane->view()->sizeHint().height());
    pane->view()->show();
    return std::unique_ptr<Pane>(pane);
}

// The titles of a pop-up's items, separators as "--".
inline QStringList titles(const JWPopUpButton *popUp)
{
    QStringList out;
    for (const QAction *a : popUp->itemArray())
        out << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return out;
}

// Chooses the item at index from the open menu, as the user does.
inline void choose(JWPopUpButton *popUp, int index)
{
    ASSERT_TRUE(popUp->isEnabled());
    QAction *item = popUp->itemAtIndex(index);
    ASSERT_NE(item, nullptr) << index;
    popUp->chooseItem(item);
}

inline void click(QAbstractButton *button)
{
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace panes
