// The text of a status code as a user sees it: its catalogue message, one message per problem
// record with the record's object, attribute and class in the inserts, or its alternate
// messages; the fetches of a status-code message; and the diagnostic text of the fields.

#include "common/StatusCode.h"

#include "common/StackedStatusCode.h"

#include "FakeProblemParts.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// getMsgText appends to out, so the result is built from numBytes rather than from a terminator.
std::string textOf(const StatusCode &code, const QvLocale *locale = &USENG_LOCALE) {
    Str out;
    code.getMsgText(out, locale);
    return std::string(out.ptr(), static_cast<std::size_t>(out.numBytes()));
}

// Problem parts are fakes registered by the fixture, so records can name objects, attributes and
// classes by plain strings.
class StatusCodeText : public FakePartsRegistered {
  protected:
    // A copy of CODE whose records name OBJECT, ATTRIBUTE ("" for none) and CLASS ("" for none).
    StatusCode with(const StatusCode &code, const char *object, const char *attr,
                    const char *objectClass) {
        StatusCode out(code);
        // An empty string skips that part, which leaves an xxx insert in the text.
        if (*attr)
            out.setProblemInfo(attribute(FakePart{attr, ""}));
        if (*object)
            out.setProblemInfo(id(FakePart{object, OC_JOB}));
        if (*objectClass)
            out.setProblemInfo(oid(FakePart{objectClass, ""}));
        return out;
    }
};

