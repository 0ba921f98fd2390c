/*
 * Checks host, user, process and network services of QvEnvironment. The thread limit is read
 * through a source function that the test swaps in with setThreadLimitSource and puts back
 * afterwards. The host name tests set QVHOST through ScopedEnvironment, which restores it at the
 * end of its scope. quickPing talks through an IcmpChannel that setIcmpChannelOpener supplies: the
 * QuickPing fixture installs openFake, whose channels record what is sent and hand back datagrams
 * queued in the static FakeChannel state. The last test uses a real channel only when the process
 * may open a raw ICMP socket.
 */
#include "common/IcmpChannel.h"
#include "common/QvEnvironment.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr unsigned long MSG_NO_USER_DATA = 158;
// The alternate message number that each user service not provided carries.
constexpr unsigned long MSG_SERVER_ERROR = 864;

// The "Thread Limit" value the tests configure; no value while empty.
std::optional<std::string> configuredLimit;

// Thread limit source for the tests. It answers false while configuredLimit is empty, which
// getOsThreadLimit treats like a missing setting, and otherwise hands out the configured text.
bool configuredThreadLimit(Str &text) {
    if (!configuredLimit)
        return false;
    text = configuredLimit->c_str();
    return true;
}

TEST(QvEnvironmentHost, TheThreadLimitIsTheConfiguredValueWithinRange) {
    struct Case {
        std::optional<std::string> value;
        int limit;
    };
    // The accepted range is 25 to 2028 inclusive. Values outside it, text without a leading
    // number, negatives, empty text and a 400-digit value all give 1000. A leading blank and a
    // plus sign are read and text after the number is ignored, so "300 threads" gives 300.
    const Case cases[] = {
        {std::nullopt, 1000},
        {"24", 1000},
        {"25", 25},
        {"2028", 2028},
        {"2029", 1000},
        {"abc", 1000},
        {"300 threads", 300},
        {" +300", 300},
        {"", 1000},
        {"-30", 1000},
        {std::string(400, '9'), 1000},
    };
    // The previous source is kept and restored, so later tests see the usual configuration lookup.
    const auto previous = QvEnvironment::setThreadLimitSource(&configuredThreadLimit);
    for (const Case &c : cases) {
        configuredLimit = c.value;
        EXPECT_EQ(QvEnvironment::getOsThreadLimit(), c.limit) << c.value.value_or("(none)");
    }
    QvEnvironment::setThreadLimitSource(previous);
    configuredLimit.reset();
    // Without a configuration store there is no value.
    EXPECT_EQ(QvEnvironment::getOsThreadLimit(), 1000);
}

TEST(QvEnvironmentHost, TheOperatingSystemLevelIsEmptyAndComparesAsUnknown) {
    // getOsLevel answers empty text, and compOsLevel gives -2 for any level compared with it, the
    // empty one included.
    EXPECT_EQ(QvEnvironment::getOsLevel().numBytes(), 0);
    EXPECT_EQ(QvEnvironment::compOsLevel(Str("5.1")), -2);
    EXPECT_EQ(QvEnvironment::compOsLevel(Str("")), -2);
}

TEST(QvEnvironmentHost, ReformatCommandQuotesEachWord) {
    struct Case {
        const char *command;
        const char *reformatted;
    };
    // Each bare word gets double quotes and a blank after it, and a word that opens with a single
    // or double quote keeps its own quoting. A backslash is doubled, and an unclosed double quote
    // is escaped, with the rest of the text becoming one word.
    const Case cases[] = {
        {"a b", "\"a\" \"b\" "},
        {"'x  y' z", "'x  y' \"z\" "},
        {"\"p q\"r s", "\"p q\"r \"s\" "},
        {"a  b", "\"a\" \" b\" "}, // a second blank starts the next word
        {"", ""},
        {"say \"it\\\" is\"", "\"say\" \"it\\\" is\" "}, // an escaped quote does not close
        {"c:\\dir", "\"c:\\\\dir\" "},
        {"un\"closed quote", "\"un\\\"closed quote\" "},
    };
    for (const Case &c : cases) {
        Str command(c.command);
        QvEnvironment::ReformatCommand(command);
        EXPECT_STREQ(command.ptr(), c.reformatted) << c.command;
    }
}

