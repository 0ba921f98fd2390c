#pragma once
// Growable arrays of item pointers with 1-based positions, and their typed templates.
//
// SimpleStorageBase keeps untyped item pointers at positions 1..count. It owns its array,
// never the items, unless a free function is handed over. The array grows linearly by the
// growth step given at construction (the first allocation also has that many slots). The count
// is a signed 16-bit number: a storage holds at most 32767 items. Positions outside 1..count
// are refused with -1 and never touch the array.
//
// SimpleStorage<T> stores heap copies of its elements and frees them when they are deleted
// through the template, cleaned or destroyed; copying a SimpleStorage<T> copies its elements.
// SimpleStack<T> is a storage whose top is the item at position count; it is filled with add.
//
// Nothing here locks: a storage shared between threads is guarded by its owner.

#include <vector>

#include "common/SimpleTemplateBase.h"

namespace qv {

class SimpleStorageBase {
  public:
    static constexpr int MaxElems = 32767;

    SimpleStorageBase(int initialSize, int growthStep);
    // Frees the array, not the items.
    virtual ~SimpleStorageBase() = default;
    SimpleStorageBase(const SimpleStorageBase &) = delete;
    SimpleStorageBase &operator=(const SimpleStorageBase &) = delete;

    // Stores ITEM (or COPY's result) after the last item; *POSITION receives its position.
    // -1 for a null item, a null copy or a full storage.
    int add(void *item, int *position = nullptr, SimpleCopyFunc copy = nullptr);
    // Stores ITEM (or COPY's result) at N (1..count), moving the items from N on up by one.
    int insert(void *item, int n, SimpleCopyFunc copy = nullptr);
    // OUT = item N; -1 outside 1..count (OUT untouched).
    int getNthElem(int n, void *&out) const;
    // Hands item N to FREEITEM (when given) and stores ITEM (or COPY's result) there.
    int replaceNthElem(int n, void *item, SimpleFreeFunc freeItem = nullptr,
                       SimpleCopyFunc copy = nullptr);
    // Hands item N to FREEITEM (when given) and closes the gap.
    int deleteElem(int n, SimpleFreeFunc freeItem = nullptr);
    // Deletes the first item matching KEY as above; 0 also when nothing matches.
    int deleteElem(const void *key, SimpleCompareFunc compare, SimpleFreeFunc freeItem = nullptr);
    // Position of the first item matching KEY (COMPARE, or pointer identity); -1 when none.
    int findNth(const void *key, SimpleCompareFunc compare = nullptr) const;
    // 1 when the counts differ or a pair differs (COMPARE with this storage's item first, or
    // pointer identity), 0 when all pairs match.
    int compare(const SimpleStorageBase &other, SimpleCompareFunc compare = nullptr) const;
    // clean(FREEITEM), then add of COPY's result for each of OTHER's items; -1 at the first
    // failure (the items added before stay).
    int copy(const SimpleStorageBase &other, SimpleCopyFunc copy = nullptr,
             SimpleFreeFunc freeItem = nullptr);
    // Hands every item to FREEITEM (when given) and gives up the array.
    void clean(SimpleFreeFunc freeItem = nullptr);

    int getNumElems() const { return static_cast<int>(items_.size()); }
    // Slots of the array (0 before the first item).
    int getCapacity() const { return capacity_; }
    int getInitialSize() const { return initialSize_; }
    int getGrowthStep() const { return growthStep_; }

  protected:
    // Grows the array by one growth step; -1 when the storage cannot grow.
    int allocate();

  private:
    bool valid(int n) const { return n >= 1 && n <= getNumElems(); }
    int makeRoom();

    std::vector<void *> items_;
    int capacity_ = 0;
    int initialSize_;
    int growthStep_;
};

template <typename T> class SimpleStorage : public SimpleStorageBase, public SimpleTemplateBase<T> {
  public:
    using Base = SimpleTemplateBase<T>;

    SimpleStorage(int initialSize, int growthStep) : SimpleStorageBase(initialSize, growthStep) {}
    SimpleStorage(const SimpleStorage &other)
        : SimpleStorageBase(other.getInitialSize(), other.getGrowthStep()) {
        SimpleStorageBase::copy(other, Base::item_duplicated_func, Base::free_item);
    }
    SimpleStorage &operator=(const SimpleStorage &other) {
        if (this != &other)
            SimpleStorageBase::copy(other, Base::item_duplicated_func, Base::free_item);
        return *this;
    }
    ~SimpleStorage() override { SimpleStorageBase::clean(Base::free_item); }

    // Stores a copy of VALUE after the last element; *POSITION receives its position.
    int add(const T &value, int *position = nullptr) {
        return SimpleStorageBase::add(const_cast<T *>(&value), position,
                                      Base::item_duplicated_func);
    }
    // Stores a copy of VALUE at N (1..count).
    int insert(const T &value, int n) {
        return SimpleStorageBase::insert(const_cast<T *>(&value), n, Base::item_duplicated_func);
    }
    // Copies element N into OUT; -1 outside 1..count (OUT untouched).
    int getNthElem(int n, T *out) const {
        void *item = nullptr;
        if (SimpleStorageBase::getNthElem(n, item) != 0)
            return -1;
        if (out)
            *out = *static_cast<const T *>(item);
        return 0;
    }
    int getNthElem(int n, T &out) const { return getNthElem(n, &out); }
    // Replaces element N by a copy of VALUE, destroying the old copy.
    int replaceNthElem(int n, const T &value) {
        return SimpleStorageBase::replaceNthElem(n, const_cast<T *>(&value), Base::free_item,
                                                 Base::item_duplicated_func);
    }
    // Destroys element N and closes the gap.
    int deleteElem(int n) { return SimpleStorageBase::deleteElem(n, Base::free_item); }
    // Position of the first element equal to KEY (COMPARE, or T's equality); -1 when none.
    int findNth(const T &key, SimpleCompareFunc compare = nullptr) const {
        return SimpleStorageBase::findNth(&key, compare ? compare : Base::item_equal_func);
    }
    // Destroys every element.
    void clean() { SimpleStorageBase::clean(Base::free_item); }
};

template <typename T> class SimpleStack : public SimpleStorage<T> {
  public:
    SimpleStack() : SimpleStorage<T>(10, 10) {}

    // Copies the top element into OUT (when given) and deletes it; -1 when empty.
    int pop(T *out) {
        int n = this->getNumElems();
        if (n == 0)
            return -1;
        if (this->getNthElem(n, out) != 0)
            return -1;
        return this->deleteElem(n);
    }
    // A copy of the top element; a default-constructed T when the stack is empty.
    T top() const {
        T value{};
        this->getNthElem(this->getNumElems(), &value);
        return value;
    }
};

} // namespace qv
