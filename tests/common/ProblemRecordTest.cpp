// Problem records and the problem information of status codes: the parts that the higher
// libraries register, what a code does without them, how records collect attributes, and the
// problem OIDs of the system's own constant codes.

#include "common/ProblemRecord.h"

#include "common/StatusCode.h"

#include "FakeProblemParts.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// The attribute texts of a code's records, in record order ("-" for a record without one).
std::vector<std::string> attributesOf(const StatusCode &code) {
    // Dereferences the record list, so only codes that have records may be passed.
    std::vector<std::string> out;
    for (const ProblemRecord &record : *code.getProblemRecords())
        out.push_back(record.getAttribute() ? fake(record.getAttribute()).text : "-");
    return out;
}

// Two or more arcs of digits joined by single dots; an arc of several digits may not start with 0,
// and signs, blanks and empty arcs are refused.
TEST(ProblemRecord, DottedIdentifiers) {
    for (const char *good : {"1.2", "0.0", "1.3.18.0.4.1.6.3.10", "2.999.12345678901234567890"})
        EXPECT_TRUE(ProblemRecord::isDottedOid(good)) << good;
    for (const char *bad : {"", "1", "1.", ".1", "1..2", "1.02", "1.2a", "1 .2", "-1.2", "1.2 "})
        EXPECT_FALSE(ProblemRecord::isDottedOid(bad)) << bad;
    // Grows "1.1.1..." while one more ".1" fits, so it ends at MAX_DOTTED_OID_LENGTH or one below
    // and the next arc crosses the limit.
    std::string longest = "1";
    while (longest.size() + 2 <= ProblemRecord::MAX_DOTTED_OID_LENGTH)
        longest += ".1";
    EXPECT_TRUE(ProblemRecord::isDottedOid(longest));
    EXPECT_FALSE(ProblemRecord::isDottedOid(longest + ".1"));
}

TEST(ProblemRecord, EqualityIsTheProblemAlone) {
    // Records compare by their problem number or problem OID alone; a number record never equals
    // an OID record, even for number 0.
    EXPECT_EQ(ProblemRecord(2), ProblemRecord(2));
    EXPECT_NE(ProblemRecord(2), ProblemRecord(3));
    EXPECT_EQ(ProblemRecord::withProblemOid("1.3.18.0.4.1.6.3.2"),
              ProblemRecord::withProblemOid("1.3.18.0.4.1.6.3.2"));
    EXPECT_NE(ProblemRecord::withProblemOid("1.3.18.0.4.1.6.3.2"),
              ProblemRecord::withProblemOid("1.3.18.0.4.1.6.3.20"));
    EXPECT_NE(ProblemRecord(0), ProblemRecord::withProblemOid("1.3.18.0.4.1.6.3.2"));

    // A related OID does not enter equality, and an invalid text is refused without replacing the
    // one already set.
    ProblemRecord related(2);
    EXPECT_TRUE(related.setRelatedOidText(OC_JOB));
    EXPECT_EQ(related, ProblemRecord(2));
    EXPECT_FALSE(related.setRelatedOidText("not.an.oid"));
    EXPECT_EQ(related.getRelatedOid(), OC_JOB);
}

