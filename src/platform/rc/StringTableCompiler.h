#pragma once
// StringTableCompiler reads the string tables of a resource script, in place of the Windows
// resource compiler, and writes them out as a C++ source that defines the entry point of a
// message library (platform/rc/MessageTable.h). The program qvrc (qvrc.cpp) drives it at build
// time; msgtablegen writes the scripts it reads.
//
// What it reads: any number of STRINGTABLE statements (memory options and LANGUAGE, VERSION or
// CHARACTERISTICS lines may follow the keyword) whose bodies, between { and } or BEGIN and END,
// hold entries "id [,] "text"". An id is a decimal or 0x hexadecimal number up to 65535, each
// id at most once. In a text "" stands for a double quote, and the escapes \n \t \r \\ \",
// \ooo (octal, up to three digits) and \xhh are understood; any other backslash stays as it
// is. Top-level LANGUAGE statements, // and /* */ comments and preprocessor lines (a '#' first
// on its line) are passed over without being evaluated: the scripts of this system need no
// conditionals, and their #pragma code_page is not applied because the message text files
// and the tables built from them are UTF-8 throughout; a text that is not valid UTF-8 is
// refused. Anything else is refused with the line where it stands.
//
// Not thread-safe; one object compiles one script.

#include <ostream>
#include <string>
#include <vector>

namespace qv {

class StringTableCompiler {
  public:
    struct Entry {
        unsigned int id;
        std::string text;
        int line; // where the entry stands in the script
    };

    // Reads every string table of script. On the first fault returns false, and error() tells
    // the line and what is wrong; the entries read so far are then of no use.
    bool parse(const std::string &script);

    const std::string &error() const { return error_; }

    // The entries, sorted by id.
    const std::vector<Entry> &entries() const { return entries_; }

    // Writes a C++ source defining qv_message_table over the entries; origin names the script
    // in the source's first comment.
    void writeSource(std::ostream &out, const std::string &origin) const;

  private:
    std::vector<Entry> entries_;
    std::string error_;
};

} // namespace qv
