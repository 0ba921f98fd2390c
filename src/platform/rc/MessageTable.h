#pragma once
// The interface of the message libraries libqvservice_<locale>.so. Each library is generated
// at build time from the message text file of its language and exports one C entry point,
// qv_message_table, which hands out the library's texts as one array sorted by id (ascending,
// each id once). A text is UTF-8, ends with a NUL byte, and holds '\n' where it spans lines.
// The array is constant data of the library: it stays valid while the library is loaded, and
// any number of threads may read it at once.
//
// A loader looks the entry point up by kMessageTableSymbol (dlsym) and calls it through
// QvMessageTableFunction.

#include <cstddef>

extern "C" {

// One text of a message table.
struct QvMessageEntry {
    unsigned int id;  // the message number within its set (1 to 999 for the system's texts)
    const char *text; // never null
};

// Returns the first entry of the table and stores the number of entries in *count (when count
// is not null). An empty table gives null and a count of 0.
typedef const QvMessageEntry *(*QvMessageTableFunction)(std::size_t *count);

__attribute__((visibility("default"))) const QvMessageEntry *qv_message_table(std::size_t *count);
}

namespace qv {

// The name under which a message library exports its table.
inline constexpr const char *kMessageTableSymbol = "qv_message_table";

} // namespace qv
