/*
 * Tests TraceReceiverNotice, which sends a reset command to a trace receiver service over TCP when
 * tracing is switched. FakeReceiver plays the service on the loopback interface: a background
 * thread accepts connections, answers each command and stores the bytes it received, and records
 * lets the test wait for them. TearDown replaces the endpoint each test set. The second test
 * checks that a silent or absent service makes sendResetTrace fail within its time limit and does
 * not stop tracing from switching on.
 */
#include "common/TraceReceiverNotice.h"

#include "common/Tracefile.h"
#include "platform/io/FileIo.h"

#include "FixedRecordClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

// A receiver service on 127.0.0.1 that takes commands one connection at a time and answers each
// the way the service does (acknowledge the record, send a reply, read its acknowledgement), or,
// when told to, accepts and then stays silent.
class FakeReceiver {
  public:
    explicit FakeReceiver(bool silent = false) : silent_(silent) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(listener_, 4);
        // The zeroed address asks for port 0, so the kernel picks a free port, which getsockname
        // reads back.
        socklen_t size = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size);
        port_ = ntohs(address.sin_port);
        // The thread starts last, once listener_ and port_ are set.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeReceiver() {
        // serve checks stop_ between 20 ms accept timeouts, so the join returns soon.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    // Waits until COUNT records have arrived (or a generous time has passed).
    std::vector<std::string> records(std::size_t count) {
        // Up to 500 sleeps of 10 ms, about five seconds.
        for (int i = 0; i < 500 && received_.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> copy;
        // received_ is raised only after a record is stored, so every slot below it is complete.
        for (std::size_t i = 0; i < received_.load(); ++i)
            copy.push_back(records_[i]);
        return copy;
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms timeout lets the loop see stop_ even when no client connects.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Silent mode accepts one connection, never reads from it or answers, and keeps it
            // open until stopped, so the client waits for a reply that never comes.
            if (silent_) {
                while (!stop_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ::close(fd);
                return;
            }
            std::string record(TraceReceiverNotice::kRecordSize, '\0');
            if (readAll(fd, record.data(), record.size())) {
                const char ack = 0;
                const std::string reply(TraceReceiverNotice::kReplySize, '\0');
                // Starts at 1, so a stored last byte of 0 shows that the client sent its
                // acknowledgement.
                char clientAck = 1;
                ::send(fd, &ack, 1, MSG_NOSIGNAL);
                ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                readAll(fd, &clientAck, 1);
                // At most kMaxRecords commands are kept; later ones are answered but not stored.
                if (received_.load() < kMaxRecords) {
                    // Each stored record is the command followed by the client's acknowledgement
                    // byte.
                    records_[received_.load()] = record + clientAck;
                    received_.fetch_add(1);
                }
            }
            ::close(fd);
        }
    }
    static bool readAll(int fd, char *data, std::size_t length) {
        return io::readFully(fd, data, length) == length;
    }

    static constexpr std::size_t kMaxRecords = 8;
    bool silent_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> received_{0};
    std::string records_[kMaxRecords];
    std::thread thread_;
};

unsigned littleEndian(const std::string &bytes, std::size_t at) {
    // Bytes AT to AT+3 are taken highest first, so the bytes 0b 00 00 00 give 11.
    unsigned value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class TraceReceiverNoticeTest : public TempDirTest {
  protected:
    // Replaces the endpoint each test set, so a later test does not start with this test's
    // receiver address.
    void TearDown() override { TraceReceiverNotice::setEndpoint("", 0); }
    FixedRecordClock clock;
};

TEST_F(TraceReceiverNoticeTest, SwitchingTracingSendsTheResetCommand) {
    FakeReceiver receiver;
    TraceReceiverNotice::setEndpoint("127.0.0.1", receiver.port(), 2000);
    TracefilePtr file(new Tracefile(Str(tmp.file("trace.log").c_str()), -1, 0, Str(), 0));
    // Enabling trace and then disabling it each send one command, so two records arrive.
    file->TRCFenable_trace();
    file->TRCFdisable_trace(0);

    const std::vector<std::string> records = receiver.records(2);
    ASSERT_EQ(records.size(), 2U);
    for (const std::string &record : records) {
        // 285 bytes: the fixed-size command plus the acknowledgement byte that the receiver
        // appends.
        ASSERT_EQ(record.size(), 285U);
        // The command is 260 zero bytes where a receiver name would go, then three little-endian
        // 32-bit fields, then 12 zero bytes.
        EXPECT_EQ(record.substr(0, 260), std::string(260, '\0')) << "no receiver name";
        EXPECT_EQ(littleEndian(record, 260), 11U);
        EXPECT_EQ(littleEndian(record, 264), 4U);
        EXPECT_EQ(littleEndian(record, 268), 0U);
        EXPECT_EQ(record.substr(272, 12), std::string(12, '\0'));
        EXPECT_EQ(record[284], '\0') << "the reply was acknowledged";
    }
}

TEST_F(TraceReceiverNoticeTest, SilentOrAbsentServiceDoesNotHoldTheSwitch) {
    {
        FakeReceiver silent(true);
        // The silent receiver never answers, so the call gives up after 200 ms and returns false.
        EXPECT_FALSE(TraceReceiverNotice::sendResetTrace("127.0.0.1", silent.port(), 200));
    }
    // A port where nobody listens: the connection is refused.
    const int port = [] {
        // The receiver is destroyed on return, which closes its listener and leaves its port with
        // nobody listening.
        FakeReceiver closed;
        return closed.port();
    }();
    EXPECT_FALSE(TraceReceiverNotice::sendResetTrace("127.0.0.1", port, 200));

    // The endpoint points at that dead port, yet switching tracing on must still complete.
    TraceReceiverNotice::setEndpoint("127.0.0.1", port, 200);
    TracefilePtr file(new Tracefile(Str(tmp.file("trace.log").c_str()), -1, 0, Str(), 0));
    file->TRCFenable_trace();
    EXPECT_TRUE(file->isOn());
}

} // namespace
} // namespace qv::test
