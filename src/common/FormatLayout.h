#pragma once
// The layout of a C format directive: the flags, the width and the precision that may stand
// between the '%' (or "%N$") and the length modifier or letter. The formatters let only these
// through to the C formatter: a '*' would make it read arguments that were never passed.
//
// Thread-safety: a pure function.

#include <cctype>
#include <cstddef>
#include <cstring>

namespace qv {

// The index of the first symbol of TEXT, from START and before END, that does not belong to a
// layout (flags "-+ #0", then digits, then '.' and digits); END when all of them belong to it.
inline std::size_t formatLayoutEnd(const char *text, std::size_t start, std::size_t end) {
    std::size_t i = start;
    while (i < end && std::strchr("-+ #0", text[i]) != nullptr)
        ++i;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return i;
}

} // namespace qv
