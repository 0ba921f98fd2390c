/*
 * Exercises the file, folder, descriptor and lock services of QvEnvironment against the temporary
 * folder that each TempDirTest fixture provides through tmp. Most checks read a failing StatusCode
 * through failureOf, which yields the message number and insert texts the result carries. A
 * RecordingLog on the stack collects what the services log, so a test can tell a quiet failure
 * from a logged one. The lock tests open several descriptors of one file and take locks from
 * separate threads, and they rely on lockFile refusing a second descriptor of the same process.
 */
#include "common/QvEnvironment.h"

#include "support/TempDir.h"

#include "RecordingLog.h"
#include "SystemErrorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds the Str that the services take from the text's c_str(), so the Str ends at the first NUL.
Str S(const std::string &text) { return Str(text.c_str()); }

// Returns the permission bits of path, including the setuid, setgid and sticky bits that 07777
// keeps. The stat result is not checked, so a missing path gives 0 from the zeroed struct.
mode_t modeOf(const std::string &path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Copies count names out of an array that getFileList allocated, then releases the array with
// delete[], so each listing is freed once. A null array with count 0 gives an empty vector,
// because delete[] of null does nothing.
std::vector<std::string> listOf(Str *names, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(names[i].ptr());
    delete[] names;
    return out;
}

using FileServices = TempDirTest;

TEST_F(FileServices, DeletingReportsEachOutcome) {
    RecordingLog recorder;
    const std::string file = tmp.write("f.txt", "data");
    EXPECT_TRUE(QvEnvironment::deleteFile(S(file)).isSuccess());
    EXPECT_FALSE(fs::exists(file));

    // A read-only file goes like any other.
    const std::string readOnly = tmp.write("ro.txt", "data");
    ::chmod(readOnly.c_str(), 0400);
    EXPECT_TRUE(QvEnvironment::deleteFile(S(readOnly)).isSuccess());

    // Missing file or folder: message 573, nothing logged.
    for (const std::string &missing : {tmp.file("gone.txt"), tmp.file("no/such/file")}) {
        // A missing file and a path through a missing folder both give DPA_E_QVE_SYS_ERR with
        // message 573 and the path as the only insert.
        StatusCode status = QvEnvironment::deleteFile(S(missing));
        EXPECT_EQ(status, DPA_E_QVE_SYS_ERR);
        EXPECT_EQ(failureOf(status).number, 573UL);
        EXPECT_EQ(failureOf(status).inserts, std::vector<std::string>{missing});
    }
    // Neither missing path leaves a log record; absence is reported only through the result.
    EXPECT_TRUE(recorder.records.empty());

    // Any other refusal is logged with the system's reason.
    const std::string folder = tmp.file("sub");
    fs::create_directory(folder);
    // A folder cannot be unlinked, so this refusal is not about absence. The result still carries
    // 573, and one record 632 is logged with the call name, the errno as decimal text and a
    // non-empty system reason.
    StatusCode status = QvEnvironment::deleteFile(S(folder));
    EXPECT_EQ(failureOf(status).number, 573UL);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 632UL);
    ASSERT_EQ(recorder.records[0].inserts.size(), 3U);
    EXPECT_EQ(recorder.records[0].inserts[0], "unlink");
    EXPECT_EQ(recorder.records[0].inserts[1], std::to_string(EISDIR));
    EXPECT_FALSE(recorder.records[0].inserts[2].empty());
    EXPECT_TRUE(fs::exists(folder));
}

