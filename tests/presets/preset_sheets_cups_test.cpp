// The presets pop-up and its three sheets in the real print panel over the private scheduler,
// driven as a user drives them: saving presets for one printer and for all printers (and finding
// them in a new panel of another process), stacking the driverless printer's job presets,
// renaming and deleting in the edit sheet, the checklist with Cancel, a store that cannot be
// written, and the job a chosen preset prints with.
#include "presets_pdf/JWNewPresetWindowContoller.h"
#include "presets_pdf/JWPresetCheckboxItemView.h"
#include "presets_pdf/JWPresetsOptionController.h"
#include "presets_pdf/JWSelectPresetsController.h"
#include "presets_pdf/JWShowPresetsWindowController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPresetsController.h"
#include "model/JWPrintInfoTypes.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPresetStateController.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWJobSubmit.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "support/JobAttributes.h"
#include "presets_test_support.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>
#include "platform/printing/JWStore.h"

#include <gtest/gtest.h>

using fendrel::test::PrintSystem;
using fendrel::test::jobAttributes;

namespace {

// The queues the tests open panels on. Tests on kMono and kColor work with presets saved by the
// tests themselves. kIPP brings job presets of its own (Draft, Report, Photo), which may arrive
// after the panel has opened, so a test on it waits for them first.
const QString kMono = QStringLiteral("fendrel_mono");
const QString kColor = QStringLiteral("fendrel_color");
const QString kIPP = QStringLiteral("fendrel_ipp");
// Key of the copies count inside the settings dictionary of a stored preset; copiesIn() reads a
// record through it.
const QString kCopiesKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");

// One print panel on a queue, as an application opens it.
struct OpenPanel {
    // Shared by the panel and the test: a test sets copies or collation here before a save, and
    // reads here what a chosen preset has set. It is declared before the panel, so it is still
    // alive when the panel goes.
    std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
    std::unique_ptr<JWPrintPanelController> panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));

    // `before` sets what the application carries over from an earlier panel.
    explicit OpenPanel(const QString &queue, const std::function<void(HXPrintInfo &)> &before = {})
    {
        // The printer is set first, then the carried-over settings, and the panel is prepared
        // last, so it opens on both. These are EXPECT checks because a fatal gtest assertion
        // returns from its function, which a constructor does not allow.
        EXPECT_TRUE(fendrel::test::setApplicationPrinter(info, queue)) << qPrintable(queue);
        if (before)
            before(*info);
        panel->prepareTrellisPrintWindow(info, kJWPanelOptionCopies | kJWPanelOptionPageRange, {});
        EXPECT_TRUE(fendrel::test::loadPanelWindow(*panel));
    }
    ~OpenPanel()
    {
        // The panel goes first, so none is left working on the print info when its dictionary is
        // cleaned.
        panel.reset();
        info->cleanPrintInfoDictionary();
    }
    JWPrinterOptionsSectionController *section() const
    {
        // The cast gives null when the role has no pane or one of another class. pane(), popup()
        // and submenu() pass that null on, so one check of popup() or pane() in a test covers the
        // whole chain.
        return qobject_cast<JWPrinterOptionsSectionController *>(panel->pane(JWPrintPanelController::Role::PrinterOptions));
    }
    JWPresetsOptionController *pane() const
    {
        return section() ? qobject_cast<JWPresetsOptionController *>(section()->presetsOptionController()) : nullptr;
    }
    JWPopUpButton *popup() const { return pane() ? pane()->presetsPopupButton() : nullptr; }
    QMenu *submenu() const
    {
        // Null as long as there is no additive preset to offer, which is the normal state of a
        // fresh panel on kMono. Tests on kIPP use this to see whether the job presets have
        // arrived.
        QAction *item = pane() ? pane()->additivePresetsMenuItem() : nullptr;
        return item ? item->menu<QMenu *>() : nullptr;
    }
    // A top-level item or one of the submenu, by title.
    QAction *item(const QString &title) const
    {
        // The top level is searched before the submenu, so a title found in both gives the
        // top-level item. popup() must not be null here; the submenu may be.
        for (QMenu *menu : {popup()->menu(), submenu()})
            if (menu)
                for (QAction *a : menu->actions())
                    if (a->text() == title)
                        return a;
        return nullptr;
    }
    QAction *itemOfPreset(const QString &presetName) const
    {
        // Looks for the name of the preset behind an item and not for the item's text, since the
        // menu may show a different display name. The action is looked up anew on each call, so
        // call it again after a save or an edit that may have changed the menu.
        for (QMenu *menu : {popup()->menu(), submenu()})
            if (menu)
                for (QAction *a : menu->actions()) {
                    const QVariant v = JWPopUpButton::representedObject(a);
                    // Command items carry no object and give an invalid variant; the dynamic cast
                    // drops objects that are not presets. Both end as null and are passed over.
                    auto preset = v.isValid() ? std::dynamic_pointer_cast<JWPresetObject>(v.value<std::shared_ptr<HXObject>>()) : nullptr;
                    if (preset && preset->presetName() == presetName)
                        return a;
                }
        return nullptr;
    }
    // Opens the menu and chooses the item, as the user does.
    void choose(QAction *item) const
    {
        // A failed ASSERT leaves this function alone, not the calling test, which goes on with the
        // failure recorded.
        ASSERT_NE(item, nullptr);
        popup()->popUp();
        popup()->chooseItem(item);
        // Lets events queued by the choice run, so that the caller's checks see the panel after
        // them.
        fendrel::test::processEventsFor(10);
    }
    void choose(const QString &title) const { choose(item(title)); }
    QStringList appliedNames() const
    {
        // In the order of application, the last one being in force: choosing Draft and then Report
        // gives {"Draft", "Report"}. The state text beside the pop-up reads the other way round,
        // newest first.
        QStringList names;
        for (const auto &p : info->appliedPresetsList())
            names << p->presetName();
        return names;
    }
    QStringList topTitles() const
    {
        QStringList out;
        // Separators are left out, so positions in the result count real items. The rename test
        // takes a slice by position and depends on that.
        for (QAction *a : popup()->menu()->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }
};

void click(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << qPrintable(button->objectName());
    // Clicks near the left edge, where a radio button or check box has its mark. In a row
    // stretched wider than its label, the middle may lie outside the area that reacts to a click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    fendrel::test::processEventsFor(10);
}

