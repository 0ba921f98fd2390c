#pragma once
// Most-recently-used lists: elements (derived from mrulink) carry their own links and a key
// text, and the list keeps them from the most recently used (top) to the least recently used
// (bottom). Finding an element moves it to the top; adding beyond the list's maximum deletes
// the bottom element. The caches of access-control lists, groups and namespace entries are
// built on it.
//
// The list owns its elements: removing, replacing, evicting and clearing delete them through
// their virtual destructor, and so does the list's destructor. Keys are compared as bytes.
// MRUList<T> gives the operations typed for an element class T derived from mrulink.
//
// Nothing here locks: the owner of a list guards it.

#include "common/Str.h"

namespace qv {

class mrulink {
  public:
    mrulink() = default;
    explicit mrulink(const Str &k) : key(k) {}
    virtual ~mrulink() = default;
    virtual void vir_dummy() {}
    // A copy of an element is not linked anywhere.
    mrulink(const mrulink &other) : key(other.key) {}
    mrulink &operator=(const mrulink &other) {
        key = other.key;
        return *this;
    }

    Str key;
    mrulink *up = nullptr;   // nearer the top (more recently used)
    mrulink *down = nullptr; // nearer the bottom
};

class mrulist_base {
  public:
    explicit mrulist_base(unsigned int maximum) : maximum_(maximum) {}
    virtual ~mrulist_base() { clear(); }
    mrulist_base(const mrulist_base &) = delete;
    mrulist_base &operator=(const mrulist_base &) = delete;

    virtual void vir_dummy() {}

    // The first element from the top whose key equals key, moved to the top; null when none.
    mrulink *find(const Str &key);
    // Adds e as the top element and returns 1, deleting the bottom element when the list
    // then holds more than its maximum. When an element with e's key is present it is moved
    // to the top instead, e is not taken (the caller keeps it) and the result is 0.
    int add(mrulink *e) { return add(e, 0); }
    // As add, but an element with e's key is deleted first and e always taken.
    int addReplace(mrulink *e) { return add(e, 1); }
    // Removes and deletes the first element with key; 1 when one was removed, else 0.
    int remove(const Str &key);
    // Unlinks and deletes e; 1, or 0 (nothing deleted) when e is not an element of the list.
    int remove(mrulink *e);
    // Deletes every element, from the top down.
    void clear();

    unsigned int getMaximum() const { return maximum_; }
    unsigned int getCount() const { return count_; }
    mrulink *getTop() const { return top_; }
    mrulink *getBottom() const { return bottom_; }

  protected:
    int add(mrulink *e, int replace);
    void moveToTop(mrulink *e);
    void removeLastItem();

  private:
    mrulink *lookup(const Str &key) const;
    void unlink(mrulink *e);
    // Puts E, linked nowhere, at the top.
    void linkAtTop(mrulink *e);

    unsigned int maximum_;
    unsigned int count_ = 0;
    mrulink *top_ = nullptr;
    mrulink *bottom_ = nullptr;
};

template <typename T> class MRUList : public mrulist_base {
  public:
    explicit MRUList(unsigned int maximum) : mrulist_base(maximum) {}
    void vir_dummy() override {}

    T *find(const Str &key) { return static_cast<T *>(mrulist_base::find(key)); }
    int add(T *e) { return mrulist_base::add(e); }
    int addReplace(T *e) { return mrulist_base::addReplace(e); }
    int remove(const Str &key) { return mrulist_base::remove(key); }
    int remove(T *e) { return mrulist_base::remove(static_cast<mrulink *>(e)); }
    T *getTop() const { return static_cast<T *>(mrulist_base::getTop()); }
    T *getBottom() const { return static_cast<T *>(mrulist_base::getBottom()); }
};

} // namespace qv
