// The fax pane on the fax queue of the private scheduler: recipients typed, pasted and deleted in
// the token field with the invalid ones marked and alerted, the dialing prefix and cover page,
// the Print button's state, and a fax that reaches the queue with its recipients.
#include "secfax_support.h"

#include "panes/JWFaxCoverPageTextViewController.h"
#include "panes/JWFaxDialingPrefixViewController.h"
#include "panes/JWFaxInfoController.h"
#include "panes/JWFaxRecipientsViewController.h"
#include "panes/JWFaxUseCoverPageViewController.h"

#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXTokenField.h"
#include "platform/printing/JWPreferences.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using fendrel::test::PrintSystem;
using Role = JWPrintPanelController::Role;

namespace {

class FaxCupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(fendrel::test::usePrivatePrintingForPanels());
    }
    static void TearDownTestSuite() { PrintSystem::clearUserOptions(); }
    void SetUp() override
    {
        info = HXPrintInfo::create();
        panel = fendrel::test::openPanelOn(info, QStringLiteral("fendrel_fax"));
        ASSERT_TRUE(panel && panel->panelWindow());
        panel->panelWindow()->show();
        QApplication::setActiveWindow(panel->panelWindow());
        fendrel::test::processEventsFor(20);
        fax = qobject_cast<JWFaxInfoController *>(panel->pane(Role::Fax));
        ASSERT_NE(fax, nullptr);
        recipients = fax->recipientsViewController()->recipientsTokenField();
        ASSERT_NE(recipients, nullptr);
    }
    bool printEnabled() const { return panel->printButton()->isEnabled(); }
    // Types into the token field's text as the user does.
    void typeRecipients(const QString &text)
    {
        recipients->editor()->setFocus();
        QTest::keyClicks(recipients->editor(), text);
    }

    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
    JWFaxInfoController *fax = nullptr;
    HXTokenField *recipients = nullptr;
};

TEST(FaxNumbers, WhatAFaxModemDials)
{
    const std::pair<const char *, bool> cases[] = {
        {"+1 (555) 123-4567", true}, {"5551234ABCD", true}, {"9w555p12", true}, {"0.30,12", true},
        {"555a", false},             {"555/1", false},       {"#*#", false},      {"", false},
    };
    for (const auto &[number, valid] : cases)
        EXPECT_EQ(JWFaxRecipientsViewController::isValidFaxNumber(QString::fromUtf8(number)), valid) << number;
}

TEST_F(FaxCupsTest, RecipientsTypedDeletedAndAlertedDriveThePrintButton)
{
    HXScriptedAlertResponder alerts;
    EXPECT_TRUE(fax->disclosed());
    EXPECT_EQ(panel->printButton()->title(), "Fax");
    EXPECT_FALSE(printEnabled()) << "no recipient yet";
    EXPECT_TRUE(fax->summaryTextField()->isHidden()) << "hidden while open";
    EXPECT_EQ(fax->summaryForFaxOptions(), "No Recipients • No Cover Page");

    // A comma ends a token; the Print button follows every edit.
    typeRecipients(QStringLiteral("+1 (555) 123-4567,"));
    EXPECT_EQ(recipients->tokenTexts(), QStringList{"+1 (555) 123-4567"});
    EXPECT_TRUE(printEnabled());

    // An invalid number is marked and alerted at Return; the list is dropped and Print disabled.
    typeRecipients(QStringLiteral("555-0000w12, 12a4"));
    QTest::keyClick(recipients->editor(), Qt::Key_Return);
    alerts.flush();
    ASSERT_EQ(recipients->tokenCount(), 3);
    EXPECT_TRUE(recipients->isTokenMarkedInvalid(2));
    EXPECT_FALSE(recipients->isTokenMarkedInvalid(1));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "\"12a4\" is not a valid fax number.");
    EXPECT_EQ(alerts.last().informativeText, "Please enter a valid fax number.");
    EXPECT_TRUE(info->faxRecipientList().isEmpty());
    EXPECT_FALSE(printEnabled());
    EXPECT_FALSE(fax->shouldAllowPrint()) << "refused without a second alert";
    alerts.flush();
    EXPECT_EQ(alerts.count(), 1);

    // Backspace in the empty text deletes the last token; then the list is taken.
    recipients->editor()->setFocus();
    QTest::keyClick(recipients->editor(), Qt::Key_Backspace);
    EXPECT_EQ(recipients->tokenCount(), 2);
    QTest::keyClick(recipients->editor(), Qt::Key_Return);
    EXPECT_EQ(info->faxRecipientList(), (QVariantList{"+1 (555) 123-4567", "555-0000w12"}));
    EXPECT_EQ(info->faxToDisplayString(), "+1 (555) 123-4567, 555-0000w12");
    EXPECT_TRUE(printEnabled());
    EXPECT_EQ(fax->summaryForFaxOptions(), "Recipients:+1 (555) 123-4567, 555-0000w12 • No Cover Page");

    // A pasted list becomes one token per entry.
    recipients->setObjectValue({});
    recipients->editor()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("111; 222\n333"));
    QTest::keyClick(recipients->editor(), Qt::Key_V, Qt::ControlModifier);
    recipients->tokenizeTypedText();
    EXPECT_EQ(recipients->tokenTexts(), (QStringList{"111", "222", "333"}));

    // Another printer enables Print whatever the field holds; back on the fax queue an empty
    // field disables it again.
    recipients->setObjectValue({});
    JWPrinter mono = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_mono"));
    info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(mono, info));
    JWRelease(mono);
    fendrel::test::processEventsFor(20);
    EXPECT_TRUE(info->printButtonEnabled());
    JWPrinter faxQueue = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_fax"));
    info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(faxQueue, info));
    JWRelease(faxQueue);
    fendrel::test::processEventsFor(20);
    EXPECT_FALSE(info->printButtonEnabled());
    EXPECT_FALSE(printEnabled());
}

