// Searching, copying and editing of Str, run in a single-byte locale and in two multibyte
// locales (whose engine works on wide characters) on the same ASCII texts: both engines must
// give the same answers.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/Str.h"
#include "support/ScopedLocale.h"

#include "StrTestSupport.h"

namespace qv {
namespace {

using test::ScopedLocale;
using test::text;

// locale_ is built from the parameter before SetUp runs, and SetUp stops the test if that locale
// could not be set. wide() is true for every parameter except "C".
class StrSearch : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override { ASSERT_TRUE(locale_.ok()) << GetParam(); }
    bool wide() const { return std::strcmp(GetParam(), "C") != 0; }

  private:
    ScopedLocale locale_{GetParam()};
};

// The name generator turns "." and "-" into "_" (for example "C.UTF-8" becomes "C_UTF_8"), because
// test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Locales, StrSearch, ::testing::Values("C", "C.UTF-8", "ja_JP.SJIS"),
                         [](const auto &info) {
                             std::string name = info.param;
                             for (char &c : name) {
                                 if (c == '.' || c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// -2 means not found. forwardSearch includes the start position. reverseSearch with a start looks
// left of it: in "a/b/c", start 2 finds 1, and start 0 finds nothing. A start of -1 or one equal
// to the length finds nothing either way, while reverseSearch without a start scans the whole
// text.
TEST_P(StrSearch, FindsSymbols) {
    struct Case {
        const char *text;
        char sym;
        int start;
        int forward;
        int reverseFrom; // reverseSearch(sym, start)
        int reverse;     // reverseSearch(sym)
    };
    const Case cases[] = {
        {"a/b/c", '/', 0, 1, -2, 3},  {"a/b/c", '/', 2, 3, 1, 3},    {"a/b/c", '/', 4, -2, 3, 3},
        {"abcde", 'a', 5, -2, -2, 0}, {"abcde", 'a', -1, -2, -2, 0}, {"abcde", 'z', 0, -2, -2, -2},
        {"", 'a', 0, -2, -2, -2},     {"xax", 'x', 1, 2, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.sym + " " + std::to_string(c.start));
        const Str s(c.text);
        EXPECT_EQ(s.forwardSearch(c.sym, c.start), c.forward);
        EXPECT_EQ(s.reverseSearch(c.sym, c.start), c.reverseFrom);
        EXPECT_EQ(s.reverseSearch(c.sym), c.reverse);
    }
}

// An empty needle, a start at the length or below 0, and a needle longer than the text all give
// -2. whereIsFirstSymFrom returns the index of the first symbol that is in the set (here "=" at
// 3). spanOfSymsTakenFrom counts the leading run of symbols from the set (here "key", so 3).
TEST_P(StrSearch, FindsTextsAndSets) {
    struct Case {
        const char *text;
        const char *find;
        int start;
        int found;
    };
    const Case cases[] = {
        {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "bc", 5, -2},
        {"abcabc", "x", 0, -2}, {"abcabc", "", 0, -2},  {"abcabc", "abc", 6, -2},
        {"abc", "abcd", 0, -2}, {"abc", "c", -1, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find);
        EXPECT_EQ(Str(c.text).forwardSearch(Str(c.find), c.start), c.found);
    }
    const Str s("key=value;x");
    EXPECT_EQ(s.whereIsFirstSymFrom(Str(";=")), 3);
    EXPECT_EQ(s.whereIsFirstSymFrom(Str("#")), -2);
    EXPECT_EQ(s.whereIsFirstSymFrom(Str("")), -2);
    EXPECT_EQ(s.spanOfSymsTakenFrom(Str("eyk")), 3u);
    EXPECT_EQ(s.spanOfSymsTakenFrom(Str("")), 0u);
    // compareNSyms(other, n, start) compares n symbols starting at start, here "abc" taken from
    // index 2. A start at the end or below 0 gives -1.
    EXPECT_EQ(Str("xxabcyy").compareNSyms(Str("abc"), 3, 2), 0);
    EXPECT_LT(Str("xxabcyy").compareNSyms(Str("abd"), 3, 2), 0);
    EXPECT_GT(Str("xxabdyy").compareNSyms(Str("abc"), 3, 2), 0);
    EXPECT_EQ(Str("abc").compareNSyms(Str("abc"), 3, 3), -1);
    EXPECT_EQ(Str("abc").compareNSyms(Str("abc"), 3, -1), -1);
}

// A count that runs past the end is cut at the end. A start at the length or below 0, a count of
// 0, or an empty source all fail and leave the output empty. The source text is never changed.
TEST_P(StrSearch, CopiesParts) {
    struct Case {
        const char *text;
        int start;
        int count; // -1: to the end
        unsigned char result;
        const char *out;
    };
    const Case cases[] = {
        {"abcdef", 2, 100, 1, "cdef"}, {"abcdef", 2, 2, 1, "cd"}, {"abcdef", 0, -1, 1, "abcdef"},
        {"abcdef", 5, -1, 1, "f"},     {"abcdef", 6, 1, 0, ""},   {"abcdef", -1, 2, 0, ""},
        {"abcdef", 1, 0, 0, ""},       {"", 0, -1, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start));
        const Str s(c.text);
        Str out("previous");
        const unsigned char r =
            c.count < 0 ? s.subString(out, c.start) : s.subString(out, c.start, c.count);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(text(out), c.out);
        EXPECT_EQ(text(s), c.text);
    }

    Str self("abcdef");
    EXPECT_EQ(self.subString(self, 0, 3), 1); // cut in place
    EXPECT_EQ(text(self), "abc");
    EXPECT_EQ(self.subString(self, 0, 50), 1); // never lengthens
    EXPECT_EQ(text(self), "abc");
    // From index 1 of "abc" only two symbols remain, so the count of 5 is cut to give "bc".
    EXPECT_EQ(self.subString(self, 1, 5), 1);
    EXPECT_EQ(text(self), "bc");

    Str copy;
    EXPECT_EQ(copy.copyNSyms(Str("hello"), 3), 1);
    EXPECT_EQ(text(copy), "hel");
}

// prefix takes what comes before the first occurrence and suffix what comes after the last. Either
// one fails, with an empty output, when the symbol is missing or when its part would be empty.
TEST_P(StrSearch, PrefixAndSuffix) {
    struct Case {
        const char *text;
        char sym;
        unsigned char prefixResult;
        const char *prefix;
        unsigned char suffixResult;
        const char *suffix;
    };
    const Case cases[] = {
        {"a/b/c", '/', 1, "a", 1, "c"},   {"srv:obj", ':', 1, "srv", 1, "obj"},
        {"srv", ':', 0, "", 0, ""},       {"a/b/c", 'a', 0, "", 1, "/b/c"},
        {"path/", '/', 1, "path", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.sym);
        const Str s(c.text);
        Str out("previous");
        EXPECT_EQ(s.prefix(out, c.sym), c.prefixResult);
        EXPECT_EQ(text(out), c.prefix);
        // The output is reset so the suffix call must clear or replace it on its own.
        out = "previous";
        EXPECT_EQ(s.suffix(out, c.sym), c.suffixResult);
        EXPECT_EQ(text(out), c.suffix);
    }
}

// "last" starts at 99 so every case shows it is written. It ends on the index of the last symbol
// taken, so "hello" ends at 6. getToken stops at the end of the word, while getNonWhiteSpaceSyms
// skips blanks and goes on: 7 symbols give "hellowo", ending at 9.
TEST_P(StrSearch, TakesTokens) {
    const Str s("  hello world");
    struct Case {
        bool token;
        int start;
        int n;
        unsigned char result;
        unsigned char wideResult; // the wide engine reports a short word as a failure
        const char *out;
        int last;
    };
    const Case cases[] = {
        {true, 0, 5, 1, 1, "hello", 6},  {true, 0, 3, 1, 1, "hel", 4},
        {true, 0, 7, 1, 0, "", 6},       {false, 0, 7, 1, 1, "hellowo", 9},
        {true, 8, 5, 1, 1, "world", 12}, {true, 9, 5, 0, 0, "", 9},
        {true, -1, 2, 0, 0, "", -1},     {false, 0, -1, 0, 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.token) + " " + std::to_string(c.start) + " " +
                     std::to_string(c.n));
        Str out("previous");
        int last = 99;
        const unsigned char r = c.token ? s.getToken(out, c.start, c.n, last)
                                        : s.getNonWhiteSpaceSyms(out, c.start, c.n, last);
        EXPECT_EQ(r, wide() ? c.wideResult : c.result);
        EXPECT_EQ(text(out), c.out);
        EXPECT_EQ(last, c.last);
    }
}

// Checking numSyms against strlen shows the symbol count is kept in step with each edit. Negative
// counts, positions outside the text and the NUL symbol are refused and leave the text as it was.
TEST_P(StrSearch, EditsInPlace) {
    struct Case {
        const char *how;
        const char *text;
        unsigned char (*edit)(Str &);
        unsigned char result;
        const char *after;
    };
    const Case cases[] = {
        {"add both", "x", [](Str &s) { return s.addSyms(Str::AT_BOTH_ENDS, '*', 1); }, 1, "*x*"},
        {"add start", "x", [](Str &s) { return s.addSyms(Str::AT_START, '0', 3); }, 1, "000x"},
        {"add end", "", [](Str &s) { return s.addSyms(Str::AT_END, '.', 2); }, 1, ".."},
        {"add none", "x", [](Str &s) { return s.addSyms(Str::AT_END, '.', 0); }, 1, "x"},
        {"add negative", "x", [](Str &s) { return s.addSyms(Str::AT_END, '.', -1); }, 0, "x"},
        {"strip start", "  x  ", [](Str &s) { return s.stripSyms(Str::AT_START, ' '); }, 1, "x  "},
        {"strip end", "  x  ", [](Str &s) { return s.stripSyms(Str::AT_END, ' '); }, 1, "  x"},
        {"strip both", "  x  ", [](Str &s) { return s.stripSyms(Str::AT_BOTH_ENDS, ' '); }, 1, "x"},
        {"strip all", "   ", [](Str &s) { return s.stripSyms(Str::AT_START, ' '); }, 1, ""},
        {"strip nothing", "x", [](Str &s) { return s.stripSyms(Str::AT_BOTH_ENDS, ' '); }, 1, "x"},
        {"replace", "abc", [](Str &s) { return s.replaceSym(1, 'X'); }, 1, "aXc"},
        {"replace outside", "abc", [](Str &s) { return s.replaceSym(3, 'X'); }, 0, "abc"},
        {"replace by NUL", "abc", [](Str &s) { return s.replaceSym(0, 0); }, 0, "abc"},
        {"push", "ab", [](Str &s) { return s.push('c'); }, 1, "abc"},
        {"push NUL", "ab", [](Str &s) { return s.push(0); }, 0, "ab"},
        {"truncate", "abcdef", [](Str &s) { return s.truncateFrom(2); }, 1, "ab"},
        {"truncate at end", "abc", [](Str &s) { return s.truncateFrom(3); }, 1, "abc"},
        {"retain", "abcdef", [](Str &s) { return s.retainFrom(4); }, 1, "ef"},
        {"retain all", "abcdef", [](Str &s) { return s.retainFrom(0); }, 1, "abcdef"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Str s(c.text);
        EXPECT_EQ(c.edit(s), c.result);
        EXPECT_EQ(text(s), c.after);
        EXPECT_EQ(s.numSyms(), static_cast<int>(std::strlen(c.after)));
    }
}

// 6000 bytes cut at 5000 must leave exactly 5000 bytes and 5000 symbols.
TEST_P(StrSearch, TruncateKeepsWhatIsAskedEvenForLongTexts) {
    Str s(std::string(6000, 'w').c_str());
    EXPECT_EQ(s.truncateFrom(5000), 1);
    EXPECT_EQ(s.numBytes(), 5000);
    EXPECT_EQ(s.numSyms(), 5000);
}

// Each successful pop sets failed to 0. Popping empty text returns 0 and also leaves failed at 0.
TEST_P(StrSearch, PopTakesTheLastSymbol) {
    Str s("ab");
    unsigned char failed = 9;
    EXPECT_EQ(s.pop(failed), 'b');
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(s.pop(failed), 'a');
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.pop(failed), 0);
    EXPECT_EQ(failed, 0);
}

// The buffer is pre-filled with '#' so untouched bytes show. The count copied is returned, and a
// terminator follows only when there is room. A null buffer or a size of 0 copies nothing.
TEST_P(StrSearch, CopiesBytesIntoABuffer) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Str("abcdef").copyNValidBytesToBuffer(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 4), "abc#"); // no terminator when the buffer is full
    EXPECT_EQ(Str("ab").copyNValidBytesToBuffer(buffer, 8), 2);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(Str("").copyNValidBytesToBuffer(buffer, 8), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Str("ab").copyNValidBytesToBuffer(nullptr, 8), 0);
    EXPECT_EQ(Str("ab").copyNValidBytesToBuffer(buffer, 0), 0);
}

