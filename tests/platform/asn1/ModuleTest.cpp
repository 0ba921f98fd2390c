// The DPA module's table and the checks that the table builder makes on any module.

#include "platform/asn1/Module.h"
#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

#include "DpaTestValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::asn1::testing {
namespace {

using namespace notation;

// The table numbers PDUs 1 to 255. pduName and find must agree on each spot check, and the numbers
// just outside that range, 0 and 256, give nullptr.
TEST(DpaModuleTable, HasTheWholePduTableInNumberOrder) {
    const Module &m = dpaModule();
    ASSERT_EQ(m.pduCount(), 255);
    const std::pair<int, const char *> spotChecks[] = {
        {1, "AsnBoolean"},
        {15, "Attribute"},
        {37, "PrintArgument"},
        {52, "ObjectIdentification"},
        {71, "AccessErrorSequence"},
        {100, "ErrorMessage"},
        {151, "Locale"},
        {153, "JobIdentifier"},
        {162, "PrintCheckpoint"},
        {241, "AttrModification"},
        {245, "ShutdownResult"},
        {250, "SignalServerListArgument"},
        {255, "File"},
    };
    // find turns a name back into its number, the same lookup that slot() in DpaTestValues.h does
    // before calling type().
    for (const auto &[number, name] : spotChecks) {
        EXPECT_STREQ(m.pduName(number), name) << number;
        EXPECT_EQ(m.find(name), number) << name;
    }
    EXPECT_EQ(m.pduName(0), nullptr);
    EXPECT_EQ(m.pduName(256), nullptr);
}

TEST(DpaModuleTable, DefinesTheSharedTypes) {
    const Module &m = dpaModule();
    const int defined[] = {pdu::AsnBoolean,
                           pdu::AsnOctetString,
                           pdu::AsnGeneralizedTime,
                           pdu::AsnAttributeSet,
                           pdu::AsnAttributeList,
                           pdu::AsnAnySet,
                           pdu::AsnObjectID,
                           pdu::AttributeType,
                           pdu::AttributeValue,
                           pdu::AttributeId,
                           pdu::Attribute,
                           pdu::AttributeValueAssertion,
                           pdu::Filter,
                           pdu::SubstringMatchCriteria,
                           pdu::FilterItem,
                           pdu::CommonArguments,
                           pdu::Print,
                           pdu::DocumentDescription,
                           pdu::ModifyJob,
                           pdu::JobAttrModification,
                           pdu::ModifyOperator,
                           pdu::ContinuationContext,
                           pdu::Selector,
                           pdu::ObjectIdentification,
                           pdu::DocumentIdentifier,
                           pdu::ListOperator,
                           pdu::LimitEncountered,
                           pdu::ObjectResult,
                           pdu::ServiceError,
                           pdu::Text,
                           pdu::DescriptiveName,
                           pdu::Message,
                           pdu::ErrorMessage,
                           pdu::SimpleName,
                           pdu::DistinguishedNameString,
                           pdu::DeltaTime,
                           pdu::Cardinal,
                           pdu::PositiveInteger,
                           pdu::Cardinal64,
                           pdu::NameOrOid,
                           pdu::FontReference,
                           pdu::Locale,
                           pdu::JobIdentifier,
                           pdu::PrintCheckpoint,
                           pdu::DocumentContent,
                           pdu::ObjectStatus,
                           pdu::AttrModification,
                           pdu::ReorderJob};
    // pduName supplies the failure message for any listed type that has no definition.
    for (int number : defined) {
        EXPECT_TRUE(m.isDefined(number)) << m.pduName(number);
    }
    // Operation arguments and results, error sequences and most value syntaxes come with their
    // own tables.
    for (int number : {pdu::PrintArgument, pdu::ServiceErrorSequence, pdu::Integer, pdu::File}) {
        EXPECT_FALSE(m.isDefined(number)) << m.pduName(number);
    }
}

TEST(DpaModuleTable, ResolvesTagsAsTheModuleWritesThem) {
    const Module &m = dpaModule();
    const TypeDef &identification = *m.pdu(pdu::ObjectIdentification);
    // Looks up an alternative by name and returns the tagging the table records for it.
    auto tagging = [&](const char *alternative) {
        return identification
            .components[static_cast<std::size_t>(identification.componentIndex(alternative))]
            .tagging;
    };
    // IMPLICIT is kept for the first two alternatives, while the CHOICE-typed ones below must come
    // out explicit.
    EXPECT_EQ(tagging("job-identifier"), Tagging::Implicit);
    EXPECT_EQ(tagging("object-name"), Tagging::Implicit);
    EXPECT_EQ(tagging("font-reference"), Tagging::Explicit); // a bare [4] on a CHOICE
    EXPECT_EQ(tagging("name-or-oid"), Tagging::Explicit);
    // checkpoint-format is component 6, the index whose context tag DpaGoldenTest reads after
    // decoding. An unknown name gives -1.
    EXPECT_EQ(m.componentIndex(pdu::PrintCheckpoint, "checkpoint-format"), 6);
    EXPECT_EQ(m.componentIndex(pdu::PrintCheckpoint, "no-such-component"), -1);
    // Nested component types get dotted names of their own, and slot() in DpaTestValues.h relies
    // on them.
    EXPECT_GE(m.find("FilterItem.substrings"), 0);
    EXPECT_GE(m.find("ErrorMessage.data"), 0);
}

// One invalid table. what labels the case, define feeds its definitions to a new builder, and
// errorMentions is a substring the build error must contain.
struct TableFault {
    const char *what;
    std::function<void(ModuleBuilder &)> define;
    const char *errorMentions;
};

TEST(ModuleBuilder, RefusesTableFaults) {
    const TableFault cases[] = {
        {"a reference to an unknown type",
         [](ModuleBuilder &b) {
             b.define("A", sequence({{"x", implicit(0), ref("Nowhere")}}));
         },
         "unknown type Nowhere"},
        {"a type defined twice",
         [](ModuleBuilder &b) {
             b.define("A", boolean());
             b.define("A", boolean());
         },
         "A: defined twice"},
        {"CHOICE alternatives with one tag",
         [](ModuleBuilder &b) {
             b.define("A", notation::choice(
                               {{"x", implicit(1), boolean()}, {"y", implicit(1), null()}}));
         },
         "x and y cannot be told apart"},
        {"untagged CHOICE alternatives of one universal type",
         [](ModuleBuilder &b) {
             b.define("A",
                      notation::choice({{"x", untagged, integer()}, {"y", untagged, integer()}}));
         },
         "cannot be told apart"},
        {"SET components with one tag",
         [](ModuleBuilder &b) {
             b.define("A", set({{"x", untagged, integer()}, {"y", untagged, integer()}}));
         },
         "cannot be told apart"},
        {"an optional SEQUENCE component like the next one",
         [](ModuleBuilder &b) {
             // x is optional and shares tag [0] with the y after it, so a [0] element could belong
             // to either one.
             b.define("A", sequence({{"x", implicit(0), integer(), OPTIONAL},
                                     {"y", implicit(0), integer()}}));
         },
         "x and y cannot be told apart"},
        {"IMPLICIT on a CHOICE",
         [](ModuleBuilder &b) {
             // B is a CHOICE, and an IMPLICIT tag on a component of type B is refused.
             b.define("A", sequence({{"x", implicit(0), ref("B")}}));
             b.define("B", notation::choice({{"y", implicit(0), null()}}));
         },
         "IMPLICIT on a CHOICE"},
        {"a bare tag on an INTEGER",
         [](ModuleBuilder &b) {
             // A tag with neither IMPLICIT nor EXPLICIT is refused on an INTEGER, whereas the DPA
             // module's bare tag on a CHOICE resolves to explicit.
             b.define("A", sequence({{"x", tagged(0), integer()}}));
         },
         "bare tag"},
        {"an untagged CHOICE that contains itself",
         [](ModuleBuilder &b) {
             // A's only alternative is A itself with no tag, so A would contain itself.
             b.define("A", notation::choice({{"x", untagged, ref("A")}}));
         },
         "contains itself"},
        {"an ENUMERATED value given twice",
         [](ModuleBuilder &b) {
             b.define("A", enumerated({{"x", 1}, {"y", 1}}));
         },
         "given twice"},
        {"a type defined as a bare reference",
         [](ModuleBuilder &b) {
             b.define("A", boolean());
             b.define("B", ref("A"));
         },
         "not as a reference"},
        {"a malformed SIZE", [](ModuleBuilder &b) { b.define("A", octetString(size(5, 1))); },
         "malformed constraint"},
    };
    // The last case, size(5, 1), has its lower bound above its upper bound.
    for (const TableFault &c : cases) {
        // Each case starts from a new builder. build must return no module and an error that
        // contains errorMentions.
        ModuleBuilder builder({"P"});
        c.define(builder);
        std::string error;
        EXPECT_FALSE(builder.build(error).has_value()) << c.what;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModuleBuilder, BuildsAModuleOfItsOwn) {
    // The runtime is not tied to the DPA module: any table drives it.
    ModuleBuilder builder({"Pair"});
    // count is limited to 0..9 and label to 1..4 characters; the values 7 and "ok" lie inside both
    // limits.
    builder.define("Pair", sequence({
                               {"count", implicit(0), integer(range(0, 9))},
                               {"label", implicit(1), visibleString(size(1, 4)), OPTIONAL},
                           }));
    std::string error;
    std::optional<Module> module = builder.build(error);
    ASSERT_TRUE(module.has_value()) << error;
    BerCodec codec(*module);
    Value pair = Value::sequence();
    pair.add(0, Value::integer(7));
    pair.add(1, Value::visibleString("ok"));
    std::string out;
    ASSERT_EQ(codec.encode(1, pair, out, error), Result::Ok) << error;
    // The expected bytes are written here directly, because this module has no golden file.
    EXPECT_EQ(toHex(out), "300780010781026f6b");
    // decode takes the number as a variable it may update, so a local is used.
    int number = 1;
    Value back;
    ASSERT_EQ(codec.decode(number, out, back, error), Result::Ok) << error;
    EXPECT_EQ(back, pair);
}

// add keeps children ordered by slot, whatever the call order. Adding to a slot that is already
// filled replaces its value, so three children remain and slot 1 holds 10. component returns
// nullptr for an empty slot.
TEST(Value, KeepsComponentsInSlotOrder) {
    Value v = Value::sequence();
    v.add(3, Value::integer(3));
    v.add(1, Value::integer(1));
    v.add(2, Value::integer(2));
    v.add(1, Value::integer(10)); // replaces
    ASSERT_EQ(v.children().size(), 3u);
    EXPECT_EQ(v.children()[0].slot(), 1);
    EXPECT_EQ(v.component(1)->asInteger(), 10);
    EXPECT_EQ(v.component(0), nullptr);
    EXPECT_EQ(Value::choice(4, Value::null()).alternative(), 4);
}

TEST(Value, ObjectIdentifierArcs) {
    // The list overload and the pointer-and-count overload both build OIDs, and arcs returns the
    // 32-bit maximum unchanged.
    EXPECT_EQ(Value::objectIdentifier({2, 999, 4294967295u}).arcs(), (Arcs{2, 999, 4294967295u}));
    EXPECT_EQ(Value::objectIdentifier({1, 0, 10175}).bytes(), fromHex("28cf3f"));
    // An empty list, a single arc, a first arc of 3 and a second arc of 40 under arc 1 each give
    // empty bytes, because the first arc must be 0 to 2 and, under 0 or 1, the second must be
    // below 40.
    for (Arcs bad : {Arcs{}, Arcs{1}, Arcs{3, 0}, Arcs{1, 40}}) {
        EXPECT_TRUE(Value::objectIdentifier(bad.data(), bad.size()).bytes().empty());
    }
}

} // namespace
} // namespace qv::asn1::testing
