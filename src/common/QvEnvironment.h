#pragma once
// QvEnvironment: the class through which the system reaches the operating system: host, user
// and process services, files and directories, environment values and path lists, and the
// time formats of the environment. Nearly all operations are static; the class holds no
// per-object state. Failures of the operating system are returned as DPA_E_QVE_SYS_ERR with
// the catalogue message of the failure as its alternate message.

#include "common/MutualExclusion.h"
#include "common/StatusCode.h"
#include "common/Str.h"

#include <ctime>

namespace qv {

class Date;
class QvLocale;
class Time;

// Separators of paths and path lists, and the null device.
inline constexpr char DIR_DELIM_CH = '/';
inline constexpr char DIR_DELIM_STR[] = "/";
inline constexpr char PATH_DELIM_CH = ':';
inline constexpr char PATH_DELIM_STR[] = ":";
inline constexpr char DEV_NULL_STR[] = "/dev/null";

// The variable that holds the interval of the server's resource-use records, in seconds.
inline constexpr char QV_CHECK_RESOURCE_INTERVAL[] = "QV_CHECK_RESOURCE_INTERVAL";

// The formats of a date and of a time of day when a language has none of its own.
inline constexpr char DEFAULT_DATE_FORMAT[] = "%m/%d/%y";
inline constexpr char DEFAULT_TIME_FORMAT[] = "%H:%M:%S";

class QvEnvironment {
  public:
    explicit QvEnvironment(StatusCode &status);
    ~QvEnvironment() = default;

    // ---- Host, user and process services -------------------------------------------------
    // The first object made in the process initialises the time-zone data of the C library.
    // Host names come from the system (the variable QVHOST, when set, names the host instead);
    // the user is the effective user of the process. No operation here takes the environment
    // lock; every one may be called from any thread.

    // Where the configured thread limit is read: gives the text of the configuration's
    // "Thread Limit" value and true, or false when there is no such value.
    using ThreadLimitSource = bool (*)(Str &text);
    // Makes SOURCE the place the thread limit is read from (null: the configuration) and
    // returns the source it replaces. Until the configuration store exists, the configuration
    // has no value.
    static ThreadLimitSource setThreadLimitSource(ThreadLimitSource source);

    // The operating-system level: empty here.
    static Str getOsLevel();
    // Compares the operating-system level with LEVEL field by field ("." and new line separate
    // the fields): 1 above, 0 equal, -1 below; -2 when either has no fields (always here).
    static int compOsLevel(Str level);
    // The configured thread limit when it is from 25 to 2028, else 1000.
    static int getOsThreadLimit();
    // Rewrites COMMAND as its words, each in double quotes unless it was quoted already and
    // each followed by one blank.
    static void ReformatCommand(Str &command);

    // The official name of the local host (the host name as the resolver knows it). Failure:
    // DPA_E_QVE_SYS_ERR with message 158.
    static StatusCode getHostName(Str *name);
    // The host name as the system gives it. Failure as getHostName.
    static StatusCode getStandardHostName(Str &name);
    // The dotted IPv4 address of the local host; looked up once, then kept for the life of the
    // process. Failure as getHostName, ADDRESS unchanged.
    static StatusCode getHostIPAddr(Str &address);
    // The name of the effective user of the process. Failure as getHostName.
    static StatusCode getUserName(Str *name);
    // Not provided: each answers the server error (message 864) and leaves its arguments alone.
    static StatusCode getUserId(Str &user, int *id);
    static StatusCode getUserHomeDir(Str &user, Str *dir);
    static StatusCode getUserHomeDir(Str *dir);
    static StatusCode getUserGroupId(Str &user, int *group);
    static StatusCode getUserGroupName(Str &user, Str *group);

    int getProcessId() const;
    int getParentProcessId() const;
    // Suspends the calling thread for SECONDS * 1000 + MILLISECONDS milliseconds; success.
    static StatusCode threadSleep(unsigned int seconds, unsigned int milliseconds);
    // Each does nothing and answers success.
    static StatusCode setMaxCore();
    static StatusCode isLoggedOnDCE();

