#pragma once
// Named files for the programs that the server runs: File, TmpFile and TempFile.
//
// `File` is a path (the Str it is) and a descriptor that the file opens for itself on first
// use: read and write, created when missing with mode 0600, close-on-exec. Operations that
// answer int give 1 for success and 0 for failure.
//
// `TmpFile` is a File with a new, unique name in a folder the caller names (the process's
// temporary folder when it names none): the file is created at once, empty, mode 0600, by an
// exclusive create, so no other process can have made or guessed it. The destructor removes
// the file, and only when this object created it.
//
// `TempFile` is a file stream with such a file: the constructor creates the file and keeps
// its name; the user opens the stream on getName(); the destructor closes the stream and
// deletes the file it created.
//
// Ownership: each object owns its descriptor (File, TmpFile) and the file it created
// (TmpFile, TempFile); objects are not copied. Thread-safety: an object belongs to one thread
// at a time.

#include "common/Str.h"

#include <fstream>
#include <string>

namespace qv {

class File : public Str {
  public:
    File() = default;
    explicit File(const char *path) : Str(path) {}
    explicit File(const Str &path) : Str(path) {}
    ~File() override;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    using Str::operator=;

    // Opens the path with flags and mode (close-on-exec added) unless the file is open;
    // an open file is positioned at its start.
    int open(int flags, int mode);
    // Positions an open file at its start; always 1.
    int seek0();
    // Closes the file when it is open.
    int close();
    // Writes all length bytes at the current position (opening the file if needed).
    int write(const char *data, int length);
    // Reads exactly length bytes (opening the file if needed).
    int read(char *buffer, int length);
    // Replaces the file's content with the data: the file is emptied first.
    int save(const char *data, int length);
    int save(const Str &text);
    // Reads the whole file into data, a new buffer of length + 1 bytes owned by the caller
    // (also when the read fails); on success the byte after the data is 0.
    int restore(char *&data, int &length);
    // The size of the file named by the path; 0 when it cannot be read.
    long filesize();
    // Moves the descriptor to number target (close-on-exec) and closes the old one.
    int dup2(int target);
    // Applies a stream-editor script to the file in place. The editor runs as a program of
    // its own (no shell) and writes into a new file beside this one, which then replaces it
    // with the same permissions. 1 only when the editor succeeded and the replacement was
    // made; otherwise 0 and the file as it was.
    int edit(const Str &script);

    // The descriptor, -1 while the file is not open.
    int getDescriptor() const { return descriptor_; }

  protected:
    int descriptor_ = -1;
};

class TmpFile : public File {
  public:
    // A new file named directory/prefix followed by six random characters. When no file
    // can be made, the path is empty and nothing is ever opened or removed.
    TmpFile(const char *directory, const char *prefix);
    ~TmpFile() override;

  private:
    bool created_ = false;
};

class TempFile : public std::fstream {
  public:
    // A new file in directory (the process's temporary folder when null or empty).
    explicit TempFile(const char *directory = nullptr);
    ~TempFile() override;
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // The file's path; empty when no file could be made.
    const char *getName() const { return name_.c_str(); }

  private:
    std::string name_;
};

} // namespace qv
