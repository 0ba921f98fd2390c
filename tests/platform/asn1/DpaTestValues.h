/*
 * Builds DPA values by component name for the golden and module tests. slot looks a type and
 * component up in dpaModule and turns them into the index that Value::add and Value::choice take.
 * The other helpers combine these calls into attributes, names, locales, checkpoints and filters.
 * fromHex and toHex convert between hex text and raw bytes, for open-type payloads and for
 * readable comparisons. The shared arc lists keep the same OIDs in built values and in expected
 * checks.
 */
#pragma once

// Helpers that build DPA values for the runtime's tests, naming components as the module does.

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"
#include "platform/asn1/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv::asn1::testing {

using Arcs = std::vector<std::uint32_t>;

inline const Arcs kAttrA = {1, 0, 10175, 1, 3, 17};
inline const Arcs kAttrB = {1, 0, 10175, 1, 3, 42};
inline const Arcs kFormat = {1, 0, 10175, 1, 6, 2, 0};
inline const Arcs kCharset = {1, 0, 10175, 1, 5, 132};

inline std::string fromHex(std::string_view hex) {
    std::string out;
    // The lambda expects a hex digit. ORing with 0x20 folds upper case to lower case, so 'C'
    // (0x43) becomes 'c' (0x63) and maps to 12.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    // The condition needs two characters left, so a lone trailing digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        // A space steps i back by one, so the += 2 lands just after the space. For "1a 02", i goes
        // 0, then 2 (the space) back to 1, then 3, which reads 1a and then 02.
        if (hex[i] == ' ') {
            --i;
            continue;
        }
        out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    }
    return out;
}

inline std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two lowercase digits, high nibble first, so 0xC0 gives "c0".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The index of component `component` of the named type of the DPA module ("Locale",
// "FilterItem.substrings", ...).
inline int slot(std::string_view type, std::string_view component) {
    const Module &m = dpaModule();
    int index = m.find(type);
    // For an unknown type, -1 is returned without looking up the component. Either failure records
    // a gtest failure naming type.component and still returns -1 to the caller.
    int result = index < 0 ? -1 : m.type(index).componentIndex(component);
    EXPECT_GE(result, 0) << type << "." << component;
    return result;
}

inline Value oid(const Arcs &arcs) { return Value::objectIdentifier(arcs.data(), arcs.size()); }

inline Value choice(std::string_view type, std::string_view alternative, Value v) {
    return Value::choice(slot(type, alternative), std::move(v));
}

inline Value openValues(std::initializer_list<std::string_view> hexValues) {
    Value set = Value::setOf();
    for (std::string_view hex : hexValues) {
        set.append(Value::openType(fromHex(hex)));
    }
    return set;
}

inline Value attribute(const Arcs &id, std::initializer_list<std::string_view> hexValues) {
    Value v = Value::sequence();
    v.add(slot("Attribute", "attribute-id"), oid(id));
    v.add(slot("Attribute", "attribute-values"), openValues(hexValues));
    return v;
}

// These pre-encoded values appear in many golden and module cases, so changing them changes the
// expected encodings.
inline Value attributeA() { return attribute(kAttrA, {"020105", "04026162"}); }
inline Value attributeB() { return attribute(kAttrB, {"0101ff"}); }

// Takes the vector by value and moves each element into the SET OF in the given order.
inline Value attributeSet(std::vector<Value> attributes) {
    Value set = Value::setOf();
    for (Value &a : attributes) {
        set.append(std::move(a));
    }
    return set;
}

inline Value simpleName(std::string_view text) {
    return choice("SimpleName", "iso-646-irv", Value::visibleString(text));
}

inline Value dnString(std::string_view text) {
    Value v = Value::sequence();
    v.add(slot("DistinguishedNameString", "name"),
          choice("Text", "iso-646-irv", Value::visibleString(text)));
    return v;
}

inline Value locale(std::string_view language, std::string_view country) {
    Value v = Value::sequence();
    v.add(slot("Locale", "language"), Value::octetString(language));
    v.add(slot("Locale", "country"), Value::octetString(country));
    v.add(slot("Locale", "character-set"), oid(kCharset));
    return v;
}

// The minimal checkpoint sets only these two components. printCheckpointFull adds the others and
// replaces context-info with three bytes.
inline Value printCheckpointMinimal() {
    Value v = Value::sequence();
    v.add(slot("PrintCheckpoint", "context-info"), Value::octetString(""));
    v.add(slot("PrintCheckpoint", "checkpoint-format"), oid(kFormat));
    return v;
}

inline Value printCheckpointFull() {
    Value v = printCheckpointMinimal();
    v.add(slot("PrintCheckpoint", "printer-name"), dnString("cn=printer1"));
    v.add(slot("PrintCheckpoint", "job-copies-completed"), Value::integer(1));
    v.add(slot("PrintCheckpoint", "copies-completed"), Value::integer(2));
    v.add(slot("PrintCheckpoint", "pages-completed"), Value::integer(300));
    v.add(slot("PrintCheckpoint", "octets-completed"), Value::real(123456789.0));
    // Adding context-info again replaces the empty value set by printCheckpointMinimal.
    v.add(slot("PrintCheckpoint", "context-info"), Value::octetString(fromHex("c0ffee")));
    return v;
}

inline Value jobIdentification(std::string_view job) {
    return choice("ObjectIdentification", "job-identifier", Value::printableString(job));
}

// Wraps the item twice: the FilterItem alternative goes inside Filter's item alternative.
inline Value filterItem(std::string_view alternative, Value v) {
    return choice("Filter", "item", choice("FilterItem", alternative, std::move(v)));
}

inline Value presentA() { return filterItem("present", oid(kAttrA)); }

} // namespace qv::asn1::testing
