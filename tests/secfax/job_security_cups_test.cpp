// The job security panes over the private scheduler and PIN printers of their own: which pane
// and rows each printer's levels give, typing account IDs and PINs as a user does with the
// alerts they raise, and the job each print sends, read back at the printer. The remembered PIN
// lives in a real Secret Service of the test's own.
#include "secfax_support.h"

#include "panel/JWPrinterOptionsSectionController.h"
#include "panes/JWJobAccountIDViewController.h"
#include "panes/JWJobPINFormatter.h"
#include "panes/JWJobPinViewController.h"
#include "panes/JWOptionalJobSecurityController.h"
#include "panes/JWRequiredJobSecurityController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXBeep.h"
#include "platform/hx/HXSecureStore.h"
#include "platform/hx/HXStackView.h"
#include "platform/printing/JWPreferences.h"

#include <QLineEdit>
#include <QTest>

using fendrel::test::PrintSystem;
using Role = JWPrintPanelController::Role;

namespace {

class JobSecurityCupsTest : public secfax::SecretServiceSuite {
protected:
    void SetUp() override
    {
        secfax::forgetRemembered(kJWPrintingSavedJobPINKey);
        secfax::forgetRemembered(kJWPrintingSavedJobAccountIDPref);
        RXBSetPrintingPref(kJWPrintingSavedJobAccountIDPref, QVariant());
        RXBSetPrintingPref(kJWPrintingSavedJobPINKey, QVariant());
        HXResetBeepCount();
    }
    void open(const char *queue, const QString &applicationAccountID = {})
    {
        info = HXPrintInfo::create();
        if (!applicationAccountID.isEmpty())
            info->setJobAccountID(applicationAccountID);
        panel = fendrel::test::openPanelOn(info, QString::fromLatin1(queue));
        ASSERT_TRUE(panel && panel->panelWindow()) << queue;
        panel->panelWindow()->show();
        QApplication::setActiveWindow(panel->panelWindow());
        fendrel::test::processEventsFor(20);
        auto *section = qobject_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
        ASSERT_NE(section, nullptr);
        required = qobject_cast<JWRequiredJobSecurityController *>(section->requiredJobSecurityController());
        optional = qobject_cast<JWOptionalJobSecurityController *>(panel->pane(Role::OptionalJobSecurity));
        ASSERT_NE(required, nullptr);
        ASSERT_NE(optional, nullptr);
        optional->showExpandedPrintOption(true);
    }
    static bool shown(HXStackView *stack, QWidget *view)
    {
        return stack && view && stack->visibilityPriority(view) == HXStackView::VisibilityPriorityMustHold;
    }
    bool optionalPaneShown() const
    {
        return panel->moreOptionsStackView()->visibilityPriority(optional->view()) == HXStackView::VisibilityPriorityMustHold;
    }
    // Types into a field as the user does, then leaves it (Return ends the editing).
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    static void typeAndReturn(QLineEdit *field, const QString &text)
    {
        type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // What one print sent, read back on both sides of the scheduler.
    struct Sent {
        QMap<QString, QString> job;     // the job the printer processed (its Job Template attributes)
        QMap<QString, QString> request; // the printer's record of the request that made the job
        QMap<QString, QString> queued;  // what the scheduler took in for the job
    };
    // Print, then send the job as the application does, to the printer whose environment keys
    // start with `printer` (FENDREL_SEC_OPTIONAL, ...).
    Sent printAndReceive(const QByteArray &printer)
    {
        const QByteArray receivedKey = printer + "_RECEIVED";
        const QStringList before = secfax::receivedJobs(receivedKey.constData());
        panel->printButtonClicked(panel->printButton());
        fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
        EXPECT_EQ(panel->dismissalCode(), 1);
        const auto result = secfax::deliver(info, secfax::writeDocument(tmp));
        EXPECT_EQ(result.status, kJWNoErr) << qPrintable(result.message);
        Sent sent;
        sent.queued = secfax::schedulerJobAttributes(result.jobID);
        sent.job = secfax::nextReceivedJob(receivedKey.constData(), before);
        sent.request = secfax::printerJobRequest((printer + "_REQUESTS").constData(), sent.job.value("IPP_JOB_ID"));
        EXPECT_FALSE(sent.request.isEmpty()) << "the printer logged the request of the job";
        return sent;
    }

    QTemporaryDir tmp;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
    JWRequiredJobSecurityController *required = nullptr;
    JWOptionalJobSecurityController *optional = nullptr;
};

TEST_F(JobSecurityCupsTest, EachPrintersLevelsGiveTheirPaneRowsAndWarning)
{
    struct Case {
        const char *queue;
        bool requiredShown;
        const char *warning;
        bool requiredAccount, requiredPIN, optionalShown, optionalAccount, optionalPIN;
    };
    const Case cases[] = {
        {"fendrel_sec_optional", false, nullptr, false, false, true, true, true},
        {"fendrel_sec_mandatory", true, "This printer requires an account ID to print.", true, false, true, false, true},
        {"fendrel_sec_pin", true, "This printer requires a PIN to print.", false, true, true, true, false},
        {"fendrel_mono", false, nullptr, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queue);
        open(c.queue);
        EXPECT_EQ(required->shouldBeShown(), c.requiredShown);
        if (c.warning)
            EXPECT_EQ(required->warningLabel()->text(), c.warning);
        HXStackView *rs = required->requiredJobSecurityStackView();
        EXPECT_EQ(shown(rs, required->jobAccountIDViewController()->view()), c.requiredAccount);
        EXPECT_EQ(shown(rs, required->jobPINViewController()->view()), c.requiredPIN);
        // No line under the last row shown.
        EXPECT_FALSE(shown(rs, required->jobPINViewController()->separatorLineView()));
        EXPECT_EQ(optionalPaneShown(), c.optionalShown);
        HXStackView *os = optional->optionalJobSecurityStackView();
        EXPECT_EQ(shown(os, optional->jobAccountIDViewController()->view()), c.optionalAccount);
        EXPECT_EQ(shown(os, optional->jobPINViewController()->view()), c.optionalPIN);
        if (c.optionalShown)
            EXPECT_EQ(optional->summaryTextField()->text(), "None");
    }
}

TEST_F(JobSecurityCupsTest, OptionalPINAndAccountIDTypedReachThePrinterOnlyWhileSwitchedOn)
{
    open("fendrel_sec_optional");
    HXScriptedAlertResponder alerts;
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    JWJobAccountIDViewController *accountRow = optional->jobAccountIDViewController();
    ASSERT_EQ(pinRow->jobPINLength(), 4u);
    QLineEdit *pin = pinRow->jobPINTextField();
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_TRUE(pin->text().isEmpty());

    // Switching the PIN on with nothing remembered makes up a PIN of four digits.
    pinRow->useJobPINSwitch()->click();
    EXPECT_TRUE(pin->isEnabled());
    EXPECT_TRUE(pin->hasFocus());
    const QString made = info->jobPIN();
    ASSERT_EQ(made.size(), 4);
    EXPECT_TRUE(made.toInt() >= 0 && made == pin->text());
    EXPECT_EQ(optional->summaryTextField()->text(), QStringLiteral("PIN: ••••"));

    // Letters and a fifth digit are refused with a beep; a short PIN is refused at the end of
    // editing with the length alert, and the field gets the PIN back.
    type(pin, QStringLiteral("12a"));
    EXPECT_EQ(pin->text(), "12");
    EXPECT_GE(HXBeepCount(), 1);
    QTest::keyClicks(pin, QStringLiteral("345"));
    EXPECT_EQ(pin->text(), "1234");
    type(pin, QStringLiteral("98"));
    QTest::keyClick(pin, Qt::Key_Return);
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "The value in the \"PIN\" field is invalid. A PIN must be 4 digits.");
    EXPECT_EQ(info->jobPIN(), made);
    EXPECT_EQ(pin->text(), made);
    typeAndReturn(pin, QStringLiteral("4821"));
    EXPECT_EQ(info->jobPIN(), "4821");

