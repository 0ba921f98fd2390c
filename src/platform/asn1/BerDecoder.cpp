/*
 * Turns a BER encoding into a Value tree guided by the module's type definitions, and separately
 * checks that an input is exactly one well-formed TLV. decode and scanOne both start with
 * readHeader at offset 0 and depth 1. decodeType then dispatches on the type's kind, and
 * constructed kinds walk their contents with a Cursor, calling readHeader and decodeType again for
 * each element one level deeper. Each step reports through an end offset where its value finished,
 * so the caller's cursor moves past it. Failures go through fail, which keeps only the first
 * result and message, and decoded values count against limits_.maxValues.
 */
#include "platform/asn1/BerDecoder.h"

#include "platform/asn1/BerReal.h"

#include <algorithm>
#include <vector>

namespace qv::asn1 {

using detail::PathNode;

BerDecoder::BerDecoder(const Module &module, const Limits &limits, std::string_view in,
                       std::string &errorText)
    : module_(module), limits_(limits), in_(in), errorText_(errorText) {}

// Only the first failure is recorded: later calls, made while the error unwinds through the
// recursion, leave result_ and errorText_ untouched. Returning false lets callers write return
// fail(...) in one step.
bool BerDecoder::fail(Result result, const PathNode *path, const std::string &why,
                      std::size_t offset) {
    if (result_ == Result::Ok) {
        result_ = result;
        detail::formatError(errorText_, path, why, offset);
    }
    return false;
}

// Called once for each value decoded, and a CHOICE counts both itself and its alternative's value.
// Because of this, a small input holding many tiny elements still stops at limits_.maxValues.
bool BerDecoder::countValue(const PathNode *path, std::size_t offset) {
    if (++values_ > limits_.maxValues) {
        return fail(Result::TooLarge, path,
                    "more than " + std::to_string(limits_.maxValues) + " values", offset);
    }
    return true;
}

Result BerDecoder::decode(int type, const char *rootName, Value &out) {
    PathNode root{nullptr, rootName, 0};
    // out is reset before decoding and again on any failure, so a caller never sees a half-built
    // tree.
    out = Value();
    if (in_.size() > limits_.maxInput) {
        fail(Result::TooLarge, &root,
             "encoding of " + std::to_string(in_.size()) + " octets exceeds the bound of " +
                 std::to_string(limits_.maxInput),
             std::string::npos);
        return result_;
    }
    Header h{};
    std::size_t end = 0;
    // The outermost value sits at depth 1, and short-circuiting means decodeType runs only on a
    // header that was read successfully.
    if (!readHeader(0, in_.size(), 1, h, &root) || !decodeType(type, h, 1, out, end, &root)) {
        out = Value();
        return result_;
    }
    // A complete value that ends before the input does is still an error: end is the offset just
    // past it, so in_.size() - end octets are left over.
    if (end != in_.size()) {
        fail(Result::TrailingData, &root,
             std::to_string(in_.size() - end) + " octets after the value", end);
        out = Value();
    }
    return result_;
}

// Takes the same top-level path as decode, but scanElement only follows lengths and
// end-of-contents octets, checks no types and builds no value; the encoder uses this to check an
// open-type encoding.
Result BerDecoder::scanOne(const char *rootName) {
    PathNode root{nullptr, rootName, 0};
    Header h{};
    std::size_t end = 0;
    if (!readHeader(0, in_.size(), 1, h, &root) || !scanElement(h, 1, end, &root)) {
        return result_;
    }
    if (end != in_.size()) {
        fail(Result::TrailingData, &root,
             std::to_string(in_.size() - end) + " octets after the encoding", end);
    }
    return result_;
}

// Parses the identifier and length octets starting at pos into h, never reading at or beyond
// limit. limit is the end of the enclosing contents, so a child can never claim octets that belong
// after its parent. Depth is checked before anything is read, so each nesting level pays the check
// once.
bool BerDecoder::readHeader(std::size_t pos, std::size_t limit, int depth, Header &h,
                            const PathNode *path) {
    if (depth > limits_.maxDepth) {
        return fail(Result::TooDeep, path,
                    "values nested deeper than " + std::to_string(limits_.maxDepth), pos);
    }
    auto octet = [this](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
    if (pos >= limit) {
        return fail(Result::Truncated, path, "the input ends where a value should start", pos);
    }
    h.start = pos;
    unsigned char first = octet(pos++);
    // The first identifier octet holds the class in its top two bits, the constructed flag in 0x20
    // and a tag number in the low five bits. For example, 0xA1 gives class 2 (context-specific),
    // constructed, number 1.
    h.tag.cls = static_cast<TagClass>(first >> 6);
    h.constructed = (first & 0x20) != 0;
    h.tag.number = first & 0x1Fu;
    // Low bits all set (31) mean the number follows in base-128 octets, with the high bit set on
    // every octet but the last: 0x1F 0x81 0x48 gives 1*128 + 72 = 200.
    if (h.tag.number == 0x1F) {
        std::uint32_t number = 0;
        unsigned char b = 0;
        bool leading = true;
        do {
            if (pos >= limit) {
                return fail(Result::Truncated, path, "the input ends inside a tag", h.start);
            }
            b = octet(pos++);
            // A first octet of 0x80 would be a leading zero group, which is not minimal. The bound
            // is checked before the next 7-bit shift, so number cannot overflow 32 bits.
            if ((leading && b == 0x80) || number > (UINT32_MAX >> 8)) {
                return fail(Result::MalformedEncoding, path, "malformed tag number", h.start);
            }
            leading = false;
            number = (number << 7) | (b & 0x7Fu);
        } while ((b & 0x80) != 0);
        // Numbers below 31 fit the short form, so a long form for them is rejected.
        if (number < 0x1F) {
            return fail(Result::MalformedEncoding, path,
                        "tag number " + std::to_string(number) + " written in the long form",
                        h.start);
        }
        h.tag.number = number;
    }
    if (pos >= limit) {
        return fail(Result::Truncated, path, "the input ends before a length", h.start);
    }
    unsigned char lengthOctet = octet(pos++);
    h.indefinite = false;
    std::size_t length = 0;
    // 0x80 is the indefinite form. It is allowed only on constructed encodings, because primitive
    // contents have no end-of-contents marker. 0xFF is reserved.
    if (lengthOctet == 0x80) {
        if (!h.constructed) {
            return fail(Result::MalformedEncoding, path,
                        "indefinite length on a primitive encoding", h.start);
        }
        h.indefinite = true;
    } else if (lengthOctet == 0xFF) {
        return fail(Result::MalformedEncoding, path, "reserved length octet 0xFF", h.start);
    } else if (lengthOctet < 0x80) {
        length = lengthOctet;
    } else {
        // Long form: the low seven bits count the big-endian length octets that follow, so 0x82
        // 0x01 0x00 gives count 2 and length 256. Leading zero length octets are accepted.
        std::size_t count = lengthOctet & 0x7Fu;
        if (count > limit - pos) {
            return fail(Result::Truncated, path, "the input ends inside a length", h.start);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Checked before each shift so length never wraps around size_t.
            if (length > (SIZE_MAX >> 8)) {
                return fail(Result::LengthPastEnd, path, "length beyond any input", h.start);
            }
            length = (length << 8) | octet(pos++);
        }
    }
    h.contentStart = pos;
    // An indefinite length gives no end, so contentEnd becomes the enclosing limit: the contents
    // may run that far, and their real end is found later at the end-of-contents octets.
    if (h.indefinite) {
        h.contentEnd = limit;
        return true;
    }
    // Comparing against limit - pos rather than computing pos + length keeps huge lengths from
    // overflowing.
    if (length > limit - pos) {
        return fail(Result::LengthPastEnd, path,
                    "length " + std::to_string(length) + " runs past the " +
                        std::to_string(limit - pos) + " octets left",
                    h.start);
    }
    h.contentEnd = pos + length;
    return true;
}

// Decides, without consuming anything, whether the cursor stands on another element. In definite
// contents that means pos < end. In indefinite contents, two zero octets at pos are the
// end-of-contents marker, and finish steps over them later. Fewer than two octets left there means
// the marker can never come, which is reported as truncation.
bool BerDecoder::more(Cursor &c, bool &more, const PathNode *path) {
    if (!c.indefinite) {
        more = c.pos < c.end;
        return true;
    }
    if (c.end - c.pos < 2) {
        return fail(Result::Truncated, path, "the input ends before the end-of-contents octets",
                    c.pos);
    }
    more = in_[c.pos] != 0 || in_[c.pos + 1] != 0;
    return true;
}

// anyTag types accept every tag; otherwise the tag must appear in the type's firstTags list.
bool BerDecoder::typeMatches(int type, Tag tag) const {
    const TypeDef &t = module_.type(type);
    return t.anyTag || std::find(t.firstTags.begin(), t.firstTags.end(), tag) != t.firstTags.end();
}

// A tagged component, explicit or implicit, is recognised only by its own tag; an untagged one is
// recognised by its type's tags.
bool BerDecoder::componentMatches(const ComponentDef &c, Tag tag) const {
    return c.tagging != Tagging::None ? c.tag == tag : typeMatches(c.type, tag);
}

bool BerDecoder::expectPrimitive(const Header &h, const char *what, const PathNode *path) {
    if (h.constructed) {
        return fail(Result::MalformedEncoding, path,
                    std::string(what) + " in a constructed encoding", h.start);
    }
    return true;
}

// Decodes a component whose header h was already read. Explicit: h must be constructed and hold
// exactly one inner value, decoded one level deeper; an empty wrapper or a second element is an
// error. Implicit: h's tag stands in for the universal one, so decodeContents runs with no tag
// check. Untagged: decodeType checks the tag itself. In every case the outer tag h.tag is stored
// on out, which replaces the inner tag under explicit tagging.
bool BerDecoder::decodeComponent(const ComponentDef &c, const Header &h, int depth, Value &out,
                                 std::size_t &end, const PathNode *path) {
    switch (c.tagging) {
    case Tagging::Explicit: {
        if (!h.constructed) {
            return fail(Result::MalformedEncoding, path,
                        "explicit tag " + detail::tagText(c.tag) + " in a primitive encoding",
                        h.start);
        }
        Cursor cur = contentsOf(h);
        bool another = false;
        if (!more(cur, another, path)) {
            return false;
        }
        if (!another) {
            return fail(Result::MissingComponent, path,
                        "explicit tag " + detail::tagText(c.tag) + " holds no value", h.start);
        }
        // decodeType advances cur.pos through its end parameter, so the following more call looks
        // just past the inner value.
        Header inner{};
        if (!readHeader(cur.pos, cur.end, depth + 1, inner, path) ||
            !decodeType(c.type, inner, depth + 1, out, cur.pos, path) ||
            !more(cur, another, path)) {
            return false;
        }
        if (another) {
            return fail(Result::UnexpectedElement, path,
                        "more than one value inside explicit tag " + detail::tagText(c.tag),
                        cur.pos);
        }
        // For an indefinite wrapper, finish steps past the end-of-contents octets after the inner
        // value.
        end = finish(cur);
        break;
    }
    case Tagging::Implicit:
        if (!decodeContents(c.type, h, depth, out, end, path)) {
            return false;
        }
        break;
    default:
        if (!decodeType(c.type, h, depth, out, end, path)) {
            return false;
        }
        break;
    }
    out.tag_ = h.tag;
    return true;
}

// Decodes the value whose header is h as type number type, and writes to end the offset just past
// its encoding.
bool BerDecoder::decodeType(int type, const Header &h, int depth, Value &out, std::size_t &end,
                            const PathNode *path) {
    const TypeDef &t = module_.type(type);
    switch (t.kind) {
    case Kind::Undefined:
        return fail(Result::UndefinedType, path, "type " + t.name + " has no layout in this module",
                    h.start);
    case Kind::Choice: {
        // Alternatives are tried in definition order, and the first whose tag matches wins. The
        // CHOICE has no TLV of its own, so the alternative is decoded from the same header and
        // depth. The chosen value becomes the only child, and its slot_ is the alternative's
        // index.
        for (std::size_t i = 0; i < t.components.size(); ++i) {
            const ComponentDef &alternative = t.components[i];
            if (!componentMatches(alternative, h.tag)) {
                continue;
            }
            if (!countValue(path, h.start)) {
                return false;
            }
            out.kind_ = Kind::Choice;
            out.tag_ = h.tag;
            out.children_.emplace_back();
            Value &chosen = out.children_.back();
            PathNode here{path, alternative.name.c_str(), 0};
            if (!decodeComponent(alternative, h, depth, chosen, end, &here)) {
                return false;
            }
            chosen.slot_ = static_cast<int>(i);
            return true;
        }
        return fail(Result::UnexpectedElement, path,
                    "no alternative of " + t.name + " has tag " + detail::tagText(h.tag), h.start);
    }
    case Kind::Open:
        // An open value is kept as its whole encoding, header included, from h.start to end.
        // scanElement finds that end, walking the contents only when the length is indefinite.
        if (!countValue(path, h.start) || !scanElement(h, depth, end, path)) {
            return false;
        }
        out.kind_ = Kind::Open;
        out.tag_ = h.tag;
        out.bytes_.assign(in_.substr(h.start, end - h.start));
        return true;
    default: {
        // Other kinds must carry their universal tag here; implicitly tagged components skip this
        // check by calling decodeContents directly.
        Tag expected{TagClass::Universal, detail::universalTag(t.kind)};
        if (h.tag != expected) {
            return fail(Result::UnexpectedElement, path,
                        std::string("expected ") + kindName(t.kind) + " " +
                            detail::tagText(expected) + ", found " + detail::tagText(h.tag),
                        h.start);
        }
        if (!decodeContents(type, h, depth, out, end, path)) {
            return false;
        }
        out.tag_ = h.tag;
        return true;
    }
    }
}

// Decodes the contents octets of h as type, whatever tag h bears. end defaults to contentEnd,
// which is correct for definite lengths. Constructed kinds overwrite end with the offset past
// their end-of-contents octets when the length is indefinite. Primitive indefinite encodings never
// get here, because readHeader rejects them.
bool BerDecoder::decodeContents(int type, const Header &h, int depth, Value &out, std::size_t &end,
                                const PathNode *path) {
    const TypeDef &t = module_.type(type);
    if (!countValue(path, h.start)) {
        return false;
    }
    end = h.contentEnd;
    const auto *contents = reinterpret_cast<const unsigned char *>(in_.data() + h.contentStart);
    std::size_t length = h.contentEnd - h.contentStart;
    std::string why;
    switch (t.kind) {
    // These kinds cannot be decoded under a replaced tag, so reaching them here is reported as an
    // undefined type.
    case Kind::Undefined:
    case Kind::Choice:
    case Kind::Open:
        return fail(Result::UndefinedType, path, "type " + t.name + " cannot take an implicit tag",
                    h.start);
    case Kind::Boolean:
        if (!expectPrimitive(h, "BOOLEAN", path)) {
            return false;
        }
        if (length != 1) {
            return fail(Result::MalformedEncoding, path,
                        "BOOLEAN of " + std::to_string(length) + " octets", h.start);
        }
        out.kind_ = Kind::Boolean;
        // Any nonzero octet decodes as true, while the encoder writes 0xFF.
        out.scalar_.boolean = contents[0] != 0;
        return true;
    case Kind::Integer:
    case Kind::Enumerated:
        return decodeInteger(t, h, out, path);
    case Kind::Real:
        if (!expectPrimitive(h, "REAL", path)) {
            return false;
        }
        out.kind_ = Kind::Real;
        if (!detail::decodeRealContents(contents, length, out.scalar_.real, why)) {
            return fail(Result::MalformedEncoding, path, why, h.start);
        }
        return true;
    case Kind::Null:
        if (!expectPrimitive(h, "NULL", path)) {
            return false;
        }
        if (length != 0) {
            return fail(Result::MalformedEncoding, path, "NULL with contents", h.start);
        }
        out.kind_ = Kind::Null;
        return true;
    case Kind::ObjectIdentifier: {
        if (!expectPrimitive(h, "OBJECT IDENTIFIER", path)) {
            return false;
        }
        std::string_view octets = in_.substr(h.contentStart, length);
        if (!isValidObjectIdentifier(octets)) {
            return fail(Result::MalformedEncoding, path,
                        "malformed OBJECT IDENTIFIER (or an arc beyond 32 bits)", h.start);
        }
        out.kind_ = Kind::ObjectIdentifier;
        // The validated contents octets are kept as they are, not split into arcs.
        out.bytes_.assign(octets);
        return true;
    }
    case Kind::OctetString:
    case Kind::VisibleString:
    case Kind::PrintableString:
    case Kind::TeletexString:
    case Kind::GeneralizedTime:
        out.kind_ = t.kind;
        // A constructed string arrives in segments, so the size and character constraints are
        // checked on the joined result rather than on each segment.
        if (!gatherString(t.kind, h, depth, out.bytes_, end, path)) {
            return false;
        }
        if (!detail::checkSize(t, out.bytes_.size(), why) ||
            !detail::checkCharacters(t.kind, out.bytes_, why)) {
            return fail(Result::ConstraintViolated, path, why, h.start);
        }
        return true;
    case Kind::Sequence:
        return decodeSequence(t, h, depth, out, end, path);
    case Kind::Set:
        return decodeSet(t, h, depth, out, end, path);
    case Kind::SequenceOf:
    case Kind::SetOf:
        return decodeCollection(t, h, depth, out, end, path);
    }
    return fail(Result::UndefinedType, path, "unknown kind", h.start);
}

// Reads a big-endian two's-complement INTEGER or ENUMERATED into 64 bits, then checks the type's
// value constraint.
bool BerDecoder::decodeInteger(const TypeDef &t, const Header &h, Value &out,
                               const PathNode *path) {
    if (!expectPrimitive(h, kindName(t.kind), path)) {
        return false;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(in_.data() + h.contentStart);
    std::size_t n = h.contentEnd - h.contentStart;
    if (n == 0) {
        return fail(Result::MalformedEncoding, path,
                    std::string(kindName(t.kind)) + " without contents octets", h.start);
    }
    // Redundant leading octets are tolerated.
    while (n > 1 && ((p[0] == 0x00 && (p[1] & 0x80) == 0) || (p[0] == 0xFF && (p[1] & 0x80)))) {
        // An octet is dropped only while the next one carries the same sign bit, so the value
        // stays the same: 00 00 80 becomes 00 80 (128), and 00 80 keeps its zero.
        ++p;
        --n;
    }
    // After stripping, more than eight octets cannot fit in int64_t.
    if (n > 8) {
        return fail(Result::ConstraintViolated, path,
                    std::string(kindName(t.kind)) + " beyond 64 bits", h.start);
    }
    // Starting from -1 for a negative leading octet sign-extends the result, and shifting as
    // unsigned avoids shifting a negative signed value. For FF 7F: -1, then (-1 << 8) | 0xFF = -1,
    // then (-1 << 8) | 0x7F = -129.
    std::int64_t value = (p[0] & 0x80) != 0 ? -1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8) | p[i];
    }
    std::string why;
    if (!detail::checkValue(t, value, why)) {
        return fail(Result::ConstraintViolated, path, why, h.start);
    }
    out.kind_ = t.kind;
    out.scalar_.integer = value;
    return true;
}

// Appends the string held by h to out and sets end past it. Primitive contents are appended
// directly. Constructed contents are walked segment by segment, recursing one level deeper each
// time, so nested segments join in encoding order.
bool BerDecoder::gatherString(Kind kind, const Header &h, int depth, std::string &out,
                              std::size_t &end, const PathNode *path) {
    if (!h.constructed) {
        out.append(in_.substr(h.contentStart, h.contentEnd - h.contentStart));
        end = h.contentEnd;
        return true;
    }
    // A constructed string is the concatenation of its segments: OCTET STRINGs (or strings of
    // its own universal type), themselves primitive or constructed.
    Tag octets{TagClass::Universal, detail::universalTag(Kind::OctetString)};
    Tag own{TagClass::Universal, detail::universalTag(kind)};
    Cursor cur = contentsOf(h);
    bool another = false;
    while (more(cur, another, path) && another) {
        Header segment{};
        if (!readHeader(cur.pos, cur.end, depth + 1, segment, path)) {
            return false;
        }
        if (segment.tag != octets && segment.tag != own) {
            return fail(Result::MalformedEncoding, path,
                        "segment " + detail::tagText(segment.tag) + " in a constructed " +
                            kindName(kind),
                        segment.start);
        }
        if (!gatherString(kind, segment, depth + 1, out, cur.pos, path)) {
            return false;
        }
    }
    // When more fails it returns false, which also ends the loop; result_ tells that case apart
    // from a normal end of contents.
    if (result_ != Result::Ok) {
        return false;
    }
    end = finish(cur);
    return true;
}

// Finds where the TLV with header h ends. A definite length gives the end directly and its
// contents are not examined. An indefinite length requires walking each inner TLV, recursively,
// until the end-of-contents octets are reached.
bool BerDecoder::scanElement(const Header &h, int depth, std::size_t &end, const PathNode *path) {
    if (!h.indefinite) {
        end = h.contentEnd;
        return true;
    }
    Cursor cur = contentsOf(h);
    bool another = false;
    while (more(cur, another, path) && another) {
        Header inner{};
        if (!readHeader(cur.pos, cur.end, depth + 1, inner, path) ||
            !scanElement(inner, depth + 1, cur.pos, path)) {
            return false;
        }
    }
    if (result_ != Result::Ok) {
        return false;
    }
    end = finish(cur);
    return true;
}

// Matches elements to components in definition order. i is the next component that may appear, and
// each element goes to the first component from i onward whose tag matches; every component
// skipped on the way must not be mandatory. With A mandatory, B not mandatory and C mandatory,
// elements for A then C skip B and succeed, while an element for C first fails because A would be
// skipped.
bool BerDecoder::decodeSequence(const TypeDef &t, const Header &h, int depth, Value &out,
                                std::size_t &end, const PathNode *path) {
    if (!h.constructed) {
        return fail(Result::MalformedEncoding, path, "SEQUENCE in a primitive encoding", h.start);
    }
    out.kind_ = Kind::Sequence;
    std::size_t n = t.components.size();
    out.children_.reserve(n);
    std::size_t i = 0;
    Cursor cur = contentsOf(h);
    bool another = false;
    while (more(cur, another, path) && another) {
        Header e{};
        if (!readHeader(cur.pos, cur.end, depth + 1, e, path)) {
            return false;
        }
        std::size_t j = i;
        while (j < n && !componentMatches(t.components[j], e.tag)) {
            ++j;
        }
        if (j == n) {
            return fail(Result::UnexpectedElement, path,
                        "unexpected " + detail::tagText(e.tag) +
                            (i < n ? " where " + t.components[i].name + " should come"
                                   : " after the last component"),
                        e.start);
        }
        for (; i < j; ++i) {
            if (t.components[i].presence == Presence::Mandatory) {
                PathNode missing{path, t.components[i].name.c_str(), 0};
                return fail(Result::MissingComponent, &missing, "mandatory component is absent",
                            e.start);
            }
        }
        out.children_.emplace_back();
        Value &child = out.children_.back();
        PathNode here{path, t.components[i].name.c_str(), 0};
        if (!decodeComponent(t.components[i], e, depth + 1, child, cur.pos, &here)) {
            return false;
        }
        child.slot_ = static_cast<int>(i);
        ++i;
    }
    if (result_ != Result::Ok) {
        return false;
    }
    // Components after the last element must also not be mandatory; a missing one is reported at
    // the end of the contents.
    for (; i < n; ++i) {
        if (t.components[i].presence == Presence::Mandatory) {
            PathNode missing{path, t.components[i].name.c_str(), 0};
            return fail(Result::MissingComponent, &missing, "mandatory component is absent",
                        cur.pos);
        }
    }
    end = finish(cur);
    return true;
}

// Elements may come in any order. Each goes to the first component with a matching tag, searched
// from the start, and a component matched twice is rejected.
bool BerDecoder::decodeSet(const TypeDef &t, const Header &h, int depth, Value &out,
                           std::size_t &end, const PathNode *path) {
    if (!h.constructed) {
        return fail(Result::MalformedEncoding, path, "SET in a primitive encoding", h.start);
    }
    out.kind_ = Kind::Set;
    std::size_t n = t.components.size();
    out.children_.reserve(n);
    std::vector<bool> seen(n, false);
    Cursor cur = contentsOf(h);
    bool another = false;
    while (more(cur, another, path) && another) {
        Header e{};
        if (!readHeader(cur.pos, cur.end, depth + 1, e, path)) {
            return false;
        }
        std::size_t j = 0;
        while (j < n && !componentMatches(t.components[j], e.tag)) {
            ++j;
        }
        if (j == n) {
            return fail(Result::UnexpectedElement, path,
                        "no component of " + t.name + " has tag " + detail::tagText(e.tag),
                        e.start);
        }
        PathNode here{path, t.components[j].name.c_str(), 0};
        if (seen[j]) {
            return fail(Result::UnexpectedElement, &here, "component given twice", e.start);
        }
        seen[j] = true;
        out.children_.emplace_back();
        Value &child = out.children_.back();
        if (!decodeComponent(t.components[j], e, depth + 1, child, cur.pos, &here)) {
            return false;
        }
        child.slot_ = static_cast<int>(j);
    }
    if (result_ != Result::Ok) {
        return false;
    }
    // Mandatory components are checked only after all elements are read, since any of them may
    // appear last.
    for (std::size_t j = 0; j < n; ++j) {
        if (!seen[j] && t.components[j].presence == Presence::Mandatory) {
            PathNode missing{path, t.components[j].name.c_str(), 0};
            return fail(Result::MissingComponent, &missing, "mandatory component is absent",
                        cur.pos);
        }
    }
    // Children are sorted by slot so they follow definition order whatever the encoding's order,
    // which encodeComponents in the encoder requires. seen keeps slots unique, so the unstable
    // sort cannot reorder equal keys.
    std::sort(out.children_.begin(), out.children_.end(),
              [](const Value &a, const Value &b) { return a.slot_ < b.slot_; });
    end = finish(cur);
    return true;
}

// Decodes every element as t.element, each under a path node that carries its index. The element
// count is checked against the type's size constraint only after all elements are read.
bool BerDecoder::decodeCollection(const TypeDef &t, const Header &h, int depth, Value &out,
                                  std::size_t &end, const PathNode *path) {
    if (!h.constructed) {
        return fail(Result::MalformedEncoding, path,
                    std::string(kindName(t.kind)) + " in a primitive encoding", h.start);
    }
    out.kind_ = t.kind;
    Cursor cur = contentsOf(h);
    bool another = false;
    while (more(cur, another, path) && another) {
        PathNode here{path, nullptr, out.children_.size()};
        Header e{};
        if (!readHeader(cur.pos, cur.end, depth + 1, e, &here)) {
            return false;
        }
        out.children_.emplace_back();
        if (!decodeType(t.element, e, depth + 1, out.children_.back(), cur.pos, &here)) {
            return false;
        }
    }
    if (result_ != Result::Ok) {
        return false;
    }
    std::string why;
    if (!detail::checkSize(t, out.children_.size(), why)) {
        return fail(Result::ConstraintViolated, path, why, h.start);
    }
    end = finish(cur);
    return true;
}

} // namespace qv::asn1
