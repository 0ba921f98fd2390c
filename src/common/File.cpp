/*
 * Implements File's lazily opened descriptor plus temporary-file helpers. read, write and dup2
 * open the file on first use with O_RDWR | O_CREAT and mode 0600, and a second open rewinds
 * instead of reopening. edit runs sed with a script file into a ReplacementFile in the same
 * folder, which is renamed over the target only after sed succeeds. TmpFile and TempFile create
 * uniquely named files with mkostemp and remove them on destruction.
 */
#include "common/File.h"

#include "common/QvEnvironment.h"
#include "common/System.h"
#include "platform/io/FileIo.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

// How a File opens itself when first used.
constexpr int FILE_FLAGS = O_RDWR | O_CREAT;
constexpr int FILE_MODE = S_IRUSR | S_IWUSR;

constexpr const char *STREAM_EDITOR = "/usr/bin/sed";

// The folder for temporary files when the caller names none.
std::string temporaryFolder() {
    const char *folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, so the returned folder is never empty and
    // name.back() below is safe.
    return folder && *folder ? folder : "/tmp";
}

// Creates a new file folder/prefixXXXXXX (exclusive create, mode 0600, close-on-exec). The
// descriptor, with its path in path, or -1 with path empty.
int createUniqueFile(const char *folder, const char *prefix, std::string &path) {
    std::string name = folder && *folder ? folder : temporaryFolder();
    if (name.back() != DIR_DELIM_CH)
        name += DIR_DELIM_CH;
    name += prefix ? prefix : "";
    name += "XXXXXX";
    // mkostemp replaces the six X characters in place, so it needs the string's writable buffer;
    // it creates the file exclusively with mode 0600.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    path = fd >= 0 ? name : std::string();
    return fd;
}

// The folder of a path ("." for a bare name).
std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind(DIR_DELIM_CH);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string(DIR_DELIM_STR) : path.substr(0, slash);
}

// A new file beside a target that is removed unless it has been moved onto the target.
class ReplacementFile {
  public:
    explicit ReplacementFile(const std::string &folder)
        : fd_(createUniqueFile(folder.c_str(), ".qved", path_)) {}
    // Any file not yet moved onto its target is unlinked here, so every failed path in edit cleans
    // up.
    ~ReplacementFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    int descriptor() const { return fd_; }

    // Gives the file the target's permission bits, writes it to disk and moves it onto the
    // target; true when all of that succeeded.
    bool replace(const std::string &target) {
        struct stat st {};
        // The order matters: the target's mode is read first, and fsync runs before rename so the
        // target never names a file whose data is not yet on disk.
        if (::stat(target.c_str(), &st) != 0 || ::fchmod(fd_, st.st_mode & 07777) != 0 ||
            ::fsync(fd_) != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        // Clearing the path stops the destructor from unlinking what is now the target.
        path_.clear();
        // Syncing the folder makes the rename itself durable; a failure here is ignored and the
        // result is still true.
        const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }

  private:
    std::string path_;
    int fd_;
};

} // namespace

File::~File() { close(); }

int File::open(int flags, int mode) {
    // An already open file is rewound and reported as opened; flags and mode are ignored in that
    // case.
    if (descriptor_ >= 0)
        return seek0();
    descriptor_ = QvEnvironment::open(ptr(), flags, mode);
    return descriptor_ >= 0 ? 1 : 0;
}

int File::seek0() {
    if (descriptor_ >= 0)
        ::lseek(descriptor_, 0, SEEK_SET);
    return 1;
}

int File::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    return 1;
}

int File::write(const char *data, int length) {
    if (descriptor_ < 0 && !open(FILE_FLAGS, FILE_MODE))
        return 0;
    // Zero or negative lengths succeed without writing, but only after the file has been opened.
    if (length <= 0)
        return 1;
    const std::size_t wanted = static_cast<std::size_t>(length);
    return io::writeFully(descriptor_, data, wanted) == wanted ? 1 : 0;
}

