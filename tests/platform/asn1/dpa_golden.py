#!/usr/bin/python3
"""Golden BER encodings of the shared types of the DPA module, from an independent encoder.

The module's shared types are written here again in pyasn1 (Debian's python3-pyasn1) and each
case value is encoded with pyasn1's DER encoder. The output, one "name hex" line per case, is
committed as dpa_golden.txt; the C++ tests build the same values with our runtime and compare
both directions. The test suite also runs this script and checks that the committed file is
what it prints.

pyasn1 notes for whoever edits this file:
- Its DER encoder leaves out an OPTIONAL component whose SET OF is empty; a present empty set
  is a different value here, so every case is encoded with omitEmptyOptionals=False.
- Its DER encoder sorts SET OF elements; our encoder keeps the order given. Every DER case is
  therefore also encoded with the BER encoder (definite lengths), and the two must agree, which
  proves that the order given is the canonical one. Cases marked "ber" take the BER encoding
  on purpose (an unsorted SET OF); cases marked "der" differ from BER for another reason (the
  BER encoder writes TRUE as 0x01).
- A float is encoded in decimal; REAL values are given as (mantissa, 2, exponent) so that the
  binary form is used.
- Recursive types cannot be declared directly, so Filter is unrolled three levels deep.
"""

import math
import sys

from pyasn1.codec.ber import encoder as ber
from pyasn1.codec.der import encoder as der
from pyasn1.type import char, namedtype, tag, univ, useful

NT = namedtype.NamedType
OPT = namedtype.OptionalNamedType


def imp(n, t):
    """[n] IMPLICIT t (pyasn1 keeps the constructed bit of t)."""
    return t.subtype(implicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatSimple, n))


def exp(n, t):
    """[n] EXPLICIT t."""
    return t.subtype(explicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, n))


def choice(*alternatives):
    return type("Choice", (univ.Choice,), {"componentType": namedtype.NamedTypes(*alternatives)})()


def sequence(*components):
    return type("Sequence", (univ.Sequence,), {"componentType": namedtype.NamedTypes(*components)})()


def set_(*components):
    return type("Set", (univ.Set,), {"componentType": namedtype.NamedTypes(*components)})()


def set_of(element):
    return univ.SetOf(componentType=element)


def sequence_of(element):
    return univ.SequenceOf(componentType=element)


def string_choice(latin1):
    return choice(
        NT("iso-646-irv", imp(0, char.VisibleString())),
        NT("ccitt-t-61", imp(1, char.TeletexString())),
        NT(latin1, imp(2, univ.OctetString())),
        NT("iso-ucs-2", imp(3, univ.OctetString())),
    )


OID = univ.ObjectIdentifier
AttributeValue = univ.Any
Attribute = sequence(
    NT("attribute-id", imp(0, OID())),
    NT("attribute-values", imp(1, set_of(AttributeValue()))),
)
AttrModification = sequence(
    NT("attribute-id", imp(0, OID())),
    OPT("attribute-values", imp(1, set_of(AttributeValue()))),
    OPT("modify-operator", imp(2, univ.Enumerated())),
)
SimpleName = string_choice("iso-latin1")
Text = string_choice("iso-latin1")
DescriptiveName = string_choice("iso-latin-1")
JobIdentifier = char.PrintableString
NameOrOid = choice(
    NT("global-form", imp(0, OID())),
    NT("local-form", exp(1, SimpleName)),
)
DistinguishedNameString = sequence(
    NT("name", exp(0, Text)),
    OPT("name-syntax", exp(1, NameOrOid)),
)
# iso-9541-font-name belongs to the font reference syntax and is not given here.
FontReference = choice(NT("simple-font-name", exp(0, SimpleName)))
DocumentIdentifier = sequence(
    NT("job-identifier", imp(0, JobIdentifier())),
    OPT("document-number", imp(1, univ.Integer())),
)
ObjectIdentification = choice(
    NT("job-identifier", imp(0, JobIdentifier())),
    NT("document-identifier", imp(1, DocumentIdentifier)),
    NT("object-identifier", imp(2, OID())),
    NT("object-name", imp(3, DistinguishedNameString)),
    NT("font-reference", exp(4, FontReference)),
    NT("name-or-oid", exp(6, NameOrOid)),
)
DocumentDescription = sequence(
    OPT("transfer-method", imp(0, OID())),
    OPT("document-type", imp(2, OID())),
    OPT("document-attributes", imp(3, set_of(Attribute))),
)
FilterItem = choice(
    NT("equality", imp(0, Attribute)),
    NT("substrings", imp(1, sequence(
        NT("attribute-id", imp(0, OID())),
        NT("match-criteria", imp(1, univ.Enumerated())),
        OPT("initial-string", exp(2, univ.Any())),
        OPT("any-string", imp(3, sequence_of(univ.Any()))),
        OPT("final-string", exp(4, univ.Any())),
    ))),
    NT("greater-or-equal", imp(2, Attribute)),
    NT("less-or-equal", imp(3, Attribute)),
    NT("present", imp(4, OID())),
    NT("subset-of", imp(5, Attribute)),
    NT("superset-of", imp(6, Attribute)),
    NT("non-null-set-intersection", imp(7, Attribute)),
)


