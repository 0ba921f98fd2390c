/*
 * Encodes a Value tree to BER using the module's type definitions. The BerCodec entry points check
 * the type or PDU number and then run one BerEncoder or BerDecoder per call. The encoder writes
 * backwards: buffer_ fills from its end toward start_, so each value's contents are written before
 * its header, and the length is the count of octets written since a mark. For that reason,
 * components and list elements are visited last to first. Headers from putHeader always use
 * definite lengths.
 */
#include "platform/asn1/BerEncoder.h"

#include "platform/asn1/BerDecoder.h"
#include "platform/asn1/BerReal.h"

#include <cstring>
#include <vector>

namespace qv::asn1 {

using detail::PathNode;

BerEncoder::BerEncoder(const Module &module, const Limits &limits, std::string &errorText)
    : module_(module), limits_(limits), errorText_(errorText) {}

// Keeps only the first failure and its message, as the decoder does.
bool BerEncoder::fail(Result result, const PathNode *path, const std::string &why) {
    if (result_ == Result::Ok) {
        result_ = result;
        detail::formatError(errorText_, path, why);
    }
    return false;
}

// start_ equal to the buffer size means nothing is written yet. The finished encoding is the tail
// from start_ onward, and out is cleared on failure.
Result BerEncoder::encode(int type, const char *rootName, const Value &value, std::string &out) {
    PathNode root{nullptr, rootName, 0};
    buffer_.assign(256, '\0');
    start_ = buffer_.size();
    if (!encodeType(type, value, nullptr, &root)) {
        out.clear();
        return result_;
    }
    out.assign(buffer_, start_, std::string::npos);
    return result_;
}

// The free room is the start_ octets in front of the written data. When that is too small, the
// capacity doubles until n more octets fit, and the written octets are copied to the end of the
// new buffer so writing can continue toward the front. From size 256 with start_ 0 and n = 1,
// capacity becomes 512 and start_ 256.
void BerEncoder::reserve(std::size_t n) {
    if (start_ >= n) {
        return;
    }
    std::size_t used = written();
    std::size_t capacity = buffer_.size() * 2;
    while (capacity - used < n) {
        capacity *= 2;
    }
    std::string grown(capacity, '\0');
    std::memcpy(grown.data() + (capacity - used), buffer_.data() + start_, used);
    buffer_.swap(grown);
    start_ = capacity - used;
}

void BerEncoder::put(unsigned char octet) {
    reserve(1);
    buffer_[--start_] = static_cast<char>(octet);
}

void BerEncoder::put(const char *octets, std::size_t n) {
    reserve(n);
    start_ -= n;
    std::memcpy(buffer_.data() + start_, octets, n);
}

// Length octets are written before identifier octets because the buffer grows toward the front, so
// the result reads identifier, length, contents. A long length is written least significant octet
// first, then its count: 300 gives 2C, then 01, then 82, which read forward as 82 01 2C.
void BerEncoder::putHeader(Tag tag, bool constructed, std::size_t length) {
    if (length < 0x80) {
        put(static_cast<unsigned char>(length));
    } else {
        unsigned char count = 0;
        for (std::size_t rest = length; rest != 0; rest >>= 8) {
            put(static_cast<unsigned char>(rest & 0xFF));
            ++count;
        }
        put(static_cast<unsigned char>(0x80 | count));
    }
    auto leading = static_cast<unsigned char>((static_cast<unsigned>(tag.cls) << 6) |
                                              (constructed ? 0x20 : 0));
    if (tag.number < 0x1F) {
        put(static_cast<unsigned char>(leading | tag.number));
        return;
    }
    std::uint32_t number = tag.number;
    // A tag number of 31 or more is written as base-128 groups, and only the last group lacks
    // 0x80. For 200 the encoder writes 48, then 81, then the leading octet marked with 0x1F; read
    // forward, the tag is that leading octet followed by 81 48.
    put(static_cast<unsigned char>(number & 0x7F));
    for (number >>= 7; number != 0; number >>= 7) {
        put(static_cast<unsigned char>(0x80 | (number & 0x7F)));
    }
    put(static_cast<unsigned char>(leading | 0x1F));
}

// Explicit tagging wraps the inner encoding in a constructed header whose length is the octets
// written since mark, and the wrapper counts as one nesting level through enter. Implicit tagging
// passes the component's tag down to replace the universal tag.
bool BerEncoder::encodeComponent(const ComponentDef &c, const Value &v, const PathNode *path) {
    switch (c.tagging) {
    case Tagging::Explicit: {
        std::size_t mark = written();
        if (!enter(path)) {
            return false;
        }
        bool ok = encodeType(c.type, v, nullptr, path);
        // depth_ is restored whether or not the inner encoding succeeded.
        --depth_;
        if (!ok) {
            return false;
        }
        putHeader(c.tag, true, written() - mark);
        return true;
    }
    case Tagging::Implicit:
        return encodeType(c.type, v, &c.tag, path);
    default:
        return encodeType(c.type, v, nullptr, path);
    }
}

bool BerEncoder::expectKind(const TypeDef &t, const Value &v, const PathNode *path) {
    if (v.kind() == t.kind) {
        return true;
    }
    return fail(Result::KindMismatch, path,
                std::string("expected ") + kindName(t.kind) + ", the value is " +
                    kindName(v.kind()));
}

// Fails once depth_ reaches limits_.maxDepth. Each successful call must be matched by a --depth_
// after the nested encoding.
bool BerEncoder::enter(const PathNode *path) {
    if (depth_ >= limits_.maxDepth) {
        return fail(Result::TooDeep, path,
                    "values nested deeper than " + std::to_string(limits_.maxDepth));
    }
    ++depth_;
    return true;
}

bool BerEncoder::encodeType(int type, const Value &v, const Tag *implicitTag,
                            const PathNode *path) {
    const TypeDef &t = module_.type(type);
    if (t.kind == Kind::Choice) {
        // A CHOICE adds no TLV of its own.
        return encodeTypeAt(type, v, implicitTag, path);
    }
    // Every type that writes its own TLV is encoded inside the depth check.
    if (!enter(path)) {
        return false;
    }
    bool ok = encodeTypeAt(type, v, implicitTag, path);
    --depth_;
    return ok;
}

bool BerEncoder::encodeTypeAt(int type, const Value &v, const Tag *implicitTag,
                              const PathNode *path) {
    const TypeDef &t = module_.type(type);
    switch (t.kind) {
    case Kind::Undefined:
        return fail(Result::UndefinedType, path,
                    "type " + t.name + " has no layout in this module");
    case Kind::Choice: {
        if (!expectKind(t, v, path)) {
            return false;
        }
        // The single alternative's slot picks the component definition used to encode it.
        const Value *chosen = v.chosen();
        if (chosen == nullptr) {
            return fail(Result::KindMismatch, path, "a CHOICE value holds one alternative");
        }
        int alternative = chosen->slot();
        if (alternative < 0 || static_cast<std::size_t>(alternative) >= t.components.size()) {
            return fail(Result::UnexpectedElement, path,
                        t.name + " has no alternative number " + std::to_string(alternative));
        }
        const ComponentDef &c = t.components[static_cast<std::size_t>(alternative)];
        PathNode here{path, c.name.c_str(), 0};
        return encodeComponent(c, *chosen, &here);
    }
    case Kind::Open: {
        if (!expectKind(t, v, path)) {
            return false;
        }
        // The value's own encoding goes in byte for byte; it must be one complete TLV.
        std::string why;
        // The bytes are checked with the decoder's structural scan under the same limits, so a
        // partial TLV or more than one TLV is refused rather than copied into the output.
        BerDecoder scanner(module_, limits_, v.bytes(), why);
        if (v.bytes().empty() || scanner.scanOne("") != Result::Ok) {
            return fail(Result::MalformedEncoding, path,
                        v.bytes().empty() ? "open type without an encoding"
                                          : "open type is not one BER value: " + why);
        }
        put(v.bytes().data(), v.bytes().size());
        return true;
    }
    default:
        break;
    }
    // Contents come first. The header is then sized by what was written, using the implicit tag if
    // one was passed and otherwise the kind's universal tag.
    std::size_t mark = written();
    bool constructed = false;
    if (!encodeContents(t, v, constructed, path)) {
        return false;
    }
    Tag tag = implicitTag != nullptr ? *implicitTag
                                     : Tag{TagClass::Universal, detail::universalTag(t.kind)};
    putHeader(tag, constructed, written() - mark);
    return true;
}

// Children must carry strictly ascending, in-range slots, which is the order decodeSequence and
// decodeSet produce. Components are then walked from the last, taking children from the back, so
// they come out in definition order; a component with no child must not be mandatory. With three
// components and children at slots 0 and 2, slot 2 is written, component 1 is skipped if not
// mandatory, then slot 0 is written.
bool BerEncoder::encodeComponents(const TypeDef &t, const Value &v, const PathNode *path) {
    const std::vector<Value> &children = v.children();
    std::size_t n = t.components.size();
    for (std::size_t k = 0; k < children.size(); ++k) {
        int slot = children[k].slot();
        if (slot < 0 || static_cast<std::size_t>(slot) >= n) {
            return fail(Result::KindMismatch, path,
                        t.name + " has no component number " + std::to_string(slot));
        }
        if (k > 0 && slot <= children[k - 1].slot()) {
            return fail(Result::KindMismatch, path, "components out of order or repeated");
        }
    }
    std::size_t k = children.size();
    for (std::size_t i = n; i-- > 0;) {
        const ComponentDef &c = t.components[i];
        PathNode here{path, c.name.c_str(), 0};
        if (k > 0 && static_cast<std::size_t>(children[k - 1].slot()) == i) {
            if (!encodeComponent(c, children[k - 1], &here)) {
                return false;
            }
            --k;
        } else if (c.presence == Presence::Mandatory) {
            return fail(Result::MissingComponent, &here, "mandatory component is absent");
        }
    }
    return true;
}

bool BerEncoder::encodeContents(const TypeDef &t, const Value &v, bool &constructed,
                                const PathNode *path) {
    if (!expectKind(t, v, path)) {
        return false;
    }
    std::string why;
    switch (t.kind) {
    case Kind::Boolean:
        put(v.asBoolean() ? 0xFF : 0x00);
        return true;
    case Kind::Integer:
    case Kind::Enumerated: {
        std::int64_t value = v.asInteger();
        if (!detail::checkValue(t, value, why)) {
            return fail(Result::ConstraintViolated, path, why);
        }
        // Shortest two's complement, written from the last octet.
        while (true) {
            // The loop stops once the remaining high bits are only the sign extension of the octet
            // just written. 128: writes 80, rest is 0 but the top bit is set, so it also writes
            // 00, giving 00 80. -129: writes 7F with rest -1 but the top bit clear, then FF with
            // rest -1, giving FF 7F.
            auto octet = static_cast<unsigned char>(value & 0xFF);
            put(octet);
            std::int64_t rest = value >> 8;
            if ((rest == 0 && (octet & 0x80) == 0) || (rest == -1 && (octet & 0x80) != 0)) {
                return true;
            }
            value = rest;
        }
    }
    case Kind::Real: {
        std::string contents;
        detail::encodeRealContents(v.asReal(), contents);
        put(contents.data(), contents.size());
        return true;
    }
    case Kind::Null:
        return true;
    case Kind::ObjectIdentifier: {
        if (!isValidObjectIdentifier(v.bytes())) {
            return fail(Result::ConstraintViolated, path, "not a valid OBJECT IDENTIFIER");
        }
        put(v.bytes().data(), v.bytes().size());
        return true;
    }
    case Kind::OctetString:
    case Kind::VisibleString:
    case Kind::PrintableString:
    case Kind::TeletexString:
    case Kind::GeneralizedTime:
        // Strings are written as one primitive encoding, never in segments.
        if (!detail::checkSize(t, v.bytes().size(), why) ||
            !detail::checkCharacters(t.kind, v.bytes(), why)) {
            return fail(Result::ConstraintViolated, path, why);
        }
        put(v.bytes().data(), v.bytes().size());
        return true;
    case Kind::Sequence:
    case Kind::Set:
        constructed = true;
        return encodeComponents(t, v, path);
    case Kind::SequenceOf:
    case Kind::SetOf: {
        constructed = true;
        const std::vector<Value> &elements = v.children();
        if (!detail::checkSize(t, elements.size(), why)) {
            return fail(Result::ConstraintViolated, path, why);
        }
        // Elements are written from the last so that, read forward, they keep their order.
        for (std::size_t i = elements.size(); i-- > 0;) {
            PathNode here{path, nullptr, i};
            if (!encodeType(t.element, elements[i], nullptr, &here)) {
                return false;
            }
        }
        return true;
    }
    default:
        return fail(Result::UndefinedType, path, "type " + t.name + " cannot be encoded");
    }
}

Result BerCodec::encodeType(int type, const Value &value, std::string &out,
                            std::string &errorText) const {
    // errorText is cleared first. Only numbers from 1 to typeCount() - 1 name a type.
    errorText.clear();
    if (type <= 0 || type >= module_.typeCount()) {
        out.clear();
        errorText = "no type number " + std::to_string(type) + " in the module";
        return Result::UnknownPdu;
    }
    BerEncoder encoder(module_, limits_, errorText);
    return encoder.encode(type, module_.type(type).name.c_str(), value, out);
}

Result BerCodec::decodeType(int type, std::string_view in, Value &out,
                            std::string &errorText) const {
    errorText.clear();
    if (type <= 0 || type >= module_.typeCount()) {
        out = Value();
        errorText = "no type number " + std::to_string(type) + " in the module";
        return Result::UnknownPdu;
    }
    BerDecoder decoder(module_, limits_, in, errorText);
    return decoder.decode(type, module_.type(type).name.c_str(), out);
}

Result BerCodec::encode(int pdu, const Value &value, std::string &out,
                        std::string &errorText) const {
    // A PDU number must name a PDU in the module; it is then encoded as that type number, and
    // encodeType checks the type range again.
    if (module_.pdu(pdu) == nullptr) {
        out.clear();
        errorText = "no PDU number " + std::to_string(pdu) + " in the module";
        return Result::UnknownPdu;
    }
    return encodeType(pdu, value, out, errorText);
}

Result BerCodec::decode(int &pdu, std::string_view in, Value &out, std::string &errorText) const {
    // Decodes as the PDU's type number after checking that the number names a PDU.
    if (module_.pdu(pdu) == nullptr) {
        out = Value();
        errorText = "no PDU number " + std::to_string(pdu) + " in the module";
        return Result::UnknownPdu;
    }
    return decodeType(pdu, in, out, errorText);
}

} // namespace qv::asn1
