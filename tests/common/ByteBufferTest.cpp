/*
 * Checks ByteBuffer, a growable NUL-terminated text buffer that keeps up to 32 bytes in an inline
 * store and moves to the heap beyond that. capacity counts usable bytes, while numBytesAllocated
 * counts heap bytes including the terminator and stays 0 while inline. Appends stop at an embedded
 * NUL and refuse null text or negative counts, and reset and clean shrink the store again. Number
 * formatting, comparison, copying and the length-prefixed stream form of outstd and instd are
 * covered as well.
 */
#include "common/ByteBuffer.h"

#include "StrTestSupport.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::text;

TEST(ByteBuffer, GrowthKeepsShortTextsInlineAndDoublesLongOnes) {
    struct Case {
        const char *how;
        int bytes;
        bool oneAtATime;
        int capacity;
        int allocated;
    };
    // Inline, 32 bytes need no heap. The 33rd byte moves the text to a heap store of capacity 64
    // with 65 allocated, one extra for the terminator. Growth keeps doubling, so 100 bytes land in
    // 128 and 129 bytes in 256, whether they come at once or one by one.
    const Case cases[] = {
        {"empty", 0, false, 32, 0},
        {"32 bytes fit the inline store", 32, false, 32, 0},
        {"the 33rd byte moves to the heap", 33, true, 64, 65},
        {"100 bytes at once", 100, false, 128, 129},
        {"100 bytes one by one", 100, true, 128, 129},
        {"129 bytes one by one", 129, true, 256, 257},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ByteBuffer b;
        const std::string data(static_cast<size_t>(c.bytes), 'x');
        if (c.oneAtATime) {
            for (int i = 0; i < c.bytes; ++i) {
                ASSERT_EQ(b.appendCharArray("x", 1), 1);
            }
        } else {
            ASSERT_EQ(b.appendCharArray(data.c_str(), c.bytes), 1);
        }
        EXPECT_EQ(text(b), data);
        EXPECT_EQ(b.capacity(), c.capacity);
        EXPECT_EQ(b.numBytesAllocated(), c.allocated);
        EXPECT_EQ(b.ptr()[b.numBytes()], '\0');
    }
}

TEST(ByteBuffer, LargeIncreaseLengthGrowsInItsOwnSteps) {
    // With an increase length of 1000, the first step out of the 32-byte inline store adds 1000
    // instead of doubling: 32 + 1000 = 1032.
    ByteBuffer b(1000, -1);
    b.appendCharArray(std::string(33, 'a').c_str(), -1);
    EXPECT_EQ(b.capacity(), 1032);
}

TEST(ByteBuffer, MillionSingleByteAppendsComplete) {
    ByteBuffer b;
    for (int i = 0; i < 1000000; ++i) {
        ASSERT_EQ(b.appendCharArray(i % 2 ? "b" : "a", 1), 1);
    }
    ASSERT_EQ(b.numBytes(), 1000000);
    EXPECT_EQ(std::strlen(b.ptr()), 1000000u);
    EXPECT_EQ(b.getCharAtIndex(999999), 'b');
    // The bound keeps growth within twice the content, and strlen equal to numBytes shows the
    // terminator sits only at the end.
    EXPECT_LT(b.capacity(), 2000000);
}