void typeInto(QLineEdit *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    // Replaces the text by key events, as a user would, so the field also emits the signals that
    // setText() leaves out, such as textEdited.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QAbstractButton *row(QWidget *group, int index)
{
    // Rows are the direct radio button children in child order; deeper ones are not counted. An
    // index past the end gives null, which click() then reports as a failure.
    const auto buttons = group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    return index < buttons.size() ? buttons.at(index) : nullptr;
}

QVariantMap recordOf(bool perPrinter, const QString &name, const QString &queue)
{
    // True reads the record kept for this printer, false the one for all printers. The printer
    // reference made here must be released here. Without a record the variant converts to an empty
    // map, which is how the tests show that nothing is stored.
    JWPrinter p = JWPrinterCreateFromPrinterID(queue);
    const QVariant record = RXBCopyDictionaryPresetPrintingPref(perPrinter, name, p);
    JWRelease(p);
    return record.toMap();
}

qlonglong copiesIn(const QVariantMap &record)
{
    // A level that is absent converts to an empty map and an absent count to 0, so a lost record
    // shows up as 0 and cannot pass for the 2 or 3 copies a test expects.
    return record.value(QStringLiteral("com.zelto.print.preset.settings")).toMap().value(kCopiesKey).toLongLong();
}

// Saves the panel's current settings through the save sheet: name, scope row, behaviour row.
void saveThroughSheet(const OpenPanel &p, const QString &name, int scopeRow, int behaviorRow)
{
    p.choose(jwGetLocalizedString(QStringLiteral("Save Current Settings as Preset..."), QStringLiteral("Presets")));
    JWNewPresetWindowContoller *sheet = p.pane()->savePresetContoller();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->window()->isVisible());
    // Scope row 0 is this printer and row 1 all printers; behaviour row 0 adds to the applied
    // presets and row 1 replaces the current one. So (0, 1) saves a replacing preset for this
    // printer, and (1, 0) an additive one for all.
    click(row(sheet->presetTypeRadioGroup(), scopeRow));
    click(row(sheet->presetSettingsBehaviorMatrix(), behaviorRow));
    typeInto(sheet->presetNameTextField(), name);
    // A successful save ends the sheet, so the controller pointer is not used after this click;
    // the check below asks the pane again.
    click(sheet->okButton());
    ASSERT_EQ(p.pane()->savePresetContoller(), nullptr) << "the sheet ended";
}

// Fixture for the sheet tests. The inherited `stores` folder holds the preset file, and
// menuInAnotherProcess() hands the same folder to a child process, which is how a test sees what a
// later start of an application would find.
class PresetSheets : public presets_test::SheetsTest {
protected:
    // What a new panel in a new process lists for the queue.
    QString menuInAnotherProcess(const QString &queue)
    {
        // What this process saved is written by the stores' writer thread: on disk before the child reads.
        EXPECT_TRUE(JWStore::flush());
        QProcess child;
        // The child keeps the parent's whole environment and gets two changes: the queue name,
        // without which its test skips itself, and the configuration folder, so that it reads the
        // store this process has just flushed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FENDREL_PRESET_CHILD_QUEUE"), queue);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), stores.path());
        child.setProcessEnvironment(env);
        // Runs this same test program again, with a filter that selects just the listing test.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PresetMenuOfANewPanel.*")});
        EXPECT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // Cuts the menu out of gtest's own output; 5 is the length of "MENU<". In "xxMENU<ab>MENU"
        // begin is 2 and end is 9, so mid(7, 2) gives "ab". If a marker is not found the result is
        // empty.
        const qsizetype begin = out.indexOf(QStringLiteral("MENU<")), end = out.indexOf(QStringLiteral(">MENU"));
        return begin >= 0 && end > begin ? out.mid(begin + 5, end - begin - 5) : QString();
    }

};

} // namespace

// Run only as the child process of the test below: a new panel's menu, one line per item.
TEST(PresetMenuOfANewPanel, Lists)
{
    // An ordinary run of the whole program reaches this test too; there the variable is not set
    // and the test skips.
    const QString queue = qEnvironmentVariable("FENDREL_PRESET_CHILD_QUEUE");
    if (queue.isEmpty())
        GTEST_SKIP() << "runs as a child process of PresetSheets.SavedForThisPrinterAndForAllPrinters";
    // A plain TEST has no fixture, so the print system and the application object are set up here,
    // before the first panel.
    ASSERT_TRUE(PrintSystem::use());
    fendrel::test::ensureApp();
    OpenPanel p(queue);
    ASSERT_NE(p.popup(), nullptr);
    QStringList lines;
    for (QAction *a : p.popup()->menu()->actions())
        if (!a->isSeparator())
            lines << a->text();
    if (QMenu *sub = p.submenu())
        for (QAction *a : sub->actions())
            if (!a->isSeparator())
                lines << QStringLiteral("  ") + a->text();
    lines << QStringLiteral("shown: ") + p.popup()->titleOfSelectedItem();
    lines << QStringLiteral("copies: ") + QString::number(p.info->numCopies());
    printf("MENU<%s>MENU\n", qPrintable(lines.join(QLatin1Char('\n'))));
}

