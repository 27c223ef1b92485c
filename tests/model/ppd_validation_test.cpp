// Option-change validation: libcups' resolution, the conflict alerts (texts and buttons, answered
// by the scripted responder), the settings written and the notifications posted.
#include "ppd_test_support.h"

#include "platform/hx/HXAlertPresenter.h"
#include "model/JWPrintInfoKeys.h"
#include "platform/printing/JWPrintSettings.h"

using namespace fendrel::test;

namespace {

// The tests compare whole button lists, so the number, wording and order of the buttons all count.
// The first entry is the one answered by HXAlertFirstButtonReturn, the second by
// HXAlertSecondButtonReturn.
const QStringList kContinueCancel{QStringLiteral("Continue"), QStringLiteral("Cancel")};
const QStringList kOK{QStringLiteral("OK")};

} // namespace

// All five rows run on one bench, so the marks and settings of earlier rows are still in place for
// later ones. A row names what is asked and, separately, where its effect is looked up, because
// the two can differ: "CustomPageSize" is asked for, but the mark appears under "PageSize".
TEST(PPDOptionValidation, ChangeWithoutSideEffects)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    HXScriptedAlertResponder alerts;
    OptionChangeRecorder changes;
    struct Case {
        const char *option, *choice;
        QString key;
        QVariant written;
        const char *markedOption, *markedChoice; // null choice: left unmarked
    } cases[] = {
        {"Duplex", "DuplexTumble", kJWPrintSettingsDuplexKey, 3, "Duplex", "DuplexTumble"},
        {"Resolution", "300dpi", QStringLiteral("Resolution"), QStringLiteral("300dpi"), "Resolution", "300dpi"},
        // Collate is written but never marked.
        {"Collate", "True", QStringLiteral("Collate"), QStringLiteral("True"), "Collate", nullptr},
        // The custom page size is PageSize's "Custom" choice; paper is not an option setting.
        {"CustomPageSize", "True", QStringLiteral("PageSize"), QVariant(), "PageSize", "Custom"},
        // libcups knows no option "CustomStamp": approved, nothing marked or written.
        {"CustomStamp", "Draft", QStringLiteral("Stamp"), QVariant(), "Stamp", "None"},
    };
    for (const Case &c : cases) {
        // Collate gets a mark before every row, so the Collate row, which expects none afterwards,
        // shows that the call removed it and not just that it was never set.
        b.wrapper->markOption("Collate", "False");
        EXPECT_TRUE(b.wrapper->willChangeOption(QString::fromLatin1(c.option), QString::fromLatin1(c.choice), b.info))
            << c.option;
        // setting() returns an untouched QVariant when the lookup delivers nothing, so a row with
        // QVariant() asserts that no value was written. Duplex is stored as the number 3, while
        // Resolution and Collate keep the choice keyword.
        EXPECT_EQ(b.setting(c.key), c.written) << c.option;
        EXPECT_EQ(b.marked(c.markedOption), c.markedChoice ? QString::fromLatin1(c.markedChoice) : QString()) << c.option;
    }
    // Responder and recorder outlive the loop, so these two checks cover all the rows together.
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_TRUE(changes.changes.isEmpty());
    // The two-sided value was written under kJWPrintSettingsDuplexKey by the first row;
    // kJWDuplexKey is a different key and has to stay unset.
    EXPECT_FALSE(b.setting(kJWDuplexKey).isValid());
}

