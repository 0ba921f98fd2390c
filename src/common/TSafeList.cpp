/*
 * Implements the locked list of copies behind TSL and its iterator. addMember makes its copy
 * before taking the lock and appends it under the lock. removeMember walks the members under the
 * lock and matches with the remove function, or by pointer when there is none. operator= reads the
 * source through a TSLIterator, which holds the source's lock for its whole life, then replaces
 * this list's members under its own lock. clean and the destructor hand each stored pointer to the
 * delete function.
 */
#include "common/TSafeList.h"

#include "common/Trace.h"

#include <iostream>

namespace qv {

namespace {

constexpr const char *TAG = "XTLS";

} // namespace

TSL::TSL(CopyFunc copy, RemoveFunc remove, DeleteFunc destroy)
    : copy_(copy), remove_(remove), delete_(destroy) {}

TSL::~TSL() { clean(); }

TSL &TSL::operator=(const TSL &other) {
    Trace trc(TAG, "TSL::operator=(const TSL&)", 4);
    if (this == &other)
        return *this;
    // Copy under the other list's lock, then replace under this one's: never both at once, so
    // that two lists assigned to each other by two threads cannot block each other.
    SimpleListBase copies;
    try {
        TSLIterator walk(other);
        while (void *member = walk.next()) {
            // Without a copy function the same pointer is stored in both lists. A null copy is
            // skipped rather than stored.
            void *copy = copy_ != nullptr ? copy_(member) : member;
            if (copy != nullptr)
                copies.insertz(copy);
        }
    } catch (...) {
        // Copies made so far are deleted only when both functions exist; without a copy function
        // these pointers still belong to the other list.
        copies.reset();
        while (void *copy = copies.getNext())
            if (copy_ != nullptr && delete_ != nullptr)
                delete_(copy);
        throw;
    }
    ScopedMutex hold(lock_);
    // clean locks lock_ a second time; this works only because the lock is re-entrant.
    clean();
    copies.reset();
    while (void *copy = copies.getNext())
        members_.insertz(copy);
    return *this;
}

int TSL::addMember(const void *member) {
    Trace trc(TAG, "TSL::addMember(const void*)", 4);
    // The copy function runs outside the lock, so a slow copy does not block other threads.
    void *stored = copy_ != nullptr ? copy_(member) : const_cast<void *>(member);
    if (stored == nullptr)
        return -1;
    ScopedMutex hold(lock_);
    // Any non-zero result from insertz becomes -1.
    return members_.insertz(stored) == 0 ? 0 : -1;
}

int TSL::removeMember(const void *member) {
    Trace trc(TAG, "TSL::removeMember(const void*)", 4);
    ScopedMutex hold(lock_);
    SimpleListIterator walk(members_);
    while (void *stored = walk.next()) {
        // Example: a TSafeList<int> holds 3 and 5, and removeMember(5) is called. removeMatching
        // answers 1 for 3, then deletes the copy of 5 and answers 0, so that cell is removed.
        const bool match = remove_ != nullptr ? remove_(member, stored) == 0 : stored == member;
        if (match) {
            // The stored pointer is still unique in the list's cells even when the remove
            // function has just deleted what it points to.
            members_.removeItemAddr(stored);
            return 0;
        }
    }
    // Also the answer for an empty list.
    return 1;
}

void TSL::clean() {
    Trace trc(TAG, "TSL::clean()", 4);
    ScopedMutex hold(lock_);
    // Rewinds the list's own cursor so that getNext starts at the first member.
    members_.reset();
    while (void *stored = members_.getNext())
        if (delete_ != nullptr)
            delete_(stored);
    // Empties the cells only after every stored copy has been handed to the delete function.
    members_.clean();
}

unsigned int TSL::getNumberOfMembers() const {
    ScopedMutex hold(lock_);
    return static_cast<unsigned int>(members_.getNumElems());
}

void TSL::show_self() const {
    ScopedMutex hold(lock_);
    std::cout << "TSL\n"
              << "  Mutex Address: " << static_cast<const void *>(&lock_) << '\n'
              << "  Container Address: " << static_cast<const void *>(&members_) << '\n'
              << "  Container Item Count: " << members_.getNumElems() << '\n'
              << "  Copy Function Address: " << reinterpret_cast<const void *>(copy_) << '\n'
              << "  Remove Function Address: " << reinterpret_cast<const void *>(remove_) << '\n'
              << "  Delete Function Address: " << reinterpret_cast<const void *>(delete_)
              << std::endl;
}

TSLIterator::TSLIterator(const TSL &list)
    : list_(list), walk_((list.acquireMutex(), list.members_)) {
    Trace trc(TAG, "TSLIterator::TSLIterator(const TSL&)", 4);
}

TSLIterator::~TSLIterator() { list_.releaseMutex(); }

void *TSLIterator::next() { return walk_.next(); }

void TSLIterator::show_self() const {
    std::cout << "TSLIterator\n"
              << "  TSL Container Address: " << static_cast<const void *>(&list_) << '\n'
              << "  List Iterator Address: " << static_cast<const void *>(&walk_) << std::endl;
}

} // namespace qv
