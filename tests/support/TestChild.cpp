// A small program that the command-runner tests start. Its first argument says what to do:
//   exit N           exit with code N
//   sleep MS         sleep MS milliseconds, then exit 0
//   signal N         end by signal N
//   args FILE A...   write every further argument, each followed by a NUL byte, to FILE
//   cwd FILE         write the working directory to FILE
//   fds              write to standard output one line "N TARGET" per open descriptor, then
//                    the line "end"
//   env NAME FILE    write the value of the environment variable NAME to FILE
// Anything else exits with 99.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int writeFile(const char *path, const std::string &content) {
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return 98;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return 0;
}

int listDescriptors() {
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return 97;
    std::string out;
    const int own = dirfd(dir);
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == own)
            continue;
        char target[512] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (readlink(link.c_str(), target, sizeof(target) - 1) < 0)
            std::strcpy(target, "?");
        out += std::to_string(fd) + " " + target + "\n";
    }
    closedir(dir);
    out += "end\n";
    return write(1, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 96;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return 99;
    const std::string mode = argv[1];
    if (mode == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (mode == "sleep" && argc == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (mode == "signal" && argc == 3) {
        std::raise(std::atoi(argv[2]));
        return 95;
    }
    if (mode == "args" && argc >= 3) {
        std::string content;
        for (int i = 3; i < argc; ++i) {
            content += argv[i];
            content.push_back('\0');
        }
        return writeFile(argv[2], content);
    }
    if (mode == "cwd" && argc == 3) {
        char buffer[4096];
        if (!getcwd(buffer, sizeof(buffer)))
            return 94;
        return writeFile(argv[2], buffer);
    }
    if (mode == "fds")
        return listDescriptors();
    if (mode == "env" && argc == 4) {
        const char *value = std::getenv(argv[2]);
        return writeFile(argv[3], value ? value : "<unset>");
    }
    return 99;
}
