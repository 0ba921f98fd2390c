/*
 * Implements the single-byte text engine: every symbol is one byte of the ByteBuffer it derives
 * from, so lengths, indexes and symbol counts are byte counts. Create chooses this engine or the
 * wide NlsWchar by MB_CUR_MAX, or by the source's kind when copying. Searches answer a byte index,
 * or -2 when nothing is found or the start is out of range, and most editing methods answer 1 or
 * 0. Numbers are read through scanInteger and scanFloat, which take a wide flag so the wide engine
 * can share them; they check the text against the current locale's signs and decimal point and
 * copy it into a small ASCII buffer for strtol, strtoul or strtod.
 */
#include "common/NlsString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "common/NlsWchar.h"
#include "common/Str.h"

namespace qv {

namespace {

// The first character of a locale text (a sign or the decimal point) as a wide character;
// 0 when it is empty or cannot be converted.
wchar_t firstWideChar(const char *text) {
    // Null or empty text, and a first character that cannot be decoded in the current locale (an
    // invalid or incomplete sequence), answer 0 so the caller can substitute a default.
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    std::mbstate_t state{};
    wchar_t wc = 0;
    const size_t r = std::mbrtowc(&wc, text, std::strlen(text), &state);
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
        return 0;
    }
    return wc;
}

struct Signs {
    wchar_t plus;
    wchar_t minus;
};

Signs localeSigns() {
    const std::lconv *lc = std::localeconv();
    // The C locale leaves both sign texts empty, so there the answer is the ASCII '+' and '-'.
    Signs s{firstWideChar(lc->positive_sign), firstWideChar(lc->negative_sign)};
    if (s.plus == 0) {
        s.plus = L'+';
    }
    if (s.minus == 0) {
        s.minus = L'-';
    }
    return s;
}

// The narrow test is limited to byte values, since isspace is only defined for values an unsigned
// char can hold.
bool isSpaceSym(unsigned short c, bool wide) {
    return wide ? std::iswspace(c) != 0 : c < 256 && std::isspace(c) != 0;
}

bool isDigitSym(unsigned short c, bool wide) {
    return wide ? std::iswdigit(c) != 0 : c < 256 && std::isdigit(c) != 0;
}

} // namespace

void fr_TransferStrDataToNlsString(Str &source, NlsString &engine) {
    ByteBuffer &own = source;
    // Recorded before the hand-over, because only heap storage is given back if reconstruction
    // fails.
    const bool handedOver = own.onHeap();
    engine.takeStoreFrom(own);
    engine.bufferCopyLengths(own);
    // If reconstruct throws, the Str gets its heap storage back before the exception goes on, so
    // the bytes keep one owner.
    try {
        engine.reconstruct();
    } catch (...) {
        if (handedOver) {
            own.takeStoreFrom(engine);
        }
        throw;
    }
}

NlsString::NlsString(int increaseLength, int resetLength)
    : NlsString(kSingleByteKind, increaseLength, resetLength) {}

NlsString::NlsString(int kind, int increaseLength, int resetLength)
    : ByteBuffer(increaseLength, resetLength), kind_(kind) {}

NlsString::~NlsString() = default;

std::unique_ptr<NlsString> NlsString::Create(int increaseLength, int resetLength) {
    // One byte per character in the current locale selects this engine; any multibyte locale gets
    // NlsWchar.
    if (MB_CUR_MAX == 1) {
        return std::make_unique<NlsString>(increaseLength, resetLength);
    }
    return std::make_unique<NlsWchar>(increaseLength, resetLength);
}

std::unique_ptr<NlsString> NlsString::Create(const char *text, int increaseLength,
                                             int resetLength) {
    auto engine = Create(increaseLength, resetLength);
    *engine = text;
    return engine;
}

std::unique_ptr<NlsString> NlsString::Create(const NlsString &source, int increaseLength,
                                             int resetLength) {
    std::unique_ptr<NlsString> engine;
    // The copy is of the same engine class as SOURCE; a kind that is neither gives null and
    // nothing is copied.
    if (source.kind() == kSingleByteKind) {
        engine = std::make_unique<NlsString>(increaseLength, resetLength);
    } else if (source.kind() == kWideKind) {
        engine = std::make_unique<NlsWchar>(increaseLength, resetLength);
    } else {
        return nullptr;
    }
    *engine = source;
    return engine;
}

