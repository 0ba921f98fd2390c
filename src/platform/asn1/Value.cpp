/*
 * Builds, compares and prints ASN.1 value trees, and converts object identifiers between arc lists
 * and BER contents octets. The static factories set a node's kind and its payload: a scalar in the
 * union, octets in bytes_, or children. add, append and choice attach children and set their slot.
 * Object identifier nodes keep only their encoded contents, and arcs() decodes them when asked,
 * using the same walker as isValidObjectIdentifier. operator== and describe both recurse through
 * the children in their stored order.
 */
#include "platform/asn1/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv::asn1 {

const char *kindName(Kind kind) {
    switch (kind) {
    case Kind::Undefined:
        return "undefined type";
    case Kind::Boolean:
        return "BOOLEAN";
    case Kind::Integer:
        return "INTEGER";
    case Kind::Enumerated:
        return "ENUMERATED";
    case Kind::Real:
        return "REAL";
    case Kind::Null:
        return "NULL";
    case Kind::OctetString:
        return "OCTET STRING";
    case Kind::ObjectIdentifier:
        return "OBJECT IDENTIFIER";
    case Kind::VisibleString:
        return "VisibleString";
    case Kind::PrintableString:
        return "PrintableString";
    case Kind::TeletexString:
        return "TeletexString";
    case Kind::GeneralizedTime:
        return "GeneralizedTime";
    case Kind::Sequence:
        return "SEQUENCE";
    case Kind::Set:
        return "SET";
    case Kind::SequenceOf:
        return "SEQUENCE OF";
    case Kind::SetOf:
        return "SET OF";
    case Kind::Choice:
        return "CHOICE";
    case Kind::Open:
        return "open type";
    }
    // Reached only for a value that matches no enumerator, because the switch has no default.
    return "?";
}

bool isStringKind(Kind kind) {
    switch (kind) {
    case Kind::OctetString:
    case Kind::VisibleString:
    case Kind::PrintableString:
    case Kind::TeletexString:
    case Kind::GeneralizedTime:
        return true;
    default:
        return false;
    }
}

namespace {

// Writes the value in base 128, most significant group first, with the high bit set on every octet
// but the last. Example: 300 gives the groups 0x2C and 0x02, stored low group first, and the
// output is 0x82 0x2C. Ten slots are enough because a 64-bit value has at most ten 7-bit groups.
void appendBase128(std::uint64_t value, std::string &out) {
    char buffer[10];
    int n = 0;
    do {
        buffer[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) {
        out.push_back(static_cast<char>(buffer[--n] | 0x80));
    }
    out.push_back(buffer[0]);
}

} // namespace

bool encodeObjectIdentifier(const std::uint32_t *arcs, std::size_t count, std::string &out) {
    // The first two arcs share one subidentifier, 40 * first + second. A second arc above 39 under
    // first arc 0 or 1 would therefore read back under the next first arc. The function returns
    // before appending anything, so out is unchanged on refusal.
    if (count < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] > 39)) {
        return false;
    }
    // This is computed in 64 bits because under first arc 2 the second arc may be as large as
    // UINT32_MAX. Example: 1.2 gives 42, the single octet 0x2A; 2.999 gives 1079, the octets 0x88
    // 0x37.
    appendBase128(std::uint64_t{arcs[0]} * 40 + arcs[1], out);
    for (std::size_t i = 2; i < count; ++i) {
        appendBase128(arcs[i], out);
    }
    return true;
}

namespace {

// Walks the subidentifiers of object identifier contents, handing each arc to `arc`. Returns
// false for malformed contents and for an arc beyond 32 bits.
template <typename ArcFunction>
bool walkObjectIdentifier(std::string_view contents, ArcFunction arc) {
    // Requiring a clear high bit on the last octet means every subidentifier ends inside the
    // contents. The inner loop therefore never reads past the end.
    if (contents.empty() || (static_cast<unsigned char>(contents.back()) & 0x80) != 0) {
        return false;
    }
    std::size_t pos = 0;
    bool first = true;
    while (pos < contents.size()) {
        if (static_cast<unsigned char>(contents[pos]) == 0x80) {
            return false; // a subidentifier never starts with a padding octet
        }
        std::uint64_t value = 0;
        unsigned char octet = 0;
        do {
            octet = static_cast<unsigned char>(contents[pos++]);
            // Once the value passes 2^40 it can no longer be a valid arc, so the walk stops there.
            // This also keeps the 7-bit shift from overflowing 64 bits on an arbitrarily long
            // subidentifier.
            if (value > (std::uint64_t{1} << 40)) {
                return false;
            }
            value = (value << 7) | (octet & 0x7F);
        } while ((octet & 0x80) != 0);
        if (first) {
            // Example: 42 splits into 1.2, and 1079 splits into 2.999. Any value of 80 or more
            // goes to first arc 2, so only the second arc can grow large.
            std::uint64_t top = value < 40 ? 0 : value < 80 ? 1 : 2;
            std::uint64_t second = value - top * 40;
            if (second > UINT32_MAX) {
                return false;
            }
            arc(static_cast<std::uint32_t>(top));
            arc(static_cast<std::uint32_t>(second));
            first = false;
        } else {
            if (value > UINT32_MAX) {
                return false;
            }
            arc(static_cast<std::uint32_t>(value));
        }
    }
    return true;
}

} // namespace

