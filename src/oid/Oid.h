#pragma once
// Object identifiers: the dictionary nodes and the handles on them.
//
// Every attribute, value, value class, syntax and object class of the system is named by an ISO
// object identifier (OID). The dictionary interns each OID that the OID database defines as one
// node (`OidData_t`) that lives for the life of the process. An `Oid` is a handle of one
// pointer on such a node: copying a handle copies the pointer, and two handles are equal
// exactly when they refer to the same node. Everything known of an OID (its kind, cardinality,
// syntax, value classes, object classes and its texts per locale) is read from the node.
//
// `INVALID_OIDDATA` is the node of the unknown OID: every failed lookup leaves a handle on it,
// and code throughout the system compares against it after a lookup. A handle never refers to
// a null node.
//
// The dictionary is loaded once per process, by the first handle built from a dotted text or
// by the first `OidInitialize` (see OidInitialize below); the generated constants of
// oid/OidConstants.h are built from dotted texts during static initialisation, so the
// dictionary is normally loaded before `main` runs. A dictionary that cannot be loaded ends the
// process with exit code 1 after showing message 478 through the message-display command.
//
// Lookups compare OIDs exactly: a dotted text or received arcs find the node whose arcs are the
// same, never merely one whose arcs hash alike.
//
// Ownership: nodes belong to the dictionary and are never freed by handles.
// Thread-safety: after loading, the nodes' numbers, kinds and references are only read, by any
// thread, without locks. The texts of a node are written only while a catalogue of a locale is
// loaded (oid/tOidDatabase.h). Texts handed out by reference may be read by several threads at
// once; copy one before asking it for characters (Str creates its engine on first use).

#include "common/AsIo.h"
#include "common/MutualExclusion.h"
#include "common/QvLocale.h"
#include "common/SimpleList.h"
#include "common/StatusCode.h"
#include "common/Str.h"

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <vector>

namespace qv {

namespace asn1 {
class Value;
}

// The kind of an OID (the low three bits of a node's flags).
enum oid_type_t : int {
    OID_TYPE_NONE = 0, // not (yet) classified; also the unknown OID
    OID_TYPE_ATTRIBUTE = 1,
    OID_TYPE_VALUE = 2,
    OID_TYPE_SYNTAX = 3,
    OID_TYPE_OBJECT_CLASS = 4,
    OID_TYPE_VALUE_CLASS = 5,
};

// The cardinality of an attribute: 1 and 2 are single-valued, 3 and 4 multi-valued. The OID
// database writes 1 for single-valued and 3 for multi-valued attributes.
enum oid_cardinality_t : int {
    OID_CARDINALITY_NONE = 0,
    OID_SINGLE_VALUED = 1,
    OID_SINGLE_VALUED_OTHER = 2,
    OID_MULTI_VALUED = 3,
    OID_MULTI_VALUED_OTHER = 4,
};

// True for the single-valued cardinalities (1 and 2).
inline bool isSingleValued(oid_cardinality_t cardinality) {
    return cardinality == OID_SINGLE_VALUED || cardinality == OID_SINGLE_VALUED_OTHER;
}

// One localized text set of a node: written by the catalogue reader for one locale.
struct OidTextData_t {
    unsigned char filled = 0; // 1 once a catalogue line has written this set
    int aux = 0;              // always 0
    Str synonym;
    Str descriptor;
    Str name;
    SimpleList<Str> synonyms; // further names (alias lines of the catalogue)
};

// One dictionary node. Built only by the dictionary's loader.
struct OidData_t {
    // Layout of `flags` (bit 0 is the least significant).
    static constexpr std::uint32_t TYPE_MASK = 0x7;         // bits 0-2: oid_type_t
    static constexpr int CARDINALITY_SHIFT = 3;             // bits 3-5: oid_cardinality_t
    static constexpr int SPECIFIABILITY_SHIFT = 6;          // bits 6-7
    static constexpr int SPARE_VALUE_SHIFT = 8;             // bits 8-10, read by nothing
    static constexpr std::uint32_t CHECK_VALUES = 1U << 11; // judge each value by itself
    static constexpr std::uint32_t CAPABILITY_A = 1U << 12; // a "-supported"-like attribute
    static constexpr std::uint32_t CAPABILITY_B = 1U << 13; // a "-ready"-like attribute
    static constexpr std::uint32_t COMMAND_HANDLED = 1U << 14;
    static constexpr std::uint32_t SPARE_FLAG = 1U << 15; // read by nothing
    static constexpr std::uint32_t FILTERED_EVENT = 1U << 16;
    static constexpr std::uint32_t CONSOLE_EVENT = 1U << 17;
    static constexpr std::uint32_t DEFAULT_FLAGS = CHECK_VALUES;

