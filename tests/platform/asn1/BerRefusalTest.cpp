// What the runtime refuses: every refusal is a non-zero result with a text that says where and
// why, and leaves nothing behind (the sanitizer build checks for leaks and overruns).

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

#include "DpaTestValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::asn1::testing {
namespace {

// input is raw octets, not hex. textMentions must occur in the error text; an empty string always
// matches, so those cases check only the result code.
struct DecodeRefusal {
    const char *what;
    int pdu;
    std::string input;
    Result expected;
    const char *textMentions;
};

// Concatenates hex text. The nesting case uses it for 200 a380 openers and 200 matching 0000
// closers around one inner filter.
std::string repeat(std::string_view hex, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += hex;
    }
    return out;
}

TEST(BerRefusal, DecodeRefusals) {
    // Length cases, traced: "3005800100" declares 5 octets but only 3 follow. "3003800561626364"
    // has enough input, but the inner length 5 runs past the outer 3. Long-form counts: 13820100
    // declares 256 octets, and 80821000 declares 0x1000 = 4096. 30820107 declares 263 = 4 + 256 +
    // 3 for PrintCheckpoint. 3054 declares 84 = 4 + 4 + 9 + 2 + 65 for Locale.
    const DecodeRefusal cases[] = {
        {"empty input", pdu::Attribute, "", Result::Truncated, "Attribute"},
        {"input ending inside a tag", pdu::Attribute, fromHex("1f"), Result::Truncated, ""},
        {"input ending before a length", pdu::Attribute, fromHex("30"), Result::Truncated, ""},
        {"a length past the end of the input", pdu::Attribute, fromHex("3005800100"),
         Result::LengthPastEnd, "length 5"},
        {"a length past the end of the enclosing value", pdu::Attribute,
         fromHex("3003800561626364"), Result::LengthPastEnd, "Attribute"},
        {"a length of 2^64 - 1", pdu::Attribute, fromHex("3088ffffffffffffffff"),
         Result::LengthPastEnd, ""},
        {"a missing end-of-contents", pdu::Attribute, fromHex("3080800628cf3f010311a100"),
         Result::Truncated, "end-of-contents"},
        {"nesting past the bound", pdu::Filter,
         fromHex(repeat("a380", 200) + "a008840628cf3f010311" + repeat("0000", 200)),
         Result::TooDeep, "nested deeper"},
        {"ObjectIdentification with tag [5]", pdu::ObjectIdentification, fromHex("850131"),
         Result::UnexpectedElement, "[5]"},
        {"ListOperator 1", pdu::ListOperator, fromHex("0a0101"), Result::ConstraintViolated,
         "get-ordered-jobs(2)"},
        {"JobIdentifier of 0 characters", pdu::JobIdentifier, fromHex("1300"),
         Result::ConstraintViolated, "SIZE(1..255)"},
        {"JobIdentifier of 256 characters", pdu::JobIdentifier,
         fromHex("13820100") + std::string(256, 'J'), Result::ConstraintViolated, "256 octets"},
        {"Locale language of 3 octets", pdu::Locale,
         fromHex("3012 800365 6e67 81025553 820728cf3f01058104"), Result::ConstraintViolated,
         "Locale.language: SIZE(0|2)"},
        {"Locale country of 1 octet", pdu::Locale,
         fromHex("3010 8002656e 810155 820728cf3f01058104"), Result::ConstraintViolated,
         "Locale.country"},
        {"Locale modifier of 65 octets", pdu::Locale,
         fromHex("3054 8002656e 81025553 820728cf3f01058104 8341") + std::string(65, 'm'),
         Result::ConstraintViolated, "Locale.modifier"},
        {"a wrong outer tag for the expected PDU", pdu::ObjectStatus, fromHex("3100"),
         Result::UnexpectedElement, "expected SEQUENCE"},
        {"a JobIdentifier where an Attribute is expected", pdu::Attribute, fromHex("13017e"),
         Result::UnexpectedElement, ""},
        {"PositiveInteger 0", pdu::PositiveInteger, fromHex("020100"), Result::ConstraintViolated,
         "(1..2147483647)"},
        {"a negative Cardinal", pdu::Cardinal, fromHex("0201ff"), Result::ConstraintViolated, ""},
        {"an INTEGER beyond 64 bits", pdu::Cardinal, fromHex("0209010000000000000000"),
         Result::ConstraintViolated, "64 bits"},
        {"an INTEGER without contents", pdu::Cardinal, fromHex("0200"), Result::MalformedEncoding,
         ""},
        {"a context-info of 256 octets", pdu::PrintCheckpoint,
         fromHex("30820107 85820100") + std::string(256, 'c') + fromHex("8601 28"),
         Result::ConstraintViolated, "PrintCheckpoint.context-info"},
        {"a Message of 4096 characters", pdu::Message, fromHex("80821000") + std::string(4096, 'm'),
         Result::ConstraintViolated, "4096"},
        {"a primitive encoding of indefinite length", pdu::AsnOctetString, fromHex("04800000"),
         Result::MalformedEncoding, "indefinite"},
        {"the reserved length octet", pdu::AsnOctetString, fromHex("04ff"),
         Result::MalformedEncoding, "0xFF"},
        {"octets after the value", pdu::Cardinal, fromHex("02010500"), Result::TrailingData,
         "1 octets"},
        {"a missing mandatory component", pdu::Attribute, fromHex("3008800628cf3f010311"),
         Result::MissingComponent, "attribute-values"},
        {"a mandatory component skipped", pdu::PrintCheckpoint, fromHex("3009 860728cf3f01060200"),
         Result::MissingComponent, "context-info"},
        {"a SET component given twice", pdu::Selector, fromHex("310682011e82011f"),
         Result::UnexpectedElement, "twice"},
        {"an element the SEQUENCE lacks", pdu::ObjectStatus, fromHex("3003810100"),
         Result::UnexpectedElement, "unexpected [1]"},
        {"an element after the last component", pdu::ObjectStatus, fromHex("3004a000 0500"),
         Result::UnexpectedElement, "after the last component"},
        {"a PDU without layout yet", pdu::PrintArgument, fromHex("3000"), Result::UndefinedType,
         "PrintArgument"},
        {"an alternative whose type has no layout yet", pdu::FontReference, fromHex("8100"),
         Result::UndefinedType, "Global-Name"},
        {"a REAL with the reserved base", pdu::Cardinal64, fromHex("0903b00001"),
         Result::MalformedEncoding, "base"},
        {"a REAL in NR1 with a decimal mark", pdu::Cardinal64, fromHex("090401312e35"),
         Result::MalformedEncoding, "decimal"},
        {"a REAL beyond a double", pdu::Cardinal64, fromHex("090481100001"),
         Result::MalformedEncoding, "range"},
        {"a REAL without mantissa", pdu::Cardinal64, fromHex("09028001"), Result::MalformedEncoding,
         "mantissa"},
        {"a REAL special value of two octets", pdu::Cardinal64, fromHex("09024000"),
         Result::MalformedEncoding, "special"},
        {"an OBJECT IDENTIFIER with a padding octet", pdu::AsnObjectID, fromHex("0603288001"),
         Result::MalformedEncoding, "OBJECT IDENTIFIER"},
        {"an OBJECT IDENTIFIER arc beyond 32 bits", pdu::AsnObjectID, fromHex("06062890808080 00"),
         Result::MalformedEncoding, ""},
        {"an unterminated OBJECT IDENTIFIER", pdu::AsnObjectID, fromHex("06022881"),
         Result::MalformedEncoding, ""},
        {"a BOOLEAN of two octets", pdu::AsnBoolean, fromHex("01020000"), Result::MalformedEncoding,
         "BOOLEAN"},
        {"an INTEGER in a constructed encoding", pdu::Cardinal, fromHex("2203020105"),
         Result::MalformedEncoding, "constructed"},
        {"a low tag number in the long form", pdu::Cardinal, fromHex("1f020105"),
         Result::MalformedEncoding, "long form"},
        {"a tag number with a padding octet", pdu::Cardinal, fromHex("1f801f0105"),
         Result::MalformedEncoding, "tag"},
        {"an explicit tag in a primitive encoding", pdu::NameOrOid, fromHex("8103800161"),
         Result::MalformedEncoding, "explicit"},
        {"two values under one explicit tag", pdu::NameOrOid, fromHex("a10680016180016a"),
         Result::UnexpectedElement, "more than one"},
        {"an empty explicit tag", pdu::NameOrOid, fromHex("a100"), Result::MissingComponent,
         "holds no value"},
        {"a constructed string with an INTEGER segment", pdu::AsnOctetString, fromHex("2403020105"),
         Result::MalformedEncoding, "segment"},
        {"a malformed GeneralizedTime", pdu::AsnGeneralizedTime, fromHex("1803616263"),
         Result::ConstraintViolated, "GeneralizedTime"},
        {"a control character in a PrintableString", pdu::JobIdentifier, fromHex("130109"),
         Result::ConstraintViolated, "0x09"},
        {"an open type of indefinite length without its end", pdu::Attribute,
         fromHex("3080 800628cf3f010311 a180 3080020107"), Result::Truncated, ""},
    };
    // A single codec decodes every refusal, so a refusal must not leave state that breaks the next
    // case.
    BerCodec codec(dpaModule());
    for (const DecodeRefusal &c : cases) {
        int pdu = c.pdu;
        // The output starts as a defined INTEGER, so the final check proves that a refusal resets
        // it to Undefined rather than leaving it untouched.
        Value out = Value::integer(1);
        std::string error;
        Result r = codec.decode(pdu, c.input, out, error);
        EXPECT_EQ(r, c.expected) << c.what << ": " << resultName(r) << " " << error;
        // npos here means the expected word is missing from the text. With "" the find returns 0
        // and always passes.
        EXPECT_NE(error.find(c.textMentions), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(error.empty()) << c.what;
        // Every refusal text, however deep or long its input, stays within kMaxErrorText.
        EXPECT_LE(error.size(), kMaxErrorText);
        EXPECT_EQ(out.kind(), Kind::Undefined) << c.what << ": a refused decode leaves no value";
    }
}

// Both decode and encode must refuse each of 0, -1 and 256 with UnknownPdu and a non-empty text.
TEST(BerRefusal, UnknownPduNumbers) {
    BerCodec codec(dpaModule());
    for (int number : {0, -1, 256}) {
        int pdu = number;
        Value out;
        std::string error;
        std::string bytes;
        EXPECT_EQ(codec.decode(pdu, fromHex("020100"), out, error), Result::UnknownPdu);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(codec.encode(number, Value::integer(0), bytes, error), Result::UnknownPdu);
        EXPECT_FALSE(error.empty());
    }
}

// Every proper prefix of a valid encoding is refused.
TEST(BerRefusal, TruncatedInputIsRefusedAtEveryLength) {
    // One definite-length encoding from the encoder and one hand-written indefinite-length
    // encoding are both cut at every length from 0 to size - 1.
    BerCodec codec(dpaModule());
    std::string full;
    std::string error;
    ASSERT_EQ(codec.encode(pdu::PrintCheckpoint, printCheckpointFull(), full, error), Result::Ok);
    std::string indefinite = fromHex("3080 800628cf3f010311 a180 020105 04026162 0000 0000");
    for (const std::string &encoding : {full, indefinite}) {
        for (std::size_t n = 0; n < encoding.size(); ++n) {
            // The PDU is picked by comparing with full, which assumes the two encodings differ.
            int pdu = encoding == full ? pdu::PrintCheckpoint : pdu::Attribute;
            Value out;
            // A cut inside a declared definite length yields LengthPastEnd. A cut in a tag, a
            // length or a missing end-of-contents yields Truncated, so either result is accepted.
            Result r = codec.decode(pdu, std::string_view(encoding).substr(0, n), out, error);
            EXPECT_TRUE(r == Result::Truncated || r == Result::LengthPastEnd)
                << n << ": " << resultName(r) << " " << error;
        }
    }
}

// The value has 20 open-type values against maxValues = 10. It is encoded with a default-limit
// codec, so only the decoder meets the bound.
TEST(BerRefusal, DecoderBoundsAreConfigurable) {
    Limits limits;
    limits.maxValues = 10;
    BerCodec small(dpaModule(), limits);
    std::string encoding;
    std::string error;
    Value many = Value::sequence();
    many.add(0, oid(kAttrA));
    Value values = Value::setOf();
    for (int i = 0; i < 20; ++i) {
        values.append(Value::openType(fromHex("0500")));
    }
    many.add(1, values);
    // The default-limit codec encodes the value here, so the input exists before the limited codec
    // is tried.
    ASSERT_EQ(BerCodec(dpaModule()).encode(pdu::Attribute, many, encoding, error), Result::Ok);
    int pdu = pdu::Attribute;
    Value out;
    EXPECT_EQ(small.decode(pdu, encoding, out, error), Result::TooLarge) << error;

    // Limits are reset first so that maxValues = 10 no longer applies. The second TooLarge must
    // then come from maxInput = 8, which the encoding exceeds with 20 two-octet values alone.
    limits = Limits();
    limits.maxInput = 8;
    BerCodec tiny(dpaModule(), limits);
    EXPECT_EQ(tiny.decode(pdu, encoding, out, error), Result::TooLarge) << error;
    EXPECT_NE(error.find("exceeds"), std::string::npos);
}

// Mirrors DecodeRefusal, but builds the value to encode through a factory.
struct EncodeRefusal {
    const char *what;
    int pdu;
    std::function<Value()> value;
    Result expected;
    const char *textMentions;
};

// Wraps presentA() in depth Filter "not" choices, from the inside out. The table uses 300 to pass
// the nesting bound.
Value nestedNot(int depth) {
    Value f = presentA();
    for (int i = 0; i < depth; ++i) {
        f = choice("Filter", "not", std::move(f));
    }
    return f;
}

TEST(BerRefusal, EncodeRefusals) {
    const EncodeRefusal cases[] = {
        {"JobIdentifier of 0 characters", pdu::JobIdentifier,
         [] { return Value::printableString(""); }, Result::ConstraintViolated, "SIZE(1..255)"},
        {"JobIdentifier of 256 characters", pdu::JobIdentifier,
         [] { return Value::printableString(std::string(256, 'J')); }, Result::ConstraintViolated,
         "256"},
        {"an empty job identifier inside an identification", pdu::ObjectIdentification,
         [] { return jobIdentification(""); }, Result::ConstraintViolated,
         "ObjectIdentification.job-identifier"},
        {"Locale language of 3 octets", pdu::Locale, [] { return locale("eng", "US"); },
         Result::ConstraintViolated, "Locale.language"},
        {"ListOperator 1", pdu::ListOperator, [] { return Value::enumerated(1); },
         Result::ConstraintViolated, "ListOperator"},
        {"PositiveInteger 0", pdu::PositiveInteger, [] { return Value::integer(0); },
         Result::ConstraintViolated, "(1..2147483647)"},
        {"a SimpleName of 256 characters", pdu::SimpleName,
         [] { return simpleName(std::string(256, 'n')); }, Result::ConstraintViolated,
         "SimpleName.iso-646-irv"},
        {"a missing mandatory component", pdu::PrintCheckpoint,
         [] {
             // Relies on the last child of printCheckpointFull() being checkpoint-format. The
             // error names that very component.
             Value v = printCheckpointFull();
             v.children().pop_back(); // checkpoint-format
             return v;
         },
         Result::MissingComponent, "PrintCheckpoint.checkpoint-format"},
        {"a value of the wrong kind", pdu::Attribute, [] { return Value::set(); },
         Result::KindMismatch, "expected SEQUENCE"},
        {"a component of the wrong kind", pdu::Attribute,
         [] {
             // Adds an INTEGER under component number 0, the attribute-id slot, where an OBJECT
             // IDENTIFIER is expected.
             Value v = attributeA();
             v.add(0, Value::integer(7));
             return v;
         },
         Result::KindMismatch, "Attribute.attribute-id"},
        {"a component number the type lacks", pdu::ObjectStatus,
         [] {
             // ObjectStatus has no component 4, so the kind check names the number itself.
             Value v = Value::sequence();
             v.add(4, Value::setOf());
             return v;
         },
         Result::KindMismatch, "component number 4"},
        {"an alternative number the CHOICE lacks", pdu::ObjectIdentification,
         [] { return Value::choice(6, Value::null()); }, Result::UnexpectedElement,
         "alternative number 6"},
        {"a CHOICE without alternative", pdu::NameOrOid, [] { return Value::choice(0, {}); },
         Result::KindMismatch, ""},
        {"an open type that is not one BER value", pdu::Attribute,
         [] { return attribute(kAttrA, {"020501"}); }, Result::MalformedEncoding,
         "attribute-values[0]"},
        {"an open type of two BER values", pdu::AsnAnySet, [] { return openValues({"05000500"}); },
         Result::MalformedEncoding, "after"},
        {"an empty open type", pdu::AsnAnySet, [] { return openValues({""}); },
         Result::MalformedEncoding, "without an encoding"},
        {"an object identifier of invalid arcs", pdu::AsnObjectID,
         [] {
             // A first arc of 3 is invalid, because OBJECT IDENTIFIER first arcs run only from 0
             // to 2.
             return Value::objectIdentifier({3, 1});
         },
         Result::ConstraintViolated, "OBJECT IDENTIFIER"},
        {"a control character in a job identifier", pdu::JobIdentifier,
         [] { return Value::printableString("a\nb"); }, Result::ConstraintViolated, "0x0A"},
        {"a PDU without layout yet", pdu::PrintArgument, [] { return Value::sequence(); },
         Result::UndefinedType, "PrintArgument"},
        {"an alternative whose type has no layout yet", pdu::FontReference,
         [] { return Value::choice(1, Value::sequence()); }, Result::UndefinedType, "Global-Name"},
        {"a value of no kind", pdu::Cardinal, [] { return Value(); }, Result::KindMismatch,
         "undefined"},
        {"nesting past the bound", pdu::Filter, [] { return nestedNot(300); }, Result::TooDeep,
         "nested deeper"},
    };
    // The output starts non-empty, so the last check proves that a refused encode clears it.
    BerCodec codec(dpaModule());
    for (const EncodeRefusal &c : cases) {
        std::string out = "stale";
        std::string error;
        Result r = codec.encode(c.pdu, c.value(), out, error);
        EXPECT_EQ(r, c.expected) << c.what << ": " << resultName(r) << " " << error;
        EXPECT_NE(error.find(c.textMentions), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what << ": a refused encode leaves no bytes";
    }
}

// The 150 "not" levels exceed the bound of 128. The error's component path then grows long enough
// that it must be shortened.
TEST(BerRefusal, LongErrorTextsAreShortenedInThePath) {
    // A deep path makes a long text; it still fits a 512-byte buffer and keeps its reason.
    Value f = choice("Filter", "item", choice("FilterItem", "present", Value::integer(1)));
    for (int i = 0; i < 150; ++i) {
        f = choice("Filter", "not", std::move(f));
    }
    BerCodec codec(dpaModule());
    std::string out;
    std::string error;
    EXPECT_EQ(codec.encode(pdu::Filter, f, out, error), Result::TooDeep);
    EXPECT_LE(error.size(), kMaxErrorText);
    // rfind with position 0 acts as a starts-with test: the path must keep its head. "..." marks
    // where the path was cut, and the reason must survive at the end.
    EXPECT_EQ(error.rfind("Filter.not.not", 0), 0u) << error;
    EXPECT_NE(error.find("..."), std::string::npos) << error;
    EXPECT_NE(error.find("nested deeper than 128"), std::string::npos) << error;
}

} // namespace
} // namespace qv::asn1::testing
