/*
 * Maps the user's locale, as read from the environment, to small locale identifiers through two
 * independent decisions. ThinLocale's first construction formats the system locale with
 * GetWinLocale and matches it against thinNames with idOfName, storing the result once in the
 * atomic locale_id. QvLocaleNT::init runs GetUserDefaultLangID once, maps the language identifier
 * through lang_loc_map, and writes its trace records once afterwards. Locale objects store an
 * identifier, or a follows-user flag that makes getLocaleID ask userLocaleID, which calls init
 * first. The constinit static locales therefore need no initialisation order, while
 * INITIALIZER_LOCALE runs init during dynamic initialisation.
 */
#include "common/QvLocale.h"

#include "common/StatusCode.h"
#include "common/Trace.h"
#include "platform/locale/UserLocale.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace qv {

namespace {

constexpr const char *TAG = "XKLO";

// The six locales of the platform table, searched in this order.
struct LangLocRow {
    // Compared with the low 10 bits of a language identifier in idOfLangID and in init's trace.
    unsigned short primary;
    // Returned by getLANGID; every row holds 1.
    unsigned short sub;
    ThinLocale::LOCALE_ID id;
    // Compared by firstFiveAre in the name constructor and returned by getLangTerr.
    const char *name;
};

// idOfLangID returns the first row with a matching primary and falls back to row 0. en_US must
// therefore stay first.
constexpr LangLocRow lang_loc_map[] = {
    {0x09, 1, ThinLocale::LOCALE_en_US, "en_US"}, {0x0c, 1, ThinLocale::LOCALE_fr_FR, "fr_FR"},
    {0x07, 1, ThinLocale::LOCALE_de_DE, "de_DE"}, {0x10, 1, ThinLocale::LOCALE_it_IT, "it_IT"},
    {0x11, 1, ThinLocale::LOCALE_Ja_JP, "Ja_JP"}, {0x0a, 1, ThinLocale::LOCALE_es_ES, "es_ES"},
};

// The language codes of the environment's locale names that have a language identifier here.
struct LanguageCode {
    const char *code;
    unsigned short primary;
};

// Codes are lower-case because GetUserDefaultLangID lowers the name's letters before comparing.
// Each primary here also appears in lang_loc_map, so a code found here always maps to its own row.
constexpr LanguageCode languageCodes[] = {
    {"en", 0x09}, {"fr", 0x0c}, {"de", 0x07}, {"it", 0x10}, {"ja", 0x11}, {"es", 0x0a},
};

// The list of names that ThinLocale matches, in the order of the comparison.
struct ThinName {
    const char *name;
    ThinLocale::LOCALE_ID id;
};

// The names are compared case-sensitively and are all distinct, so a name matches at most one
// entry. "En_US" and "en_US" select different identifiers.
constexpr ThinName thinNames[] = {
    {"en_US", ThinLocale::LOCALE_en_US}, {"En_US", ThinLocale::LOCALE_En_US},
    {"de_DE", ThinLocale::LOCALE_de_DE}, {"es_ES", ThinLocale::LOCALE_es_ES},
    {"fr_FR", ThinLocale::LOCALE_fr_FR}, {"Ja_JP", ThinLocale::LOCALE_Ja_JP},
    {"zh_TW", ThinLocale::LOCALE_zh_TW}, {"zh_CN", ThinLocale::LOCALE_zh_CN},
    {"Da_DK", ThinLocale::LOCALE_Da_DK}, {"De_DE", ThinLocale::LOCALE_De_DE},
    {"Es_ES", ThinLocale::LOCALE_Es_ES}, {"Fi_FI", ThinLocale::LOCALE_Fi_FI},
    {"Fr_FR", ThinLocale::LOCALE_Fr_FR}, {"It_IT", ThinLocale::LOCALE_It_IT},
    {"No_NO", ThinLocale::LOCALE_No_NO}, {"Sv_SE", ThinLocale::LOCALE_Sv_SE},
    {"da_DK", ThinLocale::LOCALE_da_DK}, {"fi_FI", ThinLocale::LOCALE_fi_FI},
    {"it_IT", ThinLocale::LOCALE_it_IT}, {"no_NO", ThinLocale::LOCALE_no_NO},
    {"sv_SE", ThinLocale::LOCALE_sv_SE},
};

// True when the first five characters of TEXT (of LENGTH bytes) are NAME, exactly.
bool firstFiveAre(const char *text, std::size_t length, const char *name) {
    // Text shorter than five bytes never matches, and because && short-circuits, memcmp is never
    // reached for it. A null name given a length of 0 is therefore never read.
    return length >= 5 && std::memcmp(text, name, 5) == 0;
}

// A locale name split into its language and territory ("de_DE.UTF-8@euro": "de", "DE").
struct NameParts {
    std::string_view language;
    std::string_view territory;
};

// With no '_', the territory stays empty: "fr.UTF-8" gives "fr" and "". Without any of "_.@", the
// whole name is the language.
NameParts splitName(std::string_view name) {
    NameParts parts;
    const std::size_t languageEnd = name.find_first_of("_.@");
    parts.language = name.substr(0, languageEnd);
    if (languageEnd != std::string_view::npos && name[languageEnd] == '_') {
        std::string_view rest = name.substr(languageEnd + 1);
        parts.territory = rest.substr(0, rest.find_first_of(".@"));
    }
    return parts;
}

bool isPortableDefault(std::string_view name) {
    // "C.UTF-8" counts as a portable default, just as "C" and "POSIX" do.
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

bool allLetters(std::string_view text) {
    // The cast to unsigned char keeps isalpha defined for bytes above 127.
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The identifier of the user's language, decided once for the process.
ThinLocale::LOCALE_ID decidedUserLocale = ThinLocale::LOCALE_NONE;
std::once_flag userLocaleOnce;
// Kept apart from the once_flag so that the trace is written outside call_once.
std::atomic<bool> userLocaleTraced{false};

} // namespace

// ---- ThinLocale -----------------------------------------------------------------------------

std::atomic<ThinLocale::LOCALE_ID> ThinLocale::locale_id{ThinLocale::LOCALE_NONE};
Str ThinLocale::locale_str;

namespace {
std::once_flag thinLocaleOnce;
}

ThinLocale::ThinLocale() {
    // The acquire load pairs with the release store below, so a nonzero identifier guarantees that
    // locale_str is already written. idOfName never returns LOCALE_NONE, so after the first run
    // this fast path is always taken.
    if (locale_id.load(std::memory_order_acquire) != LOCALE_NONE)
        return;
    std::call_once(thinLocaleOnce, [] {
        // GetWinLocale clears the buffer and writes at most five characters, so it stays
        // terminated.
        char buffer[8];
        GetWinLocale(buffer, sizeof buffer);
        locale_str = buffer;
        locale_id.store(idOfName(buffer), std::memory_order_release);
    });
}

ThinLocale::LOCALE_ID ThinLocale::idOfName(const char *name) {
    const std::size_t length = name ? std::strlen(name) : 0;
    for (const ThinName &entry : thinNames)
        if (firstFiveAre(name, length, entry.name))
            return entry.id;
    return LOCALE_UNKNOWN;
}

char *GetWinLocale(char *buffer, int length) {
    // Six bytes hold the five characters plus a terminator.
    if (buffer == nullptr || length < 6) {
        Trace trc(TAG, "GetWinLocale", 4);
        trc.forceWriteRecord("bufLen >= 6");
        return nullptr;
    }
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    const std::string name = platform::userLocaleName();
    if (isPortableDefault(name)) {
        std::memcpy(buffer, "en_US", 5);
        return buffer;
    }
    const NameParts parts = splitName(name);
    // Two letters on each side are normalised in case. "DE_de.UTF-8" becomes "de_DE".
    if (parts.language.size() == 2 && parts.territory.size() == 2 && allLetters(parts.language) &&
        allLetters(parts.territory)) {
        buffer[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(parts.language[0])));
        buffer[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(parts.language[1])));
        buffer[2] = '_';
        buffer[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(parts.territory[0])));
        buffer[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(parts.territory[1])));
        return buffer;
    }
    // Other shapes are copied raw, up to five bytes. "fr.UTF-8" becomes "fr.UT", which usually
    // matches no entry of thinNames.
    std::memcpy(buffer, name.data(), name.size() < 5 ? name.size() : 5);
    return buffer;
}

