// The PDF security dialog: the password rules and their messages, the pairs and their marks, the
// same password for both, remembered values on OK and their return on Cancel, driven through the
// dialog's own widgets while it runs modally.
#include "PDFDestTestEnv.h"

#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPDFFile.h"
#include "presets_pdf/JWPDFSecurityWindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// The call takes effect during static initialisation, ahead of the tests; the pointer itself is
// not used further.
const auto *kEnv = fendrel::test::pdfEnv();

// Most tests go through run(), which lets a test act as the user while showPDFSecurityWindow() is
// still on the stack. The rest call the dialog's checks directly.
class SecurityDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<JWPDFSecurityWindowController>();
        ASSERT_NE(dialog->window(), nullptr);
    }
    // The responder captures run()'s parameter by reference, which is gone once run() returns.
    // Clearing it keeps a later sheet from calling into that frame.
    void TearDown() override { HXSheetPresenter::setResponder({}); }

    // Clears first so the text is replaced, then sends single key presses as a user would, so the
    // dialog sees every intermediate text.
    static void type(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Runs the dialog; while it is up, `drive` works its widgets (the OK button included).
    uint32_t run(const std::function<void()> &drive)
    {
        // Installed before the dialog is opened, because it takes the place of waiting for a user:
        // it shows the dialog, lets drive act and hands back the dialog's result. That result is 1
        // after an accepted OK and 0 after Cancel, including the Cancel sent here after a refusal.
        HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode, QWidget *) {
            d->show();
            drive();
            if (d->isVisible()) // still open (a refusal): leave with Cancel
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            return d->result();
        });
        return dialog->showPDFSecurityWindow();
    }
    std::unique_ptr<JWPDFSecurityWindowController> dialog;
};

TEST_F(SecurityDialogTest, PasswordRules)
{
    // The length limit lies between 31 and 32 characters. A space counts as printable, while a
    // tab, character 127 and a letter outside ASCII do not. The flag emptyOK lifts only the rule
    // about empty passwords.
    const struct {
        QString password;
        bool emptyOK;
        bool valid;
        QString reason;
    } rows[] = {
        {QString(31, u'x'), false, true, {}},
        {QString(32, u'x'), false, false, "Passwords must contain fewer than 32 characters."},
        {"with spaces ok", false, true, {}},
        {"tab\there", false, false, "Passwords must contain only printable ASCII characters."},
        {QString("del") + QChar(127), false, false, "Passwords must contain only printable ASCII characters."},
        {QString::fromUtf8("gr\u00fcn"), false, false, "Passwords must contain only printable ASCII characters."},
        {"", false, false, "The passwords must not be empty."},
        {"", true, true, {}},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(dialog->isValidPassword(r.password, r.emptyOK), r.valid) << qPrintable(r.password);
        // The reason is read only after a refusal and straight after the check that produced it.
        if (!r.valid)
            EXPECT_EQ(dialog->badPasswordReason(), r.reason) << qPrintable(r.password);
    }
}

TEST_F(SecurityDialogTest, OKRefusesBadPairsAndStaysOpen)
{
    // In the last row each pair matches in itself, so the comparison between the two passwords is
    // what refuses. Its message appears on the line of the owner pair, not on that of the opening
    // password.
    const struct {
        const char *what;
        bool open, copy;
        QString user, userVerify, owner, ownerVerify;
        // Pointer to the accessor of the label that should show the message, so one loop can check
        // either pair.
        QLabel *(JWPDFSecurityWindowController::*line)() const;
        QString message;
    } rows[] = {
        {"empty opening password", true, false, "", "", "", "", &JWPDFSecurityWindowController::openNoMatchText,
         "The passwords must not be empty."},
        {"user pair differs", true, false, "secret", "secreT", "", "", &JWPDFSecurityWindowController::openNoMatchText,
         "The passwords do not match."},
        {"owner pair differs", false, true, "", "", "owner1", "owner2",
         &JWPDFSecurityWindowController::copyprintNoMatchText, "The passwords do not match."},
        {"the same for both", true, true, "same", "same", "same", "same",
         &JWPDFSecurityWindowController::copyprintNoMatchText, "The passwords can not be the same."},
    };
    for (const auto &r : rows) {
        // Each row needs a new dialog: a mouse click flips a checkbox, so a box still ticked from
        // the row before would be switched off.
        SetUp();
        bool stayedOpen = false;
        const uint32_t result = run([&] {
            // The click comes before the typing because a password pair accepts input only while
            // its restriction is on.
            if (r.open)
                QTest::mouseClick(dialog->restrictOpenDoc(), Qt::LeftButton);
            if (r.copy)
                QTest::mouseClick(dialog->restrictCopyCheckbox(), Qt::LeftButton);
            if (r.open) {
                type(dialog->userPasswordTextField(), r.user);
                type(dialog->userVerifyPassword(), r.userVerify);
            }
            if (r.copy) {
                type(dialog->ownerPasswordTextField(), r.owner);
                type(dialog->ownerVerifyPassword(), r.ownerVerify);
            }
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            // Has to be read in here; once this function returns, run() cancels a dialog that is
            // still open and the refusal could no longer be seen.
            stayedOpen = dialog->window()->isVisible();
            // The raw pointer is needed because std::unique_ptr offers no ->* operator.
            EXPECT_TRUE((dialog.get()->*r.line)()->isVisible()) << r.what;
            EXPECT_EQ((dialog.get()->*r.line)()->text(), r.message) << r.what;
        });
        EXPECT_TRUE(stayedOpen) << r.what;
        EXPECT_EQ(result, 0u) << r.what;
        // A refused OK followed by Cancel must not leave half-entered values behind for the
        // accessory to read.
        EXPECT_TRUE(dialog->currentValues().isEmpty()) << r.what;
    }
}

