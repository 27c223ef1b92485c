// The layout pane on the private scheduler's queues, driven through its real widgets.
#include "panes_test_support.h"

#include "panes/JWLayoutController.h"
#include "panes/JWPagesPerSheetViewController.h"

using namespace panes;

namespace {

class LayoutPane : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setUpPrintSystem(); }
};

TEST_F(LayoutPane, BookletOnADriverlessTwoSidedPrinter)
{
    auto info = printInfoOn("fendrel_ipp");
    auto pane = makePane<JWLayoutController>("JWLayoutController", "ui/JWLayout");
    ASSERT_NE(pane, nullptr);
    pane->setPrintInfo(info);
    JWPagesPerSheetViewController *row = pane->pagesPerSheetViewController();
    ASSERT_NE(row, nullptr);
    JWPopUpButton *popUp = row->pagesPerSheetPopUpButton();
    EXPECT_EQ(titles(popUp), QStringList({"1", "2", "4", "6", "9", "16", "--", "Print As Booklet"}));
    choose(popUp, 7);
    EXPECT_EQ(info->bookletStyle(), info->currentPrinter()->supportsBooklet() ? 2 : 1);
    EXPECT_EQ(info->nUpRowsColumns(), QList<int64_t>({1, 2}));
    EXPECT_EQ(info->duplexMode(), 3u);
    EXPECT_EQ(pane->summaryForLayoutOptions(), "Print As Booklet • Left-Right-Top-Bottom");
    EXPECT_EQ(pane->summaryTextField()->text(), pane->summaryForLayoutOptions());
}

} // namespace
