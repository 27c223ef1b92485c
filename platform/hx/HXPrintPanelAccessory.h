// What an application's accessory view controller (an HXViewController handed to the print panel
// or page-setup sheet before its window loads) may offer beyond its title and view. Each
// operation is optional and found by name, so the application declares it Q_INVOKABLE:
//
//   bool commitEditing()                          finish editing; false keeps the pane open and
//                                                 refuses printing (absent: true)
//   void readPrintValues()                        reload the controls from the print info
//   bool shouldPrint()                            may printing proceed (absent: true)
//   QVariantList localizedSummaryItems()          summary items, each a QVariantMap with the two
//                                                 keys below
//   QStringList keyPathsForValuesAffectingPreview()
//                                                 keys whose changes need a new preview: keys the
//                                                 controller announces as an HXObject, or else
//                                                 Q_PROPERTY names with a NOTIFY signal
#pragma once

#include <QString>

inline const QString HXPrintPanelAccessorySummaryItemNameKey = QStringLiteral("HXPrintPanelAccessorySummaryItemNameKey");
inline const QString HXPrintPanelAccessorySummaryItemDescriptionKey =
    QStringLiteral("HXPrintPanelAccessorySummaryItemDescriptionKey");
