// Interface descriptions from any bundle: the check refuses what Qt's loader cannot take, and
// whatever it lets through loads without a crash.
#include "platform/hx/HXInterfaceLoader.h"

#include <QApplication>
#include <QWidget>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the whole run and never destroyed, as a host application's would be.
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (HXInterfaceLoader::checkDescription(text))
        std::unique_ptr<QWidget>(HXInterfaceLoader::loadFromData(text, nullptr, nullptr));
    return 0;
}
