// The colour and two-sided rows inside the panel's standard options section, on the private
// scheduler's queues: which printers show them, the switch and the two-sided pop-up as a user
// works them, the page count, booklets, and printer changes.
#include "panes_test_support.h"

#include "panel/JWStandardOptionsSectionController.h"
#include "panes/JWDuplexController.h"
#include "panes/JWPrintInColorController.h"

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXStackView.h"

using namespace panes;

namespace {

class StandardRows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setUpPrintSystem();
        JWRegisterStandardOptionsInterfaceClasses();
        ASSERT_TRUE(addBookletQueue());
    }
    static void TearDownTestSuite() { removeBookletQueue(); }
    void open(const char *queue, int64_t pageCount = 3)
    {
        info = printInfoOn(queue);
        info->setPanelOptionFlags(kJWPanelOptionCopies | kJWPanelOptionPageRange | kJWPanelOptionPaperSize);
        info->setPageCount(pageCount);
        section = std::make_unique<JWStandardOptionsSectionController>(QStringLiteral("ui/JWStandardOptionsSection"),
                                                                      FendrelBundle());
        ASSERT_NE(section->view(), nullptr);
        section->setPrintInfo(info);
        section->view()->show();
        color = qobject_cast<JWPrintInColorController *>(section->printInColorViewController());
        duplex = qobject_cast<JWDuplexController *>(section->duplexViewController());
        ASSERT_NE(color, nullptr);
        ASSERT_NE(duplex, nullptr);
    }
    bool shown(JWPrintOptionController *row) const
    {
        return section->standardOptionsStackView()->visibilityPriority(row->view()) ==
               HXStackView::VisibilityPriorityMustHold;
    }

    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWStandardOptionsSectionController> section;
    JWPrintInColorController *color = nullptr;
    JWDuplexController *duplex = nullptr;
};

TEST_F(StandardRows, WhichPrintersShowTheRows)
{
    const struct {
        const char *queue;
        bool color, duplex;
    } cases[] = {
        {"fendrel_ipp", true, true},         // driverless colour, two-sided
        {"fendrel_generic_ps", true, true},  // the generic PostScript printer
        // PPD queues whose duplexer is an installable option, not installed: no two-sided row
        {"fendrel_color", false, false},     // a colour PPD queue of another make
        {"fendrel_mono", false, false},
        {"fendrel_fax", false, false},
    };
    for (const auto &c : cases) {
        open(c.queue);
        EXPECT_EQ(shown(color), c.color) << c.queue;
        EXPECT_EQ(shown(duplex), c.duplex) << c.queue;
    }
    // The same section follows a printer change.
    open("fendrel_ipp");
    switchTo(info, "fendrel_color");
    EXPECT_FALSE(shown(color));
    switchTo(info, "fendrel_generic_ps");
    EXPECT_TRUE(shown(color));
    switchTo(info, "fendrel_ipp");
    info->setDuplexMode(kJWDuplexNoTumble);
    switchTo(info, "fendrel_fax");
    EXPECT_FALSE(shown(duplex));
    EXPECT_EQ(info->duplexMode(), uint32_t(kJWDuplexNone)) << "a printer that prints one side only";
}

// A change of what the printer can do makes the section decide again, for the printer the rows
// follow now (not the one they started with).
TEST_F(StandardRows, PrinterCapabilityChangesReachTheSection)
{
    open("fendrel_ipp");
    int told = 0;
    HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWStandardOptionsNeedsUpdateNotification, info.get(), [&](const HXNotification &) { ++told; });
    const auto first = info->currentPrinter();
    switchTo(info, "fendrel_color");
    const auto second = info->currentPrinter();
    first->didChangeValueForKey(QStringLiteral("canPrintColor"));
    first->didChangeValueForKey(QStringLiteral("canDuplex"));
    EXPECT_EQ(told, 0) << "the old printer is no longer watched";
    second->didChangeValueForKey(QStringLiteral("canPrintColor"));
    EXPECT_EQ(told, 1);
    second->didChangeValueForKey(QStringLiteral("canDuplex"));
    EXPECT_EQ(told, 2);
}