    // The account ID: switched on, typed, committed and remembered.
    accountRow->useAccountIDSwitch()->click();
    typeAndReturn(accountRow->accountIDTextField(), QStringLiteral("dept-42"));
    EXPECT_EQ(info->jobAccountID(), "dept-42");
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobAccountIDPref, "fendrel_sec_optional"),
                                         QStringLiteral("dept-42")));
    EXPECT_FALSE(RXBCopyPrintingPref(kJWPrintingSavedJobAccountIDPref).isValid()) << "not in the plain preferences";
    EXPECT_EQ(optional->summaryTextField()->text(), QStringLiteral("Account ID: dept-42 • PIN: ••••"));

    const Sent sent = printAndReceive("FENDREL_SEC_OPTIONAL");
    EXPECT_EQ(sent.job.value("IPP_JOB_ACCOUNT_ID"), "dept-42");
    EXPECT_EQ(sent.request.value("job-account-id"), "dept-42");
    // The PIN reaches the printer as the operation attribute that releases the job there.
    EXPECT_EQ(sent.request.value("job-password"), "4821");
    EXPECT_EQ(sent.request.value("job-password-encryption"), "none");
    EXPECT_EQ(sent.queued.value("job-password"), "4821");

    // A new panel: the account ID waits in its disabled field, the switches are off, and a job
    // sent so carries neither.
    open("fendrel_sec_optional");
    accountRow = optional->jobAccountIDViewController();
    EXPECT_FALSE(accountRow->useAccountIDSwitch()->isChecked());
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return accountRow->accountIDTextField()->text() == u"dept-42"; }, 30000))
        << qPrintable(accountRow->accountIDTextField()->text());
    EXPECT_FALSE(accountRow->accountIDTextField()->isEnabled());
    const Sent plain = printAndReceive("FENDREL_SEC_OPTIONAL");
    EXPECT_FALSE(plain.job.contains("IPP_JOB_ACCOUNT_ID"));
    EXPECT_FALSE(plain.request.contains("job-password"));
    EXPECT_FALSE(plain.request.contains("job-account-id"));
    EXPECT_FALSE(plain.queued.contains("job-password"));
    EXPECT_FALSE(plain.queued.contains("job-account-id"));
}

