// Formatting, wildcard matching, quoting and position display of Str.

#include <cfloat>
#include <climits>
#include <cstdarg>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/Str.h"
#include "support/ScopedLocale.h"

#include "StrTestSupport.h"

namespace qv {
namespace {

using test::ScopedLocale;
using test::text;

// A call of Format with fixed arguments and the format of the case.
using Call = std::function<unsigned char(Str &, const char *)>;
template <typename... A> Call with(A... a) {
    return [=](Str &out, const char *format) { return Str::Format(out, format, a...); };
}

struct FormatCase {
    const char *format;
    Call call;
    const char *expected;
};

void check(const FormatCase &c) {
    // The output starts as "stale", so each case also shows that Format replaces earlier content
    // instead of appending to it.
    Str out("stale");
    EXPECT_EQ(c.call(out, c.format), 1) << c.format;
    EXPECT_EQ(text(out), c.expected) << c.format;
}

// The width and flag cases pin down padding: "%5d" pads 42 to five columns on the left, "-" moves
// the padding to the right, and "0" pads with zeros.
TEST(StrFormat, RendersEveryConversionWithFlagsWidthAndPrecision) {
    // A stack variable gives a real address, so the "%p" output can be checked against the C
    // library's own rendering of it.
    int local = 0;
    const FormatCase cases[] = {
        {"%s-%d", with("ab", 5), "ab-5"},
        {"%5d|", with(42), "   42|"},
        {"%-5d|", with(42), "42   |"},
        {"%05d", with(42), "00042"},
        {"%+d % d", with(3, 4), "+3  4"},
        {"%i", with(-7), "-7"},
        {"%o", with(8), "10"},
        {"%u", with(4294967295u), "4294967295"},
        {"%x %X %#x", with(255, 255, 255), "ff FF 0xff"},
        {"%.3d", with(7), "007"},
        {"%e", with(1234.5), "1.234500e+03"},
        {"%E", with(1234.5), "1.234500E+03"},
        {"%.2f|%8.3f|%-8.1f|", with(3.14159, 3.14159, 2.0), "3.14|   3.142|2.0     |"},
        {"%lf", with(2.5), "2.500000"},
        {"%s|%6s|%-6s|%.2s", with("abc", "abc", "abc", "abc"), "abc|   abc|abc   |ab"},
        {"[%s]", with(static_cast<const char *>(nullptr)), "[(null)]"},
        {"%ls", with("narrow"), "narrow"}, // a C string whatever the "l"
        {"%c%c", with('A', 0x142), "AB"},  // the low byte
        {"%5c|", with('A'), "A|"},         // one symbol: the width is not used
        {"%C", with('Z'), "Z"},
        {"%p", with(reinterpret_cast<void *>(0x1234)), "0x1234"},
        {"%p", with(static_cast<void *>(nullptr)), "0x0"},
        {"%8p|%-8p|", with(reinterpret_cast<void *>(0xab), reinterpret_cast<void *>(0xab)),
         "    0xab|0xab    |"},
    };
    for (const auto &c : cases)
        check(c);
    // The expected text is built by snprintf with "0x%lx", so "%p" must give lower-case hex after
    // a "0x" prefix, with no zero padding.
    char address[32];
    std::snprintf(address, sizeof address, "0x%lx", reinterpret_cast<unsigned long>(&local));
    Str out;
    EXPECT_EQ(Str::Format(out, "%p", static_cast<void *>(&local)), 1);
    EXPECT_EQ(text(out), address);
}

// The expected values require a 64-bit long. In "%2$ld %1$d" argument 2 is read as a long and
// argument 1 as an int, and 1L << 40 prints as 1099511627776.
TEST(StrFormat, ReadsLongArgumentsWhereAnLStands) {
    const FormatCase cases[] = {
        {"%ld", with(LONG_MAX), "9223372036854775807"},
        {"%ld", with(LONG_MIN), "-9223372036854775808"},
        {"%lu", with(ULONG_MAX), "18446744073709551615"},
        {"%lx|%d", with(0x123456789abcdefL, 5), "123456789abcdef|5"},
        {"%15ld|", with(-42L), "            -42|"},
        {"%2$ld %1$d", with(1, 1L << 40), "1099511627776 1"},
    };
    for (const auto &c : cases)
        check(c);
}

// In "%1$s %s" the plain "%s" takes argument 2, the one after the last positional argument read.
// In "%3$.1f" the value 0.25 prints as "0.2".
TEST(StrFormat, PositionalConversionsReorderTheArguments) {
    const FormatCase cases[] = {
        {"%2$s %1$s", with("a", "b"), "b a"},
        {"%2$s %3$s %1$s", with("a", "b", "c"), "b c a"},
        {"%1$s %s", with("a", "b"), "a b"},
        // Arguments are read in number order, each as its own conversion says.
        {"%2$d-%1$s", with("x", 5), "5-x"},
        {"%3$.1f %1$c %2$5s", with('q', "ab", 0.25), "0.2 q    ab"},
        {"%d%d%d%d%d%d%d%d%d", with(1, 2, 3, 4, 5, 6, 7, 8, 9), "123456789"},
    };
    for (const auto &c : cases)
        check(c);
}

// "%%" gives one per-cent sign and reads no argument, so an empty argument list is enough. An
// empty format gives an empty result and still succeeds.
TEST(StrFormat, PerCentSignsAndPlainText) {
    const FormatCase cases[] = {
        {"100%%", with(), "100%"}, {"%d%%", with(7), "7%"},
        {"%%d", with(), "%d"},     {"plain text", with(), "plain text"},
        {"", with(), ""},
    };
    for (const auto &c : cases)
        check(c);
}

// "%20000d" gives 19999 spaces and "1". "%.9000f" of DBL_MAX gives 309 integer digits, the point
// and 9000 fraction digits, 9310 bytes in all.
TEST(StrFormat, ValuesOfAnyLengthAreKeptWhole) {
    const std::string longText(20000, 'x');
    Str out;
    EXPECT_EQ(Str::Format(out, "<%s>", longText.c_str()), 1);
    EXPECT_EQ(text(out), "<" + longText + ">");
    EXPECT_EQ(Str::Format(out, "%20000d", 1), 1);
    EXPECT_EQ(out.numBytes(), 20000);
    EXPECT_EQ(Str::Format(out, "%.9000f", DBL_MAX), 1);
    EXPECT_EQ(out.numBytes(), 309 + 1 + 9000);
}

// Each rejected format must both return 0 and clear the "stale" text. Nine plain "%d" conversions
// succeed in the test above, while ten are refused here.
TEST(StrFormat, BadFormatsGiveZeroAndAnEmptyResult) {
    const FormatCase cases[] = {
        {"abc%", with(1), ""},
        {"%q", with(1), ""},
        {"%2$s", with("a", "b"), ""},    // argument 1 never named
        {"%0$s", with("a"), ""},         // no argument 0
        {"%2$s %s", with("a", "b"), ""}, // argument 2 named twice
        {"%1234567d", with(1), ""},      // a conversion of 8 symbols
        {"%5%d", with(1), ""},           // a per-cent sign inside a conversion
        {"%*d", with(5, 42), ""},        // would read an argument as a width
        {"%.*f", with(2, 1.5), ""},      // ... or as a precision
        {"%n", with(nullptr), ""},       // would write through an argument
        {"%hd %lld %Lf %zu %jd", with(1, 2LL, 3.0L, size_t{4}, 5L), ""},
        {"%d%d%d%d%d%d%d%d%d%d", with(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), ""},
        {"%\xc3\xa9"
         "d",
         with(1), ""}, // a symbol above 127 in a conversion
        {"%1$", with(1), ""},
    };
    for (const auto &c : cases) {
        Str out("stale");
        EXPECT_EQ(c.call(out, c.format), 0) << c.format;
        EXPECT_EQ(text(out), "") << c.format;
    }
    // A null format is refused in the same way, and the output is still emptied.
    Str out("stale");
    EXPECT_EQ(Str::Format(out, static_cast<const char *>(nullptr)), 0);
    EXPECT_TRUE(out.isEmpty());
}

// Two formats served from one argument list: the second reads where the first stopped.
unsigned char formatTwice(Str &first, Str &second, const char *f1, const char *f2, ...) {
    va_list args;
    va_start(args, f2);
    // The second call must read on from where the first stopped, so the va_list is handed to
    // Format and advanced by it.
    unsigned char ok = Str::Format(args, first, f1);
    // The "&=" keeps 1 only when both calls succeed. The second call runs even when the first
    // fails.
    ok &= Str::Format(args, second, f2);
    va_end(args);
    return ok;
}

// The first format names arguments 1 and 2 (7 and "x"), so both are consumed. The second format
// then starts at 9L and reads 0.5 after it.
TEST(StrFormat, AnArgumentListIsAdvancedPastWhatWasRead) {
    Str first, second;
    EXPECT_EQ(formatTwice(first, second, "%2$s-%1$d", "[%ld|%.1f]", 7, "x", 9L, 0.5), 1);
    EXPECT_EQ(text(first), "x-7");
    EXPECT_EQ(text(second), "[9|0.5]");
}

TEST(StrFormat, MultibyteTextPassesThroughAndCIsOneSymbol) {
    // ASSERT ends the test when the locale cannot be set, so the byte strings are never formatted
    // under another encoding.
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    Str out;
    // "%C" with 0x3042 must produce the same bytes as A_SJIS, so a wide character is written as
    // its multibyte form.
    EXPECT_EQ(Str::Format(out, A_SJIS "%s" SO_SJIS "%C", I_SJIS, 0x3042), 1);
    EXPECT_EQ(text(out), A_SJIS I_SJIS SO_SJIS A_SJIS);
}

struct MatchCase {
    const char *text;
    const char *pattern;
    int expected;
};

// The pattern must cover the whole text: "abc" fails against "a*b", and an empty pattern matches
// only empty text. "*" is the only wildcard, and in "a*c" against the text "a*c" it simply matches
// the literal star.
TEST(StrMatch, StarStandsForAnyRunOfSymbols) {
    const MatchCase cases[] = {
        {"abc", "a*c", 1},
        {"abc", "a*b", 0},
        {"abc", "*", 1},
        {"abc", "**", 1},
        {"abc", "", 0},
        {"", "*", 1},
        {"", "", 1},
        {"", "a*", 0},
        {"ab", "ab*b", 0},
        {"axbxc", "a*b*c", 1},
        {"abc", "abc", 1},
        {"abc", "ABC", 0},
        {"a", "a*a", 0},
        {"aa", "a*a", 1},
        {"abcbc", "a*bc", 1},
        {"file.txt", "*.txt", 1},
        {"file.txt.bak", "*.txt", 0},
        {"ab", "a**b", 1},
        {"prt01.host", "prt*.*", 1},
        {"xaby", "*ab*", 1},
        {"xy", "*ab*", 0},
        {"a*c", "a*c", 1},
        {"abc", "a?c", 0}, // no other wildcard
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(c.text).isMatch(Str(c.pattern)), c.expected)
            << "'" << c.text << "' against '" << c.pattern << "'";
}

// Matching moves over whole characters, so a backslash or a byte that sits inside a two-byte
// character is never matched on its own.
TEST(StrMatch, MultibyteTextMatchesWholeCharactersOnly) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    const MatchCase cases[] = {
        {SO_SJIS, "*\\*", 0},                  // the second byte is no backslash here
        {"x" SO_SJIS "y", "*" SO_SJIS "*", 1}, // the whole character is found
        {A_SJIS I_SJIS, A_SJIS "*", 1},
        {A_SJIS I_SJIS, "*" I_SJIS, 1},
        {A_SJIS I_SJIS, "*\xa2", 0}, // the last byte alone is no character
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(c.text).isMatch(Str(c.pattern)), c.expected) << c.pattern;
}

// enquote wraps the text in the given quote and puts a backslash before each backslash and each
// such quote. The other quote kind is left as it is, and any other quote symbol, such as 'x', is
// refused and the text is not changed.
TEST(StrQuote, EnquoteEscapesAndDequoteUndoesIt) {
    struct Case {
        const char *text;
        char quote;
        const char *quoted;
    };
    const Case cases[] = {
        {"it's", '\'', "'it\\'s'"},
        {"a\\b", '\'', "'a\\\\b'"},
        {"say \"hi\"", '"', "\"say \\\"hi\\\"\""},
        {"say \"hi\"", '\'', "'say \"hi\"'"},
        {"", '"', "\"\""},
        {"end\\", '\'', "'end\\\\'"},
        {"\\'x\\\\'", '\'', "'\\\\\\'x\\\\\\\\\\''"},
    };
    for (const auto &c : cases) {
        Str s(c.text);
        EXPECT_EQ(s.enquote(c.quote), 1) << c.text;
        EXPECT_EQ(text(s), c.quoted) << c.text;
        if (*c.text == 0)
            continue; // two quotes alone do not dequote
        EXPECT_EQ(s.dequote(), 1) << c.quoted;
        EXPECT_EQ(text(s), c.text) << c.quoted;
    }
    Str s("abc");
    EXPECT_EQ(s.enquote('x'), 0);
    EXPECT_EQ(text(s), "abc");
}

// Text is left unchanged when it is refused: a lone quote, empty text, unlike quotes at the ends,
// no quotes, an unclosed quote, a quote only at the end, and two quotes with nothing between them.
TEST(StrQuote, DequoteRefusesWhatIsNotQuoted) {
    for (const char *t : {"'", "", "'a\"", "abc", "''", "\"\"", "'abc", "a'"}) {
        Str s(t);
        EXPECT_EQ(s.dequote(), 0) << t;
        EXPECT_EQ(text(s), t);
    }
}

TEST(StrQuote, MultibyteCharactersAreNotTakenForBackslashes) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    // The input is a two-byte character, a quote and a backslash. Only the last two get escapes,
    // so the character's second byte is not treated as a backslash.
    Str s(SO_SJIS "'\\");
    EXPECT_EQ(s.enquote('\''), 1);
    EXPECT_EQ(text(s), "'" SO_SJIS "\\'\\\\'");
    EXPECT_EQ(s.dequote(), 1);
    EXPECT_EQ(text(s), SO_SJIS "'\\");
}

