/*
 * Str keeps its text in the inherited ByteBuffer until a character-level member calls engine().
 * engine() creates an NlsString through NlsString::Create, passing the current growth settings,
 * and moves the text into it. From then on, every member that has two paths tests delegate_ and
 * works either on the engine or on the buffer, so the text lives in exactly one place. Copies,
 * operator+ and the copy constructor read only ptr() and numBytes(), so they produce plain byte
 * strings without an engine. The stream operators collect input in a std::string and then append
 * it.
 */
#include "common/Str.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <istream>
#include <ostream>
#include <string>

#include "common/NlsString.h"

namespace qv {

// constinit works because the default constructor is constexpr, so the empty string exists before
// any dynamic initialization of other statics can use it.
constinit const Str NULL_STR{};

Str::Str(const char *text) : ByteBuffer(_StorageIncr, _ResetLength) {
    // A null pointer gives an empty string.
    if (text != nullptr) {
        bufferAppend(text, -1);
    }
}

Str::Str(const Str &other) : ByteBuffer(_StorageIncr, _ResetLength) {
    // ptr() and numBytes() read from other's engine when it has one, yet the copy receives only
    // bytes and starts without an engine.
    bufferAppend(other.ptr(), other.numBytes());
}

Str::~Str() = default;

std::unique_ptr<Str> Str::clone() const { return std::make_unique<Str>(*this); }

NlsString &Str::engine() const {
    // delegate_ is mutable, so const members such as numSyms can create the engine on their first
    // call.
    if (!delegate_) {
        auto made =
            NlsString::Create(ByteBuffer::getIncreaseLength(), ByteBuffer::getResetLength());
        // The text moves into the engine; a const string changes only in how it keeps it.
        fr_TransferStrDataToNlsString(const_cast<Str &>(*this), *made);
        delegate_ = std::move(made);
    }
    return *delegate_;
}

// Without an engine the byte count stands in for the symbol count; appendBuffer's buffer path does
// not use it.
int Str::symsForAppend() const { return delegate_ ? delegate_->numSyms() : numBytes(); }

unsigned char Str::appendBuffer(const char *p, int nBytes, int nSyms) {
    if (delegate_) {
        // The engine receives the symbol count alongside the bytes.
        return delegate_->appendBuffer(p, nBytes, nSyms);
    }
    return bufferAppend(p, nBytes);
}

Str &Str::operator=(const Str &other) {
    // Without this check, setPerceivedLength(0) would empty the source before it is read.
    if (&other == this) {
        return *this;
    }
    // A string that already has an engine keeps it, and the copied text goes into that engine.
    setPerceivedLength(0);
    appendBuffer(other.ptr(), other.numBytes(), other.symsForAppend());
    return *this;
}

Str &Str::operator=(const char *text) {
    if (delegate_) {
        *delegate_ = text;
    } else {
        ByteBuffer::operator=(text);
    }
    return *this;
}

Str &Str::operator+=(const Str &other) { return append(other); }

Str &Str::operator+=(const char *text) { return append(text); }

Str &Str::append(const Str &other) {
    appendBuffer(other.ptr(), other.numBytes(), other.symsForAppend());
    return *this;
}

Str &Str::append(const char *text) {
    appendCharArray(text, -1);
    return *this;
}

Str &Str::append(int value) {
    ByteBuffer::append(value);
    return *this;
}

Str &Str::append(long value) {
    ByteBuffer::append(value);
    return *this;
}

Str &Str::append(unsigned long value) {
    ByteBuffer::append(value);
    return *this;
}

Str &Str::append(float value) {
    ByteBuffer::append(value);
    return *this;
}

Str &Str::append(double value) {
    ByteBuffer::append(value);
    return *this;
}

Str &Str::append(long double value) {
    ByteBuffer::append(value);
    return *this;
}

Str &Str::toInt64(double value) {
    ByteBuffer::toInt64(value);
    return *this;
}

bool Str::operator==(const char *text) const {
    // A null pointer compares unequal instead of being handed to strcmp.
    return text != nullptr && std::strcmp(ptr(), text) == 0;
}

bool Str::operator!=(const char *text) const { return !operator==(text); }

void Str::setResetLength(int n) {
    if (delegate_) {
        delegate_->setResetLength(n);
    } else {
        ByteBuffer::setResetLength(n);
    }
}

void Str::setIncreaseLength(int n) {
    if (delegate_) {
        delegate_->setIncreaseLength(n);
    } else {
        ByteBuffer::setIncreaseLength(n);
    }
}

unsigned char Str::reset() { return delegate_ ? delegate_->reset() : bufferReset(); }

unsigned char Str::clean() {
    if (!delegate_) {
        return bufferClean();
    }
    // A text that fits the inline store is kept, as it is when there is no engine.
    std::string kept;
    if (delegate_->numBytes() <= kInlineCapacity) {
        kept.assign(delegate_->ptr(), static_cast<size_t>(delegate_->numBytes()));
    }
    // The inline-sized text is saved first, because the buffer is emptied after the engine goes.
    // If the engine's clean fails, the engine stays with its text.
    const unsigned char cleaned = delegate_->clean();
    if (cleaned) {
        delegate_.reset();
        bufferEmpty();
        bufferClean();
        bufferAppend(kept.data(), static_cast<int>(kept.size()));
    }
    return cleaned;
}

unsigned char Str::setPerceivedLength(int n) {
    return delegate_ ? delegate_->setPerceivedLength(n) : bufferSetLength(n);
}

unsigned char Str::appendCharArray(const char *p, int n) {
    return delegate_ ? delegate_->appendCharArray(p, n) : bufferAppend(p, n);
}

unsigned char Str::loadBuffer(const char *p, int n) {
    return delegate_ ? delegate_->loadBuffer(p, n) : bufferLoad(p, n);
}

unsigned char Str::resizeCharArray(int n) {
    if (delegate_) {
        // Sizing never cuts the engine's text (its characters would no longer match it).
        return delegate_->resizeCharArray(std::max(n, delegate_->numBytes()));
    }
    return ByteBuffer::resizeCharArray(n);
}

const char *Str::ptr() const { return delegate_ ? delegate_->ptr() : ByteBuffer::ptr(); }

int Str::numBytes() const { return delegate_ ? delegate_->numBytes() : ByteBuffer::numBytes(); }

int Str::numBytesAllocated() const {
    return delegate_ ? delegate_->numBytesAllocated() : ByteBuffer::numBytesAllocated();
}

int Str::getIncreaseLength() const {
    return delegate_ ? delegate_->getIncreaseLength() : ByteBuffer::getIncreaseLength();
}

int Str::getResetLength() const {
    return delegate_ ? delegate_->getResetLength() : ByteBuffer::getResetLength();
}

bool Str::operator==(const Str &other) const {
    // Equality compares bytes only, so it never creates an engine, unlike < and >.
    return &other == this || std::strcmp(ptr(), other.ptr()) == 0;
}

int Str::numSyms() const { return engine().numSyms(); }

unsigned short Str::operator[](int i) const { return engine()[i]; }

// Ordering goes through both engines, so it creates them on both strings.
bool Str::operator<(const Str &other) const { return engine() < other.engine(); }

bool Str::operator>(const Str &other) const { return engine() > other.engine(); }

unsigned char Str::intVal(int &value) const { return engine().intVal(value); }

unsigned char Str::intVal(long &value) const { return engine().intVal(value); }

unsigned char Str::intVal(unsigned long &value) const { return engine().intVal(value); }

unsigned char Str::floatVal(float &value) const { return engine().floatVal(value); }

unsigned char Str::floatVal(double &value) const { return engine().floatVal(value); }

unsigned char Str::floatVal(long double &value) const { return engine().floatVal(value); }

unsigned char Str::isWhiteSpace() const { return engine().isWhiteSpace(); }

unsigned char Str::isDigits() const { return engine().isDigits(); }

unsigned char Str::isHexDigits() const { return engine().isHexDigits(); }

unsigned char Str::isASCII() const { return engine().isASCII(); }

unsigned char Str::isAlphanumeric() const { return engine().isAlphanumeric(); }

unsigned char Str::isAlphabetic() const { return engine().isAlphabetic(); }

void Str::toUpper() { engine().toUpper(); }

void Str::toLower() { engine().toLower(); }

int Str::forwardSearch(unsigned short c, int start) const {
    return engine().forwardSearch(c, start);
}

int Str::forwardSearch(const Str &text, int start) const {
    return engine().forwardSearch(text.engine(), start);
}

int Str::reverseSearch(unsigned short c) const { return engine().reverseSearch(c); }

int Str::reverseSearch(unsigned short c, int start) const {
    return engine().reverseSearch(c, start);
}

int Str::whereIsFirstSymFrom(const Str &set) const {
    return engine().whereIsFirstSymFrom(set.engine());
}

unsigned int Str::spanOfSymsTakenFrom(const Str &set) const {
    return engine().spanOfSymsTakenFrom(set.engine());
}

int Str::compareNSyms(const Str &other, int n, int start) const {
    return engine().compareNSyms(other.engine(), n, start);
}

unsigned char Str::subString(Str &out, int start) const {
    return engine().subString(out.engine(), start);
}

unsigned char Str::subString(Str &out, int start, int count) const {
    return engine().subString(out.engine(), start, count);
}

unsigned char Str::prefix(Str &out, unsigned short c) const {
    return engine().prefix(out.engine(), c);
}

unsigned char Str::suffix(Str &out, unsigned short c) const {
    return engine().suffix(out.engine(), c);
}

// Takes the first n symbols of src, emptying this string first, as subString does.
unsigned char Str::copyNSyms(const Str &src, int n) { return src.subString(*this, 0, n); }

unsigned char Str::getToken(Str &out, int start, int n, int &last) const {
    return engine().getToken(out.engine(), start, n, last);
}

unsigned char Str::getNonWhiteSpaceSyms(Str &out, int start, int n, int &last) const {
    return engine().getNonWhiteSpaceSyms(out.engine(), start, n, last);
}

int Str::copyNValidBytesToBuffer(char *buf, int n) const {
    return engine().copyNValidBytesToBuffer(buf, n);
}

unsigned char Str::truncateFrom(int pos) { return engine().truncateFrom(pos); }

unsigned char Str::retainFrom(int pos) { return engine().retainFrom(pos); }

unsigned char Str::replaceSym(int pos, unsigned short c) { return engine().replaceSym(pos, c); }

unsigned char Str::push(unsigned short c) { return engine().push(c); }

unsigned short Str::pop(unsigned char &failed) {
    // failed is set to 1 before the engine receives it, so it reads as a failure unless the
    // engine's pop changes it.
    failed = 1;
    return engine().pop(failed);
}

unsigned char Str::addSyms(LocationSpecifier where, unsigned short c, int n) {
    return engine().addSyms(where, c, n);
}

unsigned char Str::stripSyms(LocationSpecifier where, unsigned short c) {
    return engine().stripSyms(where, c);
}

unsigned char Str::findAndReplace(Str &out, const Str &find, const Str &replacement) const {
    // Work on a copy so that out may be this string.
    const Str text(*this);
    if (find.isEmpty()) {
        // An empty search text occurs everywhere and nowhere: the text stays as it is.
        out = text;
        return 1;
    }
    const int k = find.numSyms();
    Str result;
    Str piece;
    int p = 0;
    // Example: text "aXbXc", find "X", replacement "--": the match at 1 appends "a--" and sets p
    // to 2, the match at 3 appends "b--" and sets p to 4, and the tail adds "c", giving "a--b--c".
    // Because p skips past each match, "aaa" with find "aa" yields the replacement followed by
    // "a".
    for (int match = text.forwardSearch(find, p); match >= 0; match = text.forwardSearch(find, p)) {
        // Adjacent matches leave no text between them, so no empty piece is appended.
        if (match > p && text.subString(piece, p, match - p)) {
            result += piece;
        }
        result += replacement;
        p = match + k;
    }
    // The tail is appended only when subString succeeds from p, which may lie at the very end of
    // the text.
    if (text.subString(piece, p)) {
        result += piece;
    }
    out = result;
    return 1;
}

char *Str::strnstr(char *s, const char *needle, long n) {
    if (s == nullptr || needle == nullptr || needle[0] == '\0') {
        return nullptr;
    }
    const size_t len = std::strlen(needle);
    // Only the start of a match must lie within n. Example: s "abcdef", needle "cde", n 3 returns
    // s+2, even though the 'e' sits at index 4.
    for (long i = 0; i < n && s[i] != '\0'; ++i) {
        if (s[i] == needle[0] && std::strncmp(s + i, needle, len) == 0) {
            return s + i;
        }
    }
    return nullptr;
}

char *Str::strnchr(char *s, char c, long n) {
    if (s == nullptr) {
        return nullptr;
    }
    long i = 0;
    while (i < n && s[i] != '\0' && s[i] != c) {
        ++i;
    }
    // Searching for '\0' finds the terminator when it lies within n. Example: s "ab", n 5 returns
    // s+2.
    return i < n && s[i] == c ? s + i : nullptr;
}

Str &Str::getLine(std::istream &is) {
    setPerceivedLength(0);
    // The sentry is built with noskipws set, so leading blanks stay in the line. If it fails, the
    // string stays empty.
    std::istream::sentry guard(is, true);
    if (!guard) {
        return *this;
    }
    std::streambuf *sb = is.rdbuf();
    std::string line;
    int c = sb->sgetc();
    bool ended = false;
    while (c != std::char_traits<char>::eof()) {
        sb->sbumpc();
        if (c == '\n' || c == '\0') {
            ended = true;
            break;
        }
        line.push_back(static_cast<char>(c));
        c = sb->sgetc();
    }
    // Input that ends without a terminator sets eofbit. When nothing was read at all, it also sets
    // failbit, so a loop over getLine stops.
    if (!ended) {
        is.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    }
    appendCharArray(line.data(), static_cast<int>(line.size()));
    return *this;
}

unsigned char Str::IsASCII(unsigned short c) { return c < 128; }

// The wide-character tests follow the current C locale, so symbols above 127 count only where that
// locale classifies them.
unsigned char Str::IsDigit(unsigned short c) { return std::iswdigit(c) != 0; }

unsigned char Str::IsWhiteSpace(unsigned short c) { return std::iswspace(c) != 0; }

unsigned char Str::IsHexDigit(unsigned short c) { return std::iswxdigit(c) != 0; }

unsigned char Str::IsLower(unsigned short c) { return std::iswlower(c) != 0; }

unsigned char Str::IsUpper(unsigned short c) { return std::iswupper(c) != 0; }

unsigned char Str::IsAlphanumeric(unsigned short c) { return std::iswalnum(c) != 0; }

unsigned char Str::IsAlphabetic(unsigned short c) { return std::iswalpha(c) != 0; }

unsigned char Str::GetWcharAndNumBytesFromString(unsigned short &wc, int &nBytes,
                                                 const char *text) {
    wc = 0;
    nBytes = 0;
    if (text == nullptr) {
        return 0;
    }
    if (*text == '\0') {
        return 1;
    }
    if (MB_CUR_MAX == 1) {
        // In a single-byte locale every byte is a character (as for the single-byte engine),
        // also where the C library's own conversion knows only 7-bit ASCII.
        wc = static_cast<unsigned char>(*text);
        nBytes = 1;
        return 1;
    }
    std::mbstate_t state{};
    wchar_t w = 0;
    // strnlen keeps mbrtowc from looking past the terminating NUL when the text is shorter than
    // MB_CUR_MAX.
    const size_t r = std::mbrtowc(&w, text, ::strnlen(text, MB_CUR_MAX), &state);
    // An invalid sequence (-1) and an incomplete one at the NUL (-2) both give 0, with wc and
    // nBytes left at 0.
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
        return 0;
    }
    // A character outside 16 bits becomes 0xFFFD but keeps its full byte count. Example: a 4-byte
    // UTF-8 character gives nBytes 4. The test w < 0 covers a signed wchar_t.
    wc = (w < 0 || w > 0xFFFF) ? 0xFFFD : static_cast<unsigned short>(w);
    nBytes = static_cast<int>(r);
    return 1;
}