bool isValidObjectIdentifier(std::string_view contents) {
    // A no-op callback runs the same checks as decoding without building a vector.
    return walkObjectIdentifier(contents, [](std::uint32_t) {});
}

bool decodeObjectIdentifier(std::string_view contents, std::vector<std::uint32_t> &arcs) {
    // arcs is cleared both on entry and on failure, so callers never see a partial prefix of arcs.
    arcs.clear();
    if (!walkObjectIdentifier(contents, [&arcs](std::uint32_t a) { arcs.push_back(a); })) {
        arcs.clear();
        return false;
    }
    return true;
}

Value Value::boolean(bool value) {
    Value v;
    v.kind_ = Kind::Boolean;
    v.scalar_.boolean = value;
    return v;
}

Value Value::integer(std::int64_t value) {
    Value v;
    v.kind_ = Kind::Integer;
    v.scalar_.integer = value;
    return v;
}

Value Value::enumerated(std::int64_t value) {
    Value v;
    v.kind_ = Kind::Enumerated;
    v.scalar_.integer = value;
    return v;
}

Value Value::real(double value) {
    Value v;
    v.kind_ = Kind::Real;
    v.scalar_.real = value;
    return v;
}

Value Value::null() {
    Value v;
    v.kind_ = Kind::Null;
    return v;
}

Value Value::string(Kind kind, std::string_view octets) {
    Value v;
    // A kind outside the string kinds gives an Undefined node, and the octets are still stored.
    v.kind_ = isStringKind(kind) ? kind : Kind::Undefined;
    v.bytes_.assign(octets);
    return v;
}

Value Value::octetString(std::string_view octets) { return string(Kind::OctetString, octets); }

Value Value::visibleString(std::string_view text) { return string(Kind::VisibleString, text); }

Value Value::printableString(std::string_view text) { return string(Kind::PrintableString, text); }

Value Value::teletexString(std::string_view text) { return string(Kind::TeletexString, text); }

Value Value::generalizedTime(std::string_view text) { return string(Kind::GeneralizedTime, text); }

Value Value::objectIdentifier(std::initializer_list<std::uint32_t> arcs) {
    return objectIdentifier(arcs.begin(), arcs.size());
}

Value Value::objectIdentifier(const std::uint32_t *arcs, std::size_t count) {
    Value v;
    v.kind_ = Kind::ObjectIdentifier;
    // When the arcs are refused, nothing is appended and bytes_ stays empty. arcs() then returns
    // empty, because the walker rejects empty contents.
    encodeObjectIdentifier(arcs, count, v.bytes_);
    return v;
}

Value Value::objectIdentifierFromContents(std::string_view contents) {
    Value v;
    v.kind_ = Kind::ObjectIdentifier;
    // The octets are stored unchecked; if they are malformed, arcs() later yields an empty vector.
    v.bytes_.assign(contents);
    return v;
}

Value Value::openType(std::string_view encoding) {
    Value v;
    v.kind_ = Kind::Open;
    v.bytes_.assign(encoding);
    return v;
}

Value Value::sequence() {
    Value v;
    v.kind_ = Kind::Sequence;
    return v;
}

Value Value::set() {
    Value v;
    v.kind_ = Kind::Set;
    return v;
}

Value Value::sequenceOf() {
    Value v;
    v.kind_ = Kind::SequenceOf;
    return v;
}

Value Value::setOf() {
    Value v;
    v.kind_ = Kind::SetOf;
    return v;
}

Value Value::choice(int alternative, Value chosen) {
    Value v;
    v.kind_ = Kind::Choice;
    // The chosen value's own slot is overwritten with the alternative index, which alternative()
    // reads back.
    chosen.slot_ = alternative;
    v.children_.push_back(std::move(chosen));
    return v;
}

std::int64_t Value::asInteger() const {
    return kind_ == Kind::Integer || kind_ == Kind::Enumerated ? scalar_.integer : 0;
}

std::vector<std::uint32_t> Value::arcs() const {
    std::vector<std::uint32_t> result;
    if (kind_ == Kind::ObjectIdentifier) {
        // The result is ignored because decodeObjectIdentifier leaves result empty on failure.
        decodeObjectIdentifier(bytes_, result);
    }
    return result;
}

