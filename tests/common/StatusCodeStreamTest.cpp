// The stored stream form of status codes: golden forms written by hand from the format, round
// trips with problem records and their parts, out-of-range fields, and damaged forms, which
// give an error and never a crash.

#include "common/StatusCode.h"

#include "FakeProblemParts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qv::test {
namespace {

using namespace std::string_literals;

// Expects outstd to succeed and returns exactly what it wrote.
std::string written(const StatusCode &code) {
    std::ostringstream os;
    EXPECT_TRUE(code.outstd(os).isSuccess());
    return os.str();
}

// Returns the code even when reading fails, so that a test can see what was left in it. Without
// STATUS, a failed read is itself a test failure.
StatusCode readBack(const std::string &form, StatusCode *status = nullptr) {
    std::istringstream is(form);
    StatusCode code;
    const StatusCode result = code.instd(is);
    if (status)
        *status = result;
    else
        EXPECT_TRUE(result.isSuccess()) << form;
    return code;
}

// The fields of DPA_E_ISO_ACC_INA_OBJ_CLA and of its one record.
const std::string ACCESS_FIELDS = "999\n3\n0\n1\n1\n\0\n5\n0\n0\n3\n"s;
// A record is a 999 marker, a kind (0 here), the problem number, then three parts: identification,
// attribute and related OID. Each part is 999 followed by its text, or -999 when it is absent.
const std::string ACCESS_RECORD = "999\n0\n1\n-999\n-999\n-999\n"s;

TEST(StatusCodeStream, GoldenForms) {
    const struct {
        const char *name;
        const StatusCode &code;
        std::string form;
    } cases[] = {
        {"success", SC_SUCCESS, "-999\n"},
        {"problem number", DPA_E_ISO_ACC_INA_OBJ_CLA, ACCESS_FIELDS + ACCESS_RECORD + "-999\n"},
        {"no records", QV_E_CLI_INVALID_ATTR, "999\n3\n7\n104\n1\n\0\n0\n0\n33\n0\n-999\n"s},
        {"problem OID", DPA_E_QVE_SYS_ERR,
         "999\n3\n0\n55\n1\n\0\n5\n0\n0\n12\n999\n1\n1.3.18.0.4.1.6.3.2 \n-999\n-999\n-999\n-999\n"s},
        {"warning", QV_W_SUV_NO_MORE_DOCS, "999\n3\n9\n125\n0\n\0\n0\n0\n0\n0\n-999\n"s},
    };
    for (const auto &c : cases) {
        // Each form is checked four ways: as written, as read back, by error code, and rewritten
        // byte for byte from what was read.
        EXPECT_EQ(written(c.code), c.form) << c.name;
        const StatusCode back = readBack(c.form);
        EXPECT_EQ(back, c.code) << c.name;
        EXPECT_EQ(back.getErrCode(), c.code.getErrCode()) << c.name;
        EXPECT_EQ(written(back), c.form) << c.name;
    }
}

TEST(StatusCodeStream, NumbersIgnoreTheStreamsFlags) {
    std::ostringstream os;
    // Hex and showpos would change the digits and add plus signs, so the expected decimal form
    // shows that outstd sets its own number format.
    os << std::hex << std::showpos;
    ASSERT_TRUE(QV_E_CLI_INVALID_ATTR.outstd(os).isSuccess());
    EXPECT_EQ(os.str(), "999\n3\n7\n104\n1\n\0\n0\n0\n33\n0\n-999\n"s);
}

TEST(StatusCodeStream, LoggedMarkIsNotStored) {
    StatusCode code(DPA_E_ISO_SER_SER_BUS);
    code.setIsLogged(1);
    const std::string form = written(code);
    // Writing leaves the code itself reporting not logged, and the stored mark is the NUL byte.
    EXPECT_FALSE(code.isLogged()); // a restored code is logged again
    EXPECT_FALSE(readBack(form).isLogged());
    // A mark stored by another writer is read as it stands.
    std::string marked = form;
    // The first NUL in the form is the logged-mark byte, written as 0 by this writer.
    marked[marked.find('\0')] = '\1';
    EXPECT_TRUE(readBack(marked).isLogged());
}

TEST(StatusCodeStream, FieldsOutOfRangeReadAsInvalid) {
    // Going by the getters, the fields after 999 are product, component, error number, severity,
    // logged mark, error type, error code, message number and DPA error. A severity of 7 or a type
    // of 9 is still read, and is held as invalid rather than refused.
    const StatusCode code = readBack("999\n12\n99\n7\n7\n\0\n9\n4294967295\n65535\n-5\n-999\n"s);
    EXPECT_EQ(code.getProdCode(), INVALID_PRODUCT);
    EXPECT_EQ(code.getCompCode(), INVALID_COMPONENT);
    EXPECT_EQ(code.getErrNumber(), 7);
    EXPECT_EQ(code.getSeverity(), SC_INVALID_SEVERITY);
    EXPECT_EQ(code.getErrType(), SC_INVALID_ERR_TYPE);
    // 4294967295 is the largest 32-bit unsigned value and is accepted; one more is refused among
    // the damaged forms.
    EXPECT_EQ(code.getErrCode(), 4294967295U);
    EXPECT_EQ(code.getMsgNumber(), 65535);
    EXPECT_EQ(code.getDpaErr(), static_cast<sc_dpa_err_t>(-5));
    EXPECT_EQ(code.getProblemRecords(), nullptr);
    // Any negative first number is success; a record marker of 0 ends the records as -999 does.
    EXPECT_TRUE(readBack("-1\n").isSuccess());
    EXPECT_EQ(readBack(ACCESS_FIELDS + "0\n").getProblemRecords(), nullptr);
    EXPECT_EQ(readBack(ACCESS_FIELDS + ACCESS_RECORD + "0\n"), DPA_E_ISO_ACC_INA_OBJ_CLA);
}

TEST(StatusCodeStream, CodesFollowEachOtherAndReadingReplaces) {
    std::stringstream stream;
    ASSERT_TRUE(DPA_E_QVE_NOT_LOGGED_IN.outstd(stream).isSuccess());
    ASSERT_TRUE(SC_SUCCESS.outstd(stream).isSuccess());
    ASSERT_TRUE(DPA_E_ISO_UPD_CAN_NOT_POS.outstd(stream).isSuccess());
    StatusCode code(QV_E_CLI_COMM_ERROR);
    code.setAlternateMsg(Message(2), 1);
    // Each instd consumes exactly one code from the shared stream, leaving the next in place.
    ASSERT_TRUE(code.instd(stream).isSuccess());
    EXPECT_EQ(code, DPA_E_QVE_NOT_LOGGED_IN);
    // Reading replaces the whole code, including the alternate message set before.
    EXPECT_EQ(code.getAlternateMsgList(), nullptr);
    ASSERT_TRUE(code.instd(stream).isSuccess());
    EXPECT_TRUE(code.isSuccess());
    ASSERT_TRUE(code.instd(stream).isSuccess());
    EXPECT_EQ(code, DPA_E_ISO_UPD_CAN_NOT_POS);
}

TEST(StatusCodeStream, WritingToAFailedStreamIsAnError) {
    std::ostringstream os;
    os.setstate(std::ios::badbit);
    EXPECT_TRUE(DPA_E_QVE_SYS_ERR.outstd(os).isError());
    // Even the single -999 for success fails on a bad stream.
    EXPECT_TRUE(SC_SUCCESS.outstd(os).isError());
}

// What the reader leaves in the code for a damaged form.
enum class Left { SUCCESS, FIELDS_ONLY };

TEST(StatusCodeStream, DamagedFormsAreRefused) {
    const std::string fields = ACCESS_FIELDS;
    const struct {
        const char *name;
        std::string form;
        Left left;
    } cases[] = {
        {"empty", "", Left::SUCCESS},
        {"not a number", "abc\n", Left::SUCCESS},
        {"marker beyond 64 bits", "99999999999999999999\n", Left::SUCCESS},
        {"fields cut short", "999\n3\n0\n1\n", Left::SUCCESS},
        {"no logged mark", "999\n3\n0\n1\n1\n", Left::SUCCESS},
        {"negative product", "999\n-3\n0\n1\n1\n\0\n5\n0\n0\n3\n-999\n"s, Left::SUCCESS},
        {"component beyond 16 bits", "999\n3\n70000\n1\n1\n\0\n5\n0\n0\n3\n-999\n"s, Left::SUCCESS},
        {"error code beyond 32 bits", "999\n3\n0\n1\n1\n\0\n5\n4294967296\n0\n3\n-999\n"s,
         Left::SUCCESS},
        {"text for a field", "999\n3\n0\nx\n1\n\0\n5\n0\n0\n3\n-999\n"s, Left::SUCCESS},
        {"no record marker", fields, Left::FIELDS_ONLY},
        {"record cut short", fields + "999\n0\n", Left::FIELDS_ONLY},
        {"problem number beyond int", fields + "999\n0\n3000000000\n-999\n-999\n-999\n-999\n",
         Left::FIELDS_ONLY},
        {"problem OID not dotted", fields + "999\n1\n1..2 \n-999\n-999\n-999\n-999\n",
         Left::FIELDS_ONLY},
        {"problem OID missing", fields + "999\n1\n-999\n-999\n-999\n-999\n", Left::FIELDS_ONLY},
        {"problem OID too long",
         fields + "999\n1\n1" + std::string(300, '1') + ".2 \n-999\n-999\n-999\n-999\n",
         Left::FIELDS_ONLY},
        {"related OID not dotted", fields + "999\n0\n1\n-999\n-999\n999\nprinter \n-999\n",
         Left::FIELDS_ONLY},
        {"stored identification, no reader",
         fields + "999\n0\n1\n999\n3 lp1 0 \n-999\n-999\n-999\n", Left::FIELDS_ONLY},
        {"stored attribute, no reader", fields + "999\n0\n1\n-999\n999\n1 a 0 \n-999\n-999\n",
         Left::FIELDS_ONLY},
        {"no end of the records", fields + ACCESS_RECORD, Left::FIELDS_ONLY},
        {"second record damaged", fields + ACCESS_RECORD + "999\n0\n", Left::FIELDS_ONLY},
    };
    // Forms cut off before the last field leave the code a success. Once the fields are read, a
    // record fault keeps them (error number 1 and the access kind) but leaves no records.
    for (const auto &c : cases) {
        StatusCode status;
        const StatusCode code = readBack(c.form, &status);
        EXPECT_TRUE(status.isError()) << c.name;
        if (c.left == Left::SUCCESS) {
            EXPECT_TRUE(code.isSuccess()) << c.name;
        } else {
            EXPECT_EQ(code.getErrNumber(), 1) << c.name;
            EXPECT_EQ(code.getDpaErr(), DPA_ERR_ACCESS) << c.name;
            EXPECT_EQ(code.getProblemRecords(), nullptr) << c.name;
        }
    }
}

// ---- With the parts of the higher libraries ---------------------------------------------------

using StatusCodeStreamParts = FakePartsRegistered;

TEST_F(StatusCodeStreamParts, RecordsWithTheirPartsRoundTrip) {
    StatusCode code(DPA_E_ISO_ATT_INV_ATT_SYN);
    code.setProblemInfo(attribute(FakePart{"job-name=a", ""}));
    code.setProblemInfo(id(FakePart{"lp1", OC_PRINTER}));
    code.setProblemInfo(attribute(FakePart{"copies=9", ""}));
    // The second record is a copy of the first with the second attribute.
    code.setProblemInfo(oid(FakePart{OC_PRINTER, ""}));
    code.setAlternateMsg(Message(2), 1);

    const std::string form = written(code);
    // Each part text carries its length first: "job-name=a" is 10 characters and "copies=9" is 8.
    // The two records differ only in their attribute.
    EXPECT_EQ(form, "999\n3\n0\n5\n1\n\0\n5\n0\n0\n1\n"s
                    "999\n0\n2\n"
                    "999\n3 lp1 15 1.0.10175.1.3.2\n"
                    "999\n10 job-name=a 0 \n"
                    "999\n1.0.10175.1.3.2 \n"
                    "999\n0\n2\n"
                    "999\n3 lp1 15 1.0.10175.1.3.2\n"
                    "999\n8 copies=9 0 \n"
                    "999\n1.0.10175.1.3.2 \n"
                    "-999\n");

    const StatusCode back = readBack(form);
    EXPECT_EQ(back, code);
    // Only the fields and records are stored, so the read code has no alternate messages although
    // it compares equal.
    EXPECT_EQ(back.getAlternateMsgList(), nullptr); // alternate messages are not stored
    ASSERT_EQ(back.getProblemRecords()->size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        const ProblemRecord &was = (*code.getProblemRecords())[i];
        const ProblemRecord &is = (*back.getProblemRecords())[i];
        EXPECT_EQ(partText(is.getObjectIdentification()), "lp1");
        EXPECT_EQ(fake(is.getObjectIdentification()).objectClass, OC_PRINTER);
        EXPECT_EQ(partText(is.getAttribute()), partText(was.getAttribute()));
        EXPECT_EQ(is.getRelatedOid(), OC_PRINTER);
    }
    EXPECT_EQ(written(back), form);
}

TEST_F(StatusCodeStreamParts, DamagedPartsAreRefused) {
    const std::string fields = ACCESS_FIELDS;
    for (const std::string &form : {
             // The length 9 promises more text than "lp1" supplies. In the second form, a negative
             // count at the start of the attribute is refused.
             fields + "999\n0\n1\n999\n9 lp1\n",               // identification cut short
             fields + "999\n0\n1\n-999\n999\n-4 a 0 \n-999\n", // attribute with a bad count
         }) {
        StatusCode status;
        const StatusCode code = readBack(form, &status);
        EXPECT_TRUE(status.isError()) << form;
        EXPECT_EQ(code.getErrNumber(), 1);
        EXPECT_EQ(code.getProblemRecords(), nullptr);
    }
}

TEST(StatusCodeStreamRecords, KindOneRecordWithoutItsOidCannotBeStored) {
    // Made before the OID dictionary could give the OID: there is nothing to store.
    ProblemRecord noOid;
    noOid.problemKind = ProblemRecord::PROBLEM_OID;
    const StatusCode code(3, 0, 0, SC_ERROR, DPA_ERR_SECURITY, noOid);
    std::ostringstream os;
    // A record of the OID kind with no OID has nothing to write in the OID's place, so outstd
    // reports an error.
    EXPECT_TRUE(code.outstd(os).isError());
}

} // namespace
} // namespace qv::test
