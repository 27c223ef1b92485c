// A range of indexes: where it starts and how many it covers, such as a run of document pages.
#pragma once

#include <QList>
#include <QMetaType>
#include <cstdint>

struct HXRange {
    int64_t location = 0;
    int64_t length = 0;

    int64_t end() const { return location + length; }
    friend bool operator==(const HXRange &, const HXRange &) = default;
};

Q_DECLARE_METATYPE(HXRange)
Q_DECLARE_METATYPE(QList<HXRange>)