unsigned short GetUserDefaultLangID() {
    const std::string name = platform::userLocaleName();
    if (isPortableDefault(name))
        return 0;
    const std::string_view language = splitName(name).language;
    for (const LanguageCode &code : languageCodes) {
        // A language that is not two characters stops the search at once and gives 0.
        if (language.size() != 2)
            break;
        if (std::tolower(static_cast<unsigned char>(language[0])) == code.code[0] &&
            std::tolower(static_cast<unsigned char>(language[1])) == code.code[1])
            return static_cast<unsigned short>(code.primary | (1U << 10));
    }
    return 0;
}

// ---- QvLocaleBase and QvLocaleNT ------------------------------------------------------------

unsigned short QvLocaleNT::dflt_LANGID = 0;
unsigned short QvLocaleNT::dflt_LANGID_PRI = 0;
unsigned short QvLocaleNT::dflt_LANGID_SUB = 0;
Str QvLocaleNT::dflt_locale_str;
std::atomic<bool> QvLocaleNT::init_done{false};

ThinLocale::LOCALE_ID QvLocaleBase::getLocaleID() const {
    return followsUser_ ? QvLocaleNT::userLocaleID() : locale_id_;
}

void QvLocaleNT::init() {
    std::call_once(userLocaleOnce, [] {
        // Passing null only queries the current name; the locale is not changed.
        const char *current = std::setlocale(LC_ALL, nullptr);
        dflt_locale_str = current ? current : "";
        dflt_LANGID = GetUserDefaultLangID();
        // 0x407 splits into primary 0x07 and sub-language 1. A neutral 0 splits into 0 and 0, and
        // idOfLangID then gives en_US.
        dflt_LANGID_PRI = dflt_LANGID & 0x3ff;
        dflt_LANGID_SUB = static_cast<unsigned short>(dflt_LANGID >> 10);
        decidedUserLocale = idOfLangID(dflt_LANGID);
        init_done.store(true, std::memory_order_release);
    });
    // The records are written once, after the decision, so that a trace that itself asks for
    // a locale finds the service ready.
    if (userLocaleTraced.exchange(true))
        return;
    Trace trc(TAG, "QvLocaleNT::init", 4);
    trc.forceWriteRecord("              setlocale returned: %s", dflt_locale_str.ptr());
    trc.forceWriteRecord("   GetUserDefaultLangID returned: %#x", dflt_LANGID);
    // matched tells a real row apart from the en_US fallback. For "en_US" and a neutral 0 the
    // identifier is the same, but the record differs.
    bool matched = false;
    for (const LangLocRow &row : lang_loc_map)
        matched = matched || row.primary == dflt_LANGID_PRI;
    if (matched)
        trc.writeRecord("locale_id=%d", static_cast<int>(decidedUserLocale));
    else
        trc.writeRecord("locale_id defaulted to %d", static_cast<int>(decidedUserLocale));
}

