#pragma once
// Thread objects: every thread of the server is an object, and its work is the object's
// mainFunction.
//
// `Thread` starts an operating-system thread that runs mainFunction, lets other threads wait
// for its completion, and decides when the object may be deleted: once mainFunction has
// returned and permission to delete has been given, the thread deletes its own object. The
// kinds that the system uses:
// - `ThreadObject`: owned and joinable. The owner creates it on the heap, calls start, later
//   waitForCompletion (which also hands out the result the thread stored), then destroy; after
//   destroy the owner must not touch the object. destroy on an object that was never started
//   deletes it at once.
// - `ThreadProcess`: fire and forget. The creator creates it on the heap and calls start; the
//   object deletes itself when its work is done, so the creator must not touch it once start
//   has been called.
// - `ThreadObjectComm` and `ThreadProcessComm`: the same kinds with an input and an output
//   message queue (CommQueue.h). A ThreadProcessComm owns its queues; a ThreadObjectComm does
//   not.
// `PermanentThreadObject` (PermanentThreadObject.h) is a ThreadObject counted against a limit.
//
// Thread identifiers are the kernel's 32-bit thread ids; an object's id is known as soon as
// start returns. No exception leaves mainFunction: the thread catches it, logs it (an internal
// error, or out of memory for std::bad_alloc) and completes as usual. Every wait for a thread
// is registered with the deadlock monitor (ThreadMonitor.h): a wait that would close a cycle of
// waiting threads is refused with DPA_E_QVE_INTERNAL_ERROR and does not wait. Nothing stops a
// thread from outside: a class whose thread must end early asks it to (a flag, a message) and
// the thread ends by returning from mainFunction.
//
// Thread-safety: start, waitForCompletion and destroy are called from other threads than the
// one that runs the object; any number of threads may wait for one thread, before or after it
// completes, as long as they start waiting before the owner's destroy. A thread starts once.

#include "common/ConditionalVariable.h"
#include "common/StatusCode.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qv {

class CommQueue;

// A thread identifier: the kernel's thread id. 0 is no thread.
using qv_thread_id_t = std::uint32_t;

// Thread priorities, lowest to highest; values above QV_PRIORITY_HIGHEST change nothing.
enum qv_thread_priority_t : int {
    QV_PRIORITY_LOWEST = 0,
    QV_PRIORITY_BELOW_NORMAL = 1,
    QV_PRIORITY_NORMAL = 2,
    QV_PRIORITY_ABOVE_NORMAL = 3,
    QV_PRIORITY_HIGHEST = 4,
};

// While non-zero, a finishing thread removes the waits on itself from the deadlock monitor.
// The server clears it as its start-up function returns at shutdown.
extern std::atomic<int> thread_wait_valid;

class Thread {
  public:
    enum State : int { STATE_NEW = 0, STATE_STARTED = 1, STATE_FINISHED = 3 };

    // Starts the thread. A second start logs and returns an internal error and starts nothing;
    // a thread the system refuses to create is logged (message 632) and reported with the
    // server-error code, and the object stays as if never started.
    virtual StatusCode start();
    virtual ~Thread();
    // The thread's work; its result becomes the thread's exit code, which nothing reads.
    virtual int mainFunction();

    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // Gives up the rest of the time slice.
    static void yield();
    // The calling thread's identifier.
    static qv_thread_id_t getCurrentThreadID();
    // Sets the calling thread's priority; QV_PRIORITY_NORMAL is the process's own. A raise that
    // the system does not allow leaves the priority as it is.
    static void setCurrentThreadPriority(qv_thread_priority_t priority);

    // The identifier of the object's thread; 0 before start.
    qv_thread_id_t getThreadID() const { return threadId_.load(); }
    int getState() const { return state_.load(); }

    // Whether the object's thread has the identifier. A thread never started equals none.
    friend bool operator==(const Thread &thread, const qv_thread_id_t &id) {
        return thread.getState() != STATE_NEW && thread.getThreadID() == id;
    }

  protected:
    Thread();

    // Waits until mainFunction has returned (at once when it has). A thread never started, or
    // a wait that the deadlock monitor refuses, gives DPA_E_QVE_INTERNAL_ERROR (logged) and
    // does not wait.
    StatusCode waitForCompletion();
    // As waitForCompletion(); then, while the object is still certain to exist, calls AFTER
    // with whether the thread has completed.
    StatusCode waitForCompletionThen(const std::function<void(bool completed)> &after);
    // Permission to delete: a thread never started is deleted at once; otherwise the thread
    // deletes its object once mainFunction has returned. Always success.
    StatusCode destroyUponCompletion();

  private:
    static void *threadBody(void *argument);
    void publishId();
    int runMainFunction();
    void complete();
    void enterAsWaiter();
    void leaveAsWaiter();
    void awaitWaitersGone();

    ConditionalVariable completion_;        // broadcast when mainFunction has returned
    ConditionalVariable destroyPermission_; // broadcast when the object may be deleted
    std::atomic<int> state_{STATE_NEW};
    std::atomic<qv_thread_id_t> threadId_{0};

    // Guards the publication of the id and the count of waiters inside waitForCompletion; the
    // thread does not delete its object while a waiter is still inside.
    std::mutex guard_;
    std::condition_variable guardChanged_;
    int waitersInside_ = 0;
};

// An owned, joinable thread with a result.
class ThreadObject : public Thread {
  public:
    StatusCode start() override { return Thread::start(); }
    ~ThreadObject() override;
    int mainFunction() override = 0;
    // Waits for completion and copies the thread's result into RESULT. When the wait fails
    // (never started, refused), RESULT receives the wait's error instead, so that a caller is
    // never told of a result the thread has not produced. Returns the wait's status.
    virtual StatusCode waitForCompletion(StatusCode &result);
    virtual StatusCode waitForCompletion();
    // Hands the object over for deletion (see Thread::destroyUponCompletion).
    virtual StatusCode destroy();

  protected:
    ThreadObject() = default;

    // Set by mainFunction; read by the owner after the wait.
    StatusCode threadResult;
};

// A thread that deletes itself when its work is done.
class ThreadProcess : public Thread {
  public:
    // Starts the thread and gives permission to delete at once; returns the start's status.
    StatusCode start() override;
    ~ThreadProcess() override;
    int mainFunction() override = 0;

  protected:
    ThreadProcess() = default;
};

// A ThreadObject with an input and an output queue, either of which may be null. The queues
// belong to someone else and must outlive the thread.
class ThreadObjectComm : public ThreadObject {
  public:
    ~ThreadObjectComm() override;

    CommQueue *getInputQueue() const { return inputQueue; }
    CommQueue *getOutputQueue() const { return outputQueue; }

  protected:
    ThreadObjectComm(CommQueue *input, CommQueue *output)
        : inputQueue(input), outputQueue(output) {}

    CommQueue *inputQueue;
    CommQueue *outputQueue;
};

// A ThreadProcess with an input and an output queue, either of which may be null. The thread
// owns its queues and deletes them with itself.
class ThreadProcessComm : public ThreadProcess {
  public:
    ~ThreadProcessComm() override;

    CommQueue *getInputQueue() const { return inputQueue.get(); }
    CommQueue *getOutputQueue() const { return outputQueue.get(); }

  protected:
    ThreadProcessComm(CommQueue *input, CommQueue *output);

    std::unique_ptr<CommQueue> inputQueue;
    std::unique_ptr<CommQueue> outputQueue;
};

} // namespace qv
