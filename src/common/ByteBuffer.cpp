/*
 * The content lives in inline_ until resizeCharArray moves it to heap_, and store() picks
 * whichever is live; length_ counts content bytes and the operations here leave a NUL at
 * store()[length_]. The public virtual operations forward to protected buffer* functions, which
 * the string classes call directly while overriding the public ones. All growth and shrinking go
 * through resizeCharArray. bufferAppend measures its source only up to the first NUL, copies it
 * aside when it lies inside this store, and fails rather than pass kMaxCapacity. Results of
 * unsigned char are 1 for success and 0 for failure.
 */
#include "common/ByteBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace qv {

namespace {

// The largest capacity a buffer can have: lengths are signed 32-bit and the block needs one
// byte more for the NUL.
constexpr long long kMaxCapacity = INT_MAX - 1;

// Bytes up to n, stopping at the first NUL.
int boundedLength(const char *p, int n) {
    // memchr is bounded by n, so P need not be NUL-terminated: "ab\0cd" with n 5 gives 2.
    const void *nul = std::memchr(p, 0, static_cast<size_t>(n));
    return nul ? static_cast<int>(static_cast<const char *>(nul) - p) : n;
}

// Cuts a number text at its first blank (the left-justified formats pad with blanks).
void cutAtBlank(char *text) {
    // "%-13.6g" of 1.5 gives "1.5" and ten blanks; cutting leaves "1.5".
    if (char *blank = std::strchr(text, ' ')) {
        *blank = '\0';
    }
}

} // namespace

const char ByteBuffer::_EmptyCharArray[1] = {'\0'};

ByteBuffer::ByteBuffer(const char *text, int increase, int reset) : ByteBuffer(increase, reset) {
    // -1 asks bufferAppend to measure the text with strlen; a null text leaves the buffer empty.
    bufferAppend(text, -1);
}

ByteBuffer::ByteBuffer(const ByteBuffer &other, int increase, int reset)
    : ByteBuffer(increase, reset) {
    bufferAppend(other.ptr(), other.numBytes());
}

// Takes the default lengths, not OTHER's; operator= copies OTHER's lengths instead.
ByteBuffer::ByteBuffer(const ByteBuffer &other) : ByteBuffer(other, _StorageIncr, _ResetLength) {}

ByteBuffer::~ByteBuffer() = default;

std::unique_ptr<ByteBuffer> ByteBuffer::clone() const {
    return std::make_unique<ByteBuffer>(*this);
}

ByteBuffer &ByteBuffer::operator=(const char *text) {
    // Clearing first would write a NUL at store()[0] and cut a source that lies in this store, so
    // it is copied aside.
    if (text && pointsIntoStore(text)) {
        std::string copy(text);
        setPerceivedLength(0);
        appendCharArray(copy.c_str(), static_cast<int>(copy.size()));
        return *this;
    }
    setPerceivedLength(0);
    appendCharArray(text, -1);
    return *this;
}

ByteBuffer &ByteBuffer::operator=(const ByteBuffer &other) {
    if (&other == this) {
        return *this;
    }
    setPerceivedLength(0);
    appendCharArray(other.ptr(), other.numBytes());
    bufferCopyLengths(other);
    return *this;
}

ByteBuffer &ByteBuffer::operator+=(const char *text) {
    appendCharArray(text, -1);
    return *this;
}

ByteBuffer &ByteBuffer::operator+=(const ByteBuffer &other) {
    appendCharArray(other.ptr(), other.numBytes());
    return *this;
}

bool ByteBuffer::operator==(const char *text) const {
    return text != nullptr && std::strcmp(ptr(), text) == 0;
}

void ByteBuffer::setResetLength(int n) { reset_ = n; }

void ByteBuffer::setIncreaseLength(int n) {
    // A length of zero or less is ignored; the reset length is not checked, and a negative one
    // means never shrink.
    if (n > 0) {
        increase_ = n;
    }
}

unsigned char ByteBuffer::reset() { return bufferReset(); }

unsigned char ByteBuffer::clean() { return bufferClean(); }

unsigned char ByteBuffer::setPerceivedLength(int n) { return bufferSetLength(n); }

unsigned char ByteBuffer::appendCharArray(const char *p, int n) { return bufferAppend(p, n); }

unsigned char ByteBuffer::loadBuffer(const char *p, int n) { return bufferLoad(p, n); }

const char *ByteBuffer::ptr() const { return store(); }

int ByteBuffer::numBytes() const { return length_; }

int ByteBuffer::numBytesAllocated() const { return onHeap() ? capacity_ + 1 : 0; }

bool ByteBuffer::pointsIntoStore(const char *p) const {
    const char *s = store();
    // std::less_equal orders any pointers, so a P outside this object is compared without
    // undefined behaviour; the range includes the NUL slot.
    return std::less_equal<const char *>()(s, p) &&
           std::less_equal<const char *>()(p, s + capacity_);
}

