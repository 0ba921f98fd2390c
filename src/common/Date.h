#pragma once
// Calendar dates held as Julian day numbers (1 January 2000 is day 2451545).
//
// A `Date` accepts the Gregorian calendar from 14 September 1754 (OLDEST_DATE) on, with no
// upper limit short of the 32-bit day number. Day 31 is accepted in every month and carries
// into the next (31 February 2001 is 3 March 2001). A date that is not valid is reported
// (message 516) and holds the day number 4294967295.
//
// Dates are values: copy them freely; no operation locks or allocates (except the report of an
// invalid date). Any thread may use its own dates.

#include <compare>
#include <cstdint>
#include <iosfwd>

namespace qv {

class Date {
  public:
    static constexpr std::uint32_t INVALID_DAY_NUMBER = 0xFFFFFFFFu;

    // 26 April 1993.
    constexpr Date() = default;
    // DAY 1 to 31, MONTH 1 to 12, YEAR with four digits; an invalid date is reported.
    constexpr Date(unsigned day, unsigned month, unsigned year)
        : dayNumber_(toDayNumber(day, month, year)) {
        if (dayNumber_ == INVALID_DAY_NUMBER)
            reportInvalid(day, month, year);
    }
    constexpr Date(const Date &) = default;
    constexpr Date &operator=(const Date &) = default;

    unsigned getDay() const;
    unsigned getMonth() const;
    unsigned getYear() const;

    friend constexpr bool operator==(const Date &, const Date &) = default;
    friend constexpr auto operator<=>(const Date &, const Date &) = default;

    // N days later or earlier.
    friend Date operator+(const Date &date, unsigned n) {
        return fromDayNumber(date.dayNumber_ + n);
    }
    friend Date operator+(unsigned n, const Date &date) { return date + n; }
    friend Date operator-(const Date &date, unsigned n) {
        return fromDayNumber(date.dayNumber_ - n);
    }
    // The date whose day number is the sum of both.
    friend Date operator+(const Date &a, const Date &b) {
        return fromDayNumber(a.dayNumber_ + b.dayNumber_);
    }
    // The number of days from B to A.
    friend int operator-(const Date &a, const Date &b) {
        return static_cast<int>(a.dayNumber_ - b.dayNumber_);
    }
    Date &operator+=(unsigned n) {
        dayNumber_ += n;
        return *this;
    }
    Date &operator-=(unsigned n) {
        dayNumber_ -= n;
        return *this;
    }

  private:
    static constexpr std::uint32_t DEFAULT_DAY_NUMBER = 2449104; // 26 April 1993

    static constexpr std::uint32_t toDayNumber(unsigned day, unsigned month, unsigned year) {
        const bool afterOldest =
            year > 1754 || (year == 1754 && month > 9) || (year == 1754 && month == 9 && day >= 14);
        if (!afterOldest || month < 1 || month > 12 || day < 1 || day > 31)
            return INVALID_DAY_NUMBER;
        std::uint64_t m = month;
        std::uint64_t y = year;
        if (m > 2) {
            m -= 3;
        } else {
            m += 9;
            y -= 1;
        }
        const std::uint64_t c = y / 100;
        const std::uint64_t r = y - 100 * c;
        const std::uint64_t number =
            (146097 * c) / 4 + (1461 * r) / 4 + (153 * m + 2) / 5 + day + 1721119;
        return number < INVALID_DAY_NUMBER ? static_cast<std::uint32_t>(number)
                                           : INVALID_DAY_NUMBER;
    }
    static Date fromDayNumber(std::uint32_t number) {
        Date date;
        date.dayNumber_ = number;
        return date;
    }
    static void reportInvalid(unsigned day, unsigned month, unsigned year);
    // The calendar date of the day number.
    void toCalendar(unsigned &day, unsigned &month, unsigned &year) const;

    std::uint32_t dayNumber_ = DEFAULT_DAY_NUMBER;
};

// Writes month/day/year as plain decimal numbers (4/26/1993).
std::ostream &operator<<(std::ostream &os, const Date &date);

// 14 September 1754, the earliest date a Date accepts.
inline constexpr Date OLDEST_DATE{14, 9, 1754};

} // namespace qv
