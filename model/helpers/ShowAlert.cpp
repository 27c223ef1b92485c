/*
 * Fills an alert and hands it to the presenter as a sheet on the window; a separate check compares
 * the effective user ID with 0.
 */
#include "JWHelpers.h"

#include "platform/hx/HXAlertPresenter.h"

#include <unistd.h>

void ShowAlert(QWidget *window, const QString &message, const QString &informativeText,
               std::function<void(int response)> completion)
{
    HXAlert alert;
    alert.messageText = message;
    alert.iconName = QStringLiteral("printer.filled.and.paper");
    // Only a null string keeps the alert's own text; an empty one replaces it.
    if (!informativeText.isNull())
        alert.informativeText = informativeText;
    HXAlertPresenter::beginSheet(alert, window, std::move(completion));
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}
