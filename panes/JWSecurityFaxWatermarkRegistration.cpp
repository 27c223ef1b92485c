// The job security, fax and watermark panes and their rows, by the names their descriptions use.
#include "JWFaxCoverPageTextViewController.h"
#include "JWFaxDialingPrefixViewController.h"
#include "JWFaxInfoController.h"
#include "JWFaxRecipientsViewController.h"
#include "JWFaxUseCoverPageViewController.h"
#include "JWJobAccountIDViewController.h"
#include "JWJobPINFormatter.h"
#include "JWJobPinViewController.h"
#include "JWOptionalJobSecurityController.h"
#include "JWRequiredJobSecurityController.h"
#include "JWUseWatermarkViewController.h"
#include "JWWatermarkController.h"
#include "JWWatermarkTextViewController.h"

#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXSegmentedControl.h"
#include "platform/hx/HXTokenField.h"

// Ties each class to the name under which the interface loader knows it, with separate calls for
// controllers, formatters and widgets. The names are plain strings that the compiler does not
// compare with the template argument, so renaming a class means changing its string here and in
// the descriptions that use it.
void JWRegisterSecurityFaxWatermarkPanesInterfaceClasses()
{
    HXInterfaceLoader::registerControllerClass<JWRequiredJobSecurityController>(
        QStringLiteral("JWRequiredJobSecurityController"));
    HXInterfaceLoader::registerControllerClass<JWOptionalJobSecurityController>(
        QStringLiteral("JWOptionalJobSecurityController"));
    HXInterfaceLoader::registerControllerClass<JWJobAccountIDViewController>(QStringLiteral("JWJobAccountIDViewController"));
    HXInterfaceLoader::registerControllerClass<JWJobPinViewController>(QStringLiteral("JWJobPinViewController"));
    // The formatter is neither a row nor a widget, so it goes through a registration call of its
    // own.
    HXInterfaceLoader::registerFormatterClass<JWJobPINFormatter>(QStringLiteral("JWJobPINFormatter"));

    HXInterfaceLoader::registerWidgetClass<HXTokenField>(QStringLiteral("HXTokenField"));
    HXInterfaceLoader::registerControllerClass<JWFaxInfoController>(QStringLiteral("JWFaxInfoController"));
    HXInterfaceLoader::registerControllerClass<JWFaxRecipientsViewController>(QStringLiteral("JWFaxRecipientsViewController"));
    HXInterfaceLoader::registerControllerClass<JWFaxDialingPrefixViewController>(
        QStringLiteral("JWFaxDialingPrefixViewController"));
    HXInterfaceLoader::registerControllerClass<JWFaxUseCoverPageViewController>(
        QStringLiteral("JWFaxUseCoverPageViewController"));
    // The subject and message rows are two classes, each under its own name, though the includes
    // above have no header named after either.
    HXInterfaceLoader::registerControllerClass<JWFaxCoverPageSubjectViewController>(
        QStringLiteral("JWFaxCoverPageSubjectViewController"));
    HXInterfaceLoader::registerControllerClass<JWFaxCoverPageMessageViewController>(
        QStringLiteral("JWFaxCoverPageMessageViewController"));

    // The watermark text row declares its justification and location outlets as
    // HXSegmentedControl, so that type is registered. JWSegmentedControl is a different class and
    // is not registered here.
    HXInterfaceLoader::registerWidgetClass<HXSegmentedControl>(QStringLiteral("HXSegmentedControl"));
    // The pane holds the next two classes as its outlets, so all three belong together.
    HXInterfaceLoader::registerControllerClass<JWWatermarkController>(QStringLiteral("JWWatermarkController"));
    HXInterfaceLoader::registerControllerClass<JWUseWatermarkViewController>(QStringLiteral("JWUseWatermarkViewController"));
    HXInterfaceLoader::registerControllerClass<JWWatermarkTextViewController>(QStringLiteral("JWWatermarkTextViewController"));
}
