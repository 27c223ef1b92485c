// The built-in printer option panels as a fresh install shows them: no folder preference set, the
// folders found from where the library was loaded, for root and for an ordinary user alike. Run
// as root, the test runs itself again as the unprivileged user "nobody".
#include "extensions/JWBasePDEPlugin.h"
#include "extensions/JWVendorPrinterOptionsController.h"
#include "extensions/JWVendorPrinterOptionsWindowController.h"

#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPreferences.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cups/ppd.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fendrel::test;
using Role = JWPrintPanelController::Role;

namespace {

constexpr uid_t kNobody = 65534;

// The option groups of the PPD, by option keyword.
QHash<QString, QString> groupsOfPPD(const QString &path)
{
    QHash<QString, QString> groups;
    ppd_file_t *ppd = ppdOpenFile(path.toUtf8().constData());
    if (!ppd)
        return groups;
    for (int g = 0; g < ppd->num_groups; ++g)
        for (int o = 0; o < ppd->groups[g].num_options; ++o)
            groups.insert(QString::fromUtf8(ppd->groups[g].options[o].keyword), QString::fromUtf8(ppd->groups[g].text));
    ppdClose(ppd);
    return groups;
}

// What the print panel on the openprinting queue shows in its printer options pane.
void expectTheOpenPrintingQueuesGroups()
{
    ASSERT_TRUE(usePrivatePrintingForPanels());
    RXBSetPrintingPref(kJWVarrowFolderKey, QVariant());
    RXBSetPrintingPref(kJWPrintersFolderKey, QVariant());
    auto info = HXPrintInfo::create();
    auto panel = openPanelOn(info, QStringLiteral("fendrel_op"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(processEventsUntil([&] { return !panel->isBuildingPanes(); }, 15000));
    auto *pane = qobject_cast<JWVendorPrinterOptionsController *>(panel->pane(Role::VendorPrinterOptions));
    ASSERT_TRUE(pane) << "no printer options pane";
    EXPECT_TRUE(pane->shouldBeShown());
    QWidget *features = nullptr;
    for (JWVendorPrintOption *row : pane->vendorPrintOptions())
        if (row->titleTextField()->text() == QLatin1String("Printer Features"))
            features = row->printOptionPDEPlugin()->pdeView();
    ASSERT_TRUE(features) << "no Printer Features panel";

    // Every option shown sits under the heading of its PPD group; the finisher, the trays and
    // the PIN options of this printer come in several groups.
    const QHash<QString, QString> groups = groupsOfPPD(PrintSystem::value("FENDREL_OP_PPD"));
    ASSERT_FALSE(groups.isEmpty());
    QSet<QString> headings;
    for (QLabel *label : features->findChildren<QLabel *>())
        if (label->objectName().startsWith(QLatin1String("group:")))
            headings.insert(label->objectName().mid(6));
    const QList<QComboBox *> popUps = features->findChildren<QComboBox *>();
    EXPECT_GT(popUps.size(), 5);
    QSet<QString> used;
    for (QComboBox *popUp : popUps) {
        const QString group = groups.value(popUp->objectName());
        EXPECT_TRUE(headings.contains(group)) << popUp->objectName().toStdString() << " without heading";
        used.insert(group);
    }
    EXPECT_GE(used.size(), 2);
    EXPECT_EQ(headings, used);
}

TEST(BuiltInPanes, APPDQueueShowsItsOptionGroupsWithNoPreferenceSet)
{
    expectTheOpenPrintingQueuesGroups();
}

TEST(BuiltInPanes, AnOrdinaryUserSeesThemToo)
{
    if (qEnvironmentVariableIsSet("FENDREL_TEST_AS_USER")) {
        expectTheOpenPrintingQueuesGroups(); // the run as the user
        return;
    }
    if (geteuid() != 0) {
        expectTheOpenPrintingQueuesGroups();
        return;
    }
    // The user's own home and settings; the build tree and the scheduler's socket it only reads.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char *sub : {"", "/config", "/data", "/cache", "/runtime"}) {
        const QByteArray path = QFile::encodeName(home.path() + QLatin1String(sub));
        ::mkdir(path.constData(), 0700);
        ASSERT_EQ(::chown(path.constData(), kNobody, kNobody), 0);
    }
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("FENDREL_TEST_AS_USER", "1", 1);
        setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
        setenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data").constData(), 1);
        setenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache").constData(), 1);
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + "/runtime").constData(), 1);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        const char *args[] = {self.constData(), "--gtest_filter=BuiltInPanes.AnOrdinaryUserSeesThemToo", nullptr};
        execv(self.constData(), const_cast<char **>(args));
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as nobody failed (3: no setuid, 4: no exec)";
}

} // namespace
