#pragma once
// The system's own reader of date-and-time texts in seven fixed formats.
//
// qvStrptime is not the C library's strptime: it knows exactly the seven formats below (by
// their text), reads the fields in the order the format names them, and does not compare the
// separators of the text with those of the format: any of ":", "/", "." and a blank ends a
// field, and a field is at most 5 characters long. Two-digit years 00 to 70 are 2000 to 2070,
// 71 to 99 are 1971 to 1999. Missing fields read as 0; a text is never rejected.
//
// Thread-safety: every function may be called from any thread.

#include <ctime>

namespace qv {

inline constexpr const char *FMT1 = "%Y%m%d%H%M%S";
inline constexpr const char *FMT2a = "%H:%M:%S %m/%d/%Y";
inline constexpr const char *FMT2b = "%H:%M:%S %m/%d/%y";
inline constexpr const char *FMT3a = "%H:%M:%S %d/%m/%Y";
inline constexpr const char *FMT3b = "%H:%M:%S %d/%m/%y";
inline constexpr const char *FMT3c = "%H.%M.%S %d/%m/%y";
inline constexpr const char *FMT3d = "%H:%M:%S %d.%m.%y";

// Reads TEXT in FORMAT, one of the seven, into year, month, day of month, hour, minute and
// second of TM (the other fields keep their values): 1. A FORMAT that is none of the seven
// gives 0. Either way the daylight-saving flag of TM is set to that of the current local time.
int qvStrptime(const char *text, const char *format, std::tm *tm);

// Reads one field of TEXT from POSITION into VALUE and moves POSITION past it and past the one
// character (a separator) that follows, unless the text ends there.
void strptime_conv(int &position, const char *text, int &value);
// A year as read, in years since 1900.
int strptime_conv_year(int year);

} // namespace qv
