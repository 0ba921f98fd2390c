/*
 * Tests how module names map to shared-library file names and how findLibrary, programDirectory
 * and installLibraryDirectory report where libraries are looked for.
 */
#include "platform/dl/SharedLibrary.h"

#include <gtest/gtest.h>

namespace qv::dl {
namespace {

TEST(SharedLibrary, ModuleNamesMapToLibraryFiles) {
    struct Case {
        const char *name;
        const char *file;
    };
    // Only a final ".dll" is rewritten, also in capitals, and the base name keeps its case. So
    // "Transfilter.DLL" becomes "libTransfilter.so", while "x.dll.bak" and a bare ".dll" with no
    // base name stay as given.
    const Case cases[] = {
        {"transfilter.dll", "libtransfilter.so"},
        {"Transfilter.DLL", "libTransfilter.so"},
        {"/opt/qv/bin/x.dll", "/opt/qv/bin/libx.so"},
        {"libx.so", "libx.so"},
        {"x.dll.bak", "x.dll.bak"},
        {".dll", ".dll"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(libraryFileName(c.name), c.file) << c.name;
}

TEST(SharedLibrary, BareNamesAreLookedForBesideTheProgramOnly) {
    // A bare name that is not found yields an empty string, not a guessed path.
    EXPECT_EQ(findLibrary("surely-not-here.dll"), "");
    EXPECT_EQ(findLibrary(""), "");
    // A name with a folder is taken as it is.
    EXPECT_EQ(findLibrary("/nowhere/x.dll"), "/nowhere/libx.so");
    EXPECT_FALSE(programDirectory().empty());
    EXPECT_EQ(installLibraryDirectory().front(), '/');
}

} // namespace
} // namespace qv::dl