std::unique_ptr<NlsString> NlsString::clone() const {
    // The copy keeps this engine's growth settings.
    return Create(*this, _StorageIncr, _ResetLength);
}

NlsString &NlsString::operator=(const char *text) {
    ByteBuffer::operator=(text);
    return *this;
}

NlsString &NlsString::operator=(const NlsString &source) {
    // The self-check matters: emptying first would otherwise lose the bytes about to be copied.
    if (&source != this) {
        bufferEmpty();
        bufferAppend(source.ptr(), source.numBytes());
        bufferCopyLengths(source);
    }
    return *this;
}

unsigned char NlsString::loadBuffer(const char *p, int n) { return bufferLoad(p, n); }

unsigned char NlsString::appendCharArray(const char *p, int n) { return bufferAppend(p, n); }

NlsString &NlsString::toInt64(double value) {
    ByteBuffer::toInt64(value);
    return *this;
}

int NlsString::numBytesAllocated() const {
    return static_cast<int>(sizeof(NlsString)) + ByteBuffer::numBytesAllocated();
}

int NlsString::numSyms() const { return bufferLength(); }

unsigned short NlsString::operator[](int i) const {
    if (i < 0 || i >= bufferLength()) {
        return 0;
    }
    // Bytes are read as unsigned, so 0xE9 answers 233 rather than a negative value; an index
    // outside the text answers 0.
    return static_cast<unsigned char>(store()[i]);
}

bool NlsString::operator==(const NlsString &other) const {
    // Texts of different kinds never compare equal; strcmp stops at the first NUL byte.
    return kind() == other.kind() && std::strcmp(ptr(), other.ptr()) == 0;
}

int NlsString::forwardSearch(unsigned short sym, int start) const {
    const int len = bufferLength();
    if (start < 0 || start >= len) {
        return -2;
    }
    // Only the low byte of SYM is searched. Example: "abcb", 'b' from 2 gives 3.
    const void *hit = std::memchr(store() + start, sym & 0xFF, static_cast<size_t>(len - start));
    return hit ? static_cast<int>(static_cast<const char *>(hit) - store()) : -2;
}

int NlsString::forwardSearch(const NlsString &text, int start) const {
    const int len = bufferLength();
    // An empty text matches nothing: a caller that loops over the matches must end.
    if (start < 0 || start >= len || text.numBytes() == 0) {
        return -2;
    }
    const char *hit = std::strstr(store() + start, text.ptr());
    return hit ? static_cast<int>(hit - store()) : -2;
}

int NlsString::reverseSearch(unsigned short sym, int start) const {
    if (start < 0 || start >= bufferLength()) {
        return -2;
    }
    const unsigned char b = sym & 0xFF;
    // Walks down from START inclusive, so a hit at START itself counts.
    for (int i = start; i >= 0; --i) {
        if (static_cast<unsigned char>(store()[i]) == b) {
            return i;
        }
    }
    return -2;
}

int NlsString::reverseSearch(unsigned short sym) const {
    return bufferLength() == 0 ? -2 : reverseSearch(sym, bufferLength() - 1);
}

unsigned int NlsString::spanOfSymsTakenFrom(const NlsString &set) const {
    // Counts the leading bytes that appear in SET. Example: "aab1" with "ab" gives 3.
    return static_cast<unsigned int>(std::strspn(ptr(), set.ptr()));
}

int NlsString::whereIsFirstSymFrom(const NlsString &set) const {
    const char *hit = std::strpbrk(ptr(), set.ptr());
    return hit ? static_cast<int>(hit - ptr()) : -2;
}

