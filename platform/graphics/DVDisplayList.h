// Display lists: drawing recorded once through a recording context and replayed into any context
// later, under that context's base transform. Reference counted.
#pragma once

#include "DVBase.h"

#include <QVariantMap>

// A new, empty display list. No options are defined; pass an empty map.
DVDisplayListRef DVDisplayListCreate(const QVariantMap &options = {});
DVDisplayListRef DVDisplayListRetain(DVDisplayListRef list);
void DVDisplayListRelease(DVDisplayListRef list);
// Forgets everything recorded so far (recording contexts still open keep recording into it).
void DVDisplayListReset(DVDisplayListRef list);
// Whether nothing has been handed to the list yet (a recording context hands over what it drew
// when it is released).
bool DVDisplayListIsEmpty(DVDisplayListRef list);

// A recording context over the list (the list is retained): user space in points, origin at the
// bottom-left corner. What is drawn goes to the list when the context is released.
DVContextRef DVDisplayListContextCreate(DVDisplayListRef list);

// Replays the list into context: the recording's user space is mapped by the context's base
// transform (not its CTM), inside the context's current clip. Drawing a list into a recording
// context records the replay.
void DVDisplayListDrawInContext(DVDisplayListRef list, DVContextRef context);

using DVDisplayListHolder = DVHolder<DVDisplayListRef, DVDisplayListRelease>;
