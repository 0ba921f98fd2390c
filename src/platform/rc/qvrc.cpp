// qvrc: compiles the string tables of a resource script into a C++ source that defines the
// entry point of a message library (platform/rc/MessageTable.h).
//
//   qvrc <in_rc_file> <out_cpp_file>
//
// Exit code 0 when the source was written, 1 otherwise, with the reason on standard error.
// The source is written beside its final name and renamed into place, so that a failed run
// never leaves half a file.

#include "platform/rc/StringTableCompiler.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "Syntax: qvrc <in_rc_file> <out_cpp_file>" << std::endl;
        return 1;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];

    std::ifstream in(input, std::ios::binary);
    std::string script;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        script.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (!in.is_open() || in.bad()) {
        std::cerr << "qvrc: unable to read " << input << std::endl;
        return 1;
    }

    qv::StringTableCompiler compiler;
    if (!compiler.parse(script)) {
        std::cerr << "qvrc: " << input << ": " << compiler.error() << std::endl;
        return 1;
    }

    const std::string partial = output + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "qvrc: unable to open " << partial << std::endl;
        return 1;
    }
    const std::size_t slash = input.find_last_of('/');
    compiler.writeSource(out, slash == std::string::npos ? input : input.substr(slash + 1));
    out.close();
    if (!out) {
        std::cerr << "qvrc: unable to write " << partial << std::endl;
        std::remove(partial.c_str());
        return 1;
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::cerr << "qvrc: unable to rename " << partial << " to " << output << std::endl;
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