namespace {

template <typename Pred> unsigned char allBytes(const char *text, int len, Pred pred) {
    // An empty text answers 0 for every test: "" is neither digits nor white space nor ASCII.
    if (len == 0) {
        return 0;
    }
    for (int i = 0; i < len; ++i) {
        if (!pred(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return 1;
}

} // namespace

unsigned char NlsString::isWhiteSpace() const {
    // Classification follows the current C locale, byte by byte.
    return allBytes(ptr(), bufferLength(), [](unsigned char c) { return std::isspace(c); });
}

unsigned char NlsString::isDigits() const {
    return allBytes(ptr(), bufferLength(), [](unsigned char c) { return std::isdigit(c); });
}

unsigned char NlsString::isHexDigits() const {
    return allBytes(ptr(), bufferLength(), [](unsigned char c) { return std::isxdigit(c); });
}

unsigned char NlsString::isASCII() const {
    return allBytes(ptr(), bufferLength(), [](unsigned char c) { return c < 128; });
}

unsigned char NlsString::isAlphanumeric() const {
    return allBytes(ptr(), bufferLength(), [](unsigned char c) { return std::isalnum(c); });
}

unsigned char NlsString::isAlphabetic() const {
    return allBytes(ptr(), bufferLength(), [](unsigned char c) { return std::isalpha(c); });
}

unsigned char NlsString::subString(NlsString &out, int start) const {
    return subString(out, start, numSyms());
}

unsigned char NlsString::subString(NlsString &out, int start, int n) const {
    const int len = bufferLength();
    // Cutting from the start in place only shortens: an N above the length keeps the whole text.
    if (&out == this && start == 0) {
        // Cut in place; never lengthen the text past what it holds.
        return const_cast<NlsString *>(this)->bufferSetLength(n < 0 ? n : std::min(n, len));
    }
    // A separate OUT is emptied first, so a refused range leaves it empty.
    if (&out != this) {
        out.setPerceivedLength(0);
    }
    if (start < 0 || n <= 0 || start >= len) {
        return 0;
    }
    // N is clamped to what remains. Example: "hello", start 3, N 10 copies 2 bytes, "lo".
    const int count = std::min(n, len - start);
    if (&out == this) {
        auto *self = const_cast<NlsString *>(this);
        // memmove, because source and destination overlap when the text keeps its own tail.
        std::memmove(self->store(), store() + start, static_cast<size_t>(count));
        return self->bufferSetLength(count);
    }
    return out.appendCharArray(store() + start, count);
}

unsigned char NlsString::prefix(NlsString &out, unsigned short sym) const {
    // The search's index is the count of bytes before SYM. Example: "key=val" with '=' gives
    // "key"; when SYM is absent the count is -2, so a separate OUT is left empty and the answer is
    // 0.
    return subString(out, 0, forwardSearch(sym, 0));
}

unsigned char NlsString::suffix(NlsString &out, unsigned short sym) const {
    const int at = reverseSearch(sym);
    // Starts just past the last SYM. Example: "a/b/c" with '/' gives "c"; an absent SYM passes -1,
    // which is refused.
    return subString(out, at < 0 ? -1 : at + 1);
}

namespace {

// The symbols of a word or of the non-blank symbols from start, for getToken and
// getNonWhiteSpaceSyms of the single-byte engine.
unsigned char copyNonBlank(const NlsString &text, NlsString &out, int start, int n, int &last,
                           bool oneWord) {
    last = start;
    if (&out != &text) {
        out.setPerceivedLength(0);
    }
    const int len = text.numSyms();
    // Formed in 64 bits so START + N cannot overflow; the whole range START to START + N - 1 must
    // lie inside the text.
    const long long end = static_cast<long long>(start) + n - 1;
    if (start < 0 || n < 0 || end < 0 || end >= len) {
        return 0;
    }
    std::string copied;
    for (int i = start; i < len && static_cast<int>(copied.size()) < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text.ptr()[i]);
        if (std::isspace(c)) {
            // For a word, the first blank after a copied symbol ends it; leading blanks are
            // skipped either way.
            if (oneWord && !copied.empty()) {
                break;
            }
            continue;
        }
        copied.push_back(static_cast<char>(c));
        // LAST is the index of the last symbol copied. Example: "  ab cd", start 0, N 2 as a word
        // gives "ab" and LAST 3; N 4 without the word rule gives "abcd" and LAST 6.
        last = i;
    }
    out.setPerceivedLength(0);
    // When fewer than N non-blank symbols are found, OUT stays empty and the answer is 1.
    if (static_cast<int>(copied.size()) < n) {
        return 1;
    }
    return out.appendCharArray(copied.data(), static_cast<int>(copied.size()));
}

} // namespace

unsigned char NlsString::getNonWhiteSpaceSyms(NlsString &out, int start, int n, int &last) const {
    return copyNonBlank(*this, out, start, n, last, false);
}

unsigned char NlsString::getToken(NlsString &out, int start, int n, int &last) const {
    return copyNonBlank(*this, out, start, n, last, true);
}

int NlsString::copyNValidBytesToBuffer(char *buffer, int max) const {
    if (buffer == nullptr || max <= 0) {
        return 0;
    }
    const int count = std::min(bufferLength(), max);
    std::memcpy(buffer, store(), static_cast<size_t>(count));
    // The terminator is written only when there is room. Example: five bytes copied into a buffer
    // of 5 are left unterminated.
    if (count < max) {
        buffer[count] = '\0';
    }
    return count;
}

unsigned char NlsString::replaceSym(int index, unsigned short sym) {
    const char b = static_cast<char>(sym & 0xFF);
    // A NUL byte is refused, since the C-string functions used here would stop at it.
    if (index < 0 || index >= bufferLength() || b == '\0') {
        return 0;
    }
    store()[index] = b;
    return 1;
}

unsigned char NlsString::truncateFrom(int pos) {
    // POS equal to the length is accepted and changes nothing.
    if (pos < 0 || pos > bufferLength()) {
        return 0;
    }
    return bufferSetLength(pos);
}

unsigned char NlsString::retainFrom(int pos) { return subString(*this, pos); }

unsigned short NlsString::pop(unsigned char &failed) {
    // FAILED is always 0; popping an empty text answers symbol 0.
    failed = 0;
    const int len = bufferLength();
    if (len == 0) {
        return 0;
    }
    const unsigned short last = static_cast<unsigned char>(store()[len - 1]);
    bufferSetLength(len - 1);
    return last;
}

unsigned char NlsString::push(unsigned short sym) {
    const char b = static_cast<char>(sym & 0xFF);
    if (b == '\0') {
        return 0;
    }
    return bufferAppend(&b, 1);
}

unsigned char NlsString::addSyms(int where, unsigned short sym, int n) {
    const char b = static_cast<char>(sym & 0xFF);
    // WHERE 0 adds at the front, 1 at the back, 2 at both ends.
    if (where < 0 || where > 2 || n < 0 || b == '\0') {
        return 0;
    }
    if (n == 0) {
        return 1;
    }
    // Both ends count N twice. Example: "ab" with '*', N 2, WHERE 2 gives a total of 6, "**ab**".
    const long long total = bufferLength() + static_cast<long long>(n) * (where == 2 ? 2 : 1);
    if (total > INT_MAX - 1) {
        return 0;
    }
    std::string text;
    text.reserve(static_cast<size_t>(total));
    if (where != 1) {
        text.append(static_cast<size_t>(n), b);
    }
    text.append(store(), static_cast<size_t>(bufferLength()));
    if (where != 0) {
        text.append(static_cast<size_t>(n), b);
    }
    if (!resizeCharArray(static_cast<int>(total))) {
        return 0;
    }
    return bufferLoad(text.data(), static_cast<int>(text.size()));
}

int NlsString::compareNSyms(const NlsString &other, int n, int start) const {
    const int len = bufferLength();
    if (start < 0 || start >= len) {
        return -1;
    }
    n = std::max(n, 0);
    // Compares at most N bytes from START in this text with the first N bytes of OTHER in the
    // locale's collation order. A START out of range answers -1, the same as "less".
    const std::string mine(store() + start, static_cast<size_t>(std::min(n, len - start)));
    const std::string theirs(other.ptr(), static_cast<size_t>(std::min(n, other.numBytes())));
    return std::strcoll(mine.c_str(), theirs.c_str());
}

bool NlsString::operator>(const NlsString &other) const {
    // strcoll orders by the current locale's collation, not by byte value.
    return std::strcoll(ptr(), other.ptr()) > 0;
}

bool NlsString::operator<(const NlsString &other) const {
    return std::strcoll(ptr(), other.ptr()) < 0;
}

void NlsString::instd(std::istream &is) { ByteBuffer::instd(is); }

void NlsString::toUpper() {
    for (int i = 0; i < bufferLength(); ++i) {
        store()[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(store()[i])));
    }
}

void NlsString::toLower() {
    for (int i = 0; i < bufferLength(); ++i) {
        store()[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(store()[i])));
    }
}

