#pragma once
// ByteBuffer: the growable, NUL-terminated byte buffer under every string of the system.
//
// Contents of up to 32 bytes live in a store inside the object; longer contents move to a
// heap block owned by the buffer (capacity + 1 bytes, the extra byte for the NUL). A heap
// block grows by the larger of the increase length and its current capacity, so appending
// in a loop costs amortised linear time, and it can be shrunk back with reset() to the
// reset length. Bytes are bytes here: nothing in this class knows about characters of more
// than one byte (Str, NlsString and NlsWchar add that).
//
// The content never holds a NUL written by the appending operations: appending stops at
// the first NUL of the source. setPerceivedLength() is the one way to publish bytes that a
// caller wrote into the store itself.
//
// Ownership: the buffer owns its heap block; ptr() stays valid until the next change.
// Thread-safety: none inside; one thread at a time per buffer.

#include <iosfwd>
#include <memory>

namespace qv {

class NlsString;
class Str;

class ByteBuffer {
  public:
    static constexpr int _StorageIncr = 32; // default increase length
    static constexpr int _ResetLength = -1; // default reset length: never shrink
    // The text of an empty buffer that has no store of its own.
    static const char _EmptyCharArray[1];

    ByteBuffer() : ByteBuffer(_StorageIncr, _ResetLength) {}
    constexpr ByteBuffer(int increase, int reset) : increase_(increase), reset_(reset) {}
    explicit ByteBuffer(const char *text, int increase = _StorageIncr, int reset = _ResetLength);
    ByteBuffer(const ByteBuffer &other, int increase, int reset);
    ByteBuffer(const ByteBuffer &other);
    virtual ~ByteBuffer();

    // A new buffer holding a copy of the content, with the default lengths.
    std::unique_ptr<ByteBuffer> clone() const;

    ByteBuffer &operator=(const char *text);
    ByteBuffer &operator=(const ByteBuffer &other);
    ByteBuffer &operator+=(const char *text);
    ByteBuffer &operator+=(const ByteBuffer &other);

    // The eight operations that every string class overrides.
    virtual bool operator==(const char *text) const;
    virtual bool operator!=(const char *text) const { return !operator==(text); }
    virtual void setResetLength(int n);
    virtual void setIncreaseLength(int n);
    virtual unsigned char reset();
    virtual unsigned char clean();
    virtual unsigned char setPerceivedLength(int n);

    // Content. The string classes override these so that a Str or an engine used through
    // a ByteBuffer reference reads and writes its real text.
    virtual unsigned char appendCharArray(const char *p, int n);
    virtual unsigned char loadBuffer(const char *p, int n);
    virtual const char *ptr() const;
    virtual int numBytes() const;
    virtual int numBytesAllocated() const;

    // Makes the store able to hold n content bytes (a store larger than n shrinks to n).
    unsigned char resizeCharArray(int n);

    bool isEmpty() const { return numBytes() == 0; }
    operator const char *() const { return ptr(); }
    // The byte at index i; 0 outside the content.
    char getCharAtIndex(int i) const;
    // A NUL-terminated copy of the content for the caller, released with delete[].
    char *newCharArray() const;

    bool operator==(const ByteBuffer &other) const;
    bool operator!=(const ByteBuffer &other) const { return !operator==(other); }

    // Numbers as text, appended.
    ByteBuffer &append(int value);
    ByteBuffer &append(long value);
    ByteBuffer &append(unsigned long value);
    ByteBuffer &append(float value);
    ByteBuffer &append(double value);
    ByteBuffer &append(long double value);
    // Replaces the content with the value rounded to a whole number.
    ByteBuffer &toInt64(double value);

    // The length-prefixed stream form: decimal length, one blank, the bytes.
    void outstd(std::ostream &os) const;
    void instd(std::istream &is);

    int getIncreaseLength() const { return increase_; }
    int getResetLength() const { return reset_; }
    int capacity() const { return capacity_; }

  protected:
    static constexpr int kInlineCapacity = 32;

    char *store() { return heap_ ? heap_.get() : inline_; }
    const char *store() const { return heap_ ? heap_.get() : inline_; }
    bool onHeap() const { return heap_ != nullptr; }
    // True when p points into this buffer's store (the source of an append may be the
    // buffer itself).
    bool pointsIntoStore(const char *p) const;

    // The byte-level operations of this class, for the string classes that hide or
    // override the public ones.
    unsigned char bufferAppend(const char *p, int n);
    unsigned char bufferLoad(const char *p, int n);
    unsigned char bufferSetLength(int n);
    void bufferEmpty();
    unsigned char bufferReset();
    // Back to the inline store; a content longer than that store holds is emptied rather
    // than cut.
    unsigned char bufferClean();
    void bufferSetLengths(int increase, int reset);
    void bufferCopyLengths(const ByteBuffer &from);
    int bufferLength() const { return length_; }
    // Moves the store of src (its heap block, or a copy of its inline text) into this
    // buffer, which must be empty; src is left empty on its inline store.
    void takeStoreFrom(ByteBuffer &src);

    // Number texts as the append operations write them.
    static void formatInt(char (&out)[32], long value);
    static void formatUnsigned(char (&out)[32], unsigned long value);
    static void formatReal(char (&out)[32], double value);
    static void formatWhole(char (&out)[400], double value);

  private:
    friend void fr_TransferStrDataToNlsString(Str &source, NlsString &engine);

    int increase_;
    int reset_;
    int capacity_ = kInlineCapacity;
    int length_ = 0;
    std::unique_ptr<char[]> heap_;
    char inline_[kInlineCapacity + 1] = {};
};

} // namespace qv