TEST_F(FileServices, ExistenceAndAccessChecks) {
    const std::string file = tmp.write("f.txt", "12345");
    EXPECT_TRUE(QvEnvironment::checkFileExist(S(file)).isSuccess());
    // A second argument of 0 still fails with DPA_E_QVE_SYS_ERR but attaches no alternate message
    // list, while the default form attaches message 167.
    StatusCode quiet = QvEnvironment::checkFileExist(S(tmp.file("x")), 0);
    EXPECT_EQ(quiet, DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(quiet.getAlternateMsgList(), nullptr);
    EXPECT_EQ(failureOf(QvEnvironment::checkFileExist(S(tmp.file("x")))).number, 167UL);

    // For a folder, checkDirectory answers the S_IFDIR bit of the mode (0x4000); for a plain file
    // it answers 0.
    EXPECT_EQ(QvEnvironment::checkDirectory(S(tmp.path().string())), 0x4000);
    EXPECT_EQ(QvEnvironment::checkDirectory(S(file)), 0);

    long size = -1;
    EXPECT_TRUE(QvEnvironment::getFileSize(S(file), size).isSuccess());
    EXPECT_EQ(size, 5);
    // A missing file does not fail getFileSize: the call succeeds and sets size to 0, overwriting
    // the 5 from the call before.
    EXPECT_TRUE(QvEnvironment::getFileSize(S(tmp.file("x")), size).isSuccess());
    EXPECT_EQ(size, 0);

    EXPECT_TRUE(QvEnvironment::checkFileRead(S(file)).isSuccess());
    EXPECT_TRUE(QvEnvironment::checkFileWrite(S(file)).isSuccess());
    // Read and write checks of a missing file give different numbers, 575 and 576, so a caller can
    // tell which access was asked for.
    EXPECT_EQ(failureOf(QvEnvironment::checkFileRead(S(tmp.file("x")))).number, 575UL);
    EXPECT_EQ(failureOf(QvEnvironment::checkFileWrite(S(tmp.file("x")))).number, 576UL);
    // Executing needs the execute permission.
    ::chmod(file.c_str(), 0644);
    // Mode 0644 sets no execute bit, so checkFileExec fails with 577; mode 0755 then lets it pass.
    EXPECT_EQ(failureOf(QvEnvironment::checkFileExec(S(file))).number, 577UL);
    ::chmod(file.c_str(), 0755);
    EXPECT_TRUE(QvEnvironment::checkFileExec(S(file)).isSuccess());
}

TEST_F(FileServices, CreatingCopyingAndRenaming) {
    const std::string made = tmp.write("made.txt", "old content");
    // createFile on an existing file succeeds and truncates it to zero bytes; a missing parent
    // folder gives 188.
    EXPECT_TRUE(QvEnvironment::createFile(S(made)).isSuccess());
    EXPECT_EQ(fs::file_size(made), 0U);
    EXPECT_EQ(failureOf(QvEnvironment::createFile(S(tmp.file("no/f")))).number, 188UL);

    const std::string from = tmp.write("from.txt", "payload");
    ::chmod(from.c_str(), 0644);
    const std::string to = tmp.write("to.txt", "a longer old target");
    // The copy replaces the whole of the longer target, so nothing of the old 19 bytes remains.
    // The target ends with mode 0600 whatever the source's 0644 was.
    EXPECT_TRUE(QvEnvironment::copyFile(S(from), S(to)).isSuccess());
    EXPECT_EQ(TempDir::read(to), "payload");
    EXPECT_EQ(modeOf(to), 0600U);
    // A failed copy is followed by the mode change, whose failure the result carries.
    const Failure copyFailed =
        failureOf(QvEnvironment::copyFile(S(tmp.file("none")), S(tmp.file("t2"))));
    EXPECT_EQ(copyFailed.number, 631UL);
    EXPECT_EQ(copyFailed.inserts, (std::vector<std::string>{"chmod", std::to_string(ENOENT)}));

    // linkFile is expected to fail with the inserts linkFile and 999 even for an existing source,
    // and symlink to answer -1 without creating the link.
    EXPECT_EQ(failureOf(QvEnvironment::linkFile(S(from), S(tmp.file("l")))).inserts,
              (std::vector<std::string>{"linkFile", "999"}));
    EXPECT_EQ(QvEnvironment::symlink(from.c_str(), tmp.file("l").c_str()), -1);
    EXPECT_FALSE(fs::exists(tmp.file("l")));

    RecordingLog recorder;
    // The first rename moves from. The second finds from gone, so the result carries rename with
    // ENOENT, and the log gets one record 58 naming both paths.
    EXPECT_TRUE(QvEnvironment::renameFileOrDir(S(from), S(tmp.file("moved"))).isSuccess());
    EXPECT_TRUE(fs::exists(tmp.file("moved")));
    const Failure renameFailed =
        failureOf(QvEnvironment::renameFileOrDir(S(from), S(tmp.file("again"))));
    EXPECT_EQ(renameFailed.inserts, (std::vector<std::string>{"rename", std::to_string(ENOENT)}));
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 58UL);
    EXPECT_EQ(recorder.records[0].inserts, (std::vector<std::string>{from, tmp.file("again")}));

    const std::string shared = tmp.write("shared.txt", "x");
    ::chmod(shared.c_str(), 0600);
    // setFileUniversalRead adds only the other-read bit: 0600 becomes 0604.
    EXPECT_TRUE(QvEnvironment::setFileUniversalRead(S(shared)).isSuccess());
    EXPECT_EQ(modeOf(shared), 0604U);
    // A missing file fails at the stat step, with the inserts stat() and -1.
    EXPECT_EQ(failureOf(QvEnvironment::setFileUniversalRead(S(tmp.file("none")))).inserts,
              (std::vector<std::string>{"stat()", "-1"}));
}

