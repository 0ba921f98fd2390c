/*
 * Exercises writeFully, readFully and readLine on real files in a per-test temporary folder. It
 * checks the returned byte counts, the errno left after a failure, and how line ends are stripped
 * from each line.
 */
#include "platform/io/FileIo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace qv::io {
namespace {

using test::TempDir;
using test::TempDirTest;

using FileIo = TempDirTest;

TEST_F(FileIo, TransfersEverythingUpToTheEndOfTheFile) {
    const std::string path = tmp.file("data");
    const std::string text(100000, 'x');
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    EXPECT_EQ(writeFully(out, text.data(), text.size()), text.size());
    ::close(out);
    EXPECT_EQ(TempDir::read(path), text);

    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    std::string back(text.size() + 10, '\0');
    // The file ends before the buffer is full: the count says how much there was.
    EXPECT_EQ(readFully(in, back.data(), back.size()), text.size());
    // Only the transferred part is compared; the 10 spare bytes of the buffer are not checked.
    EXPECT_EQ(back.substr(0, text.size()), text);
    ::close(in);
}

TEST(FileIoFailures, AFailedTransferSaysHowFarItCameAndWhy) {
    // /dev/full rejects every write with ENOSPC, so none of the 3 bytes is written and the count
    // is 0.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // errno is cleared first, so the later check proves that the failing call set it.
    errno = 0;
    EXPECT_EQ(writeFully(full, "abc", 3), 0U);
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);

    char buffer[4];
    errno = 0;
    // -1 is never a valid descriptor, so the read fails at once with EBADF and a count of 0.
    EXPECT_EQ(readFully(-1, buffer, sizeof buffer), 0U);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(FileIo, LinesLoseTheirLineEnds) {
    struct Case {
        const char *content;
        std::vector<std::string> lines;
    };
    // A line ends at "\n", and one "\r" right before it is dropped too. A "\r" elsewhere stays in
    // the text, and an empty file gives no lines at all.
    const Case cases[] = {
        {"", {}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"last without end", {"last without end"}},
        {"\n\r\n", {"", ""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const Case &c : cases) {
        const std::string path = tmp.write("lines", c.content);
        // "re" opens for reading with close-on-exec, the glibc "e" flag.
        std::FILE *file = std::fopen(path.c_str(), "re");
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        // line starts non-empty so the check after the loop shows that readLine clears it when it
        // reports no more lines.
        std::string line = "stale";
        while (readLine(file, line))
            lines.push_back(line);
        std::fclose(file);
        EXPECT_EQ(lines, c.lines) << c.content;
        EXPECT_EQ(line, "") << c.content;
    }
}

} // namespace
} // namespace qv::io