NlsString &NlsString::operator+=(const char *text) {
    appendCharArray(text, -1);
    return *this;
}

NlsString &NlsString::operator+=(const NlsString &other) {
    appendCharArray(other.ptr(), other.numBytes());
    return *this;
}

NlsString &NlsString::append(unsigned long value) {
    ByteBuffer::append(value);
    return *this;
}

NlsString &NlsString::append(long value) {
    ByteBuffer::append(value);
    return *this;
}

NlsString &NlsString::append(int value) {
    ByteBuffer::append(value);
    return *this;
}

NlsString &NlsString::append(float value) {
    ByteBuffer::append(value);
    return *this;
}

NlsString &NlsString::append(double value) {
    ByteBuffer::append(value);
    return *this;
}

NlsString &NlsString::append(long double value) {
    ByteBuffer::append(value);
    return *this;
}

unsigned char NlsString::appendBuffer(const char *bytes, int nBytes, int) {
    return appendCharArray(bytes, nBytes);
}

unsigned char NlsString::stripSyms(int where, unsigned short sym) {
    const int n = numSyms();
    if (n == 0) {
        return 1;
    }
    int first = 0;
    int last = n - 1;
    // WHERE 0 strips only the front, 1 only the back, any other value both. Example: "--a-" with
    // '-' and 2 gives "a".
    if (where != 1) {
        while (first < n && (*this)[first] == sym) {
            ++first;
        }
    }
    if (where != 0) {
        while (last >= first && (*this)[last] == sym) {
            --last;
        }
    }
    // A text made only of SYM becomes empty.
    if (first >= n || last < first) {
        return setPerceivedLength(0);
    }
    if (first == 0 && last == n - 1) {
        return 1;
    }
    return subString(*this, first, last - first + 1);
}

