#pragma once
// NlsWchar: the character engine of locales whose characters may take more than one byte
// (MB_CUR_MAX above 1: double-byte code sets such as Shift-JIS, and UTF-8).
//
// The text is kept twice and in step after every operation: as the multibyte bytes in the
// ByteBuffer (which the owning Str reads directly) and as an array of wide characters on
// which every character operation works, so that positions and counts are in characters.
//
// Symbols are 16-bit values at the interface; the wide array holds the C library's 32-bit
// wide characters. A character above U+FFFF reads as the symbol U+FFFD. A byte that starts
// no valid character is kept as a raw-byte mark in the wide array: it reads as the symbol of
// its byte value (0x80 to 0xFF) and always turns back into that same byte, so text that is
// not valid in the locale's code set survives every edit unchanged.
//
// Ownership: owned by its Str; owns its wide array. Thread-safety: none inside; one thread
// at a time per engine. The locale is the process-wide C locale, read on every conversion.

#include <memory>

#include "common/NlsString.h"

namespace qv {

class NlsWchar : public NlsString {
  public:
    // Which form protectedPush extends.
    enum Level : int { kBytesOnly = 0, kWideOnly = 1, kBoth = 2 };

    NlsWchar(int increaseLength, int resetLength);
    NlsWchar(const NlsWchar &) = delete;
    ~NlsWchar() override;

    void setResetLength(int n) override;
    void setIncreaseLength(int n) override;
    unsigned char reset() override;
    unsigned char clean() override;
    // Cuts the text to n characters (0 <= n <= numSyms()).
    unsigned char setPerceivedLength(int n) override;

    using NlsString::operator=;
    NlsString &operator=(const NlsString &source) override;
    unsigned char loadBuffer(const char *p, int n) override;
    unsigned char appendCharArray(const char *p, int n) override;
    int numBytesAllocated() const override;
    int numSyms() const override;
    unsigned short operator[](int i) const override;
    using NlsString::operator==;
    bool operator==(const NlsString &other) const override;
    int forwardSearch(unsigned short sym, int start) const override;
    int forwardSearch(const NlsString &text, int start) const override;
    int reverseSearch(unsigned short sym, int start) const override;
    int reverseSearch(unsigned short sym) const override;
    unsigned int spanOfSymsTakenFrom(const NlsString &set) const override;
    // A character index, like every other position of this engine.
    int whereIsFirstSymFrom(const NlsString &set) const override;
    unsigned char isWhiteSpace() const override;
    unsigned char isDigits() const override;
    unsigned char isHexDigits() const override;
    unsigned char isASCII() const override;
    unsigned char isAlphanumeric() const override;
    unsigned char isAlphabetic() const override;
    unsigned char subString(NlsString &out, int start) const override;
    unsigned char subString(NlsString &out, int start, int n) const override;
    unsigned char getNonWhiteSpaceSyms(NlsString &out, int start, int n, int &last) const override;
    unsigned char getToken(NlsString &out, int start, int n, int &last) const override;
    int copyNValidBytesToBuffer(char *buffer, int max) const override;
    unsigned char replaceSym(int index, unsigned short sym) override;
    unsigned char truncateFrom(int pos) override;
    unsigned char retainFrom(int pos) override;
    unsigned short pop(unsigned char &failed) override;
    unsigned char push(unsigned short sym) override;
    unsigned char addSyms(int where, unsigned short sym, int n) override;
    int compareNSyms(const NlsString &other, int n, int start) const override;
    bool operator>(const NlsString &other) const override;
    bool operator<(const NlsString &other) const override;
    void toUpper() override;
    void toLower() override;
    using NlsString::operator+=;
    NlsString &operator+=(const NlsString &other) override;
    unsigned char appendBuffer(const char *bytes, int nBytes, int nSyms) override;

    // The character index of the first character that occurs in set; -2 when none.
    int whereIsFirstCharFrom(const NlsString &set) const;

  protected:
    unsigned char reconstruct() override;
    unsigned char fillBufWithIntegerData(char *buffer, int max) override;
    unsigned char fillBufWithFloatData(char *buffer, int max) override;

    unsigned char setWcsPerceivedLength(int n);
    // Rebuilds the bytes from the wide text.
    unsigned char reconstructBaseCharArray();
    // Makes the wide array hold n characters; -1 releases it.
    unsigned char resizeWcArray(int n);
    // Converts n bytes (-1: up to the NUL) and appends the characters to the wide text.
    unsigned char appendWcharArray(const char *bytes, int n);
    unsigned char protectedPush(unsigned short sym, Level level);

  private:
    const wchar_t *wideText() const;
    bool ensureWideCapacity(long long n);
    void setWideLength(int n);
    const NlsWchar *asWide(const NlsString &other) const;
    NlsWchar *asWide(NlsString &other) const;
    unsigned char copyNonBlank(NlsString &out, int start, int n, int &last, bool oneWord) const;
    template <typename Fn> void mapChars(Fn fn);

    std::unique_ptr<wchar_t[]> wide_;
    int wideCapacity_ = -1;
    int wideLength_ = 0;
    int wideIncrease_;
    int wideReset_;
};

} // namespace qv
