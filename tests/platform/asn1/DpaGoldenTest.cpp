// Encodings of the DPA module's shared types against golden bytes from an independent encoder
// (pyasn1's DER encoder, see dpa_golden.py), in both directions.

#include "DpaTestValues.h"
#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace qv::asn1::testing {
namespace {

// Reads whitespace-separated name and hex pairs from dpa_golden.txt in the directory given by
// QV_ASN1_TEST_DATA. If the file cannot be opened, the map stays empty, which the coverage test
// reports. If a name appears twice, the later bytes replace the earlier ones.
std::map<std::string, std::string> loadGolden() {
    std::map<std::string, std::string> golden;
    std::ifstream in(QV_ASN1_TEST_DATA "/dpa_golden.txt");
    std::string name;
    std::string hex;
    // The loop stops at the first read that fails, so a name with no hex after it ends loading at
    // that point.
    while (in >> name >> hex) {
        golden[name] = fromHex(hex);
    }
    return golden;
}

// One golden entry. name keys the bytes in dpa_golden.txt, and pdu is the module PDU number used
// for both encoding and decoding. build makes a new expected Value each time it is called; the
// tests call it once to encode or compare and again for the failure message.
struct GoldenCase {
    const char *name;
    int pdu;
    std::function<Value()> build;
};

// Builds a SEQUENCE from raw component indexes instead of names. The indexes are the ones slot()
// would return, so a case built with seq depends on the module's component order.
Value seq(std::initializer_list<std::pair<int, Value>> components) {
    Value v = Value::sequence();
    for (const auto &[s, c] : components) {
        v.add(s, c);
    }
    return v;
}

// With full false, only attribute-id and match-criteria 0 are set. With full true, match-criteria
// is 1 and the initial, any and final strings are added as pre-encoded open-type bytes; any-string
// is a SEQUENCE OF two elements.
Value substrings(bool full) {
    Value v = Value::sequence();
    v.add(slot("FilterItem.substrings", "attribute-id"), oid(kAttrA));
    v.add(slot("FilterItem.substrings", "match-criteria"), Value::enumerated(full ? 1 : 0));
    if (full) {
        v.add(slot("FilterItem.substrings", "initial-string"),
              Value::openType(fromHex("1a026162")));
        Value any = Value::sequenceOf();
        any.append(Value::openType(fromHex("1a0163")));
        any.append(Value::openType(fromHex("1a0164")));
        v.add(slot("FilterItem.substrings", "any-string"), any);
        v.add(slot("FilterItem.substrings", "final-string"), Value::openType(fromHex("1a0165")));
    }
    return v;
}

// Puts text into the named alternative of ErrorMessage.data and stores that choice in the data
// component. Callers that need a locale add it to the returned value.
Value errorMessage(const char *alternative, Value text) {
    Value v = Value::sequence();
    v.add(slot("ErrorMessage", "data"), choice("ErrorMessage.data", alternative, std::move(text)));
    return v;
}

// locale is taken by value, so the modifier goes onto a copy and the caller's value is left
// unchanged.
Value withModifier(Value locale, std::string_view modifier) {
    locale.add(slot("Locale", "modifier"), Value::octetString(modifier));
    return locale;
}

// When withNumber is false, number is ignored and document-number is left out, which gives the
// encoding with only the job identifier.
Value documentIdentifier(std::string_view job, std::int64_t number, bool withNumber) {
    Value v = Value::sequence();
    v.add(slot("DocumentIdentifier", "job-identifier"), Value::printableString(job));
    if (withNumber) {
        v.add(slot("DocumentIdentifier", "document-number"), Value::integer(number));
    }
    return v;
}

// Shared by filter_less_or_equal and filter_nested, so both cases build the same item.
Value lessA() { return filterItem("less-or-equal", attribute(kAttrA, {"020164"})); }
Value equalityB() { return filterItem("equality", attributeB()); }

// The function-local static builds the table once, on first call. Every test walks the cases in
// this order. Each name must also be a key in dpa_golden.txt, and every key needs a case, as the
// first test checks.
const std::vector<GoldenCase> &cases() {
    using namespace pdu;
    static const std::vector<GoldenCase> all = {
        {"asn_boolean_true", AsnBoolean, [] { return Value::boolean(true); }},
        {"asn_boolean_false", AsnBoolean, [] { return Value::boolean(false); }},
        {"asn_octet_string", AsnOctetString, [] { return Value::octetString(fromHex("00ff10")); }},
        {"asn_generalized_time", AsnGeneralizedTime,
         [] { return Value::generalizedTime("20240131120000Z"); }},
        {"asn_object_id_large_arcs", AsnObjectID,
         [] {
             // Both arcs need several base-128 bytes. The first subidentifier is 2*40+999 = 1079,
             // which takes two bytes, and 4294967295 has 32 bits, which takes five 7-bit groups.
             return oid({2, 999, 4294967295u});
         }},
        {"attribute_id", AttributeId, [] { return oid(kAttrA); }},
        {"attribute_type", AttributeType, [] { return oid(kAttrB); }},
        {"attribute_value", AttributeValue,
         [] { return Value::openType(fromHex("1a0568656c6c6f")); }},
        {"attribute", Attribute, [] { return attributeA(); }},
        {"attribute_no_values", Attribute, [] { return attribute(kAttrA, {}); }},
        {"attribute_values_in_given_order", Attribute,
         [] {
             // The first value starts with byte 04 and the second with 02, so the expected bytes
             // show whether the encoder keeps this order or sorts the elements.
             return attribute(kAttrA, {"04026162", "020105"});
         }},
        {"attribute_value_assertion", AttributeValueAssertion, [] { return attributeB(); }},
        {"attr_modification_full", AttrModification,
         [] {
             // Raw indexes 0, 1 and 2 fill three AttrModification components;
             // attr_modification_id_only below sets only index 0.
             return seq({{0, oid(kAttrA)}, {1, openValues({"0101ff"})}, {2, Value::enumerated(1)}});
         }},
        {"attr_modification_id_only", AttrModification,
         [] {
             return seq({{0, oid(kAttrB)}});
         }},
        {"job_attr_modification", JobAttrModification,
         [] {
             // Index 1 is skipped, so the encoding has a gap between the two components that are
             // present.
             return seq({{0, oid(kAttrB)}, {2, Value::enumerated(3)}});
         }},
        {"asn_attribute_set", AsnAttributeSet,
         [] {
             // Attribute B comes before A. The order in the golden bytes must match both the
             // encoder's output and the decoded value compared with this build.
             return attributeSet({attributeB(), attributeA()});
         }},
        {"common_arguments", CommonArguments, [] { return attributeSet({attributeB()}); }},
        {"asn_any_set", AsnAnySet,
         [] {
             // Two pre-encoded elements go in as opaque open-type bytes, and they must come back
             // byte for byte.
             return openValues({"020100", "0500"});
         }},
        {"asn_attribute_list", AsnAttributeList,
         [] {
             // Two list entries built by raw index: one with only index 0, and one with indexes 0
             // and 2.
             return attributeSet(
                 {seq({{0, oid(kAttrB)}}), seq({{0, oid(kAttrA)}, {2, Value::enumerated(0)}})});
         }},
        {"simple_name_visible", SimpleName, [] { return simpleName("printer1"); }},
        {"simple_name_teletex", SimpleName,
         [] { return choice("SimpleName", "ccitt-t-61", Value::teletexString("abc")); }},
        {"simple_name_latin1", SimpleName,
         [] {
             // The Latin-1 and UCS-2 alternatives carry raw octets, and those exact bytes must
             // survive in both directions.
             return choice("SimpleName", "iso-latin1", Value::octetString(fromHex("636166e9")));
         }},
        {"simple_name_ucs2", SimpleName,
         [] { return choice("SimpleName", "iso-ucs-2", Value::octetString(fromHex("00410042"))); }},
        {"simple_name_255", SimpleName, [] { return simpleName(std::string(255, 'n')); }},
        {"message_4095", Message,
         [] {
             // 4095 is 0x0fff, so the string's length needs the long form with two length bytes,
             // 82 0f ff. The 255-character cases take the long form with one byte, 81 ff.
             return choice("Message", "iso-646-irv", Value::visibleString(std::string(4095, 'm')));
         }},
        {"text_latin1", Text,
         [] { return choice("Text", "iso-latin1", Value::octetString(fromHex("e9e8"))); }},
        {"descriptive_name", DescriptiveName,
         [] { return choice("DescriptiveName", "iso-latin-1", Value::octetString("Queue A")); }},
        {"job_identifier_255", JobIdentifier,
         [] { return Value::printableString(std::string(255, 'J')); }},
        {"job_identifier_tilde", JobIdentifier, [] { return Value::printableString("~"); }},
        {"name_or_oid_global", NameOrOid,
         [] { return choice("NameOrOid", "global-form", oid(kAttrB)); }},
        {"name_or_oid_local", NameOrOid,
         [] { return choice("NameOrOid", "local-form", simpleName("lp0")); }},
        {"dn_string", DistinguishedNameString, [] { return dnString("cn=printer1"); }},
        {"dn_string_with_syntax", DistinguishedNameString,
         [] {
             // Fills raw indexes 0 and 1 with a Text and a NameOrOid. dnString, by contrast, sets
             // only the name component.
             Value v = Value::sequence();
             v.add(0, choice("Text", "iso-ucs-2", Value::octetString(fromHex("0041"))));
             v.add(1, choice("NameOrOid", "global-form", oid(kAttrA)));
             return v;
         }},
        {"font_reference", FontReference,
         [] { return choice("FontReference", "simple-font-name", simpleName("Courier")); }},
        {"object_identification_job", ObjectIdentification,
         [] { return jobIdentification("host:42"); }},
        {"object_identification_document", ObjectIdentification,
         [] {
             // This case and the next both use the document-identifier alternative. The next one
             // leaves out document-number, so decoding must also work without it.
             return choice("ObjectIdentification", "document-identifier",
                           documentIdentifier("42", 3, true));
         }},
        {"object_identification_document_alone", ObjectIdentification,
         [] {
             return choice("ObjectIdentification", "document-identifier",
                           documentIdentifier("42", 0, false));
         }},
        {"object_identification_oid", ObjectIdentification,
         [] { return choice("ObjectIdentification", "object-identifier", oid(kAttrA)); }},
        {"object_identification_name", ObjectIdentification,
         [] { return choice("ObjectIdentification", "object-name", dnString("cn=printer1")); }},
        {"object_identification_font", ObjectIdentification,
         [] {
             // ModuleTest expects font-reference and name-or-oid to be explicitly tagged. So this
             // case and the next put an inner CHOICE inside an outer tag.
             return choice("ObjectIdentification", "font-reference",
                           choice("FontReference", "simple-font-name", simpleName("Courier")));
         }},
        {"object_identification_name_or_oid", ObjectIdentification,
         [] {
             return choice("ObjectIdentification", "name-or-oid",
                           choice("NameOrOid", "local-form", simpleName("lp0")));
         }},
        {"document_identifier", DocumentIdentifier,
         [] { return documentIdentifier("7", 2147483647, true); }},
        {"positive_integer_max", PositiveInteger, [] { return Value::integer(2147483647); }},
        {"cardinal_zero", Cardinal, [] { return Value::integer(0); }},
        {"delta_time", DeltaTime, [] { return Value::integer(300); }},
        {"cardinal64_zero", Cardinal64, [] { return Value::real(0.0); }},
        {"cardinal64_one_and_half", Cardinal64, [] { return Value::real(1.5); }},
        {"cardinal64_two_pow_53_less_one", Cardinal64,
         [] { return Value::real(9007199254740991.0); }},
        {"cardinal64_large", Cardinal64, [] { return Value::real(1e300); }},
        {"cardinal64_smallest", Cardinal64, [] { return Value::real(5e-324); }},
        {"cardinal64_negative", Cardinal64, [] { return Value::real(-0.75); }},
        {"cardinal64_infinity", Cardinal64, [] { return Value::real(HUGE_VAL); }},
        {"cardinal64_minus_infinity", Cardinal64, [] { return Value::real(-HUGE_VAL); }},
        {"document_description", DocumentDescription,
         [] {
             // Only index 3 is set, holding a one-element attribute set with attribute A.
             return seq({{3, attributeSet({attributeA()})}});
         }},
        {"document_description_oids", DocumentDescription,
         [] {
             // Index 3 holds an empty SET OF. It must decode back as an empty set that is present,
             // not as a component left out.
             return seq({{0, oid(kAttrA)}, {2, oid(kAttrB)}, {3, Value::setOf()}});
         }},
        {"continuation_context", ContinuationContext,
         [] { return Value::octetString(fromHex("000102ff")); }},
        {"filter_equality", Filter, [] { return equalityB(); }},
        {"filter_substrings", Filter, [] { return filterItem("substrings", substrings(true)); }},
        {"filter_substrings_bare", Filter,
         [] { return filterItem("substrings", substrings(false)); }},
        {"filter_greater_or_equal", Filter,
         [] { return filterItem("greater-or-equal", attribute(kAttrA, {"020101"})); }},
        {"filter_less_or_equal", Filter, [] { return lessA(); }},
        {"filter_present", Filter, [] { return presentA(); }},
        {"filter_subset_of", Filter, [] { return filterItem("subset-of", attributeB()); }},
        {"filter_superset_of", Filter, [] { return filterItem("superset-of", attributeB()); }},
        {"filter_intersection", Filter,
         [] { return filterItem("non-null-set-intersection", attributeA()); }},
        {"filter_item_present", FilterItem,
         [] { return choice("FilterItem", "present", oid(kAttrB)); }},
        {"filter_nested", Filter,
         [] {
             // Builds and(present A, not(or(equality B, less-or-equal A))), which nests Filter
             // choices inside SET OF values three levels deep.
             Value orSet = Value::setOf();
             orSet.append(equalityB());
             orSet.append(lessA());
             Value andSet = Value::setOf();
             andSet.append(presentA());
             andSet.append(choice("Filter", "not", choice("Filter", "or", orSet)));
             return choice("Filter", "and", andSet);
         }},
        {"selector_full", Selector,
         [] {
             // Selector is a SET, so the golden bytes fix the order in which the encoder writes
             // these four components.
             Value ids = Value::sequenceOf();
             ids.append(jobIdentification("1"));
             ids.append(choice("ObjectIdentification", "object-identifier", oid(kAttrB)));
             Value v = Value::set();
             v.add(slot("Selector", "object-identification"), ids);
             v.add(slot("Selector", "object-filter"), presentA());
             v.add(slot("Selector", "time-limit"), Value::integer(30));
             v.add(slot("Selector", "count-limit"), Value::integer(100));
             return v;
         }},
        {"selector_empty", Selector, [] { return Value::set(); }},
        {"list_operator_ordered_jobs", ListOperator, [] { return Value::enumerated(2); }},
        {"limit_encountered_count", LimitEncountered, [] { return Value::enumerated(1); }},
        {"modify_operator_remove", ModifyOperator, [] { return Value::enumerated(2); }},
        {"substring_match_approximate", SubstringMatchCriteria,
         [] { return Value::enumerated(3); }},
        {"object_result", ObjectResult,
         [] {
             // An ObjectResult by raw index: a job identification, an attribute set holding B, and
             // an OID.
             return seq({{0, jobIdentification("42")},
                         {1, attributeSet({attributeB()})},
                         {2, oid(kAttrB)}});
         }},
        {"object_status", ObjectStatus,
         [] {
             return seq({{0, attributeSet({attributeA()})}});
         }},
        {"object_status_absent", ObjectStatus, [] { return Value::sequence(); }},
        {"object_status_empty", ObjectStatus,
         [] {
             // Unlike object_status_absent, index 0 is present but empty, so the two cases have
             // different bytes and each decodes back to its own shape.
             return seq({{0, Value::setOf()}});
         }},
        {"print_checkpoint_full", PrintCheckpoint, [] { return printCheckpointFull(); }},
        {"print_checkpoint_minimal", PrintCheckpoint, [] { return printCheckpointMinimal(); }},
        {"print_checkpoint_context_255", PrintCheckpoint,
         [] {
             // Starts from the minimal checkpoint and replaces its empty context-info with 255
             // bytes of 0x01. Adding to a slot that already has a value replaces it, as
             // KeepsComponentsInSlotOrder in ModuleTest shows.
             Value v = printCheckpointMinimal();
             v.add(slot("PrintCheckpoint", "pages-completed"), Value::integer(0));
             v.add(slot("PrintCheckpoint", "context-info"),
                   Value::octetString(std::string(255, '\x01')));
             return v;
         }},
        {"locale_en_us", Locale, [] { return locale("en", "US"); }},
        {"locale_with_modifier", Locale, [] { return withModifier(locale("en", "US"), "euro"); }},
        {"locale_unknown", Locale, [] { return locale("", ""); }},
        {"error_message_visible", ErrorMessage,
         [] { return errorMessage("iso-646-irv", Value::visibleString("5010-194 oops")); }},
        {"error_message_teletex_with_locale", ErrorMessage,
         [] {
             // The optional locale is added after the data choice has been built.
             Value v = errorMessage("ccitt-t-61", Value::teletexString("bad"));
             v.add(slot("ErrorMessage", "locale"), locale("en", "US"));
             return v;
         }},
        {"error_message_latin1", ErrorMessage,
         [] { return errorMessage("iso-latin-1", Value::octetString(fromHex("e9"))); }},
        {"error_message_ucs2", ErrorMessage,
         [] { return errorMessage("iso-ucs-2", Value::octetString(fromHex("00e9"))); }},
        {"error_message_other_code_set", ErrorMessage,
         [] {
             // Combines the other-code-set alternative with a locale that carries a modifier.
             Value v = errorMessage("other-code-set", Value::octetString(fromHex("8140")));
             v.add(slot("ErrorMessage", "locale"), withModifier(locale("en", "US"), "x"));
             return v;
         }},
        {"operation_code_local", Print,
         [] { return choice("Print", "localValue", Value::integer(5)); }},
        {"operation_code_global", Set, [] { return choice("Set", "globalValue", oid(kAttrB)); }},
    };
    return all;
}

class DpaGolden : public ::testing::Test {
  protected:
    // Each test reloads the golden file. golden_[name] in the tests below inserts an empty string
    // for any name with no entry.
    std::map<std::string, std::string> golden_ = loadGolden();
    // One codec over the DPA module table serves both encoding and decoding.
    BerCodec codec_{dpaModule()};
};

// Checks the mapping in both directions, so a case without bytes and bytes without a case are each
// reported by name. An empty map means the file was not read, and the test stops there.
TEST_F(DpaGolden, EveryGoldenEncodingHasACaseAndTheReverse) {
    ASSERT_FALSE(golden_.empty()) << "dpa_golden.txt not found";
    std::set<std::string> names;
    for (const GoldenCase &c : cases()) {
        EXPECT_TRUE(golden_.count(c.name)) << c.name;
        names.insert(c.name);
    }
    for (const auto &[name, bytes] : golden_) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

// ASSERT_EQ ends the whole test at the first case that fails to encode, so later cases are not
// reached. Comparing hex strings makes any difference readable in the output.
TEST_F(DpaGolden, EncodesTheIndependentBytes) {
    for (const GoldenCase &c : cases()) {
        std::string out;
        std::string error;
        ASSERT_EQ(codec_.encode(c.pdu, c.build(), out, error), Result::Ok)
            << c.name << ": " << error;
        EXPECT_EQ(toHex(out), toHex(golden_[c.name])) << c.name;
    }
}

TEST_F(DpaGolden, DecodesTheIndependentBytes) {
    for (const GoldenCase &c : cases()) {
        // pdu is passed as a variable the decoder may change. The check after decoding requires it
        // to still name the case's PDU.
        int pdu = c.pdu;
        Value decoded;
        std::string error;
        ASSERT_EQ(codec_.decode(pdu, golden_[c.name], decoded, error), Result::Ok)
            << c.name << ": " << error;
        EXPECT_EQ(pdu, c.pdu);
        // Compares against a new build of the case and prints both descriptions when they differ.
        EXPECT_EQ(decoded, c.build()) << c.name << "\n decoded: " << decoded.describe()
                                      << "\n expected: " << c.build().describe();
    }
}

// Decoded values keep the tags read from the bytes. The checkpoint has universal 16, the SEQUENCE
// tag, and checkpoint-format, component 6 per ModuleTest, has context tag 6.
TEST_F(DpaGolden, DecodedValuesCarryTheirTags) {
    int pdu = pdu::PrintCheckpoint;
    Value v;
    std::string error;
    ASSERT_EQ(codec_.decode(pdu, golden_["print_checkpoint_full"], v, error), Result::Ok);
    EXPECT_EQ(v.tag(), (Tag{TagClass::Universal, 16}));
    const Value *format = v.component(slot("PrintCheckpoint", "checkpoint-format"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->tag(), (Tag{TagClass::Context, 6}));
    EXPECT_EQ(format->arcs(), kFormat);
    // octets-completed was built in printCheckpointFull as the real 123456789.0 and must come back
    // as exactly that double.
    EXPECT_EQ(v.component(slot("PrintCheckpoint", "octets-completed"))->asReal(), 123456789.0);
}

} // namespace
} // namespace qv::asn1::testing