TEST(ByteBuffer, AppendStopsAtNulAndRefusesBadCounts) {
    struct Case {
        const char *how;
        const char *bytes;
        int n;
        unsigned char result;
        const char *content;
    };
    const char withNul[] = {'a', 'b', '\0', 'c', 'd'};
    // appendCharArray returns 1 on success and 0 on refusal. A count of -1 takes the whole C
    // string, a larger count stops at the terminator, and a refused call leaves "p" unchanged.
    const Case cases[] = {
        {"whole C string", "abc", -1, 1, "pabc"},
        {"count larger than the text", "abc", 10, 1, "pabc"},
        {"embedded NUL cuts", withNul, 5, 1, "pab"},
        {"count zero", "abc", 0, 1, "p"},
        {"negative count", "abc", -2, 0, "p"},
        {"null text", nullptr, 3, 0, "p"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ByteBuffer b("p");
        EXPECT_EQ(b.appendCharArray(c.bytes, c.n), c.result);
        EXPECT_EQ(text(b), c.content);
    }
}

TEST(ByteBuffer, AppendingItsOwnTextIsSafe) {
    // Every source below points into b's own store while b rewrites it: 30 + 30 gives 60, b += b
    // doubles that to 120, the tail from offset 100 leaves 20, and loading 100 bytes from offset 5
    // stops at the end of those 20, giving 15.
    ByteBuffer b(std::string(30, 'q').c_str());
    b.appendCharArray(b.ptr(), -1); // crosses from the inline store to the heap
    b += b;
    EXPECT_EQ(text(b), std::string(120, 'q'));
    b = b.ptr() + 100;
    EXPECT_EQ(text(b), std::string(20, 'q'));
    b.loadBuffer(b.ptr() + 5, 100);
    EXPECT_EQ(text(b), std::string(15, 'q'));
}

TEST(ByteBuffer, LoadBufferReplacesTheContent) {
    ByteBuffer b("previous");
    EXPECT_EQ(b.loadBuffer("abcdef", 3), 1);
    EXPECT_EQ(text(b), "abc");
    const char withNul[] = {'x', '\0', 'y'};
    // loadBuffer also stops at an embedded NUL, and a count of 0 empties the buffer.
    b.loadBuffer(withNul, 3);
    EXPECT_EQ(text(b), "x");
    b.loadBuffer("abc", 0);
    EXPECT_TRUE(b.isEmpty());
}

TEST(ByteBuffer, SetPerceivedLengthStaysWithinTheStore) {
    ByteBuffer b("abcdef");
    EXPECT_EQ(b.setPerceivedLength(3), 1);
    EXPECT_EQ(text(b), "abc");
    // The perceived length may go up to the capacity, 32 while inline, which exposes bytes past
    // the text; capacity + 1 and -1 return 0 and leave the length at 32.
    EXPECT_EQ(b.setPerceivedLength(b.capacity()), 1);
    EXPECT_EQ(b.numBytes(), 32);
    EXPECT_EQ(b.setPerceivedLength(b.capacity() + 1), 0);
    EXPECT_EQ(b.setPerceivedLength(-1), 0);
    EXPECT_EQ(b.numBytes(), 32);
}

TEST(ByteBuffer, ResetShrinksToTheResetLength) {
    struct Case {
        int resetLength;
        int allocatedAfter;
    };
    // After growing to 300 and shrinking to 160, 161 bytes are allocated. With a reset length of
    // -1, reset keeps that store, 0 releases it, and 100 leaves 101 allocated; every case empties
    // the content.
    const Case cases[] = {{-1, 161}, {0, 0}, {100, 101}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resetLength);
        ByteBuffer b;
        b.resizeCharArray(300);
        b.resizeCharArray(160); // shrinks to fit
        ASSERT_EQ(b.numBytesAllocated(), 161);
        b = "content";
        b.setResetLength(c.resetLength);
        EXPECT_EQ(b.reset(), 1);
        EXPECT_TRUE(b.isEmpty());
        EXPECT_EQ(b.numBytesAllocated(), c.allocatedAfter);
    }
}

TEST(ByteBuffer, ResizeBelowTheLengthCutsAndCleanReturnsInline) {
    ByteBuffer b(std::string(100, 'z').c_str());
    EXPECT_EQ(b.resizeCharArray(40), 1);
    EXPECT_EQ(text(b), std::string(40, 'z'));
    EXPECT_EQ(b.clean(), 1); // too long for the inline store: emptied, not cut
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.numBytesAllocated(), 0);

    // Only 10 of the 50 bytes are in use, so clean keeps them and returns to the inline store.
    ByteBuffer shortOne(std::string(50, 'y').c_str());
    shortOne.setPerceivedLength(10);
    EXPECT_EQ(shortOne.clean(), 1);
    EXPECT_EQ(text(shortOne), std::string(10, 'y'));
    EXPECT_EQ(shortOne.numBytesAllocated(), 0);
}

TEST(ByteBuffer, IncreaseLengthTakesOnlyPositiveValues) {
    ByteBuffer b(64, -1);
    // Zero and negative values are ignored, so the 64 from the constructor stays.
    b.setIncreaseLength(0);
    b.setIncreaseLength(-5);
    EXPECT_EQ(b.getIncreaseLength(), 64);
    b.setIncreaseLength(7);
    EXPECT_EQ(b.getIncreaseLength(), 7);
}

TEST(ByteBuffer, AssignmentCopiesTextAndLengths) {
    ByteBuffer a("left");
    // Self-assignment keeps the text. Assigning a buffer also copies its increase and reset
    // lengths, and assigning a null C string empties the buffer. The clone compares equal yet
    // reports an increase length of 32, not b's 100.
    a = a;
    EXPECT_EQ(text(a), "left");
    ByteBuffer b(100, 50);
    b = "right";
    a = b;
    EXPECT_EQ(text(a), "right");
    EXPECT_EQ(a.getIncreaseLength(), 100);
    EXPECT_EQ(a.getResetLength(), 50);
    a = static_cast<const char *>(nullptr);
    EXPECT_TRUE(a.isEmpty());
    std::unique_ptr<ByteBuffer> copy = b.clone();
    EXPECT_TRUE(*copy == b);
    EXPECT_EQ(copy->getIncreaseLength(), 32);
}