TEST(QvEnvironmentHost, HostNamesComeFromTheSystemOrFromQVHOST) {
    {
        // With QVHOST unset, the standard name is the one gethostname gives.
        ScopedEnvironment host("QVHOST", nullptr);
        char system[256] = {};
        ASSERT_EQ(gethostname(system, sizeof(system) - 1), 0);
        Str name;
        EXPECT_TRUE(QvEnvironment::getStandardHostName(name).isSuccess());
        EXPECT_STREQ(name.ptr(), system);
    }
    // A set QVHOST replaces the system name for the standard name, the official name and the
    // address lookup, which resolves localhost to 127.0.0.1.
    ScopedEnvironment host("QVHOST", "localhost");
    Str name;
    EXPECT_TRUE(QvEnvironment::getStandardHostName(name).isSuccess());
    EXPECT_STREQ(name.ptr(), "localhost");
    Str official;
    EXPECT_TRUE(QvEnvironment::getHostName(&official).isSuccess());
    EXPECT_STREQ(official.ptr(), "localhost");
    Str address;
    EXPECT_TRUE(QvEnvironment::getHostIPAddr(address).isSuccess());
    EXPECT_STREQ(address.ptr(), "127.0.0.1");
    // Kept: a later change of the host name does not change the address.
    ScopedEnvironment other("QVHOST", "ip6-localhost");
    Str again;
    EXPECT_TRUE(QvEnvironment::getHostIPAddr(again).isSuccess());
    EXPECT_STREQ(again.ptr(), "127.0.0.1");
}

TEST(QvEnvironmentHost, TheUserIsTheEffectiveUserOfTheProcess) {
    // The expected name is looked up from the effective user id, not the real one.
    const passwd *entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    Str name;
    EXPECT_TRUE(QvEnvironment::getUserName(&name).isSuccess());
    EXPECT_STREQ(name.ptr(), entry->pw_name);
}

TEST(QvEnvironmentHost, UserServicesNotProvidedAnswerAServerError) {
    Str user("root");
    Str text("unchanged");
    int number = 7;
    // Each service answers DPA_E_ISO_SER_UNC_SER_ERR with alternate message 864 and leaves its
    // output arguments untouched, as number and text show afterwards.
    const StatusCode results[] = {
        QvEnvironment::getUserId(user, &number),      QvEnvironment::getUserHomeDir(user, &text),
        QvEnvironment::getUserHomeDir(&text),         QvEnvironment::getUserGroupId(user, &number),
        QvEnvironment::getUserGroupName(user, &text),
    };
    for (const StatusCode &result : results) {
        EXPECT_EQ(result, DPA_E_ISO_SER_UNC_SER_ERR);
        EXPECT_EQ(result.getAlternateMsgNumber(), MSG_SERVER_ERROR);
    }
    EXPECT_EQ(number, 7);
    EXPECT_STREQ(text.ptr(), "unchanged");
}

TEST(QvEnvironmentHost, ProcessIdsAreTheSystemsAndSleepingSleeps) {
    // The constructor receives a status that already holds an error and must not overwrite it.
    StatusCode status(DPA_E_ISO_SER_SER_BUS);
    const QvEnvironment environment(status);
    EXPECT_EQ(status, DPA_E_ISO_SER_SER_BUS); // left untouched
    EXPECT_EQ(environment.getProcessId(), static_cast<int>(getpid()));
    EXPECT_EQ(environment.getParentProcessId(), static_cast<int>(getppid()));
    const auto started = std::chrono::steady_clock::now();
    // Measured on a steady clock, threadSleep(0, 50) must last at least 50 ms.
    EXPECT_TRUE(QvEnvironment::threadSleep(0, 50).isSuccess());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    // setMaxCore and isLoggedOnDCE both report success here.
    EXPECT_TRUE(QvEnvironment::setMaxCore().isSuccess());
    EXPECT_TRUE(QvEnvironment::isLoggedOnDCE().isSuccess());
}