TEST_F(FileServices, DirectoriesAreMadeAndRemovedInProcess) {
    const std::string dir = tmp.file("d");
    EXPECT_TRUE(QvEnvironment::createDirectory(S(dir), 0750).isSuccess());
    // The expected mode is 0750 with the process umask cleared from it. The lambda reads the umask
    // by setting it to 0 and restoring the old value at once, because umask has no read-only form.
    EXPECT_EQ(
        modeOf(dir), 0750U & ~[] {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }());
    // Creating the same folder a second time answers DPA_E_ISO_SEL_OBJ_ALR_EXI rather than a
    // system error, and a missing parent gives 401.
    EXPECT_EQ(QvEnvironment::createDirectory(S(dir), 0750), DPA_E_ISO_SEL_OBJ_ALR_EXI);
    EXPECT_EQ(failureOf(QvEnvironment::createDirectory(S(tmp.file("x/y")), 0750)).number, 401UL);

    // A tree with a link to a folder outside it: the link goes, the outside stays.
    const std::string outside = tmp.file("outside");
    fs::create_directory(outside);
    tmp.write("outside/keep.txt", "keep");
    fs::create_directories(dir + "/a/b");
    tmp.write("d/a/b/f.txt", "f");
    tmp.write("d/top.txt", "t");
    // The link inside the tree points at outside, so a delete that followed links would remove
    // keep.txt.
    fs::create_directory_symlink(outside, dir + "/a/link");
    EXPECT_TRUE(QvEnvironment::deleteDirectoryAndFiles(S(dir)).isSuccess());
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(TempDir::read(tmp.file("outside/keep.txt")), "keep");

    // A name with shell characters is only a name.
    const std::string odd = tmp.file("odd\" & touch ran #");
    // The name holds a quote, an ampersand and a hash. If it reached a shell, touch would create
    // ran in the current folder, which the check after the delete looks for.
    fs::create_directory(odd);
    EXPECT_TRUE(QvEnvironment::deleteDirectoryAndFiles(S(odd)).isSuccess());
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_FALSE(fs::exists("ran"));

    // A missing directory, a file and a link to a directory are not removed.
    const std::string link = tmp.file("dirlink");
    fs::create_directory_symlink(outside, link);
    // Each of the three fails with 574 and the path as its insert, and keep.txt, reachable through
    // the link, survives.
    for (const std::string &bad : {tmp.file("missing"), tmp.file("outside/keep.txt"), link}) {
        const Failure failed = failureOf(QvEnvironment::deleteDirectoryAndFiles(S(bad)));
        EXPECT_EQ(failed.number, 574UL) << bad;
        EXPECT_EQ(failed.inserts, std::vector<std::string>{bad});
    }
    EXPECT_TRUE(fs::exists(tmp.file("outside/keep.txt")));
}

TEST_F(FileServices, CurrentDirectory) {
    Str before;
    ASSERT_TRUE(QvEnvironment::getCurrentDir(&before).isSuccess());
    EXPECT_EQ(std::string(before.ptr()), fs::current_path().string());
    // The test changes the working folder, which every other test shares, so the value read first
    // is set back at the end. A missing folder gives 572.
    ASSERT_TRUE(QvEnvironment::setCurrentDir(S(tmp.path().string())).isSuccess());
    Str now;
    QvEnvironment::getCurrentDir(&now);
    EXPECT_EQ(std::string(now.ptr()), tmp.path().string());
    EXPECT_EQ(failureOf(QvEnvironment::setCurrentDir(S(tmp.file("none")))).number, 572UL);
    QvEnvironment::setCurrentDir(before);
}