TEST_F(StandardRows, ColorSwitch)
{
    open("fendrel_ipp");
    ASSERT_FALSE(color->usingColorMenu()) << "the driverless printer offers no wide-gamut colour";
    QCheckBox *sw = color->printInColorSwitch();
    ASSERT_TRUE(sw->isVisibleTo(color->view()));
    EXPECT_FALSE(color->colorMenu()->isVisibleTo(color->view()));
    info->setColorModel(kJWColorModelRGB);
    EXPECT_TRUE(sw->isChecked());
    click(sw);
    EXPECT_EQ(info->colorModel(), kJWColorModelGray);
    click(sw);
    EXPECT_EQ(info->colorModel(), kJWColorModelRGB);

    // A colour model the row has no control for prints in colour and stays as it is.
    open("fendrel_booklet");
    ASSERT_TRUE(info->currentPrinter()->hasColorModelOption(kJWColorModelAdobeRGB));
    info->setColorModel(kJWColorModelAdobeRGB);
    EXPECT_TRUE(color->printInColorSwitch()->isChecked());
    color->doUpdate();
    EXPECT_EQ(info->colorModel(), kJWColorModelAdobeRGB);
}

TEST_F(StandardRows, WideGamutColorPopUp)
{
    open("fendrel_wide_gamut");
    ASSERT_TRUE(shown(color));
    ASSERT_TRUE(color->usingColorMenu());
    JWPopUpButton *menu = color->colorMenu();
    EXPECT_TRUE(menu->isVisibleTo(color->view()));
    EXPECT_FALSE(color->printInColorSwitch()->isVisibleTo(color->view()));
    EXPECT_EQ(titles(menu), QStringList({"Black & White", "Color", "Wide Gamut Color"}));
    const struct {
        int position;
        QString model;
    } cases[] = {{2, kJWColorModelP3E}, {0, kJWColorModelGray}, {1, kJWColorModelRGB}};
    for (const auto &c : cases) {
        choose(menu, c.position);
        EXPECT_EQ(info->colorModel(), c.model);
    }
    // A colour model the menu has no item for: shown as colour, and left as it is.
    info->setColorModel(kJWColorModelGray);
    info->setValueInPrintSettings(kJWColorModelAdobeRGB, QStringLiteral("ColorModel"));
    info->sendDidChangeValueForKey(QStringLiteral("colorModel"));
    EXPECT_EQ(menu->indexOfSelectedItem(), 1);
    EXPECT_EQ(info->colorModel(), kJWColorModelAdobeRGB);
}

TEST_F(StandardRows, TwoSidedPopUp)
{
    open("fendrel_ipp");
    JWPopUpButton *popUp = duplex->duplexPopupButton();
    EXPECT_EQ(titles(popUp), QStringList({"Off", "Long-Edge binding", "Short-Edge binding"}));
    for (const auto &[position, mode] : {std::pair{1, kJWDuplexNoTumble}, std::pair{2, kJWDuplexTumble},
                                         std::pair{0, kJWDuplexNone}}) {
        choose(popUp, position);
        EXPECT_EQ(info->duplexMode(), uint32_t(mode));
    }
    choose(popUp, 1);
    info->setPageCount(1);
    EXPECT_FALSE(popUp->isEnabled());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_EQ(info->duplexMode(), uint32_t(kJWDuplexNoTumble)) << "a one-page document keeps the setting";
    for (int64_t count : {int64_t(-1), int64_t(2147483647)}) {
        info->setPageCount(count);
        EXPECT_TRUE(popUp->isEnabled()) << count;
        EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
    }

    info->setBookletStyle(kJWBooklet);
    EXPECT_EQ(titles(popUp).value(3), "On (Booklet)");
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3);
    EXPECT_FALSE(popUp->isEnabled());
    // Between two printers that print booklets, the booklet keeps its short-edge binding.
    switchTo(info, "fendrel_booklet");
    EXPECT_EQ(info->duplexMode(), uint32_t(kJWDuplexTumble));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3);
    info->setBookletStyle(kJWBookletOff);
    EXPECT_EQ(popUp->numberOfItems(), 3);
    EXPECT_EQ(popUp->indexOfSelectedItem(), info->duplexMode() == kJWDuplexNone ? 0 : info->duplexMode() - 1);
}

} // namespace
