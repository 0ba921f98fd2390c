#pragma once
// Condition variables: counted conditions that threads wait on and signal.
//
// A `ConditionalVariable` keeps a signal count that every signal and broadcast raises. A waiter
// that must not miss a signal reads the count while it holds its own lock on the state it waits
// for, releases that lock and calls wait(count): the wait returns as soon as the count differs
// from the value read, so a signal sent before the wait began is never lost. wait() waits with
// the start count (0 after init), so once the condition has been signalled it returns at once.
//
// The signalling kind fixes how many waiters one signal wakes: SIGNAL wakes one waiter (a signal
// that finds nobody waiting is kept for the next waiter), BROADCAST wakes every waiter. Signalling
// a broadcast condition or broadcasting a signal condition works but writes a warning trace
// record.
//
// A timed wait that runs out returns success with the signal count unchanged; callers tell a
// time-out from a signal by comparing the count. Only a caller that asks for time-out errors
// (timed_wait_with_timeout with a non-zero timeoutError) gets DPA_E_QVE_SYS_ERR.
//
// `MultiSignalCondVar` fires only after a given number of signals; `MultiUserCondVar` is a
// one-shot condition shared by several users that deletes itself when the last user detaches.
//
// Thread-safety: every operation may be called from any thread, also while the caller holds
// other locks. A condition must outlive its waiters.

#include "common/MutualExclusion.h"
#include "common/StatusCode.h"

#include <atomic>
#include <chrono>
#include <condition_variable>

namespace qv {

// The event half of a condition: an event that a signal sets and a wait takes. A set of a
// signal event releases one waiting thread, or, when nobody waits, stays set until the next
// wait takes it; a set of a broadcast event releases every waiting thread and stays set for the
// rest of the event's life. Its operations must be called with the guarding lock held (once);
// waits release it while they wait.
// Ownership: the guarding lock belongs to the owner of the event and must outlive it.
class ConditionalVariableBase {
  public:
    enum sig_type_t : int { SIGNAL = 0, BROADCAST = 1 };
    using Deadline = std::chrono::steady_clock::time_point;

    // Any non-zero kind is BROADCAST. STATUS is not written.
    ConditionalVariableBase(StatusCode &status, MutualExclusion &lock, int kind);
    ConditionalVariableBase(const ConditionalVariableBase &) = delete;
    ConditionalVariableBase &operator=(const ConditionalVariableBase &) = delete;

    // Waits until the event is set (or releases this thread).
    StatusCode wait();
    // As wait(), for at most SECONDS; running out is not reported.
    StatusCode timedwait(int &seconds);
    StatusCode signalCV();
    StatusCode broadcast();

    // Waits until DONE holds, re-testing it whenever the event is set; with a deadline, answers
    // DONE once the deadline passes. This is the wait of ConditionalVariable, which tests its
    // signal count; it is not mixed with wait() and timedwait() on one event.
    template <class Done> bool waitUntil(Done done, const Deadline *deadline) {
        while (!done()) {
            if (!deadline)
                event_.wait(lock_);
            else if (event_.wait_until(lock_, *deadline) == std::cv_status::timeout)
                return done();
        }
        return true;
    }
    // Back to not set.
    void reset() noexcept { set_ = false; }

  private:
    // Takes the event; with a deadline, false when it passes first.
    bool take(const Deadline *deadline);
    void set();

    MutualExclusion &lock_;
    bool manualReset_;
    bool set_ = false;
    int waiting_ = 0;  // threads inside wait() or timedwait()
    int released_ = 0; // of those, released by a set and not yet gone
    std::condition_variable_any event_;
};

// Ownership: owns its lock and its event.
class ConditionalVariable {
  public:
    using sig_type_t = ConditionalVariableBase::sig_type_t;

    // KIND is ConditionalVariableBase::SIGNAL or BROADCAST. With INITNOW 0 the creator calls
    // init() before the first use.
    ConditionalVariable(int kind, int initNow);
    virtual ~ConditionalVariable() = default;
    ConditionalVariable(const ConditionalVariable &) = delete;
    ConditionalVariable &operator=(const ConditionalVariable &) = delete;

    // Sets the start and signal counts to 0 and the event to not set.
    StatusCode init();

    // wait(start count).
    virtual StatusCode wait();
    // Returns as soon as the signal count differs from COUNT.
    virtual StatusCode wait(int count);
    virtual StatusCode timed_wait(unsigned int seconds);
    // As wait(count), giving up after SECONDS with success.
    virtual StatusCode timed_wait(int count, unsigned int seconds);
    virtual StatusCode timed_wait_with_timeout(unsigned int seconds, int timeoutError);
    // As timed_wait(count, seconds); when the time runs out and TIMEOUTERROR is non-zero, the
    // result is DPA_E_QVE_SYS_ERR.
    virtual StatusCode timed_wait_with_timeout(int count, unsigned int seconds, int timeoutError);
    // Each raises the signal count by one and wakes one waiter (signal) or every waiter
    // (broadcast).
    virtual StatusCode signalCondition();
    virtual StatusCode broadcast();

    // The count that wait() compares with; 0 after init. An owner that uses the condition as a
    // counting event acknowledges the signals so far by setting it to the signal count.
    std::atomic<int> startCount{0};
    // Raised by every signal and broadcast; may be read at any time.
    std::atomic<int> signalCount{0};

  protected:
    MutualExclusion lock_; // guards the counts and the event
    ConditionalVariableBase base_;
};

// A condition of kind signal that fires only after a number of signals: each signalCondition
// or broadcast counts down, and the one that brings the count below 1 (and every later one)
// signals the condition.
class MultiSignalCondVar : public ConditionalVariable {
  public:
    explicit MultiSignalCondVar(int remainingSignals);

    void setRemainingSignals(int remainingSignals);

    StatusCode signalCondition() override;
    StatusCode broadcast() override;

  private:
    int remainingSignals_; // guarded by lock_
};

// A one-shot broadcast condition shared by several users. It is made on the heap with one user
// (its creator) and not signalled; further users attach; signalling wakes every waiter, and
// every wait after it returns at once; each user detaches once, and the last one deletes it.
class MultiUserCondVar final : public ConditionalVariable {
  public:
    MultiUserCondVar();

    void attach();
    // The user that detaches last deletes the object; nobody may touch it afterwards.
    void detach();

    StatusCode wait() override;
    StatusCode wait(int count) override;
    StatusCode signalCondition() override;
    StatusCode broadcast() override;
    // Waits, logs an error of the wait, detaches (deleting the object when this was the last
    // user) and returns the result of the wait.
    StatusCode waitAndDetach();

  private:
    ~MultiUserCondVar() override = default;

    MutualExclusion usersLock_; // guards userCount_
    std::atomic<int> signalled_{0};
    int userCount_ = 1;
};

} // namespace qv
