// The layout, two-sided and colour, and paper-handling panes and their rows, by class name.
#include "JWBookletViewController.h"
#include "JWBorderTypeViewController.h"
#include "JWPaperHandlingController.h"
#include "JWDuplexController.h"
#include "JWFlipHorizontalViewController.h"
#include "JWLayoutController.h"
#include "JWLayoutDirectionViewController.h"
#include "JWPagesPerSheetViewController.h"
#include "JWPrintInColorController.h"
#include "JWReversePageOrientationViewController.h"
#include "JWSegmentedControl.h"

#include "platform/hx/HXInterfaceLoader.h"

// Hands the interface loader a name and a C++ type for each class of these panes, so that an
// interface description can ask for them by string. Each string has to spell the class name
// exactly as the descriptions do, since the compiler does not compare the two. The calls do not
// use each other's results, but they must have run before a description that relies on these names
// is loaded. A new row for one of these panes needs its own line here.
void JWRegisterLayoutPanesInterfaceClasses()
{
    // The one widget in the list, hence registerWidgetClass; the others are controllers. The
    // layout direction row reaches its control of this type through an outlet.
    HXInterfaceLoader::registerWidgetClass<JWSegmentedControl>(QStringLiteral("JWSegmentedControl"));
    HXInterfaceLoader::registerControllerClass<JWLayoutController>(QStringLiteral("JWLayoutController"));
    HXInterfaceLoader::registerControllerClass<JWPagesPerSheetViewController>(QStringLiteral("JWPagesPerSheetViewController"));
    HXInterfaceLoader::registerControllerClass<JWLayoutDirectionViewController>(
        QStringLiteral("JWLayoutDirectionViewController"));
    HXInterfaceLoader::registerControllerClass<JWBorderTypeViewController>(QStringLiteral("JWBorderTypeViewController"));
    HXInterfaceLoader::registerControllerClass<JWReversePageOrientationViewController>(
        QStringLiteral("JWReversePageOrientationViewController"));
    HXInterfaceLoader::registerControllerClass<JWFlipHorizontalViewController>(
        QStringLiteral("JWFlipHorizontalViewController"));
    HXInterfaceLoader::registerControllerClass<JWBookletViewController>(QStringLiteral("JWBookletViewController"));
    HXInterfaceLoader::registerControllerClass<JWPrintInColorController>(QStringLiteral("JWPrintInColorController"));
    HXInterfaceLoader::registerControllerClass<JWDuplexController>(QStringLiteral("JWDuplexController"));
    HXInterfaceLoader::registerControllerClass<JWPaperHandlingController>(QStringLiteral("JWPaperHandlingController"));
    // This type and the five after it have no include of their own name above; their declarations
    // arrive through the pane headers, so an include that looks unneeded may be the one that
    // supplies them.
    HXInterfaceLoader::registerControllerClass<JWCollatePagesController>(QStringLiteral("JWCollatePagesController"));
    HXInterfaceLoader::registerControllerClass<JWPagesToPrintViewController>(QStringLiteral("JWPagesToPrintViewController"));
    HXInterfaceLoader::registerControllerClass<JWPageOrderViewController>(QStringLiteral("JWPageOrderViewController"));
    HXInterfaceLoader::registerControllerClass<JWScaleToFitPaperViewController>(
        QStringLiteral("JWScaleToFitPaperViewController"));
    HXInterfaceLoader::registerControllerClass<JWDestinationPaperSizeViewController>(
        QStringLiteral("JWDestinationPaperSizeViewController"));
    HXInterfaceLoader::registerControllerClass<JWScaleDownOnlyViewController>(QStringLiteral("JWScaleDownOnlyViewController"));
}
