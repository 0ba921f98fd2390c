/*
 * Tests a most-recently-used list of keyed mrulink elements with a capacity fixed at construction.
 * add puts a new element on top and deletes the bottom one when the count would pass the capacity;
 * find moves a found element to the top; remove deletes by key or by element. order reads the keys
 * top down through down and bottom up through up and compares both with getCount, so each test
 * also checks the double links. Entry's live counter, zeroed in SetUp and checked in TearDown,
 * shows that every element the list took is deleted: evicted, removed, replaced, cleared or
 * destroyed.
 */
#include "common/MRUList.h"

#include <string>

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Entry : mrulink {
    static inline int live = 0;
    explicit Entry(const char *k) : mrulink(Str(k)) { ++live; }
    ~Entry() override { --live; }
};

// Keys from top to bottom, checked against the links in both directions and the count.
std::string order(const MRUList<Entry> &list) {
    std::string down, up;
    for (mrulink *e = list.getTop(); e != nullptr; e = e->down)
        down += e->key.ptr();
    for (mrulink *e = list.getBottom(); e != nullptr; e = e->up)
        up.insert(0, e->key.ptr());
    EXPECT_EQ(down, up);
    EXPECT_EQ(down.size(), list.getCount());
    return down;
}

class MRUListTest : public ::testing::Test {
  protected:
    void SetUp() override { Entry::live = 0; }
    void TearDown() override { EXPECT_EQ(Entry::live, 0); }
};

TEST_F(MRUListTest, EvictsTheLeastRecentlyUsed) {
    MRUList<Entry> list(2);
    for (const char *k : {"a", "b", "c"})
        EXPECT_EQ(list.add(new Entry(k)), 1);
    EXPECT_EQ(order(list), "cb");
    EXPECT_EQ(Entry::live, 2);
    // find moves b from the bottom to the top: "cb" becomes "bc".
    EXPECT_EQ(list.find(Str("b"))->key, Str("b"));
    EXPECT_EQ(order(list), "bc");
    list.add(new Entry("d"));
    EXPECT_EQ(order(list), "db");
    // c was evicted when d came in; a failed find leaves the order as it was.
    EXPECT_EQ(list.find(Str("c")), nullptr);
    EXPECT_EQ(order(list), "db");
}

TEST_F(MRUListTest, AFoundBottomElementIsNotTheOneEvicted) {
    MRUList<Entry> list(3);
    for (const char *k : {"a", "b", "c"})
        list.add(new Entry(k));
    Entry *found = list.find(Str("a"));
    ASSERT_NE(found, nullptr);
    list.add(new Entry("d"));
    // find moved a above c and b, so adding d to the full list evicts b: "cba" becomes "acb", then
    // "dac".
    EXPECT_EQ(order(list), "dac");
    EXPECT_EQ(list.getTop()->down, found);
}

TEST_F(MRUListTest, TheCountFollowsRemovalsAndEvictions) {
    MRUList<Entry> list(3);
    for (const char *k : {"a", "b", "c", "d", "e"})
        list.add(new Entry(k));
    EXPECT_EQ(order(list), "edc");
    EXPECT_EQ(list.remove(Str("d")), 1);
    // The second remove finds no d and returns 0.
    EXPECT_EQ(list.remove(Str("d")), 0);
    EXPECT_EQ(order(list), "ec");
    list.add(new Entry("f"));
    EXPECT_EQ(order(list), "fec");
    EXPECT_EQ(list.remove(list.getBottom()), 1);
    EXPECT_EQ(list.remove(list.getTop()), 1);
    EXPECT_EQ(order(list), "e");
    Entry stranger("s");
    // An element that is not in the list is not removed, and it stays the caller's to destroy.
    EXPECT_EQ(list.remove(&stranger), 0);
    list.add(new Entry("g"));
    list.add(new Entry("h"));
    EXPECT_EQ(order(list), "hge");
    list.clear();
    EXPECT_EQ(order(list), "");
    EXPECT_EQ(list.getTop(), nullptr);
    EXPECT_EQ(list.getBottom(), nullptr);
}

TEST_F(MRUListTest, AddKeepsAPresentKeyAndAddReplaceTakesTheNewOne) {
    MRUList<Entry> list(5);
    Entry *first = new Entry("k");
    list.add(first);
    list.add(new Entry("x"));
    Entry *second = new Entry("k");
    EXPECT_EQ(list.add(second), 0); // not taken: still the caller's
    EXPECT_EQ(order(list), "kx");
    EXPECT_EQ(list.getTop(), first);
    list.add(new Entry("y"));
    // addReplace takes the new element for the present key, deletes the old one and puts the new
    // one on top, so three elements remain: second, y and x.
    EXPECT_EQ(list.addReplace(second), 1);
    EXPECT_EQ(order(list), "kyx");
    EXPECT_EQ(list.getTop(), second);
    EXPECT_EQ(Entry::live, 3);
}

TEST_F(MRUListTest, DestructionDeletesEveryElement) {
    {
        MRUList<Entry> list(4);
        for (const char *k : {"a", "b", "c"})
            list.add(new Entry(k));
    }
    EXPECT_EQ(Entry::live, 0);
}

} // namespace
} // namespace qv
