#include "JWHelpers.h"

#include "FendrelInterfaceClasses.h"
#include "JWFlippedClipView.h"
#include "JWIntegerFormatter.h"
#include "JWNoDividerSplitView.h"
#include "JWNoDividerSplitViewController.h"
#include "JWPrintPanelSeparatorLineController.h"
#include "JWPrintPanelSeparatorLineView.h"

#include "platform/hx/HXBundle.h"
#include "platform/hx/HXInterfaceLoader.h"

#include <QFileInfo>

namespace {
const char kFendrelIdentifier[] = "com.zelto.printing.private.Fendrel";
// The library's interface descriptions and string tables are compiled in under this prefix.
const char kFendrelResourceRoot[] = ":/Fendrel";

// The bundle as the platform knows it, registering the library's own resources the first time.
HXBundle *lookUpFendrelBundle()
{
    const QString identifier = QString::fromLatin1(kFendrelIdentifier);
    if (HXBundle *b = HXBundle::bundleWithIdentifier(identifier))
        return b;
    const QString root = QString::fromLatin1(kFendrelResourceRoot);
    if (!QFileInfo(root + QStringLiteral("/ui")).isDir())
        return nullptr;
    return HXBundle::registerBundle(identifier, root,
                                    {{QStringLiteral("CFBundleName"), QStringLiteral("Fendrel")},
                                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.1")}});
}
} // namespace

HXBundle *FendrelBundle()
{
    // Main thread only, as every caller is; filled once and kept for the process's life.
    static HXBundle *cached = nullptr;
    if (cached)
        return cached;
    HXBundle *b = lookUpFendrelBundle();
    if (b) {
        cached = b;
        FendrelRegisterInterfaceClasses();
    }
    return b;
}

void FendrelRegisterInterfaceClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    HXInterfaceLoader::registerWidgetClass<JWFlippedClipView>(QStringLiteral("JWFlippedClipView"));
    HXInterfaceLoader::registerWidgetClass<JWNoDividerSplitView>(QStringLiteral("JWNoDividerSplitView"));
    HXInterfaceLoader::registerWidgetClass<JWPrintPanelSeparatorLineView>(QStringLiteral("JWPrintPanelSeparatorLineView"));
    HXInterfaceLoader::registerControllerClass<JWPrintPanelSeparatorLineController>(
        QStringLiteral("JWPrintPanelSeparatorLineController"));
    HXInterfaceLoader::registerControllerClass<JWNoDividerSplitViewController>(
        QStringLiteral("JWNoDividerSplitViewController"));
    HXInterfaceLoader::registerFormatterClass<JWIntegerFormatter>(QStringLiteral("JWIntegerFormatter"));

    // Each subsystem's own classes, where that subsystem defines its registration function.
    for (void (*fn)() : {FendrelRegisterModelInterfaceClasses, FendrelRegisterPanelInterfaceClasses,
                         FendrelRegisterPanesInterfaceClasses, FendrelRegisterExtensionsInterfaceClasses,
                         FendrelRegisterPresetsPDFInterfaceClasses}) {
        if (fn)
            fn();
    }
}