TEST_F(JobSecurityCupsTest, RequiredAccountIDIsAskedForBeforeThePrintGoes)
{
    open("fendrel_sec_mandatory");
    HXScriptedAlertResponder alerts;
    JWJobAccountIDViewController *accountRow = required->jobAccountIDViewController();
    EXPECT_EQ(accountRow->useAccountIDSwitch(), nullptr);
    EXPECT_TRUE(accountRow->accountIDTextField()->isEnabled());

    panel->printButtonClicked(panel->printButton());
    alerts.flush();
    EXPECT_EQ(panel->dismissalCode(), -1) << "the panel stays open";
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText,
              "The value in the \"Account ID\" field is invalid. An Account ID must be entered.");

    type(accountRow->accountIDTextField(), QStringLiteral("CC-7"));
    const Sent sent = printAndReceive("FENDREL_SEC_MANDATORY");
    EXPECT_EQ(sent.job.value("IPP_JOB_ACCOUNT_ID"), "CC-7");
    EXPECT_FALSE(sent.request.contains("job-password")) << "the optional PIN was left off";
    EXPECT_FALSE(sent.queued.contains("job-password"));
}

TEST_F(JobSecurityCupsTest, AnOptionalAccountIDLeftOffIsNotSentWithARequiredPIN)
{
    // The remembered account ID (here one an older panel left in the preferences, which moves
    // into the secure store) fills the required pane's hidden account row too; only the optional
    // pane's switch may send it.
    RXBSetPrintingPref(kJWPrintingSavedJobAccountIDPref, QStringLiteral("remembered-acct"));
    open("fendrel_sec_pin");
    HXScriptedAlertResponder alerts;
    QLineEdit *pin = required->jobPINViewController()->jobPINTextField();
    EXPECT_EQ(pin->text().size(), 4) << "a PIN made up for the required field";
    type(pin, QStringLiteral("2468"));
    const Sent sent = printAndReceive("FENDREL_SEC_PIN");
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_EQ(sent.request.value("job-password"), "2468");
    EXPECT_EQ(sent.queued.value("job-password"), "2468");
    EXPECT_FALSE(sent.job.contains("IPP_JOB_ACCOUNT_ID"));
    EXPECT_FALSE(sent.request.contains("job-account-id"));
    EXPECT_FALSE(sent.queued.contains("job-account-id"));
    EXPECT_TRUE(fendrel::test::processEventsUntil([] { return !RXBCopyPrintingPref(kJWPrintingSavedJobAccountIDPref).isValid(); }, 30000));
    EXPECT_EQ(secfax::rememberedJobSecret(kJWPrintingSavedJobAccountIDPref), "remembered-acct");
}

