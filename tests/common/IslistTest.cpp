/*
 * Tests an intrusive singly linked list whose elements derive from slink, and the iterator over
 * it. Node counts live instances in a static counter that SetUp zeroes and TearDown checks, so
 * each test shows that the list deletes the nodes it holds and nothing else: clear, remove and
 * destruction delete, while pop only unlinks. fill appends three nodes the list owns and keeps raw
 * pointers to them for the cases. names reads the order through slist_base_iter.
 */
#include "common/Islist.h"

#include <string>

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Node : slink {
    static inline int live = 0;
    explicit Node(char n) : name(n) { ++live; }
    // Overriding means slink's destructor is virtual, so a list deleting through slink* runs this
    // one and the counter stays exact.
    ~Node() override { --live; }
    char name;
};

std::string names(const slist_base &list) {
    std::string out;
    slist_base_iter it(list);
    while (slink *e = it.next())
        out += static_cast<Node *>(e)->name;
    return out;
}

class IslistTest : public ::testing::Test {
  protected:
    void SetUp() override { Node::live = 0; }
    void TearDown() override { EXPECT_EQ(Node::live, 0); }

    // A list holding a, b, c in that order; the nodes are owned by the list.
    void fill(Islist<Node> &list) {
        a = new Node('a');
        b = new Node('b');
        c = new Node('c');
        list.append(a);
        list.append(b);
        list.append(c);
    }
    Node *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(IslistTest, InsertBeforeLinksBeforeAMemberOrAtTheFront) {
    struct Case {
        int before; // 0 a, 1 b, 2 c, 3 a node that is not a member
        std::string order;
    };
    // A node that is not a member (3) puts the new node at the front, as inserting before a does.
    const Case cases[] = {{0, "eabc"}, {1, "aebc"}, {2, "abec"}, {3, "eabc"}};
    for (const auto &k : cases) {
        Islist<Node> list;
        fill(list);
        // The stranger lives on the stack and is never linked; the list destroyed at the end of
        // each pass deletes a, b, c and e.
        Node stranger('s');
        Node *members[] = {a, b, c, &stranger};
        list.insertBefore(new Node('e'), members[k.before]);
        EXPECT_EQ(names(list), k.order);
    }
    Islist<Node> empty;
    // On an empty list a null position still links the node as the only element.
    empty.insertBefore(new Node('e'), nullptr);
    EXPECT_EQ(names(empty), "e");
}

TEST_F(IslistTest, InsertAndAppendReachBothEnds) {
    Islist<Node> list;
    list.insert(new Node('b'));
    list.append(new Node('c'));
    list.insert(new Node('a'));
    EXPECT_EQ(names(list), "abc");
    // insert links at the front and append at the end; get returns the first element.
    EXPECT_EQ(list.get()->name, 'a');
}

TEST_F(IslistTest, PopUnlinksTheLastElementWithoutDeletingIt) {
    Islist<Node> list;
    EXPECT_EQ(list.pop(), nullptr);
    fill(list);
    // pop hands the last element back unlinked; the caller owns it until it is linked again or
    // deleted.
    Node *last = list.pop();
    EXPECT_EQ(last, c);
    EXPECT_EQ(names(list), "ab");
    list.append(last); // still alive, and can be linked again
    EXPECT_EQ(names(list), "abc");

    Islist<Node> single;
    Node *only = new Node('x');
    single.append(only);
    EXPECT_EQ(single.pop(), only);
    EXPECT_EQ(single.get(), nullptr);
    // The popped node is no longer owned by the list, so the test must delete it for TearDown's
    // count to reach zero.
    delete only;
}

TEST_F(IslistTest, RemoveDeletesMembersOnly) {
    Islist<Node> list;
    fill(list);
    Node stranger('s');
    // A node that is not a member is neither deleted nor reported as removed.
    EXPECT_EQ(list.remove(&stranger), 0);
    EXPECT_EQ(list.isMember(&stranger), 0);
    EXPECT_EQ(list.remove(c), 1); // the last: its predecessor becomes last
    EXPECT_EQ(names(list), "ab");
    // After the last element is removed, append lands after b, so the list's end follows the
    // removal.
    list.append(new Node('d'));
    EXPECT_EQ(names(list), "abd");
    EXPECT_EQ(list.remove(a), 1);
    EXPECT_EQ(names(list), "bd");
    // b and d are still in the list and the stranger is on the stack; a and c were deleted.
    EXPECT_EQ(Node::live, 3); // b, d and the stranger
}

TEST_F(IslistTest, TheIteratorToleratesRemovalOfWhatItReturned) {
    Islist<Node> list;
    slist_base_iter none(list);
    EXPECT_EQ(none.next(), nullptr);
    fill(list);
    list.append(new Node('d'));
    slist_base_iter it(list);
    std::string seen;
    // remove deletes the node just returned, yet next still reaches the node after it, so all four
    // names are seen.
    while (auto *e = static_cast<Node *>(it.next())) {
        seen += e->name;
        if (e->name != 'c')
            list.remove(e);
    }
    EXPECT_EQ(seen, "abcd");
    EXPECT_EQ(names(list), "c");
    // reset starts the iteration again from the first element.
    it.reset();
    EXPECT_EQ(it.next(), list.get());
    EXPECT_EQ(it.next(), nullptr);
}

TEST_F(IslistTest, ClearAndDestructionDeleteEveryElement) {
    {
        Islist<Node> list;
        fill(list);
        list.clear();
        EXPECT_EQ(Node::live, 0);
        EXPECT_EQ(list.get(), nullptr);
        // A cleared list takes new nodes; the block's end then deletes them.
        fill(list);
    }
    EXPECT_EQ(Node::live, 0);
}

} // namespace
} // namespace qv
