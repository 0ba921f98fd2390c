#pragma once
// The light thread class of the client library: a thread for a plain start function, without
// status codes, deadlock monitor or self-deletion.
//
// The constructor starts the thread (with 1 MiB of stack) and reports in its status argument
// whether it runs (0) or could not be created (3). The owner may wait for the thread's end,
// without limit or for a number of milliseconds, and must delete the object.
//
// Nothing ends a thread from outside. cancel() asks the thread to stop, which a start function
// sees through ThinThread::stopRequested(), and waits a bounded time for it to end; a thread
// that does not end by then runs on by itself, with nothing of the object left for it to use.
// Deleting an object whose thread still runs cancels it first, so owners wait for completion
// (or cancel) before deleting.
//
// Ownership: the owner owns the object; the start function's argument stays the caller's and
// must outlive the thread.
// Thread-safety: an object belongs to its owner's thread; stopRequested, getCurrentThreadID,
// yield, lock and unlock may be called from any thread.

#include <memory>

namespace qv {

namespace detail {
struct ThinThreadRecord;
} // namespace detail

class ThinThread {
  public:
    using StartFunction = int (*)(void *argument);

    enum State : int {
        STATE_CREATING = 0,
        STATE_FAILED = 1,
        STATE_RUNNING = 2,
        STATE_CANCELLED = 4
    };
    enum Status : int { STATUS_OK = 0, STATUS_TIMED_OUT = 2, STATUS_ERROR = 3 };

    // How long cancel() waits for the thread to end.
    static constexpr int CANCEL_WAIT_MILLISECONDS = 10000;
    // The stack of every thin thread.
    static constexpr unsigned long STACK_SIZE = 1024 * 1024;

    // Starts START(ARGUMENT) on a new thread; STATUS receives 0 when it runs, 3 when it could
    // not be created.
    ThinThread(StartFunction start, void *argument, int &status);
    // Cancels the thread unless it was cancelled already.
    virtual ~ThinThread();
    ThinThread(const ThinThread &) = delete;
    ThinThread &operator=(const ThinThread &) = delete;

    // Asks the thread to stop and waits up to CANCEL_WAIT_MILLISECONDS for it to end.
    void cancel();
    // Waits for the thread to end: without limit when MILLISECONDS is negative, else at most
    // that long. STATUS receives 0 when it has ended, 2 when the time ran out (3 for a thread
    // that was never created). Always answers 0.
    int waitForCompletion(int &status, int milliseconds);
    // The thread's identifier; all ones when it was not created.
    unsigned int identify() const { return threadId_; }

    // Whether the calling thin thread has been asked to stop (false on any other thread).
    static bool stopRequested();
    static unsigned int getCurrentThreadID();
    static void yield();
    // A process-wide lock for the users of thin threads (re-entrant).
    static void lock();
    static void unlock();

  private:
    std::shared_ptr<detail::ThinThreadRecord> record_; // shared with the running thread
    int state_ = STATE_CREATING;
    int status_ = STATUS_OK;
    unsigned int threadId_ = ~0u;
};

} // namespace qv