TEST_F(PresetSheets, SavedForThisPrinterAndForAllPrinters)
{
    {
        // The block ends this panel before the child processes open theirs.
        OpenPanel p(kMono);
        ASSERT_NE(p.pane(), nullptr) << "the printer section makes the presets pane by its class name";
        EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Default Settings");
        EXPECT_EQ(p.topTitles(), (QStringList{"Default Settings", "Last Used Settings", "Save Current Settings as Preset...",
                                              "Edit Preset List..."}));
        // On a queue without presets the list above is the complete top level, with no "Print Job
        // Presets" heading either.
        EXPECT_EQ(p.submenu(), nullptr) << "no additive presets, no submenu";

        // The first save on a queue: this printer, replacing, "Job Preset" proposed.
        p.choose(QStringLiteral("Save Current Settings as Preset..."));
        JWNewPresetWindowContoller *sheet = p.pane()->savePresetContoller();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->presetNameTextField()->text(), "Job Preset");
        EXPECT_TRUE(row(sheet->presetTypeRadioGroup(), 0)->isChecked());
        EXPECT_EQ(row(sheet->presetTypeRadioGroup(), 0)->text(), p.info->currentPrinter()->name());
        EXPECT_TRUE(row(sheet->presetSettingsBehaviorMatrix(), 1)->isChecked());
        typeInto(sheet->presetNameTextField(), QStringLiteral("Default Settings"));
        EXPECT_FALSE(sheet->okButton()->isEnabled()) << "a reserved name";
        // isVisibleTo() asks whether the label would show along with its window, so the answer is
        // about the label itself and not about the state of the window.
        EXPECT_TRUE(sheet->presetExistsWarningTextField()->isVisibleTo(sheet->window()));
        click(sheet->cancelButton());
        EXPECT_EQ(p.pane()->savePresetContoller(), nullptr);

        // The sheet has no field for settings: what is saved comes from the print info, so the
        // value is set there before the sheet opens.
        p.info->setNumCopies(3);
        saveThroughSheet(p, QStringLiteral("Three Copies"), 0, 1);
        EXPECT_EQ(p.info->presetObject()->presetName(), "Three Copies");
        EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Three Copies");
        EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Three Copies"), kMono)), 3);

        // An additive preset for all printers joins the applied list without changing a setting.
        p.info->setCollatePages(false);
        saveThroughSheet(p, QStringLiteral("Uncollated"), 1, 0);
        EXPECT_EQ(p.appliedNames(), QStringList{"Uncollated"});
        ASSERT_NE(p.itemOfPreset(QStringLiteral("Uncollated")), nullptr);
        EXPECT_EQ(JWPopUpButton::itemState(p.itemOfPreset(QStringLiteral("Uncollated"))), JWPopUpButton::StateOn);
        EXPECT_EQ(JWPopUpButton::itemState(p.itemOfPreset(QStringLiteral("Three Copies"))), JWPopUpButton::StateMixed)
            << "the current preset with another on top";
        // An additive preset leaves the title alone when a saved preset is current. On top of
        // Default Settings the title would change to "Custom", as the job preset test shows.
        EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Three Copies");
        EXPECT_FALSE(recordOf(false, QStringLiteral("Uncollated"), kMono).isEmpty());
        EXPECT_EQ(p.section()->presetStateController()->presetStateTextField()->text(), "Uncollated");

        // Printing remembers the preset used for the printer.
        p.panel->printButtonClicked(p.panel->printButton());
        // The code is negative as long as the panel has not been dismissed. The wait matters
        // because the child process below must find the preset that this print recorded as used.
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.panel->dismissalCode() >= 0; }));
    }

    // A new panel in a new process: the preset used last comes back with its settings; the preset
    // for all printers is offered on the other printer, the one for this printer is not.
    const QString mono = menuInAnotherProcess(kMono);
    if (qEnvironmentVariableIsSet("FENDREL_SHOW_CHILD"))
        printf("%s\n", qPrintable(mono));
    // The line breaks on both sides and the lack of an indent pin the preset to the top level,
    // right under its heading.
    EXPECT_TRUE(mono.contains("\nPrint Job Presets\nThree Copies\n")) << qPrintable(mono);
    EXPECT_TRUE(mono.contains("\n  Custom\n  Uncollated\n")) << qPrintable(mono);
    EXPECT_TRUE(mono.contains("shown: Three Copies\ncopies: 3")) << qPrintable(mono);
    const QString color = menuInAnotherProcess(kColor);
    // An empty answer from the child would pass this check as well; the two positive checks that
    // follow show that a menu did come back.
    EXPECT_FALSE(color.contains("Three Copies")) << qPrintable(color);
    EXPECT_TRUE(color.contains("  Uncollated")) << qPrintable(color);
    EXPECT_TRUE(color.contains("shown: Default Settings")) << qPrintable(color);
}

