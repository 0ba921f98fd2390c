/*
 * Reads a locale's OID catalogue files into per-kind tables of name entries and into one text set
 * of the dictionary nodes, then finds nodes by word-wise abbreviated names. starttOidDatabase
 * creates the single tOidDB under local_mutex and picks the text set for a locale. Loading goes
 * loadSet, clearTexts, allocate_table, processFiles, processFile and then buildCaches; the sort
 * must come before the index is built. searchForOid narrows each table to the pattern's
 * first-character range and then tests each entry word by word. The nodes in
 * OidProfile::OidDatabase are shared state: loading writes their texts[set].
 */
#include "oid/tOidDatabase.h"

#include "common/QvEnvironment.h"
#include "common/QvLog.h"
#include "common/Trace.h"
#include "platform/io/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {

namespace {

constexpr unsigned long MSG_INTERNAL_ERROR = 69;
constexpr unsigned long MSG_CANNOT_OPEN_FILE = 188;
constexpr unsigned long MSG_FILE_CORRUPT = 189;
constexpr unsigned long MSG_WRONG_VERSION = 515;

// The catalogue files of a locale's folder, in the order they are read.
constexpr const char *CATALOGUE_FILES[] = {"zovoid.cat", "zov_hp.cat", "zovkly6K.cat",
                                           "zovvrxbe.cat", "zovsbsd.cat"};
constexpr const char *VERSION_KEYWORD = "!VERSION";
constexpr const char *PREFIX_KEYWORD = "PREFIX=";
constexpr const char *NO_DESCRIPTION = "no description specified";
constexpr const char *ENGLISH = "en_US";
// A longer line is reported as corrupt and ends the reading of its file.
constexpr std::size_t MAX_LINE = 511;
constexpr std::size_t MAX_FIELD = 255;
constexpr char SYNONYM_IS_NAME = 0x01;
constexpr char ALIAS_LINE = 0x02;

void logMessage(unsigned long number, const std::vector<std::string> &inserts) {
    log(Message(number, inserts), SC_NULL_NC, LOG_SEV_ERROR);
}

// Only ASCII A to Z change; bytes from 0x80 up pass through, and the result always stays in
// 0..255, so it can index start_ directly.
int lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text after the next separator, or null when there is none.
const char *nextWord(const char *text) {
    // Only the first separator counts: "if-in-octets" gives "in-octets", and "octets" gives null.
    const char *separator = std::strchr(text, qvoidifs);
    return separator ? separator + 1 : nullptr;
}

// Compares N characters, lower-casing A to Z; the end of either text within them is a
// difference.
int caseinsensitivestrncmp(const char *a, const char *b, int n) {
    // isPossibleMatch passes N as the length of the pattern's word, so a longer name word still
    // matches. For name "if-x" and pattern word "ifx" (N 3), '-' meets 'x' and the result is
    // nonzero.
    for (int i = 0; i < n; ++i) {
        const int ca = lower(static_cast<unsigned char>(a[i]));
        const int cb = lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

// Compares the first words of A and B, lower-casing A to Z; a word that ends first sorts
// first.
int strcmpOidComponent(const char *a, const char *b) {
    // "if" against "ifx" ends A first and gives -1; "If" against "iF" gives 0.
    for (;; ++a, ++b) {
        const bool endA = *a == '\0' || *a == qvoidifs;
        const bool endB = *b == '\0' || *b == qvoidifs;
        if (endA || endB)
            return endA == endB ? 0 : (endA ? -1 : 1);
        const int ca = lower(static_cast<unsigned char>(*a));
        const int cb = lower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca - cb;
    }
}

// The fields of an entry line (at most four); false when a field is longer than MAX_FIELD.
bool splitFields(const std::string &line, std::vector<std::string> &fields) {
    // Only the first four fields are taken and the rest of the line is ignored. A quote with no
    // closing quote runs to the end of the line, and "" gives an empty field. An unquoted field
    // stops at a quote, so abc"def" gives two fields. `ifIndex 1.3.6 "an index" x` gives ifIndex,
    // 1.3.6, an index and x.
    fields.clear();
    std::size_t i = 0;
    while (fields.size() < 4) {
        while (i < line.size() && isWhite(line[i]))
            ++i;
        if (i >= line.size() || line[i] == '!')
            break;
        std::string field;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? line.size() : close;
            field = line.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !isWhite(line[i]) && line[i] != '"')
                ++i;
            field = line.substr(start, i - start);
        }
        if (field.size() > MAX_FIELD)
            return false;
        fields.push_back(std::move(field));
    }
    return true;
}

bool isCommentLine(const std::string &line) {
    std::size_t i = 0;
    while (i < line.size() && isWhite(line[i]))
        ++i;
    return i >= line.size() || line[i] == '!';
}

// Clears the texts of text set SET of every node, so that a set that is loaded again keeps
// nothing of the locale it held before.
void clearTexts(int set) {
    // db_mutex is held for the whole walk. Each list item points to an OidData_t pointer, hence
    // the double indirection.
    ScopedMutex lock(OidProfile::db_mutex);
    for (SimpleList<OidData_t *> *list : OidProfile::OidDatabase) {
        if (list == nullptr)
            continue;
        SimpleListIterator it(*list);
        while (void *item = it.next()) {
            OidTextData_t &texts = (*static_cast<OidData_t **>(item))->texts[set];
            texts.filled = 0;
            texts.aux = 0;
            texts.name = NULL_STR;
            texts.synonym = NULL_STR;
            texts.descriptor = NULL_STR;
            texts.synonyms.clean();
        }
    }
}

} // namespace

