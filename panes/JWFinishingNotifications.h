// The finishing pane's notifications, each posted with the print info as object.
#pragma once

#include <QString>

// The rows' lists changed: the pane chooses its visible row again.
extern const QString kJWFinishingsNeedsUpdateNotification;        // "kJWFinishingsNeedsUpdateNotification"
// A row's selection changed: the pane writes its summary again.
extern const QString kJWFinishingsNeedsSummaryUpdateNotification; // "kJWFinishingsNeedsSummaryUpdateNotification"