// The same change is made twice, once continued and once cancelled. Bench, responder and recorder
// are new each time, so the marks left by Continue cannot reach the Cancel run. The conflict comes
// from the PPD's defaults alone: ColorModel is at RGB without being marked here.
TEST(PPDOptionValidation, SingleConflictContinueAndCancel)
{
    for (const bool accept : {true, false}) {
        PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
        // The answer has to be scripted before the call, because willChangeOption puts up the
        // alert and returns its verdict in one go.
        HXScriptedAlertResponder alerts({accept ? HXAlertFirstButtonReturn : HXAlertSecondButtonReturn});
        OptionChangeRecorder changes;
        // A copy of all the settings, so that after Cancel a stray key would show up as well as a
        // changed value.
        const QVariantMap before = HXPrintInfo::jwPrintSettingsAsDict(b.info->JWPrintSettings());

        const bool answer = b.wrapper->willChangeOption(QStringLiteral("MediaType"), QStringLiteral("Transparency"), b.info);
        ASSERT_EQ(alerts.count(), 1);
        const HXAlert &alert = alerts.last();
        // Alerts use the PPD's readable texts: ColorModel is shown as "Color Mode", RGB as "Color"
        // and Gray as "Grayscale". Marks, settings and notifications below keep the keywords.
        EXPECT_EQ(alert.messageText,
                  QStringLiteral("The Paper Type option, Transparency, is not available when Color Mode is set to Color."));
        EXPECT_EQ(alert.informativeText,
                  QStringLiteral("To set Color Mode to Grayscale, select Continue. To keep Paper Type at its previous "
                                 "setting, select Cancel."));
        EXPECT_EQ(alert.buttons, kContinueCancel);
        EXPECT_EQ(alert.style, HXAlert::Style::Warning);
        EXPECT_EQ(answer, accept);
        if (accept) {
            EXPECT_EQ(b.marked("MediaType"), QStringLiteral("Transparency"));
            EXPECT_EQ(b.marked("ColorModel"), QStringLiteral("Gray"));
            EXPECT_EQ(b.setting(QStringLiteral("MediaType")), QStringLiteral("Transparency"));
            EXPECT_EQ(b.setting(QStringLiteral("ColorModel")), QStringLiteral("Gray"));
            // Only the option changed as a consequence is announced. MediaType, which the caller
            // asked for itself, is not in the list.
            EXPECT_EQ(changes.changes, QStringList{QStringLiteral("ColorModel=Gray")});
            // The notification's object is the print info, compared by address. value(0) yields
            // null on an empty list, so a missing notification fails the check without reading out
            // of bounds.
            EXPECT_EQ(changes.objects.value(0), b.info.get());
        } else {
            EXPECT_EQ(b.marked("MediaType"), QStringLiteral("Plain"));
            EXPECT_EQ(b.marked("ColorModel"), QStringLiteral("RGB"));
            EXPECT_EQ(HXPrintInfo::jwPrintSettingsAsDict(b.info->JWPrintSettings()), before);
            EXPECT_TRUE(changes.changes.isEmpty());
        }
    }
}

TEST(PPDOptionValidation, MultipleConflictsListEveryChange)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    // These two marks join the default ColorModel=RGB, so Transparency meets three conflicts at
    // once. They are set before the recorder exists and directly through markOption, which keeps
    // the setup out of what is recorded.
    b.wrapper->markOption("Duplex", "DuplexNoTumble");
    b.wrapper->markOption("InputSlot", "Tray1");
    HXScriptedAlertResponder alerts({HXAlertFirstButtonReturn});
    OptionChangeRecorder changes;

    ASSERT_TRUE(b.wrapper->willChangeOption(QStringLiteral("MediaType"), QStringLiteral("Transparency"), b.info));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("Changing the setting of Paper Type to Transparency will cause conflicts with other print "
                             "settings. The following changes can be made to resolve the conflicts. To accept the "
                             "changes, select Continue. To revert Paper Type, select Cancel."));
    // Each change is one line ending in a newline. SkipEmptyParts drops the empty piece after the
    // last one, so three changes give three lines and not four. The contains() checks leave the
    // order of the lines open.
    const QStringList lines = alerts.last().informativeText.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("Color Mode will be changed from Color to Grayscale")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Two-Sided will be changed from Long Edge to Off")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Paper Source will be changed from Tray 1 to Automatic")));
    EXPECT_TRUE(alerts.last().informativeText.endsWith(u'\n'));

    EXPECT_EQ(b.marked("ColorModel"), QStringLiteral("Gray"));
    EXPECT_EQ(b.marked("Duplex"), QStringLiteral("None"));
    EXPECT_EQ(b.marked("InputSlot"), QStringLiteral("Auto"));
    // In the print settings two-sided printing is a number: the choice "None" becomes 1, as
    // "DuplexTumble" becomes 3 in the first test. InputSlot is stored as its keyword.
    EXPECT_EQ(b.setting(kJWPrintSettingsDuplexKey), 1);
    EXPECT_EQ(b.setting(QStringLiteral("InputSlot")), QStringLiteral("Auto"));
    // Sorted so that the order in which the three resolutions are applied does not matter to the
    // comparison.
    changes.changes.sort();
    EXPECT_EQ(changes.changes, (QStringList{QStringLiteral("ColorModel=Gray"), QStringLiteral("Duplex=None"),
                                            QStringLiteral("InputSlot=Auto")}));
}

