#pragma once
// Locales: the language in which messages, object identifier names and dates are shown.
//
// A locale is reduced to one small number, the locale identifier (`ThinLocale::LOCALE_ID`),
// which the message catalogue turns into the message library of that language.
//
// `QvLocale` is the locale object that the whole system passes around. It holds one platform
// locale object, `QvLocaleNT` (derived from the abstract `QvLocaleBase`), which maps between
// language_TERRITORY names, language identifiers and locale identifiers through a table of six
// locales: en_US, fr_FR, de_DE, it_IT, Ja_JP and es_ES. Names are compared by their first five
// characters, exactly and case-sensitively; what follows ("en_US.UTF-8") is ignored.
//
// `ThinLocale` is the locale of the client side of the process: its first construction decides
// the process-wide identifier `ThinLocale::locale_id` from the system locale, matched against a
// longer list of names.
//
// The user's language is read from the environment: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty. A language outside the table gives en_US.
//
// Static locales: `PROCESS_DEFAULT_LOCALE` (the user's language), `USENG_LOCALE` (US English)
// and `LOCALE_NULL` (no language, identifier 0). They are constant-initialised, so they are
// usable from the start of static initialisation; `PROCESS_DEFAULT_LOCALE` decides the user's
// language the first time it is asked.
//
// Ownership: a `QvLocale` holds its platform object by value; copies are independent.
// Thread-safety: a locale object belongs to one thread at a time; the static locales, the
// identifier `ThinLocale::locale_id` and the free functions may be used from any thread.

#include "common/Str.h"

#include <atomic>

namespace qv {

class StatusCode;

// The locale identifier and the client-side locale of the process.
class ThinLocale {
  public:
    // Names that differ only in the case of their first letter are different locales.
    enum LOCALE_ID : int {
        LOCALE_NONE = 0,    // not determined; no language
        LOCALE_UNKNOWN = 1, // no name of the list matched
        LOCALE_de_DE = 2,
        LOCALE_en_US = 3,
        LOCALE_es_ES = 4,
        LOCALE_fr_FR = 5,
        LOCALE_Ja_JP = 6,
        LOCALE_zh_TW = 7,
        LOCALE_zh_CN = 8,
        LOCALE_Da_DK = 9,
        LOCALE_De_DE = 10,
        LOCALE_En_US = 11,
        LOCALE_Es_ES = 12,
        LOCALE_Fi_FI = 13,
        LOCALE_Fr_FR = 14,
        LOCALE_It_IT = 15,
        LOCALE_No_NO = 16,
        LOCALE_Sv_SE = 17,
        LOCALE_da_DK = 18,
        LOCALE_fi_FI = 19,
        LOCALE_it_IT = 20,
        LOCALE_no_NO = 21,
        LOCALE_sv_SE = 22,
    };

    // Decides locale_id from the system locale (GetWinLocale) when it is still 0. The
    // identifier is decided once in the life of the process.
    ThinLocale();
    ThinLocale(const ThinLocale &) = default;
    ThinLocale &operator=(const ThinLocale &) = default;
    ~ThinLocale() = default;

    // The identifier that a name's first five characters select (the list of the identifier
    // table); LOCALE_UNKNOWN when none matches.
    static LOCALE_ID idOfName(const char *name);

    // The process-wide locale identifier; 0 until a ThinLocale has been constructed.
    static std::atomic<LOCALE_ID> locale_id;
    // The system locale name read when locale_id was decided. Written once, before locale_id.
    static Str locale_str;
};

// The system locale as two lower-case language letters, '_' and two upper-case territory
// letters, read from LC_ALL, LC_MESSAGES or LANG ("en_US" when none names a language, or for
// the C and POSIX locales). A name of another shape is written as its first five characters.
// BUFFER is cleared first. Returns BUFFER, or null (nothing written) when LENGTH is below 6.
char *GetWinLocale(char *buffer, int length);

// The user's language as a 16-bit language identifier: the primary language in the low 10
// bits and the sub-language (1) above them, read from LC_ALL, LC_MESSAGES or LANG; 0 (neutral)
// for a language outside the table, the C locale or no setting.
unsigned short GetUserDefaultLangID();

// The abstract platform locale: one locale identifier.
class QvLocaleBase {
  public:
    constexpr virtual ~QvLocaleBase() = default;

    virtual Str getLC_ALL() const = 0;
    // True when the two locale identifiers are equal.
    virtual bool isEqual(const QvLocaleBase &other) const {
        return getLocaleID() == other.getLocaleID();
    }
    // Takes the other's locale identifier.
    virtual void assignFrom(const QvLocaleBase &other) { setLocaleID(other.getLocaleID()); }
    virtual Str toString() const = 0;
    virtual Str getLangTerr() const = 0;
    virtual StatusCode setEnvLocale() = 0;