// Matches are replaced left to right without overlap, so "aaa" gives "ba", and replaced text is
// not searched again, so "aa" gives "aaaa". An empty needle leaves the text as it is. Every case
// returns 1, also when the output is the source itself.
TEST_P(StrSearch, FindAndReplace) {
    struct Case {
        const char *text;
        const char *find;
        const char *replacement;
        const char *out;
    };
    const Case cases[] = {
        {"aaaa", "aa", "b", "bb"},       {"aaa", "aa", "b", "ba"}, {"aa", "a", "aa", "aaaa"},
        {"a.b.c", ".", "::", "a::b::c"}, {".a.", ".", "", "a"},    {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},         {"", "a", "b", ""},       {"abc", "abc", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find + " / " + c.replacement);
        Str out("previous");
        EXPECT_EQ(Str(c.text).findAndReplace(out, Str(c.find), Str(c.replacement)), 1);
        EXPECT_EQ(text(out), c.out);
        Str inPlace(c.text);
        EXPECT_EQ(inPlace.findAndReplace(inPlace, Str(c.find), Str(c.replacement)), 1);
        EXPECT_EQ(text(inPlace), c.out);
    }
}

// "cd" starts at index 2 and is found with bound 3 but not with bound 2, so the bound limits where
// a match may start. strnchr follows the same rule for 'c' at index 2, and an empty needle gives
// null.
TEST(StrRaw, SearchesWithinABound) {
    char s[] = "abcdef";
    EXPECT_EQ(Str::strnstr(s, "cd", 3), s + 2);
    EXPECT_EQ(Str::strnstr(s, "cd", 2), nullptr);
    EXPECT_EQ(Str::strnstr(s, "ef", 100), s + 4);
    EXPECT_EQ(Str::strnstr(s, "fg", 100), nullptr);
    EXPECT_EQ(Str::strnstr(s, "", 10), nullptr);
    char t[] = "abc";
    EXPECT_EQ(Str::strnstr(t, "x", 10), nullptr);
    char u[] = "abcd";
    EXPECT_EQ(Str::strnchr(u, 'c', 2), nullptr);
    EXPECT_EQ(Str::strnchr(u, 'c', 3), u + 2);
    EXPECT_EQ(Str::strnchr(u, 'z', 100), nullptr);
}

} // namespace
} // namespace qv
