#include "platform/rc/StringTableCompiler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace qv {

namespace {

enum class TokenKind { End, Word, Text, Punct };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string value; // the word, the decoded text, or the punctuation character
    int line = 1;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUtf8(const std::string &text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        unsigned int code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3f);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) ||
            (length == 4 && (code < 0x10000 || code > 0x10ffff)))
            return false;
        i += length;
    }
    return true;
}

// Splits a script into words, texts and punctuation, passing over blanks, comments and
// preprocessor lines.
class Lexer {
  public:
    explicit Lexer(const std::string &script) : s_(script) {}

    // False with error set when the script cannot be split.
    bool next(Token &token) {
        if (!skipSpace())
            return false;
        token = Token{};
        token.line = line_;
        if (pos_ >= s_.size())
            return true;
        const char c = s_[pos_];
        if (c == '"')
            return readText(token);
        if (isWordChar(c)) {
            const std::size_t start = pos_;
            while (pos_ < s_.size() && isWordChar(s_[pos_]))
                ++pos_;
            token.kind = TokenKind::Word;
            token.value = s_.substr(start, pos_ - start);
            return true;
        }
        if (c == '{' || c == '}' || c == ',') {
            ++pos_;
            token.kind = TokenKind::Punct;
            token.value = std::string(1, c);
            return true;
        }
        return fail(std::string("unexpected character '") + c + "'");
    }

    const std::string &error() const { return error_; }
    int line() const { return line_; }

  private:
    bool fail(const std::string &what) {
        error_ = what;
        return false;
    }

    bool atLineStart(std::size_t at) const {
        while (at > 0) {
            const char c = s_[at - 1];
            if (c == '\n')
                return true;
            if (c != ' ' && c != '\t' && c != '\r')
                return false;
            --at;
        }
        return true;
    }

    void advanceOver(char c) {
        if (c == '\n')
            ++line_;
        ++pos_;
    }

    bool skipSpace() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                advanceOver(c);
            } else if (c == '#' && atLineStart(pos_)) {
                // A preprocessor line, continued by a backslash before its line end.
                while (pos_ < s_.size() && s_[pos_] != '\n') {
                    if (s_[pos_] == '\\' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') {
                        ++pos_;
                        advanceOver('\n');
                    } else {
                        ++pos_;
                    }
                }
            } else if (s_.compare(pos_, 2, "//") == 0) {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else if (s_.compare(pos_, 2, "/*") == 0) {
                const std::size_t end = s_.find("*/", pos_ + 2);
                if (end == std::string::npos)
                    return fail("comment not closed");
                while (pos_ < end + 2)
                    advanceOver(s_[pos_]);
            } else {
                return true;
            }
        }
        return true;
    }

    // Reads a text in double quotes, decoding "" and the backslash escapes.
    bool readText(Token &token) {
        ++pos_; // the opening quote
        std::string text;
        while (true) {
            if (pos_ >= s_.size())
                return fail("text not closed");
            const char c = s_[pos_];
            if (c == '\n' || c == '\r')
                return fail("line end inside a text");
            if (c == '"') {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                    text += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            if (c == '\\' && pos_ + 1 < s_.size()) {
                readEscape(text);
                continue;
            }
            text += c;
            ++pos_;
        }
        if (text.find('\0') != std::string::npos)
            return fail("a text holds a NUL character");
        token.kind = TokenKind::Text;
        token.value = std::move(text);
        return true;
    }

    // pos_ stands on a backslash that a character follows.
    void readEscape(std::string &text) {
        const char e = s_[pos_ + 1];
        switch (e) {
        case 'n':
            text += '\n';
            pos_ += 2;
            return;
        case 't':
            text += '\t';
            pos_ += 2;
            return;
        case 'r':
            text += '\r';
            pos_ += 2;
            return;
        case '\\':
        case '"':
            text += e;
            pos_ += 2;
            return;
        case 'x':
        case 'X': {
            std::size_t at = pos_ + 2;
            int value = 0;
            int digits = 0;
            while (digits < 2 && at < s_.size() && hexValue(s_[at]) >= 0) {
                value = value * 16 + hexValue(s_[at]);
                ++at;
                ++digits;
            }
            if (digits == 0)
                break; // no hexadecimal digit: the backslash stays
            text += static_cast<char>(value);
            pos_ = at;
            return;
        }
        default:
            if (e >= '0' && e <= '7') {
                std::size_t at = pos_ + 1;
                int value = 0;
                int digits = 0;
                while (digits < 3 && at < s_.size() && s_[at] >= '0' && s_[at] <= '7') {
                    value = value * 8 + (s_[at] - '0');
                    ++at;
                    ++digits;
                }
                text += static_cast<char>(value & 0xff);
                pos_ = at;
                return;
            }
            break;
        }
        // An escape the compiler does not know keeps its backslash.
        text += '\\';
        ++pos_;
    }

    const std::string &s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string error_;
};

// Reads a string id: decimal, or hexadecimal after 0x, with an optional L suffix.
bool readId(const std::string &word, unsigned int &id) {
    std::string digits = word;
    if (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l'))
        digits.pop_back();
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty())
        return false;
    unsigned long value = 0;
    for (char c : digits) {
        const int d = hexValue(c);
        if (d < 0 || d >= base)
            return false;
        value = value * base + d;
        if (value > 65535)
            return false;
    }
    id = static_cast<unsigned int>(value);
    return true;
}

