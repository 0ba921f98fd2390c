#pragma once
// The OID text catalogues: the words by which people name OIDs, per locale.
//
// A locale's catalogues lie in the folder QVBASE/nls/<locale>/Qv (the en_US folder when the
// locale has none), as up to five files read in a fixed order. Reading them does two things:
// the texts of each OID (name, synonym, descriptor and further names) are written into one of
// the two text sets of its dictionary node, and the entries are kept in six tables per text
// set (one per OID kind; table 0 also takes every alias), sorted by name and indexed by the
// name's first character, so that a name, whole or abbreviated word by word, finds its OIDs.
//
// The process has one catalogue database (`tOidDB`), made for the first locale asked for (the
// primary text set); one further locale fills the secondary text set. `starttOidDatabase`
// makes sure that the catalogues of a locale are loaded and tells which text set serves it;
// a third locale is served from the primary set.
//
// Catalogue file format (text; lines of at most 511 bytes; a trailing carriage return is
// dropped; names are compared case-insensitively for A to Z only, every other byte as is):
//   lines before the header are ignored; the header is the first line that begins with
//   "!VERSION" and has more than white space after it; the rest of that line is the version,
//   which must equal the dictionary's version byte for byte;
//   then every line that contains "PREFIX=" is ignored, as is every empty or blank line and
//   every line whose first non-blank character is '!'; any other line holds up to four fields
//   separated by white space: name, dotted OID, synonym (default: the name; a first byte 0x01
//   stands for the name, 0x02 makes the line an alias line that only adds a further name) and
//   descriptor (default "no description specified"). A field that begins with '"' runs to the
//   next '"' or the end of the line; any other field runs to white space, '"' or the end; a '!'
//   where a field would begin ends the line. Fields are at most 255 bytes.
//
// Ownership: a table owns its entries; the database owns its tables. The database lives until
// the process ends.
// Thread-safety: a set is loaded under a lock and is only read afterwards; searchForOid takes
// no lock and changes only the caller's list.

#include "common/MutualExclusion.h"
#include "common/QvLocale.h"
#include "common/SimpleList.h"
#include "common/StatusCode.h"
#include "common/Str.h"
#include "oid/Oid.h"
#include "oid/OidProfile.h"

#include <atomic>
#include <memory>
#include <vector>

namespace qv {

// The separator of the words of a name.
inline constexpr char qvoidifs = '-';

// The kind of a catalogue search; accepted and without effect.
enum tOidSearchType_t : int { TOID_SEARCH_NAME = 0 };

// One catalogue entry: a name and the dictionary node it names.
class tOid {
  public:
    tOid(const Str &name, OidData_t *node);

    // The lower-cased first character of each of the first four words of the name; zeros
    // after the last word.
    void makeKey();
    // EXACT 0: every word of PATTERN is a case-insensitive prefix of the corresponding word of
    // the name (the pattern may have fewer words, not more). EXACT 1: the texts are equal byte
    // for byte. 1 for a match, else 0.
    int isPossibleMatch(const Str &pattern, int exact) const;
    // The order of the names word by word (negative, zero or positive).
    int oidCompare(const tOid &other) const;
    // The number of word separators in TEXT.
    static int wordCount(const char *text);

    const char *key() const { return key_; }
    const Str &name() const { return name_; }
    OidData_t *node() const { return node_; }

  private:
    char key_[5] = {};
    Str name_;
    OidData_t *node_;
};

// The placeholder entry that an empty slot reads as: the name "Invalid Oid" and no node.
extern const Str invalid_toid_str;
extern const tOid dummy_tOid;

// One slot of a table: an entry, or none (then it reads as dummy_tOid).
class tOidPtr {
  public:
    tOidPtr() = default;
    explicit tOidPtr(tOid *entry) : entry_(entry) {}
    const tOid &operator*() const { return entry_ ? *entry_ : dummy_tOid; }
    const tOid *operator->() const { return &**this; }
    tOid *get() const { return entry_; }

  private:
    tOid *entry_ = nullptr;
};

// A slot that holds no entry.
extern const tOidPtr dummy_tOidPtr;

// A table of entries with a capacity fixed at creation; it holds at most capacity - 1 entries.
class tOidTable {
  public:
    explicit tOidTable(int capacity);
    ~tOidTable();
    tOidTable(const tOidTable &) = delete;
    tOidTable &operator=(const tOidTable &) = delete;

