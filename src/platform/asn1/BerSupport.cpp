/*
 * Names results, turns a PathNode chain into a dotted path, maps kinds to universal tags, renders
 * tags and ranges, and checks the SIZE, value and character constraints of a TypeDef. Each check
 * leaves `why` untouched when it passes and writes a readable reason when it fails. A reason and a
 * rendered path are joined by formatError, which shortens the path in its middle and cuts the
 * whole text to kMaxErrorText.
 */
#include "platform/asn1/BerSupport.h"

#include <cstdio>
#include <vector>

namespace qv::asn1 {

// Returns the enumerator's own name. A value outside the listed enumerators, such as one cast from
// an integer, gives "Unknown".
const char *resultName(Result result) {
    switch (result) {
    case Result::Ok:
        return "Ok";
    case Result::UnknownPdu:
        return "UnknownPdu";
    case Result::UndefinedType:
        return "UndefinedType";
    case Result::KindMismatch:
        return "KindMismatch";
    case Result::ConstraintViolated:
        return "ConstraintViolated";
    case Result::MissingComponent:
        return "MissingComponent";
    case Result::UnexpectedElement:
        return "UnexpectedElement";
    case Result::Truncated:
        return "Truncated";
    case Result::LengthPastEnd:
        return "LengthPastEnd";
    case Result::MalformedEncoding:
        return "MalformedEncoding";
    case Result::TooDeep:
        return "TooDeep";
    case Result::TooLarge:
        return "TooLarge";
    case Result::TrailingData:
        return "TrailingData";
    }
    return "Unknown";
}

namespace detail {

// The chain is linked from leaf to root, so it is collected first and then walked root first.
// Named nodes are joined with dots, and unnamed elements append "[index]" with no dot: Selector,
// object-identification and element 0 render as "Selector.object-identification[0]". A null path
// gives an empty string.
std::string renderPath(const PathNode *path) {
    std::vector<const PathNode *> chain;
    for (const PathNode *p = path; p != nullptr; p = p->parent) {
        chain.push_back(p);
    }
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const PathNode *p = *it;
        if (p->name != nullptr) {
            if (!out.empty()) {
                out += '.';
            }
            out += p->name;
        } else {
            out += '[' + std::to_string(p->index) + ']';
        }
    }
    return out;
}

std::uint32_t universalTag(Kind kind) {
    switch (kind) {
    case Kind::Boolean:
        return 1;
    case Kind::Integer:
        return 2;
    case Kind::OctetString:
        return 4;
    case Kind::Null:
        return 5;
    case Kind::ObjectIdentifier:
        return 6;
    case Kind::Real:
        return 9;
    case Kind::Enumerated:
        return 10;
    // SEQUENCE OF shares tag 16 with SEQUENCE, and SET OF shares 17 with SET. The default 0 covers
    // kinds with no universal tag of their own.
    case Kind::Sequence:
    case Kind::SequenceOf:
        return 16;
    case Kind::Set:
    case Kind::SetOf:
        return 17;
    case Kind::PrintableString:
        return 19;
    case Kind::TeletexString:
        return 20;
    case Kind::GeneralizedTime:
        return 24;
    case Kind::VisibleString:
        return 26;
    default:
        return 0;
    }
}

std::string tagText(Tag tag) {
    // Context-specific tags take no class word, so they print as a bare number in brackets.
    const char *prefix = tag.cls == TagClass::Universal     ? "UNIVERSAL "
                         : tag.cls == TagClass::Application ? "APPLICATION "
                         : tag.cls == TagClass::Private     ? "PRIVATE "
                                                            : "";
    std::string out = "[";
    out += prefix;
    out += std::to_string(tag.number);
    out += ']';
    return out;
}

std::string rangesText(const Ranges &ranges) {
    std::string out = "(";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i != 0) {
            out += '|';
        }
        // A single-value range prints just its bound, so 0..0 and 2..2 render as "(0|2)". An empty
        // list renders as "()".
        out += std::to_string(ranges[i].lo);
        if (ranges[i].hi != ranges[i].lo) {
            out += ".." + std::to_string(ranges[i].hi);
        }
    }
    return out + ")";
}

bool inRanges(const Ranges &ranges, std::int64_t value) {
    // No ranges means no constraint, so every value passes.
    if (ranges.empty()) {
        return true;
    }
    for (const Range &r : ranges) {
        if (value >= r.lo && value <= r.hi) {
            return true;
        }
    }
    return false;
}

