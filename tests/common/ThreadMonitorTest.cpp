/*
 * Checks deadlock detection in ThreadMonitor in two ways: through real FunctionThread objects
 * whose waitForCompletion calls register waits, and through direct addWait and removeWait calls on
 * a separate monitor object. Most tests install a ThreadSafeRecordingLog first, so the deadlock
 * and internal-error messages can be read back and counted. runWaits starts a set of threads that
 * wait on one another behind a Gate, and refusals counts the waits the monitor turned down.
 * addWait returns 1 for an accepted wait and 0 for a refused one, and removeWait(x) drops the
 * waits whose awaited thread is x.
 */
#include "common/ThreadMonitor.h"

#include "RecordingLog.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr unsigned long MSG_INTERNAL_ERROR = 69;
constexpr unsigned long MSG_DEADLOCK_TWO = 513;
constexpr unsigned long MSG_DEADLOCK_THREE = 514;
constexpr long KIND = ThreadMonitor::WAIT_FOR_COMPLETION;

// Spells an id the way the tests expect it in message inserts: lower-case hex with no prefix, so
// small ids such as 2 come out as "2".
std::string hex(qv_thread_id_t id) {
    char text[16];
    std::snprintf(text, sizeof(text), "%x", id);
    return text;
}

// Starts one thread per entry of TARGETS; once all run, thread i waits for thread TARGETS[i].
// Answers the results of their waits, in order, once every thread has finished.
std::vector<StatusCode> runWaits(const std::vector<int> &targets,
                                 std::vector<qv_thread_id_t> &ids) {
    // The gate holds every thread until all have started, so each wait targets a thread that
    // already has an id rather than one never started, which would be refused for another reason.
    Gate gate;
    std::vector<FunctionThread *> threads(targets.size());
    std::vector<StatusCode> results(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        threads[i] = new FunctionThread([&, i](FunctionThread &) {
            gate.wait();
            // threads is captured by reference and is filled before any thread gets past the gate,
            // so the lookup by index finds a started target.
            results[i] = threads[targets[i]]->waitForCompletion();
            return 0;
        });
    for (FunctionThread *thread : threads)
        EXPECT_TRUE(thread->start().isSuccess());
    // ids is read after each start has returned, when the thread's id is already known.
    ids.clear();
    for (FunctionThread *thread : threads)
        ids.push_back(thread->getThreadID());
    gate.open();
    // The refused waiter returns at once and its thread finishes, which releases the thread
    // blocked on it, so every thread completes.
    for (FunctionThread *thread : threads)
        EXPECT_TRUE(thread->waitForCompletion().isSuccess());
    for (FunctionThread *thread : threads)
        thread->destroy();
    return results;
}

// Whichever of the waits closes the cycle is refused, so exactly one is.
int refusals(const std::vector<StatusCode> &results) {
    // Any result other than the refusal code must be a success, so a wait that failed some other
    // way fails the test instead of being miscounted.
    int refused = 0;
    for (const StatusCode &result : results)
        if (result == DPA_E_QVE_INTERNAL_ERROR)
            ++refused;
        else
            EXPECT_TRUE(result.isSuccess());
    return refused;
}

TEST(ThreadMonitor, TwoThreadsWaitingForEachOtherAreStoppedWithMessage513) {
    ThreadSafeRecordingLog logged;
    std::vector<qv_thread_id_t> ids;
    // Targets {1, 0}: thread 0 waits for thread 1 and thread 1 for thread 0, a cycle of two.
    const auto results = runWaits({1, 0}, ids);
    EXPECT_EQ(refusals(results), 1);
    const auto deadlocks = logged.withNumber(MSG_DEADLOCK_TWO);
    ASSERT_EQ(deadlocks.size(), 1u);
    // The refused waiter names itself, the thread it wanted, and itself again.
    const auto &inserts = deadlocks[0].inserts;
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[0], inserts[2]);
    // Which thread closes the cycle depends on timing, so either order of the two ids is accepted.
    EXPECT_TRUE((inserts[0] == hex(ids[0]) && inserts[1] == hex(ids[1])) ||
                (inserts[0] == hex(ids[1]) && inserts[1] == hex(ids[0])));
    EXPECT_EQ(deadlocks[0].severity, LOG_SEV_ERROR);
    // Besides the deadlock message, the refused wait logs one internal-error message.
    EXPECT_EQ(logged.withNumber(MSG_INTERNAL_ERROR).size(), 1u);
}

TEST(ThreadMonitor, ThreeThreadsInACircleAreStoppedWithMessage514) {
    ThreadSafeRecordingLog logged;
    std::vector<qv_thread_id_t> ids;
    // Thread 0 waits for 1, 1 for 2 and 2 for 0; whichever of the three waits is registered last
    // closes the cycle.
    const auto results = runWaits({1, 2, 0}, ids);
    EXPECT_EQ(refusals(results), 1);
    const auto deadlocks = logged.withNumber(MSG_DEADLOCK_THREE);
    ASSERT_EQ(deadlocks.size(), 1u);
    const auto &inserts = deadlocks[0].inserts;
    ASSERT_EQ(inserts.size(), 4u);
    EXPECT_EQ(inserts[0], inserts[3]);
    // The chain follows the circle: 0 -> 1 -> 2 -> 0 from whichever thread closed it.
    for (std::size_t start = 0; start < 3; ++start)
        if (inserts[0] == hex(ids[start])) {
            EXPECT_EQ(inserts[1], hex(ids[(start + 1) % 3]));
            EXPECT_EQ(inserts[2], hex(ids[(start + 2) % 3]));
        }
    // A cycle of three is reported only with its own message, not as a two-thread deadlock.
    EXPECT_TRUE(logged.withNumber(MSG_DEADLOCK_TWO).empty());
}

