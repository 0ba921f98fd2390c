// The dictionary nodes, the interning table and the node-level operations of the handle: lookup
// and creation by dotted text, the ASN.1 form, the persisted text form and the membership tests.

#include "oid/Oid.h"

#include "common/QvLog.h"
#include "common/Trace.h"
#include "oid/OidProfile.h"
#include "platform/asn1/Value.h"

#include <atomic>
#include <cctype>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

namespace qv {

namespace {

constexpr const char *TAG = "XOID";

// The interning table: a fixed number of slots (not a power of two), probed linearly from the
// slot that the arcs hash to. It is the only index from OID numbers to nodes.
constexpr std::uint32_t HASH_SLOTS = 5501;
// A new node lies at most this many occupied slots after its start slot.
constexpr std::uint32_t MAX_PASSED_SLOTS = 9;

OidData_t *hashTable[HASH_SLOTS];

struct ArcHash {
    std::uint32_t start = 0; // the start slot
    std::uint32_t key = 0;   // the exclusive-or of the arcs
};

ArcHash hashArcs(const std::vector<std::uint32_t> &arcs) {
    std::uint32_t h = 0;
    std::uint32_t x = 0;
    for (std::uint32_t a : arcs) {
        h = (h + a) << 8;
        x ^= a;
    }
    return {h % HASH_SLOTS, x};
}

// The arcs of a dotted text: decimal numbers of 32 bits separated by single dots. False for
// anything else (an empty text, an empty arc, another character, an arc too large).
bool parseArcs(const char *dotted, std::vector<std::uint32_t> &arcs) {
    arcs.clear();
    if (dotted == nullptr || *dotted == '\0')
        return false;
    const char *p = dotted;
    for (;;) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        std::uint64_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + static_cast<std::uint64_t>(*p - '0');
            if (value > std::numeric_limits<std::uint32_t>::max())
                return false;
            ++p;
        }
        arcs.push_back(static_cast<std::uint32_t>(value));
        if (*p == '\0')
            return true;
        if (*p != '.')
            return false;
        ++p;
    }
}

// Walks the probe chain of ARCS from its start slot: the node with the same arcs, or null when
// an empty slot (or a full round of the table) ends the chain first. Nodes whose arc key
// matches but whose arcs differ are passed over.
OidData_t *findNode(const std::vector<std::uint32_t> &arcs) {
    const ArcHash hash = hashArcs(arcs);
    std::uint32_t slot = hash.start;
    for (std::uint32_t probes = 0; probes < HASH_SLOTS; ++probes) {
        OidData_t *node = hashTable[slot];
        if (node == nullptr)
            return nullptr;
        if (node->arcKey == hash.key && node->arcs == arcs)
            return node;
        slot = (slot + 1) % HASH_SLOTS;
    }
    return nullptr;
}

// The arcs written in decimal and joined by dots.
std::string dottedText(const std::vector<std::uint32_t> &arcs) {
    std::string out;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (i > 0)
            out += '.';
        out += std::to_string(arcs[i]);
    }
    return out;
}

bool contains(const std::vector<OidData_t *> &nodes, const OidData_t *node) {
    for (const OidData_t *n : nodes)
        if (n == node)
            return true;
    return false;
}

// Whether X belongs to the value class Y through its own value classes and theirs. DEPTH bounds
// the walk, so that a database whose value classes form a cycle still gives an answer.
bool inValueClass(const OidData_t *x, const OidData_t *y, int depth) {
    if (depth > 64)
        return false;
    for (const OidData_t *c : x->valueClasses) {
        if (c == y)
            return true;
        if (inValueClass(c, y, depth + 1))
            return true;
    }
    return false;
}

constexpr unsigned long MSG_CANNOT_FIND_OID = 194;

} // namespace

// ---- Nodes ----------------------------------------------------------------------------------