unsigned char ByteBuffer::resizeCharArray(int n) {
    // An inline buffer asked for at most 32 bytes already has room.
    if (!onHeap() && n <= kInlineCapacity) {
        return 1;
    }
    // bufferClean passes -1, which becomes 0 and so a shrink request.
    if (n < 0) {
        n = 0;
    }
    long long newCapacity = n;
    if (capacity_ < n) {
        if (increase_ <= 0) {
            increase_ = 2;
        }
        // Grow by the larger of the increase length and the current capacity, so that a
        // text built by appending costs amortised linear time.
        newCapacity = capacity_;
        // With capacity 32, increase 32 and n 100: 32 to 64 to 128, so the new capacity is 128.
        while (newCapacity < n) {
            newCapacity += std::max<long long>(increase_, newCapacity);
        }
        // If the cap is below N the call fails and the buffer is unchanged.
        newCapacity = std::min(newCapacity, kMaxCapacity);
        if (newCapacity < n) {
            return 0;
        }
    } else if (capacity_ == n && onHeap()) {
        return 1;
    }
    // A shrink cuts content longer than the new capacity.
    const int keep = static_cast<int>(std::min<long long>(length_, newCapacity));
    // A capacity of exactly 32 still gets a heap block; anything smaller returns to the 32-byte
    // inline store, so a reset length of 10 yields capacity 32.
    if (newCapacity >= kInlineCapacity) {
        auto block = std::make_unique<char[]>(static_cast<size_t>(newCapacity) + 1);
        std::memcpy(block.get(), store(), static_cast<size_t>(keep));
        heap_ = std::move(block);
        capacity_ = static_cast<int>(newCapacity);
        length_ = keep;
    } else {
        const int inlineKeep = std::min(length_, kInlineCapacity);
        if (onHeap()) {
            std::memcpy(inline_, heap_.get(), static_cast<size_t>(inlineKeep));
            heap_.reset();
        }
        capacity_ = kInlineCapacity;
        length_ = inlineKeep;
    }
    store()[length_] = '\0';
    return 1;
}

char ByteBuffer::getCharAtIndex(int i) const {
    if (i < 0 || i >= numBytes()) {
        return 0;
    }
    return ptr()[i];
}

char *ByteBuffer::newCharArray() const {
    const int n = numBytes();
    // The () zeroes the block, so copying fewer bytes, up to a NUL published by
    // setPerceivedLength, still leaves a terminated text.
    char *copy = new char[static_cast<size_t>(n) + 1]();
    const char *text = ptr();
    std::memcpy(copy, text, static_cast<size_t>(boundedLength(text, n)));
    return copy;
}

bool ByteBuffer::operator==(const ByteBuffer &other) const {
    // strcmp stops at the first NUL, so bytes after a published NUL are not compared.
    return &other == this || std::strcmp(ptr(), other.ptr()) == 0;
}

void ByteBuffer::formatInt(char (&out)[32], long value) {
    std::snprintf(out, sizeof out, "%ld", value);
}

void ByteBuffer::formatUnsigned(char (&out)[32], unsigned long value) {
    std::snprintf(out, sizeof out, "%lu", value);
}

void ByteBuffer::formatReal(char (&out)[32], double value) {
    // General conversion, 6 significant digits, left-justified in 13 columns.
    std::snprintf(out, sizeof out, "%-13.6g", value);
    cutAtBlank(out);
}

void ByteBuffer::formatWhole(char (&out)[400], double value) {
    // Without a decimal point, left-justified in 308 columns; the largest double has 309
    // digits.
    std::snprintf(out, sizeof out, "%-308.0f", value);
    cutAtBlank(out);
}

ByteBuffer &ByteBuffer::append(int value) { return append(static_cast<long>(value)); }

ByteBuffer &ByteBuffer::append(long value) {
    char text[32];
    formatInt(text, value);
    appendCharArray(text, -1);
    return *this;
}

ByteBuffer &ByteBuffer::append(unsigned long value) {
    char text[32];
    formatUnsigned(text, value);
    appendCharArray(text, -1);
    return *this;
}

ByteBuffer &ByteBuffer::append(float value) { return append(static_cast<double>(value)); }

ByteBuffer &ByteBuffer::append(double value) {
    char text[32];
    formatReal(text, value);
    appendCharArray(text, -1);
    return *this;
}

ByteBuffer &ByteBuffer::append(long double value) { return append(static_cast<double>(value)); }

// "%.0f" rounds to a whole number: 1234.7 becomes "1235".
ByteBuffer &ByteBuffer::toInt64(double value) {
    char text[400];
    formatWhole(text, value);
    setPerceivedLength(0);
    appendCharArray(text, -1);
    return *this;
}

void ByteBuffer::outstd(std::ostream &os) const {
    const int n = numBytes();
    // "abc" is written as "3 abc".
    os << n << ' ';
    if (n > 0) {
        os.write(ptr(), n);
    }
}

