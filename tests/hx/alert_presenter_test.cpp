// Alerts and sheets: the scripted responder records and answers; the real presenter maps its
// buttons to 1000, 1001, ... and reports sheets through their completion.
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXSheetPresenter.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using fendrel::test::processEventsUntil;

// The order of the buttons matters to the tests, because a response is the first button's value
// plus the index: Change is 1000, Cancel 1001, Keep Both 1002.
HXAlert conflictAlert()
{
    HXAlert a;
    a.messageText = "Two-Sided printing conflicts with the paper type.";
    a.informativeText = "Do you want to change the paper type?";
    a.buttons = {"Change", "Cancel", "Keep Both"};
    a.style = HXAlert::Style::Critical;
    return a;
}

class AlertPresenterTest : public ::testing::Test {
protected:
    // Qt widgets can't be created before there is an application object, so each test asks for it
    // first.
    void SetUp() override { fendrel::test::ensureApp(); }
};

TEST_F(AlertPresenterTest, ScriptedResponderRecordsAndAnswersFromItsQueue)
{
    QWidget window;
    // The answers are used up in the order given: the modal alert takes the third button, the
    // sheet takes the second, and the last alert finds the queue empty.
    HXScriptedAlertResponder responder({HXAlertThirdButtonReturn, HXAlertSecondButtonReturn});
    EXPECT_TRUE(HXAlertPresenter::hasResponder());

    EXPECT_EQ(HXAlertPresenter::runModal(conflictAlert()), HXAlertThirdButtonReturn);

    // No button answers -1, so this value means that the completion has not run yet.
    int sheetResponse = -1;
    HXAlert sheet;
    sheet.messageText = "The printer is stopped.";
    HXAlertPresenter::beginSheet(sheet, &window, [&](int r) { sheetResponse = r; });
    EXPECT_EQ(sheetResponse, -1) << "a sheet returns before it is answered";
    // The sheet's answer is held back until this call, which runs the completion without the event
    // loop.
    responder.flush();
    EXPECT_EQ(sheetResponse, HXAlertSecondButtonReturn);

    // The queue is empty: the default button answers.
    EXPECT_EQ(HXAlertPresenter::runModal(sheet), HXAlertFirstButtonReturn);

    // Two modal alerts and one sheet make three records, kept in the order in which they were
    // presented.
    ASSERT_EQ(responder.count(), 3);
    const auto &first = responder.records().at(0);
    EXPECT_EQ(first.alert.messageText, "Two-Sided printing conflicts with the paper type.");
    EXPECT_EQ(first.alert.informativeText, "Do you want to change the paper type?");
    EXPECT_EQ(first.alert.buttons, QStringList({"Change", "Cancel", "Keep Both"}));
    EXPECT_EQ(first.alert.style, HXAlert::Style::Critical);
    EXPECT_EQ(first.mode, HXAlertPresenter::Mode::Modal);
    EXPECT_EQ(first.response, HXAlertThirdButtonReturn);
    EXPECT_EQ(responder.records().at(1).mode, HXAlertPresenter::Mode::Sheet);
    EXPECT_EQ(responder.records().at(1).window, &window);
}

TEST_F(AlertPresenterTest, AnswererDecidesByContentAndResponderUninstallsItself)
{
    {
        HXScriptedAlertResponder responder;
        // The answer is worked out from the alert itself: "Cancel" is at index 1, so 1000 + 1
        // gives the second button's response. Without a Cancel button the first one answers.
        responder.setAnswerer([](const HXAlert &a) {
            return a.buttons.indexOf("Cancel") >= 0 ? HXAlertFirstButtonReturn + int(a.buttons.indexOf("Cancel"))
                                                    : HXAlertFirstButtonReturn;
        });
        EXPECT_EQ(HXAlertPresenter::runModal(conflictAlert()), HXAlertSecondButtonReturn);
    }
    // The responder went away with the inner scope. The tests of the real presenter depend on
    // this, since an installed responder would answer before a box is shown.
    EXPECT_FALSE(HXAlertPresenter::hasResponder());
}

