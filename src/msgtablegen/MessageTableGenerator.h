#pragma once
// MessageTableGenerator turns the message text file of one language into a resource script
// holding one string table, from which the build makes the message library
// qvservice_<locale>. The program msgtablegen (main.cpp) drives it; this class holds the
// reading rules and the script's layout so that both stay in one place.
//
// Input: lines before the first line that begins with "1" and a tab or blank are a header and
// are skipped. From there on a message starts on a line "number<TAB>anything\"text\"" (a blank
// stands in for the tab when the line has none). A text continues on the next line when it
// holds \n\ (an escaped line end and a continuation backslash); the continuation line is taken
// whole. \" in a text stands for a double quote.
//
// Output: the script's header, the language block chosen by the output file's name, the
// STRINGTABLE with one line per message, and the closing lines.
//
// Uses the C++ standard library only: it is built and run before anything else of the tree.
// Not thread-safe; one object reads one file.

#include <cstddef>
#include <ctime>
#include <ostream>
#include <string>

namespace qv {

class MessageTableGenerator {
  public:
    // Longest text written to the string table; longer texts are cut.
    static constexpr std::size_t kMaxTextLength = 4097;

    // script receives the string-table lines; progress receives a line after every 100
    // message lines. Both must outlive the generator.
    MessageTableGenerator(std::ostream &script, std::ostream &progress);
    MessageTableGenerator(const MessageTableGenerator &) = delete;
    MessageTableGenerator &operator=(const MessageTableGenerator &) = delete;

    // Takes one input line, without its line end (a trailing carriage return is dropped).
    void addLine(std::string line);

    // Whether a message is still waiting for its continuation line; such a message is not
    // written. number() gives its number.
    bool isContinuing() const { return continuing_; }
    const std::string &number() const { return number_; }

    // Input lines seen that carried a message number but no double quote, so no text.
    std::size_t linesWithoutText() const { return linesWithoutText_; }

    // Writes the script's lines before the string table: the header with the date and time
    // of generated (formatted in UTC when utc is set, in local time otherwise), the include
    // guard and, when outputName's file name holds a known locale, that language's block.
    static void writeHeader(std::ostream &script, const std::string &outputName,
                            std::time_t generated, bool utc);
    // Writes the lines after the last message.
    static void writeTrailer(std::ostream &script, const std::string &outputName);

  private:
    void addMessageLine(const std::string &line);
    void addContinuationLine(const std::string &line);
    void writeMessage();

    std::ostream &script_;
    std::ostream &progress_;
    bool started_ = false;
    bool continuing_ = false;
    std::size_t messageLines_ = 0;
    std::size_t linesWithoutText_ = 0;
    std::string number_;
    std::string text_;
};

} // namespace qv
