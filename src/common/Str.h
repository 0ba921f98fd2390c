#pragma once
// Str: the text type of the whole system (names, attribute values, paths, command lines,
// messages).
//
// A Str is a ByteBuffer that hands its character work to an engine, its delegate. While a
// string is only built, copied, compared and printed as bytes it keeps its text in its own
// buffer. The first operation that has to understand characters (count, index, search, cut,
// classify or convert them) creates the engine for the current locale (NlsString when
// MB_CUR_MAX is 1, else NlsWchar) and moves the text into it; from then on the engine holds
// the text. Positions and counts of character operations are in symbols (characters) from
// 0; with the single-byte engine a symbol is a byte. Searches return -2 for "not found".
// Results of type unsigned char are truth values (1 or 0).
//
// Copies and operator+ results are plain byte strings again (no engine).
//
// Ownership: a string owns its engine. ptr() stays valid until the next change.
// Thread-safety: none inside. Character operations create the engine even when they are
// declared const, so a string that several threads read (NULL_STR too) must not be given
// to character operations concurrently unless the caller holds a lock or the engine exists
// already.

#include <cstdarg>
#include <iosfwd>
#include <memory>

#include "common/ByteBuffer.h"
#include "common/NlsString.h"

namespace qv {

template <typename T> class SimpleList;

class Str : public ByteBuffer {
  public:
    // Where addSyms and stripSyms work.
    enum LocationSpecifier : int { AT_START = 0, AT_END = 1, AT_BOTH_ENDS = 2 };

    constexpr Str() : ByteBuffer(_StorageIncr, _ResetLength) {}
    Str(const char *text);
    Str(const Str &other);
    ~Str() override;

    std::unique_ptr<Str> clone() const;

    Str &operator=(const Str &other);
    Str &operator=(const char *text);
    Str &operator+=(const Str &other);
    Str &operator+=(const char *text);
    Str &append(const Str &other);
    Str &append(const char *text);
    Str &append(int value);
    Str &append(long value);
    Str &append(unsigned long value);
    Str &append(float value);
    Str &append(double value);
    Str &append(long double value);
    Str &toInt64(double value);

    // The operations every string class overrides (on the engine when there is one).
    bool operator==(const char *text) const override;
    bool operator!=(const char *text) const override;
    void setResetLength(int n) override;
    void setIncreaseLength(int n) override;
    unsigned char reset() override;
    // Releases the engine and any heap store; a text that fits the inline store is kept.
    unsigned char clean() override;
    unsigned char setPerceivedLength(int n) override;

    unsigned char appendCharArray(const char *p, int n) override;
    unsigned char loadBuffer(const char *p, int n) override;
    unsigned char resizeCharArray(int n);

    // Byte-level queries: they never create the engine.
    const char *ptr() const override;
    int numBytes() const override;
    int numBytesAllocated() const override;
    int getIncreaseLength() const;
    int getResetLength() const;
    bool hasDelegate() const { return delegate_ != nullptr; }
    bool operator==(const Str &other) const;
    bool operator!=(const Str &other) const { return !operator==(other); }

    // Character-level queries and conversions.
    int numSyms() const;
    unsigned short operator[](int i) const;
    bool operator<(const Str &other) const;
    bool operator>(const Str &other) const;
    unsigned char intVal(int &value) const;
    unsigned char intVal(long &value) const;
    unsigned char intVal(unsigned long &value) const;
    unsigned char floatVal(float &value) const;
    unsigned char floatVal(double &value) const;
    unsigned char floatVal(long double &value) const;
    unsigned char isWhiteSpace() const;
    unsigned char isDigits() const;
    unsigned char isHexDigits() const;
    unsigned char isASCII() const;
    unsigned char isAlphanumeric() const;
    unsigned char isAlphabetic() const;
    void toUpper();
    void toLower();

    // Searching (-2: not found, start outside the text, or an empty search text).
    int forwardSearch(unsigned short c, int start) const;
    int forwardSearch(const Str &text, int start) const;
    int reverseSearch(unsigned short c) const;
    int reverseSearch(unsigned short c, int start) const;
    int whereIsFirstSymFrom(const Str &set) const;
    unsigned int spanOfSymsTakenFrom(const Str &set) const;
    // Collation order of n symbols from start against the first n symbols of other;
    // -1 when start is outside this text.
    int compareNSyms(const Str &other, int n, int start) const;

    // Copying parts into another string (emptied first unless it is this string).
    unsigned char subString(Str &out, int start) const;
    unsigned char subString(Str &out, int start, int count) const;
    unsigned char prefix(Str &out, unsigned short c) const;
    unsigned char suffix(Str &out, unsigned short c) const;
    unsigned char copyNSyms(const Str &src, int n);
    unsigned char getToken(Str &out, int start, int n, int &last) const;
    unsigned char getNonWhiteSpaceSyms(Str &out, int start, int n, int &last) const;
    // At most n bytes, never part of a character; NUL added when fewer than n were copied.
    int copyNValidBytesToBuffer(char *buf, int n) const;

    // Editing in place.
    unsigned char truncateFrom(int pos);
    unsigned char retainFrom(int pos);
    unsigned char replaceSym(int pos, unsigned short c);
    unsigned char push(unsigned short c);
    unsigned short pop(unsigned char &failed);
    unsigned char addSyms(LocationSpecifier where, unsigned short c, int n);
    unsigned char stripSyms(LocationSpecifier where, unsigned short c);

