#pragma once

// Rules shared by the BER encoder and decoder: universal tags, the module's constraints, and
// the component paths that error texts name. Internal to the runtime.

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/Module.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::asn1::detail {

// Where in a value tree the codec is: a chain of stack-allocated nodes from the current
// component up to the root. `name` names a type (root), component or alternative; an element
// of a SEQUENCE OF or SET OF has no name and its index in `index`.
struct PathNode {
    const PathNode *parent;
    const char *name;
    std::size_t index;
};

// "Attribute.attribute-values[2]".
std::string renderPath(const PathNode *path);

// The universal tag number of a kind (0 for CHOICE, open types and undefined types).
std::uint32_t universalTag(Kind kind);

// "[UNIVERSAL 16]", "[3]".
std::string tagText(Tag tag);

// "(1..255)", "(0|2)".
std::string rangesText(const Ranges &ranges);

bool inRanges(const Ranges &ranges, std::int64_t value);

// Each check returns true when the constraint holds, and otherwise puts the reason in `why`.
bool checkSize(const TypeDef &type, std::size_t count, std::string &why);
bool checkValue(const TypeDef &type, std::int64_t value, std::string &why);
// The characters of a VisibleString or PrintableString (the visible ASCII characters and the
// space) and the syntax of a GeneralizedTime; other kinds pass.
bool checkCharacters(Kind kind, std::string_view text, std::string &why);

// Writes "<path>: <why>" and, when `offset` is not npos, " (offset N)" into `errorText`,
// cut to kMaxErrorText characters.
void formatError(std::string &errorText, const PathNode *path, const std::string &why,
                 std::size_t offset = std::string::npos);

} // namespace qv::asn1::detail
