// Shared by the preset tests: a preference store of the test's own, a queue whose real PPD also
// carries printer presets and a passcode option (and the suite that puts it up), print infos as
// the panel has them (a snapshot taken, page attributes shown).
#pragma once

#include "printer_test_support.h"

#include "model/JWPrintInfoTypes.h"
#include "model/JWPresetObject.h"
#include "model/JWPresetsController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace preset_test {

// A queue made from the cups-filters colour laser PPD with three presets and a passcode option
// added, as a vendor would ship them.
inline const char *const kPresetQueue = "fendrel_presets_ppd";

inline const QByteArray &presetPPDAdditions()
{
    static const QByteArray text =
        "*cupsPreset Photo/Photo Tray: \"\n"
        "  *InputSlot Upper *ColorModel RGB\n"
        "  com.zelto.print.preset.graphicsType Photo\"\n"
        "*End\n"
        "*cupsPreset Draft/Draft Gray: \"*ColorModel Gray\"\n"
        "*cupsPreset Everyday: \"*InputSlot Lower\"\n"
        "*OpenUI *JobPass/Job Passcode: PickOne\n"
        "*OrderDependency: 10 AnySetup *JobPass\n"
        "*DefaultJobPass: None\n"
        "*JobPass None/None: \"\"\n"
        "*CloseUI: *JobPass\n"
        "*CustomJobPass True/Passcode: \"pop\"\n"
        "*ParamCustomJobPass Code/Passcode: 1 passcode 4 8\n";
    return text;
}

// The fixture PPD, written once into the build tree.
inline QString presetPPDPath()
{
    const QString path = QStringLiteral(FENDREL_BINARY_DIR "/test-home/preset-fixture.ppd");
    QDir().mkpath(QStringLiteral(FENDREL_BINARY_DIR "/test-home"));
    QFile in(QStringLiteral("/usr/share/ppd/cupsfilters/pxlcolor.ppd"));
    QFile out(path);
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(in.readAll());
        out.write(presetPPDAdditions());
    }
    return path;
}

// Adds the preset queue to the private scheduler (again is harmless).
inline bool ensurePresetQueue()
{
    return fendrel::test::PrintSystem::run({"lpadmin", "-p", kPresetQueue, "-E", "-v", "file:///dev/null", "-D",
                                            "Fendrel Presets", "-P", presetPPDPath()})
        .ok();
}

inline void removePresetQueue()
{
    fendrel::test::PrintSystem::run({"lpadmin", "-x", kPresetQueue});
}

using printer_test::wrap;

// A print info on the queue as the panel holds it after its window loaded: page attributes
// shown and the opening snapshot taken.
inline std::shared_ptr<HXPrintInfo> panelPrintInfo(const QString &queue)
{
    auto info = HXPrintInfo::create();
    if (auto printer = wrap(queue, info))
        info->setCurrentPrinter(printer);
    info->setPanelOptionFlags(kJWPanelOptionCopies | kJWPanelOptionPageRange | kJWPanelOptionPageAttributes);
    info->setOrigPrintInfo(info->copy());
    return info;
}

// Every test starts on empty preference stores of its own.
class PrivateStores {
public:
    PrivateStores() { qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8()); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The suite's preset queue on the private scheduler, and empty preference stores for each test.
class PresetQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fendrel::test::ensureApp();
        ASSERT_TRUE(fendrel::test::PrintSystem::use());
        ASSERT_TRUE(ensurePresetQueue());
    }
    static void TearDownTestSuite() { removePresetQueue(); }

    PrivateStores stores;
};

inline QStringList namesOf(const JWPresetList &list)
{
    QStringList names;
    for (const auto &p : list)
        names << p->presetName();
    return names;
}

inline QVariantMap settingsOf(const std::shared_ptr<HXPrintInfo> &info)
{
    return HXPrintInfo::jwPrintSettingsAsDict(info->JWPrintSettings());
}

} // namespace preset_test
