// QvEnvironment: the host, user and process services, and the class's constructor.

#include "common/QvEnvironment.h"

#include "common/IcmpChannel.h"
#include "common/LeadingDecimal.h"
#include "common/Message.h"
#include "common/MutualExclusion.h"
#include "common/QvLog.h"
#include "common/SimpleList.h"
#include "common/SymbolRun.h"
#include "common/Trace.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

namespace {

// Answers host, user and process questions for QvEnvironment from the C library: the host name
// (QVHOST first, else the system's), its canonical name and first IPv4 address through the
// resolver, the effective user's name, process ids, sleeps, and comparisons of operating-system
// levels and thread limits. quickPing sends one ICMP echo request built with genCksum and scans
// the replies with isEchoReplyFrom, matching them by an identifier taken from the process id. The
// IPv4 address is looked up once and then cached under ipAddrLock. The thread-limit source can be
// swapped at any time through an atomic pointer. Failed host and user lookups all return the same
// no-user-data status.
constexpr const char *TAG = "PDBX";

constexpr unsigned long MSG_NO_USER_DATA = 158;

constexpr int DEFAULT_THREAD_LIMIT = 1000;
// A configured limit is accepted only within MIN_THREAD_LIMIT..MAX_THREAD_LIMIT inclusive;
// anything outside that, or no value at all, gives DEFAULT_THREAD_LIMIT.
constexpr int MIN_THREAD_LIMIT = 25;
constexpr int MAX_THREAD_LIMIT = 2028;
// The configured value is read as at most this many characters.
constexpr std::size_t THREAD_LIMIT_TEXT_MAX = 299;

constexpr std::size_t HOST_NAME_MAX_BYTES = 256;

// The request is 64 bytes: the 8-byte ICMP header, 8 bytes left zero, then 48 pattern bytes
// starting at offset 16.
constexpr int ECHO_REQUEST_SIZE = 64;
constexpr int ECHO_DATA_OFFSET = 16;
constexpr int ICMP_ECHO_REPLY = 0;
constexpr int ICMP_ECHO_REQUEST = 8;
constexpr int ICMP_HEADER_SIZE = 8;
constexpr int IP_HEADER_MIN_SIZE = 20;
constexpr int REPLY_BUFFER_SIZE = 4096;
constexpr int PING_WAIT_MILLISECONDS = 1000;
// At most this many waiting datagrams are looked at for the reply.
constexpr int MAX_DATAGRAMS_READ = 64;

// The default source reports that nothing is configured, so getOsThreadLimit returns the default.
bool noConfiguredThreadLimit(Str &) { return false; }

// Swapped atomically by setThreadLimitSource, so a concurrent getOsThreadLimit calls either the
// old source or the new one.
constinit std::atomic<QvEnvironment::ThreadLimitSource> threadLimitSource{&noConfiguredThreadLimit};

// The identifier of this process's echo requests.
const std::uint16_t ident = static_cast<std::uint16_t>(::getpid() & 0xFFFF);

// The local host's dotted address, once known.
MutualExclusion ipAddrLock;
std::string ip_addr; // guarded by ipAddrLock

// The status that every host and user lookup here returns on failure: a system error that carries
// the no-user-data message as its alternate text.
StatusCode noUserData() {
    StatusCode code(DPA_E_QVE_SYS_ERR);
    code.setAlternateMsg(Message(MSG_NO_USER_DATA), 1);
    return code;
}

// The host name: QVHOST when it is set and not empty, else the system's.
bool standardHostName(std::string &name) {
    const char *configured = std::getenv("QVHOST");
    if (configured != nullptr && *configured != '\0') {
        name = configured;
        return true;
    }
    char buffer[HOST_NAME_MAX_BYTES];
    if (gethostname(buffer, sizeof(buffer)) != 0)
        return false;
    // gethostname may leave a name that fills the buffer without a terminator, so the last byte is
    // forced to NUL; longer names are cut at 255 bytes.
    buffer[sizeof(buffer) - 1] = '\0';
    name = buffer;
    return true;
}

// The resolver's answer for a host, released with the list.
struct AddressList {
    addrinfo *head = nullptr;
    // Frees the resolver's chain on every return path of the callers, including the early
    // failures.
    ~AddressList() {
        if (head != nullptr)
            freeaddrinfo(head);
    }
};

// Looks HOST up for FAMILY (AF_UNSPEC: any), asking for its canonical name; false when it
// cannot be resolved.
bool resolve(const std::string &host, int family, AddressList &out) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    // SOCK_STREAM keeps one entry per address instead of one per socket type. Success also needs a
    // non-empty list, so callers may use head without checking it.
    return getaddrinfo(host.c_str(), nullptr, &hints, &out.head) == 0 && out.head != nullptr;
}

