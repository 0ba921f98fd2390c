/*
 * Implements an untyped pointer list over std::list, with a built-in cursor and an optional copy
 * function applied to each stored item. Every insert goes through storable, so a failed copy
 * leaves the list unchanged. Matching uses a compare function or, without one, pointer identity.
 * Unlinking any single item resets the list's cursor to the head. clean resets it to the end.
 * SimpleListIterator reads the same cells through its own const iterator.
 */
#include "common/SimpleList.h"

#include <iterator>

namespace qv {

namespace {

// COMPARE receives the key first and the listed item second, and a result of zero means a match.
bool matches(const void *key, const void *item, SimpleCompareFunc compare) {
    return compare ? compare(key, item) == 0 : key == item;
}

} // namespace

// Without a copy function the caller's pointer itself is stored.
void *SimpleListBase::storable(void *item, SimpleCopyFunc copy) { return copy ? copy(item) : item; }

int SimpleListBase::inserta(void *item, SimpleCopyFunc copy) {
    void *stored = storable(item, copy);
    if (stored == nullptr)
        return -1;
    items_.push_front(stored);
    return 0;
}

int SimpleListBase::insertz(void *item, SimpleCopyFunc copy) {
    void *stored = storable(item, copy);
    if (stored == nullptr)
        return -1;
    items_.push_back(stored);
    return 0;
}

int SimpleListBase::insertAfter(Cells::iterator position, void *item, SimpleCopyFunc copy) {
    // A position at the end, or an empty list, falls back to inserting at the head.
    if (position == items_.end() || items_.empty())
        return inserta(item, copy);
    void *stored = storable(item, copy);
    if (stored == nullptr)
        return -1;
    // std::list::insert places the cell before its iterator, so the next cell is used to land
    // after POSITION.
    items_.insert(std::next(position), stored);
    return 0;
}

SimpleListBase::Cells::iterator SimpleListBase::findCell(const void *key,
                                                         SimpleCompareFunc compare) {
    for (auto cell = items_.begin(); cell != items_.end(); ++cell)
        if (matches(key, *cell, compare))
            return cell;
    return items_.end();
}

int SimpleListBase::insertAt(void *item, const void *key, int before, SimpleCopyFunc copy,
                             SimpleCompareFunc compare) {
    auto match = findCell(key, compare);
    if (match == items_.end())
        return -1;
    if (!before)
        return insertAfter(match, item, copy);
    void *stored = storable(item, copy);
    if (stored == nullptr)
        return -1;
    items_.insert(match, stored);
    return 0;
}

int SimpleListBase::insertSorted(void *item, SimpleSortFunc sort, const void *context,
                                 SimpleCopyFunc copy) {
    auto position = items_.begin();
    // The scan moves past every item that sorts equal or lower (result >= 0), which is why equal
    // items keep their order of arrival. For example, inserting 5 into 3,5,7 lands between the
    // existing 5 and the 7.
    if (sort)
        while (position != items_.end() && sort(context, item, *position) >= 0)
            ++position;
    else
        position = items_.end();
    void *stored = storable(item, copy);
    if (stored == nullptr)
        return -1;
    items_.insert(position, stored);
    return 0;
}

void *SimpleListBase::getNext() {
    if (cursor_ == items_.end())
        return nullptr;
    // Returns the current item and then advances, so successive calls walk from the head to the
    // end and then return null.
    return *cursor_++;
}

void *SimpleListBase::find(const void *key, SimpleCompareFunc compare) {
    cursor_ = findCell(key, compare);
    return current();
}

void SimpleListBase::unlink(Cells::iterator cell) {
    items_.erase(cell);
    // The erased cell may be the one the cursor stood on, so the cursor is moved to the head.
    cursor_ = items_.begin();
}

void *SimpleListBase::remove(const void *key, SimpleCompareFunc compare) {
    auto match = findCell(key, compare);
    if (match == items_.end())
        return nullptr;
    void *item = *match;
    unlink(match);
    return item;
}

void *SimpleListBase::removeHead() {
    if (items_.empty())
        return nullptr;
    void *item = items_.front();
    unlink(items_.begin());
    return item;
}

void *SimpleListBase::removeTail() {
    if (items_.empty())
        return nullptr;
    void *item = items_.back();
    unlink(std::prev(items_.end()));
    return item;
}

int SimpleListBase::removeItems(SimpleSelectFunc select, SimpleFreeFunc freeItem) {
    if (select == nullptr)
        return 1;
    bool removed = false;
    // erase returns the following cell, so the loop advances only when it keeps an item.
    for (auto cell = items_.begin(); cell != items_.end();) {
        if (select(*cell) == 0) {
            ++cell;
            continue;
        }
        void *item = *cell;
        cell = items_.erase(cell);
        removed = true;
        if (freeItem)
            freeItem(item);
    }
    // The cursor is reset only when a cell was actually erased, so a call that removes nothing
    // leaves it in place.
    if (removed)
        cursor_ = items_.begin();
    return removed ? 0 : 1;
}

void SimpleListBase::clean(SimpleFreeFunc freeItem) {
    if (freeItem)
        for (void *item : items_)
            freeItem(item);
    items_.clear();
    // After clean the cursor stands at the end, so getNext returns null until reset is called.
    cursor_ = items_.end();
}

int SimpleListBase::copy(const SimpleListBase &other, SimpleCopyFunc copy,
                         SimpleFreeFunc freeItem) {
    // Copying from itself would clean the source before reading it, so a self-copy does nothing
    // and reports 0.
    if (&other == this)
        return 0;
    clean(freeItem);
    for (void *item : other.items_)
        if (insertz(item, copy) != 0)
            return -1;
    return 0;
}

int SimpleListBase::compare(const SimpleListBase &other, SimpleCompareFunc compare) const {
    if (items_.size() != other.items_.size())
        return 1;
    for (auto mine = items_.begin(), theirs = other.items_.begin(); mine != items_.end();
         ++mine, ++theirs)
        if (!matches(*mine, *theirs, compare))
            return 1;
    return 0;
}

void *SimpleListIterator::next() {
    if (cursor_ == list_.items_.end())
        return nullptr;
    return *cursor_++;
}

void *SimpleListIterator::tail() {
    if (list_.items_.empty())
        return nullptr;
    // The cursor stays on the last cell, so a following next() returns that item again before
    // reaching the end.
    cursor_ = std::prev(list_.items_.end());
    return *cursor_;
}

} // namespace qv
