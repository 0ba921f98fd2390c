#pragma once
// Finding, loading and unloading shared libraries by the module names the system uses.
//
// The system names its loadable modules as "x.dll"; here that name means the file "libx.so"
// (the suffix is recognised in any case). A name without a folder is looked for in the
// program's own folder and then in the install library folder (where the build installs its
// libraries; the message libraries are looked for there too); nothing else is searched, so
// that neither the library path of the environment nor the current directory can put another
// file in its place. A name with a folder is loaded from there.
//
// Thread-safety: every function may be called from any thread.

#include <string>

namespace qv::dl {

// The folder of the running program; empty when it cannot be read.
std::string programDirectory();
// The install library folder.
std::string installLibraryDirectory();
// The file name a module name stands for ("dir/x.dll" gives "dir/libx.so"); other names
// are kept.
std::string libraryFileName(const std::string &name);
// The path that loading the module opens: for a name with a folder the mapped name; for a
// bare name the first existing file of the two folders; empty when there is none.
std::string findLibrary(const std::string &name);

// Loads the module with every symbol bound at once and kept private to it. Null on
// failure, with the loader's reason (or "not found") in error.
void *openLibrary(const std::string &name, std::string &error);
// The address of an exported symbol; null when there is none.
void *findSymbol(void *handle, const char *symbol);
// 0 when the module was released, else non-zero.
int closeLibrary(void *handle);

} // namespace qv::dl
