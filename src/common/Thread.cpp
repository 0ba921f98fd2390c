/*
 * Implements the server's Thread: a detached pthread that runs mainFunction, with its progress
 * kept in state_ (new, started, finished). start moves the state to started, creates the thread
 * and waits until the thread has published its id. The thread body runs the work, marks the thread
 * finished and wakes its waiters. It then waits for destroy permission and for every waiter to
 * leave before deleting its own object. Waiters count themselves in and out under guard_ and
 * register their wait with ThreadMonitor. ThreadObject reads threadResult after completion, and
 * ThreadProcess grants destroy permission as soon as it has started.
 */
#include "common/Thread.h"

#include "common/CommQueue.h"
#include "common/QvLog.h"
#include "common/ThreadMonitor.h"
#include "common/Trace.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace qv {

namespace {

constexpr const char *TAG_THREAD = "XTHR";
constexpr const char *TAG_OBJECT = "XTHO";
constexpr const char *TAG_PROCESS = "XTHP";

// The nice value of the process when it started: the normal priority of its threads.
int readProcessNice() {
    // getpriority can legitimately return -1, so errno is cleared first and checked instead; on an
    // error the normal value is taken as 0.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno == 0 ? nice : 0;
}

// Read once, during static initialisation, before any thread changes its own nice value.
const int processNice = readProcessNice();

// Packs the int result into the pointer-sized exit value that pthread expects.
void *exitCode(int result) { return reinterpret_cast<void *>(static_cast<std::intptr_t>(result)); }

} // namespace

std::atomic<int> thread_wait_valid{1};

Thread::Thread()
    : completion_(ConditionalVariableBase::BROADCAST, 1),
      destroyPermission_(ConditionalVariableBase::BROADCAST, 1) {}

Thread::~Thread() = default;

int Thread::mainFunction() { return 0; }

void Thread::yield() { sched_yield(); }

qv_thread_id_t Thread::getCurrentThreadID() {
    // gettid is called once per thread and cached in a thread_local.
    thread_local const qv_thread_id_t id = static_cast<qv_thread_id_t>(gettid());
    return id;
}

void Thread::setCurrentThreadPriority(qv_thread_priority_t priority) {
    Trace trc(TAG_THREAD, "Thread::setCurrentThreadPriority(qv_thread_priority_t)", 4);
    // Nice offsets from the process's own value, lowest priority first.
    static constexpr int offsets[] = {10, 5, 0, -5, -10};
    if (priority < QV_PRIORITY_LOWEST || priority > QV_PRIORITY_HIGHEST)
        return;
    // Example: with a process nice of 15 and the offset 10, the sum 25 is clamped to 19. With
    // setpriority, PRIO_PROCESS and a thread id change only that thread on Linux.
    const int nice = std::clamp(processNice + offsets[priority], -20, 19);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(getCurrentThreadID()), nice) != 0)
        trc.writeRecord("setpriority(%d) failed, errno=%d", nice, errno);
}

StatusCode Thread::start() {
    Trace trc(TAG_THREAD, "Thread::start()", 4);
    int expected = STATE_NEW;
    // Only one start can move the state from new to started; a second start, or a start after the
    // thread has finished, logs an internal error.
    if (!state_.compare_exchange_strong(expected, STATE_STARTED))
        return QvLog::log_internal_error(__FILE__, __LINE__);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    const int rc = pthread_create(&handle, &attributes, &Thread::threadBody, this);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // No thread runs: the object stays new, so that a wait for it is refused instead of
        // hanging and destroy deletes it at once.
        state_ = STATE_NEW;
        log(Message("pthread_create", static_cast<unsigned long>(rc)), SC_NULL_NC, LOG_SEV_ERROR);
        return QvLog::set_server_error(__FILE__, __LINE__);
    }
    // The id is known only to the new thread; wait until it has published it.
    std::unique_lock<std::mutex> hold(guard_);
    // threadId_ is atomic, but the wait runs under guard_ so that the notification from publishId
    // cannot be missed.
    guardChanged_.wait(hold, [this] { return threadId_.load() != 0; });
    return SC_SUCCESS;
}

void *Thread::threadBody(void *argument) {
    auto *thread = static_cast<Thread *>(argument);
    if (thread == nullptr)
        return exitCode(-1);
    thread->publishId();
    const int result = thread->runMainFunction();
    // The order matters. complete releases the waiters first. The thread then waits for
    // destroyUponCompletion's permission, and finally for every waiter still inside
    // waitForCompletionThen to leave. Without that last wait, a waiter woken by completion_ could
    // touch the object after it has been deleted.
    thread->complete();
    yield();
    thread->destroyPermission_.wait();
    thread->awaitWaitersGone();
    delete thread;
    return exitCode(result);
}

void Thread::publishId() {
    std::lock_guard<std::mutex> hold(guard_);
    threadId_ = getCurrentThreadID();
    guardChanged_.notify_all();
}

int Thread::runMainFunction() {
    Trace trc(TAG_THREAD, "Thread::runMainFunction()", 4);
    // Whatever escapes the work is logged here, and the thread completes as usual: its waiters
    // are released and its object is deleted in the normal way.
    try {
        return mainFunction();
    } catch (const StatusCode &code) {
        unsigned long dme = 0;
        // toDME gives the numeric form of the code for the trace record.
        code.toDME(dme);
        trc.forceWriteRecord("UNCAUGHT EXCEPTION: StatusCode=0x%08lx", dme);
        QvLog::log_internal_error(__FILE__, __LINE__);
    } catch (const std::bad_alloc &) {
        trc.forceWriteRecord("UNCAUGHT EXCEPTION: out of memory");
        QvLog::log_out_of_memory(__FILE__, __LINE__);
    } catch (const std::exception &e) {
        trc.forceWriteRecord("UNCAUGHT EXCEPTION: %s", e.what());
        QvLog::log_internal_error(__FILE__, __LINE__);
    } catch (...) {
        trc.forceWriteRecordNoInsert("UNCAUGHT EXCEPTION: ????");
        QvLog::log_internal_error(__FILE__, __LINE__);
    }
    // Any escaped exception makes the thread's result -1.
    return -1;
}

