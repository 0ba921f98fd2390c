/*
 * Checks CommQueue, a thread-shared queue of owned CommMsg pointers. putMsg with 1 appends at the
 * tail and with 0 inserts at the head. getMsg blocks until a message arrives and hands it to the
 * taker, who then owns it; getMsgTimed gives up with null after the given seconds. A thread that
 * locks the queue may inspect it by index and remove by position. remove deletes a message only
 * while the queue still holds it, and destroying the queue deletes what remains.
 */
#include "common/CommQueue.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qv::test {
namespace {

// A message that counts its deletion.
struct CountedMsg : CommMsg {
    // Deletions are counted in the shared atomic, so a test can tell which messages the queue
    // itself deleted.
    CountedMsg(int type, std::atomic<int> &deleted) : CommMsg(type, 0), deleted_(deleted) {}
    ~CountedMsg() override { ++deleted_; }
    std::atomic<int> &deleted_;
};

// Takes the messages in queue order, keeping their data and deleting each, since the taker owns
// what getMsg returns.
std::vector<unsigned int> drain(CommQueue &queue) {
    std::vector<unsigned int> data;
    while (queue.count() > 0) {
        CommMsg *message = queue.getMsg();
        data.push_back(message->data);
        delete message;
    }
    return data;
}

// WORK carries data, STOP ends a taker, and SUMMARY reports the consumer's count.
enum : int { WORK = 1, STOP = 2, SUMMARY = 3 };

// Takes work from its input queue until told to stop, checks that each producer's messages
// arrive in order, and reports the number of messages taken on its output queue.
class Consumer : public ThreadObjectComm {
  public:
    Consumer(CommQueue *input, CommQueue *output) : ThreadObjectComm(input, output) {}

    int mainFunction() override {
        std::map<unsigned int, unsigned int> next; // producer -> next sequence number
        unsigned int taken = 0;
        for (;;) {
            CommMsg *message = inputQueue->getMsg();
            const int type = message->message_type;
            const unsigned int data = message->data;
            delete message;
            if (type == STOP)
                break;
            // Producers pack their number above bit 20 and a sequence number into the low 20 bits,
            // so producer 3's message 7 is 3 << 20 | 7. Map entries start at 0, so each producer
            // must arrive as 0, 1, 2 and so on.
            const unsigned int producer = data >> 20;
            const unsigned int sequence = data & 0xFFFFF;
            if (sequence != next[producer]++)
                threadResult = DPA_E_QVE_INTERNAL_ERROR;
            ++taken;
        }
        outputQueue->putMsg(new CommMsg(SUMMARY, taken), 1);
        return 0;
    }
};

TEST(CommQueue, ProducersAndAConsumerExchangeEveryMessageAndStopInOrder) {
    constexpr unsigned int PRODUCERS = 4;
    constexpr unsigned int MESSAGES = 5000;
    CommQueue input;
    CommQueue output;
    // The consumer is created with new and ended with destroy() once waitForCompletion has its
    // result.
    auto *consumer = new Consumer(&input, &output);
    ASSERT_TRUE(consumer->start().isSuccess());
    std::vector<std::thread> producers;
    for (unsigned int p = 0; p < PRODUCERS; ++p)
        producers.emplace_back([&input, p] {
            for (unsigned int i = 0; i < MESSAGES; ++i)
                input.putMsg(new CommMsg(WORK, p << 20 | i), 1);
        });
    for (auto &producer : producers)
        producer.join();
    // STOP is put only after every producer has joined, so it sits behind all 20000 work messages.
    input.putMsg(new CommMsg(STOP, 0), 1);

    StatusCode result;
    EXPECT_TRUE(consumer->waitForCompletion(result).isSuccess());
    EXPECT_TRUE(result.isSuccess()) << "a producer's messages arrived out of order";
    consumer->destroy();
    CommMsg *summary = output.getMsgTimed(10);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->message_type, SUMMARY);
    EXPECT_EQ(summary->data, PRODUCERS * MESSAGES);
    delete summary;
    EXPECT_EQ(input.count(), 0);
}

TEST(CommQueue, SeveralTakersTakeEachMessageOnce) {
    constexpr int MESSAGES = 4000;
    CommQueue queue;
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    // Each taker returns on the first STOP it takes, so four STOPs end all four; taken equal to
    // MESSAGES shows no message was lost or taken twice.
    for (int t = 0; t < 4; ++t)
        takers.emplace_back([&] {
            for (;;) {
                CommMsg *message = queue.getMsg();
                const bool stop = message->message_type == STOP;
                delete message;
                if (stop)
                    return;
                ++taken;
            }
        });
    for (int i = 0; i < MESSAGES; ++i)
        queue.putMsg(new CommMsg(WORK, 0), 1);
    for (int t = 0; t < 4; ++t)
        queue.putMsg(new CommMsg(STOP, 0), 1);
    for (auto &taker : takers)
        taker.join();
    EXPECT_EQ(taken, MESSAGES);
}