    // Sends one ICMP echo request to the dotted IPv4 ADDRESS and waits 1 second: non-zero when
    // an echo reply of this process came back from it; 0 when none came, for a text that is
    // not a dotted address (nothing is sent), and when no raw socket can be had (IcmpChannel.h).
    static int quickPing(const char *address);
    // The Internet checksum of LENGTH bytes at DATA; an odd last byte counts as the low byte of
    // a 16-bit word.
    static int genCksum(unsigned short *data, int length);
    // Error hook of quickPing: does nothing.
    static void pingError(const char *text, int *value);
    // 1 when ANSWER begins with one of the catalogue's yes words (messages 703 and 704), 0
    // otherwise, -1 for an empty answer.
    static int checkResponse(const Str &answer);

    // ---- Files and directories ------------------------------------------------------------
    // Status form: success, or DPA_E_QVE_SYS_ERR with the catalogue message of the failure
    // (and its inserts) at the tail of its alternate messages. Where the operations branch on
    // the kind of a failure, the system's error number is read as: 2 not found, 3 path not
    // found, 5 access denied, 21 device not ready, 32 in use elsewhere.

    // The environment lock. Serialises the calls into the C library that share process state
    // (environment variables, the current directory, the time-zone data) and the file calls
    // listed with each operation. Re-entrant; held only around single calls, never while
    // sleeping or waiting for a file lock.
    static MutualExclusion mutex;

    // Success when the name exists; otherwise DPA_E_QVE_SYS_ERR, carrying message 167 only
    // when withMessage is non-zero. The one-argument form carries the message.
    static StatusCode checkFileExist(const Str &name);
    static StatusCode checkFileExist(const Str &name, int withMessage);
    // The directory bit of the mode (0x4000) when the path is a directory, else 0.
    static int checkDirectory(const Str &path);
    // The size in bytes; 0 (and success) when the file does not exist.
    static StatusCode getFileSize(const Str &name, long &size);
    // Access tests for reading, writing and executing (messages 575, 576, 577).
    static StatusCode checkFileRead(const Str &name);
    static StatusCode checkFileWrite(const Str &name);
    static StatusCode checkFileExec(const Str &name);

    // Creates the file empty, or empties it (message errnoMessageNumber(errno)).
    static StatusCode createFile(const Str &name);
    // Copies from over to, then gives the target mode 0600 (message 631 naming the failed
    // call; the mode is set even after a failed copy and its failure wins).
    static StatusCode copyFile(const Str &from, const Str &to);
    // Hard links are not made: always message 170 ("linkFile", 999); callers copy instead.
    static StatusCode linkFile(const Str &from, const Str &to);
    // Renames; a failure logs message 58 and returns message 631 ("rename", errno).
    static StatusCode renameFileOrDir(const Str &from, const Str &to);
    // Deletes a file; message 573 when it cannot. A missing file or folder is not logged; a
    // file in use is tried twice more, 500 ms apart; any other refusal is logged with the
    // system's reason (message 632).
    static StatusCode deleteFile(const Str &name);
    // Adds read permission for others to the file's mode (message 170 naming the call).
    static StatusCode setFileUniversalRead(const Str &name);

    // DPA_E_ISO_SEL_OBJ_ALR_EXI when the name exists; otherwise makes the directory with the
    // permission bits of mode (message 401 on failure).
    static StatusCode createDirectory(const Str &name, int mode);
    // Removes the directory with everything in it, in process; symbolic links inside are
    // removed, never followed. Message 574 on failure.
    static StatusCode deleteDirectoryAndFiles(const Str &dir);
    static StatusCode getCurrentDir(Str *dir);
    // Message 572 on failure.
    static StatusCode setCurrentDir(const Str &dir);

    // The names in dir that match pattern ('*' stands for any run of characters; a pattern
    // without '*' names one entry, which must exist), files and directories alike, "." and
    // ".." left out. names is a new array of count strings (delete[] by the caller), or null
    // with count 0 when nothing matches.
    static void getFileList(const Str &dir, const Str &pattern, Str *&names, int &count);
    // Deletes dir followed directly by each name that matches (dir ends with DIR_DELIM_STR).
    // The result is that of the last deletion, logged when it is an error.
    static StatusCode deleteWildCardedFiles(const Str &dir, const Str &pattern);
    // Deletes the work files that jobs leave in a server directory; always success.
    static StatusCode deleteOldJobFiles(const Str &dir);