// The system's own problems carry the OIDs that the dictionary gives their constants.
TEST(ProblemRecord, SystemProblemOidsAreThoseOfTheRegistry) {
    // Each registry line gives a constant name and its dotted identifier; lines with fewer than
    // two words are passed over.
    std::ifstream registry(QV_OID_REGISTRY_FILE);
    ASSERT_TRUE(registry) << QV_OID_REGISTRY_FILE;
    std::map<std::string, std::string> dotted;
    for (std::string line; std::getline(registry, line);) {
        std::istringstream words(line);
        std::string constant, identifier;
        if (words >> constant >> identifier)
            dotted[constant] = identifier;
    }
    // The DPA_E_ and DPA_S_ internal error codes share one identifier, while the two file-pull
    // codes map to different ones.
    const struct {
        const StatusCode &code;
        const char *problemOid;
    } cases[] = {
        {DPA_E_QVE_INTERNAL_ERROR, "ID_QV_QVE_INTERNAL_ERROR"},
        {DPA_S_QVE_INTERNAL_ERROR, "ID_QV_QVE_INTERNAL_ERROR"},
        {DPA_S_QVE_OUT_OF_MEMORY, "ID_QV_QVE_OUT_OF_MEMORY"},
        {DPA_E_QVE_SYS_ERR, "ID_QV_QVE_SYS_ERR"},
        {DPA_E_QVE_DCE_ERR, "ID_QV_QVE_DCE_ERROR"},
        {DPA_E_QVE_EMPTY_BINDINGSET, "ID_QV_QVE_EMPTY_BINDINGSET"},
        {DPA_E_QVE_KLY_INV_PRI_NAM, "ID_QV_QVE_KLY_INV_PRI_NAM"},
        {DPA_W_QVE_PAUSEJOB_NO_JOB, "ID_QV_QVE_PAUSEJOB_NO_JOB"},
        {DPA_E_QVE_SERVER_IS_ACTIVE, "ID_QV_QVE_SERVER_IS_ACTIVE"},
        {DPA_E_QVE_FIL_UNK_ATT, "ID_QV_QVE_FIL_UNK_ATT"},
        {DPA_E_QVE_FIL_SYNTAX, "ID_QV_QVE_FIL_SYNTAX"},
        {DPA_E_QVE_POSIX_ASN_MISMATCH, "ID_QV_QVE_POSIX_ASN_MISMATCH"},
        {DPA_E_QVE_NOT_LOGGED_IN, "ID_QV_QVE_NOT_LOGGED_IN"},
        {DPA_E_QVE_SERVER_NOT_UP, "ID_QV_QVE_SERVER_NOT_UP"},
        {DPA_E_QVE_PRI_NOT_SUP_JOB, "ID_QV_QVE_PRI_NOT_SUP_JOB"},
        {DPA_E_QVE_PRI_NOT_REA_JOB, "ID_QV_QVE_PRI_NOT_REA_JOB"},
        {DPA_E_QVE_FILE_PULL_ERROR, "ID_QV_QVE_FILE_PULL_ERROR"},
        {DPA_S_QVE_FILE_PULL_ERROR, "ID_QV_QVE_FILE_PULL_DOCUMENT_DELETED"},
    };
    for (const auto &c : cases) {
        // Only the first record of each constant code is checked.
        const ProblemRecord &record = c.code.getProblemRecords()->front();
        EXPECT_EQ(record.problemKind, ProblemRecord::PROBLEM_OID) << c.problemOid;
        EXPECT_EQ(record.getProblemOid(), dotted[c.problemOid]) << c.problemOid;
    }
}

// ---- Without the higher libraries --------------------------------------------------------------

