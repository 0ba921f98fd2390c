/*
 * Starts a detached pthread that runs a plain start function. The object and the thread share a
 * ThinThreadRecord through shared_ptr, so whichever of them finishes last frees it. The
 * constructor hands the thread its own reference and waits until the thread has published its id.
 * The thread body runs the start function, catches whatever escapes, then sets ended and notifies.
 * cancel and waitForCompletion wait on that same flag; cancel also sets stopRequested, which the
 * start function reads through a thread_local pointer to its record.
 */
#include "common/ThinThread.h"

#include "common/CTrace.h"
#include "common/MutualExclusion.h"
#include "common/QvLog.h"
#include "common/Thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace qv {

namespace {

constexpr const char *TAG = "TT00";

// The single process-wide lock behind lock() and unlock().
MutualExclusion critsectGlobal;

} // namespace

namespace detail {

// What the running thread and its object share; it lives until both are done with it.
struct ThinThreadRecord {
    ThinThread::StartFunction start = nullptr;
    void *argument = nullptr;
    // Atomic because the running thread reads it without taking guard.
    std::atomic<bool> stopRequested{false};
    std::mutex guard;
    std::condition_variable changed;
    // Stays 0 until the thread publishes its id; the constructor waits for a non-zero value.
    unsigned int threadId = 0; // guarded by guard
    bool ended = false;        // guarded by guard
};

} // namespace detail

namespace {

using Record = detail::ThinThreadRecord;

// The record of the calling thin thread; null on other threads.
thread_local Record *currentRecord = nullptr;

// The start routine: holds its own reference to the record for as long as it runs.
void *thinThreadBody(void *argument) {
    auto *handed = static_cast<std::shared_ptr<Record> *>(argument);
    // Takes over the reference made by the constructor and frees its heap holder. From here on the
    // record outlives the object if the object is deleted first.
    const std::shared_ptr<Record> record = std::move(*handed);
    delete handed;
    {
        std::lock_guard<std::mutex> hold(record->guard);
        record->threadId = ThinThread::getCurrentThreadID();
        record->changed.notify_all();
    }
    // Lets stopRequested, called on this thread, find this record.
    currentRecord = record.get();
    try {
        // The start function's return value is not kept.
        record->start(record->argument);
    } catch (const std::bad_alloc &) {
        QvLog::log_out_of_memory(__FILE__, __LINE__);
    } catch (...) {
        CTrace trc(TAG, "ThinThread body");
        trc.writeError("UNCAUGHT EXCEPTION");
        QvLog::log_internal_error(__FILE__, __LINE__);
    }
    currentRecord = nullptr;
    // ended is set under guard, so a waiter checking its predicate cannot miss the notification.
    std::lock_guard<std::mutex> hold(record->guard);
    record->ended = true;
    record->changed.notify_all();
    return nullptr;
}

} // namespace

ThinThread::ThinThread(StartFunction start, void *argument, int &status)
    : record_(std::make_shared<detail::ThinThreadRecord>()) {
    CTrace trc(TAG, "ThinThread::ThinThread()");
    record_->start = start;
    record_->argument = argument;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, STACK_SIZE);
    // A heap-allocated shared_ptr, because pthread passes only a void*. The thread deletes it,
    // except when creation fails, in which case it is deleted here.
    auto *handed = new std::shared_ptr<detail::ThinThreadRecord>(record_);
    pthread_t handle;
    const int rc = pthread_create(&handle, &attributes, &thinThreadBody, handed);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete handed;
        // With no record, cancel returns at once and waitForCompletion reports the STATUS_ERROR
        // set below.
        record_.reset();
        trc.writeComment("pthread_create() failed");
        state_ = STATE_FAILED;
        status_ = STATUS_ERROR;
        status = status_;
        return;
    }
    std::unique_lock<std::mutex> hold(record_->guard);
    // The predicate form also handles spurious wake-ups; the id is read under the same mutex that
    // the thread writes it under.
    record_->changed.wait(hold, [this] { return record_->threadId != 0; });
    threadId_ = record_->threadId;
    state_ = STATE_RUNNING;
    status = status_;
}

ThinThread::~ThinThread() {
    // A failed thread has no record, so cancel returns at once. A thread that has already ended
    // makes the wait succeed immediately.
    if (state_ != STATE_CANCELLED)
        cancel();
}

void ThinThread::cancel() {
    if (!record_)
        return;
    CTrace trc(TAG, "ThinThread::cancel()");
    trc.writeComment("Cancelling thread");
    record_->stopRequested = true;
    std::unique_lock<std::mutex> hold(record_->guard);
    // wait_for with a predicate returns false only if ended is still false when the limit runs
    // out.
    if (!record_->changed.wait_for(hold, std::chrono::milliseconds(CANCEL_WAIT_MILLISECONDS),
                                   [this] { return record_->ended; }))
        trc.writeComment("Thread did not stop; it runs on by itself");
    // record_ is kept. A thread still running holds its own reference, so it never uses freed
    // memory.
    state_ = STATE_CANCELLED;
}

int ThinThread::waitForCompletion(int &status, int milliseconds) {
    CTrace trc(TAG, "ThinThread::waitForCompletion()");
    if (record_) {
        std::unique_lock<std::mutex> hold(record_->guard);
        const auto hasEnded = [this] { return record_->ended; };
        bool ended = true;
        if (milliseconds < 0)
            record_->changed.wait(hold, hasEnded);
        else
            ended =
                record_->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), hasEnded);
        // Example: milliseconds 0 checks only once, giving STATUS_OK if the thread has already
        // ended and STATUS_TIMED_OUT otherwise.
        status_ = ended ? STATUS_OK : STATUS_TIMED_OUT;
    }
    // Without a record, status_ still holds the STATUS_ERROR from the failed constructor.
    status = status_;
    return 0;
}

bool ThinThread::stopRequested() {
    return currentRecord != nullptr && currentRecord->stopRequested.load();
}

unsigned int ThinThread::getCurrentThreadID() { return Thread::getCurrentThreadID(); }

void ThinThread::yield() { CTrace trc(TAG, "ThinThread::yield()"); }

void ThinThread::lock() { critsectGlobal.lock(); }

void ThinThread::unlock() { critsectGlobal.unlock(); }

} // namespace qv