TEST(QvEnvironmentHost, ChecksumIsTheInternetChecksum) {
    // The worked example of RFC 1071: the checksum is 0x220d in network byte order.
    alignas(std::uint16_t) unsigned char data[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    // The sum is copied out byte by byte, so the check reads it in memory order, the order in
    // which a sender would transmit it.
    const auto sum = static_cast<std::uint16_t>(
        QvEnvironment::genCksum(reinterpret_cast<unsigned short *>(data), sizeof(data)));
    unsigned char stored[2];
    std::memcpy(stored, &sum, sizeof(sum));
    EXPECT_EQ(stored[0], 0x22);
    EXPECT_EQ(stored[1], 0x0d);
    // An odd last byte counts as if a zero byte followed it.
    alignas(std::uint16_t) unsigned char odd[] = {0x00, 0x01, 0xf2};
    alignas(std::uint16_t) unsigned char padded[] = {0x00, 0x01, 0xf2, 0x00};
    // Three bytes and the same bytes with a zero byte added give the same checksum.
    EXPECT_EQ(QvEnvironment::genCksum(reinterpret_cast<unsigned short *>(odd), 3),
              QvEnvironment::genCksum(reinterpret_cast<unsigned short *>(padded), 4));
}

TEST(QvEnvironmentHost, YesAnswersAreRecognised) {
    const struct {
        const char *answer;
        int result;
    } cases[] = {{"y", 1}, {"Y", 1}, {"yes", 1}, {"Yes", 1}, {"n", 0}, {"no", 0}, {"", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(QvEnvironment::checkResponse(Str(c.answer)), c.result) << c.answer;
}

// A channel that records what is sent and hands out prepared datagrams.
struct FakeChannel {
    // Static members are shared by every FakeIcmpChannel, so a test sets them before quickPing
    // opens a channel and reads them after the call.
    static inline bool opens = true;
    static inline bool sends = true;
    static inline std::vector<std::vector<unsigned char>> sent;
    static inline std::deque<std::vector<unsigned char>> waiting;

    // Turns opening and sending back on and empties both queues; each case calls it to start
    // clean.
    static void reset() {
        opens = sends = true;
        sent.clear();
        waiting.clear();
    }
};

class FakeIcmpChannel final : public IcmpChannel {
  public:
    // Records every request whatever the outcome, then answers the configured result.
    bool sendTo(const in_addr &, const unsigned char *data, std::size_t length) override {
        FakeChannel::sent.emplace_back(data, data + length);
        return FakeChannel::sends;
    }
    // Reports the size of the next waiting datagram, or 0 when none is waiting.
    long waitForData(int) override {
        return FakeChannel::waiting.empty() ? 0 : static_cast<long>(FakeChannel::waiting[0].size());
    }
    // Hands out waiting datagrams in order, cut to the buffer length, and answers 0 when the queue
    // is empty.
    long receive(unsigned char *buffer, std::size_t length) override {
        if (FakeChannel::waiting.empty())
            return 0;
        const auto datagram = FakeChannel::waiting.front();
        FakeChannel::waiting.pop_front();
        const std::size_t n = std::min(length, datagram.size());
        std::memcpy(buffer, datagram.data(), n);
        return static_cast<long>(n);
    }
};

// The opener that QuickPing installs. With opens false it answers null, so quickPing gets no
// channel.
std::unique_ptr<IcmpChannel> openFake() {
    if (!FakeChannel::opens)
        return nullptr;
    return std::make_unique<FakeIcmpChannel>();
}

// An IPv4 datagram from SOURCE holding an ICMP message of TYPE with IDENT.
std::vector<unsigned char> datagram(const char *source, unsigned char type, std::uint16_t ident) {
    // 20 bytes of IPv4 header without options, then a 64-byte ICMP message, all zero except these:
    // version 4 and header length 5 words in byte 0, protocol 1 in byte 9, the source address in
    // bytes 12 to 15, the ICMP type at byte 20 and the identifier at bytes 24 and 25.
    std::vector<unsigned char> bytes(20 + 64, 0);
    bytes[0] = 0x45;
    bytes[9] = 1; // ICMP
    in_addr from{};
    inet_pton(AF_INET, source, &from);
    std::memcpy(&bytes[12], &from, 4);
    bytes[20] = type;
    // ident is copied in host byte order, the same order in which the echo request test reads it
    // back.
    std::memcpy(&bytes[24], &ident, 2);
    return bytes;
}

// Cutting at 24 bytes keeps the header and the ICMP type but drops the identifier bytes.
std::vector<unsigned char> truncated(std::vector<unsigned char> bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

class QuickPing : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeChannel::reset();
        // The previous opener is kept so TearDown can put it back for later tests.
        previous_ = setIcmpChannelOpener(&openFake);
    }
    void TearDown() override { setIcmpChannelOpener(previous_); }

    // The identifier quickPing is expected to use: the low 16 bits of the process id.
    const std::uint16_t ident = static_cast<std::uint16_t>(getpid() & 0xFFFF);

  private:
    IcmpChannelOpener previous_ = nullptr;
};

TEST_F(QuickPing, SendsOneEchoRequestOfTheFixedLayout) {
    QvEnvironment::quickPing("192.0.2.7");
    ASSERT_EQ(FakeChannel::sent.size(), 1u);
    const auto &request = FakeChannel::sent[0];
    // The request is 64 bytes: type 8, code 0, the identifier at bytes 4 and 5, a zero sequence
    // number and eight zero bytes, then bytes 16 to 63 holding the values 8 to 55.
    ASSERT_EQ(request.size(), 64u);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    std::uint16_t id;
    std::memcpy(&id, &request[4], 2);
    EXPECT_EQ(id, ident);
    EXPECT_EQ(request[6], 0);
    EXPECT_EQ(request[7], 0);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(request[i], 0) << i;
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(request[i], i - 8) << i;
    // A message with a correct checksum sums to zero.
    auto copy = request;
    EXPECT_EQ(QvEnvironment::genCksum(reinterpret_cast<unsigned short *>(copy.data()), 64), 0);
}

TEST_F(QuickPing, AnswersOnlyForAnEchoReplyOfThisProcessFromTheAddress) {
    const char *target = "192.0.2.7";
    struct Case {
        const char *what;
        std::vector<std::vector<unsigned char>> datagrams;
        bool answered;
    };
    // Only a type 0 reply from the target with this process's identifier counts. quickPing reads
    // past its own looped-back request (type 8) to a reply after it, and it ignores a reply cut
    // before the identifier.
    const std::vector<Case> cases = {
        {"nothing came back", {}, false},
        {"the reply", {datagram(target, 0, ident)}, true},
        {"own request first, then the reply",
         {datagram(target, 8, ident), datagram(target, 0, ident)},
         true},
        {"only the own request", {datagram(target, 8, ident)}, false},
        {"a reply to another process", {datagram(target, 0, ident ^ 1)}, false},
        {"a reply from another host", {datagram("192.0.2.8", 0, ident)}, false},
        {"a truncated reply", {truncated(datagram(target, 0, ident), 24)}, false},
    };
    for (const Case &c : cases) {
        FakeChannel::reset();
        FakeChannel::waiting.assign(c.datagrams.begin(), c.datagrams.end());
        EXPECT_EQ(QvEnvironment::quickPing(target) != 0, c.answered) << c.what;
    }
}

TEST_F(QuickPing, FailuresAnswerZero) {
    // "localhost" is a name, not a dotted address, so, like null, it is refused before any channel
    // is used.
    EXPECT_EQ(QvEnvironment::quickPing("localhost"), 0);
    EXPECT_EQ(QvEnvironment::quickPing(nullptr), 0);
    EXPECT_TRUE(FakeChannel::sent.empty()); // nothing sent for a text that is no address
    // A channel that cannot be opened, and a send that fails even with a reply queued, both give
    // 0.
    FakeChannel::opens = false;
    EXPECT_EQ(QvEnvironment::quickPing("192.0.2.7"), 0);
    FakeChannel::reset();
    FakeChannel::sends = false;
    FakeChannel::waiting.push_back(datagram("192.0.2.7", 0, ident));
    EXPECT_EQ(QvEnvironment::quickPing("192.0.2.7"), 0);
}

TEST(QvEnvironmentHostLoopback, QuickPingOfTheLoopbackAddressIsAnswered) {
    // The test needs a real raw ICMP socket, which usually takes extra privilege, so it is skipped
    // when none can be opened.
    if (!openIcmpChannel())
        GTEST_SKIP() << "no raw ICMP socket for this process";
    EXPECT_NE(QvEnvironment::quickPing("127.0.0.1"), 0);
}

} // namespace
} // namespace qv::test