OidData_t::OidData_t(const char *dotted)
    : syntax(this), supported(this), ready(this), representedValueClass(this), otherReference(this),
      text(dotted), arcs{0} {}

// Built before every constant and every other static object of the dictionary: a handle may
// refer to it from the first static initialiser on.
[[gnu::init_priority(201)]] OidData_t INVALID_OIDDATA("Invalid Oid");
[[gnu::init_priority(201)]] Str bOid::bOidTreeVersion("1");

namespace {

std::atomic<OidData_t *> dummyAttribute{nullptr};
std::atomic<OidData_t *> dummyValue{nullptr};

} // namespace

void bOid::clearTable() {
    dummyAttribute.store(nullptr, std::memory_order_release);
    dummyValue.store(nullptr, std::memory_order_release);
    for (OidData_t *&slot : hashTable)
        slot = nullptr;
}

void bOid::resolveDummyNodes() {
    bOid handle;
    handle.addStringToTree("1.3.18.0.4.3.3.0.1", 0);
    dummyAttribute.store(handle.node_, std::memory_order_release);
    handle.addStringToTree("1.3.18.0.4.3.6.2.1", 0);
    dummyValue.store(handle.node_, std::memory_order_release);
}

OidData_t *bOid::dummyNode(bool value) {
    OidData_t *node = (value ? dummyValue : dummyAttribute).load(std::memory_order_acquire);
    return node ? node : &INVALID_OIDDATA;
}

// ---- Lookup and creation --------------------------------------------------------------------

bOid::bOid(StatusCode &status, const char *dotted) : node_(&INVALID_OIDDATA) {
    OidInitialize::init();
    StatusCode result;
    if (addStringToTree(dotted, 0) == 0)
        result = DPA_E_ISO_SEL_UNK_IDE;
    status.clear();
    status = std::move(result);
}

int bOid::addStringToTree(const char *dotted, int create) {
    node_ = &INVALID_OIDDATA;
    std::vector<std::uint32_t> arcs;
    if (!parseArcs(dotted, arcs))
        return 0;
    if (create == 0) {
        OidData_t *node = findNode(arcs);
        if (node == nullptr)
            return 0;
        node_ = node;
        return 1;
    }

    // The creation path of the loader. A node of the same arc key ends the probe: the same
    // text is the same OID; another text is a clash that the database must not contain.
    const ArcHash hash = hashArcs(arcs);
    std::uint32_t slot = hash.start;
    std::uint32_t passed = 0;
    while (hashTable[slot] != nullptr) {
        OidData_t *node = hashTable[slot];
        if (node->arcKey == hash.key) {
            if (node->text == dotted) {
                node_ = node;
                return 1;
            }
            QvLog::log_internal_error(__FILE__, __LINE__);
            return 0;
        }
        if (++passed >= HASH_SLOTS)
            break;
        slot = (slot + 1) % HASH_SLOTS;
    }
    if (passed > MAX_PASSED_SLOTS) {
        QvLog::log_internal_error(__FILE__, __LINE__);
        return 0;
    }

    auto *node = new OidData_t(dotted);
    OidProfile profile;
    profile.setDefault(node);
    node->arcs = std::move(arcs);
    if (profile.addToList(node) == 0) {
        delete node;
        QvLog::log_internal_error(__FILE__, __LINE__);
        return 0;
    }
    node->arcKey = hash.key;
    hashTable[slot] = node;
    node_ = node;
    return 1;
}

// ---- Node-level tests -------------------------------------------------------------------------

bool bOid::isSpecifyable() const {
    const int s = node_->specifiability();
    return s == 1 || s == 2;
}

bool bOid::isValidObjectClass(const bOid &oc) const {
    return contains(node_->objectClasses, oc.node_);
}

bool bOid::isExtension(const bOid &x) const { return contains(node_->extensions, x.node_); }

