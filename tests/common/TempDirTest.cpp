/*
 * Checks that each TempDir gets its own new directory, that files can be written and read in
 * nested subdirectories, and that the directory is removed with everything in it when the object
 * is destroyed.
 */
#include "support/TempDir.h"

#include <filesystem>

namespace qv::test {

TEST(TempDir, IsPrivateAndRemovedWithItsContent) {
    std::filesystem::path kept;
    {
        TempDir t;
        kept = t.path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        std::filesystem::create_directories(t.path() / "a" / "b");
        t.write("a/b/c.txt", "hello");
        EXPECT_EQ(TempDir::read(t.file("a/b/c.txt")), "hello");
        TempDir other;
        EXPECT_NE(other.path(), t.path());
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

} // namespace qv::test
