#pragma once

#include "platform/asn1/Module.h"
#include "platform/asn1/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::asn1 {

// Result codes of the BER runtime; 0 is success. The numbers are stable: callers log them.
enum class Result : int {
    Ok = 0,
    UnknownPdu = 1,         // the number is not a PDU of the module
    UndefinedType = 2,      // the PDU, or a type inside the value, has no layout in the module
    KindMismatch = 3,       // encode: a value node does not have the kind its type needs
    ConstraintViolated = 4, // SIZE, value range, ENUMERATED value, alphabet, time syntax
    MissingComponent = 5,   // a mandatory component is absent
    UnexpectedElement = 6,  // a tag the type does not expect here (wrong outer tag, unknown
                            // CHOICE alternative, extra or repeated component)
    Truncated = 7,          // the input ends inside a value
    LengthPastEnd = 8,      // a length runs past what is left of the input or enclosing value
    MalformedEncoding = 9,  // not valid BER (tag, length, contents of a BOOLEAN, INTEGER, REAL,
                            // OBJECT IDENTIFIER or open type)
    TooDeep = 10,           // nesting past the bound
    TooLarge = 11,          // input or number of values past the bound
    TrailingData = 12,      // bytes after the value
};

// The name of a result code ("ConstraintViolated", ...).
const char *resultName(Result result);

// Bounds on what the decoder accepts from outside.
struct Limits {
    std::size_t maxInput = 16u << 20; // octets of one encoding
    int maxDepth = 128;               // nested TLVs, explicit tags included
    std::size_t maxValues = 1u << 20; // value nodes of one decoded tree
};

// The longest error text the runtime writes, so that it fits a caller's 512-byte buffer.
inline constexpr std::size_t kMaxErrorText = 511;

// Encodes and decodes the PDUs of one module with the Basic Encoding Rules.
//
// encode() writes definite lengths only, keeps the order of SET OF elements as given, writes
// components in component order, and copies open types byte for byte. decode() accepts any
// valid BER: indefinite lengths, long-form lengths, constructed strings, SET components in any
// order and every REAL form; it checks the module's constraints and the bounds of Limits.
// Both check the value against the module (kinds, mandatory components, CHOICE alternatives,
// SIZE, ranges, ENUMERATED values).
//
// On failure the result is not Ok and `errorText` says where and why ("Locale.language:
// SIZE(0|2) not met by 3 octets (offset 4)"), at most kMaxErrorText characters; the outputs
// are then left empty. The module must outlive the codec. A codec holds no mutable state, so
// one codec may be used by any number of threads at once.
class BerCodec {
  public:
    explicit BerCodec(const Module &module, Limits limits = {})
        : module_(module), limits_(limits) {}

    // Encodes `value` as PDU `pdu` into `out` (replacing its contents).
    Result encode(int pdu, const Value &value, std::string &out, std::string &errorText) const;

    // Decodes `in` as PDU `pdu` into `out` (replacing it). `pdu` passes in the expected PDU
    // number and receives the number of the PDU that was decoded: this runtime decodes only the
    // expected PDU, so on success it is unchanged; a value of another type fails with
    // UnexpectedElement (or another code) instead.
    Result decode(int &pdu, std::string_view in, Value &out, std::string &errorText) const;

    // Encodes or decodes a value of any type of the module by its type index.
    Result encodeType(int type, const Value &value, std::string &out, std::string &errorText) const;
    Result decodeType(int type, std::string_view in, Value &out, std::string &errorText) const;

    const Module &module() const { return module_; }
    const Limits &limits() const { return limits_; }

  private:
    const Module &module_;
    Limits limits_;
};

} // namespace qv::asn1
