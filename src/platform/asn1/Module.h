#pragma once

#include "platform/asn1/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::asn1 {

// An inclusive range of permitted values (INTEGER, ENUMERATED) or sizes (strings, SEQUENCE OF,
// SET OF). A constraint is a list of ranges; an empty list permits everything.
struct Range {
    std::int64_t lo;
    std::int64_t hi;
};
using Ranges = std::vector<Range>;

// How a component's tag relates to its type's own tag.
enum class Tagging : std::uint8_t {
    None,     // the component carries its type's own tag
    Implicit, // [n] IMPLICIT: the context tag replaces the type's tag
    Explicit, // [n] EXPLICIT: the context tag wraps the type's own encoding
    Bare, // [n] as written: explicit on a CHOICE or open type (resolved when the table is built)
};

enum class Presence : std::uint8_t { Mandatory, Optional, Default };

struct Enumerator {
    std::string name;
    std::int64_t value;
};

// A component of a SEQUENCE or SET, or an alternative of a CHOICE, in a built module.
struct ComponentDef {
    std::string name;
    Tagging tagging = Tagging::None; // None, Implicit or Explicit once built
    Tag tag;                         // the context tag when tagging is not None
    int type = 0;                    // index of the component's type in the module
    Presence presence = Presence::Mandatory;
};

// One type of a built module. Named types carry their ASN.1 name; the types written inline in
// another type carry a path such as "ErrorMessage.data".
struct TypeDef {
    std::string name;
    Kind kind = Kind::Undefined;
    std::vector<ComponentDef> components; // SEQUENCE, SET, CHOICE
    int element = 0;                      // SEQUENCE OF, SET OF: index of the element type
    Ranges size;                          // strings (octets), SEQUENCE OF and SET OF (elements)
    Ranges values;                        // INTEGER (value range), ENUMERATED (the enumerators)
    std::vector<Enumerator> enumerators;  // ENUMERATED

    // Filled when the module is built: the tags with which an encoding of this type can start
    // when it is used untagged (one for most types, the alternatives' tags for a CHOICE), and
    // whether any tag can (an open type).
    std::vector<Tag> firstTags;
    bool anyTag = false;

    // The index of the component with this name, or -1.
    int componentIndex(std::string_view componentName) const;
};

// A built ASN.1 module: the control table that the BER encoder and decoder are driven by.
// Types 1 to pduCount() are the PDUs in number order; further types (named types without a
// PDU number and inner types) follow. Immutable once built, so it can be shared by any number
// of threads.
class Module {
  public:
    int pduCount() const { return pduCount_; }
    // The type of PDU `pdu`, or null for a number outside 1 to pduCount().
    const TypeDef *pdu(int pdu) const;
    // The name of PDU `pdu`, or null for a number outside 1 to pduCount().
    const char *pduName(int pdu) const;
    // True when PDU `pdu` exists and has a layout.
    bool isDefined(int pdu) const;
    const TypeDef &type(int index) const { return types_[static_cast<std::size_t>(index)]; }
    int typeCount() const { return static_cast<int>(types_.size()); }
    // The index of a named type (a PDU or a named type without number) or of an inner type by
    // its path ("ErrorMessage.data", "Attribute.attribute-values[]"), or -1.
    int find(std::string_view name) const;
    // The index of component `componentName` of PDU `pdu`, or -1.
    int componentIndex(int pdu, std::string_view componentName) const;

  private:
    friend class ModuleBuilder;
    int pduCount_ = 0;
    std::vector<TypeDef> types_;
    std::map<std::string, int, std::less<>> names_;
};

// ---------------------------------------------------------------------------------------------
// The notation in which a module's table is written. A TypeExpr is one ASN.1 type as written in
// the table; ModuleBuilder::build turns the expressions into a Module. With
// `using namespace qv::asn1::notation;` a table reads like the ASN.1 it stands for:
//
//     builder.define("DocumentIdentifier", sequence({
//         {"job-identifier",  implicit(0), ref("JobIdentifier")},
//         {"document-number", implicit(1), ref("PositiveInteger"), OPTIONAL},
//     }));

