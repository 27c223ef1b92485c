/*
 * Reference-counted tags for grey or RGB: makeSpace starts an object with one reference, owned by
 * the caller, and the release that drops the last reference deletes it.
 */
#include "DVColorSpace.h"

#include "DVPrivate_p.h"

namespace {

DVColorSpaceRef makeSpace(DVColorSpaceModel model)
{
    auto *space = new DVOpaqueColorSpace;
    space->model = model;
    return space;
}

} // namespace

DVColorSpaceRef DVColorSpaceCreateDeviceGray()
{
    return makeSpace(kDVColorSpaceModelMonochrome);
}

DVColorSpaceRef DVColorSpaceCreateDeviceRGB()
{
    return makeSpace(kDVColorSpaceModelRGB);
}

DVColorSpaceRef DVColorSpaceRetain(DVColorSpaceRef space)
{
    if (space)
        space->refs.fetch_add(1, std::memory_order_relaxed);
    return space;
}

void DVColorSpaceRelease(DVColorSpaceRef space)
{
    // Whoever takes the count from 1 to 0 deletes; acquire-release ordering makes other threads'
    // earlier uses happen before that.
    if (space && space->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete space;
}

DVColorSpaceModel DVColorSpaceGetModel(DVColorSpaceRef space)
{
    return space ? space->model : kDVColorSpaceModelUnknown;
}

size_t DVColorSpaceGetNumberOfComponents(DVColorSpaceRef space)
{
    if (!space)
        return 0;
    return space->model == kDVColorSpaceModelMonochrome ? 1 : 3;
}
