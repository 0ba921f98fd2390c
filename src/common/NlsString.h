#pragma once
// NlsString: the character engine of a Str, and the engine of single-byte locales.
//
// A Str hands every operation that has to understand characters to an engine made by
// NlsString::Create: an NlsString when the C library's MB_CUR_MAX is 1 (every byte is one
// character, a "symbol"), otherwise an NlsWchar, which also keeps the text as wide
// characters. The engine keeps its bytes in its ByteBuffer exactly as a ByteBuffer does, so
// that the owning string reads ptr() and numBytes() from it directly.
//
// Symbols are passed as unsigned short; in this engine a symbol is a byte (0 to 255) and
// a symbol handed in is stored as its low byte. Positions are symbol indexes from 0;
// searches answer -2 for "not found" and for refused arguments. Ordering and classification
// follow the C library's current locale, read on every call.
//
// Ownership: an engine belongs to the Str that made it. Operations that take another engine
// as "out" may be given this engine itself.
// Thread-safety: none inside; one thread at a time per engine.

#include <iosfwd>
#include <memory>

#include "common/ByteBuffer.h"

namespace qv {

class Str;
class NlsString;

// Moves the text of a string into a new, empty engine (handing over a heap block instead
// of copying it when it can) and lets the engine build its character view of it.
void fr_TransferStrDataToNlsString(Str &source, NlsString &engine);

class NlsString : public ByteBuffer {
  public:
    static constexpr int kSingleByteKind = 0;
    static constexpr int kWideKind = 1;

    // The engine for the current locale: NlsString when MB_CUR_MAX is 1, else NlsWchar.
    static std::unique_ptr<NlsString> Create(int increaseLength, int resetLength);
    static std::unique_ptr<NlsString> Create(const char *text, int increaseLength, int resetLength);
    // An engine of the source's kind holding the source's text; null for an unknown kind.
    static std::unique_ptr<NlsString> Create(const NlsString &source, int increaseLength,
                                             int resetLength);

    NlsString(int increaseLength, int resetLength);
    NlsString(const NlsString &) = delete;
    ~NlsString() override;

    int kind() const { return kind_; }
    bool isWide() const { return kind_ == kWideKind; }

    virtual std::unique_ptr<NlsString> clone() const;
    virtual NlsString &operator=(const char *text);
    virtual NlsString &operator=(const NlsString &source);
    unsigned char loadBuffer(const char *p, int n) override;
    unsigned char appendCharArray(const char *p, int n) override;
    virtual NlsString &toInt64(double value);
    int numBytesAllocated() const override;
    virtual int numSyms() const;
    virtual unsigned short operator[](int i) const;
    virtual bool operator==(const NlsString &other) const;
    using ByteBuffer::operator==;
    virtual int forwardSearch(unsigned short sym, int start) const;
    virtual int forwardSearch(const NlsString &text, int start) const;
    virtual int reverseSearch(unsigned short sym, int start) const;
    virtual int reverseSearch(unsigned short sym) const;
    virtual unsigned int spanOfSymsTakenFrom(const NlsString &set) const;
    virtual int whereIsFirstSymFrom(const NlsString &set) const;
    virtual unsigned char isWhiteSpace() const;
    virtual unsigned char isDigits() const;
    virtual unsigned char isHexDigits() const;
    virtual unsigned char isASCII() const;
    virtual unsigned char isAlphanumeric() const;
    virtual unsigned char isAlphabetic() const;
    virtual unsigned char subString(NlsString &out, int start) const;
    virtual unsigned char subString(NlsString &out, int start, int n) const;
    virtual unsigned char prefix(NlsString &out, unsigned short sym) const;
    virtual unsigned char suffix(NlsString &out, unsigned short sym) const;
    virtual unsigned char getNonWhiteSpaceSyms(NlsString &out, int start, int n, int &last) const;
    virtual unsigned char getToken(NlsString &out, int start, int n, int &last) const;
    virtual int copyNValidBytesToBuffer(char *buffer, int max) const;
    virtual unsigned char replaceSym(int index, unsigned short sym);
    virtual unsigned char truncateFrom(int pos);
    virtual unsigned char retainFrom(int pos);
    virtual unsigned short pop(unsigned char &failed);
    virtual unsigned char push(unsigned short sym);
    virtual unsigned char addSyms(int where, unsigned short sym, int n);
    virtual int compareNSyms(const NlsString &other, int n, int start) const;
    virtual bool operator>(const NlsString &other) const;
    virtual bool operator<(const NlsString &other) const;
    virtual void instd(std::istream &is);
    virtual void toUpper();
    virtual void toLower();
    virtual NlsString &operator+=(const char *text);
    virtual NlsString &operator+=(const NlsString &other);
    virtual NlsString &append(unsigned long value);
    virtual NlsString &append(long value);
    virtual NlsString &append(int value);
    virtual NlsString &append(float value);
    virtual NlsString &append(double value);
    virtual NlsString &append(long double value);
    // Appends nBytes bytes holding nSyms symbols (the count is only an upper bound).
    virtual unsigned char appendBuffer(const char *bytes, int nBytes, int nSyms);

    // Removes the run of sym at the start (where 0), the end (1) or both ends (2).
    unsigned char stripSyms(int where, unsigned short sym);
    // The text read as a number; 0 (and the value 0) when it is not one.
    unsigned char intVal(int &value);
    unsigned char intVal(long &value);
    unsigned char intVal(unsigned long &value);
    unsigned char floatVal(float &value);
    unsigned char floatVal(double &value);
    unsigned char floatVal(long double &value);

  protected:
    NlsString(int kind, int increaseLength, int resetLength);

    // Builds the engine's character view of its bytes (nothing to do here).
    virtual unsigned char reconstruct();
    // Copy the characters of a number into buffer (max characters and a NUL); 0 when the
    // text is not a number of that kind.
    virtual unsigned char fillBufWithIntegerData(char *buffer, int max);
    virtual unsigned char fillBufWithFloatData(char *buffer, int max);

    // The number scanners over the symbols of an engine (wide: classified as wide
    // characters).
    static unsigned char scanInteger(const NlsString &text, bool wide, char *buffer, int max);
    static unsigned char scanFloat(const NlsString &text, bool wide, char *buffer, int max);

    friend void fr_TransferStrDataToNlsString(Str &source, NlsString &engine);

  private:
    int kind_;
};

} // namespace qv