// Priority 201 builds both objects before namespace-scope objects with a larger priority number or
// none. Within this file the string is defined first, so dummy_tOid is made from a name that
// already exists.
[[gnu::init_priority(201)]] const Str invalid_toid_str("Invalid Oid");
[[gnu::init_priority(201)]] const tOid dummy_tOid(invalid_toid_str, nullptr);
// constinit makes these constant-initialized, so they are valid during any dynamic initialization.
constinit const tOidPtr dummy_tOidPtr;
constinit std::atomic<tOidDatabase *> tOidDB{nullptr};

// ---- Entries --------------------------------------------------------------------------------

tOid::tOid(const Str &name, OidData_t *node) : name_(name), node_(node) { makeKey(); }

// At most four of the five chars are written, so key_ stays NUL-terminated. For example
// "if-in-octets" gives "iio", and an empty or null name gives an all-zero key.
void tOid::makeKey() {
    std::memset(key_, 0, sizeof(key_));
    const char *word = name_.ptr();
    for (int i = 0; i < 4 && word != nullptr && *word != '\0'; ++i) {
        key_[i] = static_cast<char>(lower(static_cast<unsigned char>(*word)));
        word = nextWord(word);
    }
}

// Pattern "i-o" matches "ifIn-octets": "i" is a prefix of "ifIn" and "o" is a prefix of "octets".
// Pattern "i-o-x" fails because the name runs out of words first. With EXACT set, case matters.
int tOid::isPossibleMatch(const Str &pattern, int exact) const {
    const char *t = name_.ptr();
    const char *p = pattern.ptr();
    if (exact)
        return std::strcmp(t, p) == 0 ? 1 : 0;
    for (;;) {
        const char *end = std::strchr(p, qvoidifs);
        const int n = static_cast<int>(end ? end - p : std::strlen(p));
        if (caseinsensitivestrncmp(t, p, n) != 0)
            return 0;
        t = nextWord(t);
        p = nextWord(p);
        if (p == nullptr)
            return 1;
        if (t == nullptr)
            return 0;
    }
}