TEST_F(FileServices, ListingMatchesNamesByWildcard) {
    for (const char *name : {"b.js", "a.js", "c.list", "ekub1", "xjs"})
        tmp.write(name, "");
    // sub.js is a folder, and the cases list it like the files, so matching goes by name alone.
    fs::create_directory(tmp.file("sub.js"));
    struct Case {
        const char *pattern;
        std::vector<std::string> names;
    };
    // The files are written b.js before a.js, yet each expected list is alphabetical, so the
    // comparison also checks the order of the listing.
    const Case cases[] = {
        {"*.js", {"a.js", "b.js", "sub.js"}},
        {"*", {"a.js", "b.js", "c.list", "ekub1", "sub.js", "xjs"}},
        {"ekub*", {"ekub1"}},
        {"*.none", {}},
        {"c.list", {"c.list"}},
        {"missing", {}},
    };
    for (const Case &c : cases) {
        // names and count start as values a call cannot leave in place unnoticed: a pointer of 1
        // and -1. The checks show that both are always written, and that a case with no match
        // resets names to null.
        Str *names = reinterpret_cast<Str *>(1);
        int count = -1;
        QvEnvironment::getFileList(S(tmp.path().string()), Str(c.pattern), names, count);
        EXPECT_EQ(count, static_cast<int>(c.names.size())) << c.pattern;
        if (c.names.empty()) {
            EXPECT_EQ(names, nullptr) << c.pattern;
        }
        // listOf frees the array, so each case's listing is released before the next call.
        EXPECT_EQ(listOf(names, count), c.names) << c.pattern;
    }
    Str *names = nullptr;
    int count = 0;
    // A missing folder gives no list and count 0 rather than an error.
    QvEnvironment::getFileList(S(tmp.file("none")), Str("*"), names, count);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(count, 0);
}

// storeFileName appends at count. When a store fills the array, it moves the entries to an array
// fifty larger and updates names and capacity through their references.
TEST(FileNameList, GrowsByFiftyWhenItFillsUp) {
    int capacity = 50;
    int count = 0;
    Str *names = new Str[capacity];
    // 49 stores leave one free slot, so capacity stays 50.
    for (int i = 0; i < 49; ++i)
        storeFileName(names, Str("n"), count, capacity);
    EXPECT_EQ(capacity, 50);
    // The 50th store fills the last slot and grows the array at once, giving count 50 and capacity
    // 100.
    storeFileName(names, Str("fiftieth"), count, capacity);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(capacity, 100);
    // The next store goes to index 50 of the grown array, and the entry at 49 survived the move.
    storeFileName(names, Str("next"), count, capacity);
    EXPECT_EQ(std::string(names[49].ptr()), "fiftieth");
    EXPECT_EQ(std::string(names[50].ptr()), "next");
    delete[] names;
}

