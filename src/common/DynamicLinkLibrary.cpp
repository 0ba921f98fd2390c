/*
 * Wraps one module's handle from the dl layer. load is idempotent and is called by getHandle,
 * getProcAddress and getStringResource, so a failed load is retried on each later call. unload
 * clears the handle so load can open the module again.
 */
#include "common/DynamicLinkLibrary.h"

#include "common/CTrace.h"
#include "common/QvEnvironment.h"
#include "platform/dl/SharedLibrary.h"

#include <cstdlib>
#include <string>

namespace qv {

namespace {

constexpr const char *TAG = "DYNA";

// Reads the variable through std::getenv; null pieces become empty, so an unset variable yields a
// name that starts with the delimiter.
Str joinedName(const char *variable, const char *directory, const char *module) {
    const char *base = variable ? std::getenv(variable) : nullptr;
    Str name(base ? base : "");
    name += DIR_DELIM_STR;
    name += directory ? directory : "";
    name += DIR_DELIM_STR;
    name += module ? module : "";
    return name;
}

} // namespace

DynamicLinkLibrary::DynamicLinkLibrary(const Str &name, int unloadOnDelete)
    : name_(name), unloadOnDelete_(unloadOnDelete) {}

DynamicLinkLibrary::DynamicLinkLibrary(const char *variable, const char *directory,
                                       const char *module, int unloadOnDelete)
    : name_(joinedName(variable, directory, module)), unloadOnDelete_(unloadOnDelete) {}

DynamicLinkLibrary::~DynamicLinkLibrary() {
    if (unloadOnDelete_)
        unload();
}

int DynamicLinkLibrary::load() {
    CTrace trc(TAG, "DynamicLinkLibrary::load");
    // An already loaded module is reused without reopening, so repeated load calls hold a single
    // handle.
    if (handle_)
        return 0;
    std::string error;
    // The name is passed with its byte count rather than as a C string.
    handle_ = dl::openLibrary(std::string(name_.ptr(), name_.numBytes()), error);
    if (!handle_) {
        trc.writeComment("LoadLibrary() failed");
        trc.writeValue("reason", error.c_str());
        return 1;
    }
    return 0;
}

int DynamicLinkLibrary::unload() {
    if (!handle_)
        return 0;
    dl::closeLibrary(handle_);
    handle_ = nullptr;
    return 1;
}

void *DynamicLinkLibrary::getHandle() {
    CTrace trc(TAG, "DynamicLinkLibrary::getHandle");
    // Any non-zero load result becomes a null handle; the code is only traced.
    if (int rc = load()) {
        trc.writeValue("Load failed, rc=", rc);
        return nullptr;
    }
    return handle_;
}

int DynamicLinkLibrary::getProcAddress(const char *name, void **function) {
    CTrace trc(TAG, "DynamicLinkLibrary::getProcAddress");
    if (int rc = load())
        return rc;
    *function = dl::findSymbol(handle_, name);
    // A missing symbol leaves *function null and returns 1.
    return *function ? 0 : 1;
}

int DynamicLinkLibrary::getProcAddress(unsigned long /*ordinal*/, void ** /*function*/) {
    return -1;
}

Str DynamicLinkLibrary::getStringResource(int /*id*/) {
    CTrace trc(TAG, "DynamicLinkLibrary::getStringResource");
    // Only the load is attempted; whether it succeeds or fails, the result is empty text.
    if (int rc = load())
        trc.writeValue("Load failed, rc=", rc);
    return Str();
}

} // namespace qv