TEST(CommQueue, TailPutsKeepTheirOrderAndAHeadPutOvertakes) {
    CommQueue queue;
    EXPECT_EQ(queue.checkMsg(), 0u);
    EXPECT_EQ(queue.count(), 0);
    for (unsigned int i = 1; i <= 3; ++i)
        queue.putMsg(new CommMsg(10 + static_cast<int>(i), i), 1);
    // Put with 0, message 4 overtakes 1, 2 and 3. checkMsg reports the head's type without
    // removing it, and 0 when the queue is empty.
    queue.putMsg(new CommMsg(14, 4), 0);
    EXPECT_EQ(queue.checkMsg(), 14u);
    EXPECT_EQ(queue.count(), 4);
    EXPECT_EQ(drain(queue), (std::vector<unsigned int>{4, 1, 2, 3}));
}

TEST(CommQueue, AWaitingTakerWakesWhenAMessageIsPut) {
    CommQueue queue;
    std::thread producer([&] {
        // The delay makes getMsg wait on an empty queue first; below, getMsgTimed(30) waits up to
        // 30 seconds for the late put.
        std::this_thread::sleep_for(30ms);
        queue.putMsg(new CommMsg(WORK, 5), 1);
    });
    CommMsg *message = queue.getMsg();
    producer.join();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->data, 5u);
    delete message;

    std::thread late([&] {
        std::this_thread::sleep_for(30ms);
        queue.putMsg(new CommMsg(WORK, 6), 1);
    });
    message = queue.getMsgTimed(30);
    late.join();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->data, 6u);
    delete message;
}

TEST(CommQueue, ATimedTakeFromAnEmptyQueueGivesNullWhenTheTimeRunsOut) {
    CommQueue queue;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.getMsgTimed(1), nullptr);
    // The check accepts a wait down to 900 ms for the one-second limit.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
    // A queued message is taken without waiting.
    queue.putMsg(new CommMsg(WORK, 9), 1);
    CommMsg *message = queue.getMsgTimed(1);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->data, 9u);
    delete message;
}

TEST(CommQueue, OnlyTheHolderSeesAndRemovesByPosition) {
    std::atomic<int> deleted{0};
    CommQueue queue;
    for (int i = 0; i < 4; ++i)
        queue.putMsg(new CountedMsg(20 + i, deleted), 1);
    // Without the lock, indexing and getList give null and removeMessage gives
    // DPA_E_QVE_INTERNAL_ERROR.
    EXPECT_EQ(queue[0], nullptr);
    EXPECT_EQ(queue.getList(), nullptr);
    int index = 0;
    EXPECT_EQ(queue.removeMessage(index, 0), DPA_E_QVE_INTERNAL_ERROR);

    ASSERT_TRUE(queue.lock().isSuccess());
    ASSERT_NE(queue.getList(), nullptr);
    EXPECT_EQ(queue.getList()->getNumElems(), 4);
    // Other operations of the holder leave it the holder.
    EXPECT_EQ(queue.count(), 4);
    EXPECT_EQ(queue.checkMsg(), 20u);
    ASSERT_NE(queue[3], nullptr);
    EXPECT_EQ(queue[3]->message_type, 23);
    EXPECT_EQ(queue[4], nullptr);
    EXPECT_EQ(queue[-1], nullptr);
    // Seen from another thread, the queue is not held by it.
    std::thread([&] { EXPECT_EQ(queue[0], nullptr); }).join();

    // With 1 the index comes back one lower (3 gives 2), and with 0 one higher (0 gives 1); index
    // 5 is past the end, so it is refused and left unchanged. Types 23 and 20 are deleted, which
    // leaves 21 at the head.
    index = 3;
    EXPECT_TRUE(queue.removeMessage(index, 1).isSuccess());
    EXPECT_EQ(index, 2);
    index = 0;
    EXPECT_TRUE(queue.removeMessage(index, 0).isSuccess());
    EXPECT_EQ(index, 1);
    index = 5;
    EXPECT_EQ(queue.removeMessage(index, 0), DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(index, 5);
    ASSERT_TRUE(queue.unlock().isSuccess());
    EXPECT_EQ(queue[0], nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(queue.checkMsg(), 21u);
    EXPECT_EQ(queue.count(), 2);
}

TEST(CommQueue, RemoveDeletesOnlyAMessageTheQueueStillHolds) {
    std::atomic<int> deleted{0};
    CommQueue queue;
    auto *kept = new CountedMsg(1, deleted);
    auto *taken = new CountedMsg(2, deleted);
    queue.putMsg(kept, 1);
    queue.putMsg(taken, 1);
    // remove deletes a message still queued and returns 0. Once getMsg has handed it out, remove
    // returns 1 and deletes nothing, and null also returns 1.
    EXPECT_EQ(queue.remove(kept), 0);
    EXPECT_EQ(deleted, 1);
    CommMsg *mine = queue.getMsg();
    ASSERT_EQ(mine, taken);
    // The taker owns it now: a late remove must leave it alone.
    EXPECT_EQ(queue.remove(taken), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(mine->message_type, 2);
    delete mine;
    EXPECT_EQ(queue.remove(nullptr), 1);
}

TEST(CommQueue, DestroyingAQueueDeletesTheMessagesInIt) {
    std::atomic<int> deleted{0};
    {
        CommQueue queue;
        // One message at each end; the destructor deletes both.
        queue.putMsg(new CountedMsg(1, deleted), 1);
        queue.putMsg(new CountedMsg(2, deleted), 0);
    }
    EXPECT_EQ(deleted, 2);
}

} // namespace
} // namespace qv::test
