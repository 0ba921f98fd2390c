// The handle over the dictionary loaded from the build's workspace: the generated constants,
// lookups by dotted text and by arcs, the ASN.1 and persisted forms, the characteristics and
// the membership and association queries.

#include "oid/Oid.h"
#include "oid/OidConstants.h"
#include "oid/OidProfile.h"
#include "platform/asn1/Value.h"

#include "OidTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Pairs a constant's spelled name with its address, so the checks below reach every generated
// constant without naming each one.
struct Constant {
    const char *name;
    const Oid *oid;
};

// Built once, on the first call, through the QV_OID_CONSTANT macro: each line of the .inc file
// expands to one brace initializer, and #name gives the spelled name. The macro is undefined right
// after the include so it cannot reach later code.
const std::vector<Constant> &allConstants() {
    static const std::vector<Constant> constants = {
#define QV_OID_CONSTANT(name) {#name, &name},
#include "OidConstantList.inc"
#undef QV_OID_CONSTANT
    };
    return constants;
}

// The kind that the family of a constant's name stands for; -1 for the roots, whose kind is
// the database's to give.
int familyKind(const std::string &name) {
    // The prefixes are tried in order, and the first one that starts NAME wins; rfind from
    // position 0 only tests the start. ID_QV_QVE_ names take the value kind, like ID_VAL_. A bare
    // root such as ID_SYN has no trailing underscore, so it matches no prefix and gets -1.
    static const std::pair<const char *, int> families[] = {
        {"ID_QV_QVE_", OID_TYPE_VALUE},    {"ID_ATT_", OID_TYPE_ATTRIBUTE},
        {"ID_VAL_", OID_TYPE_VALUE},       {"ID_SYN_", OID_TYPE_SYNTAX},
        {"ID_OC_", OID_TYPE_OBJECT_CLASS}, {"ID_VC_", OID_TYPE_VALUE_CLASS}};
    for (const auto &[prefix, kind] : families)
        if (name.rfind(prefix, 0) == 0)
            return kind;
    return -1;
}

// The interning table's hash of a run of arcs, as the dictionary documents it.
struct Hash {
    // The start slot: the shifted sum of the arcs, taken modulo 5501.
    std::uint32_t slot;
    // Exclusive-or of every arc. It ignores order, and a pair of equal arcs cancels out.
    std::uint32_t key;
};
// Each arc is added to the running value, which is then shifted left by 8; unsigned arithmetic
// wraps rather than overflowing. For arcs {1, 2}: h = 1<<8 = 256, then (256+2)<<8 = 66048, so slot
// = 66048 % 5501 = 36 and key = 1^2 = 3.
Hash hashOf(const std::vector<std::uint32_t> &arcs) {
    std::uint32_t h = 0;
    std::uint32_t x = 0;
    for (std::uint32_t a : arcs) {
        h = (h + a) << 8;
        x ^= a;
    }
    return {h % 5501, x};
}

// Rebuilds the dotted text from the arcs; an empty list gives an empty string.
std::string join(const std::vector<std::uint32_t> &arcs) {
    std::string out;
    for (std::uint32_t a : arcs)
        out += (out.empty() ? "" : ".") + std::to_string(a);
    return out;
}

// Arcs that the dictionary does not define but that hash exactly like OID's: OID's arcs with a
// pair of equal arcs appended (the pair leaves the exclusive-or unchanged), chosen so that the
// start slot is OID's too.
std::vector<std::uint32_t> hashTwinOf(const Oid &oid) {
    const std::vector<std::uint32_t> &arcs = oid.getArcs();
    const Hash target = hashOf(arcs);
    // Tries y from 1 upward. The pair y,y leaves the key unchanged, so only the slot has to match.
    // A twin that is itself a defined OID is skipped, since it would not test a miss. If no y
    // below ten million fits, the empty list is returned and the caller's ASSERT stops the test.
    for (std::uint32_t y = 1; y < 10000000; ++y) {
        std::vector<std::uint32_t> twin = arcs;
        twin.push_back(y);
        twin.push_back(y);
        const Hash h = hashOf(twin);
        if (h.slot == target.slot && h.key == target.key && !Oid(join(twin).c_str()).isValid())
            return twin;
    }
    return {};
}

