// The types of the DPA module that the operations share. Each definition is written as the
// ASN.1 it stands for; all tags are context-specific. A component written tagged(n) carries the
// bare [n] of the module, which on a CHOICE or an open type is explicit.
//
// Layouts this table settles where the module leaves a choice open:
// - JobIdentifier keeps SIZE(1..255); an empty identifier is never encoded. Its characters are
//   checked against the visible ASCII characters and the space, so that the "~" that a pause-job
//   result sends when it holds no job identifier travels between servers of this system.
// - Locale: language and country are two octets, or none for the locale that names no known
//   locale; the modifier holds up to 64 octets (the locale value sends the text after "@", at
//   most 64 characters).
// - AsnGeneralizedTime is a GeneralizedTime.

#include "platform/asn1/DpaModuleTables.h"

namespace qv::asn1 {

using namespace notation;

namespace {

// The four string alternatives of SimpleName, Message, Text and DescriptiveName.
TypeExpr stringChoice(std::int64_t maximum, const char *latin1Name) {
    // Alternatives [0] to [3] are implicit, so each is told apart on the wire by its context tag
    // alone. All four share SIZE(0..maximum). Only the third alternative's name is passed in,
    // because DescriptiveName spells it differently from the other three types.
    return choice({
        {"iso-646-irv", implicit(0), visibleString(size(0, maximum))},
        {"ccitt-t-61", implicit(1), teletexString(size(0, maximum))},
        {latin1Name, implicit(2), octetString(size(0, maximum))},
        {"iso-ucs-2", implicit(3), octetString(size(0, maximum))},
    });
}

// Operation and error codes: CHOICE { localValue INTEGER, globalValue OBJECT IDENTIFIER }.
TypeExpr codeType() {
    // Both alternatives are untagged, so they are told apart by their universal tags as
    // universalTag gives them: 2 for INTEGER and 6 for OBJECT IDENTIFIER.
    return choice({
        {"localValue", untagged, integer()},
        {"globalValue", untagged, objectIdentifier()},
    });
}

// AttrModification and JobAttrModification.
TypeExpr attrModification() {
    // attribute-values may be left out entirely. modify-operator is DEFAULT, so an absent one
    // stands for its default ModifyOperator value.
    return sequence({
        {"attribute-id", implicit(0), ref("AttributeId")},
        {"attribute-values", implicit(1), setOf(ref("AttributeValue")), OPTIONAL},
        {"modify-operator", implicit(2), ref("ModifyOperator"), DEFAULT},
    });
}

// Attribute and AttributeValueAssertion.
TypeExpr attribute() {
    // Unlike attrModification, both components are required here. attribute-values is a SET OF
    // open types, and each element carries the BER encoding of one value in the attribute's
    // syntax.
    return sequence({
        {"attribute-id", implicit(0), ref("AttributeId")},
        {"attribute-values", implicit(1), setOf(ref("AttributeValue"))},
    });
}

} // namespace

// A ref names a type by its string and may point to a definition further down, as
// ObjectIdentification does with DocumentIdentifier and DocumentIdentifier does with
// PositiveInteger.
void defineDpaSharedTypes(ModuleBuilder &m) {
    // --- Basic types ---------------------------------------------------------------------
    m.define("AsnBoolean", boolean());
    // These aliases give plain universal types a module name, so other definitions can ref them.
    m.define("AsnOctetString", octetString());
    m.define("AsnGeneralizedTime", generalizedTime());
    m.define("AsnObjectID", objectIdentifier());
    // AttributeType and AttributeId are both bare OBJECT IDENTIFIERs, so they encode identically.
    m.define("AttributeType", objectIdentifier());
    m.define("AttributeId", objectIdentifier());
    // AttributeValue: the BER encoding of one value of the attribute's syntax.
    m.define("AttributeValue", openType());

    // --- Attributes and attribute sets -----------------------------------------------------
    m.define("Attribute", attribute());
    // AttributeValueAssertion reuses the Attribute layout, so FilterItem's comparisons carry an
    // attribute id together with a set of values.
    m.define("AttributeValueAssertion", attribute());
    // AsnAttributeSet and CommonArguments have the same SET OF Attribute shape. AsnAnySet holds
    // open types directly, with no attribute id around each one.
    m.define("AsnAttributeSet", setOf(ref("Attribute")));
    m.define("CommonArguments", setOf(ref("Attribute")));
    m.define("AsnAnySet", setOf(openType()));
    m.define("AttrModification", attrModification());
    m.define("JobAttrModification", attrModification());
    // The four enumerators are numbered 0 to 3 with no gaps.
    m.define("ModifyOperator", enumerated({
                                   {"replace", 0},
                                   {"add-values", 1},
                                   {"remove-values", 2},
                                   {"set-to-default", 3},
                               }));
    // Each element is a full AttrModification, carrying its own attribute id, optional value set
    // and operator.
    m.define("AsnAttributeList", setOf(ref("AttrModification")));

    // --- Names and texts -----------------------------------------------------------------
    m.define("SimpleName", stringChoice(255, "iso-latin1"));
    m.define("Message", stringChoice(4095, "iso-latin1"));
    m.define("Text", stringChoice(4095, "iso-latin1"));
    m.define("DescriptiveName", stringChoice(255, "iso-latin-1"));
    // checkCharacters lets the characters 0x20..0x7E through here, and SIZE(1..255) refuses an
    // empty identifier with "SIZE(1..255) not met by 0 octets".
    m.define("JobIdentifier", printableString(size(1, 255)));
    // global-form replaces the OBJECT IDENTIFIER tag with [0]. local-form is tagged(1) on
    // SimpleName, a CHOICE, so [1] wraps the chosen string's own tag rather than replacing it.
    m.define("NameOrOid", choice({
                              {"global-form", implicit(0), objectIdentifier()},
                              {"local-form", tagged(1), ref("SimpleName")},
                          }));
    // Both tags are explicit because Text and NameOrOid are CHOICEs, so the chosen alternative's
    // own tag sits inside [0] or [1]. name-syntax may be absent.
    m.define("DistinguishedNameString", sequence({
                                            {"name", tagged(0), ref("Text")},
                                            {"name-syntax", tagged(1), ref("NameOrOid"), OPTIONAL},
                                        }));
    // Global-Name belongs to the font reference syntax.
    m.declare("Global-Name");
    // simple-font-name wraps SimpleName explicitly in [0]. iso-9541-font-name puts an implicit [1]
    // on Global-Name, which is declared above but given no layout.
    m.define("FontReference", choice({
                                  {"simple-font-name", tagged(0), ref("SimpleName")},
                                  {"iso-9541-font-name", implicit(1), ref("Global-Name")},
                              }));

    // --- Object identification -----------------------------------------------------------
    // There is no alternative with tag [5].
    m.define("ObjectIdentification",
             choice({
                 {"job-identifier", implicit(0), ref("JobIdentifier")},
                 {"document-identifier", implicit(1), ref("DocumentIdentifier")},
                 {"object-identifier", implicit(2), objectIdentifier()},
                 {"object-name", implicit(3), ref("DistinguishedNameString")},
                 {"font-reference", tagged(4), ref("FontReference")},
                 {"name-or-oid", tagged(6), ref("NameOrOid")},
             }));
    // job-identifier replaces PrintableString's universal tag with [0] and keeps its SIZE and
    // character checks. document-number is optional; when present it must lie in 1..2147483647.
    m.define("DocumentIdentifier",
             sequence({
                 {"job-identifier", implicit(0), ref("JobIdentifier")},
                 {"document-number", implicit(1), ref("PositiveInteger"), OPTIONAL},
             }));

    // --- Numbers ---------------------------------------------------------------------------
    m.define("PositiveInteger", integer(range(1, 2147483647)));
    m.define("Cardinal", integer(range(0, 2147483647)));
    m.define("DeltaTime", integer(range(0, 2147483647)));
    // Cardinal64 is a REAL, so its count travels as a double and is exact only up to 2^53.
    m.define("Cardinal64", real());

    // --- Documents -------------------------------------------------------------------------
    m.define("DocumentDescription",
             sequence({
                 {"transfer-method", implicit(0), objectIdentifier(), DEFAULT},
                 {"document-content", tagged(1), ref("DocumentContent"), OPTIONAL},
                 {"document-type", implicit(2), objectIdentifier(), DEFAULT},
                 {"document-attributes", implicit(3), setOf(ref("Attribute")), OPTIONAL},
             }));
    // The inner types of DocumentContent belong to the document content syntax.
    m.declare("DOR");
    // included-document is an implicit [0] on undefinedType, a type with no layout.
    // referenced-document is an implicit [1] on the declared DOR.
    m.define("DocumentContent", choice({
                                    {"included-document", implicit(0), undefinedType()},
                                    {"referenced-document", implicit(1), ref("DOR")},
                                }));

    // --- Selection and list results ------------------------------------------------------------
    m.define("ContinuationContext", octetString());
    // Filter refers to itself: and and or are implicit SETs of Filter. item and not are tagged on
    // CHOICEs and so are explicit, which keeps the inner alternative's own tag visible.
    m.define("Filter", choice({
                           {"item", tagged(0), ref("FilterItem")},
                           {"and", implicit(1), setOf(ref("Filter"))},
                           {"or", implicit(2), setOf(ref("Filter"))},
                           {"not", tagged(3), ref("Filter")},
                       }));
    // Each alternative has its own implicit tag from [0] to [7], so equality, greater-or-equal,
    // less-or-equal, subset-of and superset-of share the AttributeValueAssertion layout yet stay
    // distinct. Inside substrings, initial-string and final-string are tagged open types and
    // therefore explicit, while any-string is an implicit SEQUENCE OF open types.
    m.define("FilterItem", choice({
                               {"equality", implicit(0), ref("AttributeValueAssertion")},
                               {"substrings", implicit(1),
                                sequence({
                                    {"attribute-id", implicit(0), ref("AttributeId")},
                                    {"match-criteria", implicit(1), ref("SubstringMatchCriteria")},
                                    {"initial-string", tagged(2), openType(), OPTIONAL},
                                    {"any-string", implicit(3), sequenceOf(openType()), OPTIONAL},
                                    {"final-string", tagged(4), openType(), OPTIONAL},
                                })},
                               {"greater-or-equal", implicit(2), ref("AttributeValueAssertion")},
                               {"less-or-equal", implicit(3), ref("AttributeValueAssertion")},
                               {"present", implicit(4), ref("AttributeId")},
                               {"subset-of", implicit(5), ref("AttributeValueAssertion")},
                               {"superset-of", implicit(6), ref("AttributeValueAssertion")},
                               {"non-null-set-intersection", implicit(7), ref("Attribute")},
                           }));
    // The four match criteria are numbered 0 to 3.
    m.define("SubstringMatchCriteria", enumerated({
                                           {"exact", 0},
                                           {"case-insensitive", 1},
                                           {"same-letter", 2},
                                           {"approximate", 3},
                                       }));
    // As a SET, its components may arrive in any order and are matched by their tags [0] to [3].
    // Every component is optional. object-filter wraps the Filter CHOICE explicitly.
    m.define("Selector", set({
                             {"object-identification", implicit(0),
                              sequenceOf(ref("ObjectIdentification")), OPTIONAL},
                             {"object-filter", tagged(1), ref("Filter"), OPTIONAL},
                             {"time-limit", implicit(2), ref("DeltaTime"), OPTIONAL},
                             {"count-limit", implicit(3), ref("PositiveInteger"), OPTIONAL},
                         }));
    // There is no value 1.
    m.define("ListOperator", enumerated({
                                 {"get-attributes", 0},
                                 {"get-ordered-jobs", 2},
                             }));
    // Numbered 0 to 2, one for each limit that can be reported.
    m.define("LimitEncountered", enumerated({
                                     {"time-limit", 0},
                                     {"count-limit", 1},
                                     {"error-limit", 2},
                                 }));
    // object-identification is tagged(0) on a CHOICE and so is explicit, while attributes and
    // object-class are implicit. Unlike most sequences here, all three components are required.
    m.define("ObjectResult", sequence({
                                 {"object-identification", tagged(0), ref("ObjectIdentification")},
                                 {"attributes", implicit(1), setOf(ref("Attribute"))},
                                 {"object-class", implicit(2), objectIdentifier()},
                             }));
    // The single component is optional, so a status with no attributes encodes as an empty
    // SEQUENCE.
    m.define("ObjectStatus", sequence({
                                 {"object-status", implicit(0), setOf(ref("Attribute")), OPTIONAL},
                             }));

    // --- Checkpoints -----------------------------------------------------------------------
    m.define("PrintCheckpoint",
             sequence({
                 {"printer-name", implicit(0), ref("DistinguishedNameString"), OPTIONAL},
                 {"job-copies-completed", implicit(1), ref("Cardinal"), OPTIONAL},
                 {"copies-completed", implicit(2), ref("Cardinal"), OPTIONAL},
                 {"pages-completed", implicit(3), ref("Cardinal"), OPTIONAL},
                 {"octets-completed", implicit(4), ref("Cardinal64"), OPTIONAL},
                 {"context-info", implicit(5), octetString(size(0, 255))},
                 {"checkpoint-format", implicit(6), objectIdentifier()},
             }));

    // --- Locale and error message texts ----------------------------------------------------
    m.define("Locale", sequence({
                           {"language", implicit(0), octetString({{0, 0}, {2, 2}})},
                           {"country", implicit(1), octetString({{0, 0}, {2, 2}})},
                           {"character-set", implicit(2), objectIdentifier()},
                           {"modifier", implicit(3), octetString(size(0, 64)), OPTIONAL},
                       }));
    // data is an explicit [0] around an inline CHOICE of five string alternatives, one more than
    // stringChoice gives: [4] other-code-set. locale refers to Locale, whose language and country
    // allow only 0 or 2 octets, so a one-octet code fails with "SIZE(0|2) not met by 1 octets".
    m.define("ErrorMessage", sequence({
                                 {"data", tagged(0),
                                  choice({
                                      {"iso-646-irv", implicit(0), visibleString(size(0, 4095))},
                                      {"ccitt-t-61", implicit(1), teletexString(size(0, 4095))},
                                      {"iso-latin-1", implicit(2), octetString(size(0, 4095))},
                                      {"iso-ucs-2", implicit(3), octetString(size(0, 4095))},
                                      {"other-code-set", implicit(4), octetString(size(0, 4095))},
                                  })},
                                 {"locale", implicit(1), ref("Locale"), OPTIONAL},
                             }));

    // --- Operation and error codes (the transport names operations; never encoded) -----------
    for (const char *name : {"Print",
                             "ModifyJob",
                             "CancelJob",
                             "ListObjectAttributes",
                             "PromoteJob",
                             "InterruptJob",
                             "PauseJob",
                             "ResumeJob",
                             "AccessError",
                             "AttributeError",
                             "DocumentAccessError",
                             "PrinterError",
                             "SecurityError",
                             "SelectionError",
                             "ServiceError",
                             "UpdateError",
                             "Clean",
                             "Control",
                             "Create",
                             "Delete",
                             "Disable",
                             "Enable",
                             "Pause",
                             "ResubmitJob",
                             "Resume",
                             "Set",
                             "Shutdown",
                             "SignalServer",
                             "SignalServerList",
                             "ReorderJob"}) {
        // Each listed name gets its own copy of the same CHOICE. The operation and error codes
        // therefore exist as types in the module, even though they are never encoded.
        m.define(name, codeType());
    }
}

} // namespace qv::asn1
