// A Secret Service that takes requests and answers none (the test's own keyring daemon, stopped)
// holds up neither the window nor the PIN row: the panel loads, the user types a PIN and the job
// takes it while the store's answers are still outstanding; when the store answers, the late
// answers leave what the user typed, the PIN is remembered, and an old preference moves into the
// store. Its own process: the store's bus connection is made once per process.
#include "secfax_support.h"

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

TEST(SecureStoreSilentCupsTest, TheWindowAndThePINRowWorkWhileTheSecretServiceDoesNotAnswer)
{
    secfax::PrivateSecretService keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_TRUE(PrintSystem::use());
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    // A PIN an earlier panel remembered, and an account ID an older panel left in the preferences.
    ASSERT_EQ(HXSecureStore::setSecret(kJWPrintingSavedJobPINKey, QStringLiteral("5150"), QStringLiteral("Fendrel test")),
              HXSecureStore::Status::Ok);
    HXSecureStore::removeSecret(kJWPrintingSavedJobAccountIDPref);
    RXBSetPrintingPref(kJWPrintingSavedJobAccountIDPref, QStringLiteral("old-acct"));

    keyring.pause();
    HXScriptedAlertResponder alerts;
    auto info = HXPrintInfo::create();
    auto panel = secfax::openPanel(info, QStringLiteral("fendrel_sec_pin"));
    ASSERT_TRUE(panel && panel->panelWindow());
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !panel->isChoosingInitialPrinter(); }, 15000));
    panel->panelWindow()->show();
    QApplication::setActiveWindow(panel->panelWindow());
    auto *section = qobject_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
    ASSERT_NE(section, nullptr);
    auto *required = qobject_cast<JWRequiredJobSecurityController *>(section->requiredJobSecurityController());
    auto *optional = qobject_cast<JWOptionalJobSecurityController *>(panel->pane(Role::OptionalJobSecurity));
    ASSERT_TRUE(required && optional);
    JWJobPinViewController *pinRow = required->jobPINViewController();
    JWJobAccountIDViewController *accountRow = optional->jobAccountIDViewController();

    // The window is up with the store's answers outstanding; the PIN row shows a PIN made up
    // meanwhile, and takes the one the user types.
    EXPECT_TRUE(pinRow->isReadingRememberedPIN()) << "the store answered although it was stopped";
    EXPECT_TRUE(accountRow->isReadingRememberedAccountID());
    QLineEdit *pin = pinRow->jobPINTextField();
    EXPECT_EQ(pin->text().size(), 4);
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
    keyring.resume();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !pinRow->isReadingRememberedPIN(); }, 30000));
    EXPECT_TRUE(secfax::storeComesToHold(kJWPrintingSavedJobPINKey, QStringLiteral("2468")));
    EXPECT_EQ(info->jobPIN(), "2468");
    EXPECT_EQ(pin->text(), "2468");
    EXPECT_TRUE(pinRow->pinNotRememberedLabel()->isHidden());
    // The account ID from the old preference arrives in its field and moves into the store.
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return accountRow->accountIDTextField()->text() == u"old-acct"; }, 30000));
    EXPECT_TRUE(secfax::storeComesToHold(kJWPrintingSavedJobAccountIDPref, QStringLiteral("old-acct")));
    EXPECT_TRUE(fendrel::test::processEventsUntil([] { return !RXBCopyPrintingPref(kJWPrintingSavedJobAccountIDPref).isValid(); }, 30000));

    panel.reset();
    HXSecureStore::removeSecret(kJWPrintingSavedJobPINKey);
    HXSecureStore::removeSecret(kJWPrintingSavedJobAccountIDPref);
}

} // namespace
