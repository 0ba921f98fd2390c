// The one-time loading of the OID dictionary and the reader of the OID database files.
//
// The workspace folders are the value of QVBASE: one folder, or a list separated by ';'. Each
// holds its database files in its folder "oids", read in a fixed order. The first folder whose
// "zov.db" can be read supplies the main database; then the further files of every folder
// are read. A file is read in two passes: every record is checked first, and only a file
// without a damaged record is entered into the dictionary, so that a damaged file changes
// nothing.
//
// Database file format (text; a trailing carriage return is dropped):
//   any lines, then the header: a line that begins with "! OIDDB";
//   then records of five lines each; tokens are separated by blanks, commas and line feeds:
//   1. extension flag (0 defines, anything else extends), OID, kind, cardinality,
//      specifiability, checkValues, capabilityA, capabilityB, filteredEvent, consoleEvent,
//      commandHandled, spareFlag, spareValue;
//   2. syntax, supported, ready, represented value class, other reference (OIDs or "NULL");
//   3. object classes, 4. value classes, 5. extensions: a count, then that many OIDs.
// An extension record only appends the value classes of its line 4 to an OID defined
// elsewhere; its other lines are not read.

#include "oid/Oid.h"

#include "common/QvEnvironment.h"
#include "common/QvLog.h"
#include "oid/MessageDisplayCommand.h"
#include "oid/OidProfile.h"
#include "platform/io/FileIo.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

constexpr unsigned long MSG_CANNOT_OPEN_FILE = 188;
constexpr unsigned long MSG_FILE_CORRUPT = 189;
constexpr unsigned long MSG_CANNOT_INITIALIZE = 478;
constexpr unsigned long MSG_NO_MEMORY = 479;
constexpr unsigned long MSG_SET_QVBASE = 529;

// The database files of a folder, in the order they are read. The first must exist in at least
// one folder.
constexpr const char *DATABASE_FILES[] = {"zov.db", "zov_hp.db", "zovvrxbe.db", "zovkly6K.db",
                                          "zovsbsd.db"};
constexpr const char *HEADER = "! OIDDB";
constexpr std::size_t MAX_PATH_LENGTH = 1023;
constexpr std::size_t MAX_RECORD_LINE = 1023;
constexpr std::size_t MAX_LIST = 255;
// ProcessFile's result for a file that holds a damaged record.
constexpr int FILE_DAMAGED = 3;

std::atomic<long long> initCount{0};
std::atomic<bool> loaded{false};
// Guarded by loadMutex; set while the dictionary is being loaded (init is then a no-op).
bool loading = false;
constinit MutualExclusion loadMutex;

// 1 while the loader writes its debug lines (QV_OID_DEBUG names their file).
int OidDebug = 0;

// Shows message NUMBER through the message-display command. When that command cannot be
// started the message is logged instead, so that the failure is still seen.
void showMessage(unsigned long number, const std::vector<std::string> &words = {}) {
    if (MessageDisplayCommand::run(number, words))
        return;
    log(Message(number, words), SC_NULL_NC, LOG_SEV_ERROR);
}

[[noreturn]] void endProcess() {
    std::fflush(nullptr);
    std::exit(1);
}

// A debug line: to the debug file, or to standard output when the file could not be opened and
// the line has a form for it (TOSTDOUT).
void debugLine(std::FILE *debug, const std::string &line, bool toStdout) {
    if (OidDebug == 0)
        return;
    if (debug != nullptr) {
        std::fprintf(debug, "%s\n", line.c_str());
    } else if (toStdout) {
        std::printf("%s\n", line.c_str());
    }
}

std::vector<std::string> tokens(const std::string &line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ','))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != ',')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A decimal number with an optional sign that fits a long.
bool parseNumber(const std::string &token, long &value) {
    std::size_t first = token.empty() || (token[0] != '-' && token[0] != '+') ? 0 : 1;
    if (first >= token.size())
        return false;
    for (std::size_t i = first; i < token.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(token[i])))
            return false;
    errno = 0;
    value = std::strtol(token.c_str(), nullptr, 10);
    return errno == 0;
}

