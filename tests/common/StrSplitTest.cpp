// Splitting and tokenizing of Str.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/SimpleList.h"
#include "common/Str.h"
#include "support/ScopedLocale.h"

#include "StrTestSupport.h"

namespace qv {
namespace {

using test::ScopedLocale;
using test::text;
using Parts = std::vector<std::string>;

// The iterator walks the list from its first element, and next returns null after the last one,
// which ends the loop.
Parts parts(SimpleList<Str> &list) {
    Parts out;
    SimpleListIterator it(list);
    while (auto *s = static_cast<Str *>(it.next()))
        out.push_back(text(*s));
    return out;
}

// Space, tab and newline split words outside quotes, and a quoted passage stays in its word with
// its quotes. Inside a passage, a backslash keeps the quote after it from closing the passage.
// Blank or empty text gives no words and still returns 1.
TEST(StrTokenize, SplitsAtWhiteSpaceOutsideQuotedPassages) {
    struct Case {
        const char *text;
        Parts words;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"copy 'my file' b", {"copy", "'my file'", "b"}},
        {"  a\t\tb \n c  ", {"a", "b", "c"}},
        {"a\\'b c", {"a\\'b c"}}, // the quote opens a passage that runs to the end
        {"'it\\'s' x", {"'it\\'s'", "x"}},
        {"x\"a 'b\" c", {"x\"a 'b\"", "c"}}, // the other quote is ordinary inside
        {"a\"\"b c", {"a\"\"b", "c"}},
        {"'unclosed rest of it", {"'unclosed rest of it"}},
    };
    for (const auto &c : cases) {
        SimpleList<Str> words;
        EXPECT_EQ(Str(c.text).tokenize(words), 1);
        EXPECT_EQ(parts(words), c.words) << c.text;
    }
}

// New words are appended after the existing ones, and the list's current element is then its first
// one.
TEST(StrTokenize, AppendsToTheListAndRewindsIt) {
    SimpleList<Str> words;
    words.insert(Str("old"));
    EXPECT_EQ(Str("new one").tokenize(words), 1);
    EXPECT_EQ(parts(words), (Parts{"old", "new", "one"}));
    EXPECT_EQ(text(*words.current()), "old");
}

// Delimiter sets are arrays of unsigned short that end in 0.
const unsigned short kComma[] = {',', 0};
const unsigned short kBlank[] = {' ', 0};
const unsigned short kBlankComma[] = {' ', ',', 0};
const unsigned short kNone[] = {0};

// Empty tokens between delimiters are dropped, and the result is the number of tokens stored. A
// max of -1 means no limit, while 0 or -5 gives none. An empty set gives the whole text with max
// -1 but nothing with max 2, and a null set gives nothing.
TEST(StrExtract, TakesTheNonEmptyTokensBetweenDelimiters) {
    struct Case {
        const char *text;
        const unsigned short *delims;
        int max;
        int result;
        Parts tokens;
    };
    const Case cases[] = {
        {",a,,b,", kComma, -1, 2, {"a", "b"}},
        {"a b c", kBlank, 1, 1, {"a"}},
        {"a b c", kBlank, 2, 2, {"a", "b"}},
        {"a b c", kBlank, 5, 3, {"a", "b", "c"}},
        {" a, b ,c", kBlankComma, -1, 3, {"a", "b", "c"}},
        {"a b", kNone, -1, 1, {"a b"}}, // an empty set lets the whole text through
        {"a b", kNone, 2, 0, {}},
        {"a b", nullptr, -1, 0, {}},
        {"a b", kBlank, 0, 0, {}},
        {"a b", kBlank, -5, 0, {}},
        {"", kBlank, -1, 0, {}},
        {",,,", kComma, -1, 0, {}},
    };
    for (const auto &c : cases) {
        SimpleList<Str> tokens;
        EXPECT_EQ(Str(c.text).extract(c.delims, tokens, c.max), c.result) << c.text;
        EXPECT_EQ(parts(tokens), c.tokens) << c.text << " max " << c.max;
    }
}

// Every comma ends a field, so a trailing comma adds an empty one, while empty text gives no
// fields at all. max works as in extract, and the result equals the number of fields.
TEST(StrSplit, KeepsEmptyFields) {
    struct Case {
        const char *text;
        int max;
        Parts fields;
    };
    const Case cases[] = {
        {"a,,b,", -1, {"a", "", "b", ""}}, {"a", -1, {"a"}}, {",", -1, {"", ""}}, {"", -1, {}},
        {"a,b,c", 2, {"a", "b"}},          {",b", 1, {""}},  {"a,b", 0, {}},      {"a,b", -2, {}},
    };
    for (const auto &c : cases) {
        SimpleList<Str> fields;
        EXPECT_EQ(Str(c.text).split(',', fields, c.max), static_cast<int>(c.fields.size()));
        EXPECT_EQ(parts(fields), c.fields) << c.text << " max " << c.max;
    }
}

// The array forms stop at the given count and return how many elements were filled. A null array
// gives 0.
TEST(StrSplit, ArrayFormsCopyIntoTheCallersElements) {
    Str fields[4];
    EXPECT_EQ(Str("x,,y").split(',', 4, fields), 3);
    EXPECT_EQ(text(fields[0]), "x");
    EXPECT_EQ(text(fields[1]), "");
    EXPECT_EQ(text(fields[2]), "y");
    Str tokens[2];
    EXPECT_EQ(Str("p q r").extract(kBlank, 2, tokens), 2);
    EXPECT_EQ(text(tokens[1]), "q");
    EXPECT_EQ(Str("p q").extract(kBlank, -1, nullptr), 0);
}

// Each call removes the first token and the delimiters before it. The result is 2 when text
// remains after that, 1 when the text is used up, and 0 when no token is left, in which case any
// remaining delimiters are also cleared. A null or empty set gives 0 and keeps the text.
TEST(StrExtractAndRetain, TakesOneTokenAtATime) {
    struct Step {
        int result;
        const char *token;
        const char *rest;
    };
    struct Case {
        const char *text;
        const unsigned short *delims;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {" a b ", kBlank, {{2, "a", " b "}, {2, "b", " "}, {0, "", ""}}},
        {",,x", kComma, {{1, "x", ""}, {0, "", ""}}},
        {"x", nullptr, {{0, "", "x"}}},
        {"x", kNone, {{0, "", "x"}}},
    };
    for (const auto &c : cases) {
        Str s(c.text);
        for (const auto &step : c.steps) {
            Str token("stale");
            EXPECT_EQ(s.extractAndRetain(c.delims, token), step.result) << c.text;
            EXPECT_EQ(text(token), step.token) << c.text;
            EXPECT_EQ(text(s), step.rest) << c.text;
        }
    }
}

// pos starts at the opening delimiter and ends at the closing one (index 8 in the first case), and
// the content is appended after "pre:". With keep set, an escaped quote still loses its backslash
// but an escaped backslash keeps both. An unclosed passage returns 0 with pos at the end, and a
// start past the end changes nothing in the output.
TEST(StrAppendDelimited, ResolvesEscapesUpToTheClosingDelimiter) {
    struct Case {
        const char *src;
        int start;
        unsigned short delim;
        unsigned char keep;
        int result;
        int pos;
        const char *out;
    };
    const Case cases[] = {
        {"'a\\'b\\\\c'", 0, '\'', 0, 1, 8, "a'b\\c"},
        {"'a\\'b\\\\c'", 0, '\'', 1, 1, 8, "a'b\\\\c"},
        {"'abc", 0, '\'', 0, 0, 4, "abc"},
        {"x=\"v w\" rest", 2, '"', 0, 1, 6, "v w"},
        {"''", 0, '\'', 0, 1, 1, ""},
        {"'\\\\\\''", 0, '\'', 0, 1, 5, "\\'"},
        {"'a'", 5, '\'', 0, 0, 3, ""},
    };
    for (const auto &c : cases) {
        Str out("pre:");
        int pos = c.start;
        EXPECT_EQ(Str::AppendDelimitedStr(Str(c.src), pos, c.delim, out, c.keep), c.result)
            << c.src;
        EXPECT_EQ(pos, c.pos) << c.src;
        EXPECT_EQ(text(out), std::string("pre:") + c.out) << c.src;
    }
}

TEST(StrSplitMultibyte, CutsBetweenCharactersAndKeepsTheirBytes) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    SimpleList<Str> words;
    // The multibyte space separates words like an ASCII blank. The second byte of SO_SJIS does not
    // escape the quote, so "' x'" stays one quoted passage.
    EXPECT_EQ(Str("a" SPACE_SJIS SO_SJIS "' x'").tokenize(words), 1);
    EXPECT_EQ(parts(words), (Parts{"a", SO_SJIS "' x'"}));

