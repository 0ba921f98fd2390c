#pragma once
// DynamicLinkLibrary: one loadable module of the system, loaded on first use.
//
// The module is named as the system names its modules ("transfilter.dll"); the name stands
// for the shared library "libtransfilter.so", looked for in the program's folder and then in
// the install library folder (platform/dl/SharedLibrary.h). A failed load leaves the object
// unloaded and the next operation tries again. Failures are traced (tag "DYNA"), not logged.
//
// Ownership: the object owns its module handle; the destructor unloads the module when the
// object was made to. Not copyable. Thread-safety: one thread at a time per object.

#include "common/Str.h"

namespace qv {

class DynamicLinkLibrary {
  public:
    DynamicLinkLibrary(const Str &name, int unloadOnDelete);
    // The name is the value of the environment variable `variable` (empty when unset),
    // DIR_DELIM_STR, directory, DIR_DELIM_STR and module.
    DynamicLinkLibrary(const char *variable, const char *directory, const char *module,
                       int unloadOnDelete);
    ~DynamicLinkLibrary();
    DynamicLinkLibrary(const DynamicLinkLibrary &) = delete;
    DynamicLinkLibrary &operator=(const DynamicLinkLibrary &) = delete;

    // 0 when the module is loaded (at once when it already was), 1 when it cannot be.
    int load();
    // 1 when a loaded module was released, 0 when none was loaded.
    int unload();
    // The module handle, loading the module when needed; null when it cannot be loaded.
    void *getHandle();
    // Loads the module when needed (its failure result is returned and *function left
    // alone), then *function = the exported function name: 0 when found, 1 (and null) when
    // the module has no such export.
    int getProcAddress(const char *name, void **function);
    // Lookup by ordinal is not supported: -1, *function left alone.
    int getProcAddress(unsigned long ordinal, void **function);
    // Loads the module when needed and returns an empty text: the message catalogue reads
    // string tables itself.
    Str getStringResource(int id);

    const Str &getName() const { return name_; }

  private:
    void *handle_ = nullptr;
    Str name_;
    int unloadOnDelete_;
};

} // namespace qv
