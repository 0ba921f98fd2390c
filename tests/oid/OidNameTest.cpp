// OIDs by name: the lookup of a text in the catalogue of a locale, the texts of an OID, and the
// names that message inserts show. The catalogue is the build workspace's en_US catalogue.

#include "common/Message.h"
#include "oid/Oid.h"
#include "oid/OidConstants.h"

#include "OidTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

std::string textOf(const Oid &oid) { return oid.getDottedText().ptr(); }

struct Lookup {
    Oid oid;
    StatusCode status;
    std::vector<std::string> candidates;
};

Lookup lookUp(const char *text, const OidContext &context, const QvLocale &locale = USENG_LOCALE) {
    Lookup result;
    SimpleList<Oid> matches;
    result.status = result.oid.fromString(Str(text), matches, context, locale);
    result.candidates = dotted(matches);
    return result;
}

TEST(OidName, EveryCatalogueNameFindsItsOid) {
    const char *base = std::getenv("QVBASE");
    ASSERT_NE(base, nullptr);
    std::ifstream catalogue(std::string(base) + "/nls/en_US/Qv/zovoid.cat");
    ASSERT_TRUE(catalogue.good());
    std::string line;
    int entries = 0;
    while (std::getline(catalogue, line)) {
        if (line.empty() || line[0] == '!')
            continue;
        std::istringstream fields(line);
        std::string name;
        std::string number;
        fields >> name >> number;
        const Oid expected(number.c_str());
        SCOPED_TRACE(line);
        ASSERT_TRUE(expected.isValid());
        StatusCode status;
        EXPECT_STREQ(expected.getName(status, USENG_LOCALE).ptr(), name.c_str());
        const Lookup found = lookUp(name.c_str(), OidContext(expected.getType()));
        EXPECT_TRUE(found.status.isSuccess());
        EXPECT_EQ(found.oid, expected);
        ++entries;
    }
    EXPECT_EQ(entries, 2216);
}

TEST(OidName, ResolvesAbbreviationsAndReportsAmbiguity) {
    const OidContext attributes(OID_TYPE_ATTRIBUTE);
    struct Case {
        const char *text;
        const Oid *expected; // null: no single OID
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {"job-name", &ID_ATT_JOB_NAME, {}},
        {"JOB-Name", &ID_ATT_JOB_NAME, {}}, // letters in any case
        {"j-nam", &ID_ATT_JOB_NAME, {}},    // every word abbreviated
        {"job-name-x", nullptr, {}},        // more words than any name
        {"no-such-name", nullptr, {}},
        {"", nullptr, {}},
        {"1.0", nullptr, {}}, // a single dot: a name, and no name is one
        // Of job-copies and job-copies-completed, the name of as many words as the text.
        {"job-cop", &ID_ATT_JOB_COPIES, {}},
        // job-comment and job-complexity: neither is exact, both have two words.
        {"job-com", nullptr, {textOf(ID_ATT_JOB_COMMENT), textOf(ID_ATT_JOB_COMPLEXITY)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Lookup found = lookUp(c.text, attributes);
        EXPECT_TRUE(found.status.isSuccess());
        EXPECT_EQ(found.oid, c.expected ? *c.expected : UNKNOWN);
        if (!c.candidates.empty() || c.expected) {
            EXPECT_EQ(found.candidates, c.candidates);
        }
    }
}

TEST(OidName, DottedTextsAreNumbersNotNames) {
    const Lookup found = lookUp("1.0.10175.1.3.1.1", CONTEXT_NULL);
    EXPECT_TRUE(found.status.isSuccess());
    EXPECT_EQ(found.oid, ID_ATT_JOB_NAME);
    const Lookup missing = lookUp("1.0.10175.1.3.1.99", CONTEXT_NULL);
    EXPECT_EQ(missing.status, DPA_E_ISO_SEL_UNK_IDE);
    EXPECT_EQ(missing.oid, UNKNOWN);
    EXPECT_TRUE(missing.candidates.empty());
}

TEST(OidName, TheContextChoosesAmongTheMatches) {
    // "duplex" names a value of the plex class and nothing of the syntax kind.
    EXPECT_EQ(lookUp("duplex", OidContext(OID_TYPE_VALUE, nullptr, &ID_VC_PLEX)).oid,
              ID_VAL_PLEX_DUPLEX);
    EXPECT_EQ(lookUp("duplex", OidContext(OID_TYPE_SYNTAX)).oid, UNKNOWN);

    // A context that no match fits leaves the OID unknown and names no candidate.
    const Lookup none = lookUp("duplex", OidContext(OID_TYPE_VALUE, nullptr, &ID_VC_BOOLEAN));
    EXPECT_TRUE(none.status.isSuccess());
    EXPECT_EQ(none.oid, UNKNOWN);
    EXPECT_TRUE(none.candidates.empty());

    // "cop-c" abbreviates copies-completed and copy-count; only the first is a job attribute.
    EXPECT_EQ(
        lookUp("cop-c", OidContext(OID_TYPE_ATTRIBUTE)).candidates,
        (std::vector<std::string>{textOf(ID_ATT_COPIES_COMPLETED), textOf(ID_ATT_COPY_COUNT)}));
    EXPECT_EQ(lookUp("cop-c", OidContext(OID_TYPE_ATTRIBUTE, &ID_OC_JOB, nullptr)).oid,
              ID_ATT_COPIES_COMPLETED);
}

TEST(OidName, TextsOfAnOid) {
    StatusCode status;
    EXPECT_STREQ(ID_ATT_JOB_NAME.getName(status, USENG_LOCALE).ptr(), "job-name");
    EXPECT_TRUE(status.isSuccess());
    EXPECT_STREQ(ID_ATT_JOB_NAME.getSynonym(status, USENG_LOCALE).ptr(), "job-name");
    EXPECT_STREQ(ID_ATT_JOB_NAME.getDescriptor(status, USENG_LOCALE).ptr(),
                 "no description specified");
    EXPECT_STREQ(ID_VAL_ACTUAL.getName(status, LOCALE_NULL).ptr(), "physical");
    EXPECT_STREQ(UNKNOWN.getName(status, USENG_LOCALE).ptr(), "");

    SimpleList<Str> aliases;
    aliases.insert(Str("stale"));
    ID_ATT_JOB_NAME.getSynonymList(aliases, USENG_LOCALE);
    EXPECT_EQ(aliases.getNumElems(), 0);
}

TEST(OidName, MessageInsertsShowTheOidsName) {
    Message message(37, SC_NULL, nullptr, &ID_ATT_JOB_PRINT_AFTER, &UNKNOWN);
    Str text;
    message.getMsgText(text, &USENG_LOCALE);
    EXPECT_STREQ(text.ptr(), "5010-037 job-print-after must be later than Invalid Oid.");

    Message placeholder(37, SC_NULL, nullptr, nullptr, &ID_VAL_TRUE);
    placeholder.getMsgText(text, &USENG_LOCALE);
    EXPECT_STREQ(text.ptr(), "5010-037 generic-dummy must be later than true.");
}

} // namespace
} // namespace qv::test