// A refused prefix or number is alerted when the user leaves the field, by Tab or by a click as
// by Return; the check before printing then refuses without a second word.
TEST_F(FaxCupsTest, RefusedEntriesAreAlertedHoweverTheFieldIsLeft)
{
    QLineEdit *prefix = fax->dialingPrefixViewController()->dialingPrefixTextField();
    const auto leave = [&](QWidget *field, QWidget *other, bool byTab) {
        if (byTab)
            QTest::keyClick(field, Qt::Key_Tab);
        else
            QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(4, other->height() / 2));
        fendrel::test::processEventsFor(10);
    };
    for (const bool byTab : {true, false}) {
        SCOPED_TRACE(byTab ? "Tab" : "click");
        HXScriptedAlertResponder alerts;
        prefix->setFocus();
        prefix->selectAll();
        QTest::keyClicks(prefix, QStringLiteral("9/"));
        leave(prefix, recipients->editor(), byTab);
        alerts.flush();
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().messageText, "\"9/\" is not a valid dialing prefix.");
        EXPECT_TRUE(prefix->text().isEmpty()) << "the refused text does not stay";

        typeRecipients(QStringLiteral("12a4"));
        leave(recipients->editor(), prefix, byTab);
        alerts.flush();
        ASSERT_EQ(alerts.count(), 2);
        EXPECT_EQ(alerts.last().messageText, "\"12a4\" is not a valid fax number.");
        EXPECT_FALSE(printEnabled());

        EXPECT_FALSE(fax->shouldAllowPrint());
        alerts.flush();
        EXPECT_EQ(alerts.count(), 2) << "the check before printing stays silent";
        recipients->setObjectValue({});
    }
}

// An entry as an address book gives it, a name and the number in angle brackets, is that number
// under that name.
TEST_F(FaxCupsTest, NameAndNumberEntriesDialTheNumber)
{
    HXScriptedAlertResponder alerts;
    typeRecipients(QStringLiteral("Front Desk <555-0101>, <555-0102>, 555-0103"));
    QTest::keyClick(recipients->editor(), Qt::Key_Return);
    alerts.flush();
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_EQ(info->faxToDisplayString(), "Front Desk, 555-0102, 555-0103");
    EXPECT_TRUE(printEnabled());
    EXPECT_TRUE(fax->shouldAllowPrint());
    const QVariantList list = info->faxRecipientList();
    EXPECT_EQ(list, (QVariantList{"555-0101", "555-0102", "555-0103"}));
}

