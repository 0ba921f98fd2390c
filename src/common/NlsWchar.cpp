/*
 * Keeps a string's text in two forms for multibyte locales: the bytes in the inherited ByteBuffer,
 * and a NUL-terminated array of wide characters decoded from them with the C library's current
 * locale. Operations that take in bytes (loadBuffer, appendCharArray, operator=) store the bytes
 * first and then decode them into the wide array through reconstruct or appendWcharArray.
 * Operations that edit characters (subString, replaceSym, addSyms, toUpper) change the wide array
 * and then re-encode all of it into the bytes with reconstructBaseCharArray. A byte that starts no
 * valid character is held as a raw mark, so it is written back as the same byte. Searches,
 * comparisons and classification read only the wide array. Operations given another engine act
 * only when that engine is also wide.
 */
#include "common/NlsWchar.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

namespace qv {

namespace {

// Raw-byte marks: a byte that starts no valid character is held as kRawBase + byte, a value
// outside Unicode, so that it is never taken for a character of the code set.
constexpr wchar_t kRawBase = 0x7FFFFF00;

bool isRaw(wchar_t c) { return c >= kRawBase && c <= kRawBase + 0xFF; }

// The cast to unsigned char keeps bytes from 0x80 up inside the mark range: byte 0xE9 becomes
// kRawBase + 233, not a value below kRawBase.
wchar_t rawMark(char b) { return kRawBase + static_cast<unsigned char>(b); }

// The 16-bit symbol of a wide character.
unsigned short symbolOf(wchar_t c) {
    // A raw mark reads as its byte value, so a stray byte 0xE9 is the same symbol as the character
    // U+00E9. Characters beyond 16 bits, such as U+1F600, all read as 0xFFFD.
    if (isRaw(c)) {
        return static_cast<unsigned short>(c - kRawBase);
    }
    if (c < 0 || c > 0xFFFF) {
        return 0xFFFD;
    }
    return static_cast<unsigned short>(c);
}

// MB_LEN_MAX bounds the bytes of one character in any locale, so wcrtomb cannot overrun the array.
struct Encoded {
    char bytes[MB_LEN_MAX];
    int length; // -1: the character has no multibyte form here
};

// The multibyte form of one character. A character of the range 1 to 255 that the code set
// lacks is written as that byte.
Encoded encode(wchar_t c) {
    Encoded e{};
    if (isRaw(c)) {
        e.bytes[0] = static_cast<char>(c - kRawBase);
        e.length = 1;
        return e;
    }
    std::mbstate_t state{};
    // NUL is given no form on purpose, so push, replaceSym and addSyms refuse it and a NUL is
    // never written into the middle of the bytes.
    const size_t r = c == 0 ? static_cast<size_t>(-1) : std::wcrtomb(e.bytes, c, &state);
    if (r != static_cast<size_t>(-1)) {
        e.length = static_cast<int>(r);
    } else if (c > 0 && c < 256) {
        e.bytes[0] = static_cast<char>(c);
        e.length = 1;
    } else {
        e.length = -1;
    }
    return e;
}

// False for NUL and for any character with no multibyte form here.
bool encodable(wchar_t c) { return encode(c).length > 0; }

// Lets wideText answer an empty string before any wide array has been allocated.
const wchar_t kEmptyWide[1] = {0};

} // namespace

NlsWchar::NlsWchar(int increaseLength, int resetLength)
    : NlsString(kWideKind, increaseLength, resetLength), wideIncrease_(increaseLength),
      wideReset_(resetLength) {}

NlsWchar::~NlsWchar() = default;

const wchar_t *NlsWchar::wideText() const { return wide_ ? wide_.get() : kEmptyWide; }

// Returns null for a single-byte engine. Every operation that takes another engine treats null as
// a refusal.
const NlsWchar *NlsWchar::asWide(const NlsString &other) const {
    return other.isWide() ? static_cast<const NlsWchar *>(&other) : nullptr;
}

NlsWchar *NlsWchar::asWide(NlsString &other) const {
    return other.isWide() ? static_cast<NlsWchar *>(&other) : nullptr;
}

// Writes the terminator at n, so the array must have n + 1 slots. resizeWcArray allocates capacity
// + 1, so any n up to the capacity is allowed.
void NlsWchar::setWideLength(int n) {
    wideLength_ = n;
    if (wide_) {
        wide_[n] = 0;
    }
}

// Takes long long so that a caller's sum, such as length plus count, is checked before it is
// narrowed to int.
bool NlsWchar::ensureWideCapacity(long long n) {
    if (n > INT_MAX - 1) {
        return false;
    }
    return n <= wideCapacity_ || resizeWcArray(static_cast<int>(n));
}

// -1 frees the array, and any other negative size is refused. A size at or below the capacity
// reallocates to exactly that size and cuts the length to fit.
unsigned char NlsWchar::resizeWcArray(int n) {
    if (n == -1) {
        wide_.reset();
        wideCapacity_ = -1;
        wideLength_ = 0;
        return 1;
    }
    if (n < 0) {
        return 0;
    }
    long long capacity = n;
    if (n > wideCapacity_) {
        // A step below 1 would leave the loop adding 0 forever when it starts from capacity 0.
        if (wideIncrease_ < 1) {
            wideIncrease_ = 2;
        }
        // Grow by the larger of the step and the current capacity: appending stays
        // amortised linear.
        capacity = std::max(wideCapacity_, 0);
        // Example: capacity 10, step 4, n 25 gives 10 → 20 → 40, so the new capacity is 40.
        while (capacity < n) {
            capacity += std::max<long long>(wideIncrease_, capacity);
        }
        capacity = std::min<long long>(capacity, INT_MAX - 1);
    }
    // The extra slot holds the terminator.
    auto array = std::make_unique<wchar_t[]>(static_cast<size_t>(capacity) + 1);
    const int keep = std::min(wideLength_, static_cast<int>(capacity));
    if (wide_) {
        std::wmemcpy(array.get(), wide_.get(), static_cast<size_t>(keep));
    }
    wide_ = std::move(array);
    wideCapacity_ = static_cast<int>(capacity);
    setWideLength(keep);
    return 1;
}

// Decodes bytes and adds their characters after the current ones. Decoding stops at the first NUL
// byte, so bytes from there on get no characters.
unsigned char NlsWchar::appendWcharArray(const char *bytes, int n) {
    if (bytes == nullptr) {
        return 0;
    }
    if (n == -1) {
        n = static_cast<int>(std::strlen(bytes));
    }
    if (n < 1) {
        return 1;
    }
    // Every byte gives at most one character.
    if (!ensureWideCapacity(static_cast<long long>(wideLength_) + n)) {
        return 0;
    }
    std::mbstate_t state{};
    const char *p = bytes;
    const char *end = bytes + n;
    wchar_t *out = wide_.get();
    int length = wideLength_;
    while (p < end && *p != '\0') {
        wchar_t c = 0;
        size_t used = std::mbrtowc(&c, p, static_cast<size_t>(end - p), &state);
        if (used == 0) {
            break;
        }
        // An invalid or incomplete sequence gives up only its first byte as a raw mark. The state
        // is cleared so decoding restarts cleanly at the next byte. An incomplete character at the
        // end therefore becomes one raw mark per byte.
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            c = rawMark(*p);
            used = 1;
            state = std::mbstate_t{};
        }
        out[length++] = c;
        p += used;
    }
    setWideLength(length);
    return 1;
}

