/*
 * Keeps one global list of dictionary nodes per OID kind and answers queries by walking a single
 * list under db_mutex. Loading puts new nodes into list 0 through addToList, and moveOidsIntoPlace
 * then sorts them by their kind. The queries append matching nodes to a caller's FoundItem list in
 * list order. Clean is the only place where nodes are freed.
 */
#include "oid/OidProfile.h"

namespace qv {

constinit SimpleList<OidData_t *> *OidProfile::OidDatabase[OidProfile::KIND_COUNT] = {};
constinit MutualExclusion OidProfile::db_mutex;

namespace {

// Yields null both for a kind outside 0 to 5 and for a list that Init has not yet created, so
// every caller treats a missing list and a bad kind alike.
SimpleList<OidData_t *> *listOf(int kind) {
    return kind >= 0 && kind < OidProfile::KIND_COUNT ? OidProfile::OidDatabase[kind] : nullptr;
}

// Calls VISIT with every node of the list of KIND, in order.
template <typename Visit> void forEachNode(int kind, Visit visit) {
    const SimpleList<OidData_t *> *list = listOf(kind);
    if (list == nullptr)
        return;
    SimpleListIterator it(*list);
    // The iterator hands back a pointer to the stored element, not the element itself, so the node
    // pointer is read through one more dereference.
    while (void *item = it.next())
        visit(*static_cast<OidData_t **>(item));
}

bool contains(const std::vector<OidData_t *> &nodes, const OidData_t *node) {
    for (const OidData_t *n : nodes)
        if (n == node)
            return true;
    return false;
}

void append(SimpleList<FoundItem> &out, OidData_t *node) {
    FoundItem item;
    item.node = node;
    out.insert(item);
}

} // namespace

int OidProfile::Init() {
    ScopedMutex lock(db_mutex);
    // Binding by reference lets the loop write the new list into the static array; lists that
    // already exist are kept, so a second Init loses no nodes.
    for (auto *&list : OidDatabase)
        if (list == nullptr)
            list = new SimpleList<OidData_t *>();
    return 1;
}

void OidProfile::Clean() {
    ScopedMutex lock(db_mutex);
    // The interning table is emptied before the nodes are deleted, so that no table slot is left
    // pointing at a freed node.
    bOid::clearTable();
    for (SimpleList<OidData_t *> *list : OidDatabase) {
        if (list == nullptr)
            continue;
        SimpleListIterator it(*list);
        while (void *item = it.next())
            delete *static_cast<OidData_t **>(item);
        list->clean();
    }
}

void OidProfile::CleanText(int set) {
    // Any set outside 0 and 1 is ignored without taking the lock, since texts has only these two
    // entries.
    if (set < 0 || set > 1)
        return;
    ScopedMutex lock(db_mutex);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        forEachNode(kind, [set](OidData_t *node) {
            node->texts[set].filled = 0;
            node->texts[set].aux = 0;
        });
    }
}

int OidProfile::isValid(const OidData_t *node) {
    if (node == nullptr)
        return 0;
    ScopedMutex lock(db_mutex);
    bool found = false;
    // The node is searched only in the list of its present type(), so a node that sits in another
    // list, such as list 0 before sorting, gives 0 here.
    forEachNode(node->type(), [&](OidData_t *n) { found = found || n == node; });
    return found ? 1 : 0;
}

int OidProfile::addToList(OidData_t *node) {
    ScopedMutex lock(db_mutex);
    SimpleList<OidData_t *> *list = listOf(node->type());
    if (list == nullptr)
        return 0;
    // insert reports success with 0, which becomes 1 here.
    return list->insert(node) == 0 ? 1 : 0;
}

