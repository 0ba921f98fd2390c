// Formatting, wildcard matching, quoting and position display of Str.

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "common/FormatLayout.h"
#include "common/SimpleList.h"
#include "common/Str.h"
#include "common/SymbolRun.h"

namespace qv {

namespace {

constexpr int kMaxConversions = 9;
// Symbols of one conversion after "%" (or "%N$"), the conversion letter included.
constexpr std::size_t kMaxDirectiveSymbols = 7;
constexpr const char *kConversionLetters = "CEXcdefiopsux";

struct Conversion {
    int argument = 0;
    // Flags, width and precision as written; nothing else reaches the C formatter.
    std::string layout;
    bool isLong = false;
    char letter = 0;
};

// The bytes of the symbol that starts at TEXT (at most LEFT bytes); a byte that starts no
// valid character counts as one symbol.
std::size_t symbolBytes(const char *text, std::size_t left) {
    if (MB_CUR_MAX == 1)
        return 1;
    std::mbstate_t state{};
    std::size_t n = std::mbrlen(text, left, &state);
    if (n == 0 || n > left)
        return 1;
    return n;
}

// Splits DIRECTIVE (the symbols after "%" or "%N$", ending with the letter) into its parts. Only
// flags, a width, a precision and one "l" may stand before the letter: a "*" would make the C
// formatter read arguments that were never passed, and other length modifiers would make it
// read them with the wrong size.
bool readDirective(const std::string &directive, Conversion &conversion) {
    const std::size_t end = directive.size() - 1;
    std::size_t i = formatLayoutEnd(directive.c_str(), 0, end);
    conversion.layout = directive.substr(0, i);
    if (i < end && directive[i] == 'l') {
        conversion.isLong = true;
        ++i;
    }
    conversion.letter = directive[end];
    return i == end;
}

// Reads FORMAT into its literal segments (one more than the conversions) and conversions.
bool parseFormat(const char *format, std::vector<std::string> &segments,
                 std::vector<Conversion> &conversions) {
    const std::size_t length = std::strlen(format);
    std::string literal;
    int next = 1;
    std::size_t i = 0;
    while (i < length) {
        if (format[i] != '%') {
            std::size_t n = symbolBytes(format + i, length - i);
            literal.append(format + i, n);
            i += n;
            continue;
        }
        if (i + 1 >= length)
            return false;
        if (format[i + 1] == '%') {
            literal += '%';
            i += 2;
            continue;
        }
        Conversion conversion;
        std::size_t j = i + 1;
        if (std::isdigit(static_cast<unsigned char>(format[j])) && format[j + 1] == '$' &&
            j + 2 < length) {
            conversion.argument = format[j] - '0';
            if (conversion.argument < 1)
                return false;
            j += 2;
        } else {
            conversion.argument = next;
        }
        std::string directive;
        for (;;) {
            if (j >= length || directive.size() == kMaxDirectiveSymbols)
                return false;
            unsigned char c = static_cast<unsigned char>(format[j]);
            if (c > 127 || c == '%')
                return false;
            directive += static_cast<char>(c);
            ++j;
            if (std::strchr(kConversionLetters, c) != nullptr)
                break;
        }
        if (!readDirective(directive, conversion))
            return false;
        if (conversions.size() == kMaxConversions)
            return false;
        conversions.push_back(conversion);
        segments.push_back(literal);
        literal.clear();
        if (next < kMaxConversions)
            ++next;
        i = j;
    }
    segments.push_back(literal);

    // Every argument number from 1 to the number of conversions is named exactly once.
    std::vector<int> named(conversions.size() + 1, 0);
    for (const Conversion &c : conversions) {
        if (c.argument > static_cast<int>(conversions.size()) || named[c.argument]++ != 0)
            return false;
    }
    return true;
}

// The C formatter's text for one value, in a result of the size it needs.
template <typename V> std::string cFormat(const std::string &directive, V value) {
    int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, directive.c_str(), value);
    return out;
}

// The text of a pointer: "0x" and lower-case hexadecimal digits ("0x0" for none), padded to
// the width (on the right with the "-" flag).
std::string pointerText(const Conversion &c, const void *pointer) {
    char digits[2 + 2 * sizeof(void *) + 1];
    std::snprintf(digits, sizeof digits, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer)));
    std::string directive = "%";
    std::size_t i = 0;
    bool left = false;
    while (i < c.layout.size() && std::strchr("-+ #0", c.layout[i]) != nullptr)
        left = left || c.layout[i++] == '-';
    if (left)
        directive += '-';
    while (i < c.layout.size() && std::isdigit(static_cast<unsigned char>(c.layout[i])))
        directive += c.layout[i++];
    return cFormat(directive + "s", static_cast<const char *>(digits));
}