    // path = file when it is absolute, else dir, DIR_DELIM_STR (unless dir ends with it) and
    // file; then 0 when path can be read, 1 when not.
    static int expandFileName(const Str &dir, const Str &file, Str &path);

    // Locks one byte at offset 0 of the open file fd: exclusive, or shared when fd is open
    // for reading only. The lock belongs to the open file description, so two descriptors
    // opened apart exclude each other also within one process, and closing another
    // descriptor of the same file does not drop it. tries 0 waits for the lock (message 631
    // with the error number on failure); tries n makes n attempts one second apart (message
    // 631 with 255 when all are refused).
    static StatusCode lockFile(int &fd, const unsigned int &tries);
    static StatusCode unlockFile(int &fd);

    // Thin wrappers of the C library's descriptor calls under the environment lock. Every
    // descriptor is opened close-on-exec. A failure is logged (message
    // errnoMessageNumber(errno)) and returned as the call's own result, with errno kept.
    // open takes the permission mode from its third argument when flags hold O_CREAT.
    static int open(const char *path, int flags, ...);
    // A missing file is not logged.
    static int unlink(const char *path);
    static int pipe(int fds[2]);
    // 0 at once for count 0.
    static int read(int fd, void *buffer, unsigned int count);
    // Symbolic links are not made: always -1.
    static int symlink(const char *from, const char *to);
    // The catalogue message of a C library error number: 0 for 0, 188 for ENOENT, 83 else.
    static unsigned int errnoMessageNumber(unsigned int err);

    // ---- Environment values and path lists -------------------------------------------------
    // Variables are read and set under the environment lock. A list is a new array of count
    // strings (delete[] by the caller), or null with count 0 when it has no entries.

    // The value of a variable. Inside the server (p_servenv set, ConfiguredDirectories.h)
    // "QVBASE", "QVNAMESP", "KLYBASE", "QVFONTLIB" and "QVRESLIB" (exact case) come from its
    // configuration. An unset variable gives message 159 and leaves value alone.
    static StatusCode getEnvValue(const Str &name, Str *value);
    // Sets a variable for this process and the programs it starts. A name the C library
    // refuses (empty, or holding '=') gives message 159; no memory DPA_S_QVE_OUT_OF_MEMORY.
    static StatusCode setEnvValue(const Str &name, const Str &value);
    // "QVPRINTER".
    static StatusCode getDefaultPrinter(Str *printer);
    // "QVPRINTERGROUP" split at ':' and blanks.
    static StatusCode getDefaultPrinterList(Str **list, int *count);
    // "QVPATH" and "QV_OIDS_PATH" as path lists split at ':' and blanks.
    static StatusCode getDefaultPathList(Str **list, int *count);
    static StatusCode getOidsPathList(Str **list, int *count);
    // The variable name split at the delimiter characters; entries of two or more characters
    // lose a trailing '/'. An unset variable gives message 159 and no list.
    static StatusCode getPathList(const char *name, const char *delimiters, Str **list, int *count);

    // ---- Time formats of the environment ----------------------------------------------------
    // Time values are seconds since 1970-01-01 UTC, 64 bits wide. Failures of the C library's
    // time functions give DPA_E_QVE_SYS_ERR with message 578 naming the function.

    // One row of the table of date and time formats by locale name.
    struct DateTimeFormats {
        const char *name;
        const char *dateFormat;
        const char *timeFormat;
    };
    // The formats of 15 locale names, ended by a row without a name. Every row holds the
    // defaults until initTimeAndDateFormats fills it. Read and written under the
    // environment lock.
    static DateTimeFormats date_time_locale_map[16];

    // Fills date_time_locale_map with the formats of each row's language and initialises
    // the time-zone data. locale is the process's own locale; the process locale is not
    // changed.
    static void initTimeAndDateFormats(const QvLocale &locale);
    static void initTimeAndDateFormats(const Str &localeName);