def make_filter(depth):
    alternatives = [NT("item", exp(0, FilterItem))]
    if depth > 0:
        inner = make_filter(depth - 1)
        alternatives += [
            NT("and", imp(1, set_of(inner))),
            NT("or", imp(2, set_of(inner))),
            NT("not", exp(3, inner)),
        ]
    return choice(*alternatives)


Filter = make_filter(3)
Selector = set_(
    OPT("object-identification", imp(0, sequence_of(ObjectIdentification))),
    OPT("object-filter", exp(1, Filter)),
    OPT("time-limit", imp(2, univ.Integer())),
    OPT("count-limit", imp(3, univ.Integer())),
)
ObjectResult = sequence(
    NT("object-identification", exp(0, ObjectIdentification)),
    NT("attributes", imp(1, set_of(Attribute))),
    NT("object-class", imp(2, OID())),
)
ObjectStatus = sequence(OPT("object-status", imp(0, set_of(Attribute))))
Locale = sequence(
    NT("language", imp(0, univ.OctetString())),
    NT("country", imp(1, univ.OctetString())),
    NT("character-set", imp(2, OID())),
    OPT("modifier", imp(3, univ.OctetString())),
)
PrintCheckpoint = sequence(
    OPT("printer-name", imp(0, DistinguishedNameString)),
    OPT("job-copies-completed", imp(1, univ.Integer())),
    OPT("copies-completed", imp(2, univ.Integer())),
    OPT("pages-completed", imp(3, univ.Integer())),
    OPT("octets-completed", imp(4, univ.Real())),
    NT("context-info", imp(5, univ.OctetString())),
    NT("checkpoint-format", imp(6, OID())),
)
ErrorMessage = sequence(
    NT("data", exp(0, choice(
        NT("iso-646-irv", imp(0, char.VisibleString())),
        NT("ccitt-t-61", imp(1, char.TeletexString())),
        NT("iso-latin-1", imp(2, univ.OctetString())),
        NT("iso-ucs-2", imp(3, univ.OctetString())),
        NT("other-code-set", imp(4, univ.OctetString())),
    ))),
    OPT("locale", imp(1, Locale)),
)
Code = choice(NT("localValue", univ.Integer()), NT("globalValue", OID()))