bool checkSize(const TypeDef &type, std::size_t count, std::string &why) {
    // A count that does not fit int64 cannot be compared and falls through to the failure text.
    // For example, an empty JobIdentifier under SIZE(1..255) gives "SIZE(1..255) not met by 0
    // octets"; collections say "elements" instead of "octets".
    if (type.size.empty() || (count <= static_cast<std::size_t>(INT64_MAX) &&
                              inRanges(type.size, static_cast<std::int64_t>(count)))) {
        return true;
    }
    bool collection = type.kind == Kind::SequenceOf || type.kind == Kind::SetOf;
    why = "SIZE" + rangesText(type.size) + " not met by " + std::to_string(count) +
          (collection ? " elements" : " octets");
    return false;
}

bool checkValue(const TypeDef &type, std::int64_t value, std::string &why) {
    if (inRanges(type.values, value)) {
        return true;
    }
    // For ENUMERATED, the reason lists every enumerator with its number; for a refused
    // ListOperator value it reads "... is none of get-attributes(0), get-ordered-jobs(2)".
    if (type.kind == Kind::Enumerated) {
        why = "ENUMERATED value " + std::to_string(value) + " is none of ";
        for (std::size_t i = 0; i < type.enumerators.size(); ++i) {
            why += (i == 0 ? "" : ", ") + type.enumerators[i].name + "(" +
                   std::to_string(type.enumerators[i].value) + ")";
        }
        return false;
    }
    why = "value " + std::to_string(value) + " outside " + rangesText(type.values);
    return false;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool checkCharacters(Kind kind, std::string_view text, std::string &why) {
    if (kind == Kind::VisibleString || kind == Kind::PrintableString) {
        // PrintableString is held to the VisibleString repertoire rather than its own narrower
        // one: job identifiers of this system carry characters such as "~" and "_".
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            // Only 0x20 through 0x7E pass. The first octet outside that range ends the check, and
            // the reason gives it in hex along with its index.
            if (c < 0x20 || c > 0x7E) {
                char buffer[96];
                std::snprintf(buffer, sizeof buffer,
                              "%s holds octet 0x%02X at %zu, outside the visible characters",
                              kindName(kind), c, i);
                why = buffer;
                return false;
            }
        }
        return true;
    }
    if (kind == Kind::GeneralizedTime) {
        // YYYYMMDDHH, then optional minutes, seconds, a fraction and a zone.
        bool ok = text.size() >= 10;
        // The first ten characters must be digits. From index 10 on, digits and the five fraction
        // or zone characters are accepted in any position, so this checks characters and minimum
        // length rather than the order of fields.
        for (std::size_t i = 0; ok && i < text.size(); ++i) {
            char c = text[i];
            ok = isDigit(c) ||
                 (i >= 10 && (c == '.' || c == ',' || c == '+' || c == '-' || c == 'Z'));
        }
        if (!ok) {
            // Only the first 40 characters of the text are quoted, so a long value cannot crowd
            // out the reason.
            why = "GeneralizedTime \"" + std::string(text.substr(0, 40)) + "\" is malformed";
        }
        return ok;
    }
    return true;
}

void formatError(std::string &errorText, const PathNode *path, const std::string &why,
                 std::size_t offset) {
    std::string reason = why;
    if (offset != std::string::npos) {
        reason += " (offset " + std::to_string(offset) + ")";
    }
    std::string where = renderPath(path);
    // A deep path gives way in its middle, so that the reason always fits.
    std::size_t room = kMaxErrorText > reason.size() + 2 ? kMaxErrorText - reason.size() - 2 : 0;
    // With less than 40 characters of room, the path is left whole, and the final resize cuts the
    // end of the combined text instead.
    if (where.size() > room && room >= 40) {
        std::size_t keep = (room - 3) / 2;
        where = where.substr(0, keep) + "..." + where.substr(where.size() - keep);
    }
    // A path that renders empty, such as a null path, leaves just the reason.
    errorText = where.empty() ? reason : where + ": " + reason;
    if (errorText.size() > kMaxErrorText) {
        errorText.resize(kMaxErrorText);
    }
}

} // namespace detail
} // namespace qv::asn1
