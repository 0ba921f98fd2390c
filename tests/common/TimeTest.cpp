/*
 * Checks Time's clock-style text and its arithmetic, using text, which renders a Time through
 * getString.
 */
#include "common/Time.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

std::string text(const Time &time) {
    Str out;
    time.getString(&out);
    return out.ptr();
}

TEST(Time, ArithmeticWorksOnSecondsAndKeepsHoursPastTheDay) {
    EXPECT_EQ(text(Time(9, 5, 3)), "09:05:03");
    EXPECT_EQ(text(Time(23, 0, 0) + Time(2, 0, 0)), "25:00:00");
    // Subtraction gives the distance in either order, so 10:00 minus 11:30 is 01:30.
    EXPECT_EQ(text(Time(10, 0, 0) - Time(11, 30, 0)), "01:30:00");
    EXPECT_EQ(text(Time(11, 30, 0) - Time(10, 0, 0)), "01:30:00");
    EXPECT_EQ(text(Time(0, 59, 59) + Time(0, 0, 1)), "01:00:00");
    EXPECT_EQ(text(Time(0, 0, 90)), "00:00:90"); // kept as given until arithmetic
    EXPECT_EQ(text(Time(0, 0, 90) + Time(0, 0, 0)), "00:01:30");
    Time running(1, 0, 0);
    running += Time(0, 30, 0);
    running -= Time(0, 0, 1);
    EXPECT_EQ(text(running), "01:29:59");
    // Only asks that a null target not crash.
    running.getString(nullptr);
}

} // namespace
} // namespace qv::test