TEST(ProblemRecordUnregistered, RecordsTakeNoPartsAndCodesStayAsTheyAre) {
    // With no parts registered, every setter of a record returns false and stores nothing, and a
    // code's setProblemInfo calls leave its single record and its logged flag as they were.
    RecordingLog log;
    const FakePart object{"lp1", OC_PRINTER};
    const FakePart type{OC_JOB, ""};

    ProblemRecord record(2);
    EXPECT_FALSE(record.setObjectIdentification(as<ValueObjectIdentification>(object)));
    EXPECT_FALSE(record.setAttribute(as<Attribute>(object)));
    EXPECT_FALSE(record.setRelatedOid(as<Oid>(type)));
    EXPECT_FALSE(record.hasObjectIdentification());
    EXPECT_TRUE(record.getRelatedOid().empty());
    EXPECT_FALSE(record.makeRelatedOid());

    // Made from an OID without parts, the record still has the OID kind but no text.
    const ProblemRecord byOid(as<Oid>(type));
    EXPECT_EQ(byOid.problemKind, ProblemRecord::PROBLEM_OID);
    EXPECT_TRUE(byOid.getProblemOid().empty());

    StatusCode code(DPA_E_ISO_ACC_INS_ACC_RIG);
    code.setIsLogged(1);
    code.setProblemInfo(as<ValueObjectIdentification>(object));
    code.setProblemInfo(as<Attribute>(object));
    code.setProblemInfo(as<Oid>(type));
    code.setProblemInfo(as<Value>(object), as<Oid>(type));
    code.setProblemInfoAttr(as<Oid>(type));
    EXPECT_EQ(code.getProblemRecords()->size(), 1U);
    EXPECT_FALSE(code.getProblemRecords()->front().hasObjectIdentification());
    EXPECT_TRUE(code.isLogged());
    EXPECT_FALSE(code.containsObjectClassInsert(as<Oid>(type)));

    // The free helper reports an internal error, leaves out null and writes the one log record,
    // number 69.
    ValueObjectIdentification *out = nullptr;
    EXPECT_EQ(setProblemInfoObjectIdentification(out, as<Value>(object), as<Oid>(type)),
              DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(log.records.size(), 1U);
    EXPECT_EQ(log.records[0].number, 69UL);
}

// ---- With the higher libraries ----------------------------------------------------------------

using ProblemRecordParts = FakePartsRegistered;

TEST_F(ProblemRecordParts, CopiesOwnTheirPartsAndOutliveTheRegistration) {
    // Builds a record with all three parts, copies it, drops the original and then unregisters the
    // parts; a copy of that copy must still hold the texts and its own separate parts.
    const FakePart object{"lp1", OC_PRINTER};
    const FakePart attr{"job-name=report", ""};
    auto record = std::make_unique<ProblemRecord>(as<Oid>(FakePart{"1.3.18.0.4.1.6.3.2", ""}));
    EXPECT_EQ(record->getProblemOid(), "1.3.18.0.4.1.6.3.2");
    EXPECT_TRUE(record->setObjectIdentification(id(object)));
    EXPECT_TRUE(record->setAttribute(attribute(attr)));
    EXPECT_TRUE(record->setRelatedOid(oid(FakePart{OC_PRINTER, ""})));

    ProblemRecord copy(*record);
    record.reset();
    TearDown(); // copies made from here on use the operations their parts were made with
    const ProblemRecord second = copy;
    EXPECT_EQ(partText(second.getObjectIdentification()), "lp1");
    EXPECT_EQ(partText(second.getAttribute()), "job-name=report");
    EXPECT_EQ(second.getRelatedOid(), OC_PRINTER);
    // Different pointers show the copy made its own attribute rather than sharing one.
    EXPECT_NE(second.getAttribute(), copy.getAttribute());
    // Registration is needed again to build an OID object from the stored related text.
    SetUp();
    const OidObject related = second.makeRelatedOid();
    ASSERT_TRUE(related);
    EXPECT_EQ(fake(related.get()).text, OC_PRINTER);
}

// A code collects one record per offending attribute; the walk stops at the first record that
// is free or holds another attribute.
TEST_F(ProblemRecordParts, AttributesFillRecordsThenAddOne) {
    const FakePart a{"job-name=a", ""}, b{"job-name=b", ""};
    // The code starts with one record and no attribute; setting problem info clears the logged
    // flag, but only when a record actually changes.
    StatusCode code(DPA_E_ISO_ATT_INV_ATT_SYN);
    code.setIsLogged(1);
    code.setProblemInfo(attribute(a));
    EXPECT_EQ(attributesOf(code), (std::vector<std::string>{"job-name=a"}));
    EXPECT_FALSE(code.isLogged());

    code.setIsLogged(1);
    code.setProblemInfo(attribute(a)); // every record already holds it
    EXPECT_EQ(attributesOf(code), (std::vector<std::string>{"job-name=a"}));
    EXPECT_TRUE(code.isLogged());

    code.setProblemInfo(attribute(b));
    EXPECT_EQ(attributesOf(code), (std::vector<std::string>{"job-name=a", "job-name=b"}));
    // The first record already holds a but the second holds b, so the walk stops there and a third
    // record is appended rather than reusing the first.
    code.setProblemInfo(attribute(a));
    EXPECT_EQ(attributesOf(code),
              (std::vector<std::string>{"job-name=a", "job-name=b", "job-name=a"}));
    // Appended records copy the problem of the code's original record.
    for (const ProblemRecord &record : *code.getProblemRecords())
        EXPECT_EQ(record, ProblemRecord(INVALID_ATTRIBUTE_SYNTAX));

    // A code with no records, and a success code, are left untouched.
    StatusCode plain(QV_E_CLI_INVALID_ATTR); // no records: nothing to fill
    plain.setProblemInfo(attribute(a));
    plain.setProblemInfo(id(a));
    EXPECT_EQ(plain.getProblemRecords(), nullptr);
    StatusCode success;
    success.setProblemInfo(attribute(a));
    EXPECT_TRUE(success.isSuccess());
}

TEST_F(ProblemRecordParts, ObjectsAndClassesGoToRecordsWithoutThem) {
    const FakePart printer{OC_PRINTER, ""}, job{OC_JOB, ""};
    StatusCode code(DPA_E_ISO_SEL_UNK_IDE);
    // Two attributes give the code two records before any object is named.
    code.setProblemInfo(attribute(FakePart{"job-name=a", ""}));
    code.setProblemInfo(attribute(FakePart{"job-name=b", ""}));
    ASSERT_EQ(code.getProblemRecords()->size(), 2U);

    // The identification and class go to every record that has none yet; here both records take
    // them.
    code.setProblemInfo(value(FakePart{"lp1", ""}), oid(printer));
    for (const ProblemRecord &record : *code.getProblemRecords()) {
        EXPECT_EQ(partText(record.getObjectIdentification()), "lp1");
        EXPECT_EQ(record.getRelatedOid(), OC_PRINTER);
    }
    // The check matches the class stored as the records' related OID.
    EXPECT_TRUE(code.containsObjectClassInsert(oid(printer)));
    EXPECT_FALSE(code.containsObjectClassInsert(oid(job)));

    // Records that have an identification keep it and their related OID.
    code.setProblemInfo(value(FakePart{"42", ""}), oid(job));
    // An identification by value and class, a ready identification and a class alone are tried in
    // turn; the last record still shows lp1 and the printer class.
    code.setProblemInfo(id(FakePart{"43", OC_JOB}));
    code.setProblemInfo(oid(job));
    EXPECT_EQ(partText(code.getProblemRecords()->back().getObjectIdentification()), "lp1");
    EXPECT_EQ(code.getProblemRecords()->back().getRelatedOid(), OC_PRINTER);

    // A value that cannot name an object leaves the record without identification but still
    // gives the class.
    StatusCode failed(DPA_E_ISO_SEL_INV_IDE);
    failed.setProblemInfo(value(FakePart{"bad", ""}), oid(job));
    EXPECT_FALSE(failed.getProblemRecords()->front().hasObjectIdentification());
    EXPECT_EQ(failed.getProblemRecords()->front().getRelatedOid(), OC_JOB);
}

TEST_F(ProblemRecordParts, CombinedFormsSetTheAttributeFirst) {
    const FakePart attr{"job-name=a", ""};
    // The attribute is set first and the identification after it, whether that comes from a value
    // and class, a ready identification or a class alone.
    StatusCode withValue(DPA_E_ISO_ATT_CON_VIO);
    withValue.setProblemInfo(value(FakePart{"42", ""}), oid(FakePart{OC_JOB, ""}), attribute(attr));
    const ProblemRecord &first = withValue.getProblemRecords()->front();
    EXPECT_EQ(partText(first.getAttribute()), "job-name=a");
    EXPECT_EQ(partText(first.getObjectIdentification()), "42");
    EXPECT_TRUE(first.getRelatedOid().empty()); // left as it was

    StatusCode withId(DPA_E_ISO_ATT_CON_VIO);
    withId.setProblemInfo(id(FakePart{"43", OC_JOB}), attribute(attr));
    EXPECT_EQ(partText(withId.getProblemRecords()->front().getObjectIdentification()), "43");
    EXPECT_EQ(partText(withId.getProblemRecords()->front().getAttribute()), "job-name=a");

    StatusCode withOid(DPA_E_ISO_ATT_CON_VIO);
    withOid.setProblemInfo(oid(FakePart{OC_JOB, ""}), attribute(attr));
    EXPECT_EQ(withOid.getProblemRecords()->front().getRelatedOid(), OC_JOB);
    EXPECT_EQ(partText(withOid.getProblemRecords()->front().getAttribute()), "job-name=a");
}

TEST_F(ProblemRecordParts, AttributesBuiltFromATypeAndAValue) {
    const FakePart type{ATT_JOB_NAME, ""};
    StatusCode code(DPA_E_ISO_ATT_UNS_ATT_VAL);
    // The attribute text is built as type=value from the two parts, or as the type name alone;
    // after the bad value the first record is still free, so "job-name=report" fills it and the
    // type-only attribute goes to an appended second record.
    code.setProblemInfoAttr(oid(type), value(FakePart{"bad", ""})); // not appended: nothing
    EXPECT_FALSE(code.getProblemRecords()->front().hasAttribute());
    code.setProblemInfoAttr(oid(type), value(FakePart{"report", ""}));
    code.setProblemInfoAttr(oid(type));
    EXPECT_EQ(attributesOf(code), (std::vector<std::string>{"job-name=report", "job-name"}));
}

} // namespace
} // namespace qv::test