Value &Value::add(int slot, Value component) {
    component.slot_ = slot;
    // The binary search assumes the children are in ascending slot order, and this insertion keeps
    // that order. Example: with slots 0 and 2 present, add(1) goes between them, while add(2)
    // replaces the existing child.
    auto at = std::lower_bound(children_.begin(), children_.end(), slot,
                               [](const Value &child, int s) { return child.slot_ < s; });
    if (at != children_.end() && at->slot_ == slot) {
        *at = std::move(component);
        return *at;
    }
    return *children_.insert(at, std::move(component));
}

Value &Value::append(Value element) {
    // The slot is reset so that a node taken from a component or alternative loses its old index.
    // This matters because operator== compares slots.
    element.slot_ = -1;
    children_.push_back(std::move(element));
    return children_.back();
}

const Value *Value::component(int slot) const {
    // A linear scan does not depend on order, so it also finds a CHOICE's single child.
    for (const Value &child : children_) {
        if (child.slot_ == slot) {
            return &child;
        }
    }
    return nullptr;
}

Value *Value::component(int slot) {
    // The const overload does the search; casting its result back is sound here because *this is
    // itself non-const.
    return const_cast<Value *>(static_cast<const Value &>(*this).component(slot));
}

namespace {

// Every NaN compares equal to every other NaN. signbit separates -0.0 from 0.0, which == alone
// treats as equal.
bool sameReal(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

bool operator==(const Value &a, const Value &b) {
    if (a.kind_ != b.kind_ || a.slot_ != b.slot_) {
        return false;
    }
    switch (a.kind_) {
    case Kind::Boolean:
        if (a.scalar_.boolean != b.scalar_.boolean) {
            return false;
        }
        break;
    case Kind::Integer:
    case Kind::Enumerated:
        if (a.scalar_.integer != b.scalar_.integer) {
            return false;
        }
        break;
    case Kind::Real:
        if (!sameReal(a.scalar_.real, b.scalar_.real)) {
            return false;
        }
        break;
    // Other kinds leave the union unused, so it is not compared for them.
    default:
        break;
    }
    // Children are compared pairwise in order, recursing through this operator. Two SEQUENCE OF
    // values with the same elements in a different order are therefore unequal.
    return a.bytes_ == b.bytes_ && a.children_ == b.children_;
}

namespace {

void describeInto(const Value &v, std::string &out) {
    // The 64-byte buffer fits each formatted piece: a slot, a kind name with an integer, a
    // 17-digit real, one arc, or one escaped byte.
    char buffer[64];
    // Roots and list elements have slot -1 and get no prefix.
    if (v.slot() >= 0) {
        std::snprintf(buffer, sizeof buffer, "%d:", v.slot());
        out += buffer;
    }
    switch (v.kind()) {
    case Kind::Boolean:
        out += v.asBoolean() ? "TRUE" : "FALSE";
        return;
    case Kind::Integer:
    case Kind::Enumerated:
        std::snprintf(buffer, sizeof buffer, "%s %lld", kindName(v.kind()),
                      static_cast<long long>(v.asInteger()));
        out += buffer;
        return;
    case Kind::Real:
        // %.17g prints enough significant digits for the double to read back to the same value.
        std::snprintf(buffer, sizeof buffer, "REAL %.17g", v.asReal());
        out += buffer;
        return;
    case Kind::ObjectIdentifier: {
        out += "OID";
        std::vector<std::uint32_t> arcs = v.arcs();
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            // Example: arcs 1, 2, 840 print as "OID 1.2.840". Malformed contents yield no arcs and
            // print just "OID".
            std::snprintf(buffer, sizeof buffer, "%c%u", i == 0 ? ' ' : '.', arcs[i]);
            out += buffer;
        }
        return;
    }
    case Kind::Sequence:
    case Kind::Set:
    case Kind::SequenceOf:
    case Kind::SetOf:
    case Kind::Choice: {
        out += kindName(v.kind());
        out += '{';
        for (std::size_t i = 0; i < v.children().size(); ++i) {
            if (i != 0) {
                out += ',';
            }
            describeInto(v.children()[i], out);
        }
        out += '}';
        return;
    }
    // Undefined, Null, the string kinds and Open fall through to print their kind name.
    default:
        break;
    }
    out += kindName(v.kind());
    if (isStringKind(v.kind()) || v.kind() == Kind::Open) {
        out += " '";
        for (unsigned char c : v.bytes()) {
            // The quote character is escaped along with non-printable bytes, so the surrounding
            // quotes stay unambiguous. Example: a'b prints as 'a\x27b'.
            if (c >= 0x20 && c < 0x7F && c != '\'') {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
                out += buffer;
            }
        }
        out += '\'';
    }
}

} // namespace

std::string Value::describe() const {
    std::string out;
    describeInto(*this, out);
    return out;
}

} // namespace qv::asn1