TEST_F(PresetSheets, JobPresetsStackAndComeOffOneByOne)
{
    OpenPanel p(kIPP);
    // The presets may still be on their way when the panel opens. The submenu is tested first,
    // then the preset in it, for up to 30 seconds.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.submenu() && p.itemOfPreset("Report"); }, 30000))
        << "the driverless printer's job presets arrive in the submenu";
    EXPECT_FALSE(p.topTitles().contains("Standard Presets")) << "job presets replace the standard presets";
    // These two actions are used again after several choices, so the test relies on the submenu
    // keeping its items when a preset is switched on or off.
    QAction *draft = p.itemOfPreset("Draft");
    QAction *report = p.itemOfPreset("Report");
    // The panel describes an additive preset in its tool tip (the checklist shows the same).
    auto draftPreset = std::dynamic_pointer_cast<JWPresetObject>(JWPopUpButton::representedObject(draft).value<std::shared_ptr<HXObject>>());
    ASSERT_NE(draftPreset, nullptr);
    EXPECT_EQ(draft->toolTip(), p.panel->getPresetSummaryString(*draftPreset->loadPresetPrintSettingsDict()));
    EXPECT_EQ(draftPreset->presetSummary(), draft->toolTip());

    p.choose(draft);
    // The title follows the number of additive presets on top of Default Settings: one reads
    // "Custom", two read "Multiple", none reads "Default Settings".
    EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Custom");
    EXPECT_EQ(p.info->quality(), "Draft");
    p.choose(p.itemOfPreset("Report"));
    EXPECT_EQ(p.appliedNames(), (QStringList{"Draft", "Report"}));
    EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Multiple");
    EXPECT_EQ(p.popup()->text(), "Multiple") << "what the closed pop-up shows";
    // The last applied preset has the full check, an earlier one that is still applied the mixed
    // mark. The state also decides what a click does: a mixed item is applied again as the last, a
    // checked one is taken off.
    EXPECT_EQ(JWPopUpButton::itemState(report), JWPopUpButton::StateOn);
    EXPECT_EQ(JWPopUpButton::itemState(draft), JWPopUpButton::StateMixed);
    EXPECT_EQ(p.section()->presetStateController()->presetStateTextField()->text(),
              report->text() + QStringLiteral(" • ") + draft->text());

    // The open menu reads "Presets", and the mixed item draws its own mark where a check would be.
    p.popup()->popUp();
    // The submenu's title has two uses: with the menu open it names the submenu, with the menu
    // closed it is what the pop-up displays. Hiding the menu below must therefore bring "Multiple"
    // back.
    EXPECT_EQ(p.pane()->additivePresetsMenuItem()->text(), "Presets");
    QMenu *sub = p.submenu();
    sub->popup(QPoint(0, 0));
    fendrel::test::processEventsFor(20);
    const QImage shown = sub->grab().toImage();
    const QRect mixedRow = sub->actionGeometry(draft), offRow = sub->actionGeometry(p.itemOfPreset("Photo"));
    // Counts dark pixels in the square at the left end of a row, where the mark is drawn: a row 20
    // pixels high gives 20 by 20 = 400 pixels to look at. The mixed row is compared with the
    // unapplied Photo row, so no exact shape or number is needed.
    auto inkOf = [&](const QRect &r) {
        int dark = 0;
        for (int x = r.left(); x < r.left() + r.height(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                dark += qGray(shown.pixel(x, y)) < 100;
        return dark;
    };
    EXPECT_GT(inkOf(mixedRow), inkOf(offRow));
    // Both menus are closed and events handled before the title is read again, since the change
    // back belongs to the closing.
    sub->hide();
    p.popup()->menu()->hide();
    fendrel::test::processEventsFor(10);
    EXPECT_EQ(p.pane()->additivePresetsMenuItem()->text(), "Multiple");
    EXPECT_EQ(p.popup()->text(), "Multiple");

    // Choosing the last applied one again takes it off; the one before is in force again.
    p.choose(report);
    EXPECT_EQ(p.appliedNames(), QStringList{"Draft"});
    EXPECT_EQ(JWPopUpButton::itemState(draft), JWPopUpButton::StateOn);
    EXPECT_EQ(p.info->quality(), "Draft");
    // The used-preset key holds the item chosen last, even when that choice switched a preset off:
    // here it names Report although just Draft is still applied.
    QVariant used;
    JWPrintSettingsGetValue(p.info->JWPrintSettings(), kJWPresetUsedKey, &used);
    EXPECT_EQ(used.toString(), report->text()) << "switching off is a choice too";

    // A replacing preset empties the list.
    p.choose(QStringLiteral("Default Settings"));
    EXPECT_TRUE(p.appliedNames().isEmpty());
    EXPECT_NE(p.info->quality(), "Draft");
    EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Default Settings");
}

TEST_F(PresetSheets, TheJobCarriesTheChosenPresetsSettings)
{
    {
        OpenPanel p(kMono);
        p.info->setNumCopies(4);
        saveThroughSheet(p, QStringLiteral("Four"), 0, 1);
        // Goes back to one copy before the panel closes, so the 4 in the next panel can come from
        // the chosen preset alone and not from settings left behind.
        p.choose(QStringLiteral("Default Settings"));
        ASSERT_EQ(p.info->numCopies(), 1);
    }
    OpenPanel p(kMono);
    p.choose(p.itemOfPreset(QStringLiteral("Four")));
    EXPECT_EQ(p.info->numCopies(), 4);
    p.panel->printButtonClicked(p.panel->printButton());
    // Waits for exactly 1, the code after the print button, since a job should follow only from a
    // panel that ended with printing.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.panel->dismissalCode() == 1; }));

    // What the application hands to the printing system after the panel.
    const int jobID = presets_test::printWithSettingsOf(kMono, p.info);
    ASSERT_NE(jobID, 0);
    // Job attributes are compared as text, hence "4" and not a number.
    EXPECT_EQ(jobAttributes(jobID).value("copies"), "4");
}

TEST_F(PresetSheets, APrinterPresetsPaperTrayAndTypeReachTheJob)
{
    OpenPanel p(kIPP);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.submenu() && p.itemOfPreset("Photo"); }, 30000));
    // The test sets no paper, tray, type or quality itself, so the values found in the job below
    // come from this preset.
    p.choose(p.itemOfPreset("Photo"));
    ASSERT_EQ(p.appliedNames(), QStringList{"Photo"});
    p.panel->printButtonClicked(p.panel->printButton());
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.panel->dismissalCode() == 1; }));

    const int jobID = presets_test::printWithSettingsOf(kIPP, p.info);
    ASSERT_NE(jobID, 0);
    const auto job = jobAttributes(jobID);
    // The printer lists its 4x6 only without borders.
    EXPECT_EQ(job.value("media"), "4x6.Borderless") << "the printer's 4x6, not the job's own paper";
    EXPECT_EQ(job.value("InputSlot"), "Photo");
    EXPECT_EQ(job.value("MediaType"), "PhotographicGlossy");
    EXPECT_EQ(job.value("cupsPrintQuality"), "High");
}

