#pragma once
// Singly ordered lists of item pointers and their typed templates.
//
// SimpleListBase keeps untyped item pointers in insertion order, with one iteration cursor of
// its own (reset / getNext). It owns its cells, never the items, unless a free function is
// handed to clean, copy or removeItems. Every operation that unlinks an item puts the list's own
// cursor back on the head, so the cursor never stands on a removed cell.
// SimpleListIterator walks a list independently of the list's cursor and of other iterators.
// Removing the item that next() has just returned leaves the iterator valid (it already stands
// on the following cell); removing the cell an iterator stands on does not.
//
// SimpleList<T>, SortedSimpleList<T> and SimpleQueue<T> store heap copies of the elements they
// are given and free them when they are removed through the template, cleaned or destroyed.
// Copying a template list copies its elements.
//
// Nothing here locks: a list shared between threads is guarded by its owner.

#include <list>

#include "common/SimpleTemplateBase.h"

namespace qv {

class SimpleListBase {
  public:
    SimpleListBase() = default;
    // Frees the cells, not the items.
    virtual ~SimpleListBase() = default;
    SimpleListBase(const SimpleListBase &) = delete;
    SimpleListBase &operator=(const SimpleListBase &) = delete;

    // Adds ITEM (or COPY's result when COPY is given) at the head / at the tail. -1 when the
    // stored pointer would be null; the list is then unchanged.
    int inserta(void *item, SimpleCopyFunc copy = nullptr);
    int insertz(void *item, SimpleCopyFunc copy = nullptr);
    // Adds ITEM immediately before (BEFORE non-zero) or after the first item matching KEY
    // (COMPARE, or pointer identity when none). -1 when nothing matches.
    int insertAt(void *item, const void *key, int before, SimpleCopyFunc copy = nullptr,
                 SimpleCompareFunc compare = nullptr);
    // Adds ITEM before the first listed item for which SORT(CONTEXT, ITEM, listed) is
    // negative, else at the tail; equal items keep their order of arrival.
    int insertSorted(void *item, SimpleSortFunc sort, const void *context,
                     SimpleCopyFunc copy = nullptr);

    // The list's own cursor.
    void reset() { cursor_ = items_.begin(); }
    // The item under the cursor, then the cursor moves on; null at the end.
    void *getNext();
    void *current() const { return cursor_ == items_.end() ? nullptr : *cursor_; }
    void *head() const { return items_.empty() ? nullptr : items_.front(); }
    void *tail() const { return items_.empty() ? nullptr : items_.back(); }

    // Resets the cursor and walks it to the first item matching KEY; null when none (the cursor
    // is then at the end). The cursor stands on the match afterwards.
    void *find(const void *key, SimpleCompareFunc compare = nullptr);
    // Unlinks the first item matching KEY and returns it (not freed); null when none.
    void *remove(const void *key, SimpleCompareFunc compare = nullptr);
    void *removeItemAddr(const void *item) { return remove(item, nullptr); }
    void *removeHead();
    void *removeTail();
    // Unlinks every item for which SELECT gives non-zero, handing each to FREEITEM when given.
    // 1 when nothing was removed, 0 when at least one item was.
    int removeItems(SimpleSelectFunc select, SimpleFreeFunc freeItem = nullptr);
    // Hands every item to FREEITEM (when given) and empties the list.
    void clean(SimpleFreeFunc freeItem = nullptr);
    // clean(FREEITEM), then appends COPY's result for each of OTHER's items in order; -1 at the
    // first item that cannot be appended (the items appended before stay).
    int copy(const SimpleListBase &other, SimpleCopyFunc copy = nullptr,
             SimpleFreeFunc freeItem = nullptr);
    // 1 when the counts differ or a pair differs (COMPARE with this list's item first, or
    // pointer identity), 0 when all pairs match.
    int compare(const SimpleListBase &other, SimpleCompareFunc compare = nullptr) const;

