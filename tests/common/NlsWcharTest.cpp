// Multibyte text: Shift-JIS (double-byte characters, lead bytes, half-width katakana) and
// UTF-8, through Str and through the engines themselves.

#include "common/NlsWchar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Str.h"
#include "support/ScopedLocale.h"

#include "StrTestSupport.h"

namespace qv {
namespace {

using test::ScopedLocale;
using test::text;

class ShiftJis : public ::testing::Test {
  protected:
    // Stops each test at once when the Shift-JIS locale cannot be set, since every expectation
    // below depends on it.
    void SetUp() override { ASSERT_TRUE(locale_.ok()) << "ja_JP.SJIS (LOCPATH)"; }

  private:
    ScopedLocale locale_{"ja_JP.SJIS"};
};

TEST_F(ShiftJis, CountsCharactersAndBytesApart) {
    // Three double-byte characters: six bytes but three symbols, and search, truncation and push
    // all take symbol indexes.
    Str s(A_SJIS I_SJIS U_SJIS);
    EXPECT_EQ(s.numBytes(), 6);
    EXPECT_EQ(s.numSyms(), 3);
    EXPECT_EQ(s.getCharAtIndex(1), '\xa0'); // a byte
    EXPECT_EQ(s[1], 0x3044);                // a character
    EXPECT_EQ(s.forwardSearch(0x3046, 0), 2);
    EXPECT_EQ(s.truncateFrom(2), 1);
    EXPECT_EQ(text(s), A_SJIS I_SJIS);
    EXPECT_EQ(s.push(0x3046), 1);
    EXPECT_EQ(s.numSyms(), 3);
    EXPECT_EQ(text(s), A_SJIS I_SJIS U_SJIS);
    unsigned char failed = 1;
    // pop removes the last symbol, returns it and clears failed on success.
    EXPECT_EQ(s.pop(failed), 0x3046);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(text(s), A_SJIS I_SJIS);
}

TEST_F(ShiftJis, CutsNeverSplitACharacter) {
    const char *mixed = "a" A_SJIS I_SJIS "b"; // bytes: 1, 2, 2, 1
    struct Case {
        int pos;
        unsigned char result;
        int bytes;
    };
    // Positions count characters: 2 keeps "a" and the first double-byte character, 3 bytes, while
    // 9 lies past the end and keeps all 6. Position 0 reports 0 and leaves the text empty.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 3}, {3, 1, 5}, {4, 1, 6}, {9, 1, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pos);
        Str s(mixed);
        EXPECT_EQ(s.truncateFrom(c.pos), c.result);
        EXPECT_EQ(text(s), std::string(mixed, static_cast<size_t>(c.bytes)));
    }
    // Copying stops before a character that would not fit whole: with 4 bytes, "a" and the first
    // character take 3 and the next would need 5, so 3 are copied. A terminator is expected only
    // when bytes are left over.
    const int fits[] = {0, 1, 1, 3, 3, 5, 6}; // bytes copied into a buffer of n bytes
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        char buffer[8] = "#######";
        EXPECT_EQ(Str(mixed).copyNValidBytesToBuffer(buffer, n), fits[n]);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(fits[n])),
                  std::string(mixed, static_cast<size_t>(fits[n])));
        if (fits[n] < n) {
            EXPECT_EQ(buffer[fits[n]], '\0');
        }
    }
    Str out;
    // Characters 1 to 2 are the two double-byte ones.
    EXPECT_EQ(Str(mixed).subString(out, 1, 2), 1);
    EXPECT_EQ(text(out), A_SJIS I_SJIS);
    Str rest(mixed);
    EXPECT_EQ(rest.retainFrom(2), 1);
    EXPECT_EQ(text(rest), I_SJIS "b");
    // A start past the end returns 0 and leaves the text empty.
    EXPECT_EQ(rest.retainFrom(10), 0);
    EXPECT_TRUE(rest.isEmpty());
}

TEST_F(ShiftJis, SecondBytesAreNotTakenForAsciiCharacters) {
    // Searches step by character, so a trailing byte of a double-byte character is never taken for
    // an ASCII one; the only '@' character is at index 2.
    const Str s(SPACE_SJIS SO_SJIS "@a");
    EXPECT_EQ(s.numSyms(), 4);
    EXPECT_EQ(s.forwardSearch('@', 0), 2);
    EXPECT_EQ(s.reverseSearch('@'), 2);
    EXPECT_EQ(s.whereIsFirstSymFrom(Str("a@")), 2); // a character index, not a byte index
    EXPECT_EQ(s.forwardSearch(Str("@a"), 0), 2);
    EXPECT_EQ(Str(SPACE_SJIS).isWhiteSpace(), 1);

    Str replaced;
    EXPECT_EQ(s.findAndReplace(replaced, Str("@"), Str("[at]")), 1);
    EXPECT_EQ(text(replaced), SPACE_SJIS SO_SJIS "[at]a");
    // Bytes that straddle two characters are not a match.
    Str both(A_SJIS I_SJIS);
    // findAndReplace returns 1 whether or not it replaced anything.
    EXPECT_EQ(both.findAndReplace(replaced, Str("\xa0\x82"), Str("x")), 1);
    EXPECT_EQ(text(replaced), A_SJIS I_SJIS);
    EXPECT_EQ(both.findAndReplace(replaced, Str(I_SJIS), Str("x")), 1);
    EXPECT_EQ(text(replaced), A_SJIS "x");
}

