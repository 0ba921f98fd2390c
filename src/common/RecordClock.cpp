/*
 * Supplies record timestamps and thread ids through two replaceable function pointers, so that
 * tests can substitute fixed sources. now and threadId call whichever source is current. localNow
 * builds on now and toLocal.
 */
#include "common/RecordClock.h"

#include <atomic>

#include <unistd.h>

namespace qv {

namespace {

bool systemNow(std::timespec &now) { return ::clock_gettime(CLOCK_REALTIME, &now) == 0; }

unsigned long systemThreadId() { return static_cast<unsigned long>(::gettid()); }

// The pointers are initialised at compile time, so they are usable before any dynamic
// initialisation. Acquire loads pair with the release stores in setSources.
constinit std::atomic<RecordClock::NowFunction> nowSource{&systemNow};
constinit std::atomic<RecordClock::ThreadIdFunction> threadIdSource{&systemThreadId};

} // namespace

bool RecordClock::now(std::timespec &now) { return nowSource.load(std::memory_order_acquire)(now); }

bool RecordClock::toLocal(const std::timespec &time, RecordTime &local) {
    std::tm parts{};
    if (::localtime_r(&time.tv_sec, &parts) == nullptr)
        return false;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    // Milliseconds are truncated, not rounded: 999999999 ns gives 999.
    local.millisecond = static_cast<int>(time.tv_nsec / 1000000);
    return true;
}

bool RecordClock::localNow(RecordTime &local) {
    // LOCAL is zeroed first and again after a failed conversion, so a false result always leaves
    // it all zero.
    local = RecordTime{};
    std::timespec time{};
    if (!now(time))
        return false;
    if (!toLocal(time, local)) {
        local = RecordTime{};
        return false;
    }
    return true;
}

unsigned long RecordClock::threadId() { return threadIdSource.load(std::memory_order_acquire)(); }

void RecordClock::setSources(NowFunction now, ThreadIdFunction threadId) {
    // A null argument puts back the system default instead of storing null, so now and threadId
    // always have a function to call.
    nowSource.store(now ? now : &systemNow, std::memory_order_release);
    threadIdSource.store(threadId ? threadId : &systemThreadId, std::memory_order_release);
}

} // namespace qv