def build(schema, spec):
    """A value of `schema` from `spec`: a dict for SEQUENCE and SET, a (name, spec) pair for
    CHOICE, a list for SET OF and SEQUENCE OF, and a plain value otherwise."""
    if isinstance(schema, (univ.Sequence, univ.Set, univ.Choice)):
        value = schema.clone()
        value.clear()
        items = [spec] if isinstance(schema, univ.Choice) else spec.items()
        for name, sub in items:
            position = schema.componentType.getPositionByName(name)
            value.setComponentByPosition(
                position, build(schema.componentType.getTypeByPosition(position), sub))
        return value
    if isinstance(schema, (univ.SequenceOf, univ.SetOf)):
        value = schema.clone()
        value.clear()
        for i, sub in enumerate(spec):
            value.setComponentByPosition(i, build(schema.componentType, sub))
        return value
    return schema.clone(spec)


def real(x):
    """A float as the (mantissa, 2, exponent) that pyasn1 encodes in binary form."""
    if x == 0 or math.isinf(x):
        return x
    m, e = math.frexp(x)
    m, e = int(m * 2**53), e - 53
    while m % 2 == 0:
        m, e = m // 2, e + 1
    return (m, 2, e)


def h(text):
    return bytes.fromhex(text)


DPA = (1, 0, 10175)
ATTR_A = DPA + (1, 3, 17)
ATTR_B = DPA + (1, 3, 42)
FORMAT = DPA + (1, 6, 2, 0)
CHARSET = DPA + (1, 5, 132)

attribute_a = {"attribute-id": ATTR_A, "attribute-values": [h("020105"), h("04026162")]}
attribute_b = {"attribute-id": ATTR_B, "attribute-values": [h("0101ff")]}
dn_printer = {"name": ("iso-646-irv", "cn=printer1")}
locale_en = {"language": b"en", "country": b"US", "character-set": CHARSET}
present_a = ("item", ("present", ATTR_A))
equality_b = ("item", ("equality", attribute_b))
less_a = ("item", ("less-or-equal", {"attribute-id": ATTR_A, "attribute-values": [h("020164")]}))