TEST_F(ShiftJis, TokensAreSeparatedByIdeographicSpace) {
    const Str s(A_SJIS SPACE_SJIS I_SJIS U_SJIS);
    Str out;
    int last = -1;
    // last receives the character index where the token ends: 0 for the first token and 3 for the
    // second, the ideographic space being index 1.
    EXPECT_EQ(s.getToken(out, 0, 1, last), 1);
    EXPECT_EQ(text(out), A_SJIS);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(s.getToken(out, 1, 2, last), 1);
    EXPECT_EQ(text(out), I_SJIS U_SJIS);
    EXPECT_EQ(last, 3);
    // The ideographic space is dropped and the characters on both sides are joined.
    EXPECT_EQ(s.getNonWhiteSpaceSyms(out, 0, 3, last), 1);
    EXPECT_EQ(text(out), A_SJIS I_SJIS U_SJIS);
    Str padded(A_SJIS);
    // Two ideographic spaces at each end give 1 + 2 + 2 = 5 symbols; stripping them gives back the
    // single character.
    EXPECT_EQ(padded.addSyms(Str::AT_BOTH_ENDS, 0x3000, 2), 1);
    EXPECT_EQ(padded.numSyms(), 5);
    EXPECT_EQ(padded.stripSyms(Str::AT_BOTH_ENDS, 0x3000), 1);
    EXPECT_EQ(text(padded), A_SJIS);
}

TEST_F(ShiftJis, ACharacterAppendedInPiecesIsOneCharacter) {
    Str s("x");
    // Counting before the appends means the later counts are of a text whose characters were
    // already worked out once.
    s.numSyms();
    s.appendCharArray("\x82", 1);
    EXPECT_EQ(s.numSyms(), 2);
    // A lead byte without its second byte stands as a character of its own byte value until the
    // second byte arrives.
    EXPECT_EQ(s[1], 0x82);
    s.appendCharArray("\xa0", 1);
    EXPECT_EQ(s.numSyms(), 2);
    EXPECT_EQ(s[1], 0x3042);
    EXPECT_EQ(text(s), "x" A_SJIS);
}

