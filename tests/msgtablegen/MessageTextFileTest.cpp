// Checks of the message text files themselves: every line parses, each number stands once,
// and a text that carries the "5010-NNN" prefix carries its own number.

#include "MessageTextFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv::test {
namespace {

// Every problem the reader found is reported, not only the first, before the check stops on an
// empty message list.
void checkTextFile(const std::string &path) {
    const MessageTextFile file = readMessageTextFile(path);
    for (const std::string &problem : file.problems)
        ADD_FAILURE() << path << ": " << problem;
    ASSERT_FALSE(file.messages.empty()) << path;
    // The reader skips lines until one starts with "1" and a tab or space. This checks that such a
    // line also parsed as message 1.
    EXPECT_EQ(file.messages.front().number, 1u) << path << ": the first message must be 1";

    std::map<unsigned int, int> seen;
    for (const MessageText &m : file.messages) {
        SCOPED_TRACE(path + " line " + std::to_string(m.line));
        EXPECT_GE(m.number, 1u);
        EXPECT_LE(m.number, 999u);
        // emplace keeps the first line on a duplicate, so at->second names where the number first
        // appeared.
        const auto [at, fresh] = seen.emplace(m.number, m.line);
        EXPECT_TRUE(fresh) << "message " << m.number << " also on line " << at->second;
        EXPECT_FALSE(m.text.empty()) << "message " << m.number;
        // rfind from position 0 matches only a prefix at the very start of the text.
        if (m.text.rfind("5010-", 0) == 0) {
            char prefix[16];
            // %03u pads with zeros, so message 7 gives "5010-007", eight characters, matching
            // substr(0, 8).
            std::snprintf(prefix, sizeof prefix, "5010-%03u", m.number);
            EXPECT_EQ(m.text.substr(0, 8), prefix) << "message " << m.number;
            // After the number may come only the end of the text, a space or a line end. Message
            // 956, whose text is exactly "5010-956", passes through the size check.
            EXPECT_TRUE(m.text.size() == 8 || m.text[8] == ' ' || m.text[8] == '\n')
                << "message " << m.number;
        }
    }
}

TEST(MessageTextFile, EnglishFileParses) { checkTextFile(QV_MESSAGE_TEXT_EN_US); }

TEST(MessageTextFile, GermanFixtureParses) { checkTextFile(QV_MESSAGE_TEXT_DE_DE); }

TEST(MessageTextFile, EnglishFileHoldsTheTextsOthersRelyOn) {
    const MessageTextFile file = readMessageTextFile(QV_MESSAGE_TEXT_EN_US);
    std::map<unsigned int, std::string> texts;
    for (const MessageText &m : file.messages)
        texts[m.number] = m.text;
    const std::map<unsigned int, std::string> expected = {
        {2, "5010-002 Specify an object name."},
        {69, "5010-069 An internal error occurred in module %1$s at line %2$d."},
        {70, "5010-070 An out-of-memory error occurred in module %1$s at line %2$d."},
        {88, "5010-088 Value %2$AV syntax error for attribute %1$AN of object %3$Oin."},
        {113, "5010-113 The syntax for %1$Oidn %2$Oin is not correct."},
        {632, "5010-632 System function %1$s returned error number %2$d: %3$s"},
        {703, "y"},
        {704, "Y"},
        {956, "5010-956"},
    };
    // operator[] yields an empty text for a number absent from the file, so a missing message
    // fails with an empty value.
    for (const auto &[number, text] : expected)
        EXPECT_EQ(texts[number], text) << "message " << number;
}

} // namespace
} // namespace qv::test