// Output is a newline, the text with tabs and newlines turned into spaces, a newline, and then
// spaces up to the caret. A negative position gives empty output, and a position past the end puts
// the caret under the last symbol.
TEST(StrShowPosition, PutsTheCaretUnderTheSymbol) {
    std::string hundred;
    // Digits that cycle 0 to 9 make the start of each 40-symbol window visible in the expected
    // text.
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char>('0' + i % 10);
    struct Case {
        std::string text;
        int pos;
        std::string expected;
    };
    // Far from both ends the caret sits 20 columns in: position 50 shows symbols 30 to 69.
    // Position 39, however, gives a window starting at symbol 0, with the caret at column 39.
    const Case cases[] = {
        {"abc", 1, "\nabc\n ^"},
        {"abc", -1, ""},
        {"abc", 10, "\nabc\n  ^"},
        {"abc", 0, "\nabc\n^"},
        {"", 0, "\n\n^"},
        {"a\tb\nc", 4, "\na b c\n    ^"},
        {hundred, 50, "\n" + hundred.substr(30, 40) + "\n" + std::string(20, ' ') + "^"},
        {hundred, 45, "\n" + hundred.substr(25, 40) + "\n" + std::string(20, ' ') + "^"},
        // Near the end the window widens to the left only and leaves out the last symbol.
        {hundred, 98, "\n" + hundred.substr(59, 40) + "\n" + std::string(39, ' ') + "^"},
        {hundred, 120, "\n" + hundred.substr(60, 40) + "\n" + std::string(39, ' ') + "^"},
        {hundred, 39, "\n" + hundred.substr(0, 40) + "\n" + std::string(39, ' ') + "^"},
    };
    for (const auto &c : cases) {
        // "stale" makes sure the empty result for position -1 comes from clearing the output.
        Str out("stale");
        Str(c.text.c_str()).showPosition(out, c.pos);
        EXPECT_EQ(text(out), c.expected) << c.text << " at " << c.pos;
    }
}

// Position 3 is the symbol "c". The five spaces are the bytes of the three symbols before it, so
// each of the two wide characters takes two columns.
TEST(StrShowPosition, CountsTheBytesOfWideCharactersBeforeTheCaret) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    Str out;
    Str(A_SJIS "b" I_SJIS "c").showPosition(out, 3);
    EXPECT_EQ(text(out), "\n" A_SJIS "b" I_SJIS "c\n     ^");
}

} // namespace
} // namespace qv
