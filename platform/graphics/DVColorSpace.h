// Colour spaces: device grey and device RGB, reference counted.
#pragma once

#include "DVBase.h"

DVColorSpaceRef DVColorSpaceCreateDeviceGray();
DVColorSpaceRef DVColorSpaceCreateDeviceRGB();
DVColorSpaceRef DVColorSpaceRetain(DVColorSpaceRef space); // NULL passes through
void DVColorSpaceRelease(DVColorSpaceRef space);           // NULL is ignored
DVColorSpaceModel DVColorSpaceGetModel(DVColorSpaceRef space);
// Components per pixel without alpha: 1 for grey, 3 for RGB, 0 for NULL.
size_t DVColorSpaceGetNumberOfComponents(DVColorSpaceRef space);

using DVColorSpaceHolder = DVHolder<DVColorSpaceRef, DVColorSpaceRelease>;
