#pragma once
// Finding, loading and reading the message libraries (lib<name>.so, each exporting its texts
// through qv_message_table, see platform/rc/MessageTable.h).
//
// A library named "qvservice_de_DE" is the file libqvservice_de_DE.so, looked for in this order:
// the folders named by QV_MESSAGE_LIBRARY_PATH (a ':'-separated list; ignored in a process
// running with raised privileges), the folder of the running program, and the install library
// folder. The first folder that holds the file decides: a file that is found but cannot be
// loaded, or that exports no table, is a load failure, told apart from a library that no folder
// holds.
//
// A loaded library stays loaded for the life of the process; its MessageLibrary object is never
// deleted.
//
// Thread-safety: open may be called from any thread (each call loads on its own; callers keep
// the result); a MessageLibrary is read-only and may be read by any number of threads.

#include <cstddef>
#include <string>
#include <vector>

struct QvMessageEntry;

namespace qv::platform {

class MessageLibrary {
  public:
    enum class LoadResult { LOADED, NOT_FOUND, FAILED };

    // Finds and loads the library NAME (without "lib" and ".so"); on LOADED, *out points at the
    // library (an object that lives as long as the process).
    static LoadResult open(const std::string &name, const MessageLibrary **out);

    // The folders searched, in order.
    static std::vector<std::string> searchFolders();

    // Copies the text of ID into OUT, cut to at most MAX_BYTES bytes (never inside a UTF-8
    // character). False, with OUT empty, when the library has no text under ID.
    bool text(unsigned long id, std::string &out, std::size_t maxBytes) const;

  private:
    MessageLibrary(void *handle, const QvMessageEntry *entries, std::size_t count)
        : handle_(handle), entries_(entries), count_(count) {}

    void *handle_;
    const QvMessageEntry *entries_;
    std::size_t count_;
};

} // namespace qv::platform
