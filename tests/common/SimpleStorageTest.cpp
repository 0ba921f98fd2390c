/*
 * Tests SimpleStorage<T>, a growable array addressed by 1-based positions, and SimpleStack built
 * on it. Storage starts with capacity 0 and grows in steps of the second constructor argument.
 * Operations at positions outside 1..N return -1 and change nothing. As in the list tests, the
 * fixture checks Tracked::live before and after each test, so each stored copy must be freed
 * exactly once, whether by delete, replace, clean or destruction.
 */
#include "common/SimpleStorage.h"

#include <string>

#include <gtest/gtest.h>

#include "ContainerTestSupport.h"

namespace qv {
namespace {

using test::Tracked;

// Positions are 1-based, so n runs from 1 to getNumElems, and getNthElem copies each element into
// t.
std::string tags(const SimpleStorage<Tracked> &storage) {
    std::string out;
    for (int n = 1; n <= storage.getNumElems(); ++n) {
        Tracked t;
        EXPECT_EQ(storage.getNthElem(n, &t), 0);
        out += t.tag;
    }
    return out;
}

class SimpleStorageTest : public ::testing::Test {
  protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "copies leaked or freed twice"; }
};

TEST_F(SimpleStorageTest, GrowsLinearlyByItsStepAndReportsPositions) {
    SimpleStorage<int> storage(5, 10);
    EXPECT_EQ(storage.getCapacity(), 0);
    for (int i = 1; i <= 21; ++i) {
        int position = 0;
        ASSERT_EQ(storage.add(i * 100, &position), 0);
        EXPECT_EQ(position, i);
        // Capacity rounds up to the step of 10: adds 1 to 10 give 10, add 11 gives 20 and add 21
        // gives 30.
        EXPECT_EQ(storage.getCapacity(), (i + 9) / 10 * 10) << "after add " << i;
    }
    int value = 0;
    EXPECT_EQ(storage.getNthElem(11, value), 0);
    EXPECT_EQ(value, 1100);
}

TEST_F(SimpleStorageTest, PositionsOutsideTheRangeAreRefused) {
    SimpleStorage<Tracked> storage(10, 10);
    Tracked out(99, 'o');
    // insert places an element ahead of an existing position, so an empty storage has no valid
    // position to insert at.
    EXPECT_EQ(storage.insert(Tracked(1, 'a'), 1), -1); // an empty storage takes no insert
    storage.add(Tracked(1, 'a'));
    storage.add(Tracked(2, 'b'));
    // 3 is one past the last element and is refused like 0 and negative positions, so insert
    // cannot append.
    for (int n : {0, -1, 3, 1000}) {
        EXPECT_EQ(storage.getNthElem(n, &out), -1) << n;
        EXPECT_EQ(storage.replaceNthElem(n, Tracked(5, 'x')), -1) << n;
        EXPECT_EQ(storage.deleteElem(n), -1) << n;
        EXPECT_EQ(storage.insert(Tracked(5, 'x'), n), -1) << n;
    }
    // A refused getNthElem leaves its output as it was.
    EXPECT_EQ(out.tag, 'o'); // untouched
    EXPECT_EQ(tags(storage), "ab");
}

TEST_F(SimpleStorageTest, EditingKeepsOrderAndFreesWhatItReplaces) {
    SimpleStorage<Tracked> storage(10, 10);
    for (char t : std::string("abc"))
        storage.add(Tracked(t, t));
    EXPECT_EQ(storage.insert(Tracked('x', 'x'), 1), 0);
    EXPECT_EQ(storage.insert(Tracked('y', 'y'), 3), 0);
    // Inserting x at 1 gives "xabc", and y at 3 then goes ahead of 'b', giving "xaybc".
    EXPECT_EQ(tags(storage), "xaybc");
    EXPECT_EQ(storage.replaceNthElem(5, Tracked('z', 'z')), 0);
    EXPECT_EQ(storage.deleteElem(2), 0);
    // Replacing position 5 turns 'c' into 'z', and deleting position 2 drops 'a'.
    EXPECT_EQ(tags(storage), "xybz");
    // findNth returns the 1-based position of the first equal element, or -1 when there is none.
    EXPECT_EQ(storage.findNth(Tracked('b')), 3);
    EXPECT_EQ(storage.findNth(Tracked('q')), -1);
    // Four elements remain. The replaced 'c' and the deleted 'a' were freed, and the temporaries
    // have already gone.
    EXPECT_EQ(Tracked::live, 4);

    Tracked key('y');
    // The base deleteElem removes the first element equal to key and frees it with the function
    // given.
    EXPECT_EQ(storage.SimpleStorageBase::deleteElem(&key, SimpleStorage<Tracked>::item_equal_func,
                                                    SimpleStorage<Tracked>::free_item),
              0);
    Tracked absent('q');
    // A key that matches nothing still returns 0, and the storage is unchanged.
    EXPECT_EQ(storage.SimpleStorageBase::deleteElem(&absent,
                                                    SimpleStorage<Tracked>::item_equal_func,
                                                    SimpleStorage<Tracked>::free_item),
              0);
    EXPECT_EQ(tags(storage), "xbz");
}

TEST_F(SimpleStorageTest, HoldsAtMost32767Items) {
    SimpleStorage<short> storage(10, 1000);
    // MaxElems is 32767, the limit that getNumElems shows below.
    for (int i = 0; i < SimpleStorageBase::MaxElems; ++i)
        ASSERT_EQ(storage.add(static_cast<short>(i)), 0);
    // Once full, both add and insert return -1.
    EXPECT_EQ(storage.add(1), -1);
    EXPECT_EQ(storage.insert(1, 1), -1);
    EXPECT_EQ(storage.getNumElems(), 32767);
    short last = 0;
    EXPECT_EQ(storage.getNthElem(32767, last), 0);
    // The values stored were 0 to 32766, so position 32767 holds 32766.
    EXPECT_EQ(last, 32766);
}

TEST_F(SimpleStorageTest, AStepBelowOneStillGrows) {
    // A step of 0 is still treated as growth, so adds keep succeeding.
    SimpleStorage<int> storage(0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(storage.add(i), 0);
    EXPECT_EQ(storage.getNumElems(), 3);
}

TEST_F(SimpleStorageTest, CopiesAreIndependentAndCompareEqual) {
    SimpleStorage<Tracked> storage(10, 10);
    for (char t : std::string("pq"))
        storage.add(Tracked(t, t));
    SimpleStorage<Tracked> copy(storage);
    EXPECT_EQ(copy.compare(storage, SimpleStorage<Tracked>::item_equal_func), 0);
    copy.deleteElem(1);
    EXPECT_EQ(copy.compare(storage, SimpleStorage<Tracked>::item_equal_func), 1);
    EXPECT_EQ(tags(storage), "pq");
    copy = storage;
    EXPECT_EQ(tags(copy), "pq");
    // clean frees the elements and the buffer too, so the capacity drops back to 0.
    copy.clean();
    EXPECT_EQ(copy.getNumElems(), 0);
    EXPECT_EQ(copy.getCapacity(), 0);
}

TEST_F(SimpleStorageTest, APointerStorageFreesItsCellsButNotTheObjects) {
    Tracked a(1, 'a');
    {
        SimpleStorage<Tracked *> storage(10, 10);
        storage.add(&a);
        storage.add(&a);
        // The same pointer stored twice: deleting position 1 leaves the second cell, and a itself
        // survives.
        EXPECT_EQ(storage.deleteElem(1), 0);
        Tracked *out = nullptr;
        EXPECT_EQ(storage.getNthElem(1, out), 0);
        EXPECT_EQ(out, &a);
    }
    EXPECT_EQ(Tracked::live, 1);
}

TEST_F(SimpleStorageTest, AStackPopsFromTheTop) {
    SimpleStack<Tracked> stack;
    Tracked out(0, 'o');
    EXPECT_EQ(stack.pop(&out), -1);
    EXPECT_EQ(out.tag, 'o');
    // top on an empty stack returns a default element, whose key is 0, instead of failing.
    EXPECT_EQ(stack.top().key, 0); // default element when empty
    stack.add(Tracked(1, 'a'));
    stack.add(Tracked(2, 'b'));
    EXPECT_EQ(stack.top().tag, 'b');
    EXPECT_EQ(stack.pop(&out), 0);
    EXPECT_EQ(out.tag, 'b');
    EXPECT_EQ(stack.pop(&out), 0);
    EXPECT_EQ(out.tag, 'a');
    EXPECT_EQ(stack.getNumElems(), 0);
    // The stack and the default element that top returned hold no copies now.
    EXPECT_EQ(Tracked::live, 1); // only out
}

} // namespace
} // namespace qv