    // The current local time of day, as numbers and as "HH:MM:SS".
    static StatusCode getTime(int *hour, int *minute, int *second);
    static StatusCode getTime(Str *text);
    // The current time value, and its ctime text ("Thu Feb  1 03:04:05 2001\n").
    static StatusCode getTimeOfDay(long *value);
    static StatusCode getTimeOfDay(Str *text);
    // The current time as generalized time ("YYYYMMDDHHMMSS.0Z", UTC).
    static StatusCode getUTC(Str *text);
    // The generalized time (taken as UTC) as local time in asctime form; always success.
    static StatusCode getLocalAscTime(const Str &generalizedTime, Str &out);
    // The time value in ctime form; always success.
    static StatusCode getLocalAscTime(long value, Str &out);
    // The current local date: month 1 to 12, day 1 to 31, years since 1900.
    static StatusCode getDate(int *month, int *day, int *year);
    // The current local date in the date format of the user's language.
    static StatusCode getDate(Str *text);
    // A new Time of the current local time of day and a new Date of the current local date,
    // owned by the caller; null when the time cannot be read.
    static StatusCode getTimeObject(Time *&time);
    static StatusCode getDateObject(Date *&date);
    // The local time that text holds in format, one of the seven formats of qvStrptime
    // (QvStrptime.h). Another format gives message 579 naming the text.
    static StatusCode getTimeFromStr(const Str &text, const char *format, long *value);

    // The time formatted with a strftime format, as local time, or as UTC when shift is not
    // 0. An empty result is a failure.
    static StatusCode getStrFromTime(long value, const char *format, Str &out, int shift);
    // The time as a date text and a time text in the formats that date_time_locale_map gives
    // for the locale name (its code set dropped; exact comparison), the defaults for a name it
    // does not hold. Local time, or UTC when shift is not 0. When only the time fails, the
    // date is already stored.
    static StatusCode getStrsFromTime(const long &value, const QvLocale &locale, Str &date,
                                      Str &time, int shift);
    static StatusCode getStrsFromTime(const long &value, const Str &localeName, Str &date,
                                      Str &time, int shift);

    // The time value as generalized time.
    static StatusCode getGeneralizedTime(long value, Str &out);
    // The value of a generalized time: its first 14 characters are year, month, day, hour,
    // minute and second; a 'Z' anywhere makes them UTC, else local time. A text that does not
    // hold those fields gives message 578 naming "strptime()".
    static StatusCode getGeneralizedTime(const Str &text, long &value);

    // The date and time formats of a locale's language (null: the user's language,
    // PROCESS_DEFAULT_LOCALE; a locale of no language: US English), or of a language_TERRITORY
    // name (a code set after '.' is ignored; an empty name is the user's language, from
    // LC_ALL, LC_MESSAGES or LANG). Dates come out as "%m/%d/%y", "%d/%m/%y" or "%d.%m.%y",
    // times as "%H:%M:%S" or "%H.%M.%S", by the order and separators of the language's own
    // short formats; other shapes give the defaults. The texts are constants.
    static const char *getDateFormat(const QvLocale *locale);
    static const char *getTimeFormat(const QvLocale *locale);
    static const char *getDateFormat(const Str &localeName);
    static const char *getTimeFormat(const Str &localeName);
    // "%m/%d/%Y %H:%M:%S" for every locale.
    static const char *getDateTimeFormat();

    // Shift a time value in place by the local zone's offset (unused by the server; kept for
    // callers of the old interface).
    static StatusCode toUTC(long &value);
    static StatusCode toLocal(long &value);

  private:
};

// Files and directories: appends name to a list under construction (an array of capacity
// strings made with new[]) and grows the array by 50 strings as soon as it is full.
void storeFileName(Str *&names, const Str &name, int &count, int &capacity);

// Environment values: the tokenizer of lists. Skips delimiters, sets start and length to the
// next token and returns the position after it (after its one ending delimiter, or the end of
// text); null when no token is left (length 0). The text is not changed.
const char *GetToken(const char *text, const char *delimiters, const char **start, int *length);

// Time formats: the six fields of a generalized time text, taken as UTC, as local broken-down
// time. The text must hold at least 14 characters.
void qvenv_getTimeStruct(const char *text, std::tm &out);
// The decimal value of length (at most 11) characters of text from offset on; leading blanks
// and a sign are allowed, reading stops at the first other character, nothing gives 0.
int qvenv_chrarrtoi(const char *text, int offset, int length);

} // namespace qv