void Thread::complete() {
    // The state is set before the broadcast, so a waiter arriving later sees finished and does not
    // wait.
    state_ = STATE_FINISHED;
    if (thread_wait_valid.load() != 0)
        ThreadMonitor::monitor.removeWait(threadId_.load(), ThreadMonitor::WAIT_FOR_COMPLETION);
    completion_.broadcast();
}

void Thread::enterAsWaiter() {
    std::lock_guard<std::mutex> hold(guard_);
    ++waitersInside_;
}

void Thread::leaveAsWaiter() {
    // The last touch of the object by a waiter: once the count is back to 0 the thread may
    // delete it.
    std::lock_guard<std::mutex> hold(guard_);
    // Only the drop to zero wakes awaitWaitersGone; earlier leaves notify nothing.
    if (--waitersInside_ == 0)
        guardChanged_.notify_all();
}

void Thread::awaitWaitersGone() {
    std::unique_lock<std::mutex> hold(guard_);
    guardChanged_.wait(hold, [this] { return waitersInside_ == 0; });
}

StatusCode Thread::waitForCompletion() { return waitForCompletionThen(nullptr); }

StatusCode Thread::waitForCompletionThen(const std::function<void(bool completed)> &after) {
    Trace trc(TAG_THREAD, "Thread::waitForCompletion()", 4);
    // The waiter is counted before the state is read, so the thread cannot delete the object
    // between the two steps.
    enterAsWaiter();
    // Leaves on every way out, an exception included, or the thread would wait for it forever.
    struct Leave {
        Thread &thread;
        ~Leave() { thread.leaveAsWaiter(); }
    } leave{*this};
    StatusCode result;
    bool completed = false;
    // new gives an internal error without waiting, started waits for completion, and finished
    // counts as completed at once.
    switch (state_.load()) {
    case STATE_NEW:
        result = QvLog::log_internal_error(__FILE__, __LINE__);
        break;
    case STATE_STARTED: {
        const qv_thread_id_t waiter = getCurrentThreadID();
        const qv_thread_id_t awaited = threadId_.load();
        // When the monitor refuses the wait, the caller gets an internal error and does not block.
        if (!ThreadMonitor::monitor.addWait(waiter, awaited, ThreadMonitor::WAIT_FOR_COMPLETION)) {
            result = QvLog::log_internal_error(__FILE__, __LINE__);
            break;
        }
        StatusCode waited = completion_.wait();
        ThreadMonitor::monitor.removeWait(awaited, ThreadMonitor::WAIT_FOR_COMPLETION);
        if (waited.checkAnyError(__FILE__, __LINE__))
            result = waited;
        else
            completed = true;
        break;
    }
    default:
        completed = true;
        break;
    }
    // after runs while the caller is still counted as a waiter, so it may still read the object's
    // fields.
    if (after)
        after(completed);
    return result;
}

StatusCode Thread::destroyUponCompletion() {
    Trace trc(TAG_THREAD, "Thread::destroyUponCompletion()", 4);
    if (state_.load() == STATE_NEW) {
        // No thread will ever delete a new object, so it is deleted here; the caller must not use
        // it afterwards.
        delete this;
        return SC_SUCCESS;
    }
    // For a started object, the thread deletes it after it completes and after its waiters leave.
    destroyPermission_.broadcast();
    return SC_SUCCESS;
}

ThreadObject::~ThreadObject() = default;

StatusCode ThreadObject::waitForCompletion(StatusCode &result) {
    Trace trc(TAG_OBJECT, "ThreadObject::waitForCompletion(StatusCode&)", 4);
    bool done = false;
    // result receives threadResult only when the thread completed; otherwise it receives the
    // status of the wait itself.
    StatusCode waited = waitForCompletionThen([&](bool completed) {
        done = completed;
        if (completed)
            result = threadResult;
    });
    if (!done)
        result = waited;
    return waited;
}

StatusCode ThreadObject::waitForCompletion() {
    Trace trc(TAG_OBJECT, "ThreadObject::waitForCompletion()", 4);
    return Thread::waitForCompletion();
}

StatusCode ThreadObject::destroy() {
    Trace trc(TAG_OBJECT, "ThreadObject::destroy()", 4);
    return destroyUponCompletion();
}

StatusCode ThreadProcess::start() {
    Trace trc(TAG_PROCESS, "ThreadProcess::start()", 4);
    StatusCode started = Thread::start();
    // Permission is granted at once, so the object deletes itself when its work ends, or
    // immediately if start failed and left it new. The caller must not touch it after start
    // returns.
    destroyUponCompletion();
    return started;
}

ThreadProcess::~ThreadProcess() = default;

ThreadObjectComm::~ThreadObjectComm() = default;

ThreadProcessComm::ThreadProcessComm(CommQueue *input, CommQueue *output)
    : inputQueue(input), outputQueue(output) {}

ThreadProcessComm::~ThreadProcessComm() = default;

} // namespace qv
