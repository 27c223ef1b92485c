// The custom-paper and preset records on any stored file: the same bytes as the user's
// custom-papers store and as the presets store, read by the readers the panel uses (every
// custom paper, and each stored preset by name with its settings and display name).
#include "model/JWPresetObject.h"
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    static const bool ready = [] {
        // The stores live under a configuration folder of the fuzzer's own.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        return QDir().mkpath(home.filePath(QStringLiteral("config/fendrel")));
    }();
    static int argc = 1;
    static char name[] = "fuzz_records";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (!ready)
        std::abort();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    writeFile(JWStore::userConfigPath(QStringLiteral("custom-papers.json")), bytes);
    writeFile(JWStore::userConfigPath(QStringLiteral("printing-presets.json")), bytes);

    QList<JWPaper> papers;
    if (JWPaperCopyUserPrefs(&papers) == kJWNoErr)
        for (JWPaper p : std::as_const(papers)) {
            QString id;
            JWPaperGetID(p, &id);
            JWRelease(p);
        }

    // Each preset the file names for all printers, read as the presets pop-up reads it.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject global = doc.object().value(QStringLiteral("global")).toObject();
    int n = 0;
    for (auto it = global.begin(); it != global.end() && n < 16; ++it, ++n) {
        for (const int64_t type : {kJWPresetTypeCustomGlobal, kJWPresetTypeLastUsedSettings}) {
            auto preset = JWPresetObject::initWithPresetName(it.key(), type, 0, nullptr, false);
            if (!preset)
                continue;
            (void)preset->loadPresetPrintSettingsDict();
            (void)preset->displayName();
        }
    }
    return 0;
}
