#pragma once
// The kind lists of the OID dictionary and the queries over them.
//
// Besides the interning table that finds a node by its number, the dictionary keeps every node
// in one list per OID kind (oid_type_t), so that the attributes of an object class, the values
// of a value class or all object classes are found by walking one list. While the database is
// read every new node is in list 0; `moveOidsIntoPlace` then sorts them into their kind lists,
// and a node left without a kind stops the loading.
//
// `OidProfile` has no state of its own: every object works on the same global lists, which
// `db_mutex` guards for the whole of each operation. Query results come in the order of the
// kind list, which is the order in which the loader created the nodes.
//
// Ownership: the lists hold node pointers and do not own the nodes, except that Clean frees
// them. Result lists hold copies of FoundItem.
// Thread-safety: every operation takes db_mutex. Callers that also take Oid::mutex take it
// first.

#include "common/MutualExclusion.h"
#include "common/SimpleList.h"
#include "common/Str.h"
#include "oid/Oid.h"

namespace qv {

// One search result: the node found, the name that matched (empty for the kind-list queries)
// and the number of word separators of that name when it came from the alias table (else 0).
struct FoundItem {
    OidData_t *node = nullptr;
    Str name;
    int separators = 0;

    bool operator==(const FoundItem &other) const {
        return node == other.node && name == other.name && separators == other.separators;
    }
};

class OidProfile {
  public:
    static constexpr int KIND_COUNT = 6;

    // Creates each kind list that does not exist yet; 1 when all six exist afterwards.
    int Init();
    // Frees every node of every list and empties the lists (they remain), and empties the
    // interning table. Handles that still refer to nodes must not be used afterwards.
    void Clean();
    // Clears the filled flag and the aux word of text set SET (0 or 1) of every node.
    void CleanText(int set);
    // 1 when NODE is not null and is in the list of its own kind.
    int isValid(const OidData_t *node);
    // Appends NODE to the list of its current kind; 1 on success.
    int addToList(OidData_t *node);
    // Resets NODE: default flags, no arrays, the five references on the unknown OID, both text
    // sets unfilled.
    void setDefault(OidData_t *node);
    // Sorts the nodes of list 0 into their kind lists and empties list 0; 0 when a node has no
    // kind from 1 to 5 (the walk stops there).
    int moveOidsIntoPlace();

    // The attributes that have OC among their object classes and no extensions.
    int getList(SimpleList<FoundItem> &out, const OidData_t *oc);
    // The values that have at least one value class.
    int getValueList(SimpleList<FoundItem> &out);
    // The values that name the value class VC directly (none for a null VC); 0 at once when VC
    // is not a value class.
    int getVCAssociatedOids(SimpleList<FoundItem> &out, const OidData_t *vc) const;
    // Every attribute when OC is null, else those that have OC among their object classes;
    // 0 at once when OC is not an object class.
    int getOCAssociatedOids(SimpleList<FoundItem> &out, const OidData_t *oc) const;
    // Every object class.
    int getOCOids(SimpleList<FoundItem> &out) const;
    // The number of nodes in the list of KIND (0 to 5); 0 for a list that does not exist.
    int count(int kind) const;

    // The six kind lists, indexed by oid_type_t; null until Init.
    static SimpleList<OidData_t *> *OidDatabase[KIND_COUNT];
    static MutualExclusion db_mutex;
};

} // namespace qv
