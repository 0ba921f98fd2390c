#pragma once
// A time of day in hours, minutes and seconds.
//
// Arithmetic works on the whole time in seconds and then recomputes hour, minute and second;
// the hour is not reduced to 0 to 23 (23:00:00 plus 02:00:00 is 25:00:00), and a subtraction
// gives the absolute difference (10:00:00 minus 11:30:00 is 01:30:00).
//
// Times are values: copy them freely. Any thread may use its own times.

#include "common/Str.h"

namespace qv {

class Time {
  public:
    Time(int hour, int minute, int second);

    Time &operator+=(const Time &other);
    Time &operator-=(const Time &other);
    friend Time operator+(Time a, const Time &b) { return a += b; }
    friend Time operator-(Time a, const Time &b) { return a -= b; }

    // Writes hour, minute and second as two-digit numbers at least, "09:05:03"; nothing for a
    // null pointer.
    void getString(Str *text) const;

  private:
    void setTicks(long long ticks);

    int hour_;
    int minute_;
    int second_;
    int ticks_; // the whole time in seconds
};

} // namespace qv
