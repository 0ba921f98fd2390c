// Stacked status codes: the first error stays the code and every pushed error is spelled out by
// the alternate messages; an error pushed over a warning wins.

#include "common/StackedStatusCode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace qv::test {
namespace {

// Whether the alternate messages of CODE are the messages of CODES, in order.
bool messagesAre(const StatusCode &code, std::initializer_list<const StatusCode *> codes) {
    const std::vector<Message> *messages = code.getAlternateMsgList();
    if (messages == nullptr)
        return codes.size() == 0;
    if (messages->size() != codes.size())
        return false;
    std::size_t i = 0;
    for (const StatusCode *expected : codes)
        if ((*messages)[i++] != Message(*expected, SC_NULL, nullptr))
            return false;
    return true;
}

const StatusCode WARNING = QV_W_SUV_NO_MORE_DOCS;          // not a DPA error
const StatusCode ERROR_1 = QV_E_CLI_INVALID_ATTR;          // not a DPA error
const StatusCode &ERROR_2 = DPA_E_ISO_UPD_NO_MOD_ALL;      // update error
const StatusCode &ERROR_3 = DPA_E_ISO_SEC_INA_AUT;         // security error
const StatusCode &DPA_WARNING = DPA_W_QVE_PAUSEJOB_NO_JOB; // printer kind

TEST(StackedStatusCode, FirstErrorStaysAndEveryErrorIsSpelledOut) {
    StackedStatusCode stacked;
    EXPECT_TRUE(stacked.isSuccess());
    stacked.push(ERROR_2);
    stacked.push(ERROR_3); // more important by assignment, but pushed later
    stacked.push(ERROR_1);
    EXPECT_EQ(stacked, ERROR_2);
    EXPECT_TRUE(messagesAre(stacked, {&ERROR_2, &ERROR_3, &ERROR_1}));
    EXPECT_FALSE(stacked.isLogged());

    stacked.push(SC_SUCCESS); // nothing to add
    stacked.push(WARNING);    // its message follows, the error stays
    EXPECT_EQ(stacked, ERROR_2);
    EXPECT_TRUE(messagesAre(stacked, {&ERROR_2, &ERROR_3, &ERROR_1, &WARNING}));

    const StatusCode plain = stacked.getStatusCode();
    EXPECT_EQ(plain, ERROR_2);
    EXPECT_EQ(plain.getAlternateMsgList()->size(), 4U);
}

// An error pushed over a warning replaces it, whatever their DPA kinds.
TEST(StackedStatusCode, ErrorPushedOverAWarningWins) {
    const struct {
        const char *name;
        const StatusCode &warning;
        const StatusCode &error;
    } cases[] = {
        {"non-DPA warning, non-DPA error", WARNING, ERROR_1},
        {"non-DPA warning, DPA error", WARNING, ERROR_2},
        {"DPA warning, non-DPA error", DPA_WARNING, ERROR_1},
        {"DPA warning, less important DPA error", DPA_WARNING, ERROR_2},
    };
    for (const auto &c : cases) {
        StackedStatusCode stacked;
        stacked.push(c.warning);
        EXPECT_TRUE(stacked.isWarning()) << c.name;
        EXPECT_TRUE(messagesAre(stacked, {&c.warning})) << c.name;
        stacked.push(c.error);
        EXPECT_EQ(stacked, c.error) << c.name;
        EXPECT_TRUE(stacked.isError()) << c.name;
        EXPECT_TRUE(messagesAre(stacked, {&c.error})) << c.name;
        EXPECT_FALSE(stacked.isLogged()) << c.name;
    }
}

TEST(StackedStatusCode, WarningsFollowTheAssignmentRule) {
    StackedStatusCode stacked;
    stacked.push(WARNING);
    stacked.push(DPA_WARNING); // a non-DPA code is not replaced by a DPA code
    EXPECT_EQ(stacked, WARNING);
    EXPECT_TRUE(messagesAre(stacked, {&WARNING, &DPA_WARNING}));

    stacked.push(SC_SUCCESS); // success empties a warning
    EXPECT_TRUE(stacked.isSuccess());
}

TEST(StackedStatusCode, FirstErrorWithItsOwnMessagesKeepsThemAndStaysLogged) {
    StatusCode withMessages(DPA_E_ISO_SER_UNC_SER_ERR);
    withMessages.setAlternateMsg(Message(864, {"spooler.cpp", "12"}), 1);
    StackedStatusCode stacked;
    stacked.push(withMessages);
    EXPECT_TRUE(stacked.isLogged());
    ASSERT_EQ(stacked.getAlternateMsgList()->size(), 1U);
    EXPECT_EQ(stacked.getAlternateMsgNumber(), 864UL);

    stacked.push(stacked); // its own messages once more
    EXPECT_EQ(stacked.getAlternateMsgList()->size(), 2U);
    EXPECT_FALSE(stacked.isLogged());
}

} // namespace
} // namespace qv::test
