#pragma once
// Thread-safe lists: lists that several threads read and change.
//
// `TSL` keeps copies of its members, in insertion order, under its own lock. The copies are
// made, matched and deleted by three functions given at construction. `TSLIterator` holds the
// list's lock for as long as it exists, so that a thread can walk the list while no other
// thread changes it; iterators should live only as long as the walk. The typed front end
// `TSafeList<T>` (with `TSafeListIterator<T>`) supplies the three functions for an element
// type and answers with status codes.
//
// Ownership: a list owns the copies it stores; the values handed in stay the caller's.
// Thread-safety: every operation may be called from any thread. The lock is re-entrant, so the
// thread that holds an iterator may call the list's operations while it walks.

#include "common/MutualExclusion.h"
#include "common/SimpleList.h"
#include "common/StatusCode.h"

namespace qv {

class TSL {
  public:
    // A new stored copy of the value at MEMBER; null when none could be made.
    using CopyFunc = void *(*)(const void *member);
    // 0 when the value at MEMBER matches the stored copy STORED (a remove function may delete
    // the copy when it matches), any other value when it does not.
    using RemoveFunc = int (*)(const void *member, void *stored);
    // Deletes one stored copy.
    using DeleteFunc = void (*)(void *stored);

    TSL(CopyFunc copy, RemoveFunc remove, DeleteFunc destroy);
    ~TSL();
    TSL(const TSL &) = delete;
    // Replaces the members by copies (made with this list's copy function) of OTHER's members,
    // in OTHER's order. Assigning a list to itself changes nothing.
    TSL &operator=(const TSL &other);

    // Stores a copy of MEMBER at the end: 0, or -1 when no copy could be made.
    int addMember(const void *member);
    // Removes the first stored member that the remove function matches (without one: the
    // stored pointer equal to MEMBER): 0, or 1 when none matched. The stored copy itself is
    // released only by the remove function.
    int removeMember(const void *member);
    // Deletes every stored copy and empties the list.
    void clean();
    unsigned int getNumberOfMembers() const;
    // Writes the list's addresses and count to standard output (a debugging aid).
    void show_self() const;

    void acquireMutex() const { lock_.lock(); }
    void releaseMutex() const { lock_.unlock(); }

  private:
    friend class TSLIterator;

    mutable MutualExclusion lock_;
    SimpleListBase members_; // guarded by lock_
    CopyFunc copy_;
    RemoveFunc remove_;
    DeleteFunc delete_;
};

// Walks a list while holding its lock. The list must outlive the iterator.
class TSLIterator {
  public:
    explicit TSLIterator(const TSL &list);
    ~TSLIterator();
    TSLIterator(const TSLIterator &) = delete;
    TSLIterator &operator=(const TSLIterator &) = delete;

    // The next stored member; null after the last.
    void *next();
    void show_self() const;

  private:
    const TSL &list_;
    SimpleListIterator walk_;
};

template <class T> class TSafeList : public TSL {
  public:
    TSafeList() : TSL(&copyMember, &removeMatching, &deleteMember) {}
    TSafeList &operator=(const TSafeList &other) {
        TSL::operator=(other);
        return *this;
    }

    StatusCode addMember(const T &member) {
        return TSL::addMember(&member) == 0 ? SC_SUCCESS : DPA_E_QVE_INTERNAL_ERROR;
    }
    // Removing a value that the list does not hold is an error.
    StatusCode removeMember(const T &member) {
        return TSL::removeMember(&member) == 0 ? SC_SUCCESS : DPA_E_QVE_INTERNAL_ERROR;
    }

  private:
    static void *copyMember(const void *member) { return new T(*static_cast<const T *>(member)); }
    static int removeMatching(const void *member, void *stored) {
        if (!(*static_cast<const T *>(member) == *static_cast<T *>(stored)))
            return 1;
        delete static_cast<T *>(stored);
        return 0;
    }
    static void deleteMember(void *stored) { delete static_cast<T *>(stored); }
};

template <class T> class TSafeListIterator : public TSLIterator {
  public:
    explicit TSafeListIterator(const TSafeList<T> &list) : TSLIterator(list) {}
    T *next() { return static_cast<T *>(TSLIterator::next()); }
};

} // namespace qv