TEST_F(PresetSheets, RenameAndDeleteThroughTheEditSheet)
{
    // Gives null when no sheet came up. The pointer is good until OK or Cancel ends the sheet, so
    // each round opens and fetches a new one.
    auto openEdit = [](const OpenPanel &p) {
        p.choose(QStringLiteral("Edit Preset List..."));
        return p.pane()->showPresetsWindowController();
    };
    // Renames in place as a user does: select the row, open its editor, type, press Return.
    // Exactly one row must match the old name, or it would be unclear which preset is meant.
    auto rename = [](JWShowPresetsWindowController *sheet, const QString &from, const QString &to) {
        QListWidget *list = sheet->showPresetsTableView();
        const auto found = list->findItems(from, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << qPrintable(from);
        list->setCurrentItem(found.first());
        list->editItem(found.first());
        auto *editor = qobject_cast<QLineEdit *>(list->indexWidget(list->indexFromItem(found.first())));
        ASSERT_NE(editor, nullptr);
        typeInto(editor, to);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the edit be finished before rows() or the next rename reads the list, as the sheet
        // may have changed or refused the typed name.
        fendrel::test::processEventsFor(10);
    };
    auto rows = [](JWShowPresetsWindowController *sheet) {
        QStringList out;
        for (int i = 0; i < sheet->showPresetsTableView()->count(); ++i)
            out << sheet->showPresetsTableView()->item(i)->text();
        return out;
    };
    {
        OpenPanel p(kMono);
        // "Copies 5" is saved last and is therefore the current preset. The later deletion depends
        // on this to show what happens when the current preset goes.
        for (int copies : {2, 3, 5}) {
            p.info->setNumCopies(copies);
            saveThroughSheet(p, QStringLiteral("Copies %1").arg(copies), 0, 1);
        }
        // Cancel puts every name back and writes nothing.
        JWShowPresetsWindowController *sheet = openEdit(p);
        ASSERT_NE(sheet, nullptr);
        rename(sheet, QStringLiteral("Copies 2"), QStringLiteral("Two"));
        click(sheet->minusButton()); // the selected row goes
        click(sheet->cancelButton());
        EXPECT_EQ(p.pane()->showPresetsWindowController(), nullptr);
        EXPECT_TRUE(p.itemOfPreset(QStringLiteral("Copies 2")) && p.itemOfPreset(QStringLiteral("Copies 3")));
        EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Copies 2"), kMono)), 2);

        sheet = openEdit(p);
        EXPECT_EQ(rows(sheet), (QStringList{"Copies 2", "Copies 3", "Copies 5"}));
        rename(sheet, QStringLiteral("Copies 2"), QStringLiteral("Copies 3")); // taken: numbered
        // The refused row keeps its old name, which is why the next rename still finds "Copies 3".
        rename(sheet, QStringLiteral("Copies 3"), QStringLiteral("Default Settings"));
        EXPECT_TRUE(sheet->messageTextField()->isVisibleTo(sheet->window())) << "a reserved name is refused";
        // "Copies 2" is free in the list because the first row is now "Copies 3 1", but until OK
        // the store still has the first preset's record under that name. OK has to move the
        // records so that neither overwrites the other: 2 copies end up under "Copies 3 1" and 3
        // copies under "Copies 2".
        rename(sheet, QStringLiteral("Copies 3"), QStringLiteral("Copies 2")); // the two swap names
        rename(sheet, QStringLiteral("Copies 5"), QStringLiteral("Gone"));
        EXPECT_EQ(rows(sheet), (QStringList{"Copies 3 1", "Copies 2", "Gone"}));
        // Row 2 is "Gone", renamed in this same sheet and never stored under that name. Deleting
        // it must remove the record still kept as "Copies 5".
        sheet->showPresetsTableView()->setCurrentRow(2);
        click(sheet->minusButton());
        click(sheet->okButton());
        EXPECT_EQ(p.pane()->showPresetsWindowController(), nullptr);
        // The current preset was deleted: Default Settings takes its place.
        EXPECT_EQ(p.info->presetObject(), p.pane()->presetsController()->defaultSettingsPreset());
        EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Default Settings");
        EXPECT_EQ(p.info->numCopies(), 1);
    }
    // Records moved (each keeps its own settings), the deleted one left nothing behind, under
    // neither of its names.
    EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Copies 3 1"), kMono)), 2);
    EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Copies 2"), kMono)), 3);
    EXPECT_TRUE(recordOf(true, QStringLiteral("Copies 3"), kMono).isEmpty());
    EXPECT_TRUE(recordOf(true, QStringLiteral("Copies 5"), kMono).isEmpty());
    EXPECT_TRUE(recordOf(true, QStringLiteral("Gone"), kMono).isEmpty());
    OpenPanel next(kMono);
    // Skips "Default Settings" and "Last Used Settings" and takes the next three items. "Copies 2"
    // comes before "Copies 3 1" here, although the edit sheet had them the other way round.
    EXPECT_EQ(next.topTitles().mid(2, 3), (QStringList{"Print Job Presets", "Copies 2", "Copies 3 1"}));
    next.choose(next.itemOfPreset(QStringLiteral("Copies 3 1")));
    EXPECT_EQ(next.info->numCopies(), 2);
}

TEST_F(PresetSheets, ApplySeveralFromTheChecklistThenCancel)
{
    OpenPanel p(kIPP);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.submenu() && p.itemOfPreset("Report"); }, 30000));
    p.choose(p.itemOfPreset("Draft"));
    p.choose(QStringLiteral("Advanced Selection..."));
    JWSelectPresetsController *sheet = p.pane()->selectPresetsController();
    ASSERT_NE(sheet, nullptr);
    // Gives an empty pointer when no job preset has the name. It searches the controller's job
    // presets, so it works without the menu being open.
    auto presetNamed = [&](const QString &name) {
        for (const auto &preset : p.pane()->presetsController()->ippPresets())
            if (preset->presetName() == name)
                return preset;
        return std::shared_ptr<JWPresetObject>();
    };
    // Captures `sheet` by reference, so once the variable points to the second sheet further down,
    // the same helper finds that sheet's check boxes.
    auto box = [&](const char *name) { return sheet->checkboxForPreset(presetNamed(QString::fromLatin1(name))); };
    const QString draft = presetNamed("Draft")->displayName(), photo = presetNamed("Photo")->displayName(),
                  report = presetNamed("Report")->displayName();
    EXPECT_EQ(box("Draft")->checkState(), Qt::Checked);
    EXPECT_EQ(sheet->appliedPresetsTextField()->text(), draft);

    // A click in the checklist takes effect at once: the quality in the print info changes while
    // the sheet is still open. That is why Cancel has something to undo.
    click(box("Photo"));
    EXPECT_EQ(box("Photo")->checkState(), Qt::Checked);
    EXPECT_EQ(box("Draft")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(sheet->appliedPresetsTextField()->text(), photo + " • " + draft);
    EXPECT_EQ(p.info->quality(), "High");
    click(box("Report"));
    // Draft was the first of {Draft, Photo, Report}. Applying it again moves it to the end and
    // does not list it twice, which gives {Photo, Report, Draft}.
    click(box("Draft")); // mixed: applied again, now the last
    EXPECT_EQ(p.appliedNames(), (QStringList{"Photo", "Report", "Draft"}));
    EXPECT_EQ(box("Report")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(p.info->quality(), "Draft");
    click(box("Draft")); // on: taken off, Report in force again
    EXPECT_EQ(p.appliedNames(), (QStringList{"Photo", "Report"}));
    EXPECT_EQ(box("Report")->checkState(), Qt::Checked);
    EXPECT_EQ(p.info->quality(), "Normal");
    EXPECT_EQ(p.section()->presetStateController()->presetStateTextField()->text(), report + " • " + photo);

    // Cancel goes back to the list the sheet was opened with, just Draft, and not merely one click
    // back.
    click(sheet->cancelButton());
    EXPECT_EQ(p.pane()->selectPresetsController(), nullptr);
    EXPECT_EQ(p.appliedNames(), QStringList{"Draft"});
    EXPECT_EQ(p.info->quality(), "Draft");
    EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Custom");

    // OK keeps what the clicks did.
    p.choose(QStringLiteral("Advanced Selection..."));
    sheet = p.pane()->selectPresetsController();
    click(box("Photo"));
    click(sheet->okButton());
    EXPECT_EQ(p.appliedNames(), (QStringList{"Draft", "Photo"}));
    EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Multiple");
}

TEST_F(PresetSheets, AStoreThatCannotBeWrittenKeepsTheSheetOpen)
{
    OpenPanel p(kMono);
    p.info->setNumCopies(2);
    saveThroughSheet(p, QStringLiteral("Kept"), 0, 1);
    const QString store = stores.filePath(QStringLiteral("fendrel/printing-presets.json"));
    // The first save has created the file; without it there would be nothing to move aside in
    // breakStore().
    ASSERT_TRUE(QFile::exists(store));
    // The store's place is taken by a folder: every write fails, as on a full or read-only disk.
    auto breakStore = [&] { return QFile::rename(store, store + ".aside") && QDir().mkdir(store); };
    // Undoes breakStore() in reverse order. rmdir() removes only an empty folder, so mending also
    // fails if something was written into the folder in the meantime.
    auto mendStore = [&] { return QDir().rmdir(store) && QFile::rename(store + ".aside", store); };

    p.info->setNumCopies(6);
    p.choose(QStringLiteral("Save Current Settings as Preset..."));
    JWNewPresetWindowContoller *save = p.pane()->savePresetContoller();
    // Scope and behaviour stay as the sheet proposes them; the record is looked up later under
    // this printer, the proposed scope.
    typeInto(save->presetNameTextField(), QStringLiteral("Six"));
    ASSERT_TRUE(breakStore());
    click(save->okButton());
    // Compares with the same controller: the sheet must be the one the user filled in, with its
    // name still in the field, and not a new one.
    EXPECT_EQ(p.pane()->savePresetContoller(), save) << "the sheet stays open";
    EXPECT_TRUE(save->window()->isVisible());
    EXPECT_TRUE(save->errorTextField()->isVisibleTo(save->window()));
    EXPECT_EQ(save->presetNameTextField()->text(), "Six");
    ASSERT_TRUE(mendStore());
    // The same sheet is confirmed a second time without typing anything again, so a failed attempt
    // must leave it ready for another.
    click(save->okButton());
    EXPECT_EQ(p.pane()->savePresetContoller(), nullptr);
    EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Six"), kMono)), 6);

    p.choose(QStringLiteral("Edit Preset List..."));
    JWShowPresetsWindowController *edit = p.pane()->showPresetsWindowController();
    // Row 0 is "Kept", listed before "Six". Removing the row only marks the preset in the sheet;
    // the record goes when OK succeeds.
    edit->showPresetsTableView()->setCurrentRow(0);
    click(edit->minusButton()); // "Kept"
    ASSERT_TRUE(breakStore());
    click(edit->okButton());
    EXPECT_EQ(p.pane()->showPresetsWindowController(), edit);
    EXPECT_TRUE(edit->messageTextField()->isVisibleTo(edit->window()));
    ASSERT_TRUE(mendStore());
    // Read after the file is back in place and before the second OK, so it shows that the failed
    // attempt did not remove the record.
    EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Kept"), kMono)), 2) << "nothing was lost";
    click(edit->okButton());
    EXPECT_EQ(p.pane()->showPresetsWindowController(), nullptr);
    EXPECT_TRUE(recordOf(true, QStringLiteral("Kept"), kMono).isEmpty());
}

TEST_F(PresetSheets, APrinterChangeDropsOnlyThePrintersPresets)
{
    OpenPanel p(kIPP);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.submenu() && p.itemOfPreset("Draft"); }, 30000));
    p.info->setCollatePages(false);
    saveThroughSheet(p, QStringLiteral("Uncollated"), 1, 0); // for all printers, on top
    p.choose(p.itemOfPreset("Draft"));
    ASSERT_EQ(p.appliedNames(), (QStringList{"Uncollated", "Draft"}));

    JWPrinter mono = JWPrinterCreateFromPrinterID(kMono);
    // The wrapper is made from the printer reference before that reference is released, as the
    // reference is owned by this function.
    p.info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(mono, p.info));
    JWRelease(mono);
    fendrel::test::processEventsFor(20);
    EXPECT_EQ(p.appliedNames(), QStringList{"Uncollated"}) << "the job preset went with its printer";
    // Dropping Draft has to take its quality with it, while Uncollated, which belongs to all
    // printers, is still applied and keeps collation off.
    EXPECT_NE(p.info->quality(), "Draft");
    EXPECT_FALSE(p.info->collatePages()) << "the preset that stays is in force";
    EXPECT_EQ(p.itemOfPreset("Draft"), nullptr);
    ASSERT_NE(p.itemOfPreset("Uncollated"), nullptr);
    EXPECT_EQ(JWPopUpButton::itemState(p.itemOfPreset("Uncollated")), JWPopUpButton::StateOn);
    EXPECT_EQ(p.popup()->text(), "Custom");

    // A printer's own preset current: the next printer starts from Default Settings.
    p.info->setNumCopies(2);
    // A replacing preset for this printer becomes the current one, so the change to kColor tests
    // the current preset, where the change before tested the applied list.
    saveThroughSheet(p, QStringLiteral("Mono Twice"), 0, 1);
    JWPrinter color = JWPrinterCreateFromPrinterID(kColor);
    p.info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(color, p.info));
    JWRelease(color);
    fendrel::test::processEventsFor(20);
    EXPECT_EQ(p.info->presetObject(), p.pane()->presetsController()->defaultSettingsPreset());
    EXPECT_TRUE(p.appliedNames().isEmpty());
    EXPECT_EQ(p.popup()->text(), "Default Settings");
    EXPECT_EQ(p.info->numCopies(), 1);
}

