// The dictionary's part in status codes: the problem OIDs of the system's own codes and the
// texts that their descriptors name.

#include <string>

#include <gtest/gtest.h>

#include "common/ProblemRecord.h"
#include "common/QvLocale.h"
#include "common/StatusCode.h"
#include "oid/OidConstants.h"

namespace qv {
namespace {

// For each system code, the first problem record must turn into the expected problem OID.
// FILE_PULL_ERROR maps to FILE_PULL_DOCUMENT_DELETED, not to an OID of its own name. On failure,
// the dotted text in each message names the OID that was expected.
TEST(OidStatusCode, SystemCodesCarryTheirProblemOids) {
    struct Case {
        const StatusCode &code;
        const Oid &problem;
    };
    const Case cases[] = {
        {DPA_E_QVE_INTERNAL_ERROR, ID_QV_QVE_INTERNAL_ERROR},
        {DPA_S_QVE_OUT_OF_MEMORY, ID_QV_QVE_OUT_OF_MEMORY},
        {DPA_E_QVE_SYS_ERR, ID_QV_QVE_SYS_ERR},
        {DPA_E_QVE_SERVER_NOT_UP, ID_QV_QVE_SERVER_NOT_UP},
        {DPA_S_QVE_FILE_PULL_ERROR, ID_QV_QVE_FILE_PULL_DOCUMENT_DELETED},
    };
    for (const Case &c : cases) {
        const auto *records = c.code.getProblemRecords();
        ASSERT_NE(records, nullptr);
        ASSERT_FALSE(records->empty());
        // makeProblemOid gives an empty object when the record names no defined OID, so the object
        // is tested before it is dereferenced.
        OidObject oid = records->front().makeProblemOid();
        ASSERT_TRUE(oid) << c.problem.getDottedText().ptr();
        EXPECT_TRUE(*oid == c.problem) << c.problem.getDottedText().ptr();
    }
}

TEST(OidStatusCode, SystemCodesShowTheTextTheirDescriptorNames) {
    struct Case {
        const StatusCode &code;
        const char *text;
    };
    const Case cases[] = {
        {DPA_E_QVE_INTERNAL_ERROR, "5010-960 An internal error occurred in the server."},
        {DPA_E_QVE_SYS_ERR, "5010-962 A system function failed on the server."},
        {DPA_E_QVE_SERVER_NOT_UP, "5010-972 The server is not running."},
    };
    for (const Case &c : cases) {
        Str text;
        // getMsgText fills TEXT from the code's problem records, worded from the en_US catalogue.
        c.code.getMsgText(text, &USENG_LOCALE);
        // A code shows one line per problem record.
        EXPECT_EQ(std::string(text.ptr()), std::string(c.text) + "\n");
    }
}

// makeOid gives nothing both for a well-formed dotted text that is not defined and for text that
// is not dotted at all.
TEST(OidStatusCode, AnUnknownProblemOidGivesNoObject) {
    EXPECT_FALSE(ProblemRecord::makeOid("1.3.18.0.4.1.6.3.99"));
    EXPECT_FALSE(ProblemRecord::makeOid("not an oid"));
}

} // namespace
} // namespace qv
