#pragma once
// A private temporary folder for one test. The folder is made with mkdtemp under
// $TMPDIR (or /tmp) and removed with everything in it when the object goes away.
// Not thread-safe; one object belongs to one test.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace qv::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of NAME inside the folder (nothing is created).
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes CONTENT into NAME inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    // Reads a whole file; empty when it cannot be read.
    static std::string read(const std::string& path);

  private:
    std::filesystem::path path_;
};

// A GoogleTest fixture giving each test its own TempDir.
class TempDirTest : public ::testing::Test {
  protected:
    TempDir tmp;
};

} // namespace qv::test