int File::read(char *buffer, int length) {
    if (descriptor_ < 0 && !open(FILE_FLAGS, FILE_MODE))
        return 0;
    if (length <= 0)
        return 1;
    const std::size_t wanted = static_cast<std::size_t>(length);
    return io::readFully(descriptor_, buffer, wanted) == wanted ? 1 : 0;
}

int File::save(const char *data, int length) {
    if (!open(FILE_FLAGS, FILE_MODE))
        return 0;
    // Truncation follows open, which leaves the offset at 0 both for a new open and for a rewound
    // one, so the data starts the file.
    if (::ftruncate(descriptor_, 0) != 0)
        return 0;
    return write(data, length);
}

int File::save(const Str &text) { return save(text.ptr(), text.numBytes()); }

int File::restore(char *&data, int &length) {
    if (!open(FILE_FLAGS, FILE_MODE))
        return 0;
    // A size error becomes 0 through filesize, giving an empty, terminated buffer.
    length = static_cast<int>(filesize());
    // The extra byte holds the terminator; the caller owns data and releases it with delete[].
    data = new char[static_cast<std::size_t>(length) + 1];
    if (!read(data, length))
        return 0;
    data[length] = '\0';
    return 1;
}

long File::filesize() {
    long size = 0;
    StatusCode status = QvEnvironment::getFileSize(*this, size);
    if (status.checkAnyError(__FILE__, __LINE__))
        return 0;
    return size;
}

int File::dup2(int target) {
    if (descriptor_ < 0 && !open(FILE_FLAGS, FILE_MODE))
        return 0;
    if (descriptor_ == target)
        return 1;
    // dup3 fails when both descriptors are equal, hence the check above; afterwards the object
    // owns target and the old descriptor is closed.
    if (::dup3(descriptor_, target, O_CLOEXEC) < 0)
        return 0;
    ::close(descriptor_);
    descriptor_ = target;
    return 1;
}

int File::edit(const Str &script) {
    close();
    const std::string target(ptr(), static_cast<std::size_t>(numBytes()));
    const std::string folder = folderOf(target);

    // The script lives beside the target and is unlinked by TmpFile's destructor on every return.
    TmpFile scriptFile(folder.c_str(), ".qved");
    if (scriptFile.numBytes() == 0 || !scriptFile.save(script))
        return 0;
    scriptFile.close();

    ReplacementFile output(folder);
    if (output.descriptor() < 0)
        return 0;
    // "--" ends sed's options, so a target whose name starts with '-' is still read as a file.
    const std::vector<std::string> argv = {
        STREAM_EDITOR, "-f", std::string(scriptFile.ptr(), scriptFile.numBytes()), "--", target};
    // sed's output goes to the replacement file; a non-zero status leaves the target untouched,
    // and the replacement is removed.
    if (shell_command_argv(argv, Str(), output.descriptor()) != 0)
        return 0;
    return output.replace(target) ? 1 : 0;
}

TmpFile::TmpFile(const char *directory, const char *prefix) {
    std::string path;
    const int fd = createUniqueFile(directory, prefix, path);
    if (fd < 0)
        return;
    // The new path becomes this object's text, which ptr() and the destructor read back.
    loadBuffer(path.data(), static_cast<int>(path.size()));
    descriptor_ = fd;
    // created_ is set only after a successful create, so the destructor never unlinks a file this
    // object did not make.
    created_ = true;
}

TmpFile::~TmpFile() {
    close();
    if (created_)
        QvEnvironment::unlink(ptr());
}

TempFile::TempFile(const char *directory) {
    // The file is created only to reserve a unique name; it is closed at once so the fstream can
    // open the name later.
    const int fd = createUniqueFile(directory, "qvtmp", name_);
    if (fd >= 0)
        ::close(fd);
}

TempFile::~TempFile() {
    if (is_open())
        std::fstream::close();
    // A failed create leaves name_ empty, and nothing is deleted.
    if (!name_.empty())
        QvEnvironment::deleteFile(Str(name_.c_str()));
}

} // namespace qv
