/*
 * Tests the SimpleList family: SimpleListBase stores raw item pointers, SimpleList<T> stores and
 * frees its own copies, SortedSimpleList orders through a comparator that receives a context
 * pointer, and SimpleQueue hands items out first in, first out. The fixture zeroes Tracked::live
 * before each test and expects it back at zero afterwards, so every copy a list makes must be
 * freed exactly once. A list has its own cursor, driven by reset, getNext, find and current, and
 * that cursor is separate from any SimpleListIterator walking the same list.
 */
#include "common/SimpleList.h"

#include <string>

#include <gtest/gtest.h>

#include "ContainerTestSupport.h"

namespace qv {
namespace {

using test::Tracked;

// The tags of a Tracked list, in list order, walked with an independent iterator.
std::string tags(const SimpleListBase &list) {
    std::string out;
    // Walks with a separate iterator so that printing a list never moves the list's own cursor,
    // which several tests check.
    SimpleListIterator it(list);
    while (void *item = it.next())
        out += static_cast<Tracked *>(item)->tag;
    return out;
}

// Ints stored without copies: the item pointers point at these.
int values[] = {0, 1, 2, 3, 4, 5};

std::string ints(const SimpleListBase &list) {
    std::string out;
    SimpleListIterator it(list);
    while (void *item = it.next())
        out += std::to_string(*static_cast<int *>(item));
    return out;
}

// Returns 0 on a match, the way a comparison would, and 1 otherwise.
int intEqual(const void *key, const void *item) {
    return *static_cast<const int *>(key) == *static_cast<const int *>(item) ? 0 : 1;
}

int byKey(const void *, const void *a, const void *b) {
    // The sign of the key difference orders the items. The context argument is ignored here.
    return static_cast<const Tracked *>(a)->key - static_cast<const Tracked *>(b)->key;
}

class SimpleListTest : public ::testing::Test {
  protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "copies leaked or freed twice"; }
};

TEST_F(SimpleListTest, SortedInsertionKeepsArrivalOrderOfEqualKeys) {
    struct Case {
        std::vector<std::pair<int, char>> inserts;
        std::string order;
    };
    // In the last case, keys 3a, 1b, 3c, 1d are ordered as 1b, 1d, 3a, 3c, giving "bdac". A new
    // item goes after every stored item with the same key.
    const Case cases[] = {
        {{{5, 'a'}, {5, 'b'}, {5, 'c'}}, "abc"},            // duplicates stay in arrival order
        {{{5, 'a'}, {7, 'b'}, {1, 'c'}}, "cab"},            // a smaller key becomes the head
        {{{2, 'a'}, {9, 'b'}, {5, 'c'}, {5, 'd'}}, "acdb"}, // duplicates inserted in the middle
        {{{3, 'a'}, {1, 'b'}, {3, 'c'}, {1, 'd'}}, "bdac"},
    };
    for (const auto &c : cases) {
        SortedSimpleList<Tracked> list(byKey, nullptr);
        for (auto [key, tag] : c.inserts)
            ASSERT_EQ(list.insert(Tracked(key, tag)), 0);
        EXPECT_EQ(tags(list), c.order);
        EXPECT_EQ(list.getNumElems(), static_cast<int>(c.inserts.size()));
    }
}

struct Due {
    int at;
};

// Orders alarm-like pointers through a context, as the alarm clock does.
int dueBefore(const void *context, const void *a, const void *b) {
    EXPECT_EQ(*static_cast<const int *>(context), 42);
    // a and b point at the stored elements, which are themselves Due pointers, hence the second
    // dereference.
    const Due *x = *static_cast<Due *const *>(a);
    const Due *y = *static_cast<Due *const *>(b);
    // The comparator never returns a positive value, yet sameAsLate still ends up after late. An
    // equal result is therefore enough for the new item to pass a stored one.
    return x->at < y->at ? -1 : 0;
}

TEST_F(SimpleListTest, SortedPointerListPassesPointersToTheElementsAndTheContext) {
    int context = 42;
    Due early{1}, late{9}, sameAsLate{9};
    SortedSimpleList<Due *> list(dueBefore, &context);
    list.insert(&late);
    list.insert(&sameAsLate);
    list.insert(&early);
    list.reset();
    EXPECT_EQ(*list.getNext(), &early);
    EXPECT_EQ(*list.getNext(), &late);
    EXPECT_EQ(*list.getNext(), &sameAsLate);
    EXPECT_EQ(list.getNext(), nullptr);
}

TEST_F(SimpleListTest, InsertAtPlacesBeforeOrAfterTheFirstMatch) {
    struct Case {
        int key;
        int before;
        int result;
        std::string order;
    };
    // before set to 1 inserts ahead of the first item equal to key, and 0 inserts after it. With 2
    // as the key that gives "1023" and "1203". A key that is not listed returns -1 and inserts
    // nothing.
    const Case cases[] = {
        {9, 1, -1, "123"}, // key not listed: nothing inserted
        {1, 1, 0, "0123"}, // before the head: new head
        {3, 0, 0, "1230"}, // after the tail: new tail
        {2, 1, 0, "1023"}, {2, 0, 0, "1203"},
    };
    for (const auto &c : cases) {
        SimpleListBase list;
        for (int i = 1; i <= 3; ++i)
            list.insertz(&values[i]);
        EXPECT_EQ(list.insertAt(&values[0], &c.key, c.before, nullptr, intEqual), c.result);
        EXPECT_EQ(ints(list), c.order) << "key " << c.key << " before " << c.before;
        // The walked length must agree with getNumElems, so the count is updated on every path
        // through insertAt.
        EXPECT_EQ(ints(list).size(), static_cast<size_t>(list.getNumElems()));
    }
    SimpleListBase empty;
    int key = 1;
    EXPECT_EQ(empty.insertAt(&values[0], &key, 1, nullptr, intEqual), -1);
    EXPECT_EQ(empty.getNumElems(), 0);
}

TEST_F(SimpleListTest, FindMovesOnlyTheListsOwnCursor) {
    SimpleListBase list;
    for (int i = 1; i <= 4; ++i)
        list.insertz(&values[i]);
    SimpleListIterator it(list);
    list.reset();
    EXPECT_EQ(list.getNext(), &values[1]);
    EXPECT_EQ(it.next(), &values[1]);

    int key = 3;
    EXPECT_EQ(list.find(&key, intEqual), &values[3]);
    EXPECT_EQ(list.getNext(), &values[3]); // the walk continues from the match
    EXPECT_EQ(it.next(), &values[2]);      // the iterator is not disturbed
    int missing = 7;
    // A failed find leaves the cursor past the end, so the following getNext returns nullptr.
    EXPECT_EQ(list.find(&missing, intEqual), nullptr);
    EXPECT_EQ(list.getNext(), nullptr);
    // tail moves the iterator so that the next call returns the last item, and 3 is never
    // returned.
    EXPECT_EQ(it.tail(), &values[4]);
    EXPECT_EQ(it.next(), &values[4]);
    EXPECT_EQ(it.next(), nullptr);
}

TEST_F(SimpleListTest, RemovingEndsAndTheOnlyItem) {
    SimpleListBase list;
    EXPECT_EQ(list.removeHead(), nullptr);
    EXPECT_EQ(list.removeTail(), nullptr);
    list.insertz(&values[1]);
    EXPECT_EQ(list.removeHead(), &values[1]);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
    EXPECT_EQ(list.getNumElems(), 0);
    list.inserta(&values[2]);
    list.inserta(&values[1]);
    list.insertz(&values[3]);
    EXPECT_EQ(list.removeTail(), &values[3]);
    EXPECT_EQ(list.tail(), &values[2]);
    EXPECT_EQ(list.removeItemAddr(&values[1]), &values[1]);
    // The address is no longer listed, so the second removal finds nothing and returns nullptr.
    EXPECT_EQ(list.removeItemAddr(&values[1]), nullptr);
    EXPECT_EQ(ints(list), "2");
}

TEST_F(SimpleListTest, UnlinkingPutsTheListsCursorBackOnTheHead) {
    SimpleListBase list;
    for (int i = 1; i <= 4; ++i)
        list.insertz(&values[i]);
    list.reset();
    list.getNext();
    list.getNext();
    list.getNext(); // the cursor stands on 4
    EXPECT_EQ(list.removeTail(), &values[4]);
    // Removing any item, even one away from the cursor, puts the cursor back on the head item (1).
    EXPECT_EQ(list.current(), &values[1]);
}

TEST_F(SimpleListTest, AnIteratorSurvivesRemovalOfTheItemItJustReturned) {
    SimpleList<Tracked> list;
    for (char t : std::string("abcdef"))
        list.insert(Tracked(t - 'a', t));
    SimpleListIterator it(list);
    while (auto *item = static_cast<Tracked *>(it.next()))
        if (item->key % 2 == 0)
            SimpleList<Tracked>::free_item(list.removeItemAddr(item));
    EXPECT_EQ(tags(list), "bdf");
    // Keys run from 0 for 'a', so the even keys of a, c and e were removed and three copies
    // remain.
    EXPECT_EQ(Tracked::live, 3);
}

int isEven(void *item) { return static_cast<Tracked *>(item)->key % 2 == 0; }
int never(void *) { return 0; }

TEST_F(SimpleListTest, RemoveItemsUnlinksAndFreesEverySelectedItem) {
    SimpleList<Tracked> list;
    for (char t : std::string("abcde"))
        list.insert(Tracked(t - 'a', t));
    // removeItems returns 1 when nothing was selected and 0 when at least one item was unlinked
    // and freed.
    EXPECT_EQ(list.removeItems(never, SimpleList<Tracked>::free_item), 1);
    EXPECT_EQ(list.removeItems(isEven, SimpleList<Tracked>::free_item), 0);
    EXPECT_EQ(tags(list), "bd");
    EXPECT_EQ(list.getNumElems(), 2);
    EXPECT_EQ(Tracked::live, 2);
}

TEST_F(SimpleListTest, TypedRemoveDestroysTheMatchingCopy) {
    SimpleList<Tracked> list;
    list.insert(Tracked(1, 'a'));
    list.insert(Tracked(2, 'b'));
    list.insert(Tracked(1, 'c'));
    EXPECT_EQ(Tracked::live, 3);
    // Tracked(1) matches by key, and only 'a', the first item with key 1, is removed. 'c' stays,
    // and a key that matches nothing returns 1.
    EXPECT_EQ(list.remove(Tracked(1)), 0); // the first match only
    EXPECT_EQ(tags(list), "bc");
    EXPECT_EQ(list.remove(Tracked(7)), 1);
    EXPECT_EQ(Tracked::live, 2);
}

TEST_F(SimpleListTest, APointerListOwnsItsCellsButNotTheObjects) {
    Tracked a(1, 'a'), b(2, 'b');
    {
        SimpleList<Tracked *> list;
        list.insert(&a);
        list.insert(&b);
        EXPECT_EQ(list.remove(&a), 0);
        list.insert(&a);
        // clean empties the cells of a pointer list, and neither it nor the destructor destroys a
        // or b.
        list.clean();
        list.insert(&b);
    }
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_EQ(a.key, 1);
}

TEST_F(SimpleListTest, CopiesAreIndependentAndCompareEqual) {
    SimpleList<Tracked> list;
    for (char t : std::string("xyz"))
        list.insert(Tracked(t, t));
    SimpleList<Tracked> copy(list);
    EXPECT_EQ(list.compare(copy, SimpleList<Tracked>::item_equal_func), 0);
    // Without an equality function, items compare by address, and the copy's items are distinct
    // objects.
    EXPECT_EQ(list.compare(copy), 1); // by identity: different copies
    copy.remove(Tracked('y'));
    EXPECT_EQ(tags(list), "xyz");
    EXPECT_EQ(tags(copy), "xz");
    EXPECT_EQ(list.compare(copy, SimpleList<Tracked>::item_equal_func), 1);
    copy = list;
    // Self-assignment must keep the contents rather than freeing them before copying.
    copy = copy;
    EXPECT_EQ(tags(copy), "xyz");
    // Three items in the list and three in the copy.
    EXPECT_EQ(Tracked::live, 6);
}

TEST_F(SimpleListTest, AFailedCopyStoresNothing) {
    SimpleListBase list;
    // A copy function that returns nullptr stands for a failed copy.
    auto failing = [](const void *) -> void * { return nullptr; };
    EXPECT_EQ(list.insertz(&values[1], failing), -1);
    EXPECT_EQ(list.inserta(nullptr), -1);
    EXPECT_EQ(list.getNumElems(), 0);
    SimpleListBase source;
    source.insertz(&values[1]);
    source.insertz(&values[2]);
    list.insertz(&values[3]);
    // The failed copy leaves the target empty: item 3, present before the call, is gone as well.
    EXPECT_EQ(list.copy(source, failing), -1);
    EXPECT_EQ(list.getNumElems(), 0);
}

TEST_F(SimpleListTest, AQueueIsFirstInFirstOut) {
    SimpleQueue<Tracked> queue;
    queue.insert(Tracked(1, 'a'));
    queue.insert(Tracked(2, 'b'));
    // removeHead hands over the copy without freeing it, so the caller frees it.
    auto *first = static_cast<Tracked *>(queue.removeHead());
    EXPECT_EQ(first->tag, 'a');
    SimpleQueue<Tracked>::free_item(first);
    EXPECT_EQ(queue.head()->tag, 'b');
}

} // namespace
} // namespace qv
