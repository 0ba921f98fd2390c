/*
 * Tests the StatusCode value type: its predefined constants, the packed DME number form, the
 * precedence rule its assignment applies, and equality that skips some fields. It also checks the
 * alternate-message list, error logging through RecordingLog, and the per-thread scratch code.
 * Each test builds codes from the shared constants or from the field constructors and then checks
 * them through getters, comparisons and recorded log entries. The one piece of state shared
 * between tests is a flag captured during static initialisation. The ScratchCodesArePerThread test
 * clears AS_dummy_stat so later tests on the main thread start from success.
 */
#include "common/StatusCode.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv::test {
namespace {

// Read during this file's static initialisation, which runs at normal priority: the constants
// must already be built (an unbuilt one would read as success).
const bool internalErrorBuiltAtStart = DPA_E_QVE_INTERNAL_ERROR.isError();

// Default-built codes and the four named success constants must all behave as the same empty code.
TEST(StatusCode, SuccessCodesAreEmpty) {
    const StatusCode fresh;
    for (const StatusCode *code :
         {&fresh, &SC_SUCCESS, &SC_NULL, &SC_MISSING_ATTRIB, &SC_MISSING_VALUE}) {
        EXPECT_TRUE(code->isSuccess());
        EXPECT_FALSE(code->isNotSuccess());
        EXPECT_FALSE(code->isError());
        EXPECT_FALSE(code->isWarning());
        EXPECT_FALSE(code->isLogged());
        // dme starts at 1 so that a toDME that left its argument untouched would fail the check
        // against 0.
        unsigned long dme = 1;
        code->toDME(dme);
        EXPECT_EQ(dme, 0UL);
        // Comparing with an unsigned long uses the DME form, so any success code packs to zero.
        EXPECT_TRUE(*code == 0UL);
        EXPECT_EQ(*code, SC_SUCCESS);
    }
}

// Only reads the flag captured during static initialisation; a failure here means the constants
// were still unbuilt when another file's initialisers ran.
TEST(StatusCode, ConstantsAreBuiltBeforeOtherStaticInitialisers) {
    EXPECT_TRUE(internalErrorBuiltAtStart);
}

TEST(StatusCode, ConstantTable) {
    // One row per constant: the fields every getter must return. problem holds the expected first
    // problem number, which is 0 for OID records.
    struct Case {
        const char *name;
        const StatusCode &code;
        sc_comp_code_t comp;
        unsigned short errNumber;
        sc_sev_type_t severity;
        sc_err_type_t errType;
        sc_dpa_err_t kind;
        int problemKind; // -1: no problem records
        sc_dpa_prob_t problem;
        sc_msg_num_t msgNumber;
    };
    // ISO constants carry one record with a problem number, and QVE constants carry one record
    // with a problem OID, so their expected problem number is 0.
    const int NUM = ProblemRecord::PROBLEM_NUMBER;
    const int OID = ProblemRecord::PROBLEM_OID;
    const Case cases[] = {
        {"ACC_INA_OBJ_CLA", DPA_E_ISO_ACC_INA_OBJ_CLA, 0, 1, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_ACCESS, NUM, 1, 0},
        {"ATT_INV_ATT_SYN", DPA_E_ISO_ATT_INV_ATT_SYN, 0, 5, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_ATTRIBUTE, NUM, 2, 0},
        {"ATT_MAN_ATT_OMI", DPA_E_ISO_ATT_MAN_ATT_OMI, 0, 17, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_ATTRIBUTE, NUM, 14, 0},
        {"ATT_ILL_OBJ_CLA", DPA_E_ISO_ATT_ILL_OBJ_CLA, 0, 57, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_ATTRIBUTE, NUM, 15, 0},
        {"DOC_NO_DOC_IN_JOB", DPA_E_ISO_DOC_NO_DOC_IN_JOB, 0, 22, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_DOCUMENT_ACCESS, NUM, 5, 0},
        {"PRI_PRI_NEE_KEY_OPE", DPA_E_ISO_PRI_PRI_NEE_KEY_OPE, 0, 25, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_PRINTER, NUM, 3, 0},
        {"SEC_INV_PAC", DPA_E_ISO_SEC_INV_PAC, 0, 29, SC_ERROR, SC_DPA_ERR_TYPE, DPA_ERR_SECURITY,
         NUM, 4, 0},
        {"SEL_OBJ_ALR_EXI", DPA_E_ISO_SEL_OBJ_ALR_EXI, 0, 32, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_SELECTION, NUM, 3, 0},
        {"SER_UNC_SER_ERR", DPA_E_ISO_SER_UNC_SER_ERR, 0, 37, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_SERVICE, NUM, 5, 0},
        {"SER_UNS_OPE", DPA_E_ISO_SER_UNS_OPE, 0, 47, SC_ERROR, SC_DPA_ERR_TYPE, DPA_ERR_SERVICE,
         NUM, 15, 0},
        {"UPD_PRE_OPE_INC", DPA_E_ISO_UPD_PRE_OPE_INC, 0, 50, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_UPDATE, NUM, 4, 0},
        {"UPD_CAN_NOT_POS", DPA_E_ISO_UPD_CAN_NOT_POS, 0, 51, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_UPDATE, NUM, 5, 0},
        {"E_QVE_INTERNAL_ERROR", DPA_E_QVE_INTERNAL_ERROR, 0, 52, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_SECURITY, OID, 0, 0},
        {"S_QVE_OUT_OF_MEMORY", DPA_S_QVE_OUT_OF_MEMORY, 0, 54, SC_SEVERE, SC_DPA_ERR_TYPE,
         DPA_ERR_SECURITY, OID, 0, 0},
        {"E_QVE_SYS_ERR", DPA_E_QVE_SYS_ERR, 0, 55, SC_ERROR, SC_DPA_ERR_TYPE, DPA_ERR_PRINTER, OID,
         0, 0},
        {"E_QVE_EMPTY_BINDINGSET", DPA_E_QVE_EMPTY_BINDINGSET, 0, 59, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_ACCESS, OID, 0, 0},
        {"W_QVE_PAUSEJOB_NO_JOB", DPA_W_QVE_PAUSEJOB_NO_JOB, 0, 90, SC_WARNING, SC_DPA_ERR_TYPE,
         DPA_ERR_PRINTER, OID, 0, 0},
        {"E_QVE_SERVER_NOT_UP", DPA_E_QVE_SERVER_NOT_UP, 0, 129, SC_ERROR, SC_DPA_ERR_TYPE,
         DPA_ERR_SECURITY, OID, 0, 0},
        {"S_QVE_FILE_PULL_ERROR", DPA_S_QVE_FILE_PULL_ERROR, 0, 134, SC_SEVERE, SC_DPA_ERR_TYPE,
         DPA_ERR_ACCESS, OID, 0, 0},
        {"CLI_UNKNOWN_COMMAND", QV_E_CLI_UNKNOWN_COMMAND, 7, 100, SC_ERROR, SC_QV_ERR_TYPE,
         DPA_ERR_NONE, -1, 0, 146},
        {"CLI_INVALID_OPTION", QV_E_CLI_INVALID_OPTION, 7, 103, SC_ERROR, SC_QV_ERR_TYPE,
         DPA_ERR_NONE, -1, 0, 3},
        {"CLI_NO_PRINTER_NAME", QV_E_CLI_NO_PRINTER_NAME, 7, 108, SC_ERROR, SC_QV_ERR_TYPE,
         DPA_ERR_NONE, -1, 0, 49},
        {"CLI_INVALID_OBJECT_INSTANCE", QV_E_CLI_INVALID_OBJECT_INSTANCE, 7, 1113, SC_ERROR,
         SC_QV_ERR_TYPE, DPA_ERR_NONE, -1, 0, 51},
        {"CLI_DUP_FILE", QV_E_CLI_DUP_FILE, 7, 119, SC_ERROR, SC_QV_ERR_TYPE, DPA_ERR_NONE, -1, 0,
         152},
        {"CLI_PARSER_FATAL", QV_E_CLI_PARSER_FATAL, 7, 120, SC_ERROR, SC_QV_ERR_TYPE, DPA_ERR_NONE,
         -1, 0, 146},
        {"SUV_DOC_NOT_YET_RECEIVED", QV_W_SUV_DOC_NOT_YET_RECEIVED, 9, 126, SC_WARNING,
         SC_QV_ERR_TYPE, DPA_ERR_NONE, -1, 0, 0},
        {"SC_OUT_OF_MEMORY", SC_OUT_OF_MEMORY, 0, 1, SC_ERROR, SC_QV_ERR_TYPE, DPA_ERR_NONE, -1, 0,
         0},
        {"PLACE_HOLDER", PLACE_HOLDER_STATUSCODE, 0, 0, SC_ERROR, SC_QV_ERR_TYPE, DPA_ERR_NONE, -1,
         0, 0},
    };
    for (const Case &c : cases) {
        // Adds the row name to every failure message, because the loop checks many constants in a
        // single test.
        SCOPED_TRACE(c.name);
        // Every row, the placeholder included, must report the DME product; only component,
        // number, severity and type vary between rows.
        EXPECT_EQ(c.code.getProdCode(), DME_PRODUCT);
        EXPECT_EQ(c.code.getCompCode(), c.comp);
        EXPECT_EQ(c.code.getErrNumber(), c.errNumber);
        EXPECT_EQ(c.code.getSeverity(), c.severity);
        EXPECT_EQ(c.code.getErrType(), c.errType);
        // The err code and the logged mark are never preset in a constant; callers set them on
        // copies.
        EXPECT_EQ(c.code.getErrCode(), 0U);
        EXPECT_EQ(c.code.getDpaErr(), c.kind);
        EXPECT_EQ(c.code.getMsgNumber(), c.msgNumber);
        EXPECT_FALSE(c.code.isLogged());
        EXPECT_EQ(c.code.getAlternateMsgList(), nullptr);
        const auto *problems = c.code.getProblemRecords();
        // Rows marked -1 are non-DPA codes, which must have no problem list at all rather than an
        // empty one.
        if (c.problemKind < 0) {
            EXPECT_EQ(problems, nullptr);
            continue;
        }
        // ASSERT ends the whole test, not just this row, so a missing list does not lead to a null
        // dereference in the next checks.
        ASSERT_NE(problems, nullptr);
        ASSERT_EQ(problems->size(), 1U);
        EXPECT_EQ(problems->front().problemKind, c.problemKind);
        EXPECT_EQ(problems->front().problemNumber, c.problem);
    }
    // Worked DME value: product 3 goes in the top hex digit, component 0 in the next digits and
    // error number 1 in the low three digits, giving 0x30000001.
    unsigned long dme = 0;
    DPA_E_ISO_ACC_INA_OBJ_CLA.toDME(dme);
    EXPECT_EQ(dme, 0x30000001UL);
}

// Every constant names a different error: a copied line with a forgotten number shows here.
TEST(StatusCode, ConstantsAreDistinct) {
    // Includes constants that are absent from the table, so that every declared non-success
    // constant is checked at least once.
    const StatusCode *all[] = {
        &DPA_E_ISO_ACC_INA_OBJ_CLA,
        &DPA_E_ISO_ACC_INS_ACC_RIG,
        &DPA_E_ISO_ACC_CAN_INT_JOB,
        &DPA_E_ISO_ACC_INA_OBJ_STA,
        &DPA_E_ISO_ATT_INV_ATT_SYN,
        &DPA_E_ISO_ATT_UND_ATT_TYP,
        &DPA_E_ISO_ATT_INA_MAT,
        &DPA_E_ISO_ATT_CON_VIO,
        &DPA_E_ISO_ATT_UNS_ATT_TYP,
        &DPA_E_ISO_ATT_ILL_MOD,
        &DPA_E_ISO_ATT_INC_OTH_ATT,
        &DPA_E_ISO_ATT_UND_ATT_VAL,
        &DPA_E_ISO_ATT_UNS_ATT_VAL,
        &DPA_E_ISO_ATT_INV_NON_COM_ATT_MOD,
        &DPA_E_ISO_ATT_PER_JOB_ATT_INA,
        &DPA_E_ISO_ATT_NOT_MUL_VAL,
        &DPA_E_ISO_ATT_MAN_ATT_OMI,
        &DPA_E_ISO_ATT_ILL_OBJ_CLA,
        &DPA_E_ISO_DOC_DOC_NOT_AVA,
        &DPA_E_ISO_DOC_REF_MOD,
        &DPA_E_ISO_DOC_ACC_DEN,
        &DPA_E_ISO_DOC_UNK_DOC,
        &DPA_E_ISO_DOC_NO_DOC_IN_JOB,
        &DPA_E_ISO_PRI_PRI_ERR,
        &DPA_E_ISO_PRI_PRI_NEE_ATT,
        &DPA_E_ISO_PRI_PRI_NEE_KEY_OPE,
        &DPA_E_ISO_SEC_INA_AUT,
        &DPA_E_ISO_SEC_INV_CRE,
        &DPA_E_ISO_SEC_INS_OPE_RIG,
        &DPA_E_ISO_SEC_INV_PAC,
        &DPA_E_ISO_SEL_INV_IDE,
        &DPA_E_ISO_SEL_UNK_IDE,
        &DPA_E_ISO_SEL_OBJ_ALR_EXI,
        &DPA_E_ISO_SER_SER_BUS,
        &DPA_E_ISO_SER_SER_UNA,
        &DPA_E_ISO_SER_OPE_TOO_COM,
        &DPA_E_ISO_SER_RES_LIM_EXC,
        &DPA_E_ISO_SER_UNC_SER_ERR,
        &DPA_E_ISO_SER_TOO_MAN_ITE_IN_LIS,
        &DPA_E_ISO_SER_COM_RES_NOT_AVA,
        &DPA_E_ISO_SER_CAN_DOC_UNS,
        &DPA_E_ISO_SER_MOD_DOC_UNS,
        &DPA_E_ISO_SER_PRI_MUL_DOC_UNS,
        &DPA_E_ISO_SER_UNS_PAR_VAL,
        &DPA_E_ISO_SER_INV_CHE,
        &DPA_E_ISO_SER_INV_CON_CON,
        &DPA_E_ISO_SER_PAU_LIM_EXC,
        &DPA_E_ISO_SER_UNS_OPE,
        &DPA_E_ISO_UPD_NO_MOD_ALL,
        &DPA_E_ISO_UPD_INS_UPD_RIG,
        &DPA_E_ISO_UPD_PRE_OPE_INC,
        &DPA_E_ISO_UPD_CAN_NOT_POS,
        &DPA_E_QVE_INTERNAL_ERROR,
        &DPA_S_QVE_INTERNAL_ERROR,
        &DPA_S_QVE_OUT_OF_MEMORY,
        &DPA_E_QVE_SYS_ERR,
        &DPA_E_QVE_DCE_ERR,
        &DPA_E_QVE_EMPTY_BINDINGSET,
        &DPA_E_QVE_KLY_INV_PRI_NAM,
        &DPA_W_QVE_PAUSEJOB_NO_JOB,
        &DPA_E_QVE_SERVER_IS_ACTIVE,
        &DPA_E_QVE_FIL_UNK_ATT,
        &DPA_E_QVE_FIL_SYNTAX,
        &DPA_E_QVE_POSIX_ASN_MISMATCH,
        &DPA_E_QVE_NOT_LOGGED_IN,
        &DPA_E_QVE_SERVER_NOT_UP,
        &DPA_E_QVE_PRI_NOT_SUP_JOB,
        &DPA_E_QVE_PRI_NOT_REA_JOB,
        &DPA_E_QVE_FILE_PULL_ERROR,
        &DPA_S_QVE_FILE_PULL_ERROR,
        &QV_E_CLI_UNKNOWN_COMMAND,
        &QV_E_CLI_UNKNOWN_ERROR,
        &QV_E_CLI_INVALID_SYNTAX,
        &QV_E_CLI_INVALID_OPTION,
        &QV_E_CLI_INVALID_ATTR,
        &QV_E_CLI_INVALID_ATTR_VALUE,
        &QV_E_CLI_NO_OBJECT_INSTANCE,
        &QV_E_CLI_NO_PRINTER_NAME,
        &QV_E_CLI_INVALID_CLASS,
        &QV_E_CLI_GID_ALREADY_ASSIGNED,
        &QV_E_CLI_JOBID_NOT_FOUND,
        &QV_E_CLI_INVALID_LOCAL_ID,
        &QV_E_CLI_INVALID_OBJECT_INSTANCE,
        &QV_E_CLI_COMM_ERROR,
        &QV_E_CLI_NO_REM_ATTR,
        &QV_E_CLI_NO_DEF_ATTR,
        &QV_E_CLI_FILE_ACCESS,
        &QV_E_CLI_DUP_FILE,
        &QV_E_CLI_PARSER_FATAL,
        &QV_W_SUV_NO_MORE_DOCS,
        &QV_W_SUV_DOC_NOT_YET_RECEIVED,
        &SC_OUT_OF_MEMORY,
    };
    // Checks each unordered pair exactly once because j starts past i; for n codes that is
    // n(n-1)/2 comparisons.
    for (std::size_t i = 0; i < std::size(all); ++i) {
        // Streams the index so a failure names the entry; a success constant in this list would
        // fail here.
        EXPECT_TRUE(all[i]->isNotSuccess()) << i;
        for (std::size_t j = i + 1; j < std::size(all); ++j) {
            EXPECT_NE(*all[i], *all[j]) << i << " and " << j;
        }
    }
}

TEST(StatusCode, DmeForm) {
    // Arguments are product, component, error number, severity, error type, err code and message
    // number, matching the CLI_UNKNOWN_COMMAND row of the table.
    const StatusCode cli(3, 7, 100, SC_ERROR, SC_QV_ERR_TYPE, 0, 146);
    unsigned long dme = 0;
    cli.toDME(dme);
    // 0x30007064 is product 3 in the top digit, component 7 in the fourth digit from the right,
    // and 100 (0x064) in the low three digits.
    EXPECT_EQ(dme, 0x30007064UL);
    EXPECT_TRUE(cli == 0x30007064UL);

    StatusCode back;
    // The message number and problem records are not in the DME form, so they come back as 0 and
    // null after decoding.
    back.fromDME(0x30007064UL);
    EXPECT_EQ(back.getProdCode(), 3);
    EXPECT_EQ(back.getCompCode(), 7);
    EXPECT_EQ(back.getErrNumber(), 100);
    EXPECT_EQ(back.getSeverity(), SC_ERROR);
    EXPECT_EQ(back.getErrType(), SC_QV_ERR_TYPE);
    EXPECT_EQ(back.getMsgNumber(), 0);
    EXPECT_EQ(back.getProblemRecords(), nullptr);

    // Decoding zero overwrites the earlier fields and leaves a success code.
    back.fromDME(0);
    EXPECT_TRUE(back.isSuccess());
}

TEST(StatusCode, OutOfRangeProductAndComponentAreClamped) {
    // Product 9 and component 20 are outside the accepted ranges, so the constructor stores the
    // INVALID markers instead.
    const StatusCode wide(9, 20, 1, SC_ERROR, SC_QV_ERR_TYPE, 0, 0);
    EXPECT_EQ(wide.getProdCode(), INVALID_PRODUCT);
    EXPECT_EQ(wide.getCompCode(), INVALID_COMPONENT);

    StatusCode fromHigh;
    // A top digit of F is not a valid product.
    fromHigh.fromDME(0xF0000000UL);
    EXPECT_EQ(fromHigh.getProdCode(), INVALID_PRODUCT);
    // An all-ones component field is clamped, while the error number 1 in the low digits is still
    // decoded, so clamping one field does not disturb the others.
    fromHigh.fromDME(0x3FFFF001UL);
    EXPECT_EQ(fromHigh.getCompCode(), INVALID_COMPONENT);
    EXPECT_EQ(fromHigh.getErrNumber(), 1);
}

// A namespace-scope copy made during static initialisation, which works only because the constants
// are built first.
const StatusCode nonDpaWarning = QV_W_SUV_NO_MORE_DOCS;

// Assignment does not always copy: the target keeps its code when it is more important than the
// source. Per the rows below, success loses to anything, and a success source empties the target.
// An error beats a warning. A non-DPA error beats a DPA error. Among DPA codes of the same
// severity, the kind decides: security beats update and service, printer beats update, and equal
// precedence overwrites.
TEST(StatusCode, AssignmentKeepsTheMoreImportantError) {
    struct Case {
        const char *what;
        const StatusCode &target;
        const StatusCode &source;
        bool sourceWins;
    };
    const Case cases[] = {
        {"success target takes any code", SC_SUCCESS, DPA_E_ISO_UPD_NO_MOD_ALL, true},
        {"success source empties the target", DPA_E_ISO_SEC_INV_CRE, SC_SUCCESS, true},
        {"update error does not replace security error", DPA_E_ISO_SEC_INV_CRE,
         DPA_E_ISO_UPD_NO_MOD_ALL, false},
        {"security error replaces update error", DPA_E_ISO_UPD_NO_MOD_ALL, DPA_E_ISO_SEC_INV_CRE,
         true},
        {"service error does not replace security error", DPA_E_QVE_INTERNAL_ERROR,
         DPA_E_ISO_SER_SER_BUS, false},
        {"equal precedence overwrites", DPA_E_ISO_SER_UNC_SER_ERR, DPA_E_ISO_SER_SER_BUS, true},
        {"DPA error does not replace non-DPA error", QV_E_CLI_INVALID_OPTION, DPA_E_ISO_SEL_UNK_IDE,
         false},
        {"non-DPA error replaces non-DPA error", SC_OUT_OF_MEMORY, QV_E_CLI_INVALID_OPTION, true},
        {"DPA error replaces non-DPA warning", nonDpaWarning, DPA_E_ISO_SEL_UNK_IDE, true},
        {"update error replaces printer warning", DPA_W_QVE_PAUSEJOB_NO_JOB,
         DPA_E_ISO_UPD_NO_MOD_ALL, true},
        {"non-DPA error replaces DPA warning", DPA_W_QVE_PAUSEJOB_NO_JOB, QV_E_CLI_INVALID_OPTION,
         true},
        {"warning does not replace a more important DPA warning", DPA_W_QVE_PAUSEJOB_NO_JOB,
         StatusCode(3, 0, 1, SC_WARNING, DPA_ERR_UPDATE, 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Picks the code that should survive, so one check serves both outcomes.
        const StatusCode &expected = c.sourceWins ? c.source : c.target;
        StatusCode copied(c.target);
        copied = c.source;
        EXPECT_EQ(copied, expected);
        // Checked on its own, since equality alone does not show which severity survived.
        EXPECT_EQ(copied.isWarning(), expected.isWarning());

        // Move assignment must follow the same precedence rule as copy assignment.
        StatusCode moved(c.target);
        StatusCode source(c.source);
        moved = std::move(source);
        EXPECT_EQ(moved, expected);
    }
}

// Copies must own their own err code, alternate messages and problem records, so later changes to
// a copy never reach the original.
TEST(StatusCode, CopiesAreIndependent) {
    StatusCode original(DPA_E_QVE_SYS_ERR);
    original.setErrCode(5);
    // The second argument places the message: 0 puts it at the head, and any nonzero value appends
    // it at the tail.
    original.setAlternateMsg(Message(631, {"SetEvent", "5"}), 1);
    original.setAlternateMsg(Message(83), 1);

    StatusCode copy(original);
    StatusCode assigned;
    assigned = original;
    for (const StatusCode *c : {&copy, &assigned}) {
        EXPECT_EQ(*c, original);
        EXPECT_EQ(c->getErrCode(), 5U);
        ASSERT_NE(c->getAlternateMsgList(), nullptr);
        ASSERT_EQ(c->getAlternateMsgList()->size(), 2U);
        EXPECT_EQ(c->getAlternateMsgList()->at(0).getInserts().at(0), "SetEvent");
        EXPECT_EQ(c->getAlternateMsgList()->at(1).getNumber(), 83UL);
        // DPA_E_QVE_SYS_ERR has one problem record, and the copies must carry it too.
        EXPECT_EQ(c->getProblemRecords()->size(), 1U);
    }
    // Clearing one copy and prepending to the other must leave the original's two messages and its
    // first number, 631, in place.
    copy.clear();
    assigned.setAlternateMsg(Message(1), 0);
    EXPECT_EQ(original.getAlternateMsgList()->size(), 2U);
    EXPECT_EQ(original.getAlternateMsgNumber(), 631UL);
    EXPECT_EQ(assigned.getAlternateMsgNumber(), 1UL);
}

// Equality skips the err code, the logged mark and the alternate messages, but compares the
// message number, the severity and the first problem.
TEST(StatusCode, EqualityIgnoresErrCodeLoggedMarkAndMessages) {
    StatusCode a(DPA_E_ISO_SER_SER_BUS);
    a.setErrCode(17);
    a.setIsLogged(1);
    a.setAlternateMsg(Message(864), 1);
    EXPECT_EQ(a, DPA_E_ISO_SER_SER_BUS);

    StatusCode otherMessage(DPA_E_ISO_SER_SER_BUS);
    otherMessage.setMsgNumber(12);
    EXPECT_NE(otherMessage, DPA_E_ISO_SER_SER_BUS);
    EXPECT_NE(StatusCode(3, 0, 33, SC_WARNING, DPA_ERR_SERVICE, SERVER_BUSY),
              DPA_E_ISO_SER_SER_BUS);
    // Same fields but another first problem.
    EXPECT_NE(StatusCode(3, 0, 33, SC_ERROR, DPA_ERR_SERVICE, SERVER_UNAVAILABLE),
              DPA_E_ISO_SER_SER_BUS);
    // These two differ from each other, yet the code built from an OID further down equals both,
    // so equality is not transitive.
    EXPECT_NE(DPA_E_QVE_INTERNAL_ERROR, DPA_S_QVE_INTERNAL_ERROR);
    EXPECT_NE(SC_OUT_OF_MEMORY, SC_SUCCESS);
}

// When one side has error number 0, only the DPA kind and the first problem are compared; product,
// component and severity are ignored.
TEST(StatusCode, CodeWithoutErrorNumberComparesByKindAndProblem) {
    // A code rebuilt from a received problem: no error number, any product and severity.
    const StatusCode received(0, 5, 0, SC_WARNING, DPA_ERR_ACCESS, INAPPROPRIATE_OBJECT_CLASS);
    EXPECT_EQ(received, DPA_E_ISO_ACC_INA_OBJ_CLA);
    EXPECT_NE(received, DPA_E_ISO_ACC_INS_ACC_RIG);
    // Same problem number, different kind, so not equal.
    EXPECT_NE(received, DPA_E_ISO_SEC_INA_AUT); // problem 1 of another kind

    // The problem OID of ID_QV_QVE_INTERNAL_ERROR, as received from a peer.
    const StatusCode fromOid(3, 0, 0, SC_ERROR, DPA_ERR_SECURITY,
                             ProblemRecord::withProblemOid("1.3.18.0.4.1.6.3.0"));
    EXPECT_EQ(fromOid, DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(fromOid, DPA_S_QVE_INTERNAL_ERROR);
    EXPECT_NE(fromOid, DPA_E_ISO_SEC_INA_AUT);
    // Same kind as the internal error, but the problem OID differs.
    EXPECT_NE(fromOid, DPA_E_QVE_NOT_LOGGED_IN); // same kind, another problem OID
}

// Setters act only on a code that is already an error: a success code stays success and drops any
// alternate message.
TEST(StatusCode, FieldSettersLeaveSuccessAlone) {
    StatusCode code;
    code.setSeverity(SC_SEVERE);
    code.setErrType(SC_DPA_ERR_TYPE);
    code.setErrCode(3);
    code.setMsgNumber(4);
    code.setIsLogged(1);
    code.setAlternateMsg(Message(864), 1);
    EXPECT_TRUE(code.isSuccess());
    EXPECT_EQ(code.getAlternateMsgList(), nullptr);
}

// setStatusCode overwrites every field and also removes the logged mark, the DPA kind, the problem
// records and the alternate messages.
TEST(StatusCode, SetStatusCodeReplacesEverything) {
    StatusCode code(DPA_E_ISO_ATT_CON_VIO);
    code.setAlternateMsg(Message(864), 1);
    code.setIsLogged(1);
    code.setStatusCode(3, 11, 7, SC_SEVERE, SC_DCE_ERR_TYPE, 2, 631);
    EXPECT_TRUE(code.isSevere());
    // A severe code also counts as an error.
    EXPECT_TRUE(code.isError());
    EXPECT_FALSE(code.isLogged());
    EXPECT_EQ(code.getDpaErr(), DPA_ERR_NONE);
    EXPECT_EQ(code.getErrCode(), 2U);
    EXPECT_EQ(code.getProblemRecords(), nullptr);
    EXPECT_EQ(code.getAlternateMsgList(), nullptr);
}

// Adding an alternate message clears the logged mark, so the new text can be logged again;
// position 0 goes to the head and any nonzero value goes to the tail.
TEST(StatusCode, AlternateMessagesGoToHeadOrTailAndClearTheLoggedMark) {
    StatusCode code(DPA_E_ISO_SER_UNC_SER_ERR);
    // With no alternate messages, getAlternateMsgNumber returns 0.
    EXPECT_EQ(code.getAlternateMsgNumber(), 0UL);
    code.setIsLogged(1);
    code.setAlternateMsg(Message(2), 1);
    EXPECT_FALSE(code.isLogged());
    code.setAlternateMsg(Message(3), 7);
    code.setAlternateMsg(Message(1), 0);
    std::vector<unsigned long> numbers;
    for (const Message &m : *code.getAlternateMsgList())
        numbers.push_back(m.getNumber());
    EXPECT_EQ(numbers, (std::vector<unsigned long>{1, 2, 3}));
}

// Adding a StatusCode as an alternate message: a success target ignores it and a success source
// adds nothing. A source with alternate messages contributes those messages. A source without any
// contributes a KIND_STATUS message of its own, whose number here is 49.
TEST(StatusCode, AlternateMessagesFromAnotherCode) {
    auto numbers = [](const StatusCode &code) {
        std::vector<unsigned long> out;
        if (const auto *messages = code.getAlternateMsgList())
            for (const Message &m : *messages)
                out.push_back(m.getNumber());
        return out;
    };
    StatusCode success;
    success.setAlternateMsg(Message(2), 1);
    success.setAlternateMsg(QV_E_CLI_NO_PRINTER_NAME, 1);
    EXPECT_TRUE(success.isSuccess());

    StatusCode code(DPA_E_ISO_SER_UNC_SER_ERR);
    code.setAlternateMsg(SC_SUCCESS, 1);
    EXPECT_EQ(code.getAlternateMsgList(), nullptr);

    StatusCode other(QV_E_CLI_INVALID_ATTR);
    other.setAlternateMsg(Message(2), 1);
    other.setAlternateMsg(Message(3), 1);
    code.setAlternateMsg(other, 1);                    // its messages, not its own
    code.setAlternateMsg(QV_E_CLI_NO_PRINTER_NAME, 0); // the message of the code itself
    EXPECT_EQ(numbers(code), (std::vector<unsigned long>{49, 2, 3}));
    EXPECT_EQ(code.getAlternateMsgList()->front().getKind(), Message::KIND_STATUS);

    code.setIsLogged(1);
    // Appending a code to itself copies its three messages behind themselves, giving six, so the
    // source list must be read before the target grows.
    code.setAlternateMsg(code, 1);
    EXPECT_EQ(numbers(code), (std::vector<unsigned long>{49, 2, 3, 49, 2, 3}));
    EXPECT_FALSE(code.isLogged());
}

// A warning is not-success but not an error, so neither checker reports it or logs anything.
TEST(StatusCode, WarningIsNotAnError) {
    RecordingLog recorder;
    StatusCode warning(QV_W_SUV_NO_MORE_DOCS);
    EXPECT_TRUE(warning.isNotSuccess());
    EXPECT_TRUE(warning.isWarning());
    EXPECT_FALSE(warning.isError());
    EXPECT_FALSE(warning.checkAnyError("x.cpp", 1));
    EXPECT_FALSE(warning.setInternalError("x.cpp", 1));
    EXPECT_TRUE(recorder.records.empty());
}

// The first check logs the error and sets the mark, and the second finds the mark and skips
// logging; both calls still return true.
TEST(StatusCode, CheckAnyErrorLogsAnErrorOnce) {
    RecordingLog recorder;
    StatusCode error(QV_E_CLI_INVALID_ATTR);
    EXPECT_TRUE(error.checkAnyError("x.cpp", 10));
    EXPECT_TRUE(error.isLogged());
    EXPECT_TRUE(error.checkAnyError("x.cpp", 11));
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 33UL);
    EXPECT_EQ(recorder.records[0].severity, LOG_SEV_ERROR);
}

// Internal errors ignore the logged mark and are logged at every call. The log number is 69, or 70
// for out-of-memory, and the inserts are the file and the line as text.
TEST(StatusCode, InternalErrorsAreLoggedAtEveryPosition) {
    RecordingLog recorder;
    StatusCode internal(DPA_E_QVE_INTERNAL_ERROR);
    internal.setIsLogged(1);
    EXPECT_TRUE(internal.checkAnyError("a.cpp", 1));
    EXPECT_TRUE(internal.checkAnyError("b.cpp", 2));
    StatusCode memory(DPA_S_QVE_OUT_OF_MEMORY);
    EXPECT_TRUE(memory.setInternalError("c.cpp", 3));
    // Called on a constant that is not an internal error: it still returns true and logs 69.
    EXPECT_TRUE(DPA_E_ISO_SER_SER_BUS.setInternalError("d.cpp", 4));
    // setInternalError leaves the code it was called on unchanged.
    EXPECT_EQ(memory, DPA_S_QVE_OUT_OF_MEMORY);

    ASSERT_EQ(recorder.records.size(), 4U);
    const unsigned long numbers[] = {69, 69, 70, 69};
    const char *files[] = {"a.cpp", "b.cpp", "c.cpp", "d.cpp"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.records[i].number, numbers[i]);
        EXPECT_EQ(recorder.records[i].inserts,
                  (std::vector<std::string>{files[i], std::to_string(i + 1)}));
    }
}

TEST(StatusCode, NoContactMeansServerNotUp) {
    // Of the three codes checked here, only SERVER_NOT_UP reports no contact.
    EXPECT_TRUE(DPA_E_QVE_SERVER_NOT_UP.NoContact());
    EXPECT_FALSE(DPA_E_QVE_SERVER_IS_ACTIVE.NoContact());
    EXPECT_FALSE(SC_SUCCESS.NoContact());
}

// AS_dummy_stat is per thread: a value set here is not seen by a new thread, which reads success.
TEST(StatusCode, ScratchCodesArePerThread) {
    AS_dummy_stat = DPA_E_QVE_SYS_ERR;
    bool otherSawSuccess = false;
    std::thread other([&] { otherSawSuccess = AS_dummy_stat.isSuccess(); });
    other.join();
    EXPECT_TRUE(otherSawSuccess);
    // Resets this thread's copy so later tests on the main thread start from success.
    AS_dummy_stat.clear();
}

} // namespace
} // namespace qv::test