// When every shared word is equal, the name with fewer words sorts first: "a-b" comes before
// "a-b-c".
int tOid::oidCompare(const tOid &other) const {
    const char *a = name_.ptr();
    const char *b = other.name_.ptr();
    for (;;) {
        const int c = strcmpOidComponent(a, b);
        if (c != 0)
            return c;
        a = nextWord(a);
        b = nextWord(b);
        if (a == nullptr || b == nullptr)
            return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
}

// "a-b-c" gives 2; a null or empty text gives 0.
int tOid::wordCount(const char *text) {
    int count = 0;
    for (; text != nullptr && *text != '\0'; ++text)
        count += *text == qvoidifs ? 1 : 0;
    return count;
}

// ---- Tables ---------------------------------------------------------------------------------

tOidTable::tOidTable(int capacity)
    : capacity_(capacity < 0 ? 0 : capacity), slots_(static_cast<std::size_t>(capacity_)) {}

// Slots past count_ hold null, and deleting null does nothing.
tOidTable::~tOidTable() {
    for (tOidPtr &slot : slots_)
        delete slot.get();
}

int tOidTable::append(tOid *entry) {
    // The last slot is never filled: capacity 512 takes 511 entries, and a capacity of 0 or 1
    // takes none.
    if (count_ >= capacity_ - 1)
        return 0;
    slots_[static_cast<std::size_t>(count_++)] = tOidPtr(entry);
    return 1;
}

const tOidPtr &tOidTable::operator[](int i) const {
    // The bound is the capacity, not count_, so unused slots read as empty and dereference to
    // dummy_tOid.
    return i >= 0 && i < capacity_ ? slots_[static_cast<std::size_t>(i)] : dummy_tOidPtr;
}

void tOidTable::sort() {
    // Only the first count_ slots are sorted. Grouping by the lower-cased first character is what
    // tOidTableCache relies on. Being stable, the sort keeps equal names in file order.
    std::stable_sort(slots_.begin(), slots_.begin() + count_,
                     [](const tOidPtr &a, const tOidPtr &b) {
                         const auto ka = static_cast<unsigned char>(a->key()[0]);
                         const auto kb = static_cast<unsigned char>(b->key()[0]);
                         if (ka != kb)
                             return ka < kb;
                         return a->oidCompare(*b) < 0;
                     });
}

void tOidTableCache::init(const tOidTable &table) {
    table_ = &table;
    const int count = table.count();
    // The count in a slot means that no entry begins with that character. For sorted keys a, a, c:
    // start_['a'] is 0, start_['c'] is 2 and every other slot is 3.
    std::fill(std::begin(start_), std::end(start_), count);
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(table[i]->key()[0]);
        if (start_[c] == count)
            start_[c] = i;
    }
}

int tOidTableCache::findStart(const Str &pattern) const {
    const int count = table_ ? table_->count() : 0;
    if (pattern.numBytes() == 0)
        return count;
    // A default cache has a null table_ and all-zero starts, so both ends give 0 and the range is
    // empty.
    return start_[lower(static_cast<unsigned char>(pattern.ptr()[0]))];
}

int tOidTableCache::findEnd(const Str &pattern) const {
    const int count = table_ ? table_->count() : 0;
    if (pattern.numBytes() == 0)
        return count;
    // The end is the start of the next character that occurs. In the a, a, c table, "a..." ends at
    // 2, and "c..." finds no later character and ends at 3.
    for (int d = lower(static_cast<unsigned char>(pattern.ptr()[0])) + 1; d < 256; ++d)
        if (start_[d] != count)
            return start_[d];
    return count;
}

// ---- The database -----------------------------------------------------------------------------

tOidDatabase::tOidDatabase(const Str &locale) {
    ScopedMutex lock(lock_);
    // The locale is recorded first so that load takes its primary branch.
    sets_[TOID_PRIMARY].locale = locale;
    sets_[TOID_PRIMARY].inUse = 1;
    load(locale);
}

