/*
 * Splits a command line into words in a single pass, counting each run of backslashes and deciding
 * what it means from the character that follows it.
 */
#include "platform/process/CommandLine.h"

namespace qv::process {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string word;
        bool quoted = false;
        while (i < n) {
            std::size_t backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            // For example, three backslashes before a quote give one backslash and a literal
            // quote, and the quoted state does not change.
            if (i < n && line[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1)
                    word.push_back('"');
                else
                    quoted = !quoted;
                ++i;
                continue;
            }
            // Backslashes before any other character, or at the end of the line, are kept as they
            // are.
            word.append(backslashes, '\\');
            if (i >= n || (!quoted && isBlank(line[i])))
                break;
            word.push_back(line[i]);
            ++i;
        }
        // The word is pushed even when it is empty, so "" gives one empty word.
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace qv::process
