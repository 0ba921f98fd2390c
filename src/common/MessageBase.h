#pragma once
// A numbered catalogue message: catalogue, set, number, the language it was read in and the
// insert string that merges its inserts into the catalogue text. Also the process-wide default
// catalogue.
//
// A message is read complete when it is built: its text from the catalogue (the default
// catalogue, or a named one in a named locale) and its inserts from the caller's arguments,
// which the insert string takes by the text's insert numbers. A message shown in another
// language reads that language's text again and keeps its inserts.
//
// When the catalogue has no text for the message, it has no insert string: its text is empty
// and it has no inserts (the constructor with ready-made inserts from the default catalogue
// keeps them all the same, so that nothing the caller gave is lost).
//
// The default catalogue ("qrzmsg.txt" in PROCESS_DEFAULT_LOCALE unless the program sets
// another) is set on first use. Building a message from the default catalogue and
// GetMessageTextFromCatalog hold the default-catalogue lock for the whole lookup.
//
// Ownership: a message owns its locale and its insert string; copies are deep.
// Thread-safety: a message belongs to one thread at a time; the static members may be used
// from any thread.

#include "common/Insert.h"
#include "common/InsertString.h"
#include "common/MutualExclusion.h"
#include "common/QvLocale.h"
#include "common/Str.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>

namespace qv {

class StatusCode;

class MessageBase {
  public:
    static constexpr const char *DEFAULT_CATALOG_NAME = "qrzmsg.txt";
    // The default catalogue's file handle before a default catalogue is set.
    static constexpr std::intptr_t NL_CATD_NEG_1 = -1;

    // From the default catalogue, the inserts from the arguments that follow.
    MessageBase(unsigned long set, unsigned long number, ...);
    // The same with the inserts from ARGS (a local va_list of the caller).
    MessageBase(unsigned long set, unsigned long number, va_list &args);
    // From the default catalogue with ready-made inserts, which the message keeps even when the
    // catalogue has no text for it.
    MessageBase(unsigned long set, unsigned long number, const InsertList &inserts);
    // From CATALOGUE in LOCALE (the user's language when null), the inserts from the arguments
    // that follow.
    MessageBase(const Str &catalogue, unsigned long set, unsigned long number,
                const QvLocale *locale, ...);
    MessageBase(const Str &catalogue, unsigned long set, unsigned long number,
                const QvLocale &locale, va_list &args);
    MessageBase(const Str &catalogue, unsigned long set, unsigned long number,
                const QvLocale &locale, const InsertList &inserts);
    MessageBase(const MessageBase &other);
    MessageBase &operator=(const MessageBase &other);
    ~MessageBase();

    // Equal set and number (catalogue, locale and inserts are not compared).
    bool operator==(const MessageBase &other) const;
    bool operator!=(const MessageBase &other) const { return !(*this == other); }

    // The text with its inserts merged, in LOCALE or, when null, in the message's own language.
    // Another language reads that language's text; the message itself is not changed.
    Str format(const QvLocale *locale) const;
    int getNumInserts() const;
    // The insert string's Nth insert, or null.
    const Insert *getNthInsert(int n) const;
    // The language the message was read in, or the user's language when it has none.
    QvLocale getLocale() const;

    unsigned long getSet() const { return set_; }
    unsigned long getNumber() const { return number_; }
    const Str &getCatalog() const { return catalogue_; }

    // ---- The default catalogue ----

    // Always no file (null): no file is opened.
    static void *OpenCatalog(const Str &catalogue, const QvLocale &locale);
    // Makes NAME and LOCALE the default catalogue.
    static void SetDefaultCatalog(const Str &name, const QvLocale &locale);
    // The default catalogue's name; empty while none has been set.
    static Str GetDefaultCatalogName();
    // Reads one text under the default-catalogue lock, setting the default catalogue first when
    // none is set. Success, also when the text is empty.
    static StatusCode GetMessageTextFromCatalog(const Str &catalogue, unsigned long set,
                                                unsigned long number, const QvLocale &locale,
                                                Str &text);
    // Marks the default catalogue as not set; its name and locale stay.
    static void shutdown();
    // The bytes held in the class's static storage.
    static int GetStaticMemoryAllocationSize();
    static MutualExclusion *GetMsgBaseStaticsMutexPtr();
    static Str *GetDefaultMsgCatalogPtr();

  protected:
    // The text of NUMBER in SET of CATALOGUE in LOCALE's language (the catalogue reader).
    static Str getMessageString(const Str &catalogue, const QvLocale &locale, unsigned long set,
                                unsigned long number);

    // Exactly one of ARGS and INSERTS is used: the arguments when given, else the inserts (none
    // for an empty list). KEEP keeps ready-made inserts when there is no text.
    void buildUsingDefaultCatalog(unsigned long set, unsigned long number, va_list *args,
                                  const InsertList *inserts, bool keep);
    void buildUsingSpecifiedCatalog(const Str &catalogue, const QvLocale &locale, unsigned long set,
                                    unsigned long number, va_list *args, const InsertList *inserts,
                                    bool keep);
    void rebuildInsertString(const QvLocale &locale);
    void copy(const MessageBase &other);
    void clear();

  private:
    // Sets the default catalogue when none is set (the check is made before the lock).
    static void ensureDefaultCatalog();

    unsigned long set_ = 0;
    unsigned long number_ = 0;
    Str catalogue_;
    std::unique_ptr<QvLocale> locale_;
    std::unique_ptr<InsertString> insertString_;

    // The default catalogue's locale, its name (GetDefaultMsgCatalogPtr) and whether it is set;
    // guarded by Msgbase_statics_mutex.
    static QvLocale *Dflt_locale;
    static std::atomic<std::intptr_t> Dflt_cat_fd;
    static MutualExclusion Msgbase_statics_mutex;
};

} // namespace qv