tOidDatabase::~tOidDatabase() {
    unload(sets_[TOID_PRIMARY]);
    unload(sets_[TOID_SECONDARY]);
}

tOidDatabase::tOidError_t tOidDatabase::load(const Str &locale) {
    ScopedMutex lock(lock_);
    // Any locale other than the primary's replaces the secondary set, whichever locale that set
    // held.
    if (locale == sets_[TOID_PRIMARY].locale)
        return loadSet(TOID_PRIMARY);
    TextSet &secondary = sets_[TOID_SECONDARY];
    unload(secondary);
    secondary.locale = locale;
    secondary.inUse = 1;
    return loadSet(TOID_SECONDARY);
}

tOidDatabase::tOidError_t tOidDatabase::loadSet(tOidTable_t index) {
    TextSet &set = sets_[index];
    unload(set);
    // Node texts are cleared before reading, so a text of the earlier locale that the new
    // catalogues lack does not survive.
    clearTexts(index);
    Tables tables;
    tOidError_t result = allocate_table(tables);
    if (result == TOID_SUCCESS)
        result = processFiles(set.locale, index, tables);
    // On failure the set keeps no tables. A secondary set without table 0 is then searched as the
    // primary.
    if (result != TOID_SUCCESS)
        return result;
    result = buildCaches(tables, set.caches);
    for (int k = 0; k < KIND_COUNT; ++k)
        set.tables[k] = std::move(tables[k]);
    return result;
}

void tOidDatabase::unload(TextSet &set) {
    for (int k = 0; k < KIND_COUNT; ++k) {
        // The cache is reset along with its table because it holds a pointer to that table.
        set.caches[k] = tOidTableCache();
        set.tables[k].reset();
    }
}

tOidDatabase::tOidError_t tOidDatabase::allocate_table(Tables &tables) {
    for (int k = 0; k < KIND_COUNT; ++k)
        tables[k] = std::make_unique<tOidTable>(tOid_TABLE_SIZES[k]);
    return TOID_SUCCESS;
}

tOidDatabase::tOidError_t tOidDatabase::processFiles(const Str &locale, tOidTable_t set,
                                                     Tables &tables) {
    Str base;
    QvEnvironment::getEnvValue(Str("QVBASE"), &base);
    if (base.numBytes() == 0)
        return TOID_NO_QVBASE;
    const Str nls = base + DIR_DELIM_STR + "nls" + DIR_DELIM_STR;
    Str folder = nls + locale;
    // The en_US folder is used only when the locale's folder cannot be read and the locale is not
    // already en_US.
    if (QvEnvironment::checkFileRead(folder).isNotSuccess() && locale != ENGLISH)
        folder = nls + ENGLISH;
    folder += DIR_DELIM_STR;
    folder += "Qv";
    for (const char *name : CATALOGUE_FILES) {
        const Str path = folder + DIR_DELIM_STR + name;
        // An unreadable file is skipped. The results of processFile are not checked, so a file
        // with a wrong version or a failed open still ends in success.
        if (QvEnvironment::checkFileRead(path).isSuccess())
            processFile(path, set, tables);
    }
    return TOID_SUCCESS;
}

