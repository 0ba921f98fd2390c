#pragma once
// The bytes of a string or byte buffer as a std::string, for comparing in tests.

#include "common/ByteBuffer.h"

#include <cstddef>
#include <string>

namespace qv::test {

inline std::string text(const ByteBuffer &buffer) {
    return std::string(buffer.ptr(), static_cast<std::size_t>(buffer.numBytes()));
}

} // namespace qv::test
