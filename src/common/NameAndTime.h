#pragma once
// NameAndTime: a file name and its time stamp, as the hot-folder scans of the logical
// printers keep them in a SimpleList<NameAndTime>. Two records are equal when both the names
// (as bytes) and the times are. A plain value; no locking.

#include <ctime>

#include "common/Str.h"

namespace qv {

struct NameAndTime {
    Str name;
    std::time_t time = 0;

    bool operator==(const NameAndTime &other) const {
        return name == other.name && time == other.time;
    }
};

} // namespace qv