// Every constant must be live and must have its own dotted text. Where the family prefix fixes a
// kind, the constant must have that kind; a root only needs some kind. Parsing the text back must
// give the same handle.
TEST(OidConstants, EveryConstantIsDefinedWithItsFamilysKindAndItsOwnText) {
    const std::vector<Constant> &constants = allConstants();
    EXPECT_EQ(constants.size(), 2216U);
    std::map<std::string, std::string> byText;
    for (const Constant &c : constants) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.oid->isValid());
        const std::string text = c.oid->getDottedText().ptr();
        // emplace returns false as its second member when an earlier constant already holds this
        // text; the message then names that text.
        EXPECT_TRUE(byText.emplace(text, c.name).second) << "shares " << text;
        const int kind = familyKind(c.name);
        if (kind >= 0)
            EXPECT_EQ(c.oid->getType(), kind);
        else
            EXPECT_NE(c.oid->getType(), OID_TYPE_NONE);
        EXPECT_EQ(Oid(text.c_str()), *c.oid);
    }
}

TEST(OidConstants, TextsThatTheSystemSinglesOut) {
    const std::pair<const Oid *, const char *> cases[] = {
        {&ID_ATT_ACCEPT_JOBS, "1.0.18.0.4.2.3.2.27"},
        {&ID_ATT_GENERIC_DUMMY, "1.3.18.0.4.3.3.0.1"},
        {&ID_VAL_GENERIC_DUMMY, "1.3.18.0.4.3.6.2.1"},
        {&ID_VAL_TRUE, "1.3.18.0.4.3.6.999.6"},
        {&ID_OC_QUEUE, "1.2.840.113554.1.1.3.51"},
        {&ID_QV_QVE_FILE_PULL_DOCUMENT_DELETED, "1.3.18.0.4.1.6.3.18"},
    };
    for (const auto &[oid, text] : cases)
        EXPECT_STREQ(oid->getDottedText().ptr(), text);
}

// The first check compares data pointers, so parsing reaches the very node the constant refers to.
// Each unknown text is malformed or undefined: a missing or extra arc, an empty arc, a trailing
// blank, a sign, or an arc above the 32-bit range (4294967297 is 2^32 + 1). Every one of them
// gives the unknown handle, not a nearby node.
TEST(OidLookup, DottedTextsFindTheirNodeAndNothingElse) {
    EXPECT_EQ(Oid("1.0.10175.1.3.1.1").getOidData(), ID_ATT_JOB_NAME.getOidData());
    // Leading zeros do not change an arc.
    EXPECT_EQ(Oid("1.0.10175.1.3.01.1"), ID_ATT_JOB_NAME);
    const char *unknown[] = {"",
                             "1.0.10175.1.3.1.99",
                             "1.0.10175.1.3.1.1.0",
                             "1.0.10175.1.3.1.9999",
                             "1..2",
                             "1.2.",
                             ".1.2",
                             "1.2.x",
                             "1.0.10175.1.3.1.1 ",
                             "-1.0.10175",
                             "1.0.10175.1.3.1.4294967297"};
    for (const char *text : unknown) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Oid(text).isValid());
        EXPECT_EQ(Oid(text), UNKNOWN);
    }

    // The status starts as a failure, so the success that follows shows the constructor overwrote
    // it. The second lookup reports the undefined text through the same status.
    StatusCode status(DPA_E_QVE_SYS_ERR);
    const bOid found(status, "1.0.10175.1.3.1.1");
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(found, ID_ATT_JOB_NAME);
    const bOid missing(status, "1.0.10175.1.3.1.99");
    EXPECT_EQ(status, DPA_E_ISO_SEL_UNK_IDE);
    EXPECT_FALSE(missing.isValid());
}

