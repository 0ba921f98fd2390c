/*
 * Implements a circular singly linked list that is kept through its last element. insert and
 * append link in constant time; insertBefore, pop, remove and isMember rely on predecessor, which
 * walks the ring once.
 */
#include "common/Islist.h"

namespace qv {

void slist_base::insert(slink *e) {
    if (last == nullptr) {
        // A lone element links to itself, so last->next is the first element even then.
        e->next = e;
        last = e;
        return;
    }
    e->next = last->next;
    last->next = e;
}

void slist_base::append(slink *e) {
    // Inserting at the front and then moving last onto E makes E the last element.
    insert(e);
    last = e;
}

slink *slist_base::predecessor(const slink *e) const {
    if (last == nullptr || e == nullptr)
        return nullptr;
    slink *p = last;
    do {
        // The walk starts at last, so the predecessor of the first element is last, and for a
        // single element it is the element itself.
        if (p->next == e)
            return p;
        p = p->next;
    } while (p != last);
    return nullptr;
}

void slist_base::insertBefore(slink *e, slink *before) {
    slink *p = predecessor(before);
    if (p == nullptr || p == last) {
        insert(e);
        return;
    }
    e->next = before;
    p->next = e;
}

slink *slist_base::pop() {
    if (last == nullptr)
        return nullptr;
    slink *e = last;
    // Taking the last element needs its predecessor, found by a full walk; that predecessor
    // becomes the new last. For A B C, B then links to A.
    if (e->next == e) {
        last = nullptr;
    } else {
        slink *p = predecessor(e);
        p->next = e->next;
        last = p;
    }
    e->next = nullptr;
    return e;
}

int slist_base::remove(slink *e) {
    slink *p = predecessor(e);
    if (p == nullptr)
        return 0;
    // A predecessor equal to E means E was the only element.
    if (p == e) {
        last = nullptr;
    } else {
        p->next = e->next;
        if (last == e)
            last = p;
    }
    delete e;
    return 1;
}

int slist_base::isMember(const slink *e) const { return predecessor(e) != nullptr ? 1 : 0; }

void slist_base::clear() {
    if (last == nullptr)
        return;
    slink *e = last->next;
    // Breaking the ring first lets the deleting walk end at null after it deletes the old last
    // element.
    last->next = nullptr;
    last = nullptr;
    while (e != nullptr) {
        slink *following = e->next;
        delete e;
        e = following;
    }
}

slink *slist_base_iter::next() {
    slink *e = cursor_;
    if (e == nullptr)
        return nullptr;
    // The iterator stops after list_.last instead of following the ring back to the first element.
    cursor_ = (e == list_.last) ? nullptr : e->next;
    return e;
}

} // namespace qv