namespace {

TEST_F(PresetSheets, AFullDiskIsToldAndThePresetIsWrittenOnceThereIsRoom)
{
    const QString folder = qEnvironmentVariable(presets_test::kFullDiskVariable);
    // Without the folder variable the test hands over to the helper and does nothing else itself.
    // The steps below run where the variable names a folder that can be mounted as a small disk.
    if (folder.isEmpty())
        return presets_test::runCurrentTestWithFullDisk();
    if (!presets_test::mountSmallDisk(folder))
        return;
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    ASSERT_TRUE(JWStore::flush(10000));
    const QString store = folder + QStringLiteral("/fendrel/printing-presets.json");
    // Looks into the file itself and not through recordOf(), because the store writes on a thread
    // of its own and the question is what has reached the disk. A file that cannot be opened
    // counts as not holding the preset.
    auto held = [&] {
        QFile f(store);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("\"Four\"");
    };
    OpenPanel p(kMono);
    p.info->setNumCopies(4);
    ASSERT_TRUE(JWStore::flush(10000)) << "what opening the panel stores is written before the disk fills";
    const QString filler = presets_test::fillDisk(folder);
    // Has to be in place before the save, so that it is there to receive the alert when the failed
    // write is reported.
    HXScriptedAlertResponder alerts;
    saveThroughSheet(p, QStringLiteral("Four"), 0, 1);
    EXPECT_EQ(p.info->presetObject()->presetName(), "Four") << "the sheet took the preset";
    // The sheet has already ended when the write fails, so the failure is told in an alert and not
    // in the sheet, unlike the case where the save is refused at once.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return alerts.count() > 0; }, 15000)) << "the user is told";
    EXPECT_EQ(alerts.last().messageText, "The preset could not be saved.");
    EXPECT_FALSE(held());
    ASSERT_TRUE(QFile::remove(filler));
    // No second save is made: removing the filler file is the sole change, so the waiting write
    // must be tried again by itself.
    EXPECT_TRUE(fendrel::test::processEventsUntil(held, 30000)) << "written once there is room, without a restart";
    EXPECT_EQ(copiesIn(recordOf(true, QStringLiteral("Four"), kMono)), 4);
    // Reached only if no ASSERT has ended the test early, so this line in the output marks a run
    // that got to its end.
    printf("FULL-DISK-DONE\n");
}

} // namespace

