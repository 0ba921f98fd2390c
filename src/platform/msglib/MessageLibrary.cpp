/*
 * Locates a message library file, loads it once, and looks up its texts. searchFolders builds the
 * ordered folder list; open takes the first folder holding the file, loads it and reads its entry
 * table through the exported function; text binary-searches that table and cuts the result at a
 * UTF-8 boundary.
 */
#include "platform/msglib/MessageLibrary.h"

#include "platform/dl/SharedLibrary.h"
#include "platform/rc/MessageTable.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::platform {

namespace {

bool isRegularFile(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::vector<std::string> MessageLibrary::searchFolders() {
    std::vector<std::string> folders;
    // secure_getenv returns null in a process with raised privileges, so the variable is then
    // ignored.
    if (const char *setting = ::secure_getenv("QV_MESSAGE_LIBRARY_PATH")) {
        std::string list(setting);
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t colon = std::min(list.find(':', start), list.size());
            // Empty entries are skipped. Example: "a::b" yields a and b, and an empty setting
            // yields nothing.
            if (colon > start)
                folders.push_back(list.substr(start, colon - start));
            start = colon + 1;
        }
    }
    if (std::string program = dl::programDirectory(); !program.empty())
        folders.push_back(std::move(program));
    folders.push_back(dl::installLibraryDirectory());
    return folders;
}

MessageLibrary::LoadResult MessageLibrary::open(const std::string &name,
                                                const MessageLibrary **out) {
    *out = nullptr;
    // A name is one file name: it never leads the search out of its folders.
    if (name.empty() || name.find('/') != std::string::npos)
        return LoadResult::NOT_FOUND;
    const std::string file = "lib" + name + ".so";
    for (const std::string &folder : searchFolders()) {
        const std::string path = folder + "/" + file;
        if (!isRegularFile(path))
            continue;
        void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that is found but fails to load ends the search; later folders are not tried.
        if (handle == nullptr)
            return LoadResult::FAILED;
        auto table = reinterpret_cast<QvMessageTableFunction>(::dlsym(handle, kMessageTableSymbol));
        if (table == nullptr) {
            ::dlclose(handle);
            return LoadResult::FAILED;
        }
        std::size_t count = 0;
        const QvMessageEntry *entries = table(&count);
        // A null table is treated as an empty library.
        if (entries == nullptr)
            count = 0;
        *out = new MessageLibrary(handle, entries, count);
        return LoadResult::LOADED;
    }
    return LoadResult::NOT_FOUND;
}

bool MessageLibrary::text(unsigned long id, std::string &out, std::size_t maxBytes) const {
    out.clear();
    const QvMessageEntry *end = entries_ + count_;
    // lower_bound assumes the table is sorted by ascending id.
    const QvMessageEntry *found = std::lower_bound(
        entries_, end, id, [](const QvMessageEntry &e, unsigned long key) { return e.id < key; });
    if (found == end || found->id != id || found->text == nullptr)
        return false;
    // Scanning at most maxBytes + 1 bytes detects an over-long text without measuring all of it.
    std::size_t length = ::strnlen(found->text, maxBytes + 1);
    if (length > maxBytes) {
        length = maxBytes;
        // Step back over the continuation bytes of a character that the cut would split.
        std::size_t start = length;
        // text[start] is the first byte left out. Example: with maxBytes 4 and the text "abc"
        // followed by 0xC3 0xA9, byte 4 is 0xA9, so the cut moves back to 3 and gives "abc".
        while (start > 0 && (static_cast<unsigned char>(found->text[start]) & 0xC0) == 0x80)
            --start;
        length = start;
    }
    out.assign(found->text, length);
    return true;
}

} // namespace qv::platform
