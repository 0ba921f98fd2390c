/*
 * Checks the text-form stream helpers: skipping separators, reading numbers, delimited text and
 * raw blocks, putting a character back, writing values, and the status codes for failures. Every
 * failure is expected as DPA_E_QVE_SYS_ERR with alternate message 83, which expectIoError checks
 * for each failing call. A form of 1 in place of AS_TEXT_FORM shows that other forms move no data
 * at all.
 */
#include "common/AsIo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qv::test {
namespace {

void expectIoError(const StatusCode &result) {
    EXPECT_EQ(result, DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(result.getAlternateMsgNumber(), 83UL);
}

TEST(AsIo, SkippingWhiteSpaceStopsAtTheFirstOtherCharacter) {
    char c = 0;
    // Blanks, commas and newlines are skipped; the first other character is consumed into c, so
    // the next get() yields 'y'.
    std::istringstream mixed(" ,\n ,xy");
    EXPECT_TRUE(AS_skip_whitespace(mixed, AS_TEXT_FORM, nullptr, nullptr, c).isSuccess());
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(mixed.get(), 'y');

    // A carriage return is not skipped: it is handed back at once.
    std::istringstream carriageReturn("\r ");
    EXPECT_TRUE(AS_skip_whitespace(carriageReturn, AS_TEXT_FORM, nullptr, nullptr, c).isSuccess());
    EXPECT_EQ(c, '\r');

    // Separators running up to the end of the stream count as an I/O error, not as a success with
    // no character.
    std::istringstream onlyBlanks(" , ,");
    expectIoError(AS_skip_whitespace(onlyBlanks, AS_TEXT_FORM, nullptr, nullptr, c));
}

TEST(AsIo, IntegersAndFloatsNeedTheTextModeAndAnUnfinishedStream) {
    struct Case {
        const char *text;
        bool ok;
        int value;
    };
    // "12" fails although it parses, because the stream ends right after the number; "x1 " fails
    // because no digit comes first. value starts at 99, so a success must overwrite it.
    const Case cases[] = {
        {"12 ", true, 12}, {"  -7,", true, -7}, {"12", false, 12}, {"x1 ", false, 0}};
    for (const Case &c : cases) {
        std::istringstream in(c.text);
        int value = 99;
        const StatusCode result = AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, value);
        EXPECT_EQ(result.isSuccess(), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            expectIoError(result);
    }

    std::istringstream in("2.5 ");
    float f = 0;
    EXPECT_TRUE(AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, f).isSuccess());
    EXPECT_FLOAT_EQ(f, 2.5F);

    // Form 1 reads nothing: both targets keep their values and the stream stays at position 0.
    std::istringstream untouched("34 ");
    int value = 5;
    float other = 1;
    EXPECT_TRUE(AS_read_in(untouched, 1, nullptr, nullptr, value).isSuccess());
    EXPECT_TRUE(AS_read_in(untouched, 1, nullptr, nullptr, other).isSuccess());
    EXPECT_EQ(value, 5);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(untouched.tellg(), 0);
}

TEST(AsIo, DelimitedTextLeavesTheDelimiterAndTheRest) {
    std::istringstream in("abcdefghij,rest");
    // Eight bytes hold seven characters plus the terminator, so "hij,rest" stays unread, delimiter
    // included.
    char buffer[8];
    EXPECT_TRUE(AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, buffer, 8, ',').isSuccess());
    EXPECT_STREQ(buffer, "abcdefg");
    std::string left;
    std::getline(in, left);
    EXPECT_EQ(left, "hij,rest");

    std::istringstream empty(",x");
    EXPECT_TRUE(AS_read_in(empty, AS_TEXT_FORM, nullptr, nullptr, buffer, 8, ',').isSuccess());
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(empty.get(), ',');
}

TEST(AsIo, BlocksCharactersAndPutBack) {
    std::istringstream in("abcd");
    char block[3];
    EXPECT_TRUE(AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, 3, block).isSuccess());
    EXPECT_EQ(std::string(block, 3), "abc");
    char c = 0;
    EXPECT_TRUE(AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, c).isSuccess());
    // Putting 'd' back makes it readable again; once it is taken, single and block reads both
    // fail.
    EXPECT_TRUE(AS_putback(in, AS_TEXT_FORM, nullptr, nullptr, c).isSuccess());
    EXPECT_EQ(in.get(), 'd');
    expectIoError(AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, c));
    expectIoError(AS_read_in(in, AS_TEXT_FORM, nullptr, nullptr, 1, block));

    std::ostringstream out;
    EXPECT_TRUE(AS_write_out(out, AS_TEXT_FORM, nullptr, nullptr, 'x').isSuccess());
    EXPECT_TRUE(AS_write_out(out, AS_TEXT_FORM, nullptr, nullptr, 2, "yz").isSuccess());
    EXPECT_TRUE(AS_write_out(out, AS_TEXT_FORM, nullptr, nullptr, -12).isSuccess());
    EXPECT_TRUE(AS_write_out(out, AS_TEXT_FORM, nullptr, nullptr, 0.125F).isSuccess());
    // The 7 written in form 1 never appears; the rest join with no separators: x, yz, -12 and
    // 0.125 give "xyz-120.125".
    EXPECT_TRUE(AS_write_out(out, 1, nullptr, nullptr, 7).isSuccess());
    EXPECT_EQ(out.str(), "xyz-120.125");

    out.setstate(std::ios::badbit);
    expectIoError(AS_write_out(out, AS_TEXT_FORM, nullptr, nullptr, 'x'));
}

TEST(AsIo, ErrorCodesCarryThePosition) {
    // The file name and line given to each handler become the message inserts, the line as decimal
    // text.
    const StatusCode io = handle_e_as_io_error("attr.cpp", 40);
    expectIoError(io);
    EXPECT_EQ(io.getAlternateMsgList()->front().getInserts(),
              (std::vector<std::string>{"attr.cpp", "40"}));
    const StatusCode unc = handle_e_as_unc_error("attr.cpp", 41);
    EXPECT_EQ(unc, DPA_E_ISO_SER_UNC_SER_ERR);
    EXPECT_EQ(unc.getAlternateMsgNumber(), 864UL);
    EXPECT_EQ(unc.getAlternateMsgList()->front().getInserts(),
              (std::vector<std::string>{"attr.cpp", "41"}));
}

} // namespace
} // namespace qv::test