unsigned char NlsString::intVal(int &value) {
    // Room for 11 characters (a sign and ten digits) and the terminator.
    char buffer[12];
    if (!fillBufWithIntegerData(buffer, 11)) {
        value = 0;
        return 0;
    }
    errno = 0;
    const long v = std::strtol(buffer, nullptr, 10);
    // The value must also fit an int, since long can be wider. Example: "4294967296" can be read
    // as a long but is refused here.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        // Too large for the type: not a number we can give back.
        value = 0;
        return 0;
    }
    value = static_cast<int>(v);
    return 1;
}

unsigned char NlsString::intVal(long &value) {
    char buffer[12];
    if (!fillBufWithIntegerData(buffer, 11)) {
        value = 0;
        return 0;
    }
    // Same scan as the int form; the value comes straight from strtol.
    value = std::strtol(buffer, nullptr, 10);
    return 1;
}

unsigned char NlsString::intVal(unsigned long &value) {
    char buffer[12];
    if (!fillBufWithIntegerData(buffer, 11)) {
        value = 0;
        return 0;
    }
    value = std::strtoul(buffer, nullptr, 10);
    return 1;
}

unsigned char NlsString::floatVal(float &value) {
    char buffer[15];
    if (!fillBufWithFloatData(buffer, 14)) {
        value = 0;
        return 0;
    }
    // Up to 14 characters are accepted, read as a double and then narrowed.
    value = static_cast<float>(std::strtod(buffer, nullptr));
    return 1;
}

unsigned char NlsString::floatVal(double &value) {
    char buffer[25];
    if (!fillBufWithFloatData(buffer, 24)) {
        value = 0;
        return 0;
    }
    value = std::strtod(buffer, nullptr);
    return 1;
}

