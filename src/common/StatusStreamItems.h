#pragma once
// The items of the line-oriented stream form of status codes and their problem records.
//
// Every item stands on a line of its own. A number is decimal text with a minus sign when
// negative, written and read independently of the stream's locale and format flags; an object
// identifier is its dotted identifier followed by one blank. Readers skip white space (the ends
// of line included) before an item and refuse, without consuming past the item, text that is
// not one: no digit where a number belongs, a number beyond 64 bits, an identifier that is not
// dotted or longer than ProblemRecord::MAX_DOTTED_OID_LENGTH.
//
// Thread-safety: no state; a stream belongs to one thread at a time.

#include <iosfwd>
#include <string>

namespace qv {

class StatusStreamItems {
  public:
    // Writes VALUE and a line end; false when the stream has failed.
    static bool writeNumber(std::ostream &os, long long value);
    // Writes one character and a line end.
    static bool writeCharacter(std::ostream &os, char value);
    // Writes the dotted identifier, a blank and a line end.
    static bool writeOid(std::ostream &os, const std::string &dotted);
    // Writes a line end.
    static bool writeLineEnd(std::ostream &os);

    // Reads a decimal number with an optional leading minus sign.
    static bool readNumber(std::istream &is, long long &value);
    // Reads the next character that is not white space.
    static bool readCharacter(std::istream &is, char &value);
    // Reads a dotted identifier.
    static bool readOid(std::istream &is, std::string &dotted);
};

} // namespace qv