TEST_F(FileServices, OldJobFilesAreSweptAndNothingElse) {
    // The sweep covers the top folder as well as files inside pdb/suv_job and pdb/proxy_document.
    fs::create_directories(tmp.file("pdb/suv_job"));
    fs::create_directories(tmp.file("pdb/proxy_document"));
    const std::vector<std::string> swept = {"j.js",       "x.list",        "ekub7",
                                            "klyin.3",    "stat1",         "d.afpsplit",
                                            "m.mmconfig", "pdb/suv_job/1", "pdb/proxy_document/2",
                                            "pdb/qvpr9",  "pdb/rip4"};
    // The kept names lie close to the swept ones. pdb/suv_jobs is a file beside the suv_job
    // folder, and pdb/server sits among the qvpr and rip files, so a sweep that matched too widely
    // would remove them.
    const std::vector<std::string> kept = {"keep.txt", "pdb/server", "pdb/suv_jobs"};
    for (const std::string &name : swept)
        tmp.write(name, "x");
    for (const std::string &name : kept)
        tmp.write(name, "x");
    EXPECT_TRUE(QvEnvironment::deleteOldJobFiles(S(tmp.path().string())).isSuccess());
    for (const std::string &name : swept)
        EXPECT_FALSE(fs::exists(tmp.file(name))) << name;
    for (const std::string &name : kept)
        EXPECT_TRUE(fs::exists(tmp.file(name))) << name;
    // Nothing to sweep, or nowhere to sweep: still success.
    EXPECT_TRUE(QvEnvironment::deleteOldJobFiles(S(tmp.file("none"))).isSuccess());

    const std::string dir = tmp.path().string() + "/";
    tmp.write("w1.tmp", "");
    tmp.write("w2.tmp", "");
    // The folder is passed with a trailing slash. w*.tmp removes both w files, and a pattern that
    // matches nothing still succeeds.
    EXPECT_TRUE(QvEnvironment::deleteWildCardedFiles(S(dir), Str("w*.tmp")).isSuccess());
    EXPECT_FALSE(fs::exists(tmp.file("w1.tmp")));
    EXPECT_TRUE(QvEnvironment::deleteWildCardedFiles(S(dir), Str("nothing*")).isSuccess());
}

TEST_F(FileServices, ExpandingAFileName) {
    tmp.write("y", "");
    const std::string dir = tmp.path().string();
    struct Case {
        std::string dir;
        std::string file;
        std::string path;
        int result;
    };
    // The service joins folder and file with exactly one slash and ignores the folder when the
    // file name is absolute. For a missing file it still fills path but answers 1 instead of 0.
    const Case cases[] = {
        {dir, "y", dir + "/y", 0},
        {dir + "/", "y", dir + "/y", 0},
        {"/elsewhere", dir + "/y", dir + "/y", 0},
        {dir, "missing", dir + "/missing", 1},
    };
    for (const Case &c : cases) {
        Str path;
        EXPECT_EQ(QvEnvironment::expandFileName(S(c.dir), S(c.file), path), c.result) << c.file;
        EXPECT_EQ(std::string(path.ptr()), c.path);
    }
}

TEST_F(FileServices, DescriptorCalls) {
    RecordingLog recorder;
    // open marks the new descriptor close-on-exec, so programs started by exec do not inherit it.
    const int fd = QvEnvironment::open(tmp.file("new.txt").c_str(), O_RDWR | O_CREAT, 0640);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char buffer[4];
    // A zero-length read returns 0 at once. After the write and the seek back to the start, a
    // four-byte read returns the 3 bytes present.
    EXPECT_EQ(QvEnvironment::read(fd, buffer, 0), 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    ::lseek(fd, 0, SEEK_SET);
    EXPECT_EQ(QvEnvironment::read(fd, buffer, 4), 3);
    ::close(fd);

    int ends[2];
    // Both pipe ends also get FD_CLOEXEC, and none of these successful calls logs anything.
    ASSERT_EQ(QvEnvironment::pipe(ends), 0);
    EXPECT_NE(::fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC, 0);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_TRUE(recorder.records.empty());

    // A missing file: open logs message 188, unlink is silent.
    EXPECT_LT(QvEnvironment::open(tmp.file("none").c_str(), O_RDONLY), 0);
    // errno still holds ENOENT after open has logged, so a caller can read the cause.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_LT(QvEnvironment::unlink(tmp.file("none").c_str()), 0);
    // Only open logged: the one record is 188, and the unlink of the same missing file added none.
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 188UL);
    EXPECT_EQ(QvEnvironment::unlink(tmp.file("new.txt").c_str()), 0);
}

TEST(FileServicesMessages, ErrorNumbersMapToCatalogueMessages) {
    // 0 maps to 0, ENOENT to 188 and EACCES to 83. The value 500, which has no entry of its own,
    // also maps to 83.
    EXPECT_EQ(QvEnvironment::errnoMessageNumber(0), 0U);
    EXPECT_EQ(QvEnvironment::errnoMessageNumber(ENOENT), 188U);
    EXPECT_EQ(QvEnvironment::errnoMessageNumber(EACCES), 83U);
    EXPECT_EQ(QvEnvironment::errnoMessageNumber(500), 83U);
}

