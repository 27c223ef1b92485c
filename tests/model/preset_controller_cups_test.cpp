// The presets controller over the private printing system: job presets of the driverless test
// printer arriving after the panel opened, a PPD's printer presets by graphics type, and the
// lists following a printer change.
#include "preset_test_support.h"

#include "model/JWPaperSize.h"
#include "model/JWPresetObject.h"
#include "model/JWPresetsController.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWSession.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

using namespace preset_test;

namespace {

const QString kDuplexing = QStringLiteral("com.zelto.print.PrintSettings.JWDuplexing");

// Adds to the queue fixture a list of the jobs a test creates, so that their print info
// dictionaries are cleaned even when an assertion ends the test early.
class PresetsController : public PresetQueueTest {
protected:
    void TearDown() override
    {
        for (auto &info : infos)
            info->cleanPrintInfoDictionary();
    }
    std::shared_ptr<HXPrintInfo> job(const QString &queue)
    {
        // Stored as well as returned, so the job outlives the caller's pointer and is still there
        // for TearDown.
        infos.push_back(panelPrintInfo(queue));
        return infos.back();
    }
    std::vector<std::shared_ptr<HXPrintInfo>> infos;
};

} // namespace

TEST_F(PresetsController, JobPresetsOfTheDriverlessPrinterArriveAfterThePanelOpened)
{
    auto info = job(QStringLiteral("fendrel_ipp"));
    auto controller = info->presetsController();
    int announced = 0;
    // Observing starts before any events are processed, so the arrival of the presets cannot slip
    // past the counter.
    auto token = controller->observe(QStringLiteral("ippPresets"), [&] { ++announced; });
    EXPECT_TRUE(controller->ippPresets().isEmpty());
    EXPECT_TRUE(controller->hasPrinterPresets()) << "until job presets are known the PPD is asked";

    // The list is filled while events are processed, so the test runs the event loop until all
    // three presets are there. An assertion is used because the checks below index into the list.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return controller->ippPresets().size() == 3; }, 30000));
    // At least one announcement is required, not exactly one, so the list may be announced again
    // while it is being filled.
    EXPECT_GE(announced, 1);
    const JWPresetList presets = controller->ippPresets();
    EXPECT_EQ(namesOf(presets), (QStringList{"Draft", "Photo", "Report"}));
    // In the same order as the names just checked, because the loop below pairs preset and
    // expectation by index. The values are already print settings: quality, colour and sides
    // appear under their setting keys, and only preset-name keeps its own.
    const QList<QVariantMap> expected = {
        {{"preset-name", "Draft"}, {"cupsPrintQuality", "Draft"}, {"ColorModel", "Gray"}, {kDuplexing, 1}},
        {{"preset-name", "Photo"}, {"cupsPrintQuality", "High"}, {"ColorModel", "RGB"}, {"InputSlot", "Photo"},
         {"MediaType", "PhotographicGlossy"}},
        {{"preset-name", "Report"}, {"cupsPrintQuality", "Normal"}, {"ColorModel", "RGB"}, {kDuplexing, 2},
         {"StapleLocation", "SinglePortrait"}, {"JWFinishingOptionSelection", 2}},
    };
    for (int i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(qPrintable(presets[i]->presetName()));
        EXPECT_EQ(presets[i]->presetType(), kJWPresetTypeIPP);
        EXPECT_EQ(presets[i]->presetBehavior(), kJWPresetBehaviorAdditive);
        EXPECT_EQ(presets[i]->printer(), info->currentPrinter());
        EXPECT_TRUE(presets[i]->isPrinterPreset());
        // The map is copied, so taking the paper entry out for the comparison does not change the
        // preset, which is applied further down.
        QVariantMap dict = *presets[i]->loadPresetPrintSettingsDict();
        // Only the preset whose media-col names a size carries a paper: the printer's own 4x6.
        const QVariantMap paper = dict.take(kJWPresetPaperInfoKey).toMap();
        EXPECT_EQ(dict, expected[i]);
        EXPECT_EQ(paper.isEmpty(), i != 1);
    }

    // Applying a job preset goes through the setters; the printer's strings name it.
    presets[0]->applyToPrintInfo(info);
    EXPECT_EQ(info->colorModel(), "Gray");
    EXPECT_EQ(info->quality(), "Draft");
    const QString localized = info->currentPrinter()->localizableStringsDict().value("job-preset.Draft").toString();
    // A printer may ship no string for the preset, in which case the plain preset name is what the
    // user sees.
    EXPECT_EQ(presets[0]->displayName(), localized.isEmpty() ? QStringLiteral("Draft") : localized);

    // The photo preset puts the job on the printer's 4x6 paper, from the photo tray, on glossy
    // paper; taking it off gives the job its own paper back.
    const auto before = info->paperSizeObject();
    presets[1]->applyToPrintInfo(info);
    const auto paper = info->paperSizeObject();
    ASSERT_TRUE(paper);
    // Sizes are in points, 72 to the inch: 4 x 72 = 288 wide and 6 x 72 = 432 high. One point of
    // tolerance allows for rounding in the printer's own figures.
    double width = 0, height = 0;
    JWPaperGetWidth(paper->jwPaper(), &width);
    JWPaperGetHeight(paper->jwPaper(), &height);
    EXPECT_NEAR(width, 288, 1);
    EXPECT_NEAR(height, 432, 1);
    // Compares pointers, not measurements: the job must hold the very object the printer lists,
    // not a custom paper that happens to have the same size.
    EXPECT_TRUE(info->currentPrinter()->findMatchingJWPaperSize(paper) == paper) << "one of the printer's papers";
    EXPECT_EQ(info->destinationPaperSize(), paper);
    EXPECT_EQ(info->feedFromSlot(), "Photo");
    EXPECT_EQ(info->mediaType(), "PhotographicGlossy");
    EXPECT_EQ(info->quality(), "High");
    presets[1]->clearFromPrintInfo(info);
    // Equality of papers is enough here, not the same object. The two null checks come first, so a
    // missing paper fails the expectation instead of being dereferenced.
    EXPECT_TRUE(info->paperSizeObject() && before && info->paperSizeObject()->isEqualTo(before));

    // A printer whose job presets are known at once never asks its PPD.
    auto next = HXPrintInfo::create();
    infos.push_back(next);
    // The printer object already carries its three presets, so the new controller has them at
    // once, without any events being processed in between.
    next->setCurrentPrinter(info->currentPrinter());
    auto known = next->presetsController();
    EXPECT_EQ(known->ippPresets().size(), 3);
    EXPECT_FALSE(known->hasPrinterPresets());
}