// Labels conflicts with A4 but not with Letter. Since the option that has to give way is the
// paper, the alert offers scaling to another size instead of a new setting for an option, and
// Continue also sets up the page-to-paper mapping.
TEST(PPDOptionValidation, PaperChangeAsksToScale)
{
    PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
    b.wrapper->markOption("PageSize", "A4");
    HXScriptedAlertResponder alerts({HXAlertFirstButtonReturn});
    OptionChangeRecorder changes;

    ASSERT_TRUE(b.wrapper->willChangeOption(QStringLiteral("MediaType"), QStringLiteral("Labels"), b.info));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("The Paper Type option, Labels, is not available when the destination paper size is set to A4."));
    EXPECT_EQ(alerts.last().informativeText,
              QStringLiteral("To scale to fit to US Letter, click Continue. To change Paper Type to its previous "
                             "setting, click Cancel."));
    // Page-to-paper mapping onto Letter, applied once at the answer and once with the resolution.
    EXPECT_EQ(b.setting(QStringLiteral("com.zelto.print.PageToPaperMappingType")), 2);
    // The mapping stores the PPD's choice keyword "Letter", although the alert calls the same
    // paper "US Letter".
    EXPECT_EQ(b.setting(QStringLiteral("com.zelto.print.PageToPaperMappingMediaName")), QStringLiteral("Letter"));
    EXPECT_EQ(changes.changes, (QStringList{QStringLiteral("PageSize=Letter"), QStringLiteral("PageSize=Letter")}));
    // With a tray marked the paper goes into "PageRegion".
    EXPECT_EQ(b.marked("PageRegion"), QStringLiteral("Letter"));
    // Accepting the other paper also completes the change that was asked for: Labels is both
    // marked and written.
    EXPECT_EQ(b.marked("MediaType"), QStringLiteral("Labels"));
    EXPECT_EQ(b.setting(QStringLiteral("MediaType")), QStringLiteral("Labels"));
}

