/*
 * Checks Str, a byte string that moves its text into a locale-chosen character engine (its
 * delegate) the first time a character operation such as numSyms runs. The tests trace when that
 * delegate appears, and that copies and concatenations come back as plain byte strings. They check
 * that comparison, streaming and appending give the same bytes whichever store holds them, and
 * they cover number parsing, classification and case change. Cases that depend on the locale run
 * under ScopedLocale, and the text helper reads the bytes through the ByteBuffer view.
 */
#include "common/Str.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/NlsString.h"
#include "support/ScopedLocale.h"

#include "StrTestSupport.h"

namespace qv {
namespace {

using test::ScopedLocale;
using test::text;

// Even with no text the pointer is never null: a default Str, Str(nullptr) and NULL_STR all give
// an empty C string.
TEST(Str, NewStringIsEmptyWithoutEngine) {
    Str s;
    ASSERT_NE(s.ptr(), nullptr);
    EXPECT_STREQ(s.ptr(), "");
    EXPECT_EQ(s.numBytes(), 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(s.hasDelegate());
    EXPECT_STREQ(Str(nullptr).ptr(), "");
    EXPECT_TRUE(NULL_STR.isEmpty());
    EXPECT_TRUE(NULL_STR == "");
}

TEST(Str, CharacterOperationMovesTheTextIntoTheEngine) {
    for (int length : {5, 100}) { // inline store and heap block
        SCOPED_TRACE(length);
        const std::string content(static_cast<size_t>(length), 'k');
        // Construction alone leaves the text as bytes; numSyms is the first character operation
        // and is what creates the delegate, so the order of the two hasDelegate checks matters.
        Str s(content.c_str());
        EXPECT_FALSE(s.hasDelegate());
        EXPECT_EQ(s.numSyms(), length);
        EXPECT_TRUE(s.hasDelegate());
        EXPECT_EQ(text(s), content);
        // After the move, appending goes to the engine, and the count of 6 or 101 symbols shows
        // the delegate kept the earlier text.
        s += "!";
        EXPECT_EQ(s.numSyms(), length + 1);
        EXPECT_EQ(text(s), content + "!");
    }
}

TEST(Str, EngineFollowsTheLocale) {
    // With no scoped locale the factory picks the single-byte kind, while both named locales give
    // the wide kind, so the kind depends on the locale active when Create runs.
    EXPECT_EQ(NlsString::Create(32, -1)->kind(), NlsString::kSingleByteKind);
    for (const char *name : {"C.UTF-8", "ja_JP.SJIS"}) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        // ASSERT ends the case when the locale is not installed, rather than testing in the wrong
        // locale.
        ASSERT_TRUE(locale.ok());
        EXPECT_EQ(NlsString::Create(32, -1)->kind(), NlsString::kWideKind);
    }
}

TEST(Str, CopiesAreByteStringsAndAssignmentKeepsTheTarget) {
    Str a("alpha");
    a.numSyms();
    // Copy construction and operator+ give byte strings even when the source has a delegate.
    Str copy(a);
    EXPECT_FALSE(copy.hasDelegate());
    EXPECT_EQ(text(copy), "alpha");
    EXPECT_FALSE((a + "x").hasDelegate());

    Str target("old");
    target.numSyms();
    target.setIncreaseLength(64);
    Str source("new text");
    source.setIncreaseLength(16);
    // Assigning into a string that already has a delegate keeps that delegate and its increase
    // length of 64, taking only the text; the 16 of the source is not carried over.
    target = source;
    EXPECT_TRUE(target.hasDelegate());
    EXPECT_EQ(text(target), "new text");
    EXPECT_EQ(target.numSyms(), 8);
    EXPECT_EQ(target.getIncreaseLength(), 64);
    // Self-assignment must leave the text intact.
    target = target;
    EXPECT_EQ(text(target), "new text");
}

TEST(Str, ComparisonIsByteWiseWhateverTheEngine) {
    Str a("same");
    Str b("same");
    // Only a has a delegate, so these comparisons mix the two stores in both orders.
    a.numSyms();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == a);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a == "same");
    EXPECT_TRUE(a != "other");
    // A null pointer is accepted as the right operand and compares unequal.
    EXPECT_FALSE(a == static_cast<const char *>(nullptr));
    EXPECT_TRUE(Str("abc") < Str("abd"));
    EXPECT_TRUE(Str("b") > Str("a"));
    EXPECT_FALSE(Str("a") < Str("a"));
}

