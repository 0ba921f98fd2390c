/*
 * Converts between the Julian day numbers a Date holds and day, month and year, and logs message
 * 516 for dates its constructor rejects; each getter redoes the whole conversion.
 */
#include "common/Date.h"

#include "common/QvLog.h"

#include <ostream>
#include <string>

namespace qv {

namespace {

constexpr unsigned long MSG_INVALID_DATE = 516;

} // namespace

void Date::reportInvalid(unsigned day, unsigned month, unsigned year) {
    log(Message(MSG_INVALID_DATE,
                {std::to_string(day), std::to_string(month), std::to_string(year)}),
        SC_NULL_NC, LOG_SEV_ERROR);
}

void Date::toCalendar(unsigned &day, unsigned &month, unsigned &year) const {
    // Reverses toDayNumber on a year starting in March; for day 2451545, k = 2921703 gives y = 19,
    // e = 36465, f = 1224, d = 1, m = 10 and y = 1999.
    const std::uint64_t k = 4 * (static_cast<std::uint64_t>(dayNumber_) - 1721119) - 1;
    std::uint64_t y = k / 146097;
    const std::uint64_t e = (k - 146097 * y) / 4;
    const std::uint64_t f = (4 * e + 3) % 1461;
    std::uint64_t d = (f + 4) / 4;
    std::uint64_t m = (5 * d - 3) / 153;
    d = (5 * d - 3 - 153 * m + 5) / 5;
    y = 100 * y + (4 * e + 3) / 1461;
    // Month 10 or 11 counted from March is January or February of the next year, so the trace ends
    // at 1/1/2000.
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        y += 1;
    }
    day = static_cast<unsigned>(d);
    month = static_cast<unsigned>(m);
    year = static_cast<unsigned>(y);
}

unsigned Date::getDay() const {
    unsigned day, month, year;
    toCalendar(day, month, year);
    return day;
}

unsigned Date::getMonth() const {
    unsigned day, month, year;
    toCalendar(day, month, year);
    return month;
}

unsigned Date::getYear() const {
    unsigned day, month, year;
    toCalendar(day, month, year);
    return year;
}

std::ostream &operator<<(std::ostream &os, const Date &date) {
    return os << date.getMonth() << '/' << date.getDay() << '/' << date.getYear();
}

} // namespace qv