    const unsigned short at[] = {'@', 0};
    SimpleList<Str> tokens;
    // extract splits only at the symbols in its set, so the multibyte space becomes a token of its
    // own.
    EXPECT_EQ(Str(SPACE_SJIS "@a").extract(at, tokens, -1), 2);
    EXPECT_EQ(parts(tokens), (Parts{SPACE_SJIS, "a"}));

    // The second byte of the character does not escape the closing quote.
    Str out;
    int pos = 0;
    // pos counts symbols, not bytes: the closing quote follows one character and so sits at symbol
    // 2.
    EXPECT_EQ(Str::AppendDelimitedStr(Str("'" SO_SJIS "'z"), pos, '\'', out, 0), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(text(out), SO_SJIS);
}

TEST(StrSplitMultibyte, CharactersBeyondSixteenBitsSurvive) {
    ScopedLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    const std::string face = "\xf0\x9f\x98\x80"; // U+1F600
    SimpleList<Str> words;
    // The four-byte character has to come through unchanged both inside a word and inside a quoted
    // passage.
    EXPECT_EQ(Str(("a " + face + "b '" + face + " c'").c_str()).tokenize(words), 1);
    EXPECT_EQ(parts(words), (Parts{"a", face + "b", "'" + face + " c'"}));
}

} // namespace
} // namespace qv