ThinLocale::LOCALE_ID QvLocaleNT::userLocaleID() {
    init();
    return decidedUserLocale;
}

ThinLocale::LOCALE_ID QvLocaleNT::idOfLangID(unsigned short langId) {
    const unsigned short primary = langId & 0x3ff;
    for (const LangLocRow &row : lang_loc_map)
        if (row.primary == primary)
            return row.id;
    return lang_loc_map[0].id;
}

void QvLocaleNT::setInfo(unsigned short langId) { setLocaleID(idOfLangID(langId)); }

QvLocaleNT::QvLocaleNT() {
    init();
    // dflt_LANGID is read only after init has set it. setInfo fixes the identifier and clears the
    // follows-user flag.
    setInfo(dflt_LANGID);
}

QvLocaleNT::QvLocaleNT(StatusCode &sc) {
    sc = SC_SUCCESS;
    init();
    setInfo(dflt_LANGID);
}

QvLocaleNT::QvLocaleNT(StatusCode & /*sc*/, const Str &name) {
    init();
    // A name shorter than five bytes, or one of a different case such as "EN_US", leaves the
    // identifier at LOCALE_NONE.
    for (const LangLocRow &row : lang_loc_map) {
        if (firstFiveAre(name.ptr(), static_cast<std::size_t>(name.numBytes()), row.name)) {
            setLocaleID(row.id);
            return;
        }
    }
}

QvLocaleNT::QvLocaleNT(const QvLocaleBase &other) {
    init();
    // A follows-user source yields its decided identifier here, and the copy no longer follows the
    // user.
    setLocaleID(other.getLocaleID());
}

// Keeps the default LOCALE_NONE; its only effect is to run init.
QvLocaleNT::QvLocaleNT(int) { init(); }

Str QvLocaleNT::getLC_ALL() const { return Str(); }

Str QvLocaleNT::toString() const { return getLangTerr(); }

// LOCALE_NONE, LOCALE_UNKNOWN and identifiers outside the six rows give an empty name.
Str QvLocaleNT::getLangTerr() const {
    const ThinLocale::LOCALE_ID id = getLocaleID();
    for (const LangLocRow &row : lang_loc_map)
        if (row.id == id)
            return Str(row.name);
    return Str();
}

StatusCode QvLocaleNT::setEnvLocale() { return SC_SUCCESS; }

void QvLocaleNT::getLANGID(unsigned short &primary, unsigned short &sub) const {
    const ThinLocale::LOCALE_ID id = getLocaleID();
    for (const LangLocRow &row : lang_loc_map) {
        if (row.id == id) {
            primary = row.primary;
            sub = row.sub;
            return;
        }
    }
    // The fallback values are those of the en_US row.
    primary = 0x09;
    sub = 1;
}

// ---- QvLocale -------------------------------------------------------------------------------

QvLocale::QvLocale() : platform_() {}

QvLocale::QvLocale(StatusCode &sc) : platform_(sc) {}

QvLocale::QvLocale(StatusCode &sc, const Str &name) : platform_(sc, name) {}

StatusCode QvLocale::setEnvLocale() { return platform_.setEnvLocale(); }

// ---- The static locales ---------------------------------------------------------------------

constinit const QvLocale USENG_LOCALE(ThinLocale::LOCALE_en_US);
// Holds no identifier yet. Its first getLocaleID calls userLocaleID, which decides the language
// then.
constinit const QvLocale PROCESS_DEFAULT_LOCALE(ThinLocale::LOCALE_NONE, true);
// Unlike the constinit locales, this one is dynamically initialised, so its constructor runs init
// at start-up.
const QvLocaleNT INITIALIZER_LOCALE(-1);
// Its identifier 0 matches no row, so its name is empty.
constinit const QvLocale LOCALE_NULL(ThinLocale::LOCALE_NONE);

} // namespace qv