// hashTwinOf gives arcs with the same slot and key as a defined OID, so a lookup that compared
// only the hash would return that OID. Parsing and fromAsn1 must both still answer unknown.
// received starts as the defined OID, so the unknown result shows it was reset.
TEST(OidLookup, AnOidWhoseArcsHashLikeADefinedOneStaysUnknown) {
    for (const Oid *defined : {&ID_ATT_JOB_NAME, &ID_VAL_TRUE, &ID_OC_QUEUE}) {
        const std::vector<std::uint32_t> twin = hashTwinOf(*defined);
        ASSERT_FALSE(twin.empty());
        SCOPED_TRACE(join(twin));

        EXPECT_EQ(Oid(join(twin).c_str()), UNKNOWN);

        Oid received(*defined);
        StatusCode status;
        received.fromAsn1(status, asn1::Value::objectIdentifier(twin.data(), twin.size()));
        EXPECT_EQ(received, UNKNOWN);
        EXPECT_EQ(status, DPA_E_ISO_SEL_UNK_IDE);
    }
}

// A default handle is the generic dummy attribute, a live node, while a null data pointer gives
// the unknown handle. The outputs of getCharacteristics start at other values, so the none results
// show that the unknown handle wrote them, with the generic dummy value as its syntax, and the
// call still succeeds.
TEST(OidLookup, DefaultAndUnknownHandles) {
    EXPECT_EQ(Oid(), ID_ATT_GENERIC_DUMMY);
    EXPECT_NE(Oid().getOidData(), nullptr);
    EXPECT_EQ(Oid(static_cast<OidData_t *>(nullptr)), UNKNOWN);

    Oid syntax;
    oid_type_t type = OID_TYPE_ATTRIBUTE;
    oid_cardinality_t cardinality = OID_MULTI_VALUED;
    EXPECT_TRUE(UNKNOWN.getCharacteristics(syntax, type, cardinality).isSuccess());
    EXPECT_EQ(syntax, ID_VAL_GENERIC_DUMMY);
    EXPECT_EQ(type, OID_TYPE_NONE);
    EXPECT_EQ(cardinality, OID_CARDINALITY_NONE);
    EXPECT_EQ(UNKNOWN.getSupported(), UNKNOWN);
    EXPECT_EQ(UNKNOWN.getVCRepresented(), UNKNOWN);
}

// toAsn1 gives an object identifier carrying the handle's arcs, and fromAsn1 on that value finds
// the same handle again. The status starts as a failure so that its success can be seen.
TEST(OidAsn1, DefinedOidsTravelBothWays) {
    for (const Oid *oid : {&ID_ATT_JOB_NAME, &ID_OC_QUEUE, &ID_ATT_ACCEPT_JOBS}) {
        asn1::Value value;
        StatusCode status(DPA_E_QVE_SYS_ERR);
        oid->toAsn1(status, value);
        EXPECT_TRUE(status.isSuccess());
        EXPECT_EQ(value.kind(), asn1::Kind::ObjectIdentifier);
        EXPECT_EQ(value.arcs(), oid->getArcs());

        Oid back;
        EXPECT_TRUE(back.fromAsn1(value).isSuccess());
        EXPECT_EQ(back, *oid);
    }
}

// Whatever the cause, the handle becomes unknown and the status carries one alternate message
// whose single insert is the received dotted text. The arc 4294967295, the largest 32-bit value,
// still prints in full. The integer and the last contents have no dotted text, so their insert is
// empty.
TEST(OidAsn1, AnUnknownOidReceivedIsRefusedWithItsDottedText) {
    struct Case {
        asn1::Value value;
        std::string insert;
    };
    const Case cases[] = {
        {asn1::Value::objectIdentifier({1, 2, 840, 99}), "1.2.840.99"},
        {asn1::Value::objectIdentifier({2, 999, 4294967295U}), "2.999.4294967295"},
        {asn1::Value::integer(5), ""},
        {asn1::Value::objectIdentifierFromContents(std::string("\x2a\x86", 2)), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insert);
        Oid oid(ID_ATT_JOB_NAME);
        StatusCode status;
        oid.fromAsn1(status, c.value);
        EXPECT_EQ(oid, UNKNOWN);
        EXPECT_EQ(status, DPA_E_ISO_SEL_UNK_IDE);
        ASSERT_NE(status.getAlternateMsgList(), nullptr);
        EXPECT_EQ(status.getAlternateMsgNumber(), 194UL);
        EXPECT_EQ(status.getAlternateMsgList()->front().getInserts(),
                  std::vector<std::string>{c.insert});
    }
}