// One responder serves both benches, so its count runs on: 1 after the duplexer, 2 after the tray,
// and still 2 at the end, which shows that the last call raised no alert.
TEST(PPDOptionValidation, UnresolvableChanges)
{
    // pxlmono: two-sided printing needs the duplexer, which is not installed.
    PPDBench mono(kPxlMono);
    HXScriptedAlertResponder alerts;
    EXPECT_FALSE(mono.wrapper->willChangeOption(QStringLiteral("Duplex"), QStringLiteral("DuplexNoTumble"), mono.info));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("Changing the setting of Double-Sided Printing to Long Edge (Standard) would cause a "
                             "conflict that cannot be resolved. No change will be made."));
    EXPECT_EQ(alerts.last().buttons, kOK);
    EXPECT_TRUE(alerts.last().informativeText.isEmpty());
    EXPECT_EQ(mono.marked("Duplex"), QStringLiteral("None"));
    // A refused change leaves no trace in the settings either, not even the value the option
    // already had.
    EXPECT_FALSE(mono.setting(kJWPrintSettingsDuplexKey).isValid());

    // Brother: Tray 2 needs a second tray, which is not installed.
    PPDBench brother(ppdFixture("openprinting-Brother-BRHL14_1_GPL.ppd"));
    EXPECT_FALSE(brother.wrapper->willChangeOption(QStringLiteral("InputSlot"), QStringLiteral("Tray2"), brother.info));
    ASSERT_EQ(alerts.count(), 2);
    // Only the start of the message and the part from the choice on are compared; the option's
    // readable name between them is left open.
    EXPECT_TRUE(alerts.last().messageText.startsWith(QStringLiteral("Changing the setting of ")));
    EXPECT_TRUE(alerts.last().messageText.contains(QStringLiteral(" to Tray2 would cause a conflict")));

    // A value that is no choice of the option, and a custom option without such an option: YES
    // without an alert.
    EXPECT_TRUE(mono.wrapper->willChangeOption(QStringLiteral("Duplex"), QStringLiteral("Sideways"), mono.info));
    EXPECT_EQ(alerts.count(), 2);
}

TEST(PPDOptionValidation, CustomDestinationPaperOutsideTheLimits)
{
    // The limit is checked with a tolerance: 865x1297 is 1 point over in each direction and
    // passes, while 900x1300 is 36 and 4 points over and is refused.
    struct Case {
        const char *media;
        bool allowed;
    } cases[] = {
        {"Custom.865x1297", true},  // within a point of 864 x 1296
        {"Custom.900x1300", false},
    };
    for (const Case &c : cases) {
        PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
        // The destination paper is read from the print settings, not from a mark, so it is enough
        // to write the media name before the call. The option being changed, Resolution, has
        // nothing to do with paper, yet the change is still judged against it.
        b.setSetting(QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), QString::fromLatin1(c.media));
        HXScriptedAlertResponder alerts;
        EXPECT_EQ(b.wrapper->willChangeOption(QStringLiteral("Resolution"), QStringLiteral("300dpi"), b.info), c.allowed)
            << c.media;
        if (c.allowed) {
            EXPECT_EQ(alerts.count(), 0);
            EXPECT_EQ(b.marked("Resolution"), QStringLiteral("300dpi"));
        } else {
            // This refusal has its own wording, with the option and choice in quotes, and differs
            // from the alert for a conflict between options.
            ASSERT_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().messageText,
                      QStringLiteral("Changing \"Resolution\" to \"300 DPI\" would cause an unresolvable conflict with "
                                     "the selected custom paper. No change will be made."));
            EXPECT_EQ(alerts.last().buttons, kOK);
            // The trial mark is undone.
            EXPECT_EQ(b.marked("Resolution"), QStringLiteral("600dpi"));
            EXPECT_FALSE(b.setting(QStringLiteral("Resolution")).isValid());
        }
    }
}

// Every marked choice of the PPD, as option=choice.
QStringList allMarks(ppd_file_t *ppd)
{
    QStringList marks;
    // cupsArrayFirst and cupsArrayNext move a cursor kept in the array itself, so nothing in this
    // loop may walk ppd->marked a second time.
    for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd->marked)); c;
         c = static_cast<ppd_choice_t *>(cupsArrayNext(ppd->marked)))
        marks << QString::fromUtf8(c->option->keyword) + u'=' + QString::fromUtf8(c->choice);
    // Sorted, so two snapshots are equal exactly when they hold the same marks.
    marks.sort();
    return marks;
}