    // A node with the default flags, no arrays, the given dotted text, the single arc 0 and all
    // five references pointing at itself (only the unknown node keeps them so).
    explicit OidData_t(const char *dotted);
    OidData_t(const OidData_t &) = delete;
    OidData_t &operator=(const OidData_t &) = delete;

    oid_type_t type() const { return static_cast<oid_type_t>(flags & TYPE_MASK); }
    oid_cardinality_t cardinality() const {
        return static_cast<oid_cardinality_t>((flags >> CARDINALITY_SHIFT) & 0x7);
    }
    int specifiability() const { return static_cast<int>((flags >> SPECIFIABILITY_SHIFT) & 0x3); }
    int spareValue() const { return static_cast<int>((flags >> SPARE_VALUE_SHIFT) & 0x7); }
    bool hasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }

    std::uint32_t flags = DEFAULT_FLAGS;
    OidData_t *syntax;
    OidData_t *supported;
    OidData_t *ready;
    OidData_t *representedValueClass;
    OidData_t *otherReference; // given by the database; read by nothing
    // At most 255 entries each.
    std::vector<OidData_t *> objectClasses;
    std::vector<OidData_t *> valueClasses;
    std::vector<OidData_t *> extensions;
    Str text;                        // the dotted decimal text, as it was interned
    std::vector<std::uint32_t> arcs; // the numeric arcs
    OidTextData_t texts[2];          // 0 the primary, 1 the secondary text set
    std::uint32_t arcKey = 0;        // the exclusive-or of the arcs
};

// The node of the unknown or empty OID ("Invalid Oid"; single arc 0; kind 0).
extern OidData_t INVALID_OIDDATA;

class Oid;
class OidProfile;
class OidInitialize;

// The handle's base: one pointer to a node, never null.
class bOid {
  public:
    // The same lookup as Oid(const char*): STATUS becomes success when the node exists and
    // DPA_E_ISO_SEL_UNK_IDE when it does not.
    bOid(StatusCode &status, const char *dotted);
    explicit bOid(OidData_t *node) : node_(node ? node : &INVALID_OIDDATA) {}
    bOid(const bOid &other) = default;
    bOid &operator=(const bOid &other) = default;

    // Equality of the nodes; the order of the node addresses, stable for the life of the
    // process and of no other meaning.
    friend bool operator==(const bOid &a, const bOid &b) { return a.node_ == b.node_; }
    friend bool operator!=(const bOid &a, const bOid &b) { return a.node_ != b.node_; }
    friend bool operator<(const bOid &a, const bOid &b) {
        return reinterpret_cast<std::uintptr_t>(a.node_) <
               reinterpret_cast<std::uintptr_t>(b.node_);
    }

    OidData_t *getOidData() const { return node_; }
    // False for the unknown OID.
    bool isValid() const { return node_ != &INVALID_OIDDATA; }
    // The dotted decimal text ("Invalid Oid" for the unknown OID).
    const Str &getDottedText() const { return node_->text; }
    const std::vector<std::uint32_t> &getArcs() const { return node_->arcs; }
    oid_type_t getType() const { return node_->type(); }

    // Specifiability 1 or 2: a client may give the attribute at creation.
    bool isSpecifyable() const;
    // OC's node is among this attribute's object classes.
    bool isValidObjectClass(const bOid &oc) const;
    // X's node is among this node's extensions.
    bool isExtension(const bOid &x) const;
    // This node belongs to the value class VC, directly or through nested value classes; a
    // value given as VC stands for the value class it represents.
    bool isMemberOfValueClass(const bOid &vc) const;
    // This value may be a value of ATTRIBUTE: true when the attribute names no value classes,
    // else when one of this value's classes is, or lies within, one of the attribute's.
    bool isValidMemberOfAttribute(const bOid &attribute) const;

