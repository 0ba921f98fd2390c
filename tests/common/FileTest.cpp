/*
 * Tests File, TmpFile and TempFile in a per-test temporary folder. It covers saving and restoring
 * whole contents, reading past the end, moving the descriptor with dup2, the naming, mode and
 * removal of temporary files, and edit, which applies an editor script and replaces the file only
 * when the script succeeds. modeOf and namesIn read permission bits and folder contents, so tests
 * can check modes and that no stray file is left behind.
 */
#include "common/File.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string &path) {
    // If stat fails, the zeroed struct yields mode 0.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return st.st_mode & 07777;
}

std::set<std::string> namesIn(const fs::path &folder) {
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

using FileTest = TempDirTest;

TEST_F(FileTest, SavingReplacesTheWholeContent) {
    const std::string path = tmp.write("f.txt", "0123456789");
    File file(path.c_str());
    ASSERT_EQ(file.save("abc", 3), 1);
    EXPECT_EQ(TempDir::read(path), "abc");
    EXPECT_EQ(file.filesize(), 3);
    // Saving again through the open descriptor starts from the beginning.
    ASSERT_EQ(file.save(Str("xy")), 1);
    EXPECT_EQ(TempDir::read(path), "xy");

    File created(tmp.file("new.txt").c_str());
    ASSERT_EQ(created.save(Str("data")), 1);
    // A file that save creates gets mode 0600, and its descriptor is close-on-exec.
    EXPECT_EQ(modeOf(tmp.file("new.txt")), 0600U);
    EXPECT_NE(::fcntl(created.getDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(FileTest, RestoreReadsTheWholeFile) {
    File empty(tmp.write("empty", "").c_str());
    char *data = nullptr;
    int length = -1;
    // Even an empty file yields an allocated, zero-terminated buffer, which the caller frees with
    // delete[].
    ASSERT_EQ(empty.restore(data, length), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(data[0], '\0');
    delete[] data;

    File full(tmp.write("full", "hello").c_str());
    ASSERT_EQ(full.restore(data, length), 1);
    EXPECT_EQ(std::string(data, length), "hello");
    EXPECT_EQ(data[length], '\0');
    delete[] data;

    char buffer[16];
    EXPECT_EQ(full.seek0(), 1);
    EXPECT_EQ(full.read(buffer, 6), 0) << "only 5 bytes are there";
    EXPECT_EQ(full.filesize(), 5);
    File missing(tmp.file("no/such").c_str());
    // A file that cannot be opened reports size 0 and a failed write.
    EXPECT_EQ(missing.filesize(), 0);
    EXPECT_EQ(missing.write("x", 1), 0);
}

TEST_F(FileTest, DescriptorMovesToTheNumberAsked) {
    File file(tmp.file("d").c_str());
    ASSERT_EQ(file.open(O_RDWR | O_CREAT, 0600), 1);
    const int first = file.getDescriptor();
    // dup2 onto its own descriptor succeeds and changes nothing.
    EXPECT_EQ(file.dup2(first), 1);
    EXPECT_EQ(file.getDescriptor(), first);

    // An open descriptor is needed as the target. After dup2 it refers to the file, not /dev/null,
    // and the old number is closed.
    const int target = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(target, 0);
    EXPECT_EQ(file.dup2(target), 1);
    EXPECT_EQ(file.getDescriptor(), target);
    EXPECT_EQ(::fcntl(first, F_GETFD), -1) << "the old descriptor is closed";
    EXPECT_EQ(file.write("abc", 3), 1);
    EXPECT_EQ(TempDir::read(tmp.file("d")), "abc");
}

TEST_F(FileTest, TemporaryFilesAreMadeUniqueAndPrivate) {
    std::string firstPath;
    {
        // Two temporary files with the same folder and prefix must get different names.
        TmpFile first(tmp.path().c_str(), "qved");
        TmpFile second(tmp.path().c_str(), "qved");
        firstPath = first.ptr();
        ASSERT_FALSE(firstPath.empty());
        EXPECT_NE(firstPath, std::string(second.ptr()));
        EXPECT_EQ(fs::path(firstPath).parent_path(), tmp.path());
        EXPECT_EQ(fs::path(firstPath).filename().string().rfind("qved", 0), 0U);
        EXPECT_TRUE(fs::exists(firstPath));
        EXPECT_EQ(modeOf(firstPath), 0600U);
        EXPECT_EQ(first.save(Str("x")), 1);
    }
    // Destruction removes the file and leaves the folder empty.
    EXPECT_FALSE(fs::exists(firstPath));
    EXPECT_TRUE(namesIn(tmp.path()).empty());

    // No folder: no file, no name, and nothing removed later.
    const std::string bystander = tmp.write("bystander", "x");
    {
        // A missing folder gives no descriptor (-1) and no size, and the destructor must not
        // remove anything.
        TmpFile none(tmp.file("missing").c_str(), "qved");
        EXPECT_EQ(none.numBytes(), 0);
        EXPECT_EQ(none.getDescriptor(), -1);
    }
    EXPECT_TRUE(fs::exists(bystander));

    std::string streamPath;
    {
        // TempFile creates a 0600 file when constructed; the test reopens it as a stream by its
        // name.
        TempFile stream(tmp.path().c_str());
        streamPath = stream.getName();
        ASSERT_FALSE(streamPath.empty());
        EXPECT_EQ(modeOf(streamPath), 0600U);
        stream.open(streamPath, std::ios::out);
        stream << "captured output";
        stream.close();
        EXPECT_EQ(TempDir::read(streamPath), "captured output");
    }
    // The file is removed when the TempFile is destroyed.
    EXPECT_FALSE(fs::exists(streamPath));
}

TEST_F(FileTest, EditingReplacesTheFileOnlyWhenTheEditorSucceeds) {
    // The name holds characters that a shell would act on.
    const std::string path = tmp.write("a b;$(touch ran)`touch ran2`.txt", "one\ntwo\n");
    ::chmod(path.c_str(), 0640);
    File file(path.c_str());
    // edit returns 1 and keeps the file's 0640 mode.
    ASSERT_EQ(file.edit(Str("s/one/uno/\n")), 1);
    EXPECT_EQ(TempDir::read(path), "uno\ntwo\n");
    EXPECT_EQ(modeOf(path), 0640U);
    // Only the edited file remains: no file was made by the shell commands in its name, and no
    // working copy is left.
    EXPECT_EQ(namesIn(tmp.path()), std::set<std::string>{fs::path(path).filename().string()});

    // A script the editor refuses: failure, and the file as it was.
    EXPECT_EQ(file.edit(Str("s/unterminated")), 0);
    EXPECT_EQ(TempDir::read(path), "uno\ntwo\n");
    EXPECT_EQ(namesIn(tmp.path()).size(), 1U);

    File missing(tmp.file("missing.txt").c_str());
    // Editing a missing file fails and must not create it.
    EXPECT_EQ(missing.edit(Str("s/a/b/")), 0);
    EXPECT_FALSE(fs::exists(tmp.file("missing.txt")));
    EXPECT_EQ(namesIn(tmp.path()).size(), 1U);
}

} // namespace
} // namespace qv::test
