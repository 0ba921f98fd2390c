#pragma once
// The deadlock monitor: a table of which thread waits for which.
//
// Every wait for a thread's completion is recorded here before it starts and removed when it
// ends. A wait that would close a cycle (a thread waiting for itself, two threads waiting for
// each other, or three in a circle) is refused: message 513 or 514 is logged and addWait
// answers 0, so that the waiter carries on with an error instead of hanging the server. A
// longer chain that does not close is only traced. The table has a fixed number of entries;
// a wait that takes the last one, or finds none free, is refused too.
//
// One monitor, `ThreadMonitor::monitor`, serves the whole process; its table has as many
// entries as the configured thread limit (at most 31999).
//
// Thread-safety: every operation may be called from any thread; the table is read and written
// only under the monitor's lock.

#include "common/MutualExclusion.h"
#include "common/Thread.h"

#include <vector>

namespace qv {

class ThreadMonitor {
  public:
    static constexpr int MAX_WAITS = 31999;
    // The only kind of wait the system records.
    static constexpr long WAIT_FOR_COMPLETION = 1;

    // A table of QvEnvironment::getOsThreadLimit() entries, at most MAX_WAITS.
    ThreadMonitor();
    // A table of LIMIT entries (1 to MAX_WAITS).
    explicit ThreadMonitor(int limit);
    virtual ~ThreadMonitor();
    ThreadMonitor(const ThreadMonitor &) = delete;
    ThreadMonitor &operator=(const ThreadMonitor &) = delete;

    // Records that WAITER waits for AWAITED. 1 when recorded; 0 when the wait would deadlock
    // (logged) or the table has no room left (traced); nothing is recorded then.
    int addWait(const qv_thread_id_t &waiter, const qv_thread_id_t &awaited, long kind);
    // Removes every recorded wait of KIND for AWAITED.
    void removeWait(const qv_thread_id_t &awaited, long kind);

    int getLimit() const { return limit_; }

    // Never destroyed: threads that run on while the process exits still use it.
    static ThreadMonitor &monitor;

  private:
    struct Entry {
        bool used = false;
        qv_thread_id_t waiter = 0;
        qv_thread_id_t awaited = 0;
        long kind = 0;
    };

    // Logs a refused wait and traces the chain; always 0.
    int refuse(const qv_thread_id_t &waiter, const qv_thread_id_t &awaited,
               const qv_thread_id_t *middle);

    MutualExclusion lock_;
    std::vector<Entry> table_; // guarded by lock_
    int highest_ = 0;          // highest index ever in use; entries above it are free
    int limit_;
};

} // namespace qv