// Whether the datagram DATA (IP header first) is an echo reply to this process from FROM.
bool isEchoReplyFrom(const unsigned char *data, long length, const in_addr &from) {
    // The IP header length is the low nibble of the first byte, counted in 32-bit words: 0x45
    // gives 20 bytes, 0x46 gives 24.
    const int headerLength = (data[0] & 0x0F) * 4;
    if (headerLength < IP_HEADER_MIN_SIZE || length < headerLength + ICMP_HEADER_SIZE)
        return false;
    if (data[headerLength] != ICMP_ECHO_REPLY)
        return false;
    std::uint16_t id;
    // Bytes 4 and 5 of the ICMP header hold the identifier. It is compared in the same byte order
    // in which quickPing wrote it.
    std::memcpy(&id, data + headerLength + 4, sizeof(id));
    if (id != ident)
        return false;
    in_addr source;
    // Bytes 12 to 15 of the IP header hold the source address.
    std::memcpy(&source, data + 12, sizeof(source));
    return source.s_addr == from.s_addr;
}

// The catalogue's yes words.
constexpr unsigned long MSG_YES_WORDS[] = {703, 704};

} // namespace

// The status is not touched. tzset runs once per process, however many environments are built.
QvEnvironment::QvEnvironment(StatusCode & /*status*/) {
    static std::once_flag timeZoneRead;
    std::call_once(timeZoneRead, [] { tzset(); });
}

QvEnvironment::ThreadLimitSource QvEnvironment::setThreadLimitSource(ThreadLimitSource source) {
    // A null source restores the default. The previous source is returned so that a caller can put
    // it back.
    return threadLimitSource.exchange(source != nullptr ? source : &noConfiguredThreadLimit);
}

Str QvEnvironment::getOsLevel() { return Str(); }

int QvEnvironment::compOsLevel(Str level) {
    Trace trc(TAG, "QvEnvironment::compOsLevel(Str)", 4);
    const unsigned short delimiters[] = {localSymbol('.'), localSymbol('\n'), 0};
    SimpleList<Str> own;
    SimpleList<Str> other;
    // Both levels are split at dots and newlines, and the parts are then compared pairwise in
    // order using Str's ordering.
    getOsLevel().extract(delimiters, own, -1);
    level.extract(delimiters, other, -1);
    // -2 means that one of the levels had no parts, so no comparison is possible.
    if (own.getNumElems() == 0 || other.getNumElems() == 0)
        return -2;
    own.reset();
    other.reset();
    for (;;) {
        const Str *mine = own.getNext();
        const Str *theirs = other.getNext();
        // Our level ran out first: the result is equal if the other ran out too, else lower. For
        // example, 5.1 against 5.1.2 gives -1.
        if (mine == nullptr)
            return theirs == nullptr ? 0 : -1;
        if (theirs == nullptr)
            return 1;
        if (*mine > *theirs)
            return 1;
        if (*mine < *theirs)
            return -1;
    }
}

int QvEnvironment::getOsThreadLimit() {
    Trace trc(TAG, "QvEnvironment::getOsThreadLimit()", 4);
    Str text;
    // A source that returns false means nothing is configured.
    if (!threadLimitSource.load()(text))
        return DEFAULT_THREAD_LIMIT;
    const std::size_t length =
        std::min(static_cast<std::size_t>(text.numBytes()), THREAD_LIMIT_TEXT_MAX);
    const long value = leadingDecimal(text.ptr(), length);
    // For example, a value of 10 is below 25 and gives 1000, as does 3000; a value of 64 is kept.
    if (value < MIN_THREAD_LIMIT || value > MAX_THREAD_LIMIT)
        return DEFAULT_THREAD_LIMIT;
    return static_cast<int>(value);
}

