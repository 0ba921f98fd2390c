#pragma once
// One problem of a DPA status code: what went wrong, in the terms of the error kind, and about
// what.
//
// The problem is a number of the error kind's problem enumeration (kind 0) or an object
// identifier naming a problem of the system's own (kind 1). Besides it a record may name the
// object concerned (a ValueObjectIdentification), the attribute concerned with its offending
// values (an Attribute) and an object class or attribute type concerned (the related OID).
//
// Those parts are objects of the OID dictionary and of the attribute and value libraries, which
// lie above this one. A record keeps an object identifier as its dotted identifier
// ("1.3.18.0.4.1.6.3.2"), which is also its stored form, and the other two parts as objects
// made and released through the operations that their libraries register at static
// initialisation (setOidOps, setObjectIdentificationOps, setAttributeOps, setProblemInfoOps).
// Until a library has registered, a record cannot take a part of that library's kind: the
// operations that would give it one leave the record as it is, and reading a stored part of
// that kind fails. The problem OIDs of the system's own constant codes are dotted identifiers
// from the start, so those codes compare, store and restore correctly before any registration.
//
// Ownership: a record owns its parts; copies are deep and independent. A part keeps the
// operations it was made with, so a record stays valid when its library's registration changes.
// Thread-safety: a record belongs to the status code that holds it (one thread at a time). The
// registrations may be made from any thread; they are meant for static initialisation.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class StatusCode;
class Oid;
class ValueObjectIdentification;
class Attribute;
class Value;

// The problem number within a DPA error kind (the constants are in common/StatusCode.h).
using sc_dpa_prob_t = int;

// How records reach the object identifiers of the OID dictionary. Every member must be set.
struct ProblemOidOps {
    // The dotted identifier of OID; empty when it has none.
    std::string (*toDotted)(const Oid &oid);
    // A new Oid for a dotted identifier, or null when the dictionary knows none. Throws
    // std::bad_alloc when memory is exhausted.
    Oid *(*fromDotted)(const char *dotted);
    // Deletes an Oid made by fromDotted.
    void (*destroy)(Oid *oid) noexcept;
};

// How records hold the objects of one type T (ValueObjectIdentification or Attribute). Every
// member must be set.
template <typename T> struct ProblemPartOps {
    // A new deep copy. Throws std::bad_alloc when memory is exhausted.
    T *(*copy)(const T &source);
    // Deletes an object made by copy or instd.
    void (*destroy)(T *object) noexcept;
    // The object's own equality (for an attribute: same type and the same values).
    bool (*equal)(const T &a, const T &b);
    // Writes the object's stream form; an error status when the object or the stream fails.
    StatusCode (*outstd)(std::ostream &os, const T &object);
    // Reads one stream form into a new object; null, with an error in STATUS, when the form
    // is damaged or the stream ends. An attribute is read as one of the placeholder type
    // ID_ATT_GENERIC_DUMMY whose type the stored one replaces.
    T *(*instd)(std::istream &is, StatusCode &status);
};

using ObjectIdentificationOps = ProblemPartOps<ValueObjectIdentification>;
using AttributeOps = ProblemPartOps<Attribute>;

// What the problem-information operations of StatusCode need of the value library. Every
// member must be set.
struct ProblemInfoOps {
    // setProblemInfoObjectIdentification: a new identification of OBJECTCLASS in OUT whose
    // instance is a copy of VALUE (for the identifier syntaxes) or VALUE's display text as a
    // distinguished name string. On an error OUT is left untouched and the error, logged,
    // is returned.
    StatusCode (*makeObjectIdentification)(ValueObjectIdentification *&out, const Value &value,
                                           const Oid &objectClass);
    // A new attribute of TYPE without values, or holding a copy of *VALUE when VALUE is not
    // null; null when the attribute cannot be built or the value cannot be appended. The
    // object is released with the registered AttributeOps.
    Attribute *(*makeAttribute)(const Oid &type, const Value *value);
    // Whether the object class of ID (ValueObjectIdentification::getObjectClass) is
    // OBJECTCLASS.
    bool (*hasObjectClass)(const ValueObjectIdentification &id, const Oid &objectClass);
};

// Releases an Oid with the operation it was made with.
struct OidDeleter {
    void (*destroy)(Oid *oid) noexcept = nullptr;
    void operator()(Oid *oid) const noexcept {
        if (oid && destroy)
            destroy(oid);
    }
};
using OidObject = std::unique_ptr<Oid, OidDeleter>;

class ProblemRecord {
  public:
    enum ProblemKind : int { PROBLEM_NUMBER = 0, PROBLEM_OID = 1 };

