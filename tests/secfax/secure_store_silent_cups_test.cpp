// A Secret Service that takes requests and answers none (the test's own keyring daemon, stopped)
// holds up neither the window nor the PIN row: the panel loads, the user types a PIN (or prints
// with the one made up) while the store's answers are still outstanding; when the store answers,
// the late answers leave the PIN the user typed or saw, the typed PIN is remembered, and an old
// preference moves into the store. A process of its own: the store's bus connection is made once
// per process.
#include "secfax_support.h"
#include "support/PanelSetUp.h"

#include "panel/JWPrinterOptionsSectionController.h"
#include "panes/JWJobAccountIDViewController.h"
#include "panes/JWJobPinViewController.h"
#include "panes/JWOptionalJobSecurityController.h"
#include "panes/JWRequiredJobSecurityController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/printing/JWPreferences.h"

#include <QLineEdit>
#include <QTest>

using fendrel::test::PrintSystem;
using Role = JWPrintPanelController::Role;

namespace {

class SecureStoreSilentCupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        keyring.emplace();
        ASSERT_TRUE(keyring->start());
        ASSERT_TRUE(fendrel::test::usePrivatePrintingForPanels());
    }
    static void TearDownTestSuite() { keyring.reset(); }
    void SetUp() override
    {
        // A PIN an earlier panel remembered.
        ASSERT_EQ(HXSecureStore::setSecret(secfax::rememberedName(kJWPrintingSavedJobPINKey, "fendrel_sec_pin"),
                                           QStringLiteral("5150"), QStringLiteral("Fendrel test")),
                  HXSecureStore::Status::Ok);
        secfax::forgetRemembered(kJWPrintingSavedJobAccountIDPref);
    }
    void TearDown() override
    {
        keyring->resume();
        panel.reset();
        secfax::forgetRemembered(kJWPrintingSavedJobPINKey);
        secfax::forgetRemembered(kJWPrintingSavedJobAccountIDPref);
    }
    // The panel on the printer that requires a PIN, loaded while the keyring is stopped.
    void openWithTheStoreSilent()
    {
        keyring->pause();
        info = HXPrintInfo::create();
        panel = fendrel::test::openPanelOn(info, QStringLiteral("fendrel_sec_pin"));
        ASSERT_TRUE(panel);
        panel->panelWindow()->show();
        QApplication::setActiveWindow(panel->panelWindow());
        auto *section = qobject_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
        ASSERT_NE(section, nullptr);
        auto *required = qobject_cast<JWRequiredJobSecurityController *>(section->requiredJobSecurityController());
        auto *optional = qobject_cast<JWOptionalJobSecurityController *>(panel->pane(Role::OptionalJobSecurity));
        ASSERT_TRUE(required && optional);
        pinRow = required->jobPINViewController();
        accountRow = optional->jobAccountIDViewController();
        // The window is up with the store's answers outstanding; the PIN row shows a PIN made up
        // meanwhile.
        EXPECT_TRUE(pinRow->isReadingRememberedPIN()) << "the store answered although it was stopped";
        EXPECT_TRUE(accountRow->isReadingRememberedAccountID());
        EXPECT_EQ(pinRow->jobPINTextField()->text().size(), 4);
    }

    static inline std::optional<secfax::PrivateSecretService> keyring;
    HXScriptedAlertResponder alerts;
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
    JWJobPinViewController *pinRow = nullptr;
    JWJobAccountIDViewController *accountRow = nullptr;
};

TEST_F(SecureStoreSilentCupsTest, TheWindowAndThePINRowWorkWhileTheSecretServiceDoesNotAnswer)
{
    // An account ID an older panel left in the preferences.
    RXBSetPrintingPref(kJWPrintingSavedJobAccountIDPref, QStringLiteral("old-acct"));
    openWithTheStoreSilent();
    QLineEdit *pin = pinRow->jobPINTextField();
    pin->setFocus();
    pin->selectAll();
    QTest::keyClick(pin, Qt::Key_Backspace);
    QTest::keyClicks(pin, QStringLiteral("2468"));
    QTest::keyClick(pin, Qt::Key_Return);
    EXPECT_EQ(info->jobPIN(), "2468");
    alerts.flush();
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_TRUE(pinRow->pinNotRememberedLabel()->isHidden()) << "the write is still outstanding, not failed";
    EXPECT_TRUE(RXBCopyPrintingPref(kJWPrintingSavedJobAccountIDPref).isValid()) << "the old preference stays until the store holds it";
    EXPECT_TRUE(pinRow->isReadingRememberedPIN());

    // The store answers: the remembered 5150 comes too late to replace what the user typed, and
    // the typed PIN is what is remembered now.
    keyring->resume();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !pinRow->isReadingRememberedPIN(); }, 30000));
    EXPECT_TRUE(secfax::storeComesToHold(secfax::rememberedName(kJWPrintingSavedJobPINKey, "fendrel_sec_pin"), QStringLiteral("2468")));
    EXPECT_EQ(info->jobPIN(), "2468");
    EXPECT_EQ(pin->text(), "2468");
    EXPECT_TRUE(pinRow->pinNotRememberedLabel()->isHidden());
    // The account ID of the old preference, which named no printer, moves into the store and out
    // of the preferences, but is offered to no printer.
    EXPECT_TRUE(secfax::storeComesToHold(kJWPrintingSavedJobAccountIDPref, QStringLiteral("old-acct")));
    EXPECT_TRUE(fendrel::test::processEventsUntil([] { return !RXBCopyPrintingPref(kJWPrintingSavedJobAccountIDPref).isValid(); }, 30000));
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !accountRow->isReadingRememberedAccountID(); }, 30000));
    EXPECT_EQ(accountRow->accountIDTextField()->text(), "");
}

TEST_F(SecureStoreSilentCupsTest, AfterPrintALateRememberedPINLeavesThePINTheUserSaw)
{
    openWithTheStoreSilent();
    const QString shown = pinRow->jobPINTextField()->text();
    panel->printButtonClicked(panel->printButton());
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000));
    ASSERT_EQ(panel->dismissalCode(), 1);
    EXPECT_EQ(info->jobPIN(), shown);

    keyring->resume();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !pinRow->isReadingRememberedPIN(); }, 30000));
    EXPECT_EQ(info->jobPIN(), shown) << "the job goes with the PIN the user saw";
}

TEST_F(SecureStoreSilentCupsTest, AnAccountIDTypedMeanwhileOutlivesTheOldPreferenceMovingIntoTheStore)
{
    RXBSetPrintingPref(kJWPrintingSavedJobAccountIDPref, QStringLiteral("old-acct"));
    openWithTheStoreSilent();
    accountRow->useAccountIDSwitch()->click();
    QLineEdit *account = accountRow->accountIDTextField();
    account->setFocus();
    QTest::keyClicks(account, QStringLiteral("new-acct"));
    QTest::keyClick(account, Qt::Key_Return);
    EXPECT_EQ(info->jobAccountID(), "new-acct");

    keyring->resume();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !accountRow->isReadingRememberedAccountID(); }, 30000));
    EXPECT_TRUE(fendrel::test::processEventsUntil([] { return !RXBCopyPrintingPref(kJWPrintingSavedJobAccountIDPref).isValid(); }, 30000));
    EXPECT_EQ(secfax::storedSecret(secfax::rememberedName(kJWPrintingSavedJobAccountIDPref, "fendrel_sec_pin")), "new-acct")
        << "the last one the user set is remembered";
    EXPECT_EQ(account->text(), "new-acct");
}

} // namespace
