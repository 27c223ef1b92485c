// Shared by the preset and custom paper tests: a fixture with preference stores of its own and
// every sheet opened for real (so that the test drives its widgets), and the job an application
// sends after the panel, with the print info's settings.
#pragma once

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPreferences.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace presets_test {

class SheetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(fendrel::test::PrintSystem::use());
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
    }
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", stores.path().toUtf8());
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
        HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    }
    void TearDown() override { HXSheetPresenter::setResponder({}); }

    QTemporaryDir stores;
};

// Submits a one-page document to the queue with the print info's settings; the job's ID, 0 when
// the scheduler refused it (the failure is reported).
inline int printWithSettingsOf(const QString &queue, const std::shared_ptr<HXPrintInfo> &info)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("page"));
    }
    int jobID = 0;
    QString error;
    const JWStatus status = JWJobSubmit(queue, pdf, QStringLiteral("application/pdf"),
                                        HXPrintInfo::jwPrintSettingsAsDict(info->JWPrintSettings()), &jobID, {}, &error);
    EXPECT_EQ(status, kJWNoErr) << qPrintable(error);
    return status == kJWNoErr ? jobID : 0;
}

// A disk that refuses: the test named by filter runs again in a process of its own, in a mount
// namespace it makes (unshare), where that test mounts a small tmpfs and fills it. The child
// finds the folder in kFullDiskVariable. Answers the child's output; *skipped tells why the
// machine does not allow it (no unshare, no permission to mount).
constexpr const char *kFullDiskVariable = "FENDREL_FULL_DISK_DIR";

inline QString runWithFullDisk(const QString &filter, const QString &folder, QString *skipped)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFullDiskVariable), folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                            QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(10000)) {
        *skipped = QStringLiteral("unshare cannot be started");
        return {};
    }
    EXPECT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromUtf8(child.readAll());
    if (out.contains(QStringLiteral("unshare failed")) || out.contains(QStringLiteral("unshare: ")))
        *skipped = QStringLiteral("no mount namespace here: ") + out.trimmed();
    else if (out.contains(QStringLiteral("FULL-DISK-SKIP")))
        *skipped = out.mid(out.indexOf(QStringLiteral("FULL-DISK-SKIP"))).section(QLatin1Char('\n'), 0, 0);
    else
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
    return out;
}

// In the parent: runs the current test in the child (above); its result is the child's, and it
// is skipped when the machine does not allow it.
inline void runCurrentTestWithFullDisk()
{
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
    QTemporaryDir mountPoint;
    QString skipped;
    const QString out = runWithFullDisk(filter, mountPoint.path(), &skipped);
    if (!skipped.isEmpty())
        GTEST_SKIP() << qPrintable(skipped);
    EXPECT_TRUE(out.contains(QStringLiteral("FULL-DISK-DONE"))) << qPrintable(out);
}

// In the child: mounts a tmpfs of 64 KiB on the folder, makes the store folder and gives it to
// the stores (XDG_CONFIG_HOME). False (and a line for the parent) when mounting is not allowed.
inline bool mountSmallDisk(const QString &folder)
{
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
        printf("FULL-DISK-SKIP: a tmpfs cannot be mounted here (%s)\n", strerror(errno));
        return false;
    }
    QDir(folder).mkpath(QStringLiteral("fendrel"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    return true;
}

// Fills the disk of the folder to the last byte; the file that does it, to free the space.
inline QString fillDisk(const QString &folder)
{
    const QString filler = folder + QStringLiteral("/filler");
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    const QByteArray block(1024, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
    return filler;
}

} // namespace presets_test