// Rebuilds COMMAND as its words, each followed by one space. Words are split at white space
// outside quotes, and any word without a closed quote goes through Str::enquote with a double
// quote. For example, a 'b c' yields the enquoted a, then 'b c' unchanged, then a trailing space.
void QvEnvironment::ReformatCommand(Str &command) {
    Trace trc(TAG, "QvEnvironment::ReformatCommand(Str&)", 4);
    const unsigned short doubleQuote = localSymbol('"');
    const unsigned short apostrophe = localSymbol('\'');
    const unsigned short backslash = localSymbol('\\');
    Str output;
    // The current word is the run of symbols from wordStart; -1 while it is empty.
    int wordStart = -1;
    bool inQuotes = false;
    bool wordQuoted = false;
    unsigned short quote = 0;
    unsigned short previous = 0;
    // Appends the word from wordStart up to END, then starts a new empty word.
    const auto finishWord = [&](int end) {
        Str word;
        command.subString(word, wordStart, end - wordStart);
        if (!wordQuoted)
            word.enquote('"');
        output += word;
        output += " ";
        wordStart = -1;
        wordQuoted = false;
    };
    const int length = command.numSyms();
    for (int i = 0; i < length; ++i) {
        const unsigned short symbol = command[i];
        if (symbol == doubleQuote || symbol == apostrophe) {
            if (!inQuotes) {
                inQuotes = true;
                quote = symbol;
            } else if (symbol == quote && previous != backslash) {
                inQuotes = false;
                wordQuoted = true;
            }
            // A quote character may itself start a word.
            if (wordStart < 0)
                wordStart = i;
        } else if (!inQuotes && wordStart >= 0 && Str::IsWhiteSpace(symbol)) {
            finishWord(i);
        } else if (wordStart < 0) {
            wordStart = i;
        }
        previous = symbol;
    }
    // The last word has no white space after it, so it is finished here.
    if (wordStart >= 0)
        finishWord(length);
    command = output;
}

StatusCode QvEnvironment::getHostName(Str *name) {
    Trace trc(TAG, "QvEnvironment::getHostName(Str*)", 4);
    std::string host;
    AddressList entries;
    // Resolution must succeed even though only the name is returned. NAME may be null, which only
    // tests that the host resolves.
    if (!standardHostName(host) || !resolve(host, AF_UNSPEC, entries))
        return noUserData();
    if (name != nullptr)
        *name = entries.head->ai_canonname != nullptr ? entries.head->ai_canonname : host.c_str();
    return SC_SUCCESS;
}

StatusCode QvEnvironment::getStandardHostName(Str &name) {
    Trace trc(TAG, "QvEnvironment::getStandardHostName(Str&)", 4);
    std::string host;
    if (!standardHostName(host))
        return noUserData();
    name = host.c_str();
    return SC_SUCCESS;
}

StatusCode QvEnvironment::getHostIPAddr(Str &address) {
    Trace trc(TAG, "QvEnvironment::getHostIPAddr(Str&)", 4);
    // The lock covers both the check and the fill, so concurrent first callers wait for a single
    // lookup.
    ScopedMutex hold(ipAddrLock);
    // Once filled, the address is never looked up again in this process, even if QVHOST changes. A
    // failed lookup leaves it empty, so the next call tries again.
    if (ip_addr.empty()) {
        std::string host;
        AddressList entries;
        if (!standardHostName(host) || !resolve(host, AF_INET, entries))
            return noUserData();
        char dotted[INET_ADDRSTRLEN];
        // With AF_INET every entry is an IPv4 socket address; the first one is used.
        const auto *first = reinterpret_cast<const sockaddr_in *>(entries.head->ai_addr);
        if (inet_ntop(AF_INET, &first->sin_addr, dotted, sizeof(dotted)) == nullptr)
            return noUserData();
        ip_addr = dotted;
    }
    address = ip_addr.c_str();
    return SC_SUCCESS;
}

