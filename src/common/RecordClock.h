#pragma once
// The time and the thread identity stamped on trace and log records.
//
// Trace files and the logger read the current time and the calling thread's identifier only
// through this class, so that a test can fix both and compare whole files byte for byte. By
// default the time is the system's real-time clock and the identifier the operating system's
// thread id (gettid).
//
// Thread-safety: every operation may be called from any thread. Replace the sources only while
// no other thread writes records.

#include <ctime>

namespace qv {

// A moment in local time, as the record formats show it.
struct RecordTime {
    int year = 0;   // with century
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 60
    int millisecond = 0;
};

class RecordClock {
  public:
    // Stores the current time; false when it cannot be read.
    using NowFunction = bool (*)(std::timespec &now);
    using ThreadIdFunction = unsigned long (*)();

    // The current time; false when it cannot be read.
    static bool now(std::timespec &now);
    // Converts a time to local time; false when the time cannot be represented.
    static bool toLocal(const std::timespec &time, RecordTime &local);
    // The current local time; false when it cannot be read or converted (LOCAL is then zero).
    static bool localNow(RecordTime &local);
    // The calling thread's identifier.
    static unsigned long threadId();

    // Replaces the sources; a null function restores the default one.
    static void setSources(NowFunction now, ThreadIdFunction threadId);
};

} // namespace qv