    // Kind 0, problem 0, no parts.
    ProblemRecord();
    // Kind 0 with the problem number.
    explicit ProblemRecord(sc_dpa_prob_t number);
    // Kind 1 with the problem OID (none while the OID dictionary has not registered).
    explicit ProblemRecord(const Oid &problemOid);
    ProblemRecord(const ProblemRecord &other);
    ProblemRecord(ProblemRecord &&other) noexcept;
    ProblemRecord &operator=(const ProblemRecord &other);
    ProblemRecord &operator=(ProblemRecord &&other) noexcept;
    ~ProblemRecord();

    // Kind 1 whose problem OID is the dotted identifier DOTTED; none when DOTTED is not one.
    static ProblemRecord withProblemOid(std::string_view dotted);

    // Same kind and, for kind 0, the same problem number, for kind 1, the same problem OID.
    // The other parts do not take part.
    bool operator==(const ProblemRecord &other) const;
    bool operator!=(const ProblemRecord &other) const { return !(*this == other); }

    int problemKind = PROBLEM_NUMBER;
    sc_dpa_prob_t problemNumber = 0;

    // ---- The parts ----

    // The dotted identifiers; empty when the record has none.
    const std::string &getProblemOid() const { return problemOid_; }
    const std::string &getRelatedOid() const { return relatedOid_; }
    // The OIDs as objects of the dictionary; null when the record has none or the dictionary
    // cannot give one.
    OidObject makeProblemOid() const;
    OidObject makeRelatedOid() const;
    // The parts held, or null.
    const ValueObjectIdentification *getObjectIdentification() const;
    const Attribute *getAttribute() const;
    bool hasObjectIdentification() const { return getObjectIdentification() != nullptr; }
    bool hasAttribute() const { return getAttribute() != nullptr; }

    // Each replaces its part with a copy of the argument and answers true, or answers false and
    // leaves the record as it is when the part's library has not registered (or the OID has no
    // dotted identifier).
    bool setProblemOid(const Oid &oid);
    bool setRelatedOid(const Oid &oid);
    bool setObjectIdentification(const ValueObjectIdentification &id);
    bool setAttribute(const Attribute &attribute);
    // Sets a part from its dotted identifier; false, the record unchanged, when TEXT is not one.
    bool setProblemOidText(std::string_view dotted);
    bool setRelatedOidText(std::string_view dotted);

    // ---- The stored form (within a status code's stream form) ----

    // Writes the record's lines after its leading 999: the kind, the problem number or the
    // problem OID, then for the object identification, the attribute and the related OID
    // either -999 or 999 and the part's own form.
    StatusCode outstd(std::ostream &os) const;
    // Reads what outstd wrote into this record (which starts empty); the server error when the
    // form is damaged, a part's reader fails or a stored part's library has not registered.
    StatusCode instd(std::istream &is);

    // Whether TEXT is a dotted identifier: at least two arcs of decimal digits separated by
    // dots, no arc with a leading zero, at most MAX_DOTTED_OID_LENGTH characters.
    static bool isDottedOid(std::string_view text);
    static constexpr std::size_t MAX_DOTTED_OID_LENGTH = 255;

    // ---- Registration by the higher libraries (null removes) ----

    static void setOidOps(const ProblemOidOps *ops);
    static void setObjectIdentificationOps(const ObjectIdentificationOps *ops);
    static void setAttributeOps(const AttributeOps *ops);
    static void setProblemInfoOps(const ProblemInfoOps *ops);
    static const ProblemOidOps *oidOps();
    static const ObjectIdentificationOps *objectIdentificationOps();
    static const AttributeOps *attributeOps();
    static const ProblemInfoOps *problemInfoOps();

    // An Oid of the dictionary for a dotted identifier; null when there is none.
    static OidObject makeOid(const std::string &dotted);
    // The dotted identifier of OID; empty when the dictionary has not registered.
    static std::string dottedOf(const Oid &oid);

  private:
    // An owned object of a higher library with the operations it was made with.
    template <typename T> class Part {
      public:
        Part() = default;
        Part(const ProblemPartOps<T> *ops, T *object) : ops_(ops), object_(object) {}
        Part(const Part &other);
        Part(Part &&other) noexcept;
        Part &operator=(const Part &other);
        Part &operator=(Part &&other) noexcept;
        ~Part();
        const T *get() const { return object_; }
        const ProblemPartOps<T> *ops() const { return ops_; }

      private:
        const ProblemPartOps<T> *ops_ = nullptr;
        T *object_ = nullptr;
    };

    std::string problemOid_;
    Part<ValueObjectIdentification> objectIdentification_;
    Part<Attribute> attribute_;
    std::string relatedOid_;
};

} // namespace qv