unsigned char NlsString::floatVal(long double &value) {
    char buffer[25];
    if (!fillBufWithFloatData(buffer, 24)) {
        value = 0;
        return 0;
    }
    value = std::strtod(buffer, nullptr);
    return 1;
}

// The single-byte engine has nothing to rebuild, so it always succeeds.
unsigned char NlsString::reconstruct() { return 1; }

unsigned char NlsString::fillBufWithIntegerData(char *buffer, int max) {
    return scanInteger(*this, false, buffer, max);
}

unsigned char NlsString::fillBufWithFloatData(char *buffer, int max) {
    return scanFloat(*this, false, buffer, max);
}

unsigned char NlsString::scanInteger(const NlsString &text, bool wide, char *buffer, int max) {
    const Signs signs = localeSigns();
    const int len = text.numSyms();
    int i = 0;
    while (i < len && isSpaceSym(text[i], wide)) {
        ++i;
    }
    int count = 0;
    for (; i < len && count < max; ++i) {
        const wchar_t c = text[i];
        // A locale sign counts only as the first character and is written as ASCII for strtol.
        if (count == 0 && (c == signs.plus || c == signs.minus)) {
            buffer[count++] = c == signs.plus ? '+' : '-';
        } else if (isDigitSym(text[i], wide)) {
            buffer[count++] = static_cast<char>(c);
        } else {
            break;
        }
    }
    // BUFFER must hold MAX + 1 bytes for this terminator. An empty or all-blank text leaves it
    // empty and answers 1, which strtol reads as 0.
    buffer[count] = '\0';
    // Anything but blanks after the number fails the scan. Example: " -42 " gives "-42"; "12ab"
    // answers 0, and so does a twelfth digit when MAX is 11.
    for (; i < len; ++i) {
        if (!isSpaceSym(text[i], wide)) {
            return 0;
        }
    }
    return 1;
}

unsigned char NlsString::scanFloat(const NlsString &text, bool wide, char *buffer, int max) {
    const wchar_t point = firstWideChar(std::localeconv()->decimal_point);
    // The narrow engine refuses a decimal point outside ASCII, as it copies the point as a single
    // byte.
    if (point == 0 || (!wide && point >= 128)) {
        return 0;
    }
    const Signs signs = localeSigns();
    enum class Last { None, Digit, Point, Exponent, Sign };
    const int len = text.numSyms();
    int i = 0;
    while (i < len && isSpaceSym(text[i], wide)) {
        ++i;
    }
    int count = 0;
    int points = 0;
    bool unsignedExponent = false;
    Last last = Last::None;
    for (; i < len && count < max; ++i) {
        const wchar_t c = text[i];
        char put = 0;
        Last kind = Last::None;
        if (isDigitSym(text[i], wide)) {
            // A digit straight after 'e' marks an exponent without a sign, which fails the scan.
            // Example: "1e5" answers 0 while "1e+5" and "1.5e-3" pass.
            unsignedExponent = unsignedExponent || last == Last::Exponent;
            put = static_cast<char>(c);
            kind = Last::Digit;
        } else if (c == point) {
            // A second decimal point ends the scan, and the trailing check then fails the text.
            if (points > 0) {
                break;
            }
            ++points;
            put = static_cast<char>(c);
            kind = Last::Point;
        } else if (c == L'e' || c == L'E') {
            put = static_cast<char>(c);
            kind = Last::Exponent;
        } else if ((c == signs.plus || c == signs.minus) &&
                   (count == 0 || last == Last::Exponent)) {
            put = c == signs.plus ? '+' : '-';
            kind = Last::Sign;
        } else {
            break;
        }
        buffer[count++] = put;
        last = kind;
    }
    buffer[count] = '\0';
    // A number ending in 'e' or a sign is incomplete and is refused.
    if (last == Last::Exponent || last == Last::Sign || unsignedExponent) {
        return 0;
    }
    for (; i < len; ++i) {
        if (!isSpaceSym(text[i], wide)) {
            return 0;
        }
    }
    return 1;
}

} // namespace qv
