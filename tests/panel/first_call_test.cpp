// Each entry point as the application's first call into the library, in a process of its own:
// nothing else has touched the library's bundle or registered its classes before.
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrintPanelEntryPoints.h"

#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXWindowController.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QWidget>

namespace {

const char kChildVariable[] = "FENDREL_FIRST_CALL";

// Runs this program again with only the child test of the entry point, and answers its exit.
int runChild(const QString &entryPoint, QString *output)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), entryPoint);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FirstCallChild.*")});
    if (!child.waitForFinished(60000))
        child.kill();
    *output = QString::fromLocal8Bit(child.readAll());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

} // namespace

TEST(FirstCall, EveryEntryPointWorksAsTheFirstCallOfAProcess)
{
    fendrel::test::ensureApp();
    for (const QString entry : {QStringLiteral("panel"), QStringLiteral("pagesetup"), QStringLiteral("thumbnail")}) {
        QString output;
        EXPECT_EQ(runChild(entry, &output), 0) << qPrintable(entry) << "\n" << qPrintable(output);
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(entry);
    }
}

// The application's side: its toolkit runs, it makes a print info and calls one entry point.
TEST(FirstCallChild, CallsOneEntryPoint)
{
    const QString entry = qEnvironmentVariable(kChildVariable);
    if (entry.isEmpty())
        GTEST_SKIP() << "run by FirstCall only";
    fendrel::test::ensureApp();
    const auto info = HXPrintInfo::create();
    if (entry == QStringLiteral("panel")) {
        std::unique_ptr<JWPrintPanelController> panel(JWPrepareTrellisPrintPanelPrivate(info.get(), 0x8F, {}));
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->panelWindow(), nullptr);
        EXPECT_NE(panel->pane(JWPrintPanelController::Role::StandardOptions), nullptr);
        EXPECT_NE(panel->printButton(), nullptr);
    } else if (entry == QStringLiteral("pagesetup")) {
        std::unique_ptr<HXWindowController> sheet(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0));
        ASSERT_NE(sheet, nullptr);
        EXPECT_NE(sheet->window(), nullptr);
    } else {
        // Before any panel exists: a null panel is no crash, and the view stays the application's.
        QWidget view;
        JWPrintPanelSetAppThumbnailViewPrivate(nullptr, &view);
        std::unique_ptr<JWPrintPanelController> panel(JWPrepareTrellisPrintPanelPrivate(info.get(), 0, {}));
        ASSERT_NE(panel, nullptr);
        JWPrintPanelSetAppThumbnailViewPrivate(panel.get(), &view);
    }
}