    int getNumElems() const { return static_cast<int>(items_.size()); }

  protected:
    using Cells = std::list<void *>;
    // Adds ITEM after POSITION, or at the head when POSITION is the end or the list is empty.
    int insertAfter(Cells::iterator position, void *item, SimpleCopyFunc copy);

  private:
    friend class SimpleListIterator;
    // The pointer to store for ITEM; null when COPY fails.
    static void *storable(void *item, SimpleCopyFunc copy);
    Cells::iterator findCell(const void *key, SimpleCompareFunc compare);
    void unlink(Cells::iterator cell);

    Cells items_;
    Cells::iterator cursor_ = items_.end();
};

// An iteration position over a list, independent of the list's own cursor. The list must
// outlive the iterator.
class SimpleListIterator {
  public:
    explicit SimpleListIterator(const SimpleListBase &list)
        : list_(list), cursor_(list.items_.begin()) {}
    // The item under the cursor, then the cursor moves on; null at the end.
    void *next();
    void reset() { cursor_ = list_.items_.begin(); }
    void *current() const { return cursor_ == list_.items_.end() ? nullptr : *cursor_; }
    // Moves the cursor to the last cell and returns its item (null for an empty list).
    void *tail();

  private:
    const SimpleListBase &list_;
    SimpleListBase::Cells::const_iterator cursor_;
};

template <typename T> class SimpleList : public SimpleListBase, public SimpleTemplateBase<T> {
  public:
    using Base = SimpleTemplateBase<T>;

    SimpleList() = default;
    SimpleList(const SimpleList &other) : SimpleListBase() {
        SimpleListBase::copy(other, Base::item_duplicated_func, Base::free_item);
    }
    SimpleList &operator=(const SimpleList &other) {
        if (this != &other)
            SimpleListBase::copy(other, Base::item_duplicated_func, Base::free_item);
        return *this;
    }
    ~SimpleList() override { SimpleListBase::clean(Base::free_item); }

    // Appends a copy of VALUE; 0, or -1 when it cannot be stored.
    virtual int insert(const T &value) {
        return insertz(const_cast<T *>(&value), Base::item_duplicated_func);
    }
    // Frees every stored copy and empties the list.
    virtual void clean() { SimpleListBase::clean(Base::free_item); }
    // Removes and destroys the first stored copy matching KEY (COMPARE, or T's equality);
    // 0 when one was removed, 1 when none matched.
    int remove(const T &key, SimpleCompareFunc compare = nullptr) {
        void *item = SimpleListBase::remove(&key, compare ? compare : Base::item_equal_func);
        if (item == nullptr)
            return 1;
        Base::free_item(item);
        return 0;
    }

    // Typed views of the list's positions.
    T *getNext() { return static_cast<T *>(SimpleListBase::getNext()); }
    T *current() const { return static_cast<T *>(SimpleListBase::current()); }
    T *head() const { return static_cast<T *>(SimpleListBase::head()); }
    T *tail() const { return static_cast<T *>(SimpleListBase::tail()); }
};

// A list kept in the order of a sort function; elements that sort equal keep their order of
// arrival. The sort function receives pointers to the elements.
template <typename T> class SortedSimpleList : public SimpleList<T> {
  public:
    using Base = SimpleTemplateBase<T>;

    SortedSimpleList(SimpleSortFunc sort, const void *context) : sort_(sort), context_(context) {}
    SortedSimpleList(const SortedSimpleList &) = default;
    SortedSimpleList &operator=(const SortedSimpleList &) = default;

    int insert(const T &value) override {
        return this->insertSorted(const_cast<T *>(&value), sort_, context_,
                                  Base::item_duplicated_func);
    }

  private:
    SimpleSortFunc sort_;
    const void *context_;
};

// First in, first out through insert and removeHead (the caller frees what removeHead returns
// with free_item).
template <typename T> class SimpleQueue : public SimpleList<T> {};

} // namespace qv
