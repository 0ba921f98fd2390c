/*
 * Maps module names of the form x.dll to libx.so files and wraps the dynamic loader around them.
 * findLibrary maps the name, returns a path that contains a folder unchanged, and otherwise looks
 * only in the program folder and then the install folder. openLibrary loads the path it returns,
 * and findSymbol and closeLibrary act on the resulting handle.
 */
#include "platform/dl/SharedLibrary.h"

#include <dlfcn.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

#ifndef QV_INSTALL_LIBDIR
// This default applies when the build defines no install folder.
#define QV_INSTALL_LIBDIR "/usr/local/lib"
#endif

namespace qv::dl {

namespace {

namespace fs = std::filesystem;

constexpr const char DLL_SUFFIX[] = ".dll";
// sizeof counts the terminating NUL, so the length is 4.
constexpr std::size_t DLL_SUFFIX_LENGTH = sizeof(DLL_SUFFIX) - 1;

bool isRegularFile(const fs::path &path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

std::string programDirectory() {
    std::error_code ec;
    // On Linux this link names the running executable. When it cannot be read, the result is empty
    // and findLibrary skips that folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return exe.parent_path().string();
}

std::string installLibraryDirectory() { return QV_INSTALL_LIBDIR; }

std::string libraryFileName(const std::string &name) {
    const fs::path path(name);
    const std::string file = path.filename().string();
    // The name must be longer than the suffix, so ".dll" alone is kept as is. The comparison
    // ignores case: "dir/Foo.DLL" becomes "dir/libFoo.so".
    if (file.size() <= DLL_SUFFIX_LENGTH ||
        strcasecmp(file.c_str() + file.size() - DLL_SUFFIX_LENGTH, DLL_SUFFIX) != 0)
        return name;
    const std::string mapped = "lib" + file.substr(0, file.size() - DLL_SUFFIX_LENGTH) + ".so";
    return path.has_parent_path() ? (path.parent_path() / mapped).string() : mapped;
}

std::string findLibrary(const std::string &name) {
    if (name.empty())
        return {};
    const std::string file = libraryFileName(name);
    // Any slash means the name carries a folder, and that path is used without searching or
    // checking that the file exists.
    if (file.find('/') != std::string::npos)
        return file;
    for (const std::string &folder : {programDirectory(), installLibraryDirectory()}) {
        if (folder.empty())
            continue;
        const fs::path candidate = fs::path(folder) / file;
        if (isRegularFile(candidate))
            return candidate.string();
    }
    return {};
}

void *openLibrary(const std::string &name, std::string &error) {
    const std::string path = findLibrary(name);
    if (path.empty()) {
        error = "not found";
        return nullptr;
    }
    // RTLD_NOW reports unresolved symbols at load time rather than at the first call.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        // dlerror can return null, so a fixed reason stands in.
        error = reason ? reason : "cannot be loaded";
    }
    return handle;
}

void *findSymbol(void *handle, const char *symbol) {
    if (!handle || !symbol)
        return nullptr;
    return dlsym(handle, symbol);
}

int closeLibrary(void *handle) { return handle ? dlclose(handle) : -1; }

} // namespace qv::dl