// The value starts as an integer so the change of kind can be seen. The unknown handle writes an
// object identifier with no content bytes and still reports success.
TEST(OidAsn1, TheUnknownOidGivesAnIdentifierTheEncoderRefuses) {
    asn1::Value value = asn1::Value::integer(1);
    EXPECT_TRUE(UNKNOWN.toAsn1(value).isSuccess());
    EXPECT_EQ(value.kind(), asn1::Kind::ObjectIdentifier);
    EXPECT_TRUE(value.bytes().empty());
}

// outstd writes the dotted text followed by one blank for each handle, and writes the unknown
// handle as Invalid Oid. instd skips leading blanks, reads one text and its closing blank, and
// leaves the stream at the next word.
TEST(OidPersistedForm, WritesTheDottedTextAndReadsItBack) {
    std::ostringstream out;
    EXPECT_TRUE(ID_ATT_JOB_NAME.outstd(out, 0, nullptr, nullptr).isSuccess());
    EXPECT_TRUE(UNKNOWN.outstd(out, 0, nullptr, nullptr).isSuccess());
    EXPECT_EQ(out.str(), "1.0.10175.1.3.1.1 Invalid Oid ");

    std::istringstream in("  1.0.10175.1.3.1.1 1.3.18.0.4.3.6.999.6 rest");
    Oid a;
    Oid b;
    EXPECT_TRUE(a.instd(in, 0, nullptr, nullptr).isSuccess());
    EXPECT_TRUE(b.instd(in, 0, nullptr, nullptr).isSuccess());
    EXPECT_EQ(a, ID_ATT_JOB_NAME);
    EXPECT_EQ(b, ID_VAL_TRUE);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");
}