tOidDatabase::tOidError_t tOidDatabase::processFile(const Str &path, tOidTable_t set,
                                                    Tables &tables) {
    // The "e" flag asks glibc for close-on-exec.
    std::FILE *file = std::fopen(path.ptr(), "re");
    if (file == nullptr) {
        logMessage(MSG_CANNOT_OPEN_FILE, {path.ptr()});
        return TOID_CANNOT_OPEN;
    }
    // Closes the file on every return, including the version-mismatch return.
    struct Closer {
        std::FILE *file;
        ~Closer() { std::fclose(file); }
    } closer{file};

    // The header and its version.
    std::string line;
    bool header = false;
    // "!VERSION" with only white space after it is skipped and the search goes on. The version
    // must match to its last byte, so trailing spaces make it differ. A file with no header adds
    // nothing and still succeeds.
    while (!header && io::readLine(file, line)) {
        if (line.compare(0, std::strlen(VERSION_KEYWORD), VERSION_KEYWORD) != 0)
            continue;
        std::size_t v = std::strlen(VERSION_KEYWORD);
        while (v < line.size() && isWhite(line[v]))
            ++v;
        if (v >= line.size())
            continue;
        header = true;
        if (line.compare(v, std::string::npos, bOid::bOidTreeVersion.ptr()) != 0) {
            logMessage(MSG_WRONG_VERSION, {path.ptr(), bOid::bOidTreeVersion.ptr()});
            return TOID_WRONG_VERSION;
        }
    }

    std::vector<std::string> fields;
    while (header && io::readLine(file, line)) {
        // "PREFIX=" anywhere in a line, not only at its start, skips the line.
        if (line.find(PREFIX_KEYWORD) != std::string::npos || isCommentLine(line))
            continue;
        if (line.size() > MAX_LINE || !splitFields(line, fields) || fields.size() < 2) {
            logMessage(MSG_FILE_CORRUPT, {path.ptr()});
            // Reading stops at the first bad line, but the entries already added stay and the file
            // still reports success.
            break;
        }
        const std::string &name = fields[0];
        std::string synonym = fields.size() > 2 ? fields[2] : name;
        const std::string descriptor = fields.size() > 3 ? fields[3] : NO_DESCRIPTION;
        // The alias test looks at the raw field before 0x01 is replaced by the name.
        const bool alias = !synonym.empty() && synonym[0] == ALIAS_LINE;
        if (!synonym.empty() && synonym[0] == SYNONYM_IS_NAME)
            synonym = name;

        StatusCode found;
        const bOid oid(found, fields[1].c_str());
        // A line whose OID the dictionary cannot resolve is dropped without a log message.
        if (found.isError())
            continue;
        OidData_t *node = oid.getOidData();
        const int kind = alias ? 0 : node->type();
        if (kind >= KIND_COUNT || !tables[kind])
            continue;

        auto entry = std::make_unique<tOid>(Str(name.c_str()), node);
        // When the table is full, the entry is freed as the loop continues. Only after append
        // succeeds does release hand ownership to the table.
        if (tables[kind]->append(entry.get()) == 0) {
            logMessage(MSG_INTERNAL_ERROR, {__FILE__, std::to_string(__LINE__)});
            continue;
        }
        entry.release();
        OidTextData_t &texts = node->texts[set];
        // An alias line only adds a name and leaves the node's main texts alone. For a normal
        // line, a later line for the same OID overwrites the texts, while both entries stay in the
        // table.
        if (alias) {
            texts.synonyms.insert(Str(name.c_str()));
            continue;
        }
        texts.name = name.c_str();
        texts.filled = 1;
        texts.aux = 0;
        texts.synonym = synonym.c_str();
        texts.descriptor = descriptor.c_str();
    }
    return TOID_SUCCESS;
}

tOidDatabase::tOidError_t tOidDatabase::buildCaches(Tables &tables,
                                                    tOidTableCache caches[KIND_COUNT]) {
    for (int k = 0; k < KIND_COUNT; ++k) {
        if (!tables[k])
            continue;
        // Sorting must come before init, which records the first index of each character in sorted
        // order.
        tables[k]->sort();
        caches[k].init(*tables[k]);
    }
    return TOID_SUCCESS;
}

