// msgtablegen: turns a message text file into a resource script holding a string table.
//
//   msgtablegen <in_text_file> <out_rc_file>
//
// Exit code 0 when the script was written, 1 otherwise. The date line of the script shows the
// time of the run, or, when SOURCE_DATE_EPOCH is set, that time (seconds since 1970, shown in
// UTC) so that a build can be reproduced byte for byte.

#include "msgtablegen/MessageTableGenerator.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The time shown in the script: SOURCE_DATE_EPOCH when set, else now. False for a value
// that is not a plain decimal number of seconds.
bool generationTime(std::time_t &when, bool &utc) {
    const char *fixed = std::getenv("SOURCE_DATE_EPOCH");
    if (fixed == nullptr || *fixed == '\0') {
        when = std::time(nullptr);
        utc = false;
        return true;
    }
    for (const char *c = fixed; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    errno = 0;
    char *end = nullptr;
    const unsigned long long seconds = std::strtoull(fixed, &end, 10);
    if (errno != 0 || *end != '\0' || seconds > 253402300799ULL) // up to the year 9999
        return false;
    when = static_cast<std::time_t>(seconds);
    utc = true;
    return true;
}

// Reads every line of the file; the last line counts also without a final line end.
bool readLines(const std::string &name, std::vector<std::string> &lines) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return !in.bad();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "Syntax: msgtablegen <in_text_file> <out_rc_file>" << std::endl;
        return 1;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];

    std::time_t when = 0;
    bool utc = false;
    if (!generationTime(when, utc)) {
        std::cerr << "SOURCE_DATE_EPOCH is not a number of seconds: "
                  << std::getenv("SOURCE_DATE_EPOCH") << std::endl;
        return 1;
    }

    // The whole input is read before the output is opened, so that a failure to read leaves
    // no output behind.
    std::vector<std::string> lines;
    if (!readLines(input, lines)) {
        std::cerr << "Unable to open input file " << input << std::endl;
        return 1;
    }

    std::ostringstream table;
    qv::MessageTableGenerator generator(table, std::cout);
    for (std::string &line : lines)
        generator.addLine(std::move(line));
    if (generator.isContinuing()) {
        std::cerr << "Message " << generator.number()
                  << " waits for a continuation line at the end of " << input
                  << " and is not written" << std::endl;
    }
    if (generator.linesWithoutText() > 0) {
        std::cerr << generator.linesWithoutText()
                  << " line(s) with a message number but no text in double quotes skipped in "
                  << input << std::endl;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "Unable to open output file " << output << std::endl;
        return 1;
    }
    qv::MessageTableGenerator::writeHeader(out, output, when, utc);
    out << table.str();
    qv::MessageTableGenerator::writeTrailer(out, output);
    out.close();
    if (!out) {
        std::cerr << "Unable to write output file " << output << std::endl;
        return 1;
    }
    std::cout << "Generated file " << output << std::endl;
    return 0;
}
