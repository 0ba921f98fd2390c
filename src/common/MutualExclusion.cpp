/*
 * Keeps a MultiUserMutex's user count, changing and reading it under its own guard lock rather
 * than the shared lock.
 */
#include "common/MutualExclusion.h"

namespace qv {

int MultiUserMutex::attach() noexcept {
    ScopedMutex hold(guard_);
    return ++userCount_;
}

int MultiUserMutex::detach() noexcept {
    ScopedMutex hold(guard_);
    return --userCount_;
}

int MultiUserMutex::getUserCount() noexcept {
    ScopedMutex hold(guard_);
    return userCount_;
}

} // namespace qv
