#pragma once
// Item functions shared by the untyped containers (SimpleListBase, SimpleStorageBase) and the
// per-type item functions that their templates hand to them.
//
// The base containers store untyped item pointers and take, per call, optional plain functions
// that copy, compare, free, order or select items. SimpleTemplateBase<T> supplies those
// functions for an element type T: the templates always store heap copies of T made by
// item_duplicated_func and free them with free_item. For a pointer element type the stored item
// is a heap cell holding the pointer; the container owns the cell, never the object pointed to.
// The functions have no state and may be called from any thread.

namespace qv {

// Returns a new item copied from ITEM, or null when no copy could be made.
using SimpleCopyFunc = void *(*)(const void *item);
// Returns 0 when ITEM matches KEY, any other value when it does not.
using SimpleCompareFunc = int (*)(const void *key, const void *item);
// Disposes of ITEM; the containers ignore the result.
using SimpleFreeFunc = int (*)(void *item);
// Returns a negative value when NEWITEM sorts before LISTED.
using SimpleSortFunc = int (*)(const void *context, const void *newItem, const void *listed);
// Returns non-zero when ITEM is to be removed.
using SimpleSelectFunc = int (*)(void *item);

template <typename T> class SimpleTemplateBase {
  public:
    // A new T copy-constructed from *ITEM; null for a null item.
    static void *item_duplicated_func(const void *item) {
        if (item == nullptr)
            return nullptr;
        return new T(*static_cast<const T *>(item));
    }
    // 0 when the two items are equal by T's equality (for pointers: the same pointer), else 1.
    static int item_equal_func(const void *key, const void *item) {
        if (key == nullptr || item == nullptr)
            return key == item ? 0 : 1;
        return (*static_cast<const T *>(key) == *static_cast<const T *>(item)) ? 0 : 1;
    }
    // Destroys and frees ITEM; 1 for a null item, otherwise 0.
    static int free_item(void *item) {
        if (item == nullptr)
            return 1;
        delete static_cast<T *>(item);
        return 0;
    }
};

} // namespace qv