namespace {

TEST_F(PresetSheets, ASavedPresetKeepsWhatThePanelShowedWhateverItsHistory)
{
    // The settings came from an earlier panel: nothing changed since opening, yet they are what is saved.
    OpenPanel p(kMono, [](HXPrintInfo &info) {
        info.setNumCopies(3);
        info.setCollatePages(false);
    });
    // Confirms that preparing the panel has kept the carried-over 3 copies; otherwise the record
    // below would prove nothing.
    ASSERT_EQ(p.info->numCopies(), 3);
    saveThroughSheet(p, QStringLiteral("Office duplex"), 1, 1);
    const QVariantMap record = recordOf(false, QStringLiteral("Office duplex"), kMono);
    EXPECT_EQ(copiesIn(record), 3) << qPrintable(QVariant(record).toString());
    // Applied in a panel that starts from the defaults, it brings back what was shown.
    OpenPanel next(kMono);
    // The second panel has a print info of its own and starts at one copy, although the first
    // panel is still open with three. The 3 that follows must come from the preset.
    ASSERT_EQ(next.info->numCopies(), 1);
    next.choose(next.itemOfPreset(QStringLiteral("Office duplex")));
    EXPECT_EQ(next.info->numCopies(), 3);
    EXPECT_FALSE(next.info->collatePages());
}

TEST_F(PresetSheets, PresetNamesTheStoreCannotTellApartAreRefusedAndTheSheetSaysWhy)
{
    OpenPanel p(kMono);
    const struct {
        const char *label;
        QString name;
    } rows[] = {
        {"blank", QStringLiteral("   ")},
        {"tab", QStringLiteral("a\tb")},
        {"newline", QStringLiteral("a\nb")},
        {"NUL", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
        {"too long", QString(10000, QLatin1Char('x'))},
    };
    p.choose(QStringLiteral("Save Current Settings as Preset..."));
    JWNewPresetWindowContoller *sheet = p.pane()->savePresetContoller();
    ASSERT_NE(sheet, nullptr);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // Set directly and not typed: a typed Tab would move the focus instead of entering the
        // character, and the long name would take 10000 key presses.
        sheet->presetNameTextField()->setText(row.name);
        EXPECT_FALSE(sheet->okButton()->isEnabled());
        EXPECT_TRUE(sheet->errorTextField()->isVisibleTo(sheet->window()));
        // One message serves the five cases, so the blank and the overlong name are expected to
        // show this text as well.
        EXPECT_TRUE(sheet->errorTextField()->text().contains(QStringLiteral("control characters"))) << qPrintable(sheet->errorTextField()->text());
        // The model refuses it too, with a parameter error, and stores nothing.
        for (int64_t type : {kJWPresetTypeCustomPrinter, kJWPresetTypeCustomGlobal}) {
            auto preset = JWPresetObject::initWithPrintInfo(p.info, row.name, type, kJWPresetBehaviorReplace, false);
            ASSERT_NE(preset, nullptr);
            EXPECT_EQ(preset->recordStatus(), kJWParamErr);
            // Looks in the scope the preset was made for: the printer's records for the one type,
            // those for all printers for the other.
            EXPECT_TRUE(recordOf(type == kJWPresetTypeCustomPrinter, row.name, kMono).isEmpty());
        }
    }
    auto empty = JWPresetObject::initWithPrintInfo(p.info, QString(), kJWPresetTypeCustomGlobal, kJWPresetBehaviorReplace, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->recordStatus(), kJWParamErr) << "an empty name is no success";
    // A good name must clear the refusal, so OK comes back and the message goes without the sheet
    // being opened again.
    typeInto(sheet->presetNameTextField(), QStringLiteral("Fine name"));
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    EXPECT_FALSE(sheet->errorTextField()->isVisibleTo(sheet->window()));
    click(sheet->cancelButton());
}

TEST_F(PresetSheets, SavingAnAppliedAdditivePresetAgainReplacesItWhereItIsApplied)
{
    OpenPanel p(kMono);
    p.info->setCollatePages(false);
    saveThroughSheet(p, QStringLiteral("Uncollated"), 1, 0);
    ASSERT_EQ(p.appliedNames(), QStringList{"Uncollated"});
    // Holding the old object keeps its memory in use, so the new preset cannot turn up at the same
    // address and the comparison below really tells two objects apart.
    const auto first = p.info->appliedPresetsList().first();
    saveThroughSheet(p, QStringLiteral("Uncollated"), 1, 0);
    EXPECT_EQ(p.appliedNames(), QStringList{"Uncollated"}) << "once, not the replaced object beside the new one";
    EXPECT_NE(p.info->appliedPresetsList().first(), first);
    EXPECT_EQ(p.section()->presetStateController()->presetStateTextField()->text(), "Uncollated");
    // Taking it off takes off what it set.
    p.choose(p.itemOfPreset(QStringLiteral("Uncollated")));
    EXPECT_TRUE(p.appliedNames().isEmpty());
}

TEST_F(PresetSheets, EscapeAndTheCloseBoxOfTheChecklistUndoItsClicks)
{
    OpenPanel p(kIPP);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return p.submenu() && p.itemOfPreset("Report"); }, 30000));
    p.choose(p.itemOfPreset("Draft"));
    for (const char *how : {"Escape", "close box"}) {
        SCOPED_TRACE(how);
        p.choose(QStringLiteral("Advanced Selection..."));
        JWSelectPresetsController *sheet = p.pane()->selectPresetsController();
        ASSERT_NE(sheet, nullptr);
        std::shared_ptr<JWPresetObject> photo;
        for (const auto &preset : p.pane()->presetsController()->ippPresets())
            if (preset->presetName() == "Photo")
                photo = preset;
        // Applies Photo at once, so both ways of leaving the sheet have a change to take back.
        // Each round must end with Draft alone, which is also where the next one starts.
        click(sheet->checkboxForPreset(photo));
        ASSERT_EQ(p.appliedNames(), (QStringList{"Draft", "Photo"}));
        // A QDialog treats Escape and the closing of its window as a rejection, without a click on
        // the Cancel button, so the undoing must not depend on that button.
        if (QByteArray(how) == "Escape")
            QTest::keyClick(sheet->window(), Qt::Key_Escape);
        else
            sheet->window()->close();
        fendrel::test::processEventsFor(20);
        EXPECT_EQ(p.pane()->selectPresetsController(), nullptr);
        EXPECT_EQ(p.appliedNames(), QStringList{"Draft"});
        EXPECT_EQ(p.info->quality(), "Draft");
    }
}