bool bOid::isMemberOfValueClass(const bOid &vc) const {
    if (node_->valueClasses.empty() || vc.node_ == &INVALID_OIDDATA)
        return false;
    const OidData_t *y = vc.node_;
    if (y->type() == OID_TYPE_VALUE) {
        y = y->representedValueClass;
        if (y == nullptr || y == &INVALID_OIDDATA)
            return false;
    } else if (y->type() != OID_TYPE_VALUE_CLASS) {
        return false;
    }
    return inValueClass(node_, y, 0);
}

bool bOid::isValidMemberOfAttribute(const bOid &attribute) const {
    const OidData_t *a = attribute.node_;
    if (a->valueClasses.empty())
        return true;
    if (node_->valueClasses.empty())
        return false;
    for (OidData_t *p : a->valueClasses) {
        for (OidData_t *q : node_->valueClasses) {
            if (q == p || bOid(q).isMemberOfValueClass(bOid(p)))
                return true;
        }
    }
    return false;
}

// ---- ASN.1 form ---------------------------------------------------------------------------------

void bOid::toAsn1(StatusCode &result, asn1::Value &out) const {
    Trace trc(TAG, "bOid::toAsn1(asn1::Value&)", 4);
    out = asn1::Value::objectIdentifier(node_->arcs.data(), node_->arcs.size());
    result.clear();
}

StatusCode bOid::toAsn1(asn1::Value &out) const {
    StatusCode result;
    toAsn1(result, out);
    return result;
}

void bOid::fromAsn1(StatusCode &result, const asn1::Value &in) {
    Trace trc(TAG, "bOid::fromAsn1(const asn1::Value&)", 4);
    const std::vector<std::uint32_t> arcs =
        in.kind() == asn1::Kind::ObjectIdentifier ? in.arcs() : std::vector<std::uint32_t>{};
    OidData_t *node = arcs.empty() ? nullptr : findNode(arcs);
    result.clear();
    if (node != nullptr) {
        node_ = node;
        return;
    }
    node_ = &INVALID_OIDDATA;
    StatusCode unknown(DPA_E_ISO_SEL_UNK_IDE);
    unknown.setAlternateMsg(Message(MSG_CANNOT_FIND_OID, {dottedText(arcs)}), 1);
    result = std::move(unknown);
}

StatusCode bOid::fromAsn1(const asn1::Value &in) {
    StatusCode result;
    fromAsn1(result, in);
    return result;
}

// ---- Persisted text form ----------------------------------------------------------------------

const StatusCode &bOid::outstd(std::ostream &os, AS_io_t, int *, int *) const {
    os << node_->text.ptr() << ' ';
    return SC_SUCCESS;
}

std::istream &operator>>(std::istream &is, Oid &oid) {
    // The longest text read; the rest of a longer one stays in the stream.
    constexpr std::streamsize MAX_TEXT = 255;
    std::istream::sentry ok(is); // skips white space
    if (!ok)
        return is;
    std::string text;
    while (static_cast<std::streamsize>(text.size()) < MAX_TEXT) {
        const int c = is.peek();
        if (c == std::char_traits<char>::eof() || std::isspace(c))
            break;
        text.push_back(static_cast<char>(is.get()));
    }
    if (text.empty()) {
        is.setstate(std::ios::failbit);
        return is;
    }
    oid = Oid(text.c_str());
    return is;
}

const StatusCode &bOid::instd(std::istream &is, AS_io_t, int *, int *) {
    Oid read(node_);
    if (is >> read)
        node_ = read.getOidData();
    is.get();
    if (!is)
        return handle_e_oid_io_error(__FILE__, __LINE__);
    return isValid() ? SC_SUCCESS : DPA_E_QVE_SYS_ERR;
}

const StatusCode &handle_e_oid_io_error(const char *file, int line) {
    Trace trc("XXXX", "handle_e_oid_io_error()", 4);
    trc.forceWriteRecord("Error detected in module %s at line %d", file, line);
    return DPA_E_QVE_SYS_ERR;
}

} // namespace qv