TEST(ByteBuffer, NumbersAsText) {
    struct Case {
        const char *how;
        void (*apply)(ByteBuffer &);
        const char *content;
    };
    // Floating values print with six significant digits in %g style, so 2/3 gives "0.666667" and
    // 1e20 gives "1e+20"; integers print in full. toInt64 replaces the content with the rounded
    // whole number, 12345.6 giving 12346, and 1e308 gives 309 digits starting with '1'.
    const Case cases[] = {
        {"double", [](ByteBuffer &b) { b.append(3.5); }, "p3.5"},
        {"two thirds", [](ByteBuffer &b) { b.append(2.0 / 3); }, "p0.666667"},
        {"float", [](ByteBuffer &b) { b.append(0.25f); }, "p0.25"},
        {"large double", [](ByteBuffer &b) { b.append(1e20); }, "p1e+20"},
        {"long double", [](ByteBuffer &b) { b.append(1.5L); }, "p1.5"},
        {"int", [](ByteBuffer &b) { b.append(-42); }, "p-42"},
        {"long", [](ByteBuffer &b) { b.append(-9000000000L); }, "p-9000000000"},
        {"unsigned long", [](ByteBuffer &b) { b.append(4294967295UL); }, "p4294967295"},
        {"whole number replaces", [](ByteBuffer &b) { b.toInt64(12345.6); }, "12346"},
        {"largest double", [](ByteBuffer &b) { b.toInt64(1e308); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ByteBuffer b("p");
        c.apply(b);
        if (c.content) {
            EXPECT_EQ(text(b), c.content);
        } else {
            EXPECT_EQ(b.numBytes(), 309);
            EXPECT_EQ(b.getCharAtIndex(0), '1');
        }
    }
}

TEST(ByteBuffer, QueriesOutsideTheContent) {
    ByteBuffer b("abc");
    // Indices outside 0 to numBytes - 1 give 0. newCharArray returns a new[] copy that the caller
    // releases. A null C string never compares equal, and even an empty buffer has a non-null ptr.
    EXPECT_EQ(b.getCharAtIndex(2), 'c');
    EXPECT_EQ(b.getCharAtIndex(3), 0);
    EXPECT_EQ(b.getCharAtIndex(-1), 0);
    std::unique_ptr<char[]> copy(b.newCharArray());
    EXPECT_STREQ(copy.get(), "abc");
    EXPECT_TRUE(b == "abc");
    EXPECT_TRUE(b != "abd");
    EXPECT_FALSE(b == static_cast<const char *>(nullptr));
    EXPECT_TRUE(ByteBuffer().ptr() != nullptr);
}

TEST(ByteBuffer, StreamFormWritesLengthBlankAndBytes) {
    struct Out {
        const char *content;
        const char *stream;
    };
    // The stream form is the byte count in decimal, one blank, then the bytes, so an empty buffer
    // writes "0 ".
    for (const Out &c : {Out{"ab c", "4 ab c"}, Out{"", "0 "}}) {
        std::ostringstream os;
        ByteBuffer(c.content).outstd(os);
        EXPECT_EQ(os.str(), c.stream);
    }
}

TEST(ByteBuffer, StreamFormReadsWhatTheStreamHolds) {
    struct Case {
        const char *how;
        std::string stream;
        const char *content;
        const char *rest;
    };
    // instd reads the count, skips one character of any kind, then takes up to that many bytes. A
    // NUL cuts the content but its bytes are still consumed, and an early end or an oversized
    // count keeps what arrived. A negative count or a missing number leaves the content empty and
    // the bytes after it unread; "old" is replaced in every case.
    const Case cases[] = {
        {"plain", "3 xyz!", "xyz", "!"},
        {"any separator", "3:xyz", "xyz", ""},
        {"empty", "0 ", "", ""},
        {"NUL cuts", std::string("5 ab\0cd", 7), "ab", ""},
        {"stream ends early", "9 abc", "abc", ""},
        {"damaged length", "2000000000 ab", "ab", ""},
        {"negative length", "-4 abcd", "", "abcd"},
        {"no length", "x", "", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        std::istringstream is(c.stream);
        ByteBuffer b("old");
        b.instd(is);
        EXPECT_EQ(text(b), c.content);
        // Clears the fail or end flags left by instd, so the remainder can still be read.
        is.clear();
        std::string rest;
        std::getline(is, rest, '\n');
        EXPECT_EQ(rest, c.rest);
    }
}

} // namespace
} // namespace qv
