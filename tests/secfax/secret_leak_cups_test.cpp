// A marker PIN and account ID typed into the panel, a preset saved, the diagnostics dumped and a
// print sent with every log category on: the markers reach the job and nothing else (no log
// line, no preference or preset record, no diagnostic).
#include "secfax_support.h"

#include "panel/JWPrinterOptionsSectionController.h"
#include "panes/JWJobAccountIDViewController.h"
#include "panes/JWJobPinViewController.h"
#include "panes/JWOptionalJobSecurityController.h"
#include "panes/JWRequiredJobSecurityController.h"

#include "model/JWPresetObject.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXSecureStore.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWStore.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutex>
#include <QTest>

using fendrel::test::PrintSystem;
using Role = JWPrintPanelController::Role;

namespace {

const QString kMarkerAccount = QStringLiteral("MARKER-ACCT-9Q7Z");
const QString kMarkerPIN = QStringLiteral("864209"); // the printer takes PINs of six digits

// Every log category on, as QT_LOGGING_RULES="*.debug=true" does, before the application exists.
struct AllLogging {
    AllLogging() { qputenv("QT_LOGGING_RULES", "*.debug=true"); }
} allLogging;

QMutex logMutex;
QStringList logLines;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logLines << QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ") + message;
}

// Files under folder whose text holds one of the markers.
QStringList filesHoldingMarkers(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        if (data.contains(kMarkerAccount.toUtf8()) || data.contains(kMarkerPIN.toUtf8()))
            found << path;
    }
    return found;
}

TEST(SecretLeakCupsTest, TheMarkersReachTheJobAndNothingElse)
{
    secfax::PrivateSecretService keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_TRUE(PrintSystem::use());
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);
    ASSERT_TRUE(QLoggingCategory("fendrel.panel").isDebugEnabled()) << "every category is on";
    secfax::forgetRemembered(kJWPrintingSavedJobPINKey);
    secfax::forgetRemembered(kJWPrintingSavedJobAccountIDPref);
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    HXScriptedAlertResponder alerts;
    qInstallMessageHandler(collect);

    auto info = HXPrintInfo::create();
    auto panel = fendrel::test::openPanelOn(info, QStringLiteral("fendrel_sec_mandatory"));
    ASSERT_TRUE(panel && panel->panelWindow());
    panel->panelWindow()->show();
    QApplication::setActiveWindow(panel->panelWindow());
    auto *section = qobject_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
    auto *required = qobject_cast<JWRequiredJobSecurityController *>(section->requiredJobSecurityController());
    auto *optional = qobject_cast<JWOptionalJobSecurityController *>(panel->pane(Role::OptionalJobSecurity));
    ASSERT_TRUE(required && optional);

    QLineEdit *account = required->jobAccountIDViewController()->accountIDTextField();
    account->setFocus();
    QTest::keyClicks(account, kMarkerAccount);
    QTest::keyClick(account, Qt::Key_Return);
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    pinRow->useJobPINSwitch()->click();
    QLineEdit *pin = pinRow->jobPINTextField();
    pin->selectAll();
    QTest::keyClick(pin, Qt::Key_Backspace);
    QTest::keyClicks(pin, kMarkerPIN);
    QTest::keyClick(pin, Qt::Key_Return);
    ASSERT_EQ(info->jobAccountID(), kMarkerAccount);
    ASSERT_EQ(info->jobPIN(), kMarkerPIN);

    // A preset of these settings, the print info's diagnostics, the panel's summaries.
    auto preset = JWPresetObject::initWithPrintInfo(info, QStringLiteral("Leak check"), kJWPresetTypeCustomGlobal,
                                                    kJWPresetBehaviorReplace, false);
    ASSERT_NE(preset, nullptr);
    info->JWLogPrintSettings();
    info->JWLogHXPrintInfoDeltas(*info);
    HXPrintInfo::JWLogGetPrintInfoValue(*info, QStringLiteral("job-password"));
    info->JWLogGetPrintSettingsValue(QStringLiteral("job-password"));
    info->JWLogGetPrintSettingsValue(QStringLiteral("job-account-id"));
    const QString summary = optional->summaryForOptions() + required->jobAccountIDViewController()->summary();

    const QStringList before = secfax::receivedJobs("FENDREL_SEC_MANDATORY_RECEIVED");
    const QString queueID = JWPrinterGetID(info->currentPrinter()->jwPrinter());
    panel->printButtonClicked(panel->printButton());
    // The queue's state is asked off the main thread before the panel ends.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000));
    ASSERT_EQ(panel->dismissalCode(), 1);
    QTemporaryDir tmp;
    const auto result = secfax::deliver(info, secfax::writeDocument(tmp));
    ASSERT_EQ(result.status, kJWNoErr) << qPrintable(result.message);
    const auto queued = secfax::schedulerJobAttributes(result.jobID);
    const auto received = secfax::nextReceivedJob("FENDREL_SEC_MANDATORY_RECEIVED", before);
    const auto request = secfax::printerJobRequest("FENDREL_SEC_MANDATORY_REQUESTS", received.value("IPP_JOB_ID"));
    panel.reset();
    fendrel::test::processEventsFor(100);
    qInstallMessageHandler(nullptr);

    // The job that reached the printer carries both.
    EXPECT_EQ(received.value("IPP_JOB_ACCOUNT_ID"), kMarkerAccount);
    EXPECT_EQ(request.value("job-account-id"), kMarkerAccount);
    EXPECT_EQ(request.value("job-password"), kMarkerPIN);
    EXPECT_EQ(queued.value("job-password"), kMarkerPIN);

    // Nothing else does.
    {
        QMutexLocker lock(&logMutex);
        EXPECT_GT(logLines.size(), 20) << "the debug categories were heard";
        for (const QString &line : std::as_const(logLines)) {
            EXPECT_FALSE(line.contains(kMarkerAccount)) << qPrintable(line);
            EXPECT_FALSE(line.contains(kMarkerPIN)) << qPrintable(line);
        }
    }
    EXPECT_FALSE(summary.contains(kMarkerPIN)) << qPrintable(summary);
    // The settings handed back to the application keep the PIN (its header says so); the
    // panel's own stores, the last-used settings the Print just wrote among them, do not.
    EXPECT_EQ(info->jobPIN(), kMarkerPIN);
    const QString lastUsedKey = QStringLiteral("com.zelto.print.v2.lastUsedSettingsPref");
    QVariantMap lastUsed;
    fendrel::test::processEventsUntil([&] {
        JWStore::flush();
        lastUsed = RXBCopyPresetPrintingPrefForPrinterID(queueID, lastUsedKey).toMap();
        return !lastUsed.isEmpty();
    }, 5000);
    EXPECT_FALSE(lastUsed.isEmpty()) << "the Print stored the last-used settings";
    EXPECT_FALSE(lastUsed.contains(QStringLiteral("job-password")));
    EXPECT_FALSE(preset->loadPresetPrintSettingsDict().value_or(QVariantMap()).contains(QStringLiteral("job-password")));
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        EXPECT_EQ(filesHoldingMarkers(qEnvironmentVariable(folder)), QStringList()) << folder;
    secfax::forgetRemembered(kJWPrintingSavedJobPINKey);
    secfax::forgetRemembered(kJWPrintingSavedJobAccountIDPref);
    preset->removeFromPrefs();
}

} // namespace