TEST_F(FaxCupsTest, DialingPrefixAndCoverPageRows)
{
    HXScriptedAlertResponder alerts;
    QLineEdit *prefix = fax->dialingPrefixViewController()->dialingPrefixTextField();
    prefix->setFocus();
    QTest::keyClicks(prefix, QStringLiteral("9/"));
    QTest::keyClick(prefix, Qt::Key_Return);
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, "\"9/\" is not a valid dialing prefix.");
    EXPECT_TRUE(info->faxDialingPrefix().isNull()) << "cleared after the alert";
    EXPECT_TRUE(prefix->text().isEmpty());

    QTest::keyClicks(prefix, QStringLiteral("9,"));
    QTest::keyClick(prefix, Qt::Key_Return);
    EXPECT_EQ(info->faxDialingPrefix(), "9,");

    auto *subject = fax->coverPageSubjectViewController()->coverPageSubjectTextField();
    auto *message = fax->coverPageMessageViewController()->coverPageMessageTextField();
    EXPECT_FALSE(subject->isEnabled());
    fax->useCoverPageViewController()->useCoverPageSwitch()->click();
    EXPECT_TRUE(info->faxUseCoverPage());
    ASSERT_TRUE(subject->isEnabled() && message->isEnabled());
    subject->setFocus();
    QTest::keyClicks(subject, QStringLiteral("Invoice"));
    QTest::keyClick(subject, Qt::Key_Return);
    EXPECT_EQ(info->faxCoverPageSubject(), "Invoice");
    // No subject line while no message was ever set.
    EXPECT_EQ(fax->summaryForFaxOptions(), "No Recipients • Dialing Prefix: \"9,\" • Use Cover Page");
    message->setFocus();
    QTest::keyClicks(message, QStringLiteral("Please sign"));
    QTest::keyClick(message, Qt::Key_Return);
    EXPECT_EQ(fax->summaryForFaxOptions(), "No Recipients • Dialing Prefix: \"9,\" • Use Cover Page • Cover Page "
                                           "Subject: \"Invoice\" • Cover Page Message: \"Please sign\"");

    // Off: the fields are disabled and keep their values.
    fax->useCoverPageViewController()->useCoverPageSwitch()->click();
    EXPECT_FALSE(subject->isEnabled());
    EXPECT_EQ(info->faxCoverPageSubject(), "Invoice");
    EXPECT_TRUE(fax->summaryForFaxOptions().contains("No Cover Page"));

    EXPECT_TRUE(fax->presetSummaryForFaxOptions({}).isNull());
    EXPECT_EQ(fax->presetSummaryForFaxOptions({{"faxTo", "Ann"}, {"faxPrefix", "0"}}),
              "Recipients:Ann • Dialing Prefix: \"0\"");
}

TEST_F(FaxCupsTest, AFaxReachesTheFaxQueueWithItsRecipients)
{
    typeRecipients(QStringLiteral("5550100, +49 30 1234"));
    QLineEdit *prefix = fax->dialingPrefixViewController()->dialingPrefixTextField();
    prefix->setFocus();
    QTest::keyClicks(prefix, QStringLiteral("0"));
    ASSERT_TRUE(printEnabled());
    // Print ends the editing of the field the user is in and checks the recipients.
    panel->printButtonClicked(panel->printButton());
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
    ASSERT_EQ(panel->dismissalCode(), 1);
    EXPECT_EQ(info->destinationType(), kJWDestinationFax);
    QTemporaryDir tmp;
    const auto result = secfax::deliver(info, secfax::writeDocument(tmp));
    ASSERT_EQ(result.status, kJWNoErr) << qPrintable(result.message);
    const auto job = secfax::schedulerJobAttributes(result.jobID);
    EXPECT_EQ(job.value("phone"), "5550100");
    EXPECT_EQ(job.value("faxTo"), "5550100, +49 30 1234");
    EXPECT_EQ(job.value("faxPrefix"), "0");
    // The job completes at the queue.
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] {
            const auto r = PrintSystem::run({"lpstat", "-W", "completed", "-o", "fendrel_fax"});
            return r.out.contains(QStringLiteral("fendrel_fax-%1 ").arg(result.jobID).toUtf8());
        },
        60000));
}

} // namespace