TEST(Str, ConcatenationAndAppending) {
    Str s("a");
    s += Str("b");
    s += "c";
    // Numbers are appended as decimal text with no separator, so 7, -8, 9 and 0.5 give "7-890.5".
    s.append(Str("d")).append("e").append(7).append(-8L).append(9UL).append(0.5);
    EXPECT_EQ(text(s), "abcde7-890.5");
    EXPECT_EQ(text(Str("x") + Str("y") + "z"), "xyz");
    // toInt64 replaces the whole text with the value, so 2.5e3 becomes "2500" and the earlier
    // content is gone.
    s.toInt64(2.5e3);
    EXPECT_EQ(text(s), "2500");
    // Appending a string to itself must read the old bytes while the buffer grows; the result is
    // the text twice.
    s += s;
    EXPECT_EQ(text(s), "25002500");
}

TEST(Str, MillionSingleByteAppendsComplete) {
    Str plain;
    // A million one-byte appends check that growth keeps up, first for the plain buffer and then
    // for the engine in each locale.
    for (int i = 0; i < 1000000; ++i) {
        plain += "x";
    }
    EXPECT_EQ(plain.numBytes(), 1000000);

    for (const char *name : {"C", "ja_JP.SJIS"}) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.ok());
        Str engine;
        // numSyms moves the empty string into the engine first, so each push goes through the
        // engine of that locale; push answers 1 for each character added.
        engine.numSyms();
        for (int i = 0; i < 1000000; ++i) {
            ASSERT_EQ(engine.push('y'), 1);
        }
        EXPECT_EQ(engine.numSyms(), 1000000);
        EXPECT_EQ(engine.numBytes(), 1000000);
    }
}

TEST(Str, ReadsWordsAndLines) {
    std::istringstream words("  alpha beta");
    Str s("old");
    // Extraction skips leading blanks, stops at the next blank and replaces the old text.
    words >> s;
    EXPECT_EQ(text(s), "alpha");
    EXPECT_TRUE(words.good());
    words >> s;
    EXPECT_EQ(text(s), "beta");
    EXPECT_FALSE(words.fail());
    // With nothing left the target is emptied and the stream's fail bit is set.
    words >> s;
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(words.fail());

    // The length 14 keeps the embedded NUL in the stream; getLine splits at a newline and also at
    // NUL, and it keeps the carriage return.
    std::istringstream lines(std::string("one\r\ntwo\0three", 14));
    s.getLine(lines);
    EXPECT_EQ(text(s), "one\r");
    s.getLine(lines);
    EXPECT_EQ(text(s), "two");
    // The last line has no terminator; reading it sets no fail bit, and only the following read
    // fails.
    s.getLine(lines);
    EXPECT_EQ(text(s), "three");
    EXPECT_FALSE(lines.fail());
    s.getLine(lines);
    EXPECT_TRUE(lines.fail());

    std::ostringstream os;
    os << Str("shown");
    EXPECT_EQ(os.str(), "shown");
}

// The stream form is the byte count, a space, then the bytes; reading takes 6 bytes here, two
// double-byte characters plus x and y, which makes 4 symbols with U+3046 first.
TEST(Str, StreamFormGoesThroughTheEngine) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    Str s("\x82\xa0\x82\xa2"); // two double-byte characters
    s.numSyms();
    std::ostringstream os;
    s.outstd(os);
    EXPECT_EQ(os.str(), "4 \x82\xa0\x82\xa2");
    std::istringstream is("6 \x82\xa4xy\x82\xa6");
    s.instd(is);
    EXPECT_EQ(s.numSyms(), 4);
    EXPECT_EQ(s[0], 0x3046);
    EXPECT_EQ(s.numBytes(), 6);
}

// Through the ByteBuffer base the delegate's text can still be read and edited, and numSyms sees
// those edits afterwards.
TEST(Str, SeenAsAByteBufferItShowsItsRealText) {
    Str s("abc");
    s.numSyms();
    ByteBuffer &b = s;
    EXPECT_STREQ(b.ptr(), "abc");
    EXPECT_EQ(b.numBytes(), 3);
    b += "def";
    b.append(1);
    EXPECT_EQ(s.numSyms(), 7);
    EXPECT_EQ(text(s), "abcdef1");
    EXPECT_EQ(b.getCharAtIndex(6), '1');
    EXPECT_EQ(s.resizeCharArray(2), 1); // sizing never cuts the text of an engine
    EXPECT_EQ(text(s), "abcdef1");
}

// clean drops the delegate: a short text is kept back in the inline store with no heap block
// allocated.
TEST(Str, CleanReleasesTheEngine) {
    Str s("short");
    s.numSyms();
    EXPECT_EQ(s.clean(), 1);
    EXPECT_FALSE(s.hasDelegate());
    EXPECT_EQ(text(s), "short");
    EXPECT_EQ(s.numBytesAllocated(), 0);
    EXPECT_EQ(s.numSyms(), 5);

    // An 80-byte text does not come back; the string is left empty.
    Str longer(std::string(80, 'l').c_str());
    longer.numSyms();
    EXPECT_EQ(longer.clean(), 1);
    EXPECT_FALSE(longer.hasDelegate());
    EXPECT_TRUE(longer.isEmpty());
}

