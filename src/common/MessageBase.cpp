/*
 * Builds catalogue messages: each MessageBase records a set, number, catalogue and locale, fetches
 * the text through NTMessageCatalog and wraps it with its inserts in an InsertString, which format
 * renders. The default catalogue is process-wide state: a name, a locale and a handle, all guarded
 * by Msgbase_statics_mutex. The default-catalogue constructors call ensureDefaultCatalog, which
 * installs DEFAULT_CATALOG_NAME in PROCESS_DEFAULT_LOCALE while the handle equals NL_CATD_NEG_1;
 * shutdown puts that value back. Rendering in another language works on a copy and leaves the
 * message unchanged.
 */
#include "common/MessageBase.h"

#include "common/NTMessageCatalog.h"
#include "common/StatusCode.h"
#include "common/Trace.h"

namespace qv {

namespace {

constexpr const char *TAG = "XMSG";

} // namespace

QvLocale *MessageBase::Dflt_locale = nullptr;
std::atomic<std::intptr_t> MessageBase::Dflt_cat_fd{MessageBase::NL_CATD_NEG_1};
// Constant initialization makes the mutex usable before any dynamic initializer that builds a
// message runs.
constinit MutualExclusion MessageBase::Msgbase_statics_mutex;

// ---- Construction ---------------------------------------------------------------------------

MessageBase::MessageBase(unsigned long set, unsigned long number, ...) {
    Trace trc(TAG, "MessageBase::MessageBase", 4);
    va_list args;
    va_start(args, number);
    buildUsingDefaultCatalog(set, number, &args, nullptr, false);
    va_end(args);
}

MessageBase::MessageBase(unsigned long set, unsigned long number, va_list &args) {
    Trace trc(TAG, "MessageBase::MessageBase", 4);
    buildUsingDefaultCatalog(set, number, &args, nullptr, false);
}

MessageBase::MessageBase(unsigned long set, unsigned long number, const InsertList &inserts) {
    Trace trc(TAG, "MessageBase::MessageBase", 4);
    buildUsingDefaultCatalog(set, number, nullptr, &inserts, true);
}

MessageBase::MessageBase(const Str &catalogue, unsigned long set, unsigned long number,
                         const QvLocale *locale, ...) {
    Trace trc(TAG, "MessageBase::MessageBase", 4);
    va_list args;
    va_start(args, locale);
    buildUsingSpecifiedCatalog(catalogue, locale ? *locale : QvLocale(), set, number, &args,
                               nullptr, false);
    va_end(args);
}

MessageBase::MessageBase(const Str &catalogue, unsigned long set, unsigned long number,
                         const QvLocale &locale, va_list &args) {
    Trace trc(TAG, "MessageBase::MessageBase", 4);
    buildUsingSpecifiedCatalog(catalogue, locale, set, number, &args, nullptr, false);
}

MessageBase::MessageBase(const Str &catalogue, unsigned long set, unsigned long number,
                         const QvLocale &locale, const InsertList &inserts) {
    Trace trc(TAG, "MessageBase::MessageBase", 4);
    buildUsingSpecifiedCatalog(catalogue, locale, set, number, nullptr, &inserts, false);
}

MessageBase::MessageBase(const MessageBase &other) { copy(other); }

MessageBase &MessageBase::operator=(const MessageBase &other) {
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

MessageBase::~MessageBase() { clear(); }

void MessageBase::copy(const MessageBase &other) {
    set_ = other.set_;
    number_ = other.number_;
    catalogue_ = other.catalogue_;
    locale_ = other.locale_ ? std::make_unique<QvLocale>(*other.locale_) : nullptr;
    insertString_ =
        other.insertString_ ? std::make_unique<InsertString>(*other.insertString_) : nullptr;
}

void MessageBase::clear() {
    insertString_.reset();
    locale_.reset();
}

void MessageBase::buildUsingDefaultCatalog(unsigned long set, unsigned long number, va_list *args,
                                           const InsertList *inserts, bool keep) {
    set_ = set;
    number_ = number;
    // Runs before the lock is taken, because SetDefaultCatalog, which it may call, takes the same
    // lock itself.
    ensureDefaultCatalog();
    ScopedMutex lock(Msgbase_statics_mutex);
    // With no default locale, only set and number are stored; no catalogue, locale or inserts are
    // kept, so format gives an empty text.
    if (Dflt_locale == nullptr)
        return;
    // The name and locale are copied under the lock, because a concurrent SetDefaultCatalog
    // replaces the name and deletes the old locale.
    const Str name = *GetDefaultMsgCatalogPtr();
    const QvLocale locale = *Dflt_locale;
    buildUsingSpecifiedCatalog(name, locale, set, number, args, inserts, keep);
}

void MessageBase::buildUsingSpecifiedCatalog(const Str &catalogue, const QvLocale &locale,
                                             unsigned long set, unsigned long number, va_list *args,
                                             const InsertList *inserts, bool keep) {
    set_ = set;
    number_ = number;
    catalogue_ = catalogue;
    locale_ = std::make_unique<QvLocale>(locale);
    const Str text = getMessageString(catalogue, locale, set, number);
    // Without text, inserts are kept only when KEEP is set and the list is non-empty, which is the
    // InsertList default-catalogue constructor. A va_list build then keeps nothing, and format
    // returns empty.
    if (text.isEmpty()) {
        if (keep && inserts && inserts->getCount() > 0)
            insertString_ = std::make_unique<InsertString>(text, locale, *inserts);
        return;
    }
    // The va_list is read by InsertString according to the conversions in TEXT.
    if (args)
        insertString_ = std::make_unique<InsertString>(text, locale, *args);
    else
        insertString_ =
            std::make_unique<InsertString>(text, locale, inserts ? *inserts : InsertList());
}

// ---- The message ----------------------------------------------------------------------------

bool MessageBase::operator==(const MessageBase &other) const {
    // Catalogue, locale and inserts are ignored, so the same set and number from two catalogues
    // compare equal.
    return set_ == other.set_ && number_ == other.number_;
}

Str MessageBase::format(const QvLocale *locale) const {
    Trace trc(TAG, "MessageBase::format", 4);
    if (!insertString_)
        return Str();
    // A null LOCALE, or one equal to the kept locale, renders as built. Any other locale is
    // rendered from a copy rebuilt in that language; the recursive call then takes this branch.
    if (locale == nullptr || (locale_ && *locale_ == *locale))
        return insertString_->format(nullptr);
    MessageBase other(*this);
    other.rebuildInsertString(*locale);
    return other.format(nullptr);
}

void MessageBase::rebuildInsertString(const QvLocale &locale) {
    // A message with no inserts, or one already in LOCALE, is left unchanged.
    if (!insertString_ || (locale_ && *locale_ == locale))
        return;
    locale_ = std::make_unique<QvLocale>(locale);
    const Str text = getMessageString(catalogue_, locale, set_, number_);
    // The inserts stay; they are rendered in the new language.
    insertString_->setText(text.isEmpty() ? insertString_->getText() : text, locale);
}

int MessageBase::getNumInserts() const {
    return insertString_ ? insertString_->getNumInserts() : 0;
}

const Insert *MessageBase::getNthInsert(int n) const {
    return insertString_ ? insertString_->getNthInsert(n) : nullptr;
}

// A message built without a default locale reports a default-constructed QvLocale.
QvLocale MessageBase::getLocale() const { return locale_ ? *locale_ : QvLocale(); }

// ---- The default catalogue ------------------------------------------------------------------

void *MessageBase::OpenCatalog(const Str & /*catalogue*/, const QvLocale & /*locale*/) {
    // Always null, so the stored handle never refers to an open catalogue; texts are read through
    // NTMessageCatalog on each fetch.
    return nullptr;
}

MutualExclusion *MessageBase::GetMsgBaseStaticsMutexPtr() { return &Msgbase_statics_mutex; }

Str *MessageBase::GetDefaultMsgCatalogPtr() {
    // Lives as long as the process: messages may be built while static objects are destroyed.
    static Str *const Dflt_msg_catalog = new Str();
    return Dflt_msg_catalog;
}

void MessageBase::SetDefaultCatalog(const Str &name, const QvLocale &locale) {
    Trace trc(TAG, "MessageBase::SetDefaultCatalog", 4);
    ScopedMutex lock(Msgbase_statics_mutex);
    *GetDefaultMsgCatalogPtr() = name;
    // The new locale is installed before the old one is deleted, all under the lock, so readers
    // that copy it under the lock never see a freed locale.
    QvLocale *previous = Dflt_locale;
    Dflt_locale = new QvLocale(locale);
    delete previous;
    Dflt_cat_fd.store(reinterpret_cast<std::intptr_t>(OpenCatalog(name, locale)));
}

void MessageBase::ensureDefaultCatalog() {
    if (Dflt_cat_fd.load() == NL_CATD_NEG_1)
        SetDefaultCatalog(Str(DEFAULT_CATALOG_NAME), PROCESS_DEFAULT_LOCALE);
}

Str MessageBase::GetDefaultCatalogName() {
    // The lock keeps the copy from meeting a concurrent SetDefaultCatalog.
    ScopedMutex lock(Msgbase_statics_mutex);
    return *GetDefaultMsgCatalogPtr();
}

StatusCode MessageBase::GetMessageTextFromCatalog(const Str &catalogue, unsigned long set,
                                                  unsigned long number, const QvLocale &locale,
                                                  Str &text) {
    Trace trc(TAG, "MessageBase::GetMessageTextFromCatalog", 4);
    // TEXT is emptied first, so a catalogue without the message leaves it empty.
    text = "";
    ScopedMutex lock(Msgbase_statics_mutex);
    ensureDefaultCatalog();
    text = getMessageString(catalogue, locale, set, number);
    return SC_SUCCESS;
}

void MessageBase::shutdown() {
    Trace trc(TAG, "MessageBase::shutdown", 4);
    ScopedMutex lock(Msgbase_statics_mutex);
    // Only the handle is reset; the name and locale stay until the next ensureDefaultCatalog sets
    // the default again.
    Dflt_cat_fd.store(NL_CATD_NEG_1);
}

int MessageBase::GetStaticMemoryAllocationSize() {
    const Str &name = *GetDefaultMsgCatalogPtr();
    // Only capacities above 32 count: a capacity of 40 adds 41 bytes, a capacity of 20 adds none.
    const int storage = name.capacity() > 32 ? name.capacity() + 1 : 0;
    return static_cast<int>(sizeof(Str) + sizeof(MutualExclusion)) + storage;
}

Str MessageBase::getMessageString(const Str &catalogue, const QvLocale &locale, unsigned long set,
                                  unsigned long number) {
    // A fresh NTMessageCatalog is made for each lookup; the locale is passed by its ID.
    return NTMessageCatalog().getMessageString(catalogue, locale.getLocaleID(), set, number);
}

} // namespace qv
