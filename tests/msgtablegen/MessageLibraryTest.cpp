// The message libraries as the build makes them, loaded with plain dlopen and dlsym the way
// the message catalogue loads them: the table is sorted, and it holds every text of its
// message text file unchanged.

#include "platform/rc/MessageTable.h"

#include "MessageTextFile.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv::test {
namespace {

// A loaded message library and its table, as a map from id to text.
class LoadedTable {
  public:
    // On any failure the constructor records it and returns early, leaving count_ at 0 and texts_
    // empty, so later checks fail instead of crashing. RTLD_LOCAL keeps each library's symbols out
    // of the global scope, so two libraries loaded together are each searched through their own
    // handle.
    explicit LoadedTable(const std::string &path) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
            return;
        }
        auto table = reinterpret_cast<QvMessageTableFunction>(dlsym(handle_, kMessageTableSymbol));
        if (table == nullptr) {
            ADD_FAILURE() << "dlsym " << kMessageTableSymbol << ": " << dlerror();
            return;
        }
        std::size_t count = 0;
        // The table function writes the entry count through its pointer and returns the entries.
        const QvMessageEntry *entries = table(&count);
        if (entries == nullptr) {
            ADD_FAILURE() << "the table of " << path << " is empty";
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (entries[i].text == nullptr) {
                ADD_FAILURE() << "entry " << i << " of " << path << " has no text";
                return;
            }
            // A strict less-than against the previous id checks both order and uniqueness. For
            // example, ids 2, 69, 69 fail at index 2.
            if (i > 0) {
                EXPECT_LT(entries[i - 1].id, entries[i].id) << "table not sorted at " << i;
            }
            // Assigning from the const char pointer copies the text, so texts_ stays valid after
            // the destructor calls dlclose.
            texts_[entries[i].id] = entries[i].text;
        }
        // Set only after every entry has a text, so a table with a null text reports a count of 0.
        count_ = count;
        // The table function must also accept a null count pointer and return the same array.
        EXPECT_EQ(table(nullptr), entries);
    }
    ~LoadedTable() {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    // Copies would each dlclose the one handle, so copying is deleted.
    LoadedTable(const LoadedTable &) = delete;
    LoadedTable &operator=(const LoadedTable &) = delete;

    std::size_t count() const { return count_; }
    const std::map<unsigned int, std::string> &texts() const { return texts_; }
    std::string text(unsigned int id) const {
        const auto it = texts_.find(id);
        return it == texts_.end() ? "<none>" : it->second;
    }

  private:
    void *handle_ = nullptr;
    std::size_t count_ = 0;
    std::map<unsigned int, std::string> texts_;
};

void expectSameTexts(const LoadedTable &table, const std::string &textFile) {
    const MessageTextFile file = readMessageTextFile(textFile);
    // Google Test streams the message only on failure, so front() is called only when problems is
    // non-empty.
    ASSERT_TRUE(file.problems.empty()) << file.problems.front();
    // Comparing the counts catches table entries with no message in the file, which the loop below
    // would miss.
    EXPECT_EQ(table.count(), file.messages.size());
    for (const MessageText &m : file.messages)
        EXPECT_EQ(table.text(m.number), m.text) << "message " << m.number;
}

TEST(MessageLibrary, EnglishTableHoldsEveryTextOfItsFile) {
    const LoadedTable table(QV_MESSAGE_LIBRARY_EN_US);
    EXPECT_EQ(table.text(69), "5010-069 An internal error occurred in module %1$s at line %2$d.");
    EXPECT_EQ(table.text(70),
              "5010-070 An out-of-memory error occurred in module %1$s at line %2$d.");
    EXPECT_EQ(table.text(726), "5010-726 Windows printer driver \"%s\" was not found.");
    EXPECT_EQ(table.text(956), "5010-956");
    EXPECT_EQ(table.text(0), "<none>");
    const std::string usage = table.text(497);
    // Only the start and the end of the multi-line usage text are pinned; its line ends come from
    // the file's continuations.
    EXPECT_EQ(usage.substr(0, 40), "5010-497\nUsage:\n        qvpr [{-d |-p} l");
    EXPECT_EQ(usage.substr(usage.size() - 18), "\n\n        qvpr -h\n");
    expectSameTexts(table, QV_MESSAGE_TEXT_EN_US);
}

TEST(MessageLibrary, GermanFixtureHoldsItsUtf8Texts) {
    const LoadedTable table(QV_MESSAGE_LIBRARY_DE_DE);
    // The literal is split after the hex escape because the next letter, 'c', is a hex digit and
    // would otherwise extend the escape.
    EXPECT_EQ(table.text(632), "5010-632 Die Systemfunktion %1$s hat die Fehlernummer %2$d "
                               "zur\xc3\xbc"
                               "ckgegeben: %3$s");
    EXPECT_EQ(table.text(703), "j");
    expectSameTexts(table, QV_MESSAGE_TEXT_DE_DE);
}

// Both libraries are loaded at once, and the same id 2 must give each library its own text.
TEST(MessageLibrary, EachLibraryKeepsItsOwnTable) {
    const LoadedTable english(QV_MESSAGE_LIBRARY_EN_US);
    const LoadedTable german(QV_MESSAGE_LIBRARY_DE_DE);
    EXPECT_EQ(english.text(2), "5010-002 Specify an object name.");
    EXPECT_EQ(german.text(2), "5010-002 Geben Sie einen Objektnamen an.");
}

} // namespace
} // namespace qv::test
