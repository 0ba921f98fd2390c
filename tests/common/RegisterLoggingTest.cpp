/*
 * Tests that a RegisterLogging scope adds the user and object to the added text of the calling
 * thread's log records, and that the text goes back to its bare form when the scope ends.
 * FixedRecordClock keeps the leading part of that text the same from run to run.
 */
#include "common/RegisterLogging.h"

#include "common/QvLog.h"

#include "FixedRecordClock.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Shows the added text of the calling thread's records.
struct AddedText : QvLog {
    // Derives from QvLog only to reach buildAddedText from a static member.
    static std::string now() { return buildAddedText(1, nullptr).ptr(); }
};

TEST(RegisterLogging, RecordsNameTheUserAndObjectWhileTheScopeLives) {
    FixedRecordClock clock;
    struct Case {
        const char *object;
        const char *identity;
        const char *added;
    };
    // Only the part of the identity before '@' appears, unless nothing precedes it ("@host" stays
    // whole). An empty object still leaves "->", while an empty identity drops the arrow.
    const Case cases[] = {
        {"job12", "user1@host.example", "1a4 user1->job12"},
        {"lp1", "user1", "1a4 user1->lp1"},
        {"lp1", "@host", "1a4 @host->lp1"},
        {"", "user2", "1a4 user2->"},
        {"queue3", "", "1a4 queue3"},
    };
    for (const Case &c : cases) {
        {
            RegisterLogging scope{Str(c.object), Str(c.identity)};
            EXPECT_EQ(AddedText::now(), c.added) << c.identity;
        }
        // The bare text after each scope shows that the destructor unregisters even when the next
        // case registers again.
        EXPECT_EQ(AddedText::now(), "1a4 ") << "unregistered when the scope ends";
    }
}

} // namespace
} // namespace qv::test
