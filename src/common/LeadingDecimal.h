#pragma once
// The decimal number at the start of a text, read as the C library's conversion reads it but
// within a given number of bytes and without overflow.
//
// Thread-safety: a pure function.

#include <cctype>
#include <cstddef>

namespace qv {

// White space, a sign, then digits up to the first other character, within the first LENGTH
// bytes of TEXT; 0 when there are no digits. The magnitude stops at 1,000,000,000.
inline long leadingDecimal(const char *text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < length && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000L)
            value = 1000000000L;
    }
    return negative ? -value : value;
}

} // namespace qv
