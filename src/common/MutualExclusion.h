#pragma once
// Re-entrant locks.
//
// `MutualExclusion` is the lock that guards shared state throughout the system. The thread that
// holds it may take it again; every lock must be matched by an unlock from the same thread. It
// is constant-initialised: a lock in static storage is usable before any static initialiser
// runs, so objects built during static initialisation may take it whatever the order of
// initialisation. Locks are never copied or moved.
//
// `ScopedMutex` holds a lock for the length of a scope. `MultiUserMutex` is a lock shared by
// several users together with the count of its users, so that its owner knows when it may be
// deleted.
//
// Thread-safety: all operations may be called from any thread.

#include <pthread.h>

namespace qv {

class MutualExclusion {
  public:
    // Every lock is of the same re-entrant kind; the type is accepted and not used.
    enum MutexType : int { DEFAULT_MUTEX = 0, RECURSIVE_MUTEX = 1 };
    enum MutexStatus : int { MUTEX_SUCCESS = 0 };

    constexpr MutualExclusion() noexcept = default;
    constexpr explicit MutualExclusion(int /*type*/) noexcept {}
    MutualExclusion(const MutualExclusion &) = delete;
    MutualExclusion &operator=(const MutualExclusion &) = delete;

    // Always succeed.
    MutexStatus lock() noexcept {
        pthread_mutex_lock(&mutex_);
        return MUTEX_SUCCESS;
    }
    MutexStatus unlock() noexcept {
        pthread_mutex_unlock(&mutex_);
        return MUTEX_SUCCESS;
    }

  private:
    pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

// Takes the lock on construction and releases it on destruction. A null lock is not taken.
class ScopedMutex {
  public:
    explicit ScopedMutex(MutualExclusion *mutex) noexcept : mutex_(mutex) {
        if (mutex_)
            mutex_->lock();
    }
    explicit ScopedMutex(MutualExclusion &mutex) noexcept : ScopedMutex(&mutex) {}
    ~ScopedMutex() {
        if (mutex_)
            mutex_->unlock();
    }
    ScopedMutex(const ScopedMutex &) = delete;
    ScopedMutex &operator=(const ScopedMutex &) = delete;

  private:
    MutualExclusion *mutex_;
};

// A lock shared by several users. Users attach before they use the shared lock and detach
// when they no longer need it; the owner deletes the object once no user is attached.
// Ownership: the object owns its shared lock, which lives as long as the object.
class MultiUserMutex {
  public:
    MultiUserMutex() = default;
    MultiUserMutex(const MultiUserMutex &) = delete;
    MultiUserMutex &operator=(const MultiUserMutex &) = delete;

    // The lock that the users take.
    MutualExclusion &getSharedMutex() noexcept { return shared_; }
    // Each returns the user count after the change.
    int attach() noexcept;
    int detach() noexcept;
    int getUserCount() noexcept;

  private:
    MutualExclusion shared_;
    MutualExclusion guard_; // guards userCount_
    int userCount_ = 0;
};

} // namespace qv