TEST_F(JobSecurityCupsTest, ThePINIsRememberedInTheSecureStoreAndAnOldPreferenceMovesThere)
{
    open("fendrel_sec_optional");
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    pinRow->useJobPINSwitch()->click();
    typeAndReturn(pinRow->jobPINTextField(), QStringLiteral("5150"));
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobPINKey, "fendrel_sec_optional"),
                                         QStringLiteral("5150")));
    EXPECT_FALSE(RXBCopyPrintingPref(kJWPrintingSavedJobPINKey).isValid());
    EXPECT_TRUE(pinRow->pinNotRememberedLabel()->isHidden());

    // A new panel: switched on, the row takes the remembered PIN (in place of the one it made up
    // should the switch come before the store's answer).
    open("fendrel_sec_optional");
    optional->jobPINViewController()->useJobPINSwitch()->click();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return info->jobPIN() == u"5150"; }, 30000)) << qPrintable(info->jobPIN());
    EXPECT_EQ(optional->jobPINViewController()->jobPINTextField()->text(), "5150");

    // A PIN an older panel kept in the plain preferences.
    HXSecureStore::removeSecret(kJWPrintingSavedJobPINKey);
    RXBSetPrintingPref(kJWPrintingSavedJobPINKey, QStringLiteral("7007"));
    EXPECT_EQ(secfax::rememberedJobSecret(kJWPrintingSavedJobPINKey), "7007");
    EXPECT_TRUE(secfax::storeComesToHold(kJWPrintingSavedJobPINKey, QStringLiteral("7007")));
    EXPECT_TRUE(fendrel::test::processEventsUntil([] { return !RXBCopyPrintingPref(kJWPrintingSavedJobPINKey).isValid(); }, 30000))
        << "the preference is gone";
}

TEST_F(JobSecurityCupsTest, WithoutASecretServiceThePINIsNotRememberedAndTheUserIsTold)
{
    open("fendrel_sec_optional");
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    pinRow->useJobPINSwitch()->click();
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    typeAndReturn(pinRow->jobPINTextField(), QStringLiteral("3141"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    EXPECT_EQ(info->jobPIN(), "3141") << "the job keeps its PIN";
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !pinRow->pinNotRememberedLabel()->isHidden(); }, 30000));
    EXPECT_TRUE(pinRow->pinNotRememberedLabel()->text().contains("nothing is lost"));
    EXPECT_EQ(HXSecureStore::copySecret(kJWPrintingSavedJobPINKey, nullptr), HXSecureStore::Status::NotFound);
    EXPECT_FALSE(RXBCopyPrintingPref(kJWPrintingSavedJobPINKey).isValid());
}

TEST_F(JobSecurityCupsTest, ThePINSwitchAndPrintCheckFollowAPINTakenAway)
{
    open("fendrel_sec_optional");
    HXScriptedAlertResponder alerts;
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    pinRow->useJobPINSwitch()->click();
    ASSERT_FALSE(info->jobPIN().isEmpty());
    // As a preset that replaces the settings, or Cancel of a sheet, takes the PIN off.
    info->setJobPIN(QString());
    EXPECT_FALSE(pinRow->useJobPINSwitch()->isChecked());
    EXPECT_FALSE(pinRow->jobPINTextField()->isEnabled());
    EXPECT_TRUE(optional->shouldAllowPrint());
    alerts.flush();
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_EQ(optional->summaryTextField()->text(), "None");
}

