/*
 * Checks TSafeList, a list guarded by a lock that a TSafeListIterator holds for its whole walk.
 * Members are copies kept in the order added, removal takes the first equal member, assignment
 * copies, and concurrent adds and removes lose nothing. members collects the contents by walking
 * the list with an iterator.
 */
#include "common/TSafeList.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

std::vector<std::string> members(const TSafeList<std::string> &list) {
    std::vector<std::string> out;
    TSafeListIterator<std::string> walk(list);
    // next answers null after the last member, which ends the loop.
    while (std::string *member = walk.next())
        out.push_back(*member);
    return out;
}

TEST(TSafeList, KeepsCopiesInOrderAndRemovesTheFirstMatch) {
    TSafeList<std::string> list;
    std::string value = "a";
    EXPECT_TRUE(list.addMember(value).isSuccess());
    value = "b";
    EXPECT_TRUE(list.addMember(value).isSuccess());
    EXPECT_TRUE(list.addMember("a").isSuccess());
    EXPECT_EQ(members(list), (std::vector<std::string>{"a", "b", "a"})); // copies, not VALUE
    EXPECT_EQ(list.getNumberOfMembers(), 3u);

    EXPECT_TRUE(list.removeMember("a").isSuccess());
    EXPECT_EQ(members(list), (std::vector<std::string>{"b", "a"}));
    // Removing a value that is not there is an internal error and leaves the list unchanged.
    EXPECT_EQ(list.removeMember("zz"), DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(members(list), (std::vector<std::string>{"b", "a"}));

    // clean empties the list and may be called again on an empty one.
    list.clean();
    EXPECT_EQ(list.getNumberOfMembers(), 0u);
    list.clean();
    EXPECT_TRUE(members(list).empty());
}

TEST(TSafeList, AssignmentCopiesAndLeavesTheListsIndependent) {
    TSafeList<std::string> first;
    TSafeList<std::string> second;
    first.addMember("x");
    first.addMember("y");
    second.addMember("old");
    second = first;
    first.addMember("z");
    second.removeMember("x");
    EXPECT_EQ(members(first), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(members(second), (std::vector<std::string>{"y"}));
    // Self-assignment through a reference leaves the members in place.
    auto &self = first;
    first = self;
    EXPECT_EQ(members(first), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(TSafeList, AWalkKeepsOtherThreadsOutAndTheWalkerIn) {
    TSafeList<int> list;
    list.addMember(1);
    std::atomic<bool> added{false};
    std::thread other;
    {
        TSafeListIterator<int> walk(list);
        other = std::thread([&] {
            list.addMember(2);
            added = true;
        });
        // 50 ms gives the other thread time to block on the walk's lock, so added must still be
        // false.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(added);
        // The walker itself may change the list while it walks.
        EXPECT_TRUE(list.addMember(3).isSuccess());
        EXPECT_EQ(list.getNumberOfMembers(), 2u);
    }
    other.join();
    EXPECT_TRUE(added);
    EXPECT_EQ(list.getNumberOfMembers(), 3u);
}

TEST(TSafeList, ConcurrentAddsAndRemovesLoseNothing) {
    TSafeList<int> list;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&list, t] {
            for (int i = 0; i < 500; ++i) {
                list.addMember(t * 1000 + i);
                if (i % 2 == 1) {
                    // Each worker removes the even value added just before its odd one, so 250 of
                    // its 500 remain and four workers leave 1000.
                    EXPECT_TRUE(list.removeMember(t * 1000 + i - 1).isSuccess());
                }
            }
        });
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(list.getNumberOfMembers(), 4u * 250u);
}

} // namespace
} // namespace qv::test
