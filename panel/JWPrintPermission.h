// Whether the calling application may print at all. The host's answers come from a provider:
// whether the process is a phone-OS application on the desktop, whether it runs in an application
// sandbox, and the value of an entitlement. This platform has neither sandbox nor entitlements, so
// the default provider answers "not sandboxed" and printing is allowed; a provider installed with
// JWSetPrintPermissionProvider (a host with a sandbox, or a test) replaces it.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class JWPrintPermissionProvider {
public:
    virtual ~JWPrintPermissionProvider() = default;
    virtual bool isHandrelAppOnDeskel() const { return false; }
    virtual bool isSandboxed() const { return false; }
    // The entitlement's value; invalid when it is missing or cannot be read.
    virtual QVariant entitlementValue(const QString &key) const { return {}; }
};

// The entitlement a sandboxed application needs, as a boolean true.
extern const QString kJWPrintEntitlementKey; // "com.zelto.security.print"

// Installs provider (null: the default one again).
void JWSetPrintPermissionProvider(std::shared_ptr<JWPrintPermissionProvider> provider);
std::shared_ptr<JWPrintPermissionProvider> JWPrintPermissionProviderInUse();

// The test itself, without any alert.
bool JWApplicationMayPrint();
// The test; a refusal runs the "does not support printing" alert application-modally first.
bool JWCheckApplicationMayPrint();