TEST_F(PresetSheets, TheEditSheetsGearRenamesAndDeletesAndItsSizeIsKept)
{
    OpenPanel p(kMono);
    saveThroughSheet(p, QStringLiteral("First"), 0, 1);
    saveThroughSheet(p, QStringLiteral("Second"), 0, 1);
    p.choose(QStringLiteral("Edit Preset List..."));
    JWShowPresetsWindowController *edit = p.pane()->showPresetsWindowController();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->gearButton(), nullptr);
    QMenu *gear = edit->gearButton()->menu();
    ASSERT_NE(gear, nullptr);
    QListWidget *list = edit->showPresetsTableView();
    list->setCurrentRow(0);
    // Sent by hand so that the menu brings its two actions up to date for the selected row, as on
    // opening, without a pop-up window in the way of the test.
    emit gear->aboutToShow();
    ASSERT_EQ(gear->actions().size(), 2);
    EXPECT_TRUE(gear->actions().at(0)->isEnabled());
    gear->actions().at(0)->trigger(); // Rename
    // An item view makes its editor a child of the viewport, so that is where the open name field
    // is found.
    QLineEdit *nameEditor = list->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(nameEditor, nullptr) << "the selected name opens for editing";
    // Escape gives up the edit: the name stays as it was, and no editor is open when Delete is
    // triggered.
    QTest::keyClick(nameEditor, Qt::Key_Escape);
    fendrel::test::processEventsFor(10);
    gear->actions().at(1)->trigger(); // Delete
    // The deletion is just noted in the sheet: one preset marked and one row left. Cancel below
    // discards the mark, and the next sheet lists both again.
    EXPECT_EQ(edit->deletedPresets().size(), 1);
    EXPECT_EQ(list->count(), 1);
    // The size the user gives the sheet is the next one's.
    edit->window()->resize(edit->window()->size() + QSize(40, 30));
    // Read back after resizing and not computed, since the window's size limits may have changed
    // the requested size.
    const QSize given = edit->window()->size();
    click(edit->cancelButton());
    ASSERT_EQ(p.pane()->showPresetsWindowController(), nullptr);
    fendrel::test::processEventsFor(20);
    p.choose(QStringLiteral("Edit Preset List..."));
    edit = p.pane()->showPresetsWindowController();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->window()->size(), given);
    EXPECT_EQ(edit->presets().size(), 2) << "Cancel deleted nothing";
    click(edit->cancelButton());
}

TEST_F(PresetSheets, CommandItemsNeverShowACheckBox)
{
    OpenPanel p(kMono);
    for (const QString &title : {QStringLiteral("Save Current Settings as Preset..."), QStringLiteral("Edit Preset List...")}) {
        SCOPED_TRACE(qPrintable(title));
        p.choose(title);
        // One of the two sheets is open, depending on the command chosen. If the save sheet is not
        // there, it must be the edit sheet.
        QDialog *sheet = p.pane()->savePresetContoller() ? p.pane()->savePresetContoller()->window()
                                                          : p.pane()->showPresetsWindowController()->window();
        ASSERT_NE(sheet, nullptr);
        QTest::keyClick(sheet, Qt::Key_Escape);
        fendrel::test::processEventsFor(20);
        // Both commands are checked after each round, so a mark left on the item not chosen would
        // be noticed too. The items are fetched anew each time.
        for (const QString &command : {QStringLiteral("Save Current Settings as Preset..."), QStringLiteral("Edit Preset List...")}) {
            QAction *item = p.item(command);
            ASSERT_NE(item, nullptr);
            EXPECT_FALSE(item->isCheckable()) << qPrintable(command);
            EXPECT_FALSE(item->isChecked()) << qPrintable(command);
        }
        EXPECT_EQ(p.popup()->titleOfSelectedItem(), "Default Settings");
    }
}

} // namespace

namespace {

TEST_F(PresetSheets, SavingAndEditingKeepThePresetsAnotherProcessListed)
{
    OpenPanel p(kMono);
    saveThroughSheet(p, QStringLiteral("Mine"), 1, 1);
    // "Mine" must be in the file before the test edits it by hand; a write still waiting could
    // otherwise replace the added entry.
    ASSERT_TRUE(JWStore::flush(10000));
    // Another application lists a preset for all printers meanwhile, in the file itself.
    const QString store = stores.filePath(QStringLiteral("fendrel/printing-presets.json"));
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonObject global = top.value(QStringLiteral("global")).toObject();
    QJsonArray listed = global.value(kJWCustomPresetsInfoPref).toArray();
    listed.append(QJsonObject{{kJWPresetsInfoNameKey, QStringLiteral("Theirs")}, {kJWPresetsInfoBehaviorKey, 1}});
    // Qt's JSON values are copies, so the longer array has to be put back into its object and that
    // object into the top level, from the inside out.
    global.insert(kJWCustomPresetsInfoPref, listed);
    top.insert(QStringLiteral("global"), global);
    // The pause puts the modification time of this write clearly after that of the flush.
    QThread::msleep(20);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(top).toJson());
    f.close();

    // This process last wrote a list holding just "Mine". The save has to add to what the file
    // holds now, not write its own older list back.
    saveThroughSheet(p, QStringLiteral("Also mine"), 1, 1);
    p.choose(QStringLiteral("Edit Preset List..."));
    JWShowPresetsWindowController *edit = p.pane()->showPresetsWindowController();
    ASSERT_NE(edit, nullptr);
    // OK without any change in the sheet must leave the foreign entry alone as well.
    click(edit->okButton());
    ASSERT_TRUE(JWStore::flush(10000));
    QStringList names;
    for (const QVariant &entry : RXBCopyArrayPresetPrintingPref(false, kJWCustomPresetsInfoPref, nullptr).toList())
        names << entry.toMap().value(kJWPresetsInfoNameKey).toString();
    // Sorted because the order of the entries is not what is tested, only that the three are
    // there, each once.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Also mine", "Mine", "Theirs"}));
}

} // namespace