int tOidDatabase::searchForOid(const Str &pattern, SimpleList<FoundItem> &results, tOidTable_t set,
                               oid_type_t kind, tOidSearchType_t) const {
    // Falls back when the secondary set has no table 0, that is, when it was never loaded or
    // failed to load.
    if (set == TOID_SECONDARY && !sets_[TOID_SECONDARY].tables[0])
        set = TOID_PRIMARY;
    const TextSet &texts = sets_[set];
    results.clean();
    if (kind < 0 || kind >= KIND_COUNT)
        return 0;
    const int searched[2] = {0, kind};
    // Kind 0 searches table 0 once. Any other kind searches table 0 and then its own table, and in
    // both only nodes of that kind are kept.
    for (int s = 0; s < (kind == 0 ? 1 : 2); ++s) {
        const int k = searched[s];
        if (!texts.tables[k])
            continue;
        const tOidTable &table = *texts.tables[k];
        const int end = texts.caches[k].findEnd(pattern);
        for (int i = texts.caches[k].findStart(pattern); i < end; ++i) {
            const tOid &entry = *table[i];
            OidData_t *node = entry.node();
            if (node == nullptr || node->type() != kind || !entry.isPossibleMatch(pattern, 0))
                continue;
            bool listed = false;
            SimpleListIterator it(results);
            // The duplicate check walks the whole result list for each match. A node found through
            // an alias in table 0 therefore keeps the alias's name.
            while (void *item = it.next())
                listed = listed || static_cast<FoundItem *>(item)->node == node;
            if (listed)
                continue;
            FoundItem item;
            item.node = node;
            item.name = entry.name();
            item.separators = k == 0 ? tOid::wordCount(entry.name().ptr()) : 0;
            results.insert(item);
        }
    }
    return results.getNumElems();
}

// ---- Making a locale's texts available ----------------------------------------------------------

namespace {

// Serializes creating the database and loading the secondary set across callers.
constinit MutualExclusion local_mutex;

} // namespace

StatusCode starttOidDatabase(const QvLocale &locale, tOidDatabase::tOidTable_t &table) {
    table = tOidDatabase::TOID_PRIMARY;
    const bool noLocale = locale.getLocaleID() == ThinLocale::LOCALE_NONE;
    tOidDatabase *db = tOidDB.load(std::memory_order_acquire);
    // With no locale, an existing database is enough, whatever sets it holds.
    if (noLocale && db != nullptr)
        return SC_SUCCESS;

    // A locale that the locale table cannot name is served as the process's language.
    Str langTerr = noLocale ? Str() : locale.getLangTerr();
    if (langTerr.numBytes() == 0) {
        StatusCode status;
        const QvLocale process(status);
        if (status.isNotSuccess())
            return status;
        langTerr = process.getLangTerr();
    }

    if (db == nullptr) {
        ScopedMutex lock(local_mutex);
        // Checked again under the lock so that two first callers create only one database. The
        // release store publishes it only after it is fully loaded.
        db = tOidDB.load(std::memory_order_acquire);
        if (db == nullptr) {
            db = new tOidDatabase(langTerr);
            // A first locale other than en_US puts en_US into the secondary set. For example,
            // de_DE first gives primary de_DE and secondary en_US.
            if (langTerr != ENGLISH)
                db->load(Str(ENGLISH));
            tOidDB.store(db, std::memory_order_release);
        }
    }

    if (langTerr != db->getLocale(tOidDatabase::TOID_PRIMARY)) {
        Trace trc("XXXX", "starttOidDatabase()", 4);
        ScopedMutex lock(local_mutex);
        // Only the first locale that differs from the primary loads the secondary set, because
        // inUse stays set afterwards. With de_DE and en_US loaded, a later fr_FR is served from
        // the primary set.
        if (!db->isInUse(tOidDatabase::TOID_SECONDARY)) {
            trc.writeRecord("Secondary Oid database for language %s being loaded", langTerr.ptr());
            db->load(langTerr);
        }
        if (langTerr == db->getLocale(tOidDatabase::TOID_SECONDARY)) {
            table = tOidDatabase::TOID_SECONDARY;
        } else {
            trc.writeRecord("Third Oid database language %s requested; defaulting to primary",
                            langTerr.ptr());
        }
    }
    return SC_SUCCESS;
}

} // namespace qv
