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

#include <iosfwd>
#include <memory>

#include "common/ByteBuffer.h"
#include "common/NlsString.h"

namespace qv {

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