// Bytes and characters in both directions, including bytes that start no character.
TEST(MultibyteText, ConvertsBytesToCharactersAndBack) {
    struct Case {
        const char *locale;
        const char *bytes;
        std::vector<unsigned short> symbols;
    };
    // Bytes that start no character, or a sequence cut short, come out as characters of their own
    // byte values; a four-byte UTF-8 character, beyond 16-bit symbols, becomes 0xFFFD.
    const Case cases[] = {
        {"ja_JP.SJIS", A_SJIS, {0x3042}},
        {"ja_JP.SJIS", "\xb1", {0xFF71}}, // half-width katakana: one byte
        {"ja_JP.SJIS", "a\x82", {'a', 0x82}},
        {"ja_JP.SJIS", "\x82 b", {0x82, ' ', 'b'}},
        {"ja_JP.SJIS", "\x80\xa0\xfd", {0x80, 0xA0, 0xFD}},
        {"C.UTF-8", "\xe2\x82\xac", {0x20AC}},
        {"C.UTF-8", "caf\xe9", {'c', 'a', 'f', 0xE9}},
        {"C.UTF-8", "\xc3(", {0xC3, '('}},
        {"C.UTF-8", "\xc3\xa9", {0xE9}},
        {"C.UTF-8", "\xf0\x9f\x98\x80!", {0xFFFD, '!'}},
        {"C", "caf\xe9", {'c', 'a', 'f', 0xE9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.bytes);
        ScopedLocale locale(c.locale);
        ASSERT_TRUE(locale.ok());
        Str s(c.bytes);
        ASSERT_EQ(s.numSyms(), static_cast<int>(c.symbols.size()));
        for (size_t i = 0; i < c.symbols.size(); ++i) {
            EXPECT_EQ(s[static_cast<int>(i)], c.symbols[i]) << i;
        }
        // Edits rebuild the bytes from the characters: the bytes come back unchanged.
        EXPECT_EQ(s.addSyms(Str::AT_BOTH_ENDS, '-', 1), 1);
        EXPECT_EQ(text(s), std::string("-") + c.bytes + "-");
        EXPECT_EQ(s.stripSyms(Str::AT_BOTH_ENDS, '-'), 1);
        // Changing case up and back leaves these texts as they were, which the check below relies
        // on.
        s.toUpper();
        s.toLower();
        EXPECT_EQ(s.push('!'), 1);
        EXPECT_EQ(text(s), std::string(c.bytes) + "!");
        EXPECT_EQ(Str(s).numSyms(), s.numSyms());
    }
}

TEST(MultibyteText, FirstCharacterOfAText) {
    struct Case {
        const char *locale;
        const char *bytes;
        unsigned char result;
        unsigned short wc;
        int nBytes;
    };
    // A cut or invalid start gives 0 with both outputs 0, an empty text succeeds with 0 bytes, and
    // the "C" locale takes any byte as one character.
    const Case cases[] = {
        {"ja_JP.SJIS", A_SJIS "x", 1, 0x3042, 2},
        {"ja_JP.SJIS", "a", 1, 'a', 1},
        {"ja_JP.SJIS", "", 1, 0, 0},
        {"ja_JP.SJIS", "\x82", 0, 0, 0},
        {"ja_JP.SJIS", "\xb1", 1, 0xFF71, 1},
        {"ja_JP.SJIS", "\x80", 0, 0, 0},
        {"C.UTF-8", "\xe2\x82\xac", 1, 0x20AC, 3},
        {"C.UTF-8", "\xe2\x82", 0, 0, 0},
        {"C.UTF-8", "\xf0\x9f\x98\x80", 1, 0xFFFD, 4},
        {"C", "\xe9", 1, 0xE9, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.bytes);
        ScopedLocale locale(c.locale);
        ASSERT_TRUE(locale.ok());
        // Both outputs start at values no case expects, so each must be written.
        unsigned short wc = 1;
        int n = -1;
        EXPECT_EQ(Str::GetWcharAndNumBytesFromString(wc, n, c.bytes), c.result);
        EXPECT_EQ(wc, c.wc);
        EXPECT_EQ(n, c.nBytes);
    }
    unsigned short wc = 1;
    int n = -1;
    EXPECT_EQ(Str::GetWcharAndNumBytesFromString(wc, n, nullptr), 0);
}

TEST(MultibyteText, SymbolsTheCodeSetLacksAreRefused) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    Str s("ab");
    EXPECT_EQ(s.push(0x0410), 1); // Cyrillic A exists in Shift-JIS
    EXPECT_EQ(s.push(0x0E01), 0); // Thai does not
    EXPECT_EQ(s.replaceSym(0, 0x0E01), 0);
    EXPECT_EQ(s.addSyms(Str::AT_END, 0x0E01, 2), 0);
    // The refused symbol is added by none of the three calls, so only the first pushed symbol
    // joined "ab", as two bytes.
    EXPECT_EQ(s.numSyms(), 3);
    EXPECT_EQ(text(s), "ab\x84\x40");
}

TEST(WideEngine, ComparesOnlyWithEnginesOfItsKind) {
    ScopedLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    NlsWchar wa(32, -1);
    NlsWchar wb(32, -1);
    NlsString single(32, -1);
    // Engines are used through the engine interface.
    NlsString &a = wa;
    NlsString &b = wb;
    EXPECT_TRUE(a == b); // both without a wide text
    a = "abc";
    b = "abc";
    single = "abc";
    EXPECT_TRUE(a == b);
    // A wide engine does not equal a single-byte one even with the same text, and compareNSyms
    // then gives -1.
    EXPECT_FALSE(a == single);
    EXPECT_EQ(a.compareNSyms(single, 3, 0), -1);
    NlsWchar wempty(32, -1);
    NlsString &empty = wempty;
    // An engine with no text sorts before one with text and not before itself.
    EXPECT_TRUE(empty < a);
    EXPECT_FALSE(empty < empty);
    std::unique_ptr<NlsString> copy = a.clone();
    EXPECT_TRUE(copy->isWide());
    EXPECT_TRUE(*copy == a);
    EXPECT_EQ(copy->numSyms(), 3);
}

TEST(WideEngine, ResetShrinksTheWideArray) {
    ScopedLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    NlsWchar e(32, 8);
    // A hundred characters grow the arrays; reset must give memory back, not only empty the text.
    e = std::string(100, 'r').c_str();
    const int before = e.numBytesAllocated();
    EXPECT_EQ(e.reset(), 1);
    EXPECT_EQ(e.numSyms(), 0);
    EXPECT_TRUE(e.isEmpty());
    EXPECT_LT(e.numBytesAllocated(), before);
    e += "again";
    EXPECT_EQ(e.numSyms(), 5);
    EXPECT_EQ(text(e), "again");
    // The characters can be cut, never lengthened past the text.
    EXPECT_EQ(e.setPerceivedLength(6), 0);
    EXPECT_EQ(e.setPerceivedLength(3), 1);
    EXPECT_EQ(text(e), "aga");
    EXPECT_EQ(e.numSyms(), 3);
    unsigned char failed = 1;
    NlsWchar one(32, -1);
    one = "z";
    EXPECT_EQ(one.pop(failed), 'z');
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(one.numSyms(), 0);
    EXPECT_TRUE(one.isEmpty());
}

} // namespace
} // namespace qv
