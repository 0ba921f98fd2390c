// The decoder takes every valid BER form, not only the canonical one. The inputs are built by
// hand from X.690 (and were checked with `openssl asn1parse`); each must decode to the same
// value as its canonical encoding.

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

#include "DpaTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace qv::asn1::testing {
namespace {

// Each case pairs a hand-built hex input with the PDU number to decode it as. The expected value
// is a factory, so a fresh value is built and called once per case, only when that case is
// compared.
struct FormCase {
    const char *what;
    int pdu;
    const char *hex;
    std::function<Value()> expected;
};

// Builds a FilterItem substrings choice whose initial-string is an open type holding the given
// octets verbatim. The Filter case compares against "30800201010000" so that it passes only if the
// decoder keeps the inner value's own end-of-contents octets, not a definite-length rewrite of
// them.
Value substringsWithInitial(std::string_view initialHex) {
    Value v = Value::sequence();
    v.add(slot("FilterItem.substrings", "attribute-id"), oid(kAttrA));
    v.add(slot("FilterItem.substrings", "match-criteria"), Value::enumerated(0));
    v.add(slot("FilterItem.substrings", "initial-string"), Value::openType(fromHex(initialHex)));
    return filterItem("substrings", v);
}

TEST(BerDecodeForms, AcceptsEveryValidForm) {
    // Second case, traced: 30 81 14 is a SEQUENCE with a long-form length of 0x14 = 20. 80 81 06
    // plus six octets makes 9, and a1 82 00 07 plus seven octets makes 11, so 9 + 11 = 20. The a1
    // length is padded with a leading zero octet, which the canonical form would never use.
    const FormCase cases[] = {
        {"indefinite lengths on the SEQUENCE and the SET OF", pdu::Attribute,
         "3080 800628cf3f010311 a180 020105 04026162 0000 0000", [] { return attributeA(); }},
        {"long-form lengths, also with a leading zero octet", pdu::Attribute,
         "308114 80810628cf3f010311 a182000702010504026162", [] { return attributeA(); }},
        {"an empty SET OF of indefinite length", pdu::Attribute,
         "3080 800628cf3f010311 a1800000 0000", [] { return attribute(kAttrA, {}); }},
        {"a constructed OCTET STRING with a nested constructed segment", pdu::ContinuationContext,
         "2480 04020001 2404 040202ff 0000",
         [] { return Value::octetString(fromHex("000102ff")); }},
        {"an implicitly tagged constructed VisibleString", pdu::SimpleName,
         "a080 0403707269 04056e74657231 0000", [] { return simpleName("printer1"); }},
        {"a constructed PrintableString of PrintableString segments", pdu::JobIdentifier,
         "3307 13023432 130137", [] { return Value::printableString("427"); }},
        {"SET components in reverse order", pdu::Selector,
         "311f 830164 82011e a10aa008840628cf3f010311 a00b80013182 0628cf3f01032a",
         [] {
             // The hex gives the SET components in tag order [3], [2], [1], [0]. Here they are
             // added by component number 0..3, so equality holds only if the decoder places each
             // component by its tag and not by its position. 0x1e = 30 goes to [2] and 0x64 = 100
             // goes to [3].
             Value ids = Value::sequenceOf();
             ids.append(jobIdentification("1"));
             ids.append(choice("ObjectIdentification", "object-identifier", oid(kAttrB)));
             Value v = Value::set();
             v.add(0, ids);
             v.add(1, presentA());
             v.add(2, Value::integer(30));
             v.add(3, Value::integer(100));
             return v;
         }},
        {"a CHOICE alternative under an explicit tag of indefinite length",
         pdu::DistinguishedNameString, "3080 a080 80026162 0000 0000",
         [] { return dnString("ab"); }},
        {"an explicit tag of indefinite length around a CHOICE", pdu::ObjectIdentification,
         "a680 800628cf3f01032a 0000",
         [] {
             // The a6 80 ... 0000 wrapper is an explicit tag of indefinite length. The decoder
             // must still see through it to the nested NameOrOid alternative.
             return choice("ObjectIdentification", "name-or-oid",
                           choice("NameOrOid", "global-form", oid(kAttrB)));
         }},
        {"an explicitly tagged open type of indefinite length keeps its octets", pdu::Filter,
         "a080 a180 800628cf3f010311 810100 a280 3080020101 0000 0000 0000 0000",
         [] { return substringsWithInitial("30800201010000"); }},
        {"an attribute value of indefinite length keeps its end-of-contents octets", pdu::Attribute,
         "3080 800628cf3f010311 a180 3080020107 0000 0000 0000",
         [] { return attribute(kAttrA, {"30800201070000"}); }},
        {"BOOLEAN TRUE as 0x01", pdu::AsnBoolean, "010101", [] { return Value::boolean(true); }},
        {"BOOLEAN TRUE as 0x7F", pdu::AsnBoolean, "01017f", [] { return Value::boolean(true); }},
        {"an INTEGER with a redundant leading octet", pdu::Cardinal, "02020005",
         [] { return Value::integer(5); }},
    };
    // One codec over dpaModule() serves every case in the table.
    BerCodec codec(dpaModule());
    for (const FormCase &c : cases) {
        int pdu = c.pdu;
        Value decoded;
        std::string error;
        // ASSERT stops the whole test at the first form that fails to decode, so later cases are
        // not reported. The case text prefixes the codec's error.
        ASSERT_EQ(codec.decode(pdu, fromHex(c.hex), decoded, error), Result::Ok)
            << c.what << ": " << error;
        // The decoded value must equal the canonical value exactly. describe() prints the decoded
        // tree to show where they differ.
        EXPECT_EQ(decoded, c.expected()) << c.what << "\n decoded: " << decoded.describe();
    }
}

// hex is the whole encoding, with the 09 tag and the length octet included.
struct RealCase {
    const char *hex;
    double value;
};

TEST(BerDecodeForms, ReadsEveryRealForm) {
    const double inf = std::numeric_limits<double>::infinity();
    // In the binary forms the first contents octet selects the encoding. Bit 8 marks binary, bit 7
    // the sign (0xc0), bits 6-5 the base (0x90, 0xa0), bits 4-3 the scale factor (0x88) and bits
    // 2-1 the exponent length (0x81, 0x82, 0x83). First octets 01/02/03 pick NR1/NR2/NR3, and
    // 0x40/0x41 are the special values.
    const RealCase cases[] = {
        {"0900", 0.0},                   // zero has no contents octets
        {"0903800103", 6.0},             // binary, base 2: 3 * 2^1
        {"0903900103", 24.0},            // base 8: 3 * 8^1
        {"0903a0ff08", 0.5},             // base 16: 8 * 16^-1
        {"0903880003", 12.0},            // scale factor 2: 3 * 2^2
        {"090481000101", 2.0},           // two-octet exponent
        {"09058200000401", 16.0},        // three-octet exponent
        {"0904830105 01", 32.0},         // long-form exponent, one octet
        {"0903c00005", -5.0},            // negative
        {"090680f000010000", 1.0},       // leading zero mantissa octet
        {"090481d00001", 0.0},           // 2^-12288 is below every double
        {"0904 01 203132", 12.0},        // NR1 with a leading space
        {"0904 01 2d3132", -12.0},       // NR1 negative
        {"0905 02 312c3530", 1.5},       // NR2 with a comma
        {"0903 02 2e35", 0.5},           // NR2 with the mark first
        {"0906 03 3135452d31", 1.5},     // NR3 without a mark
        {"0907 03 312e35652b32", 150.0}, // NR3 with a mark and "e+"
        {"0905 03 30452b30", 0.0},       // NR3 zero
        {"090140", inf},                 // PLUS-INFINITY
        {"090141", -inf},                // MINUS-INFINITY
    };
    // Every REAL encoding is decoded under pdu::Cardinal64 and read back through asReal().
    BerCodec codec(dpaModule());
    for (const RealCase &c : cases) {
        int pdu = pdu::Cardinal64;
        Value v;
        std::string error;
        ASSERT_EQ(codec.decode(pdu, fromHex(c.hex), v, error), Result::Ok) << c.hex << error;
        // This is exact double equality, so each form must produce the very same bits as its
        // listed value.
        EXPECT_EQ(v.asReal(), c.value) << c.hex;
    }
    // Kept apart from the table because NaN never compares equal, even to itself. Minus zero
    // compares equal to 0.0, so its sign can only be checked with signbit.
    auto decodeOne = [&](const char *hex) {
        int pdu = pdu::Cardinal64;
        Value v;
        std::string error;
        EXPECT_EQ(codec.decode(pdu, fromHex(hex), v, error), Result::Ok) << hex;
        return v.asReal();
    };
    // In X.690, 0x42 is NOT-A-NUMBER and 0x43 is minus zero.
    EXPECT_TRUE(std::isnan(decodeOne("090142")));
    double minusZero = decodeOne("090143");
    EXPECT_EQ(minusZero, 0.0);
    EXPECT_TRUE(std::signbit(minusZero));
}

// Every double survives encode and decode exactly, the awkward ones included.
TEST(BerDecodeForms, RealsRoundTripExactly) {
    // The 2^53 + 1 literal already rounds to 2^53 at compile time. That checks a value at the edge
    // of the 53-bit mantissa.
    std::vector<double> values = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.1,
        1.0 / 3.0,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::epsilon(),
        std::numeric_limits<double>::infinity(),
        18446744073709551616.0, // 2^64, a byte count past 64 bits
        9007199254740993.0,     // 2^53 + 1 rounds to 2^53
    };
    // The fixed seed 7 gives the same 2000 bit patterns on every run, so a failure can be
    // reproduced.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = random();
        double d = 0;
        // memcpy turns raw random bits into a double, which reaches every exponent and many
        // subnormals. Patterns that are infinite or NaN are then dropped by the isfinite check.
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) {
            values.push_back(d);
        }
    }
    BerCodec codec(dpaModule());
    for (double d : values) {
        std::string out;
        std::string error;
        // Each value is encoded and then decoded under the same PDU. The hex is printed on failure
        // so the exact octets can be inspected.
        ASSERT_EQ(codec.encode(pdu::Cardinal64, Value::real(d), out, error), Result::Ok);
        int pdu = pdu::Cardinal64;
        Value back;
        ASSERT_EQ(codec.decode(pdu, out, back, error), Result::Ok) << toHex(out) << error;
        EXPECT_EQ(back, Value::real(d)) << d << " " << toHex(out);
    }
}

} // namespace
} // namespace qv::asn1::testing
