#pragma once
// A reader of message text files written for the tests from the file format alone, so that the
// data file and the built libraries can be checked against something other than msgtablegen.
// It is strict: a message line is "number<TAB>\"text\"" with a decimal number without leading
// zeros; a text spans lines only through \n\ at a line's end; the only other backslash
// sequence allowed is \" (a double quote). Texts come back as the libraries hold them: \"
// as a double quote and each \n\ as a line end.

#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

struct MessageText {
    unsigned int number = 0;
    std::string text;
    int line = 0;
};

struct MessageTextFile {
    std::vector<MessageText> messages;
    std::vector<std::string> problems; // "line N: what", empty when every line parses
};

// Decodes one segment of text; false when it holds a backslash other than \" or an unescaped
// double quote.
inline bool decodeMessageSegment(const std::string &segment, std::string &out) {
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] == '"')
            return false;
        if (segment[i] == '\\') {
            if (i + 1 >= segment.size() || segment[i + 1] != '"')
                return false;
            ++i;
            out += '"';
            continue;
        }
        out += segment[i];
    }
    return true;
}

inline MessageTextFile readMessageTextFile(const std::string &path) {
    MessageTextFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.problems.push_back("cannot open " + path);
        return file;
    }
    std::string line;
    int lineNumber = 0;
    bool started = false;
    MessageText current;
    bool continuing = false;
    auto problem = [&](const std::string &what) {
        file.problems.push_back("line " + std::to_string(lineNumber) + ": " + what);
    };
    // Takes the text part of a line: its body up to \n\ (then true) or up to the closing quote.
    auto takeText = [&](const std::string &part) {
        const std::string continuation = "\\n\\";
        const bool more = part.size() >= 3 && part.compare(part.size() - 3, 3, continuation) == 0;
        std::string body;
        if (more) {
            body = part.substr(0, part.size() - 3);
        } else if (!part.empty() && part.back() == '"') {
            body = part.substr(0, part.size() - 1);
        } else {
            problem("a text ends neither with a double quote nor with \\n\\");
            return false;
        }
        if (!decodeMessageSegment(body, current.text))
            problem("a backslash other than \\\" or an unescaped double quote in a text");
        if (more)
            current.text += '\n';
        return more;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!started) {
            if (line.size() < 2 || line[0] != '1' || (line[1] != '\t' && line[1] != ' '))
                continue;
            started = true;
        }
        if (continuing) {
            continuing = takeText(line);
            if (!continuing)
                file.messages.push_back(current);
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab > 3 || line.compare(tab, 2, "\t\"") != 0) {
            problem("not a message line");
            continue;
        }
        const std::string number = line.substr(0, tab);
        if (number.find_first_not_of("0123456789") != std::string::npos || number[0] == '0') {
            problem("message number " + number + " is not a decimal number from 1 to 999");
            continue;
        }
        current = MessageText{static_cast<unsigned int>(std::stoul(number)), {}, lineNumber};
        continuing = takeText(line.substr(tab + 2));
        if (!continuing)
            file.messages.push_back(current);
    }
    if (continuing)
        problem("message " + std::to_string(current.number) + " is not closed");
    if (!started)
        file.problems.push_back("no line begins with message 1");
    return file;
}

} // namespace qv::test