// Writes text as the body of a C++ string literal; line ends also end the literal so that a
// text of several lines reads as such in the source.
void writeLiteral(std::ostream &out, const std::string &text) {
    out << '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c == '\n') {
            out << "\\n";
            if (i + 1 < text.size())
                out << "\"\n        \"";
        } else if (c == '\t') {
            out << "\\t";
        } else if (c >= 0x20 && c < 0x7f) {
            out << c;
        } else {
            // Three octal digits, so that a following digit cannot join the escape.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned int>(c));
            out << escape;
        }
    }
    out << '"';
}

} // namespace

bool StringTableCompiler::parse(const std::string &script) {
    entries_.clear();
    error_.clear();
    Lexer lexer(script);
    Token token;
    int at = 1;

    auto fail = [&](const std::string &what) {
        error_ = "line " + std::to_string(at) + ": " + what;
        return false;
    };
    auto advance = [&]() {
        if (!lexer.next(token)) {
            at = lexer.line();
            return fail(lexer.error());
        }
        at = token.line;
        return true;
    };
    auto isWord = [&](const char *word) {
        return token.kind == TokenKind::Word && equalsIgnoringCase(token.value, word);
    };
    // LANGUAGE a, b
    auto skipLanguage = [&]() {
        if (!advance())
            return false;
        if (token.kind != TokenKind::Word)
            return fail("LANGUAGE needs a language and a sublanguage");
        if (!advance())
            return false;
        if (!(token.kind == TokenKind::Punct && token.value == ","))
            return fail("LANGUAGE needs a comma between language and sublanguage");
        if (!advance())
            return false;
        if (token.kind != TokenKind::Word)
            return fail("LANGUAGE needs a language and a sublanguage");
        return advance();
    };

    if (!advance())
        return false;
    while (token.kind != TokenKind::End) {
        if (isWord("LANGUAGE")) {
            if (!skipLanguage())
                return false;
            continue;
        }
        if (!isWord("STRINGTABLE"))
            return fail("unsupported statement '" + token.value + "'");
        if (!advance())
            return false;
        // Options between the keyword and the body.
        while (token.kind == TokenKind::Word &&
               std::isalpha(static_cast<unsigned char>(token.value[0])) && !isWord("BEGIN")) {
            if (isWord("LANGUAGE")) {
                if (!skipLanguage())
                    return false;
            } else if (isWord("VERSION") || isWord("CHARACTERISTICS")) {
                if (!advance())
                    return false;
                if (token.kind != TokenKind::Word)
                    return fail("VERSION and CHARACTERISTICS need a number");
                if (!advance())
                    return false;
            } else if (isWord("DISCARDABLE") || isWord("PRELOAD") || isWord("LOADONCALL") ||
                       isWord("MOVEABLE") || isWord("FIXED") || isWord("PURE") ||
                       isWord("IMPURE")) {
                if (!advance())
                    return false;
            } else {
                return fail("unknown string table option '" + token.value + "'");
            }
        }
        if (!(token.kind == TokenKind::Punct && token.value == "{") && !isWord("BEGIN"))
            return fail("STRINGTABLE needs '{' or BEGIN");
        if (!advance())
            return false;
        while (!(token.kind == TokenKind::Punct && token.value == "}") && !isWord("END")) {
            if (token.kind == TokenKind::End)
                return fail("string table not closed");
            Entry entry{0, {}, token.line};
            if (token.kind != TokenKind::Word || !readId(token.value, entry.id))
                return fail("'" + token.value + "' is no string id (a number from 0 to 65535)");
            if (!advance())
                return false;
            if (token.kind == TokenKind::Punct && token.value == ",") {
                if (!advance())
                    return false;
            }
            if (token.kind != TokenKind::Text)
                return fail("string id " + std::to_string(entry.id) + " has no text");
            if (!isUtf8(token.value))
                return fail("the text of string id " + std::to_string(entry.id) +
                            " is not valid UTF-8");
            entry.text = std::move(token.value);
            entries_.push_back(std::move(entry));
            if (!advance())
                return false;
        }
        if (!advance())
            return false;
    }

    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry &a, const Entry &b) { return a.id < b.id; });
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i].id == entries_[i - 1].id) {
            at = std::max(entries_[i].line, entries_[i - 1].line);
            return fail("string id " + std::to_string(entries_[i].id) +
                        " is defined twice (lines " +
                        std::to_string(std::min(entries_[i].line, entries_[i - 1].line)) + " and " +
                        std::to_string(at) + ")");
        }
    }
    return true;
}

void StringTableCompiler::writeSource(std::ostream &out, const std::string &origin) const {
    out << "// Generated by qvrc from " << origin << "; do not edit.\n"
        << "#include \"platform/rc/MessageTable.h\"\n\n";
    if (entries_.empty()) {
        out << "extern \"C\" const QvMessageEntry* qv_message_table(std::size_t* count) {\n"
            << "    if (count != nullptr)\n"
            << "        *count = 0;\n"
            << "    return nullptr;\n"
            << "}\n";
        return;
    }
    out << "namespace {\n\n"
        << "const QvMessageEntry kEntries[] = {\n";
    for (const Entry &entry : entries_) {
        out << "    {" << entry.id << "u, ";
        writeLiteral(out, entry.text);
        out << "},\n";
    }
    out << "};\n\n"
        << "} // namespace\n\n"
        << "extern \"C\" const QvMessageEntry* qv_message_table(std::size_t* count) {\n"
        << "    if (count != nullptr)\n"
        << "        *count = sizeof kEntries / sizeof kEntries[0];\n"
        << "    return kEntries;\n"
        << "}\n";
}

} // namespace qv