// Re-encodes the whole wide array, so every character edit costs time in proportion to the whole
// text.
unsigned char NlsWchar::reconstructBaseCharArray() {
    bufferEmpty();
    const wchar_t *w = wideText();
    for (int i = 0; i < wideLength_; ++i) {
        const Encoded e = encode(w[i]);
        if (e.length < 0 || !bufferAppend(e.bytes, e.length)) {
            // Keep both forms the same text: the characters written so far.
            setWideLength(i);
            return 0;
        }
    }
    return 1;
}

// Changes only the wide length; the bytes are not rebuilt. Without an array, only 0 is accepted.
unsigned char NlsWchar::setWcsPerceivedLength(int n) {
    if (!wide_) {
        return n == 0 ? 1 : 0;
    }
    if (n < 0 || n > wideCapacity_) {
        return 0;
    }
    setWideLength(n);
    return 1;
}

// kWideOnly writes only the character, even one with no multibyte form. kBytesOnly writes only its
// bytes, and kBoth writes both. If the bytes cannot be appended, the character just written is
// taken back, so the forms still agree.
unsigned char NlsWchar::protectedPush(unsigned short sym, Level level) {
    const Encoded e = encode(static_cast<wchar_t>(sym));
    if (level != kWideOnly && e.length < 0) {
        return 0;
    }
    if (level != kBytesOnly) {
        if (!ensureWideCapacity(static_cast<long long>(wideLength_) + 1)) {
            return 0;
        }
        wide_[wideLength_] = static_cast<wchar_t>(sym);
        setWideLength(wideLength_ + 1);
    }
    if (level != kWideOnly && !bufferAppend(e.bytes, e.length)) {
        if (level != kBytesOnly) {
            setWideLength(wideLength_ - 1);
        }
        return 0;
    }
    return 1;
}

