/*
 * Looks message texts up in per-language message libraries. getMessageString sends the back end's
 * catalogue to readBackEndText; for any other catalogue it picks the language entry with entryOf,
 * finds the row for the catalogue and set, loads that row's library through loadInto and reads
 * NUMBER as a text id. Each row, and the back end, keeps its library in an atomic slot that is
 * filled once under loadMutex and afterwards read without the lock. A language library that is not
 * found falls back to the English row; every other miss gives an empty text.
 */
#include "common/NTMessageCatalog.h"

#include "common/Trace.h"
#include "platform/msglib/MessageLibrary.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace qv {

namespace {

using platform::MessageLibrary;

constexpr unsigned long SYSTEM_SET = 5010;
constexpr const char *SYSTEM_CATALOGUE = "qrzmsg.txt";

// One catalogue of one language, with its library once loaded.
struct CatalogRow {
    const char *catalogue;
    unsigned long set;
    const char *library;
    // Null until the first successful load; written only under loadMutex.
    std::atomic<const MessageLibrary *> module{nullptr};
};

// Each language has exactly one row.
CatalogRow en_US_rows[] = {{SYSTEM_CATALOGUE, SYSTEM_SET, "qvservice_en_US"}};
CatalogRow de_DE_rows[] = {{SYSTEM_CATALOGUE, SYSTEM_SET, "qvservice_de_DE"}};
CatalogRow es_ES_rows[] = {{SYSTEM_CATALOGUE, SYSTEM_SET, "qvservice_es_ES"}};
CatalogRow fr_FR_rows[] = {{SYSTEM_CATALOGUE, SYSTEM_SET, "qvservice_fr_FR"}};
CatalogRow it_IT_rows[] = {{SYSTEM_CATALOGUE, SYSTEM_SET, "qvservice_it_IT"}};
CatalogRow Ja_JP_rows[] = {{SYSTEM_CATALOGUE, SYSTEM_SET, "qvservice_Ja_JP"}};

struct LanguageEntry {
    ThinLocale::LOCALE_ID id;
    CatalogRow *rows;
    std::size_t count;
};

// The language table. The last entry ends it and is the default: an identifier that no entry
// names reads English. The first entry is the language that others fall back to.
const LanguageEntry loc2map[] = {
    {ThinLocale::LOCALE_en_US, en_US_rows, std::size(en_US_rows)},
    {ThinLocale::LOCALE_de_DE, de_DE_rows, std::size(de_DE_rows)},
    {ThinLocale::LOCALE_es_ES, es_ES_rows, std::size(es_ES_rows)},
    {ThinLocale::LOCALE_fr_FR, fr_FR_rows, std::size(fr_FR_rows)},
    {ThinLocale::LOCALE_it_IT, it_IT_rows, std::size(it_IT_rows)},
    {ThinLocale::LOCALE_Ja_JP, Ja_JP_rows, std::size(Ja_JP_rows)},
    {ThinLocale::LOCALE_NONE, en_US_rows, std::size(en_US_rows)},
};

std::atomic<const MessageLibrary *> h_kly_resource_dll{nullptr};

// Guards the loading of libraries, so that two threads do not load one library twice.
std::mutex loadMutex;

// The library held in SLOT, loaded as NAME when the slot is still empty. A library that is not
// loaded is tried again next time.
const MessageLibrary *loadInto(std::atomic<const MessageLibrary *> &slot, const char *name,
                               MessageLibrary::LoadResult &result) {
    // Fast path: a filled slot needs no lock, and the acquire load pairs with the release store
    // below so the library is seen fully built.
    if (const MessageLibrary *loaded = slot.load(std::memory_order_acquire)) {
        result = MessageLibrary::LoadResult::LOADED;
        return loaded;
    }
    std::lock_guard<std::mutex> lock(loadMutex);
    // Checked again under the lock, because another thread may have filled the slot between the
    // first check and taking the lock; without it the library would be opened twice.
    if (const MessageLibrary *loaded = slot.load(std::memory_order_acquire)) {
        result = MessageLibrary::LoadResult::LOADED;
        return loaded;
    }
    const MessageLibrary *loaded = nullptr;
    result = MessageLibrary::open(name, &loaded);
    // Only a successful load is stored, so a failed one leaves the slot empty and is tried again
    // at the next lookup, while RESULT still tells the caller why it failed.
    if (loaded)
        slot.store(loaded, std::memory_order_release);
    return loaded;
}

Str readText(const MessageLibrary &library, unsigned long id) {
    std::string text;
    // A failed read and a missing text id both give an empty text.
    if (!library.text(id, text, MESSAGE_TEXT_MAX_BYTES))
        return Str();
    return Str(text.c_str());
}

const LanguageEntry &entryOf(ThinLocale::LOCALE_ID locale) {
    // The loop always stops by the last entry, whose LOCALE_NONE matches any identifier, so an
    // unknown locale gets the English rows.
    for (const LanguageEntry &entry : loc2map)
        if (entry.id == locale || entry.id == ThinLocale::LOCALE_NONE)
            return entry;
    return loc2map[std::size(loc2map) - 1];
}

Str readBackEndText(unsigned long set, unsigned long number) {
    MessageLibrary::LoadResult result;
    const MessageLibrary *library = loadInto(h_kly_resource_dll, KLYDLL_NAME, result);
    // A set below 420 is refused before the subtraction, which would otherwise wrap around in
    // unsigned arithmetic.
    if (library == nullptr || set < 420)
        return Str();
    // Example: set 421, number 7 gives id 1007. The product is formed in 64 bits so a large set
    // cannot overflow before the check below.
    const unsigned long long id = (static_cast<unsigned long long>(set) - 420) * 1000ULL + number;
    // An id that does not fit 32 bits is refused rather than cut down to some other id.
    if (id > 0xFFFFFFFFULL)
        return Str();
    std::string text;
    if (!library->text(static_cast<unsigned long>(id), text, MESSAGE_TEXT_MAX_BYTES))
        return Str();
    return fixupKLYMessage(text.c_str());
}

} // namespace