    // out = this text with every occurrence of find replaced (left to right, no overlap,
    // replacements never searched again). An empty find text gives a copy of the text.
    unsigned char findAndReplace(Str &out, const Str &find, const Str &replacement) const;

    // printf-style formatting into out, with X/Open positional conversions ("%2$s %1$s") so
    // that translated texts can reorder their arguments. At most 9 conversions; each is
    // "%", an optional "N$" (N 1 to 9), flags (-+ #0), a width, a precision, an optional "l"
    // and one of the letters d i o u x X (int, or long with "l"), e E f (double), s (C
    // string; "(null)" for none), p (pointer, written "0x" and hexadecimal digits, "0x0" for
    // none), c (an int whose low byte is one character) and C (an int whose
    // low 16 bits are one symbol); "%%" is one "%". Every argument number from 1 to the
    // number of conversions must be named exactly once. The result has whatever size the
    // values need. 1 on success; 0 with out empty for a bad format.
    static unsigned char Format(Str &out, const char *format, ...)
        __attribute__((format(printf, 2, 3)));
    // The same with the arguments read from a caller's list, which is advanced past the
    // arguments consumed (the caller still owns it and ends it). The list must be a local
    // va_list of the caller; one received as a parameter is first copied with va_copy.
    static unsigned char Format(va_list &args, Str &out, const char *format);

    // 1 when the whole text matches pattern, in which "*" stands for any run of symbols
    // (the only wildcard; case matters).
    unsigned char isMatch(const Str &pattern) const;
    // Doubles every backslash, puts a backslash before every quote of the kind chosen (a
    // single or a double quote) and wraps the text in that quote; 0 (unchanged) for any
    // other quote character.
    unsigned char enquote(char quote);
    // Undoes enquote: removes the matching quotes at both ends and resolves the escapes.
    // 0 (unchanged) when the ends are not the same quote, or for a text of exactly two
    // quotes.
    unsigned char dequote();
    // out = a newline, a window of at most 40 symbols of the text (newlines and tabs shown
    // as blanks), a newline and a caret under symbol pos (under the last symbol when pos
    // lies beyond it). Empty for a negative pos.
    void showPosition(Str &out, int pos) const;

    // Splitting. Parts are appended to the list as copies (the list is not emptied first)
    // and the list's cursor is put back on its head. The array forms copy the parts into
    // the caller's array, which must have room for max elements (all parts with max -1).
    //
    // The words of the text, separated by white space outside quoted passages ('...' or
    // "..."; a backslash keeps a quote from closing the passage). Quotes and backslashes
    // stay in the words.
    unsigned char tokenize(SimpleList<Str> &tokens) const;
    // The non-empty tokens between symbols of delims (ended by a 0 symbol); at most max
    // (-1: all). Returns the number appended.
    int extract(const unsigned short *delims, SimpleList<Str> &tokens, int max) const;
    int extract(const unsigned short *delims, int max, Str *const tokens) const;
    // The fields between delim symbols, empty fields included; at most max (-1: all).
    int split(unsigned short delim, SimpleList<Str> &fields, int max) const;
    int split(unsigned short delim, int max, Str *const fields) const;
    // Moves the first token (delims as for extract) into token and keeps the rest, which
    // still begins with its delimiter. 2 when text remains, 1 when the token was the last,
    // 0 when there was none.
    int extractAndRetain(const unsigned short *delims, Str &token);
    // Appends to out the text after the opening delimiter at src[pos] up to the closing
    // delim, with backslash escapes of delim (and, unless keep is set, of the backslash)
    // resolved; pos is left on the closing delimiter. 0 when the text ends first (pos is
    // then numSyms(), and what was read stays appended).
    static unsigned char AppendDelimitedStr(const Str &src, int &pos, unsigned short delim,
                                            Str &out, unsigned char keep);

    // Searches in raw bytes: the first needle that begins, or the first c, within the
    // first n bytes of s (never past its NUL); null when there is none.
    static char *strnstr(char *s, const char *needle, long n);
    static char *strnchr(char *s, char c, long n);

    // outstd and instd (the length-prefixed stream form) are ByteBuffer's, which reach the
    // engine through the virtual content operations.
    // Reads up to a newline or a NUL (consumed, not stored); carriage returns stay.
    Str &getLine(std::istream &is);

    // Tests on one symbol.
    static unsigned char IsASCII(unsigned short c);
    static unsigned char IsDigit(unsigned short c);
    static unsigned char IsWhiteSpace(unsigned short c);
    static unsigned char IsHexDigit(unsigned short c);
    static unsigned char IsLower(unsigned short c);
    static unsigned char IsUpper(unsigned short c);
    static unsigned char IsAlphanumeric(unsigned short c);
    static unsigned char IsAlphabetic(unsigned short c);
    // The first character of text and its byte count under the current locale: 0 when the
    // bytes are no valid character (wc and nBytes 0); at the NUL 1 with nBytes 0.
    static unsigned char GetWcharAndNumBytesFromString(unsigned short &wc, int &nBytes,
                                                       const char *text);

  private:
    // The engine, created on first use.
    NlsString &engine() const;
    unsigned char appendBuffer(const char *p, int nBytes, int nSyms);
    // The symbol count to hand on with this string's bytes.
    int symsForAppend() const;

    mutable std::unique_ptr<NlsString> delegate_;
};

Str operator+(const Str &a, const char *b);
Str operator+(const Str &a, const Str &b);
std::ostream &operator<<(std::ostream &os, const Str &s);
std::istream &operator>>(std::istream &is, Str &s);

// The empty string, for every place that needs one.
extern const Str NULL_STR;

} // namespace qv