// A dotted decimal text: digits separated by single dots.
bool isDotted(const std::string &token) {
    if (token.empty() || token.front() == '.' || token.back() == '.')
        return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '.') {
            if (token[i + 1] == '.')
                return false;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// One record of a database file, checked.
struct Record {
    bool extension = false;
    std::string oid;
    long head[11] = {};                // tokens 3 to 13 of the head line
    std::string references[5];         // OIDs or "NULL"
    std::vector<std::string> lists[3]; // object classes, value classes, extensions
};

// Reads the OID list of lines 3 to 5 into OUT; false when the line is damaged.
bool parseList(const std::vector<std::string> &t, std::vector<std::string> &out) {
    long count = 0;
    if (t.empty() || !parseNumber(t[0], count) || count < 0 ||
        count > static_cast<long>(MAX_LIST) || t.size() != static_cast<std::size_t>(count) + 1)
        return false;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (!isDotted(t[i]))
            return false;
    out.assign(t.begin() + 1, t.end());
    return true;
}

// Reads the records after the header; false (with the number of the damaged line in
// BADLINE) when one is damaged. LINENO is the number of the header line.
bool readRecords(std::FILE *file, int lineNo, std::vector<Record> &records, int &badLine) {
    std::string line;
    int state = 0;
    Record record;
    while (io::readLine(file, line)) {
        ++lineNo;
        badLine = lineNo;
        if (line.size() > MAX_RECORD_LINE)
            return false;
        const std::vector<std::string> t = tokens(line);
        switch (state) {
        case 0: {
            if (t.empty())
                continue; // a blank line between records
            record = Record();
            long flag = 0;
            if (t.size() < 2 || !parseNumber(t[0], flag) || !isDotted(t[1]))
                return false;
            record.extension = flag != 0;
            record.oid = t[1];
            if (!record.extension) {
                if (t.size() != 13)
                    return false;
                for (int i = 0; i < 11; ++i)
                    if (!parseNumber(t[static_cast<std::size_t>(i) + 2], record.head[i]))
                        return false;
            }
            break;
        }
        case 1:
            if (!record.extension) {
                if (t.size() != 5)
                    return false;
                for (int i = 0; i < 5; ++i) {
                    if (t[static_cast<std::size_t>(i)] != "NULL" &&
                        !isDotted(t[static_cast<std::size_t>(i)]))
                        return false;
                    record.references[i] = t[static_cast<std::size_t>(i)];
                }
            }
            break;
        case 2:
        case 4:
            if (!record.extension && !parseList(t, record.lists[state == 2 ? 0 : 2]))
                return false;
            break;
        case 3:
            if (!parseList(t, record.lists[1]))
                return false;
            break;
        }
        state = (state + 1) % 5;
        if (state == 0)
            records.push_back(std::move(record));
    }
    return state == 0;
}

} // namespace

// ---- One-time initialisation --------------------------------------------------------------------

void OidInitialize::init() {
    initCount.fetch_add(1, std::memory_order_relaxed);
    if (loaded.load(std::memory_order_acquire))
        return;
    ScopedMutex lock(loadMutex);
    if (loaded.load(std::memory_order_relaxed) || loading)
        return;
    loading = true;
    int ok = 0;
    try {
        ok = OidProfile().Init() && bOid::oid_init();
    } catch (const std::bad_alloc &) {
        ok = 0;
    }
    loading = false;
    if (!ok) {
        showMessage(MSG_CANNOT_INITIALIZE);
        endProcess();
    }
    bOid::resolveDummyNodes();
    registerOidMessageServices();
    loaded.store(true, std::memory_order_release);
}

