// The handle's operations that need the catalogues or the kind lists: construction, texts per
// locale, lookup by name, the enumeration of an object class's attributes, the association
// lists, and the services that messages take from the dictionary.

#include "oid/Oid.h"

#include "common/Insert.h"
#include "common/Message.h"
#include "common/ProblemRecord.h"
#include "common/QvLog.h"
#include "oid/OidProfile.h"
#include "oid/tOidDatabase.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace qv {

// Constant-initialised, so it exists before any static constructor runs and can guard the
// enumeration list from the start.
constinit MutualExclusion Oid::mutex;

namespace {

// Sets OUT to VALUE whatever OUT held (status assignment otherwise keeps a weightier error).
void setStatus(StatusCode &out, const StatusCode &value) {
    out.clear();
    out = value;
}

// Copies each item the iterator yields, in list order, so the filters below can work on a
// std::vector.
std::vector<FoundItem> toVector(SimpleList<FoundItem> &list) {
    std::vector<FoundItem> items;
    SimpleListIterator it(list);
    while (void *item = it.next())
        items.push_back(*static_cast<FoundItem *>(item));
    return items;
}

// Keeps the items that KEEP accepts when at least one but not all are accepted.
template <typename Keep> void narrow(std::vector<FoundItem> &items, Keep keep) {
    std::vector<FoundItem> kept;
    for (const FoundItem &item : items)
        if (keep(item))
            kept.push_back(item);
    // With three items, one kept leaves that one; none or all three kept leaves all three, so this
    // filter never empties the candidates.
    if (!kept.empty() && kept.size() < items.size())
        items = std::move(kept);
}

// A text of digits and dots with at least two dots.
bool isDottedText(const Str &text) {
    // '1.2.3' counts as dotted; '1.2' has one dot and 'a.b.c' has letters, so both go to the name
    // search instead.
    int dots = 0;
    for (const char *p = text.ptr(); *p != '\0'; ++p) {
        if (*p == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    }
    return dots >= 2;
}

// Whether an OID of RESTRICT excludes the candidate N: one of N's extensions shares a value
// class with it while it is not itself one of N's extensions.
bool excluded(const OidData_t *n, const SimpleList<Oid> &restrict) {
    SimpleListIterator it(restrict);
    while (void *item = it.next()) {
        const Oid &r = *static_cast<Oid *>(item);
        // A candidate without extensions is never excluded.
        for (const OidData_t *extension : n->extensions) {
            if (commonVC(extension, r.getOidData()) == 0)
                continue;
            // Only the first extension sharing a value class decides: if R is one of N's
            // extensions, N stays for this R and the next R is tried.
            if (!bOid(const_cast<OidData_t *>(n)).isExtension(r))
                return true;
            break;
        }
    }
    return false;
}

// Appends the nodes of FOUND to OUT, without those that RESTRICT excludes when it is given.
void appendFound(SimpleList<Oid> &out, SimpleList<FoundItem> &found,
                 const SimpleList<Oid> *restrict) {
    SimpleListIterator it(found);
    while (void *item = it.next()) {
        OidData_t *node = static_cast<FoundItem *>(item)->node;
        // With RESTRICT null, every found node is kept.
        if (restrict == nullptr || !excluded(node, *restrict))
            out.insert(Oid(node));
    }
}

// An enumeration: the attributes found and the links of the list of live enumerations.
struct _EnumList {
    // Filled by findStart; findNext walks it with the list's own getNext.
    SimpleList<FoundItem> list;
    _EnumList *next = nullptr;
    _EnumList *previous = nullptr;
};

// The live enumerations, oldest first; guarded by Oid::mutex.
_EnumList *pFirstEnum = nullptr;
_EnumList *pLastEnum = nullptr;

// Appends at the tail; callers hold Oid::mutex.
_EnumList *NewEnum() {
    auto *e = new _EnumList();
    e->previous = pLastEnum;
    if (pLastEnum != nullptr)
        pLastEnum->next = e;
    else
        pFirstEnum = e;
    pLastEnum = e;
    return e;
}

// Matches the handle by address against the live list, so a handle already ended, or any other
// pointer, gives null instead of being dereferenced.
_EnumList *FindEnum(const void *handle) {
    for (_EnumList *e = pFirstEnum; e != nullptr; e = e->next)
        if (e == handle)
            return e;
    return nullptr;
}

// Unlinks E in both directions, moving the head or tail pointer when E is at an end, then frees
// it; E must be in the list.
void DeleteEnum(_EnumList *e) {
    (e->previous ? e->previous->next : pFirstEnum) = e->next;
    (e->next ? e->next->previous : pLastEnum) = e->previous;
    delete e;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

Oid::Oid() {
    OidInitialize::init();
    node_ = dummyNode(false);
}

Oid::Oid(const char *dotted) {
    OidInitialize::init();
    // Unlike the dotted path of fromString, which only looks the text up through bOid, this goes
    // through addStringToTree.
    addStringToTree(dotted, 0);
}

Oid::Oid(StatusCode &status, const Str &text, SimpleList<Oid> &matches, const OidContext &context,
         const QvLocale &locale) {
    OidInitialize::init();
    // On a unique match the handle takes that node; otherwise it stays invalid and MATCHES
    // receives the candidates.
    fromString(status, text, matches, context, locale);
}

// ---- Characteristics --------------------------------------------------------------------------

StatusCode Oid::getCharacteristics(Oid &syntax, oid_type_t &type,
                                   oid_cardinality_t &cardinality) const {
    // A node whose syntax is INVALID_OIDDATA reports dummyNode(true) as its syntax; the call
    // returns SC_SUCCESS in every case.
    syntax = Oid(node_->syntax == &INVALID_OIDDATA ? dummyNode(true) : node_->syntax);
    type = node_->type();
    cardinality = node_->cardinality();
    return SC_SUCCESS;
}

Oid Oid::getSupported() const { return Oid(node_->supported); }

Oid Oid::getReady() const { return Oid(node_->ready); }

Oid Oid::getVCRepresented() const {
    // Only a value OID with a represented value class answers; every other case gives the invalid
    // OID rather than a null node.
    if (node_->type() == OID_TYPE_VALUE && node_->representedValueClass != nullptr)
        return Oid(node_->representedValueClass);
    return Oid(&INVALID_OIDDATA);
}

bool Oid::isValidMemberOfAttribute(const Oid &attribute) const {
    // The type check runs first, so a non-attribute is rejected without asking bOid.
    return attribute.getType() == OID_TYPE_ATTRIBUTE && bOid::isValidMemberOfAttribute(attribute);
}

// ---- Texts
// ----------------------------------------------------------------------------------------

const OidTextData_t &Oid::mapLocaleToText(StatusCode &status, const QvLocale &locale) const {
    tOidDatabase::tOidTable_t table = tOidDatabase::TOID_PRIMARY;
    // TABLE starts as TOID_PRIMARY and is passed to starttOidDatabase by reference; the texts of
    // the resulting table are returned even when STATUS reports a failure.
    setStatus(status, starttOidDatabase(locale, table));
    return node_->texts[table];
}

const Str &Oid::getName(StatusCode &status, const QvLocale &locale) const {
    return mapLocaleToText(status, locale).name;
}

const Str &Oid::getSynonym(StatusCode &status, const QvLocale &locale) const {
    return mapLocaleToText(status, locale).synonym;
}

const Str &Oid::getDescriptor(StatusCode &status, const QvLocale &locale) const {
    return mapLocaleToText(status, locale).descriptor;
}

void Oid::getSynonymList(SimpleList<Str> &out, const QvLocale &locale) const {
    // The status is dropped, so a failed start still copies the synonyms of whichever table
    // results.
    StatusCode status;
    const OidTextData_t &texts = mapLocaleToText(status, locale);
    out = texts.synonyms;
    out.reset();
}

// ---- Lookup by name
// -------------------------------------------------------------------------------

int isExactMatch(const char *a, const char *b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

// Compares value classes by their text, not by pointer, so two nodes naming the same class match;
// a null side or an empty list gives 0.
int commonVC(const OidData_t *a, const OidData_t *b) {
    if (a == nullptr || b == nullptr)
        return 0;
    for (const OidData_t *x : a->valueClasses)
        for (const OidData_t *y : b->valueClasses)
            if (std::strcmp(x->text.ptr(), y->text.ptr()) == 0)
                return 1;
    return 0;
}

void Oid::fromString(StatusCode &result, const Str &text, SimpleList<Oid> &matches,
                     const OidContext &context, const QvLocale &locale) {
    result.clear();
    // The handle starts invalid, so every early return without a match leaves it invalid and
    // MATCHES untouched; empty text returns with RESULT only cleared.
    node_ = &INVALID_OIDDATA;
    if (text.numBytes() == 0)
        return;
    // Dotted text skips the catalogue search: bOid resolves it, and its status goes straight into
    // RESULT.
    if (isDottedText(text)) {
        const bOid found(result, text.ptr());
        node_ = found.getOidData();
        return;
    }

    // Counted once for the word-count filter below.
    const int words = tOid::wordCount(text.ptr());
    tOidDatabase::tOidTable_t table = tOidDatabase::TOID_PRIMARY;
    StatusCode started = starttOidDatabase(locale, table);
    if (started.isNotSuccess()) {
        setStatus(result, started);
        return;
    }
    SimpleList<FoundItem> foundList;
    // The acquire load makes writes published by a release store of tOidDB visible before the
    // database is searched.
    tOidDB.load(std::memory_order_acquire)
        ->searchForOid(text, foundList, table, context.type, TOID_SEARCH_NAME);
    std::vector<FoundItem> found = toVector(foundList);
    if (found.empty())
        return;

    if (context.objectClass != nullptr || context.valueClass != nullptr) {
        std::vector<FoundItem> passing;
        for (const FoundItem &item : found) {
            const bOid node(item.node);
            if (context.objectClass != nullptr && !node.isValidObjectClass(*context.objectClass))
                continue;
            if (context.valueClass != nullptr && !node.isMemberOfValueClass(*context.valueClass))
                continue;
            passing.push_back(item);
        }
        // Unlike narrow, this filter may empty the list: if none of three items fits, found
        // becomes empty and the call ends with no handle and no candidates.
        if (passing.size() < found.size())
            found = std::move(passing);
    }
    // An exact spelling of TEXT wins over other matching names whenever some but not all of the
    // items spell it exactly.
    if (found.size() > 1)
        narrow(found, [&](const FoundItem &item) {
            return isExactMatch(item.name.ptr(), text.ptr()) == 1;
        });
    if (found.size() > 1)
        narrow(found, [&](const FoundItem &item) {
            // A stored separator count is used only when it is nonzero and already equals WORDS,
            // which keeps the item; otherwise the name's words are counted afresh.
            const int count = item.separators != 0 && item.separators == words
                                  ? item.separators
                                  : tOid::wordCount(item.name.ptr());
            return count == words;
        });

    // With exactly one left, it becomes the handle; otherwise each remaining item is appended to
    // MATCHES, which is not cleared, and the handle stays invalid.
    if (found.size() == 1) {
        node_ = found.front().node;
        return;
    }
    for (const FoundItem &item : found)
        matches.insert(Oid(item.node));
}

StatusCode Oid::fromString(const Str &text, SimpleList<Oid> &matches, const OidContext &context,
                           const QvLocale &locale) {
    StatusCode result;
    fromString(result, text, matches, context, locale);
    return result;
}

// ---- Enumeration of an object class's attributes ----------------------------------------------

void *Oid::findStart(StatusCode &status) const {
    status.clear();
    // Only object classes can be enumerated; any other type logs an internal error and gives a
    // null handle.
    if (node_->type() != OID_TYPE_OBJECT_CLASS) {
        setStatus(status, QvLog::log_internal_error(__FILE__, __LINE__));
        return nullptr;
    }
    ScopedMutex lock(mutex);
    _EnumList *e = NewEnum();
    // reset() runs only when getList returns 1; the enumeration is registered in either case, so
    // the handle must still be passed to findEnd to free it.
    if (OidProfile().getList(e->list, node_) == 1)
        e->list.reset();
    return e;
}

Oid Oid::findNext(StatusCode &status, void *handle) const {
    status.clear();
    // The list of live enumerations may change in another thread: it is read under the lock.
    ScopedMutex lock(mutex);
    _EnumList *e = FindEnum(handle);
    // A handle not in the live list, whether already ended or never issued, logs an internal error
    // instead of being used.
    if (e == nullptr) {
        setStatus(status, QvLog::log_internal_error(__FILE__, __LINE__));
        return Oid(&INVALID_OIDDATA);
    }
    // Past the last item getNext gives null and the invalid OID is returned, which marks the end.
    const FoundItem *item = e->list.getNext();
    return Oid(item ? item->node : &INVALID_OIDDATA);
}

void Oid::findEnd(void *handle) const {
    ScopedMutex lock(mutex);
    // An unknown handle is ignored, so ending the same handle twice does nothing the second time.
    if (_EnumList *e = FindEnum(handle))
        DeleteEnum(e);
}

// ---- Associations
// ---------------------------------------------------------------------------------

int Oid::getValueList(SimpleList<Oid> &out) const {
    const OidData_t *vc = node_;
    switch (node_->type()) {
    case OID_TYPE_ATTRIBUTE:
        if (node_->valueClasses.empty())
            return 0;
        // Each value class is added through the dotted-text constructor, and 1 is returned as soon
        // as there is one class.
        for (OidData_t *c : node_->valueClasses)
            out.insert(Oid(c->text.ptr()));
        return 1;
    case OID_TYPE_VALUE:
        vc = node_->representedValueClass;
        // A value stands for its represented class; without one there is nothing to list.
        if (vc == nullptr || vc == &INVALID_OIDDATA)
            return 0;
        break;
    case OID_TYPE_VALUE_CLASS:
        break;
    default:
        return 0;
    }
    SimpleList<FoundItem> values;
    OidProfile().getValueList(values);
    const bOid valueClass(const_cast<OidData_t *>(vc));
    SimpleListIterator it(values);
    while (void *item = it.next()) {
        OidData_t *value = static_cast<FoundItem *>(item)->node;
        if (bOid(value).isMemberOfValueClass(valueClass))
            out.insert(Oid(value));
    }
    // OUT is not cleared here, so items it held before the call also make the result 1.
    return out.getNumElems() > 0 ? 1 : 0;
}

int Oid::getVCAssociatedOids(SimpleList<Oid> &out) const {
    // Cleared first, so the result counts only what this call added.
    out.clean();
    if (!isValid() || node_->type() != OID_TYPE_VALUE_CLASS)
        return 0;
    SimpleList<FoundItem> found;
    OidProfile().getVCAssociatedOids(found, node_);
    appendFound(out, found, nullptr);
    return out.getNumElems() > 0 ? 1 : 0;
}

int Oid::getVCAssociatedOids(SimpleList<Oid> &out, const SimpleList<Oid> *restrict) const {
    // An empty restrict list is treated as none.
    if (restrict == nullptr || restrict->getNumElems() == 0)
        return getVCAssociatedOids(out);
    out.clean();
    if (!isValid() || node_->type() != OID_TYPE_VALUE_CLASS)
        return 0;
    SimpleList<FoundItem> found;
    OidProfile().getVCAssociatedOids(found, node_);
    appendFound(out, found, restrict);
    return out.getNumElems() > 0 ? 1 : 0;
}

int Oid::getOCAssociatedOids(SimpleList<Oid> &out, const Oid *oc, const SimpleList<Oid> *restrict) {
    out.clean();
    // A null or non-object-class OC gives 0 with OUT already cleared.
    if (oc == nullptr || oc->getType() != OID_TYPE_OBJECT_CLASS)
        return 0;
    SimpleList<FoundItem> found;
    OidProfile().getOCAssociatedOids(found, oc->getOidData());
    appendFound(out, found, restrict);
    return out.getNumElems() > 0 ? 1 : 0;
}

int Oid::getOCOids(SimpleList<Oid> &out) {
    out.clean();
    SimpleList<FoundItem> found;
    OidProfile().getOCOids(found);
    appendFound(out, found, nullptr);
    return out.getNumElems() > 0 ? 1 : 0;
}

// ---- Services for messages
// ------------------------------------------------------------------------

namespace {

void *copyOid(const void *source) {
    // A null source gives a default-constructed Oid rather than null.
    return source ? new Oid(*static_cast<const Oid *>(source)) : new Oid();
}

void destroyOid(void *object) noexcept { delete static_cast<Oid *>(object); }

void assignOid(void *target, const void *object) {
    *static_cast<Oid *>(target) = *static_cast<const Oid *>(object);
}

// The OID's name in LOCALE; its dotted text when no catalogue names it there.
Str renderOid(const void *object, int, const QvLocale &locale) {
    const Oid &oid = *static_cast<const Oid *>(object);
    StatusCode status;
    const Str &name = oid.getName(status, locale);
    // The status is ignored: a failed start and an empty name both fall back to the dotted text.
    return name.numBytes() > 0 ? name : oid.getDottedText();
}

constexpr InsertObjectOps OID_INSERT_OPS = {copyOid, destroyOid, assignOid, renderOid};

bool readDescriptor(const Oid &oid, Str &descriptor) {
    tOidDatabase::tOidTable_t table = tOidDatabase::TOID_PRIMARY;
    // The table chosen for LOCALE_NULL is used; an unfilled entry or an empty descriptor gives
    // false and leaves DESCRIPTOR unchanged.
    if (starttOidDatabase(LOCALE_NULL, table).isNotSuccess())
        return false;
    const OidTextData_t &texts = oid.getOidData()->texts[table];
    if (texts.filled == 0 || texts.descriptor.numBytes() == 0)
        return false;
    descriptor = texts.descriptor;
    return true;
}

std::string problemOidToDotted(const Oid &oid) {
    const Str &dotted = oid.getDottedText();
    // Built from the byte count, so the copy does not depend on a terminator.
    return std::string(dotted.ptr(), static_cast<std::size_t>(dotted.numBytes()));
}

// A problem OID of a status code, looked up without adding anything: an identifier that the
// dictionary does not define gives none.
Oid *problemOidFromDotted(const char *dotted) {
    StatusCode status;
    bOid found(status, dotted);
    if (status.isNotSuccess() || !found.isValid())
        return nullptr;
    // The caller owns the new Oid and releases it through destroyProblemOid.
    return new Oid(found.getOidData());
}

void destroyProblemOid(Oid *oid) noexcept { delete oid; }

constexpr ProblemOidOps PROBLEM_OID_OPS = {problemOidToDotted, problemOidFromDotted,
                                           destroyProblemOid};

} // namespace

void registerOidMessageServices() {
    // Each call installs this file's functions in Insert, Message and ProblemRecord; the operation
    // tables are static, so the pointers handed over stay valid.
    Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFIER, &OID_INSERT_OPS);
    Message::setOidDescriptorFunction(readDescriptor);
    ProblemRecord::setOidOps(&PROBLEM_OID_OPS);
}

} // namespace qv
