// QvEnvironment: files and directories.

#include "common/QvEnvironment.h"

#include "common/QvLog.h"
#include "common/SystemError.h"
#include "common/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

namespace fs = std::filesystem;

// Every traced operation in this file records under this component at trace level 4.
constexpr const char *TAG = "PDBX";

// Catalogue numbers carried by systemError and logError; each call supplies that message's
// inserts, such as the path, or the failed call's name and error number.
constexpr unsigned long MSG_RENAME_FAILED = 58;
constexpr unsigned long MSG_SYSTEM_ERROR = 83;
constexpr unsigned long MSG_NOT_FOUND = 167;
constexpr unsigned long MSG_SHELL_FAILED = 170;
constexpr unsigned long MSG_CANNOT_OPEN = 188;
constexpr unsigned long MSG_CANNOT_CREATE_DIR = 401;
constexpr unsigned long MSG_CANNOT_CHDIR = 572;
constexpr unsigned long MSG_CANNOT_DELETE = 573;
constexpr unsigned long MSG_CANNOT_DELETE_DIR = 574;
constexpr unsigned long MSG_CANNOT_READ = 575;
constexpr unsigned long MSG_CANNOT_WRITE = 576;
constexpr unsigned long MSG_CANNOT_EXECUTE = 577;
constexpr unsigned long MSG_SYSTEM_FUNCTION = 631;
constexpr unsigned long MSG_SYSTEM_FUNCTION_TEXT = 632;

// The kinds of file failure that the operations branch on, numbered as the system's callers
// know them.
constexpr int FILE_NOT_FOUND = 2;
constexpr int PATH_NOT_FOUND = 3;
constexpr int ACCESS_DENIED = 5;
constexpr int NOT_READY = 21;
constexpr int IN_USE = 32;

// Attempts after the first when a file to delete is in use, and the pause before each.
constexpr int IN_USE_RETRIES = 2;
// deleteFile sleeps this long before each of its two retries of a busy file, so a file that stays
// busy holds the caller for about one second before the failure is logged.
constexpr unsigned int IN_USE_PAUSE_MS = 500;
// lockFile also sleeps after a refused last attempt, so tries 3 means three attempts and about
// three seconds of sleeping before the refusal is returned.
constexpr unsigned int LOCK_RETRY_SECONDS = 1;
// The error number that a lock refused on every attempt reports.
constexpr int LOCK_REFUSED = 255;

// Both the first array of getFileList and each growth in storeFileName add this many strings.
constexpr int FILE_LIST_STEP = 50;

// The kind of failure of a C library error number; other numbers are kept as they are.
int fileFailureKind(int err) {
    // Several error numbers fold into one kind so that deleteFile can branch with a few
    // comparisons; for example ENOTDIR, ENAMETOOLONG and ELOOP all become 3.
    switch (err) {
    case ENOENT:
        return FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ACCESS_DENIED;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return NOT_READY;
    case EBUSY:
    case ETXTBSY:
        return IN_USE;
    default:
        return err;
    }
}

// Takes exactly numBytes bytes from ptr, so the copy does not rely on a terminating null; it
// serves as a message insert and as a filesystem path.
std::string text(const Str &s) { return std::string(s.ptr(), s.numBytes()); }

// Logs message NUMBER with INSERTS at error severity.
void logError(unsigned long number, std::vector<std::string> inserts) {
    // Only logs; each caller still builds and returns its own status.
    log(Message(number, std::move(inserts)), SC_NULL_NC, LOG_SEV_ERROR);
}

// unlink under the environment lock; 0 or the error number.
int unlinkLocked(const char *path) {
    // Returning the error number, not -1, lets callers keep it across later calls, such as
    // deleteFile's sleeps and logging, that may change errno.
    ScopedMutex hold(QvEnvironment::mutex);
    return ::unlink(path) == 0 ? 0 : errno;
}

// Shared by checkFileRead, checkFileWrite and checkFileExec; access tests with the real user and
// group IDs, and a refusal carries only MESSAGE and the name, not the reason.
StatusCode accessCheck(const Str &name, int mode, unsigned long message) {
    int rc;
    {
        ScopedMutex hold(QvEnvironment::mutex);
        rc = ::access(name.ptr(), mode);
    }
    return rc == 0 ? StatusCode() : systemError(message, {text(name)});
}

