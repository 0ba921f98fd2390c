#pragma once
// Intrusive singly linked lists: the elements (derived from slink) carry their own link.
//
// slist_base is circular and kept by its last element, whose next is the first, so both ends
// are reached in one step. The list owns its elements: remove, clear and the destructor delete
// them through their virtual destructor; pop hands the last element back to the caller. An
// element belongs to at most one list at a time.
// slist_base_iter walks once from the first element to the last. next() has already moved on
// when it returns, so the element just returned may be removed without disturbing the walk.
// Islist<T> gives the operations typed for an element class T derived from slink.
//
// Nothing here locks: a list shared between threads is guarded by its owner.

namespace qv {

class slink {
  public:
    slink() = default;
    virtual ~slink() = default;
    virtual void scum_dummy() {}

    // A copy of an element is not linked anywhere, and assigning keeps the target's link.
    slink(const slink &) {}
    slink &operator=(const slink &) { return *this; }

    slink *next = nullptr;
};

class slist_base {
  public:
    slist_base() = default;
    // Deletes every element.
    virtual ~slist_base() { clear(); }
    slist_base(const slist_base &) = delete;
    slist_base &operator=(const slist_base &) = delete;

    virtual void scum_dummyII() {}

    // E becomes the first element.
    void insert(slink *e);
    // E becomes the last element.
    void append(slink *e);
    // E goes directly before BEFORE; it becomes the first element when the list is empty, when
    // BEFORE is the first element or when BEFORE is not in the list.
    void insertBefore(slink *e, slink *before);
    // The first element; null when empty.
    slink *get() const { return last ? last->next : nullptr; }
    // Unlinks the last element and returns it (not deleted); null when empty.
    slink *pop();
    // Unlinks and deletes E; 1 when E was in the list, 0 (nothing deleted) otherwise.
    int remove(slink *e);
    int isMember(const slink *e) const;
    // Deletes every element, first to last, and empties the list.
    void clear();

  protected:
    slink *last = nullptr;

  private:
    friend class slist_base_iter;
    // The element before E (the last one when E is first); null when E is not a member.
    slink *predecessor(const slink *e) const;
};

// One pass over a list; the list must outlive the iterator.
class slist_base_iter {
  public:
    explicit slist_base_iter(const slist_base &list) : list_(list) { reset(); }
    void reset() { cursor_ = list_.get(); }
    // The element under the cursor, then the cursor moves on; null after the last element.
    slink *next();

  private:
    slink *cursor_ = nullptr;
    const slist_base &list_;
};

template <typename T> class Islist : public slist_base {
  public:
    void scum_dummyII() override {}

    void insert(T *e) { slist_base::insert(e); }
    void append(T *e) { slist_base::append(e); }
    void insertBefore(T *e, T *before) { slist_base::insertBefore(e, before); }
    T *get() const { return static_cast<T *>(slist_base::get()); }
    T *pop() { return static_cast<T *>(slist_base::pop()); }
    int remove(T *e) { return slist_base::remove(e); }
    int isMember(const T *e) const { return slist_base::isMember(e); }
};

} // namespace qv