// What the user typed is remembered for the printer it was typed for: a printer that requires an
// account ID or a PIN is not offered another printer's, after a switch in the same panel nor in a
// new one, and an older panel's single entry (one for every printer) is offered to none.
TEST_F(JobSecurityCupsTest, RememberedAccountIDAndPINAreOfferedOnlyToTheirOwnPrinter)
{
    ASSERT_EQ(HXSecureStore::setSecret(kJWPrintingSavedJobAccountIDPref, QStringLiteral("OLD-1"), QStringLiteral("Fendrel test")),
              HXSecureStore::Status::Ok);
    open("fendrel_sec_optional");
    HXScriptedAlertResponder alerts;
    JWJobAccountIDViewController *accountRow = optional->jobAccountIDViewController();
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !accountRow->isReadingRememberedAccountID(); }, 30000));
    EXPECT_EQ(accountRow->accountIDTextField()->text(), "") << "the older single entry is offered";
    accountRow->useAccountIDSwitch()->click();
    typeAndReturn(accountRow->accountIDTextField(), QStringLiteral("ACCT-42"));
    pinRow->useJobPINSwitch()->click();
    typeAndReturn(pinRow->jobPINTextField(), QStringLiteral("4821"));
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobAccountIDPref, "fendrel_sec_optional"),
                                         QStringLiteral("ACCT-42")));
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobPINKey, "fendrel_sec_optional"),
                                         QStringLiteral("4821")));

    // The same panel, switched to the printer that requires an account ID: its field is empty,
    // and Print asks for one.
    ASSERT_TRUE(secfax::choosePrinter(*panel, info, QStringLiteral("fendrel_sec_mandatory")));
    accountRow = required->jobAccountIDViewController();
    fendrel::test::processEventsFor(300); // the store's answer for the new printer
    EXPECT_EQ(accountRow->accountIDTextField()->text(), "");
    panel->printButtonClicked(panel->printButton());
    alerts.flush();
    EXPECT_EQ(panel->dismissalCode(), -1) << "printed with " << qPrintable(info->jobAccountID());
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "The value in the \"Account ID\" field is invalid. An Account ID must be entered.");
    type(accountRow->accountIDTextField(), QStringLiteral("CC-7"));
    const Sent mandatory = printAndReceive("FENDREL_SEC_MANDATORY");
    EXPECT_EQ(mandatory.job.value("IPP_JOB_ACCOUNT_ID"), "CC-7");
    EXPECT_EQ(mandatory.queued.value("job-account-id"), "CC-7");
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobAccountIDPref, "fendrel_sec_mandatory"),
                                         QStringLiteral("CC-7")));

    // A new panel on the printer that requires a 4-digit PIN: the one typed for the optional
    // printer (also four digits) is not offered; the job goes with the PIN the row shows.
    open("fendrel_sec_pin");
    pinRow = required->jobPINViewController();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !pinRow->isReadingRememberedPIN(); }, 30000));
    const QString shownPIN = pinRow->jobPINTextField()->text();
    EXPECT_EQ(shownPIN.size(), 4);
    EXPECT_NE(shownPIN, "4821");
    const Sent pinJob = printAndReceive("FENDREL_SEC_PIN");
    EXPECT_EQ(pinJob.request.value("job-password"), shownPIN);
    EXPECT_FALSE(pinJob.queued.contains("job-account-id"));

    // Each printer gets its own back: a new panel on each shows what was typed for it.
    open("fendrel_sec_optional");
    accountRow = optional->jobAccountIDViewController();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return accountRow->accountIDTextField()->text() == u"ACCT-42"; }, 30000))
        << qPrintable(accountRow->accountIDTextField()->text());
    open("fendrel_sec_mandatory");
    accountRow = required->jobAccountIDViewController();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return accountRow->accountIDTextField()->text() == u"CC-7"; }, 30000))
        << qPrintable(accountRow->accountIDTextField()->text());
    EXPECT_EQ(secfax::storedSecret(kJWPrintingSavedJobAccountIDPref), "OLD-1") << "the older entry is left as it was";
}