TEST_F(PresetsController, PrinterPresetsOfThePPDByGraphicsType)
{
    struct Case {
        const char *graphicsType; // null: the application names none
        QStringList names;
    };
    // Naming no type and naming "All" are different: the first leaves out "Photo Tray", the second
    // includes it. "Photo" gives that preset alone and "None" gives an empty list.
    for (const Case &c : {Case{nullptr, {"Draft Gray", "Everyday"}}, Case{"All", {"Draft Gray", "Everyday", "Photo Tray"}},
                          Case{"Photo", {"Photo Tray"}}, Case{"None", {}}}) {
        SCOPED_TRACE(c.graphicsType ? c.graphicsType : "(none)");
        auto info = job(QString::fromLatin1(kPresetQueue));
        // For the null row the setter is not called at all, which leaves the session as it is for
        // an application that names no type. In the other rows it is called before the
        // controller's lists are read.
        if (c.graphicsType)
            JWSessionSetPresetGraphicsType(info->JWPrintSession(), QString::fromLatin1(c.graphicsType));
        auto controller = info->presetsController();
        EXPECT_TRUE(controller->ippPresets().isEmpty());
        EXPECT_EQ(namesOf(controller->printerPresets()), c.names);
        for (const auto &p : controller->printerPresets()) {
            EXPECT_EQ(p->presetType(), kJWPresetTypePrinter);
            EXPECT_EQ(p->presetBehavior(), kJWPresetBehaviorReplace);
            EXPECT_TRUE(p->jwPresetWrapper());
        }
    }

    auto info = job(QString::fromLatin1(kPresetQueue));
    JWSessionSetPresetGraphicsType(info->JWPrintSession(), QStringLiteral("All"));
    auto controller = info->presetsController();
    // Third in the list only under the type "All" set above. value() gives a null pointer when the
    // list is shorter, which the next line catches before the preset is used.
    const auto photo = controller->printerPresets().value(2);
    ASSERT_TRUE(photo);
    EXPECT_EQ(*photo->loadPresetPrintSettingsDict(), (QVariantMap{{"InputSlot", "Upper"}, {"ColorModel", "RGB"}}));
    photo->applyToPrintInfo(info);
    EXPECT_EQ(info->feedFromSlot(), "Upper");

    // Job presets that arrive later fill their list; the PPD presets loaded before stay.
    const JWPresetList before = controller->printerPresets();
    // "Eco" has a dictionary of options and becomes a preset. "Broken" has a text in that place
    // and is left out without disturbing its neighbour.
    info->currentPrinter()->setIppPresets({QVariantMap{{"ippPresetsChoice", "Eco"},
                                                       {"ippPresetsOptions", QVariantMap{{"print-color-mode", "monochrome"}}}},
                                           QVariantMap{{"ippPresetsChoice", "Broken"}, {"ippPresetsOptions", "none"}}});
    EXPECT_EQ(namesOf(controller->ippPresets()), QStringList{"Eco"});
    // The entries are pointers, so this asks for the same preset objects as before, not merely a
    // list reloaded with equal names.
    EXPECT_EQ(controller->printerPresets(), before);
}

