// The remote pane family's classes for the interface loader: the view in which a remote pane
// service's panels show may be placed by an interface description.
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/remoteview/HXRemoteView.h"

void JWRegisterRemotePaneInterfaceClasses()
{
    HXInterfaceLoader::registerWidgetClass<HXRemoteView>(QStringLiteral("HXRemoteView"));
}