Str operator+(const Str &a, const char *b) {
    // Built as a copy of a, so the sum has no engine even when a has one.
    Str sum(a);
    sum += b;
    return sum;
}

Str operator+(const Str &a, const Str &b) {
    Str sum(a);
    sum += b;
    return sum;
}

// Writes up to the first NUL byte of the text.
std::ostream &operator<<(std::ostream &os, const Str &s) { return os << s.ptr(); }

std::istream &operator>>(std::istream &is, Str &s) {
    s.setPerceivedLength(0);
    std::istream::sentry guard(is, true);
    if (!guard) {
        return is;
    }
    std::streambuf *sb = is.rdbuf();
    const int eof = std::char_traits<char>::eof();
    std::string word;
    int c = sb->sgetc();
    // std::isspace classifies by the global C locale, not by the locale imbued in the stream.
    while (c != eof && std::isspace(c)) {
        c = sb->snextc();
    }
    while (c != eof && !std::isspace(c)) {
        word.push_back(static_cast<char>(c));
        c = sb->snextc();
    }
    if (c == eof) {
        is.setstate(std::ios::eofbit);
    } else {
        // Unlike extraction into std::string, the white-space character that ends the word is
        // consumed.
        sb->sbumpc(); // the blank that ends the word
    }
    if (word.empty()) {
        // Only white space, or nothing, before the end sets failbit and leaves the string empty.
        is.setstate(std::ios::failbit);
    }
    s.appendCharArray(word.data(), static_cast<int>(word.size()));
    return is;
}

} // namespace qv
