// The remote pane host as the model's listener for new PPD marks.
#include "JWRemotePDEHost.h"
#include "JWRemotePDEHostViewController.h"

void JWRemotePDEHost::ppdMarkedOptionsDidChange()
{
    // From the event loop: the message waits for the service's reply, which no caller of the
    // marking should sit through.
    QPointer<JWRemotePDEHostViewController> controller = remoteViewController();
    if (controller)
        QMetaObject::invokeMethod(controller, [controller] {
            if (controller)
                controller->updatePPDMarkedOptions();
        }, Qt::QueuedConnection);
}