TEST_F(StatusCodeText, WhatTheUserSees) {
    StatusCode threeAttributes = with(DPA_E_ISO_ATT_UNS_ATT_VAL, "", "copies=9", "");
    threeAttributes.setProblemInfo(attribute(FakePart{"sides=3", ""}));
    threeAttributes.setProblemInfo(attribute(FakePart{"job-name=", ""}));
    threeAttributes.setProblemInfo(id(FakePart{"42", OC_JOB}));

    StatusCode alternates(DPA_E_QVE_SYS_ERR);
    alternates.setAlternateMsg(Message(631, {"open", "13"}), 1);
    alternates.setAlternateMsg(Message(Str("A ready text.")), 1);

    StatusCode ownTextThenAlternate(QV_E_CLI_NO_OBJECT_INSTANCE);
    // With no alternate messages yet, adding the code to itself stores its own KIND_STATUS
    // message, so its own text stays first.
    ownTextThenAlternate.setAlternateMsg(ownTextThenAlternate, 1);
    ownTextThenAlternate.setAlternateMsg(DPA_E_ISO_SER_UNC_SER_ERR, 1);

    // A stacked code prints the text of each pushed code in push order.
    StackedStatusCode stacked;
    stacked.push(with(DPA_E_ISO_ACC_INS_ACC_RIG, "lp1", "", ""));
    stacked.push(QV_E_CLI_NO_PRINTER_NAME);
    stacked.push(QvLog::set_server_error("spooler.cpp", 12));

    // Texts include the whole rule set: unfilled inserts show xxx, and each problem record gives
    // one line. A problem, kind or table position without a message gives empty text, and
    // alternate messages replace the code's own text.
    const struct {
        const char *name;
        StatusCode code;
        const char *text;
    } cases[] = {
        {"success", StatusCode(), ""},
        {"own message", QV_E_CLI_NO_OBJECT_INSTANCE, "5010-002 Specify an object name.\n"},
        {"own message, inserts without data", QV_E_CLI_INVALID_ATTR_VALUE,
         "5010-032 The value xxx is not valid for the attribute xxx.\n"},
        {"no message", QV_W_SUV_NO_MORE_DOCS, ""},
        {"object", with(DPA_E_ISO_ACC_INS_ACC_RIG, "lp1", "", ""),
         "5010-085 The object lp1 cannot be accessed because you do not have sufficient access "
         "rights.\n"},
        {"object missing", DPA_E_ISO_ACC_INA_OBJ_CLA,
         "5010-084 The object class is not valid for the server xxx.\n"},
        {"attribute and value", with(DPA_E_ISO_ATT_INV_ATT_SYN, "42", "job-name=report", ""),
         "5010-088 Value report syntax error for attribute job-name of object 42.\n"},
        {"attribute missing", with(DPA_E_ISO_ATT_INV_ATT_SYN, "42", "", ""),
         "5010-088 Value xxx syntax error for attribute xxx of object 42.\n"},
        {"class and object", with(DPA_E_ISO_SEL_INV_IDE, "lp1", "", OC_PRINTER),
         "5010-113 The syntax for printer lp1 is not correct.\n"},
        {"one line per record", threeAttributes,
         "5010-096 Value 9 is not supported for attribute copies of object 42.\n"
         "5010-096 Value 3 is not supported for attribute sides of object 42.\n"
         "5010-096 Value  is not supported for attribute job-name of object 42.\n"},
        {"no message for the problem", StatusCode(3, 0, 50, SC_ERROR, DPA_ERR_UPDATE, 3), ""},
        {"no table for the kind", StatusCode(3, 0, 50, SC_ERROR, static_cast<sc_dpa_err_t>(2), 1),
         ""},
        {"problem beyond the table", StatusCode(3, 0, 50, SC_ERROR, DPA_ERR_PRINTER, 4), ""},
        {"alternate messages replace the own text", alternates,
         "5010-631 System function open returned error number 13.\nA ready text.\n"},
        {"status-code messages", ownTextThenAlternate,
         "5010-002 Specify an object name.\n5010-120 A server error occurred.\n"},
        {"stacked errors", stacked,
         "5010-085 The object lp1 cannot be accessed because you do not have sufficient access "
         "rights.\n5010-049 Specify a destination name.\n"
         "5010-864 A server error was detected in module spooler.cpp at line 12.\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textOf(c.code), c.text) << c.name;
}

// Text is appended after what out already holds, and the locale chooses the catalogue, including
// for a status-code alternate message.
TEST_F(StatusCodeText, TextIsAppendedInTheLocaleAsked) {
    Str out("Before: ");
    QV_E_CLI_NO_OBJECT_INSTANCE.getMsgText(out, &USENG_LOCALE);
    EXPECT_EQ(out, "Before: 5010-002 Specify an object name.\n");

    StatusCode code(DPA_E_QVE_SYS_ERR);
    code.setAlternateMsg(Message(631, {"open", "13"}), 1);
    code.setAlternateMsg(QV_E_CLI_NO_OBJECT_INSTANCE, 1);
    const QvLocale german(ThinLocale::LOCALE_de_DE);
    EXPECT_EQ(textOf(code, &german), "5010-631 Die Fehlernummer 13 wurde von der Systemfunktion "
                                     "open zur\xc3\xbc"
                                     "ckgegeben.\n5010-002 Geben Sie einen Objektnamen an.\n");
}

// The problems of these QVE codes are OIDs, and their text is looked up through a descriptor that
// must be a message number.
TEST_F(StatusCodeText, SystemProblemsAreNamedByTheirOidsDescriptor) {
    RecordingLog log;
    // Without the dictionary's descriptors the text cannot be found: an internal error.
    EXPECT_EQ(textOf(DPA_E_QVE_SYS_ERR), "");
    ASSERT_EQ(log.records.size(), 1U);
    EXPECT_EQ(log.records[0].number, 69UL);

    Message::setOidDescriptorFunction([](const Oid &oid, Str &descriptor) {
        const std::string &dotted = fake(&oid).text;
        if (dotted == "1.3.18.0.4.1.6.3.2")
            descriptor = "83";
        else if (dotted == "1.3.18.0.4.1.6.3.14")
            descriptor = "not a number";
        else
            return false;
        return true;
    });
    // The descriptor "83" selects message 83.
    EXPECT_EQ(textOf(DPA_E_QVE_SYS_ERR),
              "5010-083 A system error occurred while trying to process this request. Use your "
              "local problem-reporting procedure to report this message.\n");
    EXPECT_EQ(textOf(DPA_E_QVE_SERVER_NOT_UP), ""); // message 0 has no text
    // Resetting the hook keeps later tests from using this lambda.
    Message::setOidDescriptorFunction(nullptr);
    // Still one record: once descriptors exist, a failed text lookup does not log.
    EXPECT_EQ(log.records.size(), 1U);
}

// A status-code message hands out one text per fetch: the code's own text once, or one text
// per problem record, then empty texts.
TEST_F(StatusCodeText, StatusCodeMessageFetches) {
    // getMsgText on a Message returns a StatusCode; a single fetch yields text without a trailing
    // newline.
    auto fetch = [](Message &message, StatusCode *status = nullptr) {
        Str text;
        const StatusCode result = message.getMsgText(text, &USENG_LOCALE);
        if (status)
            *status = result;
        return std::string(text.ptr());
    };

    Message access(with(DPA_E_ISO_ACC_INS_ACC_RIG, "job 42", "", ""), SC_NULL, nullptr);
    EXPECT_EQ(fetch(access), "5010-085 The object job 42 cannot be accessed because you do not "
                             "have sufficient access rights.");
    // Preset to the placeholder so that a success result proves the fetch overwrote it.
    StatusCode status(PLACE_HOLDER_STATUSCODE);
    EXPECT_EQ(fetch(access, &status), "");
    EXPECT_TRUE(status.isSuccess());

    // Message 632 without data for its three inserts.
    Message own(StatusCode(3, 0, 1, SC_ERROR, SC_QV_ERR_TYPE, 0, 632), SC_NULL, nullptr);
    EXPECT_EQ(fetch(own), "5010-632 System function xxx returned error number xxx: xxx");
    EXPECT_EQ(fetch(own), "");

    // An operating-system error has no text here.
    Message system(StatusCode(3, 0, 1, SC_ERROR, SC_DCE_ERR_TYPE, 5, 0), SC_NULL, nullptr);
    EXPECT_EQ(fetch(system, &status), "");
    EXPECT_EQ(status, DPA_E_QVE_DCE_ERR);
    EXPECT_EQ(fetch(system, &status), "");
    EXPECT_TRUE(status.isSuccess());

    Message success(SC_SUCCESS, SC_NULL, nullptr);
    EXPECT_EQ(fetch(success, &status), "");
    EXPECT_TRUE(status.isSuccess());
}

TEST(StatusCodeAppendText, FieldsByTheirTags) {
    StatusCode invalid(QV_W_SUV_NO_MORE_DOCS);
    // An invalid severity and an unknown error type 9 both print INVALID.
    invalid.setSeverity(SC_INVALID_SEVERITY);
    invalid.setErrType(static_cast<sc_err_type_t>(9));
    const struct {
        StatusCode code;
        const char *text;
    } cases[] = {
        {StatusCode(), ""},
        {DPA_E_ISO_SER_SER_BUS, "(DME,QV ,33,ERROR  ,DPA)"},
        {QV_W_SUV_NO_MORE_DOCS, "(DME,SPV,125,WARNING,QV )"},
        {DPA_S_QVE_OUT_OF_MEMORY, "(DME,QV ,54,SEVERE ,DPA)"},
        {StatusCode(0, 11, 7, SC_ERROR, SC_KELVOS_ERR_TYPE, 0, 0), "(???,ENV,7,ERROR  ,KELVOS)"},
        {StatusCode(9, 20, 4095, SC_ERROR, SC_INVALID_ERR_TYPE, 0, 0),
         "(INVALID,INVALID,4095,ERROR  ,INVALID)"},
        {invalid, "(DME,SPV,125,INVALID,INVALID)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.code.getMsgAppendText(), c.text) << c.text;
}

} // namespace
} // namespace qv::test