// Every case fails with the system error. An undefined text, a text without its closing blank, or
// the unknown handle's own printed form turns the handle unknown; empty or blank input leaves it
// as it was. So the printed form of UNKNOWN does not read back.
TEST(OidPersistedForm, RefusesUnknownTextsAndFailedStreams) {
    struct Case {
        const char *text;
        bool keepsHandle;
    };
    const Case cases[] = {
        {"1.0.10175.1.3.1.99 ", false}, // undefined: the handle becomes unknown
        {"Invalid Oid ", false},
        {"", true}, // nothing to read
        {"   ", true},
        {"1.0.10175.1.3.1.1", false}, // the blank after the text is missing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        Oid oid(ID_VAL_TRUE);
        EXPECT_EQ(oid.instd(in, 0, nullptr, nullptr), DPA_E_QVE_SYS_ERR);
        if (c.keepsHandle) {
            EXPECT_EQ(oid, ID_VAL_TRUE);
        }
    }

    // A text longer than 255 characters is cut there, so it names no OID.
    std::istringstream in(std::string(300, '1') + " ");
    // A fresh handle is the generic dummy, so UNKNOWN below shows that the cut text was looked up
    // and missed.
    Oid oid;
    EXPECT_EQ(oid.instd(in, 0, nullptr, nullptr), DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(oid, UNKNOWN);
}

// The outputs start at none so each one is seen to be written. DOCUMENT_FORMAT has both a
// supported and a ready attribute, while COPY_COUNT has no supported attribute and gives the
// unknown handle. The object-class attribute cannot be specified.
TEST(OidCharacteristics, AttributesCarryTheirSyntaxCardinalityAndRelatedAttributes) {
    Oid syntax;
    oid_type_t type = OID_TYPE_NONE;
    oid_cardinality_t cardinality = OID_CARDINALITY_NONE;
    ID_ATT_DOCUMENT_FORMAT.getCharacteristics(syntax, type, cardinality);
    EXPECT_EQ(syntax, ID_SYN_DOC_FORMAT);
    EXPECT_EQ(type, OID_TYPE_ATTRIBUTE);
    EXPECT_TRUE(isSingleValued(cardinality));
    EXPECT_EQ(ID_ATT_DOCUMENT_FORMAT.getSupported(), ID_ATT_DOCUMENT_FORMATS_SUPPORTED);
    EXPECT_EQ(ID_ATT_DOCUMENT_FORMAT.getReady(), ID_ATT_DOCUMENT_FORMATS_READY);
    EXPECT_TRUE(ID_ATT_DOCUMENT_FORMAT.isSpecifyable());
    EXPECT_FALSE(ID_ATT_OBJECT_CLASS.isSpecifyable());
    EXPECT_TRUE(ID_ATT_DOCUMENT_FORMAT.isValidObjectClass(ID_OC_DOCUMENT));
    EXPECT_FALSE(ID_ATT_DOCUMENT_FORMAT.isValidObjectClass(ID_OC_SERVER));
    EXPECT_EQ(ID_ATT_COPY_COUNT.getSupported(), UNKNOWN);

    ID_ATT_EVENT_IDENTIFIERS.getCharacteristics(syntax, type, cardinality);
    EXPECT_EQ(syntax, ID_SYN_OBJECT_IDENTIFIER);
    EXPECT_FALSE(isSingleValued(cardinality));
}

TEST(OidMembership, ValueClassesNestAndValuesStandForTheirClass) {
    const Oid &value = ID_VAL_EVENT_DOCUMENT_ABORTED_BY_SERVER; // in EVENT_ABORTED
    EXPECT_TRUE(value.isMemberOfValueClass(ID_VC_EVENT_ABORTED));
    EXPECT_TRUE(value.isMemberOfValueClass(ID_VC_EVENT_CLASS));          // through EVENT_ABORTED
    EXPECT_TRUE(value.isMemberOfValueClass(ID_VAL_EVENT_CLASS_ABORTED)); // stands for it
    EXPECT_FALSE(value.isMemberOfValueClass(ID_VC_PLEX));
    EXPECT_FALSE(value.isMemberOfValueClass(UNKNOWN));
    EXPECT_FALSE(value.isMemberOfValueClass(ID_ATT_PLEX));
    EXPECT_FALSE(ID_VC_PLEX.isMemberOfValueClass(ID_VC_PLEX)); // a class has no classes

    // getVCRepresented gives the class that a value stands for, and gives unknown for an ordinary
    // value such as duplex.
    EXPECT_EQ(ID_VAL_EVENT_CLASS_ABORTED.getVCRepresented(), ID_VC_EVENT_ABORTED);
    EXPECT_EQ(ID_VAL_PLEX_DUPLEX.getVCRepresented(), UNKNOWN);
}

TEST(OidMembership, ValuesOfAnAttribute) {
    EXPECT_TRUE(ID_VAL_PLEX_DUPLEX.isValidMemberOfAttribute(ID_ATT_PLEX));
    EXPECT_TRUE(ID_VAL_GENERIC_NONE.isValidMemberOfAttribute(ID_ATT_PLEX)); // GENERIC
    EXPECT_FALSE(ID_VAL_TRUE.isValidMemberOfAttribute(ID_ATT_PLEX));
    // An attribute without value classes takes every value; a value without classes is no
    // value of an attribute that has some.
    EXPECT_TRUE(ID_VAL_TRUE.isValidMemberOfAttribute(ID_ATT_JOB_NAME));
    EXPECT_FALSE(ID_VC_PLEX.isValidMemberOfAttribute(ID_ATT_PLEX));
    // Only an attribute has values.
    EXPECT_FALSE(ID_VAL_PLEX_DUPLEX.isValidMemberOfAttribute(ID_VC_PLEX));
    // The bOid version, reached by qualifying the call, answers true for the value-class argument
    // that Oid's version refuses.
    EXPECT_TRUE(ID_VAL_PLEX_DUPLEX.bOid::isValidMemberOfAttribute(ID_VC_PLEX));
}

TEST(OidAssociations, ValueListsByKind) {
    SimpleList<Oid> out;
    // getValueList returns 1 and fills OUT when the handle has values, and 0 otherwise. The
    // attribute's values come back in the order shown.
    EXPECT_EQ(ID_ATT_PLEX.getValueList(out), 1);
    EXPECT_EQ(dotted(out), (std::vector<std::string>{"1.0.10175.1.6.101", "1.0.10175.1.6.2"}));

    SimpleList<Oid> plexes;
    EXPECT_EQ(ID_VC_PLEX.getValueList(plexes), 1);
    EXPECT_EQ(plexes.getNumElems(), 3);
    EXPECT_NE(plexes.find(&ID_VAL_PLEX_TUMBLE, SimpleTemplateBase<Oid>::item_equal_func), nullptr);

    // Nested: EVENT_CLASS holds the values of the classes within it; a value that stands for
    // a class lists that class's values.
    SimpleList<Oid> events;
    EXPECT_EQ(ID_VC_EVENT_CLASS.getValueList(events), 1);
    EXPECT_NE(events.find(&ID_VAL_EVENT_DOCUMENT_ABORTED_BY_SERVER,
                          SimpleTemplateBase<Oid>::item_equal_func),
              nullptr);
    SimpleList<Oid> aborted;
    SimpleList<Oid> direct;
    // A value that stands for a class lists exactly that class's direct members, the same list
    // getVCAssociatedOids gives for the class. That list is shorter than the nested list of
    // EVENT_CLASS.
    EXPECT_EQ(ID_VAL_EVENT_CLASS_ABORTED.getValueList(aborted), 1);
    EXPECT_EQ(ID_VC_EVENT_ABORTED.getVCAssociatedOids(direct), 1);
    EXPECT_EQ(dotted(aborted), dotted(direct));
    EXPECT_LT(direct.getNumElems(), events.getNumElems());

    SimpleList<Oid> none;
    // Calls that do not apply to a handle's kind, or to the unknown handle, return 0.
    EXPECT_EQ(ID_ATT_JOB_NAME.getValueList(none), 0);
    EXPECT_EQ(ID_OC_JOB.getValueList(none), 0);
    EXPECT_EQ(UNKNOWN.getVCAssociatedOids(none), 0);
    EXPECT_EQ(ID_ATT_PLEX.getVCAssociatedOids(none), 0);
    // Only the values that name EVENT_CLASS themselves.
    SimpleList<Oid> named;
    EXPECT_EQ(ID_VC_EVENT_CLASS.getVCAssociatedOids(named), 1);
    EXPECT_NE(named.find(&ID_VAL_EVENT_CLASS_ABORTED, SimpleTemplateBase<Oid>::item_equal_func),
              nullptr);
    EXPECT_EQ(named.find(&ID_VAL_EVENT_DOCUMENT_ABORTED_BY_SERVER,
                         SimpleTemplateBase<Oid>::item_equal_func),
              nullptr);
}

TEST(OidAssociations, ObjectClassesAndTheirAttributes) {
    SimpleList<Oid> classes;
    // 21 object classes are loaded, the same number the profile reports below. getOCAssociatedOids
    // filters attributes by object class: JOB has job-name but not copy-count.
    EXPECT_EQ(Oid::getOCOids(classes), 1);
    EXPECT_EQ(classes.getNumElems(), 21);

    SimpleList<Oid> attributes;
    EXPECT_EQ(Oid::getOCAssociatedOids(attributes, &ID_OC_JOB, nullptr), 1);
    std::set<std::string> ofJob;
    for (const std::string &text : dotted(attributes))
        ofJob.insert(text);
    EXPECT_EQ(ofJob.count(ID_ATT_JOB_NAME.getDottedText().ptr()), 1U);
    EXPECT_EQ(ofJob.count(ID_ATT_COPY_COUNT.getDottedText().ptr()), 0U);

    // The enumeration lists the same attributes (none of them has extensions).
    StatusCode status;
    // findStart gives a live handle for an object class. findNext yields each attribute and then
    // the unknown handle with success, and keeps giving unknown after that; findEnd releases the
    // handle.
    void *handle = ID_OC_JOB.findStart(status);
    ASSERT_NE(handle, nullptr);
    std::set<std::string> enumerated;
    for (Oid a = ID_OC_JOB.findNext(status, handle); a.isValid();
         a = ID_OC_JOB.findNext(status, handle))
        enumerated.insert(a.getDottedText().ptr());
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(ID_OC_JOB.findNext(status, handle), UNKNOWN);
    ID_OC_JOB.findEnd(handle);
    EXPECT_EQ(enumerated, ofJob);

    SimpleList<Oid> none;
    // With no class, or with an attribute in place of a class, nothing is found.
    EXPECT_EQ(Oid::getOCAssociatedOids(none, nullptr, nullptr), 0);
    EXPECT_EQ(Oid::getOCAssociatedOids(none, &ID_ATT_JOB_NAME, nullptr), 0);
}

// findStart on an attribute returns null with an internal error. After findEnd the handle is no
// longer live: findNext reports an internal error and returns unknown.
TEST(OidAssociations, EnumerationHandlesThatAreNotLive) {
    StatusCode status;
    EXPECT_EQ(ID_ATT_JOB_NAME.findStart(status), nullptr);
    EXPECT_EQ(status, DPA_E_QVE_INTERNAL_ERROR);

    void *handle = ID_OC_LOG.findStart(status);
    EXPECT_TRUE(status.isSuccess());
    ID_OC_LOG.findEnd(handle);
    EXPECT_EQ(ID_OC_LOG.findNext(status, handle), UNKNOWN);
    EXPECT_EQ(status, DPA_E_QVE_INTERNAL_ERROR);
    ID_OC_LOG.findEnd(handle); // no longer live: nothing happens
}

TEST(OidProfile, EveryLoadedNodeIsInTheListOfItsKind) {
    // OidProfile counts the loaded nodes of each kind, and no node has kind none. isValid takes
    // raw node pointers and refuses both the unknown sentinel and null.
    OidProfile profile;
    EXPECT_EQ(profile.count(OID_TYPE_NONE), 0);
    EXPECT_EQ(profile.count(OID_TYPE_OBJECT_CLASS), 21);
    EXPECT_EQ(profile.count(OID_TYPE_SYNTAX), 91); // 90 syntaxes and the root ID_SYN
    for (const Oid *oid : {&ID_ATT_JOB_NAME, &ID_VAL_TRUE, &ID_VC_PLEX, &ID_OC_LOG})
        EXPECT_EQ(profile.isValid(oid->getOidData()), 1);
    EXPECT_EQ(profile.isValid(&INVALID_OIDDATA), 0);
    EXPECT_EQ(profile.isValid(nullptr), 0);

    SimpleList<FoundItem> found;
    // Association queries on the wrong kind return 0 and leave FOUND empty, while a null class
    // gives one item for every attribute.
    EXPECT_EQ(profile.getVCAssociatedOids(found, ID_ATT_PLEX.getOidData()), 0);
    EXPECT_EQ(profile.getOCAssociatedOids(found, ID_VC_PLEX.getOidData()), 0);
    EXPECT_EQ(found.getNumElems(), 0);
    EXPECT_EQ(profile.getOCAssociatedOids(found, nullptr), 1);
    EXPECT_EQ(found.getNumElems(), profile.count(OID_TYPE_ATTRIBUTE));
}

TEST(OidLoading, ConstantsLoadedTheDictionaryOnce) {
    // Every constant and the library's own initialiser counted one call; none failed.
    EXPECT_GE(OidInitialize::count(), static_cast<long long>(allConstants().size()));
    // A scoped OidInitialize adds one to the count and takes it back on leaving scope, and the
    // dictionary is still usable afterwards.
    const long long before = OidInitialize::count();
    {
        OidInitialize again;
        EXPECT_EQ(OidInitialize::count(), before + 1);
    }
    EXPECT_EQ(OidInitialize::count(), before);
    EXPECT_TRUE(ID_ATT_JOB_NAME.isValid());
}

} // namespace
} // namespace qv::test
