/*
 * Tests DynamicLinkLibrary against a small test module whose path comes from QV_TEST_MODULE. It
 * covers resolving exports, the return codes of load, unload and getProcAddress, a module that
 * cannot be loaded, building the path from an environment variable and folders, and whether the
 * object unloads the module when destroyed. moduleLoaded asks the dynamic loader without loading
 * anything.
 */
#include "common/DynamicLinkLibrary.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string MODULE_PATH = QV_TEST_MODULE;

using AnswerFunction = int (*)();

// Whether the module is in the process now (without loading it).
bool moduleLoaded(const std::string &path) {
    // RTLD_NOLOAD returns a handle only for a module already present. That handle adds a
    // reference, so it is closed again to leave the count unchanged.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

TEST(DynamicLinkLibrary, ModuleNamedAsADllIsFoundBesideTheProgram) {
    // The module is requested by a .dll name, yet it must be found as the test module beside the
    // program.
    DynamicLinkLibrary library(Str("qvtestmodule.dll"), 1);
    void *function = nullptr;
    ASSERT_EQ(library.getProcAddress("qv_test_module_answer", &function), 0);
    EXPECT_EQ(reinterpret_cast<AnswerFunction>(function)(), 42);

    // function is set non-null first so the test can see that a missing export clears it. A
    // request by number (7) returns -1 and leaves it untouched.
    function = &library;
    EXPECT_EQ(library.getProcAddress("no_such_export", &function), 1);
    EXPECT_EQ(function, nullptr);
    function = &library;
    EXPECT_EQ(library.getProcAddress(7UL, &function), -1);
    EXPECT_EQ(function, &library);
}

TEST(DynamicLinkLibrary, LoadsOnceAndAgainAfterUnloading) {
    DynamicLinkLibrary library(Str("qvtestmodule.dll"), 1);
    // The constructor does not load the module. unload returns 1 only when it released a loaded
    // handle, otherwise 0.
    EXPECT_EQ(library.unload(), 0);
    EXPECT_EQ(library.load(), 0);
    void *handle = library.getHandle();
    EXPECT_NE(handle, nullptr);
    // A second load keeps the same handle.
    EXPECT_EQ(library.load(), 0);
    EXPECT_EQ(library.getHandle(), handle);
    EXPECT_EQ(library.unload(), 1);
    EXPECT_EQ(library.unload(), 0);
    EXPECT_EQ(library.load(), 0);
    EXPECT_TRUE(library.getStringResource(1).isEmpty());
}

TEST(DynamicLinkLibrary, ModuleThatCannotBeLoadedIsTriedAgain) {
    DynamicLinkLibrary library(Str("no-such-module.dll"), 1);
    void *function = &library;
    // A failed load returns 1 and leaves the out pointer as it was, unlike a missing export in a
    // loaded module.
    EXPECT_EQ(library.getProcAddress("anything", &function), 1);
    EXPECT_EQ(function, &library);
    EXPECT_EQ(library.getHandle(), nullptr);
    EXPECT_EQ(library.load(), 1);
}

TEST(DynamicLinkLibrary, NameFromAVariableAndFolders) {
    const fs::path tests = fs::path(MODULE_PATH).parent_path();
    ScopedEnvironment base("QV_TEST_MODULE_BASE", tests.parent_path().c_str());
    // The path is the variable's value, the folder and the file name joined by '/'.
    DynamicLinkLibrary library("QV_TEST_MODULE_BASE", tests.filename().c_str(), "qvtestmodule.dll",
                               1);
    EXPECT_EQ(std::string(library.getName().ptr()), tests.string() + "/qvtestmodule.dll");
    EXPECT_EQ(library.load(), 0);
}

TEST(DynamicLinkLibrary, ModuleStaysLoadedUnlessTheObjectUnloadsIt) {
    {
        // With 0 as the second argument, the destructor leaves the module in the process.
        DynamicLinkLibrary kept(Str("qvtestmodule.dll"), 0);
        ASSERT_EQ(kept.load(), 0);
    }
    EXPECT_TRUE(moduleLoaded(MODULE_PATH));
}

} // namespace
} // namespace qv::test
