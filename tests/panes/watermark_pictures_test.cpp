// The watermark pane's location pictures are the panel's own PNG files, read without loading any
// image-format plug-in. A process of its own: whether a plug-in is loaded is a fact of the process.
#include "panes/JWWatermarkController.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXPrintInfo.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLibraryInfo>
#include <QToolButton>

#include <dlfcn.h>

namespace {

// The image-format plug-ins installed that this process has loaded, by file name.
std::string loadedImageFormatPlugins()
{
    QStringList loaded;
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    for (const QString &name : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        const QByteArray path = dir.filePath(name).toLocal8Bit();
        if (void *handle = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(handle);
            loaded << name;
        }
    }
    return loaded.join(QStringLiteral(", ")).toStdString();
}

TEST(WatermarkPictures, BothOrientationsShowTheirPicturesWithNoImageFormatPlugInLoaded)
{
    fendrel::test::ensureApp();
    ASSERT_NE(FendrelBundle(), nullptr);
    ASSERT_EQ(loadedImageFormatPlugins(), "") << "loaded before the pane was made";
    std::unique_ptr<JWWatermarkController> pane(qobject_cast<JWWatermarkController *>(
        JWPrintPanelSections::makePane(QStringLiteral("JWWatermarkController"), QStringLiteral("ui/JWWatermark"))));
    ASSERT_NE(pane, nullptr);
    const std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
    pane->setPrintInfo(info);
    pane->showExpandedPrintOption(true);
    pane->view()->show();
    JWWatermarkTextViewController *text = pane->watermarkTextViewController();
    ASSERT_NE(text, nullptr);
    for (const uint16_t orientation : {uint16_t(2), uint16_t(1)}) {
        info->setPaperOrientation(orientation);
        QCoreApplication::processEvents();
        pane->view()->grab(); // painted, pictures and all
        for (int i = 0; i < 5; ++i) {
            const QIcon icon = text->locationSegmentedControl()->segmentButton(i)->icon();
            ASSERT_FALSE(icon.isNull()) << "orientation " << orientation << ", segment " << i;
            EXPECT_FALSE(icon.pixmap(QSize(32, 32)).isNull()) << "orientation " << orientation << ", segment " << i;
        }
    }
    EXPECT_EQ(loadedImageFormatPlugins(), "");
}

} // namespace