// Clicks the button titled title in the message box that is showing, once it shows.
void clickWhenShown(const QString &title)
{
    // This has to be called before the alert is run, because runModal() blocks. The timer then
    // fires inside the box's own event loop. The title must equal the button's text exactly, as
    // the timer starts itself again until it finds a match.
    QTimer::singleShot(0, [title] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // The list of top-level widgets also holds hidden ones, so a box that exists but is
            // not up yet is passed over and tried again.
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == title) {
                    b->click();
                    // Leave at once: the click closes the box, and the widgets still to be visited
                    // may be gone by then.
                    return;
                }
        }
        clickWhenShown(title); // not up yet
    });
}

TEST_F(AlertPresenterTest, RealPresenterMapsButtonsInOrder)
{
    // With a responder installed no real box would appear, and there would be nothing to click.
    ASSERT_FALSE(HXAlertPresenter::hasResponder());
    const struct {
        const char *click;
        int response;
    } rows[] = {{"Change", 1000}, {"Cancel", 1001}, {"Keep Both", 1002}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.click);
        clickWhenShown(row.click);
        EXPECT_EQ(HXAlertPresenter::runModal(conflictAlert()), row.response);
    }

    QWidget window;
    window.show();
    int response = -1;
    HXAlertPresenter::beginSheet(conflictAlert(), &window, [&](int r) { response = r; });
    EXPECT_EQ(response, -1);
    clickWhenShown("Keep Both");
    // A sheet does not block, so the test turns the event loop itself. The click and then the
    // completion both happen in here.
    EXPECT_TRUE(processEventsUntil([&] { return response != -1; }));
    EXPECT_EQ(response, 1002);

    // No buttons: the one default button answers 1000.
    HXAlert bare;
    bare.messageText = "Printer added.";
    // The button is found by its visible text, so the title is taken from Qt's own translation of
    // it.
    clickWhenShown(QMessageBox::tr("OK"));
    EXPECT_EQ(HXAlertPresenter::runModal(bare), 1000);
}

TEST_F(AlertPresenterTest, SheetPresenterAnswersOrShowsForReal)
{
    QWidget window;
    window.show();
    QDialog dialog;
    QList<HXSheetPresenter::Mode> modes;
    // The dialog's name picks the path: while it has none, the responder accepts without showing
    // it, and once it is called "real" the dialog goes on screen. The lambda refers to the local
    // list of modes.
    HXSheetPresenter::setResponder([&](QDialog *d, HXSheetPresenter::Mode mode, QWidget *) {
        modes << mode;
        return d->objectName() == "real" ? HXSheetPresenter::kShowForReal : int(QDialog::Accepted);
    });

    int result = -1;
    HXSheetPresenter::beginSheet(&dialog, &window, [&](int r) { result = r; });
    EXPECT_EQ(result, -1);
    // Even an answer from the responder reaches the completion through the event loop, not from
    // within beginSheet().
    EXPECT_TRUE(processEventsUntil([&] { return result != -1; }));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(HXSheetPresenter::runModal(&dialog), QDialog::Accepted);

    dialog.setObjectName("real");
    result = -1;
    HXSheetPresenter::beginSheet(&dialog, &window, [&](int r) { result = r; });
    EXPECT_TRUE(processEventsUntil([&] { return dialog.isVisible(); }));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    // 7 is neither Accepted (1) nor Rejected (0), so the check below shows that the code is passed
    // on unchanged.
    HXSheetPresenter::endSheet(&dialog, 7);
    EXPECT_TRUE(processEventsUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 7);
    // The responder is asked each time, also for the sheet that it then lets through to the
    // screen.
    EXPECT_EQ(modes, QList<HXSheetPresenter::Mode>({HXSheetPresenter::Mode::Sheet, HXSheetPresenter::Mode::Modal,
                                                    HXSheetPresenter::Mode::Sheet}));
    // The responder is shared by the whole program and refers to locals of this test, so it must
    // be removed before they go.
    HXSheetPresenter::setResponder({});
}

} // namespace