// Reads the value of conversion C from ARGS and renders it.
std::string renderValue(const Conversion &c, va_list &args) {
    const std::string directive = "%" + c.layout;
    switch (c.letter) {
    case 'd':
    case 'i':
        if (c.isLong)
            return cFormat(directive + "l" + c.letter, va_arg(args, long));
        return cFormat(directive + c.letter, va_arg(args, int));
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (c.isLong)
            return cFormat(directive + "l" + c.letter, va_arg(args, unsigned long));
        return cFormat(directive + c.letter, va_arg(args, unsigned int));
    case 'e':
    case 'E':
    case 'f':
        return cFormat(directive + c.letter, va_arg(args, double));
    case 's': {
        const char *text = va_arg(args, const char *);
        return cFormat(directive + "s", text != nullptr ? text : "(null)");
    }
    case 'p':
        return pointerText(c, va_arg(args, void *));
    case 'c': {
        char byte = static_cast<char>(va_arg(args, int) & 0xff);
        return byte != 0 ? std::string(1, byte) : std::string();
    }
    case 'C': {
        unsigned short symbol = static_cast<unsigned short>(va_arg(args, int) & 0xffff);
        if (symbol == 0)
            return {};
        Str one;
        one.push(symbol);
        return std::string(one.ptr(), static_cast<std::size_t>(one.numBytes()));
    }
    default:
        return {};
    }
}

// The symbols of TEXT from START to its end, or none when START lies outside it.
Str tail(const Str &text, int start) {
    Str out;
    if (start < text.numSyms())
        text.subString(out, start);
    return out;
}

} // namespace

unsigned char Str::Format(Str &out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    unsigned char result = Format(args, out, format);
    va_end(args);
    return result;
}

unsigned char Str::Format(va_list &args, Str &out, const char *format) {
    std::vector<std::string> segments;
    std::vector<Conversion> conversions;
    if (format == nullptr || !parseFormat(format, segments, conversions)) {
        out = "";
        return 0;
    }
    // Arguments are read in the order of their numbers; each value goes to the conversion
    // that names it.
    std::vector<std::string> values(conversions.size());
    for (int argument = 1; argument <= static_cast<int>(conversions.size()); ++argument)
        for (std::size_t k = 0; k < conversions.size(); ++k)
            if (conversions[k].argument == argument)
                values[k] = renderValue(conversions[k], args);

    std::string text = segments[0];
    for (std::size_t k = 0; k < conversions.size(); ++k)
        text += values[k] + segments[k + 1];
    out = text.c_str();
    return 1;
}