// Compares the marks of the whole PPD before and after a refusal, not only the option that was
// asked for, because a trial mark can disturb other options too.
TEST(PPDOptionValidation, RefusedChangeLeavesEveryMarkAsItWas)
{
    struct Case {
        const char *what, *option, *choice, *media;
    } cases[] = {
        // The tray is tried against the custom destination paper, which no tray takes.
        {"tray against a custom paper", "InputSlot", "Tray1", "Custom.900x1300"},
        {"resolution against a custom paper", "Resolution", "300dpi", "Custom.900x1300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PPDBench b(ppdFixture("fendrel-conflicts.ppd"));
        // In libcups, marking a tray also removes the ManualFeed mark. A trial of InputSlot
        // therefore touches two options, and putting back InputSlot alone would lose this one.
        b.wrapper->markOption("ManualFeed", "True");
        ASSERT_EQ(b.marked("ManualFeed"), QStringLiteral("True"));
        b.setSetting(QStringLiteral("com.zelto.print.PageToPaperMappingMediaName"), QString::fromLatin1(c.media));
        // Taken after the setup, since the manual feed mark is part of the state that has to come
        // back.
        const QStringList before = allMarks(b.ppd());
        HXScriptedAlertResponder alerts;
        EXPECT_FALSE(b.wrapper->willChangeOption(QString::fromLatin1(c.option), QString::fromLatin1(c.choice), b.info));
        EXPECT_EQ(allMarks(b.ppd()), before);
    }
}

TEST(PPDConflictAlerts, TextsOfEveryAlert)
{
    ensureApp();
    // The alert methods build their texts from their arguments alone, so a wrapper without printer
    // or print info will do.
    JW_PPDWrapper w(nullptr, nullptr, nullptr);
    // Two answers are scripted for four alerts. They are used in order: the second button makes
    // the first call return false, the first button makes the next return true. The results of the
    // last two calls are not checked.
    HXScriptedAlertResponder alerts({HXAlertSecondButtonReturn, HXAlertFirstButtonReturn});
    EXPECT_FALSE(w.displayUninstalledOptionAlert(QStringLiteral("Paper Size"), QStringLiteral("Legal"),
                                                 QStringLiteral("Letter")));
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("The Paper Size option, Legal, isn't available, because the printer doesn't have the "
                             "necessary hardware or the printer's available features aren't correctly set."));
    EXPECT_EQ(alerts.last().informativeText,
              QStringLiteral("To scale to fit to Letter, click Continue. To change Paper Size to its previous setting, "
                             "click Cancel."));
    // The arguments are the paper, the option in its way, that option's present choice and the
    // choice offered instead.
    EXPECT_TRUE(w.displaySingleResolvablePaperConflictAlert(QStringLiteral("A5"), QStringLiteral("Media Source"),
                                                            QStringLiteral("Envelope"), QStringLiteral("Default")));
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("The destination paper, A5, is not available when Media Source is set to Envelope."));
    EXPECT_EQ(alerts.last().informativeText,
              QStringLiteral("To set Media Source to Default, click Continue. To change the destination paper to its "
                             "previous setting, click Cancel."));
    // The caller supplies the finished list of changes, and it appears unaltered as the
    // informative text, final newline included.
    w.displayMultipleResolvablePaperConflictAlert(QStringLiteral("A5"), QStringLiteral("line\n"));
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("Changing the setting of the destination paper to A5 will cause conflicts with other print "
                             "settings. The following changes can be made to resolve the conflicts. To accept the "
                             "changes, select Continue. To revert the destination paper, select Cancel."));
    EXPECT_EQ(alerts.last().informativeText, QStringLiteral("line\n"));
    w.displayUnresolvablePaperConflictAlert(QStringLiteral("A5"));
    EXPECT_EQ(alerts.last().messageText,
              QStringLiteral("Changing the destination paper to A5 would cause a conflict that cannot be resolved. No "
                             "change will be made."));
    EXPECT_EQ(alerts.last().buttons, kOK);
    EXPECT_EQ(alerts.count(), 4);
    // The methods hand back the user's answer as their result, so each alert has to be over before
    // they return; a mode that answers later would not do.
    for (const auto &r : alerts.records())
        EXPECT_EQ(r.mode, HXAlertPresenter::Mode::Modal);
}