// Rebuilds the characters from scratch. It is needed after anything that writes the bytes
// directly.
unsigned char NlsWchar::reconstruct() {
    setWideLength(0);
    return appendWcharArray(store(), bufferLength());
}

void NlsWchar::setResetLength(int n) {
    NlsString::setResetLength(n);
    wideReset_ = n;
}

// A step below 1 is ignored for both forms, so the growth loop in resizeWcArray keeps a positive
// step.
void NlsWchar::setIncreaseLength(int n) {
    if (n > 0) {
        NlsString::setIncreaseLength(n);
        wideIncrease_ = n;
    }
}

// The wide array shrinks only when the reset size is smaller than its capacity. A negative reset
// size keeps the capacity.
unsigned char NlsWchar::reset() {
    bufferEmpty();
    setWideLength(0);
    if (wideReset_ >= 0 && wideReset_ < wideCapacity_) {
        return resizeWcArray(wideReset_);
    }
    return 1;
}

// Frees the wide array entirely (capacity -1); the result is that of cleaning the bytes.
unsigned char NlsWchar::clean() {
    resizeWcArray(-1);
    bufferEmpty();
    return bufferClean();
}

// Example in a UTF-8 locale: "héllo" cut to 2 keeps "hé", which is re-encoded as 3 bytes.
unsigned char NlsWchar::setPerceivedLength(int n) {
    // The wide array is never written from outside, so the text can only be cut.
    if (n < 0 || n > wideLength_) {
        return 0;
    }
    setWideLength(n);
    return reconstructBaseCharArray();
}

// A single-byte source, or this engine itself, leaves the text unchanged. The growth and reset
// sizes are copied along with the bytes, and the characters are then decoded afresh.
NlsString &NlsWchar::operator=(const NlsString &source) {
    const NlsWchar *other = asWide(source);
    if (other == nullptr || other == this) {
        return *this;
    }
    bufferEmpty();
    bufferAppend(other->ptr(), other->numBytes());
    bufferCopyLengths(*other);
    wideIncrease_ = other->wideIncrease_;
    wideReset_ = other->wideReset_;
    reconstruct();
    return *this;
}

// The characters are rebuilt even when loading fails, so they match whatever bytes are now stored.
unsigned char NlsWchar::loadBuffer(const char *p, int n) {
    const unsigned char loaded = bufferLoad(p, n);
    reconstruct();
    return loaded;
}

