/*
 * Implements the most-recently-used list as a doubly linked chain from top_ to bottom_, with a
 * count and a maximum. lookup scans from the top without reordering. find, add and the removals
 * build on it with unlink and linkAtTop, which keep top_, bottom_ and the neighbours' links
 * consistent.
 */
#include "common/MRUList.h"

namespace qv {

mrulink *mrulist_base::lookup(const Str &key) const {
    for (mrulink *e = top_; e != nullptr; e = e->down)
        if (e->key == key)
            return e;
    return nullptr;
}

mrulink *mrulist_base::find(const Str &key) {
    mrulink *e = lookup(key);
    // moveToTop ignores a null result and an element that is already on top.
    moveToTop(e);
    return e;
}

void mrulist_base::unlink(mrulink *e) {
    if (e->up != nullptr)
        e->up->down = e->down;
    else
        top_ = e->down;
    if (e->down != nullptr)
        e->down->up = e->up;
    else
        bottom_ = e->up;
    e->up = e->down = nullptr;
}

void mrulist_base::linkAtTop(mrulink *e) {
    e->up = nullptr;
    e->down = top_;
    if (top_ != nullptr)
        top_->up = e;
    top_ = e;
    if (bottom_ == nullptr)
        bottom_ = e;
}

void mrulist_base::moveToTop(mrulink *e) {
    if (e == nullptr || e == top_)
        return;
    unlink(e);
    linkAtTop(e);
}

int mrulist_base::add(mrulink *e, int replace) {
    // find moves an existing element with the same key to the top even when E is then refused.
    if (mrulink *present = find(e->key)) {
        if (!replace)
            return 0;
        remove(present);
    }
    linkAtTop(e);
    // The count is raised after linking. With maximum 2, a third add brings the count to 3 and
    // deletes the bottom element. With maximum 0, the element just added is also the bottom one
    // and is deleted at once.
    if (++count_ > maximum_)
        removeLastItem();
    return 1;
}

void mrulist_base::removeLastItem() {
    mrulink *e = bottom_;
    if (e == nullptr)
        return;
    unlink(e);
    --count_;
    delete e;
}

int mrulist_base::remove(const Str &key) {
    mrulink *e = lookup(key);
    if (e == nullptr)
        return 0;
    unlink(e);
    --count_;
    delete e;
    return 1;
}

int mrulist_base::remove(mrulink *e) {
    if (e == nullptr)
        return 0;
    // Membership is checked by a walk, so an element that is not in this list is neither unlinked
    // nor deleted.
    mrulink *member = top_;
    while (member != nullptr && member != e)
        member = member->down;
    if (member == nullptr)
        return 0;
    unlink(e);
    --count_;
    delete e;
    return 1;
}

void mrulist_base::clear() {
    mrulink *e = top_;
    // The list is emptied before its elements are deleted.
    top_ = bottom_ = nullptr;
    count_ = 0;
    while (e != nullptr) {
        mrulink *below = e->down;
        delete e;
        e = below;
    }
}

} // namespace qv
