#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv::asn1 {

// The kinds of ASN.1 types the BER runtime knows. A type of a module has one kind; a value
// node has the kind of the type it stands for.
enum class Kind : std::uint8_t {
    Undefined, // a type whose layout is not in the module (yet); nothing encodes or decodes
    Boolean,
    Integer,
    Enumerated,
    Real,
    Null,
    OctetString,
    ObjectIdentifier,
    VisibleString,
    PrintableString,
    TeletexString,
    GeneralizedTime,
    Sequence,
    Set,
    SequenceOf,
    SetOf,
    Choice,
    Open, // an open type: the complete BER encoding of a value of some other type
};

// ASN.1 notation of a kind ("SEQUENCE OF", "PrintableString", ...).
const char *kindName(Kind kind);

// True for the kinds whose payload is a run of octets (OCTET STRING, the character strings and
// GeneralizedTime).
bool isStringKind(Kind kind);

enum class TagClass : std::uint8_t { Universal = 0, Application = 1, Context = 2, Private = 3 };

struct Tag {
    TagClass cls = TagClass::Universal;
    std::uint32_t number = 0;

    friend bool operator==(const Tag &, const Tag &) = default;
};

// One value of an ASN.1 type, as a tree: a node has a kind, the tag it travels under, and
// either a payload (a scalar, or octets) or children.
//
// - SEQUENCE and SET: the children are the components that are present, in component order;
//   each child's slot() is its component's index in the type (0 for the first component).
// - SEQUENCE OF and SET OF: the children are the elements, in order (slot -1).
// - CHOICE: one child, the chosen alternative; its slot() is the alternative's index.
// - OBJECT IDENTIFIER: bytes() holds the BER contents octets; arcs() gives the arcs.
// - Open type: bytes() holds one complete BER encoding, carried byte for byte.
// - The strings and GeneralizedTime: bytes() holds the octets.
//
// The encoder takes every tag from the module; tag() reports the tag under which a decoded
// value travelled and is not looked at when encoding or comparing.
//
// A Value owns its children. It is a plain value type: copyable, movable, not thread-safe
// for concurrent writes (concurrent reads are fine).
class Value {
  public:
    // A node of no kind (Kind::Undefined); it encodes as nothing and is refused by the encoder.
    Value() = default;

    static Value boolean(bool value);
    static Value integer(std::int64_t value);
    static Value enumerated(std::int64_t value);
    static Value real(double value);
    static Value null();
    static Value octetString(std::string_view octets);
    static Value visibleString(std::string_view text);
    static Value printableString(std::string_view text);
    static Value teletexString(std::string_view text);
    static Value generalizedTime(std::string_view text);
    // A string of any string kind (see isStringKind).
    static Value string(Kind kind, std::string_view octets);
    // An object identifier from its arcs. Arcs that do not form an object identifier (fewer
    // than two, a first arc above 2, a second arc above 39 under a first arc of 0 or 1) give a
    // node without contents, which the encoder refuses.
    static Value objectIdentifier(std::initializer_list<std::uint32_t> arcs);
    static Value objectIdentifier(const std::uint32_t *arcs, std::size_t count);
    // An object identifier from its BER contents octets (not checked here).
    static Value objectIdentifierFromContents(std::string_view contents);
    // An open type: one complete BER encoding of a value of another type.
    static Value openType(std::string_view encoding);
    static Value sequence();
    static Value set();
    static Value sequenceOf();
    static Value setOf();
    // A CHOICE value holding `chosen` as its alternative number `alternative` (0 for the first).
    static Value choice(int alternative, Value chosen);

    Kind kind() const { return kind_; }
    Tag tag() const { return tag_; }
    void setTag(Tag tag) { tag_ = tag; }
    // The component (SEQUENCE, SET) or alternative (CHOICE) index this node fills in its
    // parent; -1 for an element of a SEQUENCE OF or SET OF and for a root.
    int slot() const { return slot_; }

    // Payload accessors; each gives false, 0 or empty for a node of another kind.
    bool asBoolean() const { return kind_ == Kind::Boolean && scalar_.boolean; }
    std::int64_t asInteger() const;
    double asReal() const { return kind_ == Kind::Real ? scalar_.real : 0.0; }
    std::string_view bytes() const { return bytes_; }
    // The arcs of an object identifier; empty when the node holds none or malformed contents.
    std::vector<std::uint32_t> arcs() const;

    // Sets component `slot` of a SEQUENCE or SET (replacing a value already there) and keeps
    // the components in slot order. Returns the stored component.
    Value &add(int slot, Value component);
    // Appends an element to a SEQUENCE OF or SET OF. Returns the stored element.
    Value &append(Value element);
    // Component `slot` of a SEQUENCE or SET, or null when it is absent.
    const Value *component(int slot) const;
    Value *component(int slot);
    // The chosen alternative of a CHOICE, or null.
    const Value *chosen() const { return children_.size() == 1 ? &children_[0] : nullptr; }
    // The index of the chosen alternative of a CHOICE, or -1.
    int alternative() const { return children_.size() == 1 ? children_[0].slot_ : -1; }
    const std::vector<Value> &children() const { return children_; }
    std::vector<Value> &children() { return children_; }

    // Same kind, slots, payloads and children (tags are not compared). REAL values compare by
    // value, with minus zero unequal to zero and every NaN equal to NaN.
    friend bool operator==(const Value &a, const Value &b);

    // A one-line description of the tree for diagnostics, e.g. SEQUENCE{0:OID 1.2.3,1:INTEGER 5}.
    std::string describe() const;

  private:
    Kind kind_ = Kind::Undefined;
    Tag tag_;
    int slot_ = -1;
    union Scalar {
        bool boolean;
        std::int64_t integer;
        double real;
    } scalar_{};
    std::string bytes_;
    std::vector<Value> children_;

    friend class BerDecoder;
};

// Appends the BER contents octets of an object identifier with `count` arcs to `out`.
// Returns false (and appends nothing) when the arcs do not form an object identifier.
bool encodeObjectIdentifier(const std::uint32_t *arcs, std::size_t count, std::string &out);

// True when `contents` are well-formed BER contents octets of an object identifier whose arcs
// fit 32 bits (the rules of decodeObjectIdentifier, without building the arcs).
bool isValidObjectIdentifier(std::string_view contents);

// Splits BER contents octets of an object identifier into arcs. Returns false for malformed
// contents (empty, unterminated, a subidentifier with a leading 0x80 octet) and for an arc
// that does not fit 32 bits.
bool decodeObjectIdentifier(std::string_view contents, std::vector<std::uint32_t> &arcs);

} // namespace qv::asn1