unsigned char NlsWchar::appendCharArray(const char *p, int n) {
    // Bytes left over as raw marks at the end may be the start of a character whose other
    // bytes come now: convert them again together with the new bytes.
    const wchar_t *w = wideText();
    int redo = 0;
    // Bytes still waiting for the rest of their character number at most MB_CUR_MAX - 1, so no
    // more trailing marks are worth redoing.
    const int most = std::min<int>(static_cast<int>(MB_CUR_MAX) - 1, wideLength_);
    while (redo < most && isRaw(w[wideLength_ - 1 - redo])) {
        ++redo;
    }
    const int from = bufferLength() - redo;
    if (!bufferAppend(p, n)) {
        return 0;
    }
    if (bufferLength() == from + redo) {
        return 1; // nothing was appended
    }
    setWideLength(wideLength_ - redo);
    // On failure the characters are rebuilt from all the bytes, so the forms agree again.
    if (!appendWcharArray(store() + from, bufferLength() - from)) {
        reconstruct();
        return 0;
    }
    return 1;
}

unsigned char NlsWchar::appendBuffer(const char *bytes, int nBytes, int) {
    // The characters are counted from the bytes themselves, so the two forms cannot differ.
    return appendCharArray(bytes, nBytes);
}

// Text from a single-byte engine is ignored.
NlsString &NlsWchar::operator+=(const NlsString &other) {
    if (other.isWide()) {
        appendCharArray(other.ptr(), other.numBytes());
    }
    return *this;
}

// Counts the object, the byte storage, and capacity + 1 wide slots. Capacity -1 means no array is
// held.
int NlsWchar::numBytesAllocated() const {
    int total = static_cast<int>(sizeof(NlsWchar)) + ByteBuffer::numBytesAllocated();
    if (wideCapacity_ >= 0) {
        total += (wideCapacity_ + 1) * static_cast<int>(sizeof(wchar_t));
    }
    return total;
}

int NlsWchar::numSyms() const { return wideLength_; }

unsigned short NlsWchar::operator[](int i) const {
    // Out of range answers 0, which no stored character can be, because decoding stops at NUL.
    if (i < 0 || i >= wideLength_) {
        return 0;
    }
    return symbolOf(wide_[i]);
}

// Compares exact wide values, raw marks included, with no locale ordering. A single-byte engine is
// never equal.
bool NlsWchar::operator==(const NlsString &other) const {
    const NlsWchar *o = asWide(other);
    return o != nullptr && std::wcscmp(wideText(), o->wideText()) == 0;
}

// Orders by the locale's collation. Against a single-byte engine, both this and operator< answer
// false.
bool NlsWchar::operator>(const NlsString &other) const {
    const NlsWchar *o = asWide(other);
    return o != nullptr && std::wcscoll(wideText(), o->wideText()) > 0;
}

bool NlsWchar::operator<(const NlsString &other) const {
    const NlsWchar *o = asWide(other);
    return o != nullptr && std::wcscoll(wideText(), o->wideText()) < 0;
}

// Collates at most n characters from start against the first n characters of other. Example:
// "abcdef", start 2, n 3 against "cde" compares "cde" with "cde" and answers 0. A negative n
// compares two empty strings.
int NlsWchar::compareNSyms(const NlsString &other, int n, int start) const {
    const NlsWchar *o = asWide(other);
    if (o == nullptr || start < 0 || start >= wideLength_) {
        return -1;
    }
    n = std::max(n, 0);
    const std::wstring mine(wideText() + start,
                            static_cast<size_t>(std::min(n, wideLength_ - start)));
    const std::wstring theirs(o->wideText(), static_cast<size_t>(std::min(n, o->wideLength_)));
    return std::wcscoll(mine.c_str(), theirs.c_str());
}

// Matches by symbol, so searching for 0xFFFD finds any character beyond 16 bits.
int NlsWchar::forwardSearch(unsigned short sym, int start) const {
    if (start < 0 || start >= wideLength_) {
        return -2;
    }
    for (int i = start; i < wideLength_; ++i) {
        if (symbolOf(wide_[i]) == sym) {
            return i;
        }
    }
    return -2;
}