TEST(ThreadMonitor, AChainThatDoesNotCloseWaits) {
    ThreadSafeRecordingLog logged;
    // 0 waits for 1, 1 for 2, 2 for 3, and 3 for the gate.
    Gate gate;
    std::vector<StatusCode> results(3);
    std::vector<FunctionThread *> threads(4);
    threads[3] = new FunctionThread([&](FunctionThread &) {
        gate.wait();
        return 0;
    });
    for (int i = 2; i >= 0; --i)
        threads[i] = new FunctionThread([&, i](FunctionThread &) {
            results[i] = threads[i + 1]->waitForCompletion();
            return 0;
        });
    for (int i = 3; i >= 0; --i) // each waits for one that has started already
        ASSERT_TRUE(threads[i]->start().isSuccess());
    // The pause gives the three waits time to register before the gate lets thread 3 finish.
    std::this_thread::sleep_for(20ms);
    gate.open();
    for (FunctionThread *thread : threads) {
        EXPECT_TRUE(thread->waitForCompletion().isSuccess());
        thread->destroy();
    }
    for (const StatusCode &result : results)
        EXPECT_TRUE(result.isSuccess());
    // No message at all, since no wait was refused.
    EXPECT_TRUE(logged.records().empty());
}

TEST(ThreadMonitor, PlantedCyclesAreRefusedAndNothingIsRecordedForThem) {
    ThreadSafeRecordingLog logged;
    // A monitor of its own with a limit of 100, kept apart from ThreadMonitor::monitor, which real
    // threads use.
    ThreadMonitor monitor(100);
    EXPECT_EQ(monitor.addWait(10, 10, KIND), 0); // a thread waiting for itself
    EXPECT_EQ(monitor.addWait(1, 2, KIND), 1);
    // 1 already waits for 2, so 2 waiting for 1 closes a two-thread cycle and is refused.
    EXPECT_EQ(monitor.addWait(2, 1, KIND), 0);
    EXPECT_EQ(monitor.addWait(2, 3, KIND), 1);
    // 1 waits for 2 and 2 for 3, so 3 waiting for 1 closes a cycle of three.
    EXPECT_EQ(monitor.addWait(3, 1, KIND), 0);
    const auto records = logged.records();
    // Three records: the self-wait of 10 also logs the two-thread message, then one each for the
    // refusals of 2 and of 3.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].number, MSG_DEADLOCK_TWO);
    EXPECT_EQ(records[1].number, MSG_DEADLOCK_TWO);
    // Inserts run from the refused waiter along the waits back to itself: 2 wants 1, and 1 waits
    // for 2.
    EXPECT_EQ(records[1].inserts, (std::vector<std::string>{"2", "1", "2"}));
    EXPECT_EQ(records[2].number, MSG_DEADLOCK_THREE);
    // 3 wants 1, 1 waits for 2, and 2 waits for 3.
    EXPECT_EQ(records[2].inserts, (std::vector<std::string>{"3", "1", "2", "3"}));
    // Once the waits for 2 are gone, 2 may wait for 1.
    monitor.removeWait(2, KIND);
    // Refused waits were never stored, so only 2 -> 3 remains, and 2 -> 1 closes nothing.
    EXPECT_EQ(monitor.addWait(2, 1, KIND), 1);
    monitor.removeWait(1, KIND);
    monitor.removeWait(3, KIND);
    // Dropping the waits for 1 and for 3 empties the table, so 1 -> 2 is accepted again.
    EXPECT_EQ(monitor.addWait(1, 2, KIND), 1);
}

TEST(ThreadMonitor, AFullTableRefusesWaitsAndStaysUsable) {
    ThreadSafeRecordingLog logged;
    ThreadMonitor monitor(25);
    EXPECT_EQ(monitor.getLimit(), 25);
    // 24 distinct pairs fill all but the last of the 25 entries.
    for (qv_thread_id_t i = 0; i < 24; ++i)
        EXPECT_EQ(monitor.addWait(100 + i, 1000 + i, KIND), 1) << i;
    EXPECT_EQ(monitor.addWait(200, 2000, KIND), 0); // would take the last entry
    // Refused again: a refusal leaves the table as full as it was.
    EXPECT_EQ(monitor.addWait(201, 2001, KIND), 0);
    // Dropping the wait for 1005 frees one entry, so the next wait fits.
    monitor.removeWait(1005, KIND);
    EXPECT_EQ(monitor.addWait(202, 2002, KIND), 1);
    EXPECT_TRUE(logged.records().empty()); // a full table is no deadlock
}

TEST(ThreadMonitor, TheProcessMonitorHasTheDefaultThreadLimit) {
    EXPECT_EQ(ThreadMonitor::monitor.getLimit(), 1000);
}

} // namespace
} // namespace qv::test
