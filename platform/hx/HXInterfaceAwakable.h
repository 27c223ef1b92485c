// Widgets that want to finish their set-up once their interface description has been built
// (children, properties and placeholders in place) implement this; the loader calls it for every
// such widget of a description before the description's controller wakes.
#pragma once

class HXInterfaceAwakable {
public:
    virtual ~HXInterfaceAwakable() = default;
    virtual void awakeFromInterface() = 0;
};