int NlsWchar::forwardSearch(const NlsString &text, int start) const {
    const NlsWchar *o = asWide(text);
    // An empty text matches nothing: a caller that loops over the matches must end.
    if (o == nullptr || o->wideLength_ == 0 || start < 0 || start >= wideLength_) {
        return -2;
    }
    // The search starts at start, but the answer is an index into the whole text.
    const wchar_t *hit = std::wcsstr(wide_.get() + start, o->wideText());
    return hit ? static_cast<int>(hit - wide_.get()) : -2;
}

// The search runs backwards and includes start itself.
int NlsWchar::reverseSearch(unsigned short sym, int start) const {
    if (start < 0 || start >= wideLength_) {
        return -2;
    }
    for (int i = start; i >= 0; --i) {
        if (symbolOf(wide_[i]) == sym) {
            return i;
        }
    }
    return -2;
}

int NlsWchar::reverseSearch(unsigned short sym) const {
    return wideLength_ == 0 ? -2 : reverseSearch(sym, wideLength_ - 1);
}

// The count of leading characters that occur in set. A single-byte set gives 0.
unsigned int NlsWchar::spanOfSymsTakenFrom(const NlsString &set) const {
    const NlsWchar *o = asWide(set);
    return o ? static_cast<unsigned int>(std::wcsspn(wideText(), o->wideText())) : 0;
}

int NlsWchar::whereIsFirstCharFrom(const NlsString &set) const {
    const NlsWchar *o = asWide(set);
    if (o == nullptr) {
        return -2;
    }
    const wchar_t *hit = std::wcspbrk(wideText(), o->wideText());
    return hit ? static_cast<int>(hit - wideText()) : -2;
}

int NlsWchar::whereIsFirstSymFrom(const NlsString &set) const { return whereIsFirstCharFrom(set); }

namespace {

// Empty text answers 0. A raw mark fails every test, so a stray byte never counts as a digit, a
// space or ASCII.
template <typename Pred> unsigned char allChars(const wchar_t *text, int len, Pred pred) {
    if (len == 0) {
        return 0;
    }
    for (int i = 0; i < len; ++i) {
        if (isRaw(text[i]) || !pred(static_cast<wint_t>(text[i]))) {
            return 0;
        }
    }
    return 1;
}

} // namespace

unsigned char NlsWchar::isWhiteSpace() const {
    return allChars(wideText(), wideLength_, [](wint_t c) { return std::iswspace(c) != 0; });
}

unsigned char NlsWchar::isDigits() const {
    return allChars(wideText(), wideLength_, [](wint_t c) { return std::iswdigit(c) != 0; });
}

unsigned char NlsWchar::isHexDigits() const {
    return allChars(wideText(), wideLength_, [](wint_t c) { return std::iswxdigit(c) != 0; });
}

unsigned char NlsWchar::isASCII() const {
    return allChars(wideText(), wideLength_, [](wint_t c) { return c < 128; });
}

unsigned char NlsWchar::isAlphanumeric() const {
    return allChars(wideText(), wideLength_, [](wint_t c) { return std::iswalnum(c) != 0; });
}

unsigned char NlsWchar::isAlphabetic() const {
    return allChars(wideText(), wideLength_, [](wint_t c) { return std::iswalpha(c) != 0; });
}

unsigned char NlsWchar::subString(NlsString &out, int start) const {
    return subString(out, start, numSyms());
}

// out may be this engine: the copy then moves within the same array, which is large enough because
// count never exceeds the current length.
unsigned char NlsWchar::subString(NlsString &out, int start, int n) const {
    NlsWchar *o = asWide(out);
    if (o == nullptr) {
        out.setPerceivedLength(0);
        return 0;
    }
    if (start < 0 || n <= 0 || start >= wideLength_) {
        o->bufferEmpty();
        o->setWideLength(0);
        return 0;
    }
    // Example: start 3 and n 10 on five characters copies 2.
    const int count = std::min(n, wideLength_ - start);
    if (o == this) {
        std::wmemmove(o->wide_.get(), wide_.get() + start, static_cast<size_t>(count));
    } else {
        // Setting the length to 0 first means that growing the array copies none of out's old
        // characters.
        o->setWideLength(0);
        if (!o->ensureWideCapacity(count)) {
            o->bufferEmpty();
            return 0;
        }
        std::wmemcpy(o->wide_.get(), wide_.get() + start, static_cast<size_t>(count));
    }
    o->setWideLength(count);
    return o->reconstructBaseCharArray();
}

