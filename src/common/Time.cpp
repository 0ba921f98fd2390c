/*
 * Implements Time by keeping the whole time as a count of seconds and rebuilding hour, minute and
 * second from it after each sum or difference.
 */
#include "common/Time.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

Time::Time(int hour, int minute, int second) : hour_(hour), minute_(minute), second_(second) {
    ticks_ = hour * 3600 + minute * 60 + second;
}

void Time::setTicks(long long ticks) {
    ticks_ = static_cast<int>(ticks);
    second_ = ticks_ % 60;
    minute_ = (ticks_ / 60) % 60;
    // 90061 seconds gives 25:01:01, because the hour takes every whole hour left.
    hour_ = ticks_ / 3600;
}

Time &Time::operator+=(const Time &other) {
    setTicks(static_cast<long long>(ticks_) + other.ticks_);
    return *this;
}

Time &Time::operator-=(const Time &other) {
    setTicks(std::llabs(static_cast<long long>(ticks_) - other.ticks_));
    return *this;
}

void Time::getString(Str *text) const {
    if (text == nullptr)
        return;
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%2d:%2d:%2d", hour_, minute_, second_);
    // %2d pads with a space, which this loop turns into '0'.
    for (char *p = buffer; *p != '\0'; ++p)
        if (*p == ' ')
            *p = '0';
    *text = buffer;
}

} // namespace qv