OidInitialize::~OidInitialize() {
    if (initCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ScopedMutex lock(loadMutex);
    OidProfile().Clean();
    loaded.store(false, std::memory_order_release);
}

long long OidInitialize::count() { return initCount.load(std::memory_order_relaxed); }

// Whichever comes first, this object or a constant built from its dotted text, loads the
// dictionary during static initialisation.
OidInitialize OidDBInited;

// ---- The loader ---------------------------------------------------------------------------------

int bOid::oid_init() {
    std::FILE *debug = nullptr;
    const char *debugPath = std::getenv("QV_OID_DEBUG");
    OidDebug = debugPath != nullptr && *debugPath != '\0' ? 1 : 0;
    if (OidDebug)
        debug = std::fopen(debugPath, "we");
    const int built = BuildBinaryTree(debug);
    if (debug != nullptr)
        std::fclose(debug);
    OidDebug = 0;
    if (built == 0)
        return 0;
    return OidProfile().moveOidsIntoPlace();
}

namespace {

// The workspace folders of QVBASE, each without a trailing '/'; empty names are skipped. Ends
// the process when QVBASE is missing or empty; false when memory runs out.
bool FindPaths(std::vector<Str> &folders) {
    folders.clear();
    Str value;
    if (QvEnvironment::getEnvValue(Str("QVBASE"), &value).isNotSuccess() || value.numBytes() == 0) {
        showMessage(MSG_SET_QVBASE);
        endProcess();
    }
    try {
        const std::string list(value.ptr(), static_cast<std::size_t>(value.numBytes()));
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            std::string folder = list.substr(start, end - start);
            if (folder.size() >= 2 && folder.back() == DIR_DELIM_CH)
                folder.pop_back();
            if (!folder.empty())
                folders.emplace_back(folder.c_str());
            start = end + 1;
        }
    } catch (const std::bad_alloc &) {
        folders.clear();
        showMessage(MSG_NO_MEMORY, {"4"});
        return false;
    }
    return true;
}

} // namespace

int bOid::BuildBinaryTree(std::FILE *debug) {
    std::vector<Str> folders;
    if (!FindPaths(folders))
        return 0;
    if (folders.empty()) {
        showMessage(MSG_CANNOT_OPEN_FILE, {DATABASE_FILES[0]});
        endProcess();
    }

    std::size_t found = folders.size();
    for (std::size_t i = 0; i < folders.size() && found == folders.size(); ++i) {
        const std::string path = std::string(folders[i].ptr()) + DIR_DELIM_STR + "oids" +
                                 DIR_DELIM_STR + DATABASE_FILES[0];
        if (path.size() > MAX_PATH_LENGTH) {
            debugLine(debug, "Path too long: " + path, true);
            continue;
        }
        const int access = ::access(path.c_str(), R_OK);
        debugLine(debug, "Accessing " + path + ", result=" + std::to_string(access), false);
        if (access == 0 && ProcessFile(Str(path.c_str()), debug) == 0)
            found = i;
    }
    if (found == folders.size()) {
        showMessage(MSG_CANNOT_OPEN_FILE, {DATABASE_FILES[0]});
        return 0;
    }

    // The main file of the folder found, and of the folders before it, has been tried already.
    for (std::size_t i = 0; i < folders.size(); ++i)
        ProcessDBFiles(folders[i] + DIR_DELIM_STR + "oids", debug, i <= found);
    return 1;
}

int bOid::ProcessDBFiles(const Str &directory, std::FILE *debug, bool mainFileTried) {
    for (std::size_t i = mainFileTried ? 1 : 0; i < std::size(DATABASE_FILES); ++i) {
        const std::string path = std::string(directory.ptr()) + DIR_DELIM_STR + DATABASE_FILES[i];
        if (path.size() > MAX_PATH_LENGTH) {
            debugLine(debug, "Path too long: " + path, true);
            continue;
        }
        switch (ProcessFile(Str(path.c_str()), debug)) {
        case 1:
            debugLine(debug, "Unable to open file: " + path, true);
            break;
        case 2:
            debugLine(debug, "The file " + path + " is not a valid Oid Database file", true);
            break;
        default:
            break;
        }
    }
    return 1;
}