# (name, schema, spec, mode)
CASES = [
    ("asn_boolean_true", univ.Boolean(), True, "der"),
    ("asn_boolean_false", univ.Boolean(), False, "der"),
    ("asn_octet_string", univ.OctetString(), h("00ff10"), "der"),
    ("asn_generalized_time", useful.GeneralizedTime(), "20240131120000Z", "der"),
    ("asn_object_id_large_arcs", OID(), (2, 999, 4294967295), "der"),
    ("attribute_id", OID(), ATTR_A, "der"),
    ("attribute_type", OID(), ATTR_B, "der"),
    ("attribute_value", univ.Any(), h("1a0568656c6c6f"), "der"),
    ("attribute", Attribute, attribute_a, "der"),
    ("attribute_no_values", Attribute, {"attribute-id": ATTR_A, "attribute-values": []}, "der"),
    ("attribute_values_in_given_order", Attribute,
     {"attribute-id": ATTR_A, "attribute-values": [h("04026162"), h("020105")]}, "ber"),
    ("attribute_value_assertion", Attribute, attribute_b, "der"),
    ("attr_modification_full", AttrModification,
     {"attribute-id": ATTR_A, "attribute-values": [h("0101ff")], "modify-operator": 1}, "der"),
    ("attr_modification_id_only", AttrModification, {"attribute-id": ATTR_B}, "der"),
    ("job_attr_modification", AttrModification,
     {"attribute-id": ATTR_B, "modify-operator": 3}, "der"),
    ("asn_attribute_set", set_of(Attribute), [attribute_b, attribute_a], "der"),
    ("common_arguments", set_of(Attribute), [attribute_b], "der"),
    ("asn_any_set", set_of(univ.Any()), [h("020100"), h("0500")], "der"),
    ("asn_attribute_list", set_of(AttrModification),
     [{"attribute-id": ATTR_B}, {"attribute-id": ATTR_A, "modify-operator": 0}], "der"),
    ("simple_name_visible", SimpleName, ("iso-646-irv", "printer1"), "der"),
    ("simple_name_teletex", SimpleName, ("ccitt-t-61", "abc"), "der"),
    ("simple_name_latin1", SimpleName, ("iso-latin1", h("636166e9")), "der"),
    ("simple_name_ucs2", SimpleName, ("iso-ucs-2", h("00410042")), "der"),
    ("simple_name_255", SimpleName, ("iso-646-irv", "n" * 255), "der"),
    ("message_4095", Text, ("iso-646-irv", "m" * 4095), "der"),
    ("text_latin1", Text, ("iso-latin1", h("e9e8")), "der"),
    ("descriptive_name", DescriptiveName, ("iso-latin-1", b"Queue A"), "der"),
    ("job_identifier_255", JobIdentifier(), "J" * 255, "der"),
    ("job_identifier_tilde", JobIdentifier(), "~", "der"),
    ("name_or_oid_global", NameOrOid, ("global-form", ATTR_B), "der"),
    ("name_or_oid_local", NameOrOid, ("local-form", ("iso-646-irv", "lp0")), "der"),
    ("dn_string", DistinguishedNameString, dn_printer, "der"),
    ("dn_string_with_syntax", DistinguishedNameString,
     {"name": ("iso-ucs-2", h("0041")), "name-syntax": ("global-form", ATTR_A)}, "der"),
    ("font_reference", FontReference, ("simple-font-name", ("iso-646-irv", "Courier")), "der"),
    ("object_identification_job", ObjectIdentification, ("job-identifier", "host:42"), "der"),
    ("object_identification_document", ObjectIdentification,
     ("document-identifier", {"job-identifier": "42", "document-number": 3}), "der"),
    ("object_identification_document_alone", ObjectIdentification,
     ("document-identifier", {"job-identifier": "42"}), "der"),
    ("object_identification_oid", ObjectIdentification, ("object-identifier", ATTR_A), "der"),
    ("object_identification_name", ObjectIdentification, ("object-name", dn_printer), "der"),
    ("object_identification_font", ObjectIdentification,
     ("font-reference", ("simple-font-name", ("iso-646-irv", "Courier"))), "der"),
    ("object_identification_name_or_oid", ObjectIdentification,
     ("name-or-oid", ("local-form", ("iso-646-irv", "lp0"))), "der"),
    ("document_identifier", DocumentIdentifier,
     {"job-identifier": "7", "document-number": 2147483647}, "der"),
    ("positive_integer_max", univ.Integer(), 2147483647, "der"),
    ("cardinal_zero", univ.Integer(), 0, "der"),
    ("delta_time", univ.Integer(), 300, "der"),
    ("cardinal64_zero", univ.Real(), 0, "der"),
    ("cardinal64_one_and_half", univ.Real(), real(1.5), "der"),
    ("cardinal64_two_pow_53_less_one", univ.Real(), real(2.0**53 - 1), "der"),
    ("cardinal64_large", univ.Real(), real(1e300), "der"),
    ("cardinal64_smallest", univ.Real(), real(5e-324), "der"),
    ("cardinal64_negative", univ.Real(), real(-0.75), "der"),
    ("cardinal64_infinity", univ.Real(), float("inf"), "der"),
    ("cardinal64_minus_infinity", univ.Real(), float("-inf"), "der"),
    ("document_description", DocumentDescription, {"document-attributes": [attribute_a]}, "der"),
    ("document_description_oids", DocumentDescription,
     {"transfer-method": ATTR_A, "document-type": ATTR_B, "document-attributes": []}, "der"),
    ("continuation_context", univ.OctetString(), h("000102ff"), "der"),
    ("filter_equality", Filter, equality_b, "der"),
    ("filter_substrings", Filter,
     ("item", ("substrings", {"attribute-id": ATTR_A, "match-criteria": 1,
                              "initial-string": h("1a026162"),
                              "any-string": [h("1a0163"), h("1a0164")],
                              "final-string": h("1a0165")})), "der"),
    ("filter_substrings_bare", Filter,
     ("item", ("substrings", {"attribute-id": ATTR_A, "match-criteria": 0})), "der"),
    ("filter_greater_or_equal", Filter,
     ("item", ("greater-or-equal", {"attribute-id": ATTR_A, "attribute-values": [h("020101")]})),
     "der"),
    ("filter_less_or_equal", Filter, less_a, "der"),
    ("filter_present", Filter, present_a, "der"),
    ("filter_subset_of", Filter, ("item", ("subset-of", attribute_b)), "der"),
    ("filter_superset_of", Filter, ("item", ("superset-of", attribute_b)), "der"),
    ("filter_intersection", Filter, ("item", ("non-null-set-intersection", attribute_a)), "der"),
    ("filter_item_present", FilterItem, ("present", ATTR_B), "der"),
    ("filter_nested", Filter,
     ("and", [present_a, ("not", ("or", [equality_b, less_a]))]), "der"),
    ("selector_full", Selector,
     {"object-identification": [("job-identifier", "1"), ("object-identifier", ATTR_B)],
      "object-filter": present_a, "time-limit": 30, "count-limit": 100}, "der"),
    ("selector_empty", Selector, {}, "der"),
    ("list_operator_ordered_jobs", univ.Enumerated(), 2, "der"),
    ("limit_encountered_count", univ.Enumerated(), 1, "der"),
    ("modify_operator_remove", univ.Enumerated(), 2, "der"),
    ("substring_match_approximate", univ.Enumerated(), 3, "der"),
    ("object_result", ObjectResult,
     {"object-identification": ("job-identifier", "42"), "attributes": [attribute_b],
      "object-class": ATTR_B}, "der"),
    ("object_status", ObjectStatus, {"object-status": [attribute_a]}, "der"),
    ("object_status_absent", ObjectStatus, {}, "der"),
    ("object_status_empty", ObjectStatus, {"object-status": []}, "der"),
    ("print_checkpoint_full", PrintCheckpoint,
     {"printer-name": dn_printer, "job-copies-completed": 1, "copies-completed": 2,
      "pages-completed": 300, "octets-completed": real(123456789.0),
      "context-info": h("c0ffee"), "checkpoint-format": FORMAT}, "der"),
    ("print_checkpoint_minimal", PrintCheckpoint,
     {"context-info": b"", "checkpoint-format": FORMAT}, "der"),
    ("print_checkpoint_context_255", PrintCheckpoint,
     {"pages-completed": 0, "context-info": b"\x01" * 255, "checkpoint-format": FORMAT}, "der"),
    ("locale_en_us", Locale, locale_en, "der"),
    ("locale_with_modifier", Locale, dict(locale_en, modifier=b"euro"), "der"),
    ("locale_unknown", Locale, {"language": b"", "country": b"", "character-set": CHARSET},
     "der"),
    ("error_message_visible", ErrorMessage, {"data": ("iso-646-irv", "5010-194 oops")}, "der"),
    ("error_message_teletex_with_locale", ErrorMessage,
     {"data": ("ccitt-t-61", "bad"), "locale": locale_en}, "der"),
    ("error_message_latin1", ErrorMessage, {"data": ("iso-latin-1", h("e9"))}, "der"),
    ("error_message_ucs2", ErrorMessage, {"data": ("iso-ucs-2", h("00e9"))}, "der"),
    ("error_message_other_code_set", ErrorMessage,
     {"data": ("other-code-set", h("8140")), "locale": dict(locale_en, modifier=b"x")}, "der"),
    ("operation_code_local", Code, ("localValue", 5), "der"),
    ("operation_code_global", Code, ("globalValue", ATTR_B), "der"),
]


def main():
    failures = 0
    for name, schema, spec, mode in CASES:
        value = build(schema, spec)
        canonical = der.encode(value, omitEmptyOptionals=False)
        kept = ber.encode(value, defMode=True, omitEmptyOptionals=False)
        if mode == "der" and name not in ("asn_boolean_true",) and canonical != kept:
            print("%s: DER and BER disagree; give the SET OF elements in DER order" % name,
                  file=sys.stderr)
            failures += 1
        print(name, (kept if mode == "ber" else canonical).hex())
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