    // The identifier; a locale that follows the user's language decides it on first use.
    ThinLocale::LOCALE_ID getLocaleID() const;
    void setLocaleID(ThinLocale::LOCALE_ID id) {
        locale_id_ = id;
        followsUser_ = false;
    }

  protected:
    constexpr QvLocaleBase() = default;
    constexpr QvLocaleBase(ThinLocale::LOCALE_ID id, bool followsUser)
        : locale_id_(id), followsUser_(followsUser) {}
    constexpr QvLocaleBase(const QvLocaleBase &) = default;
    QvLocaleBase &operator=(const QvLocaleBase &) = default;

  private:
    ThinLocale::LOCALE_ID locale_id_ = ThinLocale::LOCALE_NONE;
    bool followsUser_ = false;
};

// The platform locale of this system: the table of six locales.
class QvLocaleNT final : public QvLocaleBase {
  public:
    // The user's language.
    QvLocaleNT();
    explicit QvLocaleNT(StatusCode &sc);
    // The row whose name equals the first five characters of NAME; identifier 0 when none does.
    // SC is not changed.
    QvLocaleNT(StatusCode &sc, const Str &name);
    // The other's identifier.
    explicit QvLocaleNT(const QvLocaleBase &other);
    constexpr QvLocaleNT(const QvLocaleNT &other) = default;
    QvLocaleNT &operator=(const QvLocaleNT &other) = default;
    // Runs init; identifier 0.
    explicit QvLocaleNT(int);
    constexpr ~QvLocaleNT() override = default;

    // A locale with identifier ID or, with FOLLOWSUSER, one that follows the user's language
    // (decided on first use). Constant: usable for static locales.
    constexpr QvLocaleNT(ThinLocale::LOCALE_ID id, bool followsUser)
        : QvLocaleBase(id, followsUser) {}

    // Always empty.
    Str getLC_ALL() const override;
    Str toString() const override;
    // The name of the row of the identifier; empty when the table has none.
    Str getLangTerr() const override;
    // Success; nothing in the process changes.
    StatusCode setEnvLocale() override;
    // The row's primary and sub-language identifiers; 9 and 1 when the identifier is not in the
    // table.
    void getLANGID(unsigned short &primary, unsigned short &sub) const;

    // The locale identifier of a language identifier: the row of its primary language (the low
    // 10 bits), or en_US when no row has it.
    static ThinLocale::LOCALE_ID idOfLangID(unsigned short langId);
    // The identifier of the user's language, decided once (init).
    static ThinLocale::LOCALE_ID userLocaleID();

    // Set by init: the user's language identifier, its primary language and its sub-language.
    static unsigned short dflt_LANGID;
    static unsigned short dflt_LANGID_PRI;
    static unsigned short dflt_LANGID_SUB;
    // The C library's locale name when init ran, kept for the trace.
    static Str dflt_locale_str;
    static std::atomic<bool> init_done;

  private:
    // Reads the user's language once; every constructor makes sure it has run.
    static void init();
    // The identifier of a language identifier, written to this locale.
    void setInfo(unsigned short langId);
};

class QvLocale {
  public:
    // The user's language.
    QvLocale();
    // The same; SC becomes success.
    explicit QvLocale(StatusCode &sc);
    // The locale whose table name equals the first five characters of NAME; identifier 0 when
    // no row matches. SC is not changed.
    QvLocale(StatusCode &sc, const Str &name);
    // A locale with identifier ID or, with FOLLOWSUSER, one that follows the user's language.
    constexpr explicit QvLocale(ThinLocale::LOCALE_ID id, bool followsUser = false)
        : platform_(id, followsUser) {}
    constexpr QvLocale(const QvLocale &other) = default;
    QvLocale &operator=(const QvLocale &other) = default;
    constexpr ~QvLocale() = default;

    bool operator==(const QvLocale &other) const { return getLocaleID() == other.getLocaleID(); }
    bool operator!=(const QvLocale &other) const { return !(*this == other); }

    ThinLocale::LOCALE_ID getLocaleID() const { return platform_.getLocaleID(); }
    Str toString() const { return platform_.toString(); }
    Str getLangTerr() const { return platform_.getLangTerr(); }
    StatusCode setEnvLocale();

    const QvLocaleNT &platform() const { return platform_; }

  private:
    QvLocaleNT platform_;
};

// The user's language, decided from the environment the first time it is asked.
extern const QvLocale PROCESS_DEFAULT_LOCALE;
// US English (en_US, identifier 3).
extern const QvLocale USENG_LOCALE;
// No language (identifier 0, empty name).
extern const QvLocale LOCALE_NULL;
// Its construction initialises the locale service.
extern const QvLocaleNT INITIALIZER_LOCALE;

} // namespace qv