StatusCode QvEnvironment::getUserName(Str *name) {
    Trace trc(TAG, "QvEnvironment::getUserName(Str*)", 4);
    std::vector<char> buffer(1024);
    passwd entry{};
    passwd *found = nullptr;
    int rc;
    // ERANGE means the buffer is too small. It doubles from 1 KiB up to 1 MiB, and an ERANGE at 1
    // MiB ends the loop as a failure.
    while ((rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || found == nullptr || found->pw_name == nullptr)
        return noUserData();
    if (name != nullptr)
        *name = found->pw_name;
    return SC_SUCCESS;
}

StatusCode QvEnvironment::getUserId(Str &, int *) {
    return QvLog::set_server_error(__FILE__, __LINE__);
}

StatusCode QvEnvironment::getUserHomeDir(Str &, Str *) {
    return QvLog::set_server_error(__FILE__, __LINE__);
}

StatusCode QvEnvironment::getUserHomeDir(Str *) {
    return QvLog::set_server_error(__FILE__, __LINE__);
}

StatusCode QvEnvironment::getUserGroupId(Str &, int *) {
    return QvLog::set_server_error(__FILE__, __LINE__);
}

StatusCode QvEnvironment::getUserGroupName(Str &, Str *) {
    return QvLog::set_server_error(__FILE__, __LINE__);
}

int QvEnvironment::getProcessId() const { return static_cast<int>(::getpid()); }

int QvEnvironment::getParentProcessId() const { return static_cast<int>(::getppid()); }

StatusCode QvEnvironment::threadSleep(unsigned int seconds, unsigned int milliseconds) {
    // The product is computed in 64 bits so that large second counts cannot overflow. For example,
    // 2 s and 500 ms sleep for 2500 ms.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<std::uint64_t>(seconds) * 1000 + milliseconds));
    return SC_SUCCESS;
}

StatusCode QvEnvironment::setMaxCore() { return SC_SUCCESS; }

StatusCode QvEnvironment::isLoggedOnDCE() { return SC_SUCCESS; }

// Internet checksum: the LENGTH bytes are summed as 16-bit words in memory order, an odd last byte
// is added as its own value, carries are folded back in, and the result is complemented. For
// example, a sum of 0x12345 folds to 0x2346 and gives 0xDCB9.
int QvEnvironment::genCksum(unsigned short *data, int length) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::uint64_t sum = 0;
    int i = 0;
    for (; i + 1 < length; i += 2) {
        std::uint16_t word;
        std::memcpy(&word, bytes + i, sizeof(word));
        sum += word;
    }
    if (i < length)
        sum += bytes[i];
    // Repeated because adding a carry can itself produce a new carry.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void QvEnvironment::pingError(const char *, int *) {}

// Sends one ICMP echo request to a dotted IPv4 address and waits up to one second for data.
// Returns the byte length of the matching reply datagram. Returns 0 for a bad address, a socket or
// send failure, a timeout, or no matching reply among the datagrams read.
int QvEnvironment::quickPing(const char *address) {
    Trace trc(TAG, "QvEnvironment::quickPing(const char*)", 4);
    in_addr target{};
    if (address == nullptr || inet_pton(AF_INET, address, &target) != 1) {
        pingError("not a dotted address", nullptr);
        return 0;
    }
    const std::unique_ptr<IcmpChannel> channel = openIcmpChannel();
    if (!channel) {
        pingError("socket", nullptr);
        return 0;
    }

    // The buffer is zeroed, so the checksum field is zero while the checksum is computed, as the
    // ICMP checksum needs.
    alignas(std::uint16_t) unsigned char request[ECHO_REQUEST_SIZE] = {};
    request[0] = ICMP_ECHO_REQUEST;
    std::memcpy(request + 4, &ident, sizeof(ident));
    for (int i = ECHO_DATA_OFFSET; i < ECHO_REQUEST_SIZE; ++i)
        request[i] = static_cast<unsigned char>(i - ECHO_DATA_OFFSET + 8);
    const auto checksum = static_cast<std::uint16_t>(
        genCksum(reinterpret_cast<unsigned short *>(request), ECHO_REQUEST_SIZE));
    // The checksum is stored as genCksum produced it, in memory order, matching the word order
    // used for the sum.
    std::memcpy(request + 2, &checksum, sizeof(checksum));
    if (!channel->sendTo(target, request, sizeof(request))) {
        pingError("sendto", nullptr);
        return 0;
    }

    // There is only one wait. After it, datagrams are read until receive returns nothing or 64
    // have been looked at.
    if (channel->waitForData(PING_WAIT_MILLISECONDS) <= 0)
        return 0;
    // Other ICMP traffic arrives on the same socket (on loopback, the request itself comes
    // first): look at every waiting datagram for the reply.
    unsigned char reply[REPLY_BUFFER_SIZE];
    for (int n = 0; n < MAX_DATAGRAMS_READ; ++n) {
        const long got = channel->receive(reply, sizeof(reply));
        if (got <= 0)
            break;
        if (isEchoReplyFrom(reply, got, target))
            return static_cast<int>(got);
    }
    return 0;
}

// Returns -1 for an empty answer, 1 when the answer begins with one of the catalogue's yes words
// (compared over the word's length), and 0 otherwise.
int QvEnvironment::checkResponse(const Str &answer) {
    if (answer.numBytes() == 0)
        return -1;
    for (const unsigned long number : MSG_YES_WORDS) {
        Str word;
        Message(number, SC_NULL, nullptr).getMsgText(word, nullptr);
        // A catalogue without the word gives an empty text, which is no yes.
        const int length = word.numSyms();
        if (length > 0 && answer.compareNSyms(word, length, 0) == 0)
            return 1;
    }
    return 0;
}

} // namespace qv