void ByteBuffer::instd(std::istream &is) {
    int n = 0;
    // A failed length read empties the buffer and leaves the stream failed.
    if (!(is >> n)) {
        setPerceivedLength(0);
        return;
    }
    is.get(); // the separator, whatever it is
    std::string bytes;
    // Read in pieces so that a damaged length cannot make us allocate more than the
    // stream actually holds.
    constexpr int kChunk = 64 * 1024;
    // A negative length reads nothing and empties the buffer; with a length of 1000000 but only 10
    // bytes left, the short read ends the loop and 10 bytes are loaded.
    while (static_cast<int>(bytes.size()) < n && is.good()) {
        const int want = std::min(kChunk, n - static_cast<int>(bytes.size()));
        const size_t old = bytes.size();
        bytes.resize(old + static_cast<size_t>(want));
        is.read(bytes.data() + old, want);
        bytes.resize(old + static_cast<size_t>(is.gcount()));
    }
    if (bytes.empty()) {
        setPerceivedLength(0);
        return;
    }
    // loadBuffer keeps only the bytes before the first NUL read.
    loadBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

unsigned char ByteBuffer::bufferAppend(const char *p, int n) {
    if (p == nullptr) {
        return 0;
    }
    // -1 means measure up to the NUL; any other negative count is refused.
    if (n == -1) {
        n = static_cast<int>(std::min<size_t>(std::strlen(p), INT_MAX));
    }
    if (n < 0) {
        return 0;
    }
    if (n == 0) {
        return 1;
    }
    const int count = boundedLength(p, n);
    if (count == 0) {
        return 1;
    }
    // Summed in long long so that the check itself cannot overflow int.
    if (static_cast<long long>(length_) + count > kMaxCapacity) {
        return 0;
    }
    std::string aliased;
    // Growing may release the block P points into, so the bytes are copied first.
    if (pointsIntoStore(p)) {
        aliased.assign(p, static_cast<size_t>(count));
        p = aliased.data();
    }
    if (length_ + count > capacity_ && !resizeCharArray(length_ + count)) {
        return 0;
    }
    std::memcpy(store() + length_, p, static_cast<size_t>(count));
    length_ += count;
    store()[length_] = '\0';
    return 1;
}

unsigned char ByteBuffer::bufferLoad(const char *p, int n) {
    // A null P empties the buffer and returns 0; a text with N of zero or less empties it and
    // returns 1.
    if (p == nullptr || n <= 0) {
        bufferEmpty();
        return p != nullptr;
    }
    const int count = boundedLength(p, n);
    if (pointsIntoStore(p)) {
        std::memmove(store(), p, static_cast<size_t>(count));
        length_ = count;
        store()[length_] = '\0';
        return 1;
    }
    bufferEmpty();
    return bufferAppend(p, count);
}

unsigned char ByteBuffer::bufferSetLength(int n) {
    // Only a length within the capacity can be published, for bytes the caller has already written
    // into store().
    if (n < 0 || n > capacity_) {
        return 0;
    }
    store()[n] = '\0';
    length_ = n;
    return 1;
}

unsigned char ByteBuffer::bufferClean() {
    // Content over 32 bytes would be cut by the move to the inline store, so it is emptied
    // instead.
    if (length_ > kInlineCapacity) {
        bufferEmpty();
    }
    return resizeCharArray(-1);
}

void ByteBuffer::bufferEmpty() {
    length_ = 0;
    store()[0] = '\0';
}

unsigned char ByteBuffer::bufferReset() {
    bufferEmpty();
    // The default reset length -1 never shrinks; a reset length of 64 with capacity 256 gives a
    // 64-byte heap store.
    if (reset_ >= 0 && reset_ < capacity_) {
        return resizeCharArray(reset_);
    }
    return 1;
}

void ByteBuffer::bufferSetLengths(int increase, int reset) {
    increase_ = increase;
    reset_ = reset;
}

void ByteBuffer::bufferCopyLengths(const ByteBuffer &from) {
    increase_ = from.increase_;
    reset_ = from.reset_;
}

void ByteBuffer::takeStoreFrom(ByteBuffer &src) {
    if (!src.onHeap()) {
        // A short text is copied; the source is only read, so that a string declared
        // const can hand its text to an engine.
        bufferEmpty();
        // Copies length + 1 bytes so the NUL comes along.
        std::memcpy(store(), src.inline_, static_cast<size_t>(src.length_) + 1);
        length_ = src.length_;
        return;
    }
    // Takes SRC's block when this buffer has none or a smaller one; otherwise copies into its own
    // larger block and frees SRC's.
    if (!onHeap() || capacity_ < src.capacity_) {
        heap_ = std::move(src.heap_);
        capacity_ = src.capacity_;
        length_ = src.length_;
    } else {
        std::memcpy(store(), src.heap_.get(), static_cast<size_t>(src.length_) + 1);
        length_ = src.length_;
        src.heap_.reset();
    }
    // SRC ends empty on its inline store with the inline capacity.
    src.capacity_ = kInlineCapacity;
    src.length_ = 0;
    src.inline_[0] = '\0';
}

} // namespace qv
