/*
 * Keeps one fixed-size table of which thread waits for which and refuses waits that would close a
 * cycle of up to three threads. addWait searches the table under the lock for threads waiting on
 * the caller, and for threads waiting on those, before it claims the lowest free entry. removeWait
 * clears entries and pulls highest_ back, so both scans stop at the highest entry still in use.
 */
#include "common/ThreadMonitor.h"

#include "common/QvEnvironment.h"
#include "common/QvLog.h"
#include "common/Trace.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qv {

namespace {

constexpr const char *TAG = "XTHM";

constexpr unsigned long MSG_DEADLOCK_TWO = 513;
constexpr unsigned long MSG_DEADLOCK_THREE = 514;

std::string hex(qv_thread_id_t id) {
    char text[16];
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(id));
    return text;
}

} // namespace

ThreadMonitor &ThreadMonitor::monitor = *new ThreadMonitor;

ThreadMonitor::ThreadMonitor() : ThreadMonitor(QvEnvironment::getOsThreadLimit()) {}

// Out-of-range limits are pulled into 1 to MAX_WAITS: 0 gives a table of one entry, and 50000
// gives one of 31999.
ThreadMonitor::ThreadMonitor(int limit) : limit_(std::clamp(limit, 1, MAX_WAITS)) {
    Trace trc(TAG, "ThreadMonitor::ThreadMonitor()", 4);
    table_.resize(static_cast<std::size_t>(limit_));
    trc.writeRecord("tid_wait_limit set to: %i", limit_);
}

ThreadMonitor::~ThreadMonitor() = default;

int ThreadMonitor::refuse(const qv_thread_id_t &waiter, const qv_thread_id_t &awaited,
                          const qv_thread_id_t *middle) {
    Trace trc(TAG, "ThreadMonitor::refuse()", 4);
    if (middle == nullptr) {
        trc.forceWriteRecord("DEADLOCK: %x waits on %x which waits on %x", waiter, awaited, waiter);
        log(Message(MSG_DEADLOCK_TWO, {hex(waiter), hex(awaited), hex(waiter)}), SC_NULL_NC,
            LOG_SEV_ERROR);
    } else {
        trc.forceWriteRecord("DEADLOCK: %x waits on %x which waits on %x which waits on %x", waiter,
                             awaited, *middle, waiter);
        log(Message(MSG_DEADLOCK_THREE, {hex(waiter), hex(awaited), hex(*middle), hex(waiter)}),
            SC_NULL_NC, LOG_SEV_ERROR);
    }
    return 0;
}

int ThreadMonitor::addWait(const qv_thread_id_t &waiter, const qv_thread_id_t &awaited, long kind) {
    Trace trc(TAG, "ThreadMonitor::addWait()", 4);
    ScopedMutex hold(lock_);
    // A thread that waits for itself never wakes.
    if (waiter == awaited)
        return refuse(waiter, awaited, nullptr);
    // Depth one: FIRST is a thread that already waits on the caller, so if it is also the awaited
    // thread, the two would wait on each other.
    for (int i = 0; i <= highest_; ++i) {
        const Entry &first = table_[i];
        if (!first.used || first.awaited != waiter)
            continue;
        // FIRST.waiter waits for the caller.
        if (first.waiter == awaited)
            return refuse(waiter, awaited, nullptr);
        // Depth two: SECOND waits on FIRST.waiter. Example: with B waiting on A and C waiting on
        // B, A asking to wait on C is refused with B as the middle. Deeper chains are only traced.
        for (int j = 0; j <= highest_; ++j) {
            const Entry &second = table_[j];
            if (!second.used || second.awaited != first.waiter)
                continue;
            if (second.waiter == awaited)
                return refuse(waiter, awaited, &first.waiter);
            trc.writeRecord("DEADLOCK WARNING: %x waits on %x, %x on %x, %x on %x", waiter, awaited,
                            first.waiter, waiter, second.waiter, first.waiter);
        }
    }

    int free = -1;
    for (int i = 0; i < limit_; ++i) {
        if (!table_[i].used) {
            free = i;
            break;
        }
    }
    // The last entry is kept free: a table that fills up means that waits are not being
    // removed, and the waiter is better refused than left to fill it.
    if (free < 0 || free >= limit_ - 1) {
        trc.forceWriteRecordNoInsert("DEADLOCK WARNING: wait table full - should not occur!");
        return 0;
    }
    // The lowest free index is taken, so entries cleared by removeWait are reused before the used
    // range grows.
    table_[free] = Entry{true, waiter, awaited, kind};
    highest_ = std::max(highest_, free);
    return 1;
}

void ThreadMonitor::removeWait(const qv_thread_id_t &awaited, long kind) {
    Trace trc(TAG, "ThreadMonitor::removeWait()", 4);
    ScopedMutex hold(lock_);
    // Entries are matched by awaited thread and kind only, so every thread recorded as waiting on
    // AWAITED is released at once.
    for (int i = 0; i <= highest_; ++i) {
        Entry &entry = table_[i];
        if (entry.used && entry.awaited == awaited && entry.kind == kind)
            entry = Entry{};
    }
    // Trailing free entries leave the scan range; index 0 is always scanned, even when it is free.
    while (highest_ > 0 && !table_[highest_].used)
        --highest_;
}

} // namespace qv
