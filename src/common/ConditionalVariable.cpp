/*
 * Builds counted conditions on a standard condition_variable_any guarded by a MutualExclusion.
 * ConditionalVariable raises signalCount under its lock on each signal. Its waits go through the
 * base's waitUntil until the count differs from the value the caller read, so they rely on the
 * count, not on the base's event state. The base's own take and set keep an auto-reset or
 * manual-reset event, with counts of waiting and released threads. The two derived kinds add a
 * countdown and a shared one-shot flag with self-deletion on top of the same signal path.
 */
#include "common/ConditionalVariable.h"

#include "common/Trace.h"

namespace qv {

namespace {

constexpr const char *TAG = "XCVR";

} // namespace

ConditionalVariableBase::ConditionalVariableBase(StatusCode & /*status*/, MutualExclusion &lock,
                                                 int kind)
    : lock_(lock), manualReset_(kind != SIGNAL) {}

bool ConditionalVariableBase::take(const Deadline *deadline) {
    if (manualReset_) {
        // With manual reset, no wait ever clears the event, so every waiter passes once it is set.
        while (!set_) {
            if (!deadline)
                event_.wait(lock_);
            else if (event_.wait_until(lock_, *deadline) == std::cv_status::timeout)
                return set_;
        }
        return true;
    }
    // A set that arrived while nobody waited is consumed by this one waiter.
    if (set_) {
        set_ = false;
        return true;
    }
    // Each set while threads wait releases one of them: count the releases, so that two sets
    // before any released thread runs still release two.
    ++waiting_;
    while (released_ == 0) {
        if (!deadline) {
            event_.wait(lock_);
        } else if (event_.wait_until(lock_, *deadline) == std::cv_status::timeout &&
                   released_ == 0) {
            --waiting_;
            return false;
        }
    }
    --released_;
    --waiting_;
    return true;
}

void ConditionalVariableBase::set() {
    if (manualReset_) {
        set_ = true;
        event_.notify_all();
        return;
    }
    // Two threads waiting and two sets before either runs give released_ 2, and both leave. A set
    // with no unreleased waiter is kept in set_ instead.
    if (waiting_ > released_)
        ++released_;
    else
        set_ = true;
    event_.notify_one();
}

StatusCode ConditionalVariableBase::wait() {
    Trace trc(TAG, "ConditionalVariableBase::wait()", 4);
    // The result of take is dropped, so a timed-out timedwait also reports success.
    take(nullptr);
    return SC_SUCCESS;
}

StatusCode ConditionalVariableBase::timedwait(int &seconds) {
    Trace trc(TAG, "ConditionalVariableBase::timedwait(int&)", 4);
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    take(&deadline);
    return SC_SUCCESS;
}

StatusCode ConditionalVariableBase::signalCV() {
    Trace trc(TAG, "ConditionalVariableBase::signalCV()", 4);
    if (manualReset_)
        trc.writeRecord("WARNING: Attempt to signal a broadcast condvar");
    set();
    return SC_SUCCESS;
}

StatusCode ConditionalVariableBase::broadcast() {
    Trace trc(TAG, "ConditionalVariableBase::broadcast()", 4);
    if (!manualReset_)
        trc.writeRecord("WARNING: Attempt to broadcast a signal condvar");
    set();
    return SC_SUCCESS;
}

ConditionalVariable::ConditionalVariable(int kind, int /*initNow*/)
    : base_(AS_dummy_stat, lock_, kind) {
    // The counts start at 0 and the event unset whether or not the creator asked for init.
}

StatusCode ConditionalVariable::init() {
    Trace trc(TAG, "ConditionalVariable::init()", 4);
    ScopedMutex hold(lock_);
    startCount = 0;
    signalCount = 0;
    base_.reset();
    return SC_SUCCESS;
}

StatusCode ConditionalVariable::wait() { return wait(startCount.load()); }

StatusCode ConditionalVariable::wait(int count) {
    Trace trc(TAG, "ConditionalVariable::wait(int)", 4);
    ScopedMutex hold(lock_);
    // The predicate is tested with lock_ held, and the wait releases that lock atomically, so a
    // signal that raises the count between test and wait cannot be missed.
    base_.waitUntil([&] { return signalCount.load() != count; }, nullptr);
    return SC_SUCCESS;
}

StatusCode ConditionalVariable::timed_wait(unsigned int seconds) {
    return timed_wait_with_timeout(startCount.load(), seconds, 0);
}

StatusCode ConditionalVariable::timed_wait(int count, unsigned int seconds) {
    return timed_wait_with_timeout(count, seconds, 0);
}

StatusCode ConditionalVariable::timed_wait_with_timeout(unsigned int seconds, int timeoutError) {
    return timed_wait_with_timeout(startCount.load(), seconds, timeoutError);
}

StatusCode ConditionalVariable::timed_wait_with_timeout(int count, unsigned int seconds,
                                                        int timeoutError) {
    Trace trc(TAG, "ConditionalVariable::timed_wait_with_timeout(int,unsigned,int)", 4);
    // The deadline is fixed before the lock is taken, so time spent acquiring the lock counts
    // against SECONDS.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    ScopedMutex hold(lock_);
    // waitUntil tests the count again at the deadline, so a signal that lands as the time runs out
    // still counts as success.
    if (base_.waitUntil([&] { return signalCount.load() != count; }, &deadline))
        return SC_SUCCESS;
    // The time ran out without a signal.
    if (timeoutError) {
        trc.writeRecord("Returning time-out error to caller.");
        return DPA_E_QVE_SYS_ERR;
    }
    return SC_SUCCESS;
}

StatusCode ConditionalVariable::signalCondition() {
    Trace trc(TAG, "ConditionalVariable::signalCondition()", 4);
    ScopedMutex hold(lock_);
    // Raised under lock_, the same lock that waiters hold while they test the count.
    ++signalCount;
    return base_.signalCV();
}

StatusCode ConditionalVariable::broadcast() {
    Trace trc(TAG, "ConditionalVariable::broadcast()", 4);
    ScopedMutex hold(lock_);
    ++signalCount;
    return base_.broadcast();
}

MultiSignalCondVar::MultiSignalCondVar(int remainingSignals)
    : ConditionalVariable(ConditionalVariableBase::SIGNAL, 1), remainingSignals_(remainingSignals) {
}

void MultiSignalCondVar::setRemainingSignals(int remainingSignals) {
    ScopedMutex hold(lock_);
    remainingSignals_ = remainingSignals;
}

StatusCode MultiSignalCondVar::signalCondition() { return broadcast(); }

StatusCode MultiSignalCondVar::broadcast() {
    // Several threads may count down at once: the decrement and the test belong together.
    ScopedMutex hold(lock_);
    // Created with 3, the first two signals leave 2 and 1 and do nothing; the third reaches 0 and
    // signals, as does every later one.
    if (--remainingSignals_ < 1)
        return ConditionalVariable::signalCondition();
    return SC_SUCCESS;
}

MultiUserCondVar::MultiUserCondVar() : ConditionalVariable(ConditionalVariableBase::BROADCAST, 1) {}

void MultiUserCondVar::attach() {
    ScopedMutex hold(usersLock_);
    ++userCount_;
}

void MultiUserCondVar::detach() {
    int remaining;
    {
        ScopedMutex hold(usersLock_);
        remaining = --userCount_;
    }
    // The delete comes after the guard's scope ends, since usersLock_ is a member and is destroyed
    // with the object.
    if (remaining == 0)
        delete this;
}

StatusCode MultiUserCondVar::wait() {
    // Checked first, so once the condition has been broadcast, a wait with any count returns at
    // once.
    if (signalled_.load())
        return SC_SUCCESS;
    return ConditionalVariable::wait();
}

StatusCode MultiUserCondVar::wait(int count) {
    if (signalled_.load())
        return SC_SUCCESS;
    return ConditionalVariable::wait(count);
}

StatusCode MultiUserCondVar::signalCondition() { return broadcast(); }

StatusCode MultiUserCondVar::broadcast() {
    // Set before broadcasting, so a thread that checks the flag after this point never starts to
    // wait.
    signalled_ = 1;
    return ConditionalVariable::broadcast();
}

StatusCode MultiUserCondVar::waitAndDetach() {
    StatusCode result = wait();
    result.checkAnyError(__FILE__, __LINE__);
    detach();
    return result;
}

} // namespace qv
