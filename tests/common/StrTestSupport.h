#pragma once
// Tools for the tests of strings: the bytes of a string or byte buffer as a std::string, and the
// Shift-JIS bytes of a few characters for the tests that run in the ja_JP.SJIS locale.

#include "common/ByteBuffer.h"

#include <cstddef>
#include <string>

// Shift-JIS bytes of a few characters.
#define A_SJIS "\x82\xa0"     // U+3042
#define I_SJIS "\x82\xa2"     // U+3044
#define U_SJIS "\x82\xa4"     // U+3046
#define SO_SJIS "\x83\x5c"    // U+30BD, its second byte is the ASCII backslash
#define SPACE_SJIS "\x81\x40" // U+3000 ideographic space, its second byte is '@'

namespace qv::test {

inline std::string text(const ByteBuffer &buffer) {
    return std::string(buffer.ptr(), static_cast<std::size_t>(buffer.numBytes()));
}

} // namespace qv::test