TEST_F(SecurityDialogTest, MismatchShowsBothMarksOfThePair)
{
    dialog->restrictOpenDoc()->setChecked(true);
    dialog->togglesUserPasswordEntry();
    // isVisible() is false for widgets in a hidden window, so the marks can only be checked once
    // the window is shown.
    dialog->window()->show();
    dialog->userPasswordTextField()->setText("abc");
    dialog->userVerifyPassword()->setText("abd");
    // Called directly with the field that would have changed, as the check made during typing,
    // without pressing OK.
    dialog->validatePassword(dialog->userVerifyPassword());
    EXPECT_TRUE(dialog->userArrow()->isVisible());
    EXPECT_TRUE(dialog->userVerifyArrow()->isVisible());
    EXPECT_EQ(dialog->openNoMatchText()->text(), "The passwords do not match.");
    // While typing an empty pair is no complaint.
    dialog->userPasswordTextField()->clear();
    dialog->userVerifyPassword()->clear();
    dialog->validatePassword(dialog->userVerifyPassword());
    // The same empty pair is refused when OK is pressed; only the check during typing lets it
    // pass.
    EXPECT_FALSE(dialog->openNoMatchText()->isVisible());
}

// Three showings of one dialog build on each other: the first stores values, the second changes
// them and cancels, the third starts from the restored state. Their order cannot be changed.
TEST_F(SecurityDialogTest, OKRemembersAndCancelGoesBack)
{
    EXPECT_EQ(run([&] {
                  QTest::mouseClick(dialog->restrictOpenDoc(), Qt::LeftButton);
                  type(dialog->userPasswordTextField(), "open sesame");
                  type(dialog->userVerifyPassword(), "open sesame");
                  QTest::mouseClick(dialog->restrictPrintCheckbox(), Qt::LeftButton);
                  type(dialog->ownerPasswordTextField(), "owner");
                  type(dialog->ownerVerifyPassword(), "owner");
                  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
              }),
              1u);
    // Only restrictions that are on leave a key, so copying does not appear here, not even as
    // false.
    const QVariantMap remembered{{restrictOpenDocKey, true},
                                 {kJWPDFContextUserPasswordKey, "open sesame"},
                                 {restrictPrintKey, true},
                                 {kJWPDFContextOwnerPasswordKey, "owner"}};
    EXPECT_EQ(dialog->currentValues(), remembered);

    // Changes then Cancel: the next showing, and what the accessory reads, are the old values.
    EXPECT_EQ(run([&] {
                  QTest::mouseClick(dialog->restrictOpenDoc(), Qt::LeftButton); // off
                  QTest::mouseClick(dialog->restrictCopyCheckbox(), Qt::LeftButton);
                  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
              }),
              0u);
    // Cancel has to restore two things: the remembered values and the widgets. The checks below
    // read the widgets without opening the dialog again.
    EXPECT_EQ(dialog->currentValues(), remembered);
    EXPECT_TRUE(dialog->restrictOpenDoc()->isChecked());
    EXPECT_FALSE(dialog->restrictCopyCheckbox()->isChecked());
    EXPECT_EQ(dialog->userPasswordTextField()->text(), "open sesame");
    EXPECT_EQ(dialog->ownerPasswordTextField()->text(), "owner");

    // Unchecking print (copy was never on) empties and disables the owner fields; OK forgets it.
    EXPECT_EQ(run([&] {
                  // Print is ticked at this point because Cancel brought it back, so one click
                  // switches it off. With copying off as well, nothing needs the owner password
                  // any more.
                  QTest::mouseClick(dialog->restrictPrintCheckbox(), Qt::LeftButton);
                  EXPECT_FALSE(dialog->ownerPasswordTextField()->isEnabled());
                  EXPECT_TRUE(dialog->ownerPasswordTextField()->text().isEmpty());
                  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
              }),
              1u);
    // The print key and the owner password disappear together, while the opening password, which
    // was not touched, stays.
    EXPECT_EQ(dialog->currentValues(),
              (QVariantMap{{restrictOpenDocKey, true}, {kJWPDFContextUserPasswordKey, "open sesame"}}));
}

} // namespace