    // The ASN.1 OBJECT IDENTIFIER of the OID. RESULT becomes success. The unknown OID gives a
    // node of the single arc 0, which the encoder refuses.
    void toAsn1(StatusCode &result, asn1::Value &out) const;
    StatusCode toAsn1(asn1::Value &out) const;
    // Finds the node of a received OBJECT IDENTIFIER. One that the dictionary does not define
    // (or a value that holds no valid identifier) leaves the handle on the unknown OID, and
    // RESULT becomes DPA_E_ISO_SEL_UNK_IDE carrying message 194 with the received arcs in
    // dotted form; otherwise RESULT becomes success.
    void fromAsn1(StatusCode &result, const asn1::Value &in);
    StatusCode fromAsn1(const asn1::Value &in);

    // The persisted form: the dotted text and one blank ("Invalid Oid " for the unknown OID).
    // Success.
    const StatusCode &outstd(std::ostream &os, AS_io_t mode, int *, int *) const;
    // Reads the persisted form: the text up to the next white space (at most 255 characters)
    // and the blank after it. A failed stream gives handle_e_oid_io_error; an OID that the
    // dictionary does not define gives DPA_E_QVE_SYS_ERR (the handle is then unknown).
    const StatusCode &instd(std::istream &is, AS_io_t mode, int *, int *);

    // The dictionary's version text; the catalogues must carry the same.
    static Str bOidTreeVersion;

  protected:
    bOid() : node_(&INVALID_OIDDATA) {}

    // With CREATE 0 the lookup of a dotted text; with CREATE 1 the creation path of the
    // loader. 1 when a node was found or created, 0 otherwise; the handle holds the node or
    // the unknown OID.
    int addStringToTree(const char *dotted, int create);

    OidData_t *node_;

  private:
    friend class OidProfile;
    friend class OidInitialize;
    friend class tOidDatabase;

    // The loader (oid/OidInitialize.cpp).
    static int oid_init();
    static int BuildBinaryTree(std::FILE *debug);
    // MAINFILETRIED: the first file of the folder has been tried already and is left out.
    static int ProcessDBFiles(const Str &directory, std::FILE *debug, bool mainFileTried);
    static int ProcessFile(const Str &path, std::FILE *debug);

    // Empties the interning table (the nodes are freed by OidProfile::Clean).
    static void clearTable();
    // Finds the nodes of the placeholder attribute and value after loading.
    static void resolveDummyNodes();
    // The node of ID_ATT_GENERIC_DUMMY (VALUE false) or of ID_VAL_GENERIC_DUMMY (VALUE true);
    // the unknown OID until the dictionary is loaded or when the database lacks it.
    static OidData_t *dummyNode(bool value);

    friend class Oid;
};

std::istream &operator>>(std::istream &is, Oid &oid);

// The failure of reading a stored OID: a trace record naming FILE and LINE, and
// DPA_E_QVE_SYS_ERR.
const StatusCode &handle_e_oid_io_error(const char *file, int line);

// The context of a name lookup: the kind wanted and, when given, the object class that a match
// must have among its object classes and the value class that it must belong to.
struct OidContext {
    constexpr OidContext(oid_type_t kind = OID_TYPE_NONE, const Oid *oc = nullptr,
                         const Oid *vc = nullptr)
        : type(kind), objectClass(oc), valueClass(vc) {}

    oid_type_t type;
    const Oid *objectClass;
    const Oid *valueClass;
};

// The context that restricts nothing.
inline constexpr OidContext CONTEXT_NULL{};

// The handle used throughout the system.
class Oid : public bOid {
  public:
    // The OID of ID_ATT_GENERIC_DUMMY (the unknown OID when the database lacks it).
    Oid();
    Oid(const Oid &other) = default;
    Oid &operator=(const Oid &other) = default;
    explicit Oid(OidData_t *node) : bOid(node) {}
    explicit Oid(const bOid &other) : bOid(other) {}
    // Loads the dictionary when needed and looks the dotted text up; a text that the database
    // does not define gives the unknown OID. Nothing is added to the dictionary.
    explicit Oid(const char *dotted);
    // fromString with the same arguments; STATUS receives its result.
    Oid(StatusCode &status, const Str &text, SimpleList<Oid> &matches, const OidContext &context,
        const QvLocale &locale);
    virtual ~Oid() = default;

    // A debugging aid; does nothing.
    virtual void xcdbActual() const {}