int mapMsgNumber(unsigned long message, unsigned long &number, unsigned long &set) {
    // Example: 2045 gives number 45 and set 5012; 7001 gives number 1 and set 0, which matches no
    // row.
    number = message % 1000;
    const unsigned long s = message / 1000;
    set = s <= 4 ? SYSTEM_SET + s : 0;
    return 1;
}

Str fixupKLYMessage(const char *text) {
    std::string out;
    if (text == nullptr)
        return Str();
    const std::size_t length = std::strlen(text);
    out.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        const char c = text[i];
        // Only a '%' followed by a digit starts an insert; at the last character, text[i + 1] is
        // the terminating NUL, which is not a digit.
        if (c != '%' || !std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += c;
            ++i;
            continue;
        }
        out += '%';
        out += text[i + 1];
        i += 2;
        if (i >= length)
            break;
        // After "%<digit>", a character other than '!' is copied unchanged, so "%1 " stays "%1 ".
        if (text[i] != '!') {
            out += text[i++];
            continue;
        }
        // Example: "%1!s!" copies "%1", turns the opening '!' into '$', copies "s" and drops the
        // closing '!', giving "%1$s"; an unclosed "%2!d" gives "%2$d".
        out += '$';
        ++i;
        while (i < length && text[i] != '!')
            out += text[i++];
        if (i < length)
            ++i; // the closing '!'
    }
    return Str(out.c_str());
}

Str NTMessageCatalog::getMessageString(const Str &catalogue, ThinLocale::LOCALE_ID locale,
                                       unsigned long set, unsigned long number) const {
    Trace trc("XMSG", "NTMessageCatalog::getMessageString", 4);
    // The back end's catalogue is read without regard to LOCALE.
    if (catalogue == KLYDLL_NAME)
        return readBackEndText(set, number);

    const LanguageEntry &entry = entryOf(locale);
    std::size_t row = 0;
    // The row must match both the catalogue name and the set.
    while (row < entry.count &&
           !(catalogue == entry.rows[row].catalogue && entry.rows[row].set == set))
        ++row;
    if (row == entry.count)
        return Str();

    MessageLibrary::LoadResult result;
    const MessageLibrary *library =
        loadInto(entry.rows[row].module, entry.rows[row].library, result);
    if (library == nullptr) {
        // Falls back only when the library was not found, and only for a language whose rows are
        // not the English ones (the first entry itself, or the closing default entry that shares
        // them).
        if (result != MessageLibrary::LoadResult::NOT_FOUND || &entry == &loc2map[0] ||
            entry.rows == loc2map[0].rows)
            return Str();
        // The same row index is used in the English table; every language table holds one row for
        // the same catalogue and set.
        CatalogRow &english = loc2map[0].rows[row];
        library = loadInto(english.module, english.library, result);
        if (library == nullptr)
            return Str();
    }
    return readText(*library, number);
}

} // namespace qv