int bOid::ProcessFile(const Str &path, std::FILE *debug) {
    std::FILE *file = std::fopen(path.ptr(), "re");
    if (file == nullptr)
        return 1;
    std::string line;
    int lineNo = 0;
    bool header = false;
    while (!header && io::readLine(file, line)) {
        ++lineNo;
        header = line.compare(0, std::strlen(HEADER), HEADER) == 0;
    }
    if (!header) {
        std::fclose(file);
        return 2;
    }
    debugLine(debug, std::string("== Processing file: ") + path.ptr() + " ==", true);

    std::vector<Record> records;
    int badLine = 0;
    const bool sound = readRecords(file, lineNo, records, badLine);
    std::fclose(file);
    if (!sound) {
        debugLine(debug,
                  std::string(path.ptr()) + ": damaged record at line " + std::to_string(badLine),
                  true);
        log(Message(MSG_FILE_CORRUPT, {path.ptr()}), SC_NULL_NC, LOG_SEV_ERROR);
        return FILE_DAMAGED;
    }

    // Enters OIDs named by the record; the unknown OID when the creation path refuses one.
    auto enter = [](const std::string &dotted) {
        bOid handle;
        handle.addStringToTree(dotted.c_str(), 1);
        return handle.node_;
    };
    auto enterAll = [&](const std::vector<std::string> &texts) {
        std::vector<OidData_t *> nodes;
        nodes.reserve(texts.size());
        for (const std::string &t : texts)
            nodes.push_back(enter(t));
        return nodes;
    };

    for (const Record &r : records) {
        OidData_t *node = enter(r.oid);
        if (node == &INVALID_OIDDATA) {
            debugLine(debug, r.oid + " is already defined.", true);
            continue;
        }
        if (r.extension) {
            if (node->valueClasses.size() + r.lists[1].size() > MAX_LIST) {
                QvLog::log_internal_error(__FILE__, __LINE__);
                continue;
            }
            for (OidData_t *vc : enterAll(r.lists[1]))
                node->valueClasses.push_back(vc);
            continue;
        }
        char address[32];
        std::snprintf(address, sizeof(address), "%p", static_cast<void *>(node));
        debugLine(debug, std::string(address) + " = " + r.oid, false);

        const long *h = r.head;
        node->flags =
            (static_cast<std::uint32_t>(h[0]) & 0x7) |
            (static_cast<std::uint32_t>(h[1]) & 0x7) << OidData_t::CARDINALITY_SHIFT |
            (static_cast<std::uint32_t>(h[2]) & 0x3) << OidData_t::SPECIFIABILITY_SHIFT |
            (h[3] & 1 ? OidData_t::CHECK_VALUES : 0) | (h[4] & 1 ? OidData_t::CAPABILITY_A : 0) |
            (h[5] & 1 ? OidData_t::CAPABILITY_B : 0) | (h[6] & 1 ? OidData_t::FILTERED_EVENT : 0) |
            (h[7] & 1 ? OidData_t::CONSOLE_EVENT : 0) |
            (h[8] & 1 ? OidData_t::COMMAND_HANDLED : 0) | (h[9] & 1 ? OidData_t::SPARE_FLAG : 0) |
            (static_cast<std::uint32_t>(h[10]) & 0x7) << OidData_t::SPARE_VALUE_SHIFT;

        OidData_t **references[] = {&node->syntax, &node->supported, &node->ready,
                                    &node->representedValueClass, &node->otherReference};
        for (int i = 0; i < 5; ++i)
            *references[i] = r.references[i] == "NULL" ? &INVALID_OIDDATA : enter(r.references[i]);
        node->objectClasses = enterAll(r.lists[0]);
        if (!r.lists[1].empty())
            node->valueClasses = enterAll(r.lists[1]);
        node->extensions = enterAll(r.lists[2]);
    }
    return 0;
}

} // namespace qv