// Each case runs in two locales, so the results must not depend on them. On refusal the output is
// still set to 0, which is why each case starts it at -1. intVal accepts blanks around the number,
// a lone sign and the empty string. floatVal wants a sign in the exponent, refuses 1.2.3 yet reads
// 1e+5e+2 as 1e5, and refuses 25 digits while accepting 24.
TEST(Str, NumbersFromText) {
    struct Case {
        const char *input;
        unsigned char intOk;
        int intValue;
        unsigned char doubleOk;
        double doubleValue;
    };
    const Case cases[] = {
        {" 42 ", 1, 42, 1, 42},
        {"4 2", 0, 0, 0, 0},
        {"-", 1, 0, 0, 0},
        {"+", 1, 0, 0, 0},
        {"", 1, 0, 1, 0},
        {"-17", 1, -17, 1, -17},
        {"99999999999", 0, 0, 1, 99999999999.0},
        {"1.5e+3", 0, 0, 1, 1500},
        {"1.5e3", 0, 0, 0, 0},
        {"1.2.3", 0, 0, 0, 0},
        {"1e", 0, 0, 0, 0},
        {"  -0.25  ", 0, 0, 1, -0.25},
        {"1e+5e+2", 0, 0, 1, 1e5},
        {"1.", 0, 0, 1, 1},
        {".", 0, 0, 1, 0},
        {"123456789012345678901234", 0, 0, 1, 123456789012345678901234.0},
        {"1234567890123456789012345", 0, 0, 0, 0},
    };
    for (const char *locale : {"C", "C.UTF-8"}) {
        ScopedLocale scoped(locale);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(locale) + " '" + c.input + "'");
            int i = -1;
            EXPECT_EQ(Str(c.input).intVal(i), c.intOk);
            EXPECT_EQ(i, c.intValue);
            double d = -1;
            EXPECT_EQ(Str(c.input).floatVal(d), c.doubleOk);
            EXPECT_DOUBLE_EQ(d, c.doubleValue);
        }
    }
    // The long form refuses -12345678901 but reads -1234567890, so this limit is on the length of
    // the text.
    long l = 0;
    EXPECT_EQ(Str("-12345678901").intVal(l), 0); // 12 characters
    EXPECT_EQ(Str("-1234567890").intVal(l), 1);
    EXPECT_EQ(l, -1234567890L);
    unsigned long u = 0;
    EXPECT_EQ(Str("4294967295").intVal(u), 1);
    EXPECT_EQ(u, 4294967295UL);
    float f = 0;
    EXPECT_EQ(Str("0.125").floatVal(f), 1);
    EXPECT_FLOAT_EQ(f, 0.125f);
}

// Every whole-string test is false on the empty string; hex takes only a to f as letters, so xyz
// is alphanumeric but not hex, and a byte above 127 makes all six tests false.
TEST(Str, ClassificationAndCase) {
    struct Case {
        const char *input;
        unsigned char white, digits, hex, ascii, alnum, alpha;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, 0},      {"abc", 0, 0, 1, 1, 1, 1},   {"ab1", 0, 0, 1, 1, 1, 0},
        {"123", 0, 1, 1, 1, 1, 0},   {" \t\n", 1, 0, 0, 1, 0, 0}, {"xyz", 0, 0, 0, 1, 1, 1},
        {"a\xe9", 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const Str s(c.input);
        EXPECT_EQ(s.isWhiteSpace(), c.white);
        EXPECT_EQ(s.isDigits(), c.digits);
        EXPECT_EQ(s.isHexDigits(), c.hex);
        EXPECT_EQ(s.isASCII(), c.ascii);
        EXPECT_EQ(s.isAlphanumeric(), c.alnum);
        EXPECT_EQ(s.isAlphabetic(), c.alpha);
    }
    Str s("MiXeD 1");
    // Case change leaves digits and blanks as they are.
    s.toUpper();
    EXPECT_EQ(text(s), "MIXED 1");
    s.toLower();
    EXPECT_EQ(text(s), "mixed 1");
}

// The static tests take one character code: 127 is still ASCII, 128 is not, and underscore does
// not count as alphanumeric.
TEST(Str, SymbolTests) {
    EXPECT_EQ(Str::IsASCII(127), 1);
    EXPECT_EQ(Str::IsASCII(128), 0);
    EXPECT_EQ(Str::IsDigit('7'), 1);
    EXPECT_EQ(Str::IsWhiteSpace(' '), 1);
    EXPECT_EQ(Str::IsHexDigit('F'), 1);
    EXPECT_EQ(Str::IsLower('a'), 1);
    EXPECT_EQ(Str::IsUpper('a'), 0);
    EXPECT_EQ(Str::IsAlphanumeric('_'), 0);
    EXPECT_EQ(Str::IsAlphabetic('Q'), 1);
}

} // namespace
} // namespace qv
