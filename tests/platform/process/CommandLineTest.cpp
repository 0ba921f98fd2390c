#include "platform/process/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::process {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsByTheQuotingRules) {
    struct Case {
        const char *line;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog ab\"c d\"e", {"prog", "abc de"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog a\\\"b", {"prog", "a\"b"}},
        {"prog \"a\\\"b c\"", {"prog", "a\"b c"}},
        // Backslashes are literal unless a quote follows; before one they halve.
        {"prog a\\b c\\\\d", {"prog", "a\\b", "c\\\\d"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
        {"prog trailing\\", {"prog", "trailing\\"}},
        {"prog \"unterminated arg", {"prog", "unterminated arg"}},
        // What a shell would act on is plain text here.
        {"prog a;b $(x) `y` 'z w' |&><", {"prog", "a;b", "$(x)", "`y`", "'z", "w'", "|&><"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
}

} // namespace
} // namespace qv::process