// Only '*' makes getFileList scan the directory; any other pattern is checked as one literal name.
bool hasWildcard(const Str &pattern) { return std::strchr(pattern.ptr(), '*') != nullptr; }

} // namespace

// constinit makes the lock ready before any dynamic initialisation, so static initialisers of
// other files may take it.
constinit MutualExclusion QvEnvironment::mutex;

StatusCode QvEnvironment::checkFileExist(const Str &name) { return checkFileExist(name, 1); }

StatusCode QvEnvironment::checkFileExist(const Str &name, int withMessage) {
    // Unlike most calls here, this test is made without the environment lock.
    if (::access(name.ptr(), F_OK) == 0)
        return {};
    // The quiet form serves createDirectory and getFileList, where absence is an expected answer
    // rather than an error to report.
    if (!withMessage)
        return DPA_E_QVE_SYS_ERR;
    return systemError(MSG_NOT_FOUND, {text(name)});
}

int QvEnvironment::checkDirectory(const Str &path) {
    // stat follows symbolic links, so a link to a directory counts as one; any stat failure, a
    // missing path included, answers 0.
    struct stat st {};
    if (::stat(path.ptr(), &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) ? S_IFDIR : 0;
}

StatusCode QvEnvironment::getFileSize(const Str &name, long &size) {
    ScopedMutex hold(mutex);
    // size is cleared before the stat so that a missing or unreadable file reports 0 with success
    // rather than the caller's old value.
    size = 0;
    struct stat st {};
    if (::stat(name.ptr(), &st) == 0)
        size = static_cast<long>(st.st_size);
    return {};
}

StatusCode QvEnvironment::checkFileRead(const Str &name) {
    return accessCheck(name, R_OK, MSG_CANNOT_READ);
}

StatusCode QvEnvironment::checkFileWrite(const Str &name) {
    return accessCheck(name, W_OK, MSG_CANNOT_WRITE);
}

StatusCode QvEnvironment::checkFileExec(const Str &name) {
    return accessCheck(name, X_OK, MSG_CANNOT_EXECUTE);
}

StatusCode QvEnvironment::createFile(const Str &name) {
    Trace trc(TAG, "QvEnvironment::createFile", 4);
    // O_TRUNC empties an existing file and the umask narrows 0666; the descriptor is closed at
    // once because only the file's existence and emptiness are wanted.
    const int fd = ::open(name.ptr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return systemError(errnoMessageNumber(errno), {text(name)});
    ::close(fd);
    return {};
}

StatusCode QvEnvironment::copyFile(const Str &from, const Str &to) {
    Trace trc(TAG, "QvEnvironment::copyFile", 4);
    StatusCode result;
    std::error_code ec;
    // Without overwrite_existing the copy would fail whenever TO exists; the error_code overload
    // reports failures in ec instead of throwing.
    fs::copy_file(text(from), text(to), fs::copy_options::overwrite_existing, ec);
    if (ec)
        result = systemError(MSG_SYSTEM_FUNCTION, {"copy_file", std::to_string(ec.value())});
    // The copy keeps the source's permissions; the server's copies are its own.
    if (::chmod(to.ptr(), S_IRUSR | S_IWUSR) != 0)
        result = systemError(MSG_SYSTEM_FUNCTION, {"chmod", std::to_string(errno)});
    // When both the copy and the chmod fail, the chmod's status has replaced the copy's, so the
    // result names "chmod".
    return result;
}

StatusCode QvEnvironment::linkFile(const Str & /*from*/, const Str & /*to*/) {
    // The inserts keep the shape of a failed call's name and error number, with 999 as the number,
    // since no system call is made.
    return systemError(MSG_SHELL_FAILED, {"linkFile", "999"});
}

StatusCode QvEnvironment::renameFileOrDir(const Str &from, const Str &to) {
    Trace trc(TAG, "QvEnvironment::renameFileOrDir", 4);
    if (::rename(from.ptr(), to.ptr()) == 0)
        return {};
    // errno is saved before logging because logError may change it.
    const int err = errno;
    logError(MSG_RENAME_FAILED, {text(from), text(to)});
    return systemError(MSG_SYSTEM_FUNCTION, {"rename", std::to_string(err)});
}

// A file's own permissions do not keep it from being deleted here (the folder's do), so a
// refusal is not repaired by changing the file's mode.
StatusCode QvEnvironment::deleteFile(const Str &name) {
    Trace trc(TAG, "QvEnvironment::deleteFile", 4);
    // err keeps the error number through the logging and sleeping below.
    int err = unlinkLocked(name.ptr());
    if (err == 0)
        return {};
    const int kind = fileFailureKind(err);
    // These kinds return without logging; the status still says the file was not deleted.
    if (kind == FILE_NOT_FOUND || kind == PATH_NOT_FOUND || kind == NOT_READY)
        return systemError(MSG_CANNOT_DELETE, {text(name)});
    // Only a busy file is retried, three unlink attempts in all; access denied and other kinds go
    // straight to the log.
    if (kind == IN_USE) {
        for (int attempt = 0; attempt < IN_USE_RETRIES; ++attempt) {
            threadSleep(0, IN_USE_PAUSE_MS);
            err = unlinkLocked(name.ptr());
            if (err == 0)
                return {};
        }
    }
    // err is the last attempt's error number, so a file still busy after the retries is logged as
    // busy.
    logError(MSG_SYSTEM_FUNCTION_TEXT, {"unlink", std::to_string(err), errnoText(err)});
    return systemError(MSG_CANNOT_DELETE, {text(name)});
}

StatusCode QvEnvironment::setFileUniversalRead(const Str &name) {
    struct stat st {};
    // The insert carries the call's return value (-1 on failure), not errno.
    if (int rc = ::stat(name.ptr(), &st); rc != 0)
        return systemError(MSG_SHELL_FAILED, {"stat()", std::to_string(rc)});
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
    // st_mode; e.g. mode 0100640 becomes 0644.
    if (int rc = ::chmod(name.ptr(), (st.st_mode & 07777) | S_IROTH); rc != 0)
        return systemError(MSG_SHELL_FAILED, {"chmod()", std::to_string(rc)});
    return {};
}

StatusCode QvEnvironment::createDirectory(const Str &name, int mode) {
    Trace trc(TAG, "QvEnvironment::createDirectory", 4);
    // Any existing entry, file or directory, answers "already exists"; the quiet form keeps the
    // expected absence from being reported.
    if (checkFileExist(name, 0).isSuccess())
        return DPA_E_ISO_SEL_OBJ_ALR_EXI;
    int rc;
    {
        ScopedMutex hold(mutex);
        // mkdir applies the umask to MODE, so the directory may get fewer bits than asked for.
        rc = ::mkdir(name.ptr(), static_cast<mode_t>(mode));
    }
    return rc == 0 ? StatusCode() : systemError(MSG_CANNOT_CREATE_DIR, {text(name)});
}

StatusCode QvEnvironment::deleteDirectoryAndFiles(const Str &dir) {
    Trace trc(TAG, "QvEnvironment::deleteDirectoryAndFiles", 4);
    const fs::path path(text(dir));
    std::error_code ec;
    // Only a real directory is removed; a symbolic link to one is not a directory here.
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return systemError(MSG_CANNOT_DELETE_DIR, {text(dir)});
    // Failures come back in ec rather than as exceptions; entries removed before a failure stay
    // removed.
    fs::remove_all(path, ec);
    if (ec) {
        // The library's reason goes only to the trace; the status carries just the directory name.
        trc.writeRecord("remove_all failed: %s", ec.message().c_str());
        return systemError(MSG_CANNOT_DELETE_DIR, {text(dir)});
    }
    return {};
}

StatusCode QvEnvironment::getCurrentDir(Str *dir) {
    // The current directory is process-wide state that setCurrentDir changes under the same lock.
    ScopedMutex hold(mutex);
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (ec)
        return systemError(MSG_SYSTEM_FUNCTION, {"getcwd", std::to_string(ec.value())});
    // A null dir only tests that the current directory can be read.
    if (dir)
        *dir = current.c_str();
    return {};
}

StatusCode QvEnvironment::setCurrentDir(const Str &dir) {
    int rc;
    {
        ScopedMutex hold(mutex);
        rc = ::chdir(dir.ptr());
    }
    return rc == 0 ? StatusCode() : systemError(MSG_CANNOT_CHDIR, {text(dir)});
}

void storeFileName(Str *&names, const Str &name, int &count, int &capacity) {
    // A call on a full array stores nothing; the growth below leaves a free slot after every
    // store, so an array started with room is never full here.
    if (count >= capacity)
        return;
    names[count++] = name;
    // The array grows as soon as its last slot is filled, not when the next name arrives; e.g. the
    // 50th name of a 50-slot array brings a copy into 100 slots.
    if (count < capacity)
        return;
    Str *larger = new Str[capacity + FILE_LIST_STEP];
    for (int i = 0; i < capacity; ++i)
        larger[i] = names[i];
    delete[] names;
    names = larger;
    capacity += FILE_LIST_STEP;
}

void QvEnvironment::getFileList(const Str &dir, const Str &pattern, Str *&names, int &count) {
    Trace trc(TAG, "QvEnvironment::getFileList", 4);
    // Cleared first so that every early return leaves an empty list.
    names = nullptr;
    count = 0;
    if (!hasWildcard(pattern)) {
        // The name is returned as given, in an array of FILE_LIST_STEP strings, when it exists as
        // a file or a directory.
        if (checkFileExist(dir + DIR_DELIM_STR + pattern, 0).isSuccess()) {
            names = new Str[FILE_LIST_STEP];
            names[0] = pattern;
            count = 1;
        }
        return;
    }
    // Names in a stable order (byte order), whatever order the file system keeps.
    std::vector<std::string> found;
    std::error_code ec;
    // A directory that cannot be opened, or an error while iterating, ends the scan with what was
    // found so far and reports nothing; the iterator never yields "." or "..".
    for (fs::directory_iterator it(text(dir), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (Str(entry.c_str()).isMatch(pattern))
            found.push_back(entry);
    }
    if (found.empty())
        return;
    // Sorting before storing gives callers the same order whatever the file system keeps.
    std::sort(found.begin(), found.end());
    int capacity = FILE_LIST_STEP;
    names = new Str[capacity];
    for (const std::string &entry : found)
        storeFileName(names, Str(entry.c_str()), count, capacity);
}

StatusCode QvEnvironment::deleteWildCardedFiles(const Str &dir, const Str &pattern) {
    Str *names = nullptr;
    int count = 0;
    getFileList(dir, pattern, names, count);
    StatusCode result;
    for (int i = 0; i < count; ++i) {
        // Each deletion's status replaces the previous one, so only the last name's result is
        // returned and checked.
        result.clear();
        result = deleteFile(dir + names[i]);
    }
    // names is null or from new[] in getFileList; delete[] on null does nothing.
    delete[] names;
    result.checkAnyError(__FILE__, __LINE__);
    return result;
}

StatusCode QvEnvironment::deleteOldJobFiles(const Str &dir) {
    Trace trc(TAG, "QvEnvironment::deleteOldJobFiles", 4);
    const Str base = dir + DIR_DELIM_STR;
    const Str pdb = base + "pdb" + DIR_DELIM_STR;
    struct Sweep {
        Str folder;
        const char *pattern;
    };
    // A folder that does not exist yields no names, so its sweep deletes nothing.
    const Sweep sweeps[] = {
        {base, "*.js"},
        {base, "*.list"},
        {base, "ekub*"},
        {base, "klyin*"},
        {base, "stat*"},
        {base, "*.afpsplit"},
        {base, "*.mmconfig"},
        {pdb + "suv_job" + DIR_DELIM_STR, "*"},
        {pdb + "proxy_document" + DIR_DELIM_STR, "*"},
        {pdb, "qvpr*"},
        {pdb, "rip*"},
    };
    // Each sweep's status is dropped; failures of deleteFile were already logged, except for
    // missing files.
    for (const Sweep &sweep : sweeps)
        deleteWildCardedFiles(sweep.folder, sweep.pattern);
    return {};
}

int QvEnvironment::expandFileName(const Str &dir, const Str &file, Str &path) {
    // A leading '/' marks an absolute path and DIR is ignored; e.g. dir "/a" or "/a/" with file
    // "b" gives "/a/b", and an empty dir gives "/b".
    if (file.numBytes() > 0 && file.ptr()[0] == DIR_DELIM_CH) {
        path = file;
    } else {
        Str joined = dir;
        if (joined.numBytes() == 0 || joined.ptr()[joined.numBytes() - 1] != DIR_DELIM_CH)
            joined += DIR_DELIM_STR;
        joined += file;
        path = joined;
    }
    // checkFileRead's status is reduced to 0 or 1, so its message does not reach the caller.
    return checkFileRead(path).isSuccess() ? 0 : 1;
}

StatusCode QvEnvironment::lockFile(int &fd, const unsigned int &tries) {
    Trace trc(TAG, "QvEnvironment::lockFile", 4);
    // The open file's access mode decides the lock type, so it is read first.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return systemError(MSG_SYSTEM_FUNCTION, {"fcntl", std::to_string(errno)});
    struct flock lock {};
    // A descriptor open for reading only cannot hold an exclusive lock: readers share.
    lock.l_type = (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Only byte 0 is locked, so every cooperating process must lock offset 0; this works on an
    // empty file too, since a lock may lie past end of file.
    lock.l_len = 1;
    if (tries == 0) {
        int rc;
        do {
            // The call blocks until the lock is granted; a signal restarts the wait rather than
            // failing it.
            rc = ::fcntl(fd, F_OFD_SETLKW, &lock);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0)
            return systemError(MSG_SYSTEM_FUNCTION, {"fcntl", std::to_string(errno)});
        return {};
    }
    for (unsigned int attempt = 0; attempt < tries; ++attempt) {
        // EAGAIN or EACCES means another holder; EINTR is treated the same and the attempt is
        // repeated.
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return {};
        // Any other error, such as a bad descriptor, ends at once with its own errno.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return systemError(MSG_SYSTEM_FUNCTION, {"fcntl", std::to_string(errno)});
        threadSleep(LOCK_RETRY_SECONDS, 0);
    }
    // 255 marks every attempt refused, set apart from the errno of a call that failed outright.
    return systemError(MSG_SYSTEM_FUNCTION, {"fcntl", std::to_string(LOCK_REFUSED)});
}

StatusCode QvEnvironment::unlockFile(int &fd) {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    // The same OFD command releases only this open file description's lock; unlocking a range that
    // is not held also succeeds.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        return systemError(MSG_SYSTEM_FUNCTION, {"fcntl", std::to_string(errno)});
    return {};
}

int QvEnvironment::open(const char *path, int flags, ...) {
    mode_t mode = 0;
    // O_TMPFILE shares its bits with O_DIRECTORY: only all of them asks for a mode.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        // A mode_t passed through '...' is promoted to int, so it is read back as int.
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    int fd;
    int err;
    {
        ScopedMutex hold(mutex);
        // O_CLOEXEC is added to whatever the caller asked, so descriptors do not pass into
        // programs the process starts.
        fd = ::open(path, flags | O_CLOEXEC, mode);
        // errno is copied at once and restored after logging, so the caller sees the open's own
        // error.
        err = errno;
    }
    if (fd < 0) {
        logError(errnoMessageNumber(static_cast<unsigned>(err)), {path ? path : ""});
        errno = err;
    }
    return fd;
}

int QvEnvironment::unlink(const char *path) {
    const int err = unlinkLocked(path);
    if (err == 0)
        return 0;
    // ENOENT is an expected answer for a file already gone, so it returns without logging.
    if (err != ENOENT)
        logError(errnoMessageNumber(static_cast<unsigned>(err)), {path ? path : ""});
    errno = err;
    return -1;
}

int QvEnvironment::pipe(int fds[2]) {
    int rc;
    int err;
    {
        ScopedMutex hold(mutex);
        // pipe2 sets close-on-exec on both ends as it creates them, leaving no moment when another
        // thread's fork and exec could inherit them.
        rc = ::pipe2(fds, O_CLOEXEC);
        err = errno;
    }
    if (rc != 0) {
        logError(errnoMessageNumber(static_cast<unsigned>(err)), {});
        errno = err;
    }
    return rc;
}

// A read may wait as long as its peer likes (a pipe, a terminal), so it is made without the
// environment lock: holding it would stop every other user of the lock meanwhile.
int QvEnvironment::read(int fd, void *buffer, unsigned int count) {
    if (count == 0)
        return 0;
    ssize_t got;
    do {
        // EINTR restarts the read; a short count is returned as it is, so a caller that needs a
        // full buffer must loop.
        got = ::read(fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int err = errno;
        logError(errnoMessageNumber(static_cast<unsigned>(err)), {});
        errno = err;
    }
    // 0 is end of file; -1 is an error with errno kept.
    return static_cast<int>(got);
}

int QvEnvironment::symlink(const char * /*from*/, const char * /*to*/) { return -1; }

unsigned int QvEnvironment::errnoMessageNumber(unsigned int err) {
    // 0 maps to no message; e.g. ENOENT gives 188 and EACCES gives 83.
    if (err == 0)
        return 0;
    return err == ENOENT ? MSG_CANNOT_OPEN : MSG_SYSTEM_ERROR;
}

} // namespace qv
