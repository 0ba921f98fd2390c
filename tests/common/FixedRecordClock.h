#pragma once
// Fixes the time and the thread identifier stamped on trace and log records for the length of a
// test, so that whole files can be compared byte for byte. The time starts at 16 December 2026,
// 10:36:27.450 in New York (the test environment's TZ) and moves only when the test sets it;
// the thread identifier is 0x1a4. Not thread-safe: install it while no other thread writes.

#include "common/RecordClock.h"

#include <atomic>
#include <ctime>

namespace qv::test {

class FixedRecordClock {
  public:
    static constexpr std::time_t kStart = 1797435387; // 2026-12-16 10:36:27 EST
    static constexpr long kStartNanos = 450000000;
    static constexpr unsigned long kThreadId = 0x1a4;

    FixedRecordClock() {
        set(kStart, kStartNanos);
        failing().store(false);
        RecordClock::setSources(&now, &threadId);
    }
    ~FixedRecordClock() { RecordClock::setSources(nullptr, nullptr); }
    FixedRecordClock(const FixedRecordClock &) = delete;
    FixedRecordClock &operator=(const FixedRecordClock &) = delete;

    static void set(std::time_t seconds, long nanos) {
        seconds_().store(seconds);
        nanos_().store(nanos);
    }
    // While set, the clock cannot be read.
    static void setFailing(bool fail) { failing().store(fail); }

  private:
    static bool now(std::timespec &t) {
        if (failing().load())
            return false;
        t.tv_sec = seconds_().load();
        t.tv_nsec = nanos_().load();
        return true;
    }
    static unsigned long threadId() { return kThreadId; }
    static std::atomic<std::time_t> &seconds_() {
        static std::atomic<std::time_t> value{kStart};
        return value;
    }
    static std::atomic<long> &nanos_() {
        static std::atomic<long> value{kStartNanos};
        return value;
    }
    static std::atomic<bool> &failing() {
        static std::atomic<bool> value{false};
        return value;
    }
};

} // namespace qv::test