struct TagSpec {
    Tagging tagging = Tagging::None;
    std::uint32_t number = 0; // always a context-specific tag
};

struct Field;

struct TypeExpr {
    Kind kind = Kind::Undefined;
    std::string reference; // a reference to a named type when not empty
    std::vector<Field> fields;
    std::vector<TypeExpr> element; // one element type for SEQUENCE OF and SET OF
    Ranges size;
    Ranges values;
    std::vector<Enumerator> enumerators;
};

struct Field {
    std::string name;
    TagSpec tag;
    TypeExpr type;
    Presence presence = Presence::Mandatory;
};

namespace notation {

inline constexpr Presence OPTIONAL = Presence::Optional;
inline constexpr Presence DEFAULT = Presence::Default;

inline constexpr TagSpec untagged{};
inline constexpr TagSpec implicit(std::uint32_t number) { return {Tagging::Implicit, number}; }
inline constexpr TagSpec explicitly(std::uint32_t number) { return {Tagging::Explicit, number}; }
// [n] as the module writes it on a CHOICE or an open type, where it is always explicit.
inline constexpr TagSpec tagged(std::uint32_t number) { return {Tagging::Bare, number}; }

TypeExpr boolean();
TypeExpr integer(Ranges values = {});
TypeExpr enumerated(std::vector<Enumerator> enumerators);
TypeExpr real();
TypeExpr null();
TypeExpr octetString(Ranges size = {});
TypeExpr visibleString(Ranges size = {});
TypeExpr printableString(Ranges size = {});
TypeExpr teletexString(Ranges size = {});
TypeExpr generalizedTime();
TypeExpr objectIdentifier();
TypeExpr openType();
TypeExpr sequence(std::vector<Field> fields);
TypeExpr set(std::vector<Field> fields);
TypeExpr choice(std::vector<Field> alternatives);
TypeExpr sequenceOf(TypeExpr element, Ranges size = {});
TypeExpr setOf(TypeExpr element, Ranges size = {});
// A reference to a named type of the module (defined or declared anywhere in the table).
TypeExpr ref(std::string name);
// A type whose layout the module does not give (yet): it takes part in tags and names, but
// encoding or decoding a value of it fails.
TypeExpr undefinedType();

// SIZE(lo..hi) and a value range (lo..hi).
inline Ranges size(std::int64_t lo, std::int64_t hi) { return {{lo, hi}}; }
inline Ranges range(std::int64_t lo, std::int64_t hi) { return {{lo, hi}}; }

} // namespace notation

// Collects the type definitions of a module and builds it. Not thread-safe; used once.
class ModuleBuilder {
  public:
    // `pduNames[i]` names PDU number i + 1.
    explicit ModuleBuilder(std::vector<std::string> pduNames);

    // Defines a PDU's type (by its name) or a named type without PDU number.
    void define(std::string_view name, TypeExpr type);
    // Names a type without PDU number whose layout comes later; references to it resolve.
    void declare(std::string_view name);

    // Builds the module: resolves references and tags and checks the table (every reference
    // names a type, no type is defined twice, the tags of CHOICE alternatives and SET components
    // are distinct, an optional SEQUENCE component can be told from the ones after it, IMPLICIT
    // is never put on a CHOICE or an open type, constraints are well formed). On a fault it
    // returns nothing and describes the faults in `error`.
    std::optional<Module> build(std::string &error);

  private:
    struct Definition {
        std::string name;
        std::optional<TypeExpr> type;
        int pdu = 0;
    };
    std::vector<std::string> pduNames_;
    std::vector<Definition> definitions_;
    std::map<std::string, std::size_t, std::less<>> byName_;
};

} // namespace qv::asn1
