#pragma once
// Threads that live as long as the server (the scheduler of each queue, the communications
// thread of each actual printer, ...): ThreadObjects counted against a process-wide limit, so
// that a server with a great many printers and queues refuses further ones cleanly instead of
// running out of threads.
//
// The limit is 80 percent of the configured thread limit (800 with the default of 1000). A
// start beyond it is refused with DPA_E_ISO_SER_SER_BUS carrying message 826, logged once, and
// the thread does not run; the creator then deletes the object (destroy). Every started or
// refused object holds its place in the count until it is deleted.
//
// Ownership and use as for ThreadObject (Thread.h).
// Thread-safety: the count is guarded by ptc_mutex; objects may be started and deleted from
// any thread.

#include "common/MutualExclusion.h"
#include "common/Thread.h"

namespace qv {

class PermanentThreadObject : public ThreadObject {
  public:
    // Counts the thread, then starts it unless the count is beyond the limit.
    StatusCode start() override;
    // Gives the thread's place in the count back.
    ~PermanentThreadObject() override;

    static MutualExclusion ptc_mutex;
    // Permanent threads started (or refused) and not yet deleted; guarded by ptc_mutex.
    static int permanent_thread_count;
    // Set at program start from the configured thread limit; guarded by ptc_mutex.
    static int PERMANENT_THREAD_LIMIT;

  protected:
    PermanentThreadObject() = default;

  private:
    bool counted_ = false; // this object holds a place in the count
};

} // namespace qv
