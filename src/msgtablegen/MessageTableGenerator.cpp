#include "msgtablegen/MessageTableGenerator.h"

#include <array>
#include <filesystem>

namespace qv {

namespace {

// The escaped line end that marks a text continuing on the next line: backslash, n, backslash.
constexpr const char *kContinuation = "\\n\\";
// What the string table holds in its place: the script's escape for a line end.
constexpr const char *kLineEnd = "\\012";

// The resource language of a locale, found by its text in the output file's name.
struct LanguageBlock {
    const char *locale;
    const char *comment;
    const char *guard;
    const char *language;
    const char *codePage;
};

// Looked for in this order; the first that the name holds wins.
constexpr std::array<LanguageBlock, 5> kLanguageBlocks{{
    {"Ja_JP", "// Japanese resources", "#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_JPN)",
     "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT", "#pragma code_page(932)"},
    {"de_DE", "// German (Germany) resources",
     "#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_DEU)",
     "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN", "#pragma code_page(1252)"},
    {"es_ES", "// Spanish (Modern) resources",
     "#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_ESN)",
     "LANGUAGE LANG_SPANISH, SUBLANG_SPANISH_MODERN", "#pragma code_page(1252)"},
    {"fr_FR", "// French (France) resources",
     "#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_FRA)",
     "LANGUAGE LANG_FRENCH, SUBLANG_FRENCH", "#pragma code_page(1252)"},
    {"it_IT", "// Italian (Italy) resources",
     "#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_ITA)",
     "LANGUAGE LANG_ITALIAN, SUBLANG_ITALIAN", "#pragma code_page(1252)"},
}};

// Only the file's own name counts, so that a folder named after a locale chooses nothing.
const LanguageBlock *languageBlockFor(const std::string &outputName) {
    const std::string name = std::filesystem::path(outputName).filename().string();
    for (const LanguageBlock &block : kLanguageBlocks) {
        if (name.find(block.locale) != std::string::npos)
            return &block;
    }
    return nullptr;
}

// Drops the last character (the closing double quote) of a text's last line.
void dropClosingQuote(std::string &text) {
    if (!text.empty())
        text.pop_back();
}

// The length, at most limit, at which a text can be cut without splitting a doubled double
// quote or a backslash escape (a backslash and one character, or up to three octal digits):
// half of either would change how the rest of the line reads, up to an unclosed string.
std::size_t cutLength(const std::string &text, std::size_t limit) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        if (text[at] == '"' && at + 1 < text.size() && text[at + 1] == '"') {
            length = 2;
        } else if (text[at] == '\\' && at + 1 < text.size()) {
            length = 2;
            auto octal = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '7'; };
            if (octal(at + 1)) {
                while (length < 4 && at + length < text.size() && octal(at + length))
                    ++length;
            }
        }
        if (at + length > limit)
            break;
        at += length;
    }
    return at;
}

} // namespace

MessageTableGenerator::MessageTableGenerator(std::ostream &script, std::ostream &progress)
    : script_(script), progress_(progress) {}

void MessageTableGenerator::addLine(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!started_) {
        // The header ends at the first line that begins with message 1.
        if (line.size() < 2 || line[0] != '1' || (line[1] != '\t' && line[1] != ' '))
            return;
        started_ = true;
    }
    if (continuing_)
        addContinuationLine(line);
    else
        addMessageLine(line);
    if (++messageLines_ % 100 == 0)
        progress_ << messageLines_ << " lines processed..." << std::endl;
}

void MessageTableGenerator::addMessageLine(const std::string &line) {
    const std::size_t tab = line.find('\t');
    number_ = line.substr(0, tab != std::string::npos ? tab : line.find(' '));
    const std::size_t quote = line.find('"');
    if (quote == std::string::npos) {
        // A line without a text (a blank line, say) gives no message.
        if (!number_.empty())
            ++linesWithoutText_;
        number_.clear();
        return;
    }
    text_ = line.substr(quote + 1);
    const std::size_t continuation = text_.find(kContinuation);
    if (continuation != std::string::npos) {
        text_.erase(continuation);
        text_ += kLineEnd;
        continuing_ = true;
        return;
    }
    dropClosingQuote(text_);
    writeMessage();
}

void MessageTableGenerator::addContinuationLine(const std::string &line) {
    std::string part = line;
    const std::size_t continuation = part.find(kContinuation);
    if (continuation != std::string::npos) {
        part.erase(continuation);
        text_ += part;
        text_ += kLineEnd;
        return;
    }
    dropClosingQuote(part);
    text_ += part;
    continuing_ = false;
    writeMessage();
}

void MessageTableGenerator::writeMessage() {
    if (number_.empty())
        return;
    // An escaped double quote becomes the script's doubled double quote.
    std::string text;
    text.reserve(text_.size());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\\' && i + 1 < text_.size() && text_[i + 1] == '"') {
            text += "\"\"";
            ++i;
        } else {
            text += text_[i];
        }
    }
    if (text.size() > kMaxTextLength)
        text.erase(cutLength(text, kMaxTextLength));
    script_ << "     " << number_ << " \"" << text << "\"\n";
}

void MessageTableGenerator::writeHeader(std::ostream &script, const std::string &outputName,
                                        std::time_t generated, bool utc) {
    const std::string stars = "//" + std::string(64, '*');
    std::tm parts{};
    if (utc)
        gmtime_r(&generated, &parts);
    else
        localtime_r(&generated, &parts);
    char when[32];
    if (std::strftime(when, sizeof when, "%m/%d/%y %H:%M:%S", &parts) == 0)
        when[0] = '\0';

    script << stars << "\n"
           << "// GENERATED FILE - DO NOT MODIFY!!!\n"
           << "// Generated by msgtablegen\n"
           << "// " << when << "\n"
           << stars << "\n"
           << "#ifndef QRZMSG_EN_US_INCLUDED\n"
           << "#define QRZMSG_EN_US_INCLUDED\n"
           << "\n";
    if (const LanguageBlock *block = languageBlockFor(outputName)) {
        const std::string slashes(77, '/');
        script << "#include \"afxres.h\"\n"
               << slashes << "\n"
               << block->comment << "\n"
               << slashes << "\n"
               << block->guard << "\n"
               << "#ifdef _WIN32\n"
               << block->language << "\n"
               << block->codePage << "\n"
               << "#endif //_WIN32\n";
        if (std::string(block->locale) == "Ja_JP")
            script << "\n";
    }
    script << "STRINGTABLE\n"
           << "{\n";
}

void MessageTableGenerator::writeTrailer(std::ostream &script, const std::string &outputName) {
    script << "}\n"
           << "\n";
    if (languageBlockFor(outputName))
        script << "#endif   // resources\n";
    script << "#endif\n";
}

} // namespace qv
