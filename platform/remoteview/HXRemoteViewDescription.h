// How a remote panel's view crosses to the host: the service describes the controls of its real
// widgets as a list of records, the host builds and mirrors matching widgets (HXRemoteView), and
// the user's changes come back by control name. This works the same on a desktop and under the
// offscreen platform, needs no shared window system and no pixels on the wire, and leaves keyboard
// focus and accessibility with the host's own widgets.
//
// A record: {"Kind": "label" | "checkbox" | "combo" | "line" | "spin" | "radio" | "button",
//            "Name": the widget's object name, or "#<index>" when it has none or a duplicate,
//            "Text": caption, "Value": current value, "Items": [combo texts], "Enabled": BOOL,
//            "Minimum"/"Maximum": spin limits}
#pragma once

#include <QVariantList>

class QWidget;

namespace HXRemoteViewDescription {
extern const QString kKind, kName, kText, kValue, kItems, kEnabled, kMinimum, kMaximum;
// The visible controls under root, in creation order.
QVariantList describe(QWidget *root);
// Sets the named control's value as a user would (its signals fire); false when there is no such
// control or the value does not fit it.
bool apply(QWidget *root, const QString &name, const QVariant &value);
} // namespace HXRemoteViewDescription