unsigned char Str::isMatch(const Str &pattern) const {
    const unsigned short star = localSymbol('*');

    // The pattern with every run of "*" made one.
    Str collapsed;
    int firstStar = -1;
    {
        SymbolRun run(pattern, collapsed);
        const int n = pattern.numSyms();
        int kept = 0;
        bool afterStar = false;
        for (int i = 0; i < n; ++i) {
            bool isStar = pattern[i] == star;
            if (isStar && afterStar)
                continue;
            if (isStar && firstStar < 0)
                firstStar = kept;
            afterStar = isStar;
            run.take(i);
            ++kept;
        }
    }
    if (firstStar < 0)
        return std::strcmp(ptr(), pattern.ptr()) == 0 ? 1 : 0;
    const int m = collapsed.numSyms();
    if (m == 1)
        return 1;

    const int n = numSyms();
    if (firstStar > 0) {
        Str wanted, mine;
        collapsed.subString(wanted, 0, firstStar);
        if (!subString(mine, 0, firstStar) || mine != wanted)
            return 0;
    }
    const int lastStar = collapsed.reverseSearch(star);
    if (lastStar < m - 1) {
        const int k = m - 1 - lastStar;
        if (n < k || tail(*this, n - k) != tail(collapsed, lastStar + 1))
            return 0;
    }

    const unsigned short delims[] = {star, 0};
    SimpleList<Str> parts;
    collapsed.extract(delims, parts, -1);
    int position = 0;
    while (const Str *part = parts.getNext()) {
        int found = forwardSearch(*part, position);
        if (found < 0)
            return 0;
        position = found + part->numSyms();
    }
    return 1;
}

unsigned char Str::enquote(char quote) {
    if (quote != '\'' && quote != '"')
        return 0;
    const char quoteText[] = {quote, 0};
    const char escapedQuote[] = {'\\', quote, 0};
    Str escapesDoubled, quotesEscaped;
    if (!findAndReplace(escapesDoubled, Str("\\"), Str("\\\\")) ||
        !escapesDoubled.findAndReplace(quotesEscaped, Str(quoteText), Str(escapedQuote)) ||
        !quotesEscaped.addSyms(AT_BOTH_ENDS, localSymbol(quote), 1))
        return 0;
    *this = quotesEscaped;
    return 1;
}

unsigned char Str::dequote() {
    const int n = numSyms();
    if (n < 2)
        return 0;
    const unsigned short first = (*this)[0];
    const bool single = first == localSymbol('\'');
    if (first != (*this)[n - 1] || (!single && first != localSymbol('"')))
        return 0;
    Str inner;
    if (!subString(inner, 1, n - 2))
        return 0;
    const char *quote = single ? "'" : "\"";
    const char *escapedQuote = single ? "\\'" : "\\\"";
    Str escapesHalved, quotesFreed;
    if (!inner.findAndReplace(escapesHalved, Str("\\\\"), Str("\\")) ||
        !escapesHalved.findAndReplace(quotesFreed, Str(escapedQuote), Str(quote)))
        return 0;
    *this = quotesFreed;
    return 1;
}

void Str::showPosition(Str &out, int pos) const {
    constexpr int kWindow = 40;
    out = "";
    if (pos < 0)
        return;
    out = "\n";
    const int n = numSyms();
    int left = 0;
    int caret = pos;
    if (pos >= kWindow && pos < n) {
        // Widen around pos one symbol to each side at a time until the window is full.
        int right = pos;
        left = pos;
        int count = 0;
        while (count < kWindow && (right < n || left > -1)) {
            if (right < n && ++right < n)
                ++count;
            if (left > -1 && --left >= 0)
                ++count;
        }
        if (left < 0)
            left = 0;
        caret = pos - left;
    } else if (pos >= kWindow) {
        left = n > kWindow ? n - kWindow : 0;
    }
    Str window;
    if (left < n)
        subString(window, left, kWindow);
    if (pos >= kWindow && pos >= n)
        caret = window.numSyms() - 1;
    if (n - 1 < caret)
        caret = n - 1;

    const unsigned short newline = localSymbol('\n'), tab = localSymbol('\t');
    for (int i = 0; i < window.numSyms(); ++i)
        if (window[i] == newline || window[i] == tab)
            window.replaceSym(i, localSymbol(' '));
    out += window;
    out += "\n";

    // As many blanks as the symbols before the caret have bytes, so that the caret stands
    // under its symbol also when characters take more than one byte.
    int blanks = 0;
    if (caret > 0) {
        Str before;
        window.subString(before, 0, caret);
        blanks = before.numBytes();
    }
    out += std::string(static_cast<std::size_t>(blanks), ' ').c_str();
    out += "^";
}

} // namespace qv