    // Takes ENTRY; 0 (the caller keeps it) when the table is full.
    int append(tOid *entry);
    // Slot I, or dummy_tOidPtr outside 0 to capacity - 1.
    const tOidPtr &operator[](int i) const;
    int count() const { return count_; }
    int size() const { return capacity_; }
    // Sorts the entries by the first character of their key, then by name.
    void sort();

  private:
    int capacity_;
    int count_ = 0;
    std::vector<tOidPtr> slots_;
};

// The first-character index of a sorted table.
class tOidTableCache {
  public:
    tOidTableCache() = default;
    explicit tOidTableCache(const tOidTable &table) { init(table); }

    void init(const tOidTable &table);
    // The range of entries whose names begin with the pattern's first character (lower-cased):
    // from findStart up to, not including, findEnd. Both give the count for an empty pattern.
    int findStart(const Str &pattern) const;
    int findEnd(const Str &pattern) const;

  private:
    const tOidTable *table_ = nullptr;
    int start_[256] = {};
};

class tOidDatabase {
  public:
    // The text sets.
    enum tOidTable_t : int { TOID_PRIMARY = 0, TOID_SECONDARY = 1 };
    enum tOidError_t : int {
        TOID_SUCCESS = 0,
        TOID_CANNOT_OPEN = 1,   // a catalogue file cannot be opened
        TOID_NO_MEMORY = 2,     // a table or an entry cannot be created
        TOID_NO_QVBASE = 3,     // the environment value QVBASE is empty
        TOID_WRONG_VERSION = 4, // a catalogue carries another version than the dictionary
    };
    static constexpr int KIND_COUNT = 6;
    // The capacity of the table of each kind.
    static constexpr int tOid_TABLE_SIZES[KIND_COUNT] = {512, 1200, 1500, 128, 32, 256};

    // Loads LOCALE's catalogues into the primary set.
    explicit tOidDatabase(const Str &locale);
    ~tOidDatabase();
    tOidDatabase(const tOidDatabase &) = delete;
    tOidDatabase &operator=(const tOidDatabase &) = delete;

    // Reloads the primary set when LOCALE is its locale, otherwise replaces the secondary set
    // with LOCALE's catalogues. The texts of the set are cleared first.
    tOidError_t load(const Str &locale);
    // Fills RESULTS (emptied first) with the entries of kind KIND in text set SET whose names
    // PATTERN matches word by word, each node once: those of table 0 (the aliases) first. An
    // unloaded secondary set is searched as the primary. Returns their number.
    int searchForOid(const Str &pattern, SimpleList<FoundItem> &results, tOidTable_t set,
                     oid_type_t kind, tOidSearchType_t type) const;

    const Str &getLocale(tOidTable_t set) const { return sets_[set].locale; }
    bool isInUse(tOidTable_t set) const { return sets_[set].inUse != 0; }
    MutualExclusion &getLock() { return lock_; }

    // The steps of loading a set.
    using Tables = std::unique_ptr<tOidTable>[KIND_COUNT];
    // Creates the six tables with the capacities of tOid_TABLE_SIZES.
    static tOidError_t allocate_table(Tables &tables);
    // Reads the catalogue files of LOCALE into TABLES and into text set SET of the nodes;
    // TOID_NO_QVBASE when QVBASE is empty, otherwise success.
    static tOidError_t processFiles(const Str &locale, tOidTable_t set, Tables &tables);
    // Reads one catalogue file; logs what goes wrong (messages 188, 515, 189, 69).
    static tOidError_t processFile(const Str &path, tOidTable_t set, Tables &tables);
    // Sorts each table and builds its index.
    static tOidError_t buildCaches(Tables &tables, tOidTableCache caches[KIND_COUNT]);

  private:
    struct TextSet {
        Str locale;
        int inUse = 0;
        Tables tables;
        tOidTableCache caches[KIND_COUNT];
    };

    tOidError_t loadSet(tOidTable_t set);
    static void unload(TextSet &set);

    MutualExclusion lock_;
    TextSet sets_[2];
};

// The process's catalogue database; null until starttOidDatabase creates it.
extern std::atomic<tOidDatabase *> tOidDB;

// Makes sure that the catalogue database exists and that LOCALE's catalogues are loaded, and
// sets TABLE to the text set that serves LOCALE. LOCALE_NULL (a locale of no language) stands
// for the process's language.
StatusCode starttOidDatabase(const QvLocale &locale, tOidDatabase::tOidTable_t &table);

} // namespace qv