// Collects n characters that are not white space, from start on. The range from start to start + n
// - 1 must lie inside the text. last ends at the index of the last character taken. With oneWord
// set, the first white space after a taken character ends the search.
unsigned char NlsWchar::copyNonBlank(NlsString &out, int start, int n, int &last,
                                     bool oneWord) const {
    last = start;
    NlsWchar *o = asWide(out);
    if (o == nullptr) {
        out.setPerceivedLength(0);
        return 0;
    }
    // When out is this engine, it is not emptied yet, because its characters are still to be read.
    if (o != this) {
        o->setPerceivedLength(0);
    }
    const long long end = static_cast<long long>(start) + n - 1;
    if (start < 0 || n < 0 || end < 0 || end >= wideLength_) {
        return 0;
    }
    // Collecting into a separate string lets out be this engine without being overwritten while it
    // is read.
    std::wstring copied;
    for (int i = start; i < wideLength_ && static_cast<int>(copied.size()) < n; ++i) {
        const wchar_t c = wide_[i];
        if (!isRaw(c) && std::iswspace(static_cast<wint_t>(c))) {
            if (oneWord && !copied.empty()) {
                break;
            }
            continue;
        }
        copied.push_back(c);
        last = i;
    }
    o->setPerceivedLength(0);
    // Example on "a b c", start 0, n 2: without oneWord the result is "ab" with last 2. With
    // oneWord the search stops after "a", so out is left empty and 0 is returned, with last 0.
    if (static_cast<int>(copied.size()) < n) {
        return 0;
    }
    if (!o->ensureWideCapacity(static_cast<long long>(copied.size()))) {
        return 0;
    }
    std::wmemcpy(o->wide_.get(), copied.data(), copied.size());
    o->setWideLength(static_cast<int>(copied.size()));
    return o->reconstructBaseCharArray();
}

unsigned char NlsWchar::getNonWhiteSpaceSyms(NlsString &out, int start, int n, int &last) const {
    return copyNonBlank(out, start, n, last, false);
}

unsigned char NlsWchar::getToken(NlsString &out, int start, int n, int &last) const {
    return copyNonBlank(out, start, n, last, true);
}

// Writes only whole characters, never a part of one. Example in UTF-8 with max 4: "aé€" writes a
// and é (3 bytes), stops before the 3-byte €, adds a NUL and returns 3. The NUL is added only when
// there is room.
int NlsWchar::copyNValidBytesToBuffer(char *buffer, int max) const {
    if (buffer == nullptr || max <= 0) {
        return 0;
    }
    int written = 0;
    for (int i = 0; i < wideLength_; ++i) {
        const Encoded e = encode(wide_[i]);
        if (e.length < 0 || written + e.length > max) {
            break;
        }
        std::memcpy(buffer + written, e.bytes, static_cast<size_t>(e.length));
        written += e.length;
    }
    if (written < max) {
        buffer[written] = '\0';
    }
    return written;
}

// The symbol must have a multibyte form; after it is placed, all the bytes are rebuilt.
unsigned char NlsWchar::replaceSym(int index, unsigned short sym) {
    if (!wide_ || index < 0 || index >= wideLength_ || !encodable(sym)) {
        return 0;
    }
    wide_[index] = sym;
    return reconstructBaseCharArray();
}

// Keeps the first pos characters. pos 0 empties the text and answers 0, as subString does for a
// count of 0.
unsigned char NlsWchar::truncateFrom(int pos) {
    if (!wide_) {
        return 0;
    }
    return subString(*this, 0, pos);
}