TEST_F(PresetsController, PrinterChangeReloadsThePrinterListsOnly)
{
    auto info = job(QString::fromLatin1(kPresetQueue));
    auto color = wrap(QStringLiteral("fendrel_color"), info);
    ASSERT_TRUE(color);
    JWPrinter mine = info->currentPrinter()->jwPrinter();
    // A stored list with one preset. The names differ between printers and the behaviours are 0
    // and 1, so the checks below can tell which stored list a preset came from.
    const auto list = [](const char *name, int behavior) {
        return QVariantList{QVariantMap{{"PresetName", name}, {"PresetBehavior", behavior}}};
    };
    // All three lists are stored before the controller is asked for: one for each printer and,
    // with a null printer, one for all printers.
    ASSERT_EQ(RXBSetPresetPrintingPref(true, kJWCustomPresetsInfoPref, list("Tray Two", 0), mine), kJWNoErr);
    ASSERT_EQ(RXBSetPresetPrintingPref(true, kJWCustomPresetsInfoPref, list("Colour Proof", 1), color->jwPrinter()), kJWNoErr);
    ASSERT_EQ(RXBSetPresetPrintingPref(false, kJWCustomPresetsInfoPref, list("Anywhere", 1), nullptr), kJWNoErr);

    auto controller = info->presetsController();
    EXPECT_EQ(namesOf(controller->customPrinterPresetsWithBehavior(0)), QStringList{"Tray Two"});
    EXPECT_EQ(namesOf(controller->printerPresets()), (QStringList{"Draft Gray", "Everyday"}));
    // Kept to compare with the list after the printer change.
    const JWPresetList global = controller->customGlobalPresets();
    ASSERT_EQ(namesOf(global), QStringList{"Anywhere"});

    // Collects the keys announced at a moment when one of the two printer lists was empty, which
    // shows that observers hear of the old lists going and not just of the new ones.
    QStringList emptied;
    std::vector<HXObservationToken> tokens;
    for (const char *key : {"ippPresets", "printerPresets", "customPrinterPresets"})
        tokens.push_back(controller->observe(key, [&, key] {
            if (!controller->hasCustomPrinterPresets() || !controller->hasPrinterPresets())
                emptied << key;
        }));
    info->setCurrentPrinter(color);
    EXPECT_TRUE(emptied.contains("customPrinterPresets"));
    EXPECT_EQ(controller->observedPrinter(), color);
    EXPECT_TRUE(controller->printerPresets().isEmpty());
    // "Tray Two" was stored for the first printer with behaviour 0. The new printer has only a
    // preset with behaviour 1, so nothing may remain under 0.
    EXPECT_TRUE(controller->customPrinterPresetsWithBehavior(0).isEmpty());
    EXPECT_EQ(namesOf(controller->customPrinterPresetsWithBehavior(1)), QStringList{"Colour Proof"});
    EXPECT_EQ(controller->customPrinterPresets().value(0)->printer(), color);
    EXPECT_EQ(controller->customGlobalPresets(), global) << "the list for all printers is untouched";
}

// The print info keeps its presets controller; a controller that kept the print info in turn would
// keep both, with the printer and its PPD, for the process's life once a panel ends unfinished.
TEST_F(PresetsController, APrintInfoLetGoTakesItsControllerAlongAndAControllerKeptAloneAsksNothing)
{
    // Weak pointers let the test see whether the objects are gone without keeping them alive
    // itself.
    std::weak_ptr<HXPrintInfo> info;
    std::weak_ptr<JWPresetsController> controller;
    std::shared_ptr<JWPresetsController> kept;
    for (const bool keepController : {false, true}) {
        SCOPED_TRACE(keepController ? "controller kept" : "nothing kept");
        {
            // Made directly and not through job(), whose list would hold a reference until
            // TearDown and hide the very thing being tested.
            auto made = panelPrintInfo(QString::fromLatin1(kPresetQueue));
            auto presets = made->presetsController();
            // Asking for these presets makes the controller create them, so any reference they
            // hold back to the print info exists before the scope ends.
            ASSERT_TRUE(presets->defaultSettingsPreset());
            ASSERT_TRUE(presets->lastUsedSettingsPreset());
            ASSERT_FALSE(presets->printerPresets().isEmpty());
            info = made;
            controller = presets;
            if (keepController)
                kept = presets;
        }
        // Work still queued may hold the last references, so pending events get a chance to run
        // before expiry is checked.
        fendrel::test::processEventsFor(50);
        EXPECT_TRUE(info.expired());
        // The controller must vanish with the print info in the first pass and survive in the
        // second, where the test holds it.
        EXPECT_EQ(controller.expired(), !keepController);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->printInfo(), nullptr);
    // With its print info gone, the controller has no job or printer to ask. These calls must
    // simply return, and the list for the printer must come out empty.
    kept->updateLastUsedSettingsPreset();
    kept->loadCustomGlobalPresets();
    EXPECT_TRUE(kept->customPrinterPresets().isEmpty());
}