// ---- File locks ---------------------------------------------------------------------------

class FileLocks : public TempDirTest {
  protected:
    // Each test starts from a fresh file named lock that holds one byte.
    void SetUp() override { path_ = tmp.write("lock", "0"); }
    // Descriptors come from ::open directly, not from QvEnvironment::open, with O_CLOEXEC added to
    // the flags.
    int openFile(int flags) { return ::open(path_.c_str(), flags | O_CLOEXEC); }
    std::string path_;
};

// Runs body on a thread of its own and waits for it.
template <typename Body> void onAnotherThread(Body body) {
    // Joining before returning keeps every reference the body captured alive for its whole run,
    // and makes its result visible to the caller.
    std::thread thread(body);
    thread.join();
}

TEST_F(FileLocks, SecondDescriptorOfTheProcessIsRefusedFromAnotherThread) {
    // Both descriptors belong to one process. Plain POSIX record locks would let the second
    // through and would drop the lock when any descriptor of the file is closed, so the test
    // expects lockFile to hold the lock per descriptor.
    int first = openFile(O_RDWR);
    int second = openFile(O_RDWR);
    // A second argument of 0 waits for the lock, and 1 returns at once, as the waiting test and
    // this refusal show.
    ASSERT_TRUE(QvEnvironment::lockFile(first, 0).isSuccess());

    // Opening and closing a third descriptor of the file does not drop the lock.
    ::close(openFile(O_RDWR));

    StatusCode refused;
    onAnotherThread([&] { refused = QvEnvironment::lockFile(second, 1); });
    EXPECT_EQ(refused, DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(failureOf(refused).number, 631UL);
    // A refused try gives 631 with the inserts fcntl and 255.
    EXPECT_EQ(failureOf(refused).inserts, (std::vector<std::string>{"fcntl", "255"}));

    // Once first is unlocked, the same try from another thread succeeds.
    ASSERT_TRUE(QvEnvironment::unlockFile(first).isSuccess());
    StatusCode granted;
    onAnotherThread([&] { granted = QvEnvironment::lockFile(second, 1); });
    EXPECT_TRUE(granted.isSuccess());
    ::close(first);
    ::close(second);
}

TEST_F(FileLocks, WaitingLockIsGrantedWhenTheHolderLetsGo) {
    int first = openFile(O_RDWR);
    int second = openFile(O_RDWR);
    ASSERT_TRUE(QvEnvironment::lockFile(first, 0).isSuccess());
    std::atomic<bool> granted{false};
    std::thread waiter([&] {
        if (QvEnvironment::lockFile(second, 0).isSuccess())
            granted = true;
    });
    // The 100 ms pause gives the waiter time to reach its blocking call; granted still being false
    // then shows that it is waiting.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(granted);
    // Releasing first lets the waiter's lock through, so join returns and granted turns true.
    QvEnvironment::unlockFile(first);
    waiter.join();
    EXPECT_TRUE(granted);
    ::close(first);
    ::close(second);
}

TEST_F(FileLocks, ReadersShareAndKeepWritersOut) {
    int reader1 = openFile(O_RDONLY);
    int reader2 = openFile(O_RDONLY);
    int writer = openFile(O_RDWR);
    // Locks taken through read-only descriptors are shared, so both readers hold one. The
    // read-write descriptor is refused until closing the readers releases their locks.
    EXPECT_TRUE(QvEnvironment::lockFile(reader1, 1).isSuccess());
    EXPECT_TRUE(QvEnvironment::lockFile(reader2, 1).isSuccess());
    EXPECT_EQ(failureOf(QvEnvironment::lockFile(writer, 1)).inserts,
              (std::vector<std::string>{"fcntl", "255"}));
    ::close(reader1);
    ::close(reader2);
    EXPECT_TRUE(QvEnvironment::lockFile(writer, 1).isSuccess());
    ::close(writer);

    // A descriptor of -1 reaches fcntl and comes back as EBADF in the inserts.
    int closed = -1;
    EXPECT_EQ(failureOf(QvEnvironment::lockFile(closed, 1)).inserts,
              (std::vector<std::string>{"fcntl", std::to_string(EBADF)}));
}

} // namespace
} // namespace qv::test
