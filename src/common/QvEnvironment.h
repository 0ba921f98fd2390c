#pragma once
// QvEnvironment: the class through which the system reaches the operating system: host, user
// and process services, files and directories, environment values and path lists, and the
// time formats of the environment. Nearly all operations are static; the class holds no
// per-object state. Failures of the operating system are returned as DPA_E_QVE_SYS_ERR with
// the catalogue message of the failure as its alternate message.

#include "common/StatusCode.h"
#include "common/Str.h"

namespace qv {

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



    // ---- Environment values and path lists -------------------------------------------------



    // ---- Time formats of the environment ----------------------------------------------------



  private:
};

} // namespace qv