// An account ID the application put into the print info shows in its row with the switch on, and
// is billed; one typed for a printer, and its PIN, go to no other printer the user switches to.
TEST_F(JobSecurityCupsTest, AccountIDAndPINGoOnlyToTheirPrinterAndWhileShownOn)
{
    open("fendrel_sec_optional", QStringLiteral("APP-7"));
    JWJobAccountIDViewController *accountRow = optional->jobAccountIDViewController();
    EXPECT_TRUE(accountRow->useAccountIDSwitch()->isChecked());
    EXPECT_TRUE(accountRow->accountIDTextField()->isEnabled());
    EXPECT_EQ(accountRow->accountIDTextField()->text(), "APP-7");
    EXPECT_EQ(optional->summaryTextField()->text(), QStringLiteral("Account ID: APP-7"));
    const Sent billed = printAndReceive("FENDREL_SEC_OPTIONAL");
    EXPECT_EQ(billed.job.value("IPP_JOB_ACCOUNT_ID"), "APP-7");

    open("fendrel_sec_optional");
    HXScriptedAlertResponder alerts;
    accountRow = optional->jobAccountIDViewController();
    JWJobPinViewController *pinRow = optional->jobPINViewController();
    if (!accountRow->useAccountIDSwitch()->isChecked())
        accountRow->useAccountIDSwitch()->click();
    typeAndReturn(accountRow->accountIDTextField(), QStringLiteral("ACCT-42"));
    pinRow->useJobPINSwitch()->click();
    typeAndReturn(pinRow->jobPINTextField(), QStringLiteral("4821"));
    ASSERT_EQ(info->jobAccountID(), "ACCT-42");
    ASSERT_EQ(info->jobPIN(), "4821");

    // The driverless printer takes an optional account ID and an optional 8-digit PIN.
    JWPrinter other = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_ipp"));
    ASSERT_NE(other, nullptr);
    info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(other, info));
    JWRelease(other);
    fendrel::test::processEventsFor(50);
    accountRow = optional->jobAccountIDViewController();
    pinRow = optional->jobPINViewController();
    EXPECT_TRUE(info->jobAccountID().isEmpty());
    EXPECT_TRUE(info->jobPIN().isEmpty());
    EXPECT_FALSE(accountRow->useAccountIDSwitch()->isChecked());
    EXPECT_FALSE(accountRow->accountIDTextField()->isEnabled());
    EXPECT_FALSE(pinRow->useJobPINSwitch()->isChecked());
    fendrel::test::processEventsFor(300); // the store's answer for the new printer
    EXPECT_EQ(accountRow->accountIDTextField()->text(), "") << "the ID typed for the first printer waits in the field";
    // The 4-digit PIN remembered from the first printer is not offered for this one.
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobPINKey, "fendrel_sec_optional"),
                                         QStringLiteral("4821")));
    pinRow->useJobPINSwitch()->click();
    EXPECT_EQ(pinRow->jobPINTextField()->text().size(), 8) << qPrintable(pinRow->jobPINTextField()->text());
    EXPECT_EQ(info->jobPIN().size(), 8);
    pinRow->useJobPINSwitch()->click();
    EXPECT_TRUE(info->jobPIN().isEmpty());

    panel->printButtonClicked(panel->printButton());
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
    ASSERT_EQ(panel->dismissalCode(), 1);
    const auto result = secfax::deliver(info, secfax::writeDocument(tmp));
    ASSERT_EQ(result.status, kJWNoErr) << qPrintable(result.message);
    const auto queued = secfax::schedulerJobAttributes(result.jobID);
    EXPECT_FALSE(queued.isEmpty());
    EXPECT_FALSE(queued.contains("job-account-id")) << qPrintable(queued.value("job-account-id"));
    EXPECT_FALSE(queued.contains("job-password"));
    PrintSystem::clearUserOptions();
}

} // namespace
