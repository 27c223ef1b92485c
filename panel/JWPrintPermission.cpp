/*
 * Decides, by asking the provider in use, whether the application may print, and tells the user
 * when it may not. The questions come in a fixed order, and a yes to the first or a no to the
 * second allows printing without the entitlement being read.
 */
#include "JWPrintPermission.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXAlertPresenter.h"

#include <QGuiApplication>
#include <QIcon>

const QString kJWPrintEntitlementKey = QStringLiteral("com.zelto.security.print");

namespace {
std::shared_ptr<JWPrintPermissionProvider> &installed()
{
    static std::shared_ptr<JWPrintPermissionProvider> provider;
    return provider;
}
} // namespace

void JWSetPrintPermissionProvider(std::shared_ptr<JWPrintPermissionProvider> provider)
{
    installed() = std::move(provider);
}

std::shared_ptr<JWPrintPermissionProvider> JWPrintPermissionProviderInUse()
{
    // The default is made at first use, and again after null was installed, so callers do not get
    // a null provider.
    if (!installed())
        installed() = std::make_shared<JWPrintPermissionProvider>();
    return installed();
}

bool JWApplicationMayPrint()
{
    // Holding the shared pointer keeps this provider alive until the last question, even if
    // another is installed meanwhile.
    const auto provider = JWPrintPermissionProviderInUse();
    if (provider->isHandrelAppOnDeskel())
        return true;
    if (!provider->isSandboxed())
        return true;
    // Only a boolean true grants it: a missing value, a number or a string does not.
    const QVariant value = provider->entitlementValue(kJWPrintEntitlementKey);
    return value.isValid() && value.typeId() == QMetaType::Bool && value.toBool();
}

bool JWCheckApplicationMayPrint()
{
    if (JWApplicationMayPrint())
        return true;
    HXAlert alert;
    alert.addButtonWithTitle(jwGetLocalizedString(QStringLiteral("OK")));
    alert.messageText = jwGetLocalizedString(QStringLiteral("This application does not support printing."));
    alert.informativeText = jwGetLocalizedString(QStringLiteral("Please contact the application's developer."));
    alert.style = HXAlert::Style::Critical;
    alert.iconName = QGuiApplication::windowIcon().name(); // the application's icon, when it has a named one
    HXAlertPresenter::runModal(alert);
    return false;
}
