// The demo runs on a printing system of its own but is the user's program: it keeps the user's
// HOME, so what the user saves stays there after the demo (and its system) are gone, and the
// private system's queues never become the default printer of that HOME's own lpoptions.
#include "DemoDocument.h"
#include "DemoPrintSystem.h"
#include "DemoWindow.h"

#include "panel/JWPrintPanelController_SavePanel.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPrinter.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(DemoHome, WhatIsSavedStaysInTheUsersHomeAndItsLpoptionsIsLeftAlone)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_CONFIG_HOME"); // the documents folder is the one of this HOME
    fendrel::test::ensureApp();
    const QString lpoptions = home + QStringLiteral("/.cups/lpoptions");

    QString saved, privateFolder;
    {
        DemoPrintSystem printing;
        QString error;
        ASSERT_TRUE(printing.startPrivate(&error)) << qPrintable(error);
        privateFolder = printing.folder();
        EXPECT_EQ(QFile::decodeName(qgetenv("HOME")), home);

        // The demo's start printer, and a printer the panel makes the default, are the private
        // system's own default.
        DemoWindow window(QStringLiteral("the test's demo system"));
        bool made = false;
        window.makeDefaultPrinter(QStringLiteral("fendrel_color"), [&] { made = true; });
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return made; }, 15000));
        EXPECT_EQ(ZNWCopyDefaultPrinterName(), QStringLiteral("fendrel_color"));
        EXPECT_FALSE(QFileInfo::exists(lpoptions));

        // The save panel opens in the user's documents; the PDF goes there as a save does.
        JWPrintPanelSavePanel panel;
        EXPECT_TRUE(panel.directory().startsWith(home)) << qPrintable(panel.directory());
        saved = QDir(panel.directory()).filePath(QStringLiteral("saved.pdf"));
        JWDestinationRequest request;
        request.destinationType = 2;
        request.destinationURL = QUrl::fromLocalFile(saved);
        request.documentPath = DemoDocument::writePDF(QSizeF(595, 842), false);
        EXPECT_FALSE(request.documentPath.isEmpty());
        EXPECT_NE(QFileInfo(request.documentPath).absolutePath(), QDir(QDir::tempPath()).absolutePath())
            << "a file of the shared temporary folder";
        EXPECT_EQ(QFileInfo(QFileInfo(request.documentPath).absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther), 0)
            << "a folder others can read";
        EXPECT_NE(request.documentPath, DemoDocument::writePDF(QSizeF(595, 842), false)) << "each document a file of its own";
        JWDestinationResult result;
        EXPECT_EQ(JWSaveDocumentForDestination(request, &result), kJWNoErr) << qPrintable(result.message);
        EXPECT_TRUE(QFileInfo::exists(saved));
    }
    // The demo's end: its printing system and folder are gone, what the user saved is not.
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    EXPECT_TRUE(QFileInfo::exists(saved)) << qPrintable(saved);
    EXPECT_FALSE(QFileInfo::exists(lpoptions));
}

} // namespace