    // SYNTAX: the attribute's syntax, or ID_VAL_GENERIC_DUMMY when it has none. Success.
    StatusCode getCharacteristics(Oid &syntax, oid_type_t &type,
                                  oid_cardinality_t &cardinality) const;
    // The attribute that holds the supported (ready) values of this attribute, or the unknown
    // OID.
    Oid getSupported() const;
    Oid getReady() const;
    // For a value: the value class it stands for; otherwise the unknown OID.
    Oid getVCRepresented() const;
    // Value OID: only when ATTRIBUTE is an attribute, the bOid test.
    bool isValidMemberOfAttribute(const Oid &attribute) const;

    // The texts of the OID in LOCALE (LOCALE_NULL: the process's language). STATUS receives
    // the status of making the locale's catalogue available; a text that no catalogue gave is
    // empty. The reference stays valid for the life of the process.
    const Str &getName(StatusCode &status, const QvLocale &locale) const;
    const Str &getSynonym(StatusCode &status, const QvLocale &locale) const;
    const Str &getDescriptor(StatusCode &status, const QvLocale &locale) const;
    // Empties OUT and copies the further names of the OID in LOCALE into it.
    void getSynonymList(SimpleList<Str> &out, const QvLocale &locale) const;

    // Sets this handle to the OID that TEXT names: a text of digits and at least two dots is a
    // dotted OID (DPA_E_ISO_SEL_UNK_IDE when undefined); any other text is a name of the
    // context's kind in LOCALE's catalogue, whole or abbreviated word by word. When the text
    // names several OIDs or none, the handle is the unknown OID and the remaining candidates
    // are appended to MATCHES (not emptied first); the result is then still success.
    void fromString(StatusCode &result, const Str &text, SimpleList<Oid> &matches,
                    const OidContext &context, const QvLocale &locale);
    StatusCode fromString(const Str &text, SimpleList<Oid> &matches, const OidContext &context,
                          const QvLocale &locale);

    // Enumeration of the attributes of this object class that have no extensions. findStart
    // gives a handle, or null (with an internal error in STATUS) when this is not an object
    // class; findNext gives the next attribute, the unknown OID after the last; findEnd frees
    // the handle (an unknown handle is ignored). A handle is used by one thread.
    void *findStart(StatusCode &status) const;
    Oid findNext(StatusCode &status, void *handle) const;
    void findEnd(void *handle) const;

    // Associations. Each gives 1 when OUT holds at least one OID afterwards, else 0.
    // For an attribute its value classes; for a value class every value that belongs to it,
    // nested classes included; for a value the same for the class it stands for. OUT is not
    // emptied first.
    int getValueList(SimpleList<Oid> &out) const;
    // For a value class: the values that name it directly. OUT is emptied first.
    int getVCAssociatedOids(SimpleList<Oid> &out) const;
    // The same without the values that the extension rule excludes against RESTRICT.
    int getVCAssociatedOids(SimpleList<Oid> &out, const SimpleList<Oid> *restrict) const;
    // The attributes of the object class OC, those with extensions included, without those
    // that the extension rule excludes against RESTRICT when it is given. OUT is emptied
    // first; a null OC, or one that is not an object class, gives 0.
    static int getOCAssociatedOids(SimpleList<Oid> &out, const Oid *oc,
                                   const SimpleList<Oid> *restrict);
    // Every object class. OUT is emptied first.
    static int getOCOids(SimpleList<Oid> &out);

    // Guards the list of live enumerations.
    static MutualExclusion mutex;

  private:
    // The text set that LOCALE's catalogue fills.
    const OidTextData_t &mapLocaleToText(StatusCode &status, const QvLocale &locale) const;
};

// Installs the OID operations of message inserts ("Oidn" renders the OID's name) and the
// descriptor reader of OID-numbered messages. The loader calls it once the dictionary is built.
void registerOidMessageServices();

// 1 when the two texts are equal byte for byte.
int isExactMatch(const char *a, const char *b);
// 1 when a value class of A and one of B have the same dotted text.
int commonVC(const OidData_t *a, const OidData_t *b);

// The one-time loading of the dictionary. Every constructor of an Oid that needs the dictionary
// runs init first; the first call of the process loads it, and a failure to load ends the
// process (message 478 through the message-display command, exit code 1).
class OidInitialize {
  public:
    OidInitialize() { init(); }
    // Frees the dictionary when the count of init calls returns to 0.
    ~OidInitialize();
    OidInitialize(const OidInitialize &) = delete;
    OidInitialize &operator=(const OidInitialize &) = delete;

    static void init();
    // The number of init calls not matched by a destruction.
    static long long count();
};

} // namespace qv