// Drops the first pos characters. A pos at or beyond the end empties the text and answers 0.
unsigned char NlsWchar::retainFrom(int pos) {
    if (!wide_) {
        return 0;
    }
    return subString(*this, pos);
}

// A return of 0 with failed still 0 means the text was empty. Popping the last character goes
// through reset, so the arrays also shrink to their reset sizes.
unsigned short NlsWchar::pop(unsigned char &failed) {
    failed = 0;
    if (wideLength_ == 0) {
        return 0;
    }
    const wchar_t c = wide_[wideLength_ - 1];
    if (wideLength_ == 1) {
        reset();
        return symbolOf(c);
    }
    // The bytes are the characters' multibyte forms in order, so the last character's
    // bytes are the last bytes.
    const int bytes = encode(c).length;
    setWideLength(wideLength_ - 1);
    if (bytes > 0 && bytes <= bufferLength()) {
        bufferSetLength(bufferLength() - bytes);
    } else if (!reconstructBaseCharArray()) {
        failed = 1;
        return 0;
    }
    return symbolOf(c);
}

unsigned char NlsWchar::push(unsigned short sym) {
    // 0 is refused because it would end the text as a NUL.
    if (sym == 0) {
        return 0;
    }
    if (wideLength_ > 0 && isRaw(wide_[wideLength_ - 1])) {
        // The bytes before may join with the new ones into one character: append them as
        // bytes so that the characters are read from the bytes as they now stand.
        const Encoded e = encode(static_cast<wchar_t>(sym));
        return e.length > 0 ? appendCharArray(e.bytes, e.length) : 0;
    }
    return protectedPush(sym, kBoth);
}

// where is 0 for the start, 1 for the end and 2 for both. Example: "ab" with where 2, sym '*' and
// n 2 becomes "**ab**", six characters.
unsigned char NlsWchar::addSyms(int where, unsigned short sym, int n) {
    if (where < 0 || where > 2 || n < 0 || sym == 0 || !encodable(sym)) {
        return 0;
    }
    if (n == 0) {
        return 1;
    }
    // Both ends need room for 2n characters. The sum is kept in long long for ensureWideCapacity
    // to check.
    const long long total = wideLength_ + static_cast<long long>(n) * (where == 2 ? 2 : 1);
    if (!ensureWideCapacity(total)) {
        return 0;
    }
    wchar_t *w = wide_.get();
    int length = wideLength_;
    if (where != 1) {
        std::wmemmove(w + n, w, static_cast<size_t>(length));
        std::wmemset(w, sym, static_cast<size_t>(n));
        length += n;
    }
    if (where != 0) {
        std::wmemset(w + length, sym, static_cast<size_t>(n));
        length += n;
    }
    setWideLength(length);
    return reconstructBaseCharArray();
}

// Raw marks are left as they are. A mapping is kept only when the new character has a multibyte
// form; otherwise the old character stays. The bytes are rebuilt once at the end.
template <typename Fn> void NlsWchar::mapChars(Fn fn) {
    for (int i = 0; i < wideLength_; ++i) {
        const wchar_t c = wide_[i];
        if (isRaw(c)) {
            continue;
        }
        const wchar_t mapped = static_cast<wchar_t>(fn(static_cast<wint_t>(c)));
        if (mapped != c && encodable(mapped)) {
            wide_[i] = mapped;
        }
    }
    reconstructBaseCharArray();
}

void NlsWchar::toUpper() {
    mapChars([](wint_t c) { return std::towupper(c); });
}

void NlsWchar::toLower() {
    mapChars([](wint_t c) { return std::towlower(c); });
}

// true makes the scanner classify the symbols as wide characters.
unsigned char NlsWchar::fillBufWithIntegerData(char *buffer, int max) {
    return scanInteger(*this, true, buffer, max);
}

unsigned char NlsWchar::fillBufWithFloatData(char *buffer, int max) {
    return scanFloat(*this, true, buffer, max);
}

} // namespace qv