void OidProfile::setDefault(OidData_t *node) {
    node->flags = OidData_t::DEFAULT_FLAGS;
    node->objectClasses.clear();
    node->valueClasses.clear();
    node->extensions.clear();
    node->syntax = &INVALID_OIDDATA;
    node->supported = &INVALID_OIDDATA;
    node->ready = &INVALID_OIDDATA;
    node->representedValueClass = &INVALID_OIDDATA;
    node->otherReference = &INVALID_OIDDATA;
    node->texts[0].filled = 0;
    node->texts[1].filled = 0;
}

int OidProfile::moveOidsIntoPlace() {
    ScopedMutex lock(db_mutex);
    SimpleList<OidData_t *> *unclassified = listOf(OID_TYPE_NONE);
    if (unclassified == nullptr)
        return 0;
    int result = 1;
    SimpleListIterator it(*unclassified);
    while (result == 1) {
        void *item = it.next();
        if (item == nullptr)
            break;
        OidData_t *node = *static_cast<OidData_t **>(item);
        const int kind = node->type();
        // Kind 0 and any value outside 1 to 5 give a null target, which ends the walk with 0.
        SimpleList<OidData_t *> *target = kind >= 1 && kind <= 5 ? listOf(kind) : nullptr;
        result = target != nullptr && target->insert(node) == 0 ? 1 : 0;
    }
    // List 0 is emptied even after a failed walk, so nodes after the failing one end up in no kind
    // list.
    unclassified->clean();
    return result;
}

int OidProfile::getList(SimpleList<FoundItem> &out, const OidData_t *oc) {
    ScopedMutex lock(db_mutex);
    forEachNode(OID_TYPE_ATTRIBUTE, [&](OidData_t *node) {
        if (node->extensions.empty() && contains(node->objectClasses, oc))
            append(out, node);
    });
    // The count covers all of OUT, so items it held before the call also give 1.
    return out.getNumElems() > 0 ? 1 : 0;
}

int OidProfile::getValueList(SimpleList<FoundItem> &out) {
    ScopedMutex lock(db_mutex);
    forEachNode(OID_TYPE_VALUE, [&](OidData_t *node) {
        if (!node->valueClasses.empty())
            append(out, node);
    });
    return out.getNumElems() > 0 ? 1 : 0;
}

int OidProfile::getVCAssociatedOids(SimpleList<FoundItem> &out, const OidData_t *vc) const {
    if (vc != nullptr && vc->type() != OID_TYPE_VALUE_CLASS)
        return 0;
    ScopedMutex lock(db_mutex);
    // A null VC gives no walk at all, so the result depends only on what OUT already held.
    if (vc != nullptr) {
        forEachNode(OID_TYPE_VALUE, [&](OidData_t *node) {
            if (contains(node->valueClasses, vc))
                append(out, node);
        });
    }
    return out.getNumElems() > 0 ? 1 : 0;
}

int OidProfile::getOCAssociatedOids(SimpleList<FoundItem> &out, const OidData_t *oc) const {
    if (oc != nullptr && oc->type() != OID_TYPE_OBJECT_CLASS)
        return 0;
    ScopedMutex lock(db_mutex);
    forEachNode(OID_TYPE_ATTRIBUTE, [&](OidData_t *node) {
        // A null OC matches every attribute; for example, three attributes append three items and
        // the call returns 1.
        if (oc == nullptr || contains(node->objectClasses, oc))
            append(out, node);
    });
    return out.getNumElems() > 0 ? 1 : 0;
}

int OidProfile::getOCOids(SimpleList<FoundItem> &out) const {
    ScopedMutex lock(db_mutex);
    forEachNode(OID_TYPE_OBJECT_CLASS, [&](OidData_t *node) { append(out, node); });
    return out.getNumElems() > 0 ? 1 : 0;
}

int OidProfile::count(int kind) const {
    ScopedMutex lock(db_mutex);
    const SimpleList<OidData_t *> *list = listOf(kind);
    // An out-of-range kind or a list not yet created counts as 0.
    return list ? list->getNumElems() : 0;
}

} // namespace qv
