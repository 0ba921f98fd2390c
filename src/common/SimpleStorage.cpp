/*
 * Implements a pointer array on std::vector with 1-based positions. It also keeps its own slot
 * count, capacity_, which grows by whole growth steps up to MaxElems. add and insert first call
 * makeRoom, which grows the array only when the count has reached capacity_, and then store either
 * the item or its copy. clean releases the vector's memory and sets capacity_ back to 0, so the
 * next add allocates a fresh step.
 */
#include "common/SimpleStorage.h"

#include <cstddef>

namespace qv {

namespace {

bool matches(const void *key, const void *item, SimpleCompareFunc compare) {
    return compare ? compare(key, item) == 0 : key == item;
}

} // namespace

// A growth step below 1 would never make room; such a storage grows one slot at a time.
SimpleStorageBase::SimpleStorageBase(int initialSize, int growthStep)
    : initialSize_(initialSize), growthStep_(growthStep > 0 ? growthStep : 1) {}

// For example, with a step of 10 the capacity goes 0, 10, 20 and so on. Once at 32760, it goes to
// 32767, and after that growth fails.
int SimpleStorageBase::allocate() {
    if (capacity_ >= MaxElems)
        return -1;
    int wanted = capacity_ + growthStep_;
    if (wanted > MaxElems)
        wanted = MaxElems;
    // reserve may grant more than asked; capacity_ alone decides when the next growth happens.
    items_.reserve(static_cast<std::size_t>(wanted));
    capacity_ = wanted;
    return 0;
}

int SimpleStorageBase::makeRoom() {
    // The MaxElems limit is checked before growth, so a storage holding 32767 items refuses every
    // add and insert.
    if (getNumElems() >= MaxElems)
        return -1;
    if (getNumElems() == capacity_)
        return allocate();
    return 0;
}

int SimpleStorageBase::add(void *item, int *position, SimpleCopyFunc copy) {
    // A null item is refused before any copy is made or any room is taken.
    if (item == nullptr || makeRoom() != 0)
        return -1;
    void *stored = copy ? copy(item) : item;
    if (stored == nullptr)
        return -1;
    items_.push_back(stored);
    // The position is the new count: the first item added gets 1.
    if (position)
        *position = getNumElems();
    return 0;
}

int SimpleStorageBase::insert(void *item, int n, SimpleCopyFunc copy) {
    if (item == nullptr || !valid(n) || makeRoom() != 0)
        return -1;
    void *stored = copy ? copy(item) : item;
    if (stored == nullptr)
        return -1;
    // Position N is index N-1. valid allows only 1..count, so insert cannot append; add does that.
    items_.insert(items_.begin() + (n - 1), stored);
    return 0;
}

int SimpleStorageBase::getNthElem(int n, void *&out) const {
    if (!valid(n))
        return -1;
    out = items_[static_cast<std::size_t>(n - 1)];
    return 0;
}

int SimpleStorageBase::replaceNthElem(int n, void *item, SimpleFreeFunc freeItem,
                                      SimpleCopyFunc copy) {
    if (!valid(n))
        return -1;
    // The new item is made before the old one goes, so that a failed copy loses nothing.
    void *stored = copy ? copy(item) : item;
    if (stored == nullptr)
        return -1;
    void *&slot = items_[static_cast<std::size_t>(n - 1)];
    if (freeItem)
        freeItem(slot);
    slot = stored;
    return 0;
}

int SimpleStorageBase::deleteElem(int n, SimpleFreeFunc freeItem) {
    if (!valid(n))
        return -1;
    auto slot = items_.begin() + (n - 1);
    void *item = *slot;
    items_.erase(slot);
    if (freeItem)
        freeItem(item);
    return 0;
}

int SimpleStorageBase::deleteElem(const void *key, SimpleCompareFunc compare,
                                  SimpleFreeFunc freeItem) {
    int n = findNth(key, compare);
    // No match is not an error here, so the result is 0 and nothing is freed.
    if (n < 0)
        return 0;
    return deleteElem(n, freeItem);
}

int SimpleStorageBase::findNth(const void *key, SimpleCompareFunc compare) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (matches(key, items_[i], compare))
            return static_cast<int>(i) + 1;
    return -1;
}

int SimpleStorageBase::compare(const SimpleStorageBase &other, SimpleCompareFunc compare) const {
    if (items_.size() != other.items_.size())
        return 1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!matches(items_[i], other.items_[i], compare))
            return 1;
    return 0;
}

int SimpleStorageBase::copy(const SimpleStorageBase &other, SimpleCopyFunc copy,
                            SimpleFreeFunc freeItem) {
    if (&other == this)
        return 0;
    clean(freeItem);
    for (void *item : other.items_)
        if (add(item, nullptr, copy) != 0)
            return -1;
    return 0;
}

void SimpleStorageBase::clean(SimpleFreeFunc freeItem) {
    if (freeItem)
        for (void *item : items_)
            freeItem(item);
    // Swapping with an empty vector releases the memory, which clear alone would keep.
    std::vector<void *>().swap(items_);
    capacity_ = 0;
}

} // namespace qv
