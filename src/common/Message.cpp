/*
 * Builds and renders messages of three kinds: a fixed text, a catalogue message whose text and
 * inserts a MessageBase holds, and a status code whose text is looked up only when asked for.
 * getMsgText dispatches on kind_, and fetchCount_ records how often text has been taken. Text and
 * catalogue messages give their text once, while a status message steps through its problem
 * records one per call. Helpers in the anonymous namespace turn back-end message records and
 * problem records into insert lists. Two process-wide hooks, the insert value factory and the OID
 * descriptor reader, are held in atomics and stay null until set.
 */
#include "common/Message.h"

#include "common/InsertString.h"
#include "common/MutualExclusion.h"
#include "common/NTMessageCatalog.h"
#include "common/ProblemRecord.h"
#include "common/QvLog.h"
#include "common/StatusCode.h"
#include "common/SystemError.h"
#include "common/Trace.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {

namespace {

constexpr const char *TAG = "XMSG";
// These are the message numbers and the catalogue set used by the improper-insert log entry and by
// the system-function constructor.
constexpr unsigned long MSG_IMPROPER_INSERT = 291;
constexpr unsigned long MSG_SYSTEM_FUNCTION = 632;
constexpr unsigned long SYSTEM_SET = 5010;

// The setters install these hooks with release stores, which pair with the acquire loads of the
// readers. A null hook sends each reader down its failure path.
std::atomic<InsertValueFactory> insertValueFactory{nullptr};
std::atomic<OidDescriptorFunction> oidDescriptor{nullptr};

// Kept for the memory accounting of the class; nothing takes it.
constinit MutualExclusion Format_buffer_mutex;

// The message number that a descriptor text gives: its unsigned decimal value, 0 when it is not
// a number.
unsigned long numberOfDescriptor(const Str &descriptor) {
    const char *text = descriptor.ptr();
    // The digit scan comes first because strtoul alone would accept leading white space, a sign or
    // trailing text. "42" gives 42, while " 42", "-5" and "4a" give 0.
    if (*text == '\0')
        return 0;
    for (const char *c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    // errno is cleared so that an out-of-range value, which strtoul reports through errno, is
    // detected and also mapped to 0.
    errno = 0;
    const unsigned long number = std::strtoul(text, nullptr, 10);
    return errno == 0 ? number : 0;
}

// The inserts of a back-end message record, read only within the record's bytes.
class BackEndRecord {
  public:
    // The record is read as the vrxmsghdr, then count_ descriptors of four bytes each (byte 0 the
    // data kind, bytes 2 and 3 a 16-bit length in host byte order), then areaLength bytes, then
    // the data of each descriptor back to back in descriptor order.
    static constexpr std::size_t kDescriptorsStart = sizeof(vrxmsghdr);
    static constexpr std::size_t kDescriptorSize = 4;

    // A null header forces a length of 0, so the record stays invalid and setInsert refuses every
    // read.
    BackEndRecord(const vrxmsghdr *header, std::size_t length, unsigned long count)
        : bytes_(reinterpret_cast<const unsigned char *>(header)), length_(header ? length : 0),
          count_(count) {
        // The header must fit before areaLength is read from it, and more than 255 descriptors are
        // refused. In both cases valid_ stays false.
        if (bytes_ == nullptr || length_ < kDescriptorsStart || count_ > 255)
            return;
        // For example, with 2 descriptors and an areaLength of 6, the data starts at
        // sizeof(vrxmsghdr) + 8 + 6. A shorter record is left invalid.
        const std::size_t descriptorsEnd = kDescriptorsStart + count_ * kDescriptorSize;
        const std::size_t area = readU16(offsetof(vrxmsghdr, areaLength));
        if (descriptorsEnd + area > length_)
            return;
        dataStart_ = descriptorsEnd + area;
        valid_ = true;
    }

    // Sets INSERT from the data of descriptor POSITION for the format at INDEX of TEXT; false
    // when the record holds no valid data for it.
    bool setInsert(Insert &insert, const Str &text, int index, unsigned long position,
                   const QvLocale *locale) const {
        if (!valid_ || position == 0 || position > count_)
            return false;
        // The data of descriptor POSITION follows the data of every earlier descriptor, so their
        // lengths are summed: position 3 starts at dataStart_ + length(1) + length(2).
        std::size_t offset = dataStart_;
        for (unsigned long p = 1; p < position; ++p)
            offset += descriptorLength(p);
        const std::size_t size = descriptorLength(position);
        // The test is written as size > length_ - offset so that the sum offset + size cannot
        // wrap.
        if (offset > length_ || size > length_ - offset)
            return false;
        const unsigned char *data = bytes_ + offset;
        const int descriptorKind = bytes_[descriptorAt(position)];
        const int kind = Insert::KindAt(text, index);
        // A string format accepts descriptor kind 0 or 1. Every other format needs kind 1 and
        // reads binary data of at least its type's size.
        if (kind == Insert::KIND_STRING && (descriptorKind == 0 || descriptorKind == 1)) {
            // strnlen bounds the text to the descriptor's bytes, and the std::string copy adds the
            // terminating NUL that c_str then provides.
            const std::size_t n = ::strnlen(reinterpret_cast<const char *>(data), size);
            const std::string chars(reinterpret_cast<const char *>(data), n);
            return insert.setDataPointer(text, index, chars.c_str(), locale) == 1;
        }
        if (descriptorKind != 1)
            return false;
        switch (kind) {
        case Insert::KIND_INT:
            return setBinary<int>(insert, text, index, data, size, locale);
        case Insert::KIND_LONG:
            return setBinary<long>(insert, text, index, data, size, locale);
        // Long doubles are read as double, and wide characters as two-byte unsigned short values.
        case Insert::KIND_DOUBLE:
        case Insert::KIND_LONG_DOUBLE:
            return setBinary<double>(insert, text, index, data, size, locale);
        case Insert::KIND_CHAR:
            return setBinary<char>(insert, text, index, data, size, locale);
        case Insert::KIND_WCHAR:
            return setBinary<unsigned short>(insert, text, index, data, size, locale);
        default:
            // Objects do not travel between processes.
            return false;
        }
    }

  private:
    std::size_t readU16(std::size_t offset) const {
        std::uint16_t value = 0;
        // memcpy reads the 16-bit field without assuming any alignment of the record bytes.
        std::memcpy(&value, bytes_ + offset, sizeof value);
        return value;
    }
    std::size_t descriptorAt(unsigned long position) const {
        return kDescriptorsStart + (position - 1) * kDescriptorSize;
    }
    std::size_t descriptorLength(unsigned long position) const {
        return readU16(descriptorAt(position) + 2);
    }

    template <typename T>
    static bool setBinary(Insert &insert, const Str &text, int index, const unsigned char *data,
                          std::size_t size, const QvLocale *locale) {
        // Data shorter than T is refused; longer data is read from its first sizeof(T) bytes only,
        // again through memcpy to avoid an unaligned read.
        if (size < sizeof(T))
            return false;
        T value;
        std::memcpy(&value, data, sizeof value);
        return insert.setDataPointer(text, index, &value, locale) == 1;
    }

    const unsigned char *bytes_;
    std::size_t length_;
    unsigned long count_;
    std::size_t dataStart_ = 0;
    bool valid_ = false;
};

// The message of each problem of a DPA error kind, indexed by the problem number; 0 for none.
constexpr unsigned short att_type[16] = {0,  0,  88, 89, 90, 91, 92,  93,
                                         94, 95, 96, 97, 98, 99, 100, 154};
constexpr unsigned short acc_type[5] = {0, 84, 85, 86, 87};
constexpr unsigned short upd_type[6] = {0, 131, 132, 0, 133, 134};
constexpr unsigned short sec_type[5] = {0, 109, 110, 111, 112};
constexpr unsigned short ser_type[16] = {0,   116, 117, 118, 119, 120, 121, 122,
                                         123, 124, 125, 126, 127, 128, 129, 130};
constexpr unsigned short doc_type[6] = {0, 101, 102, 103, 104, 105};
constexpr unsigned short pri_type[4] = {0, 106, 107, 108};
constexpr unsigned short sel_type[4] = {0, 113, 114, 115};

// Pairs a table with its element count, so that problemMessageNumber can bound the problem index.
struct ProblemTable {
    const unsigned short *numbers;
    std::size_t size;
};

// The tables by DPA error kind; the kinds 0, 2, 5, 6, 7 and 8 have none.
constexpr ProblemTable abstract[14] = {
    {nullptr, 0},   {att_type, 16}, {nullptr, 0},  {acc_type, 5}, {upd_type, 6},
    {nullptr, 0},   {nullptr, 0},   {nullptr, 0},  {nullptr, 0},  {sec_type, 5},
    {ser_type, 16}, {doc_type, 6},  {pri_type, 4}, {sel_type, 4},
};

// Both indexes are checked. A kind beyond the 14 tables, a negative problem, a kind without a
// table, or a problem past its table's end all give 0. For example, kind 4 with problem 3 hits the
// 0 entry of upd_type, and kind 4 with problem 6 is past its six entries and also gives 0.
unsigned long problemMessageNumber(sc_dpa_err_t kind, sc_dpa_prob_t problem) {
    const auto index = static_cast<unsigned>(kind);
    if (index >= std::size(abstract) || problem < 0)
        return 0;
    const ProblemTable &table = abstract[index];
    const auto entry = static_cast<std::size_t>(problem);
    return table.numbers != nullptr && entry < table.size ? table.numbers[entry] : 0;
}

// The inserts that RECORD gives to the formats of TEXT: the object identification for "Oin",
// the related OID for "Oidn", the attribute for "AN" and "AV". A format whose part the record
// lacks gets no insert; one whose part cannot be set shows "zzz".
InsertList recordInserts(const Str &text, const ProblemRecord &record, const QvLocale &locale) {
    InsertList inserts;
    const int length = text.numBytes();
    // Insert numbers are walked from 1 upward through FindInsertFormatString, so the inserts are
    // ordered by number, not by where their formats stand.
    for (int i = 1; i <= InsertList::MAX_INSERTS; ++i) {
        const int at = InsertString::FindInsertFormatString(text, i);
        if (at >= length)
            break;
        // The conversion character follows the '%' directly, or follows "%n$" when a position is
        // written. For "%2$Oi" at index 0 it is read at index 3; the +3 fits single-digit
        // positions only.
        const int conversion = Insert::Position(text, at) > 0 ? at + 3 : at + 1;
        const int kind = Insert::ConvertTypeCharacterToTypeCode(text, conversion);
        // oid is declared outside the switch so that the object whose pointer lands in data lives
        // until setDataPointer has used it below.
        OidObject oid;
        const void *data = nullptr;
        bool held = false;
        switch (kind) {
        case Insert::KIND_OBJECT_ID:
            data = record.getObjectIdentification();
            held = data != nullptr;
            break;
        case Insert::KIND_OID_NAME:
            // held depends on the related OID text being present, while data comes from the OID
            // built from that text. When building yields no object, the format shows the
            // unreadable insert.
            held = !record.getRelatedOid().empty();
            oid = record.makeRelatedOid();
            data = oid.get();
            break;
        case Insert::KIND_ATTR_NAME:
        case Insert::KIND_ATTR_VALUE:
            data = record.getAttribute();
            held = data != nullptr;
            break;
        default:
            break;
        }
        // Nothing is added when the record lacks the part, so the list may hold fewer inserts than
        // the text has formats.
        if (held) {
            Insert insert;
            if (data != nullptr && insert.setDataPointer(text, at, data, &locale) == 1)
                inserts.addInsert(insert);
            else
                inserts.addInsert(Insert::unreadable(text, at));
        }
        // A '%' in the last byte ends the walk, since no further format can follow it.
        if (at == length - 1)
            break;
    }
    return inserts;
}

} // namespace

Str vrxmsghdr::catalogueName() const {
    Str name;
    // The catalogue field need not be NUL-terminated; strnlen stops at its size.
    name.loadBuffer(catalogue, static_cast<int>(::strnlen(catalogue, sizeof catalogue)));
    return name;
}

// ---- Construction ---------------------------------------------------------------------------

Message::Message() = default;

// A text message keeps its own copy of the text.
Message::Message(const Str &text) : kind_(KIND_TEXT), text_(std::make_unique<Str>(text)) {}

Message::Message(unsigned long number, const StatusCode &code, const QvLocale *locale, ...)
    : kind_(KIND_CATALOG), number_(number) {
    Trace trc(TAG, "Message::Message", 4);
    unsigned long within = 0;
    unsigned long set = 0;
    // mapMsgNumber fills set and within from NUMBER before the MessageBase reads the variable
    // arguments.
    mapMsgNumber(number, within, set);
    va_list args;
    va_start(args, locale);
    base_ = std::make_unique<MessageBase>(set, within, args);
    va_end(args);
    // A successful CODE is dropped, so statusCode_ is set only for a failing one.
    if (code.isNotSuccess())
        statusCode_ = std::make_unique<StatusCode>(code);
}

Message::Message(unsigned long number) : kind_(KIND_CATALOG), number_(number) {
    Trace trc(TAG, "Message::Message", 4);
    unsigned long within = 0;
    unsigned long set = 0;
    mapMsgNumber(number, within, set);
    // No inserts are read: the message uses the default catalogue name and the process default
    // locale.
    base_ = std::make_unique<MessageBase>(MessageBase::GetDefaultCatalogName(), set, within,
                                          PROCESS_DEFAULT_LOCALE, InsertList());
}

Message::Message(unsigned long number, std::vector<std::string> inserts)
    : kind_(KIND_CATALOG), number_(number) {
    Trace trc(TAG, "Message::Message", 4);
    unsigned long within = 0;
    unsigned long set = 0;
    mapMsgNumber(number, within, set);
    InsertList list;
    // Each string becomes insert i+1 through a built format "%<i+1>$s" read at index 0: the first
    // string goes through "%1$s", the third through "%3$s". The limit keeps the digit a single
    // character as long as MAX_INSERTS is at most nine. Strings beyond the limit are dropped, and
    // a failed set still adds the insert.
    for (std::size_t i = 0; i < inserts.size() && i < InsertList::MAX_INSERTS; ++i) {
        const char format[] = {'%', static_cast<char>('1' + i), '$', 's', '\0'};
        Insert insert;
        insert.setDataPointer(Str(format), 0, inserts[i].c_str(), nullptr);
        list.addInsert(insert);
    }
    base_ = std::make_unique<MessageBase>(set, within, list);
}

Message::Message(const Oid &oid, const QvLocale *locale, ...) {
    Trace trc(TAG, "Message::Message", 4);
    Str descriptor;
    const OidDescriptorFunction read = oidDescriptor.load(std::memory_order_acquire);
    // When no reader is installed or the read fails, an internal error is logged and the members
    // keep their default values, so kind_ and number_ are not set.
    if (read == nullptr || !read(oid, descriptor)) {
        QvLog::log_internal_error(__FILE__, __LINE__);
        return;
    }
    kind_ = KIND_CATALOG;
    // A descriptor that is not a plain decimal number gives message number 0.
    number_ = numberOfDescriptor(descriptor);
    unsigned long within = 0;
    unsigned long set = 0;
    mapMsgNumber(number_, within, set);
    va_list args;
    va_start(args, locale);
    base_ = std::make_unique<MessageBase>(set, within, args);
    va_end(args);
}

Message::Message(const Str &catalogue, unsigned long set, unsigned long number, unsigned long count,
                 const vrxmsghdr *header, std::size_t headerLength, const QvLocale *locale)
    : kind_(KIND_CATALOG) {
    Trace trc(TAG, "Message::Message(vrxmsghdr)", 4);
    // Only the catalogue lookup falls back to the process default locale; setInsert gets the
    // caller's LOCALE as given, which may be null.
    const QvLocale &reading = locale ? *locale : PROCESS_DEFAULT_LOCALE;
    Str text;
    MessageBase::GetMessageTextFromCatalog(catalogue, set, number, reading, text);

    const BackEndRecord record(header, headerLength, count);
    InsertList inserts;
    const char *p = text.ptr();
    const int length = text.numBytes();
    unsigned long previous = 0;
    // Every '%' of the text gets exactly one insert, in the order the formats stand. A written
    // position is used as is; otherwise the position after the previous format's is used, so "%2$s
    // and %s" reads descriptors 2 and 3.
    for (int i = 0; i < length; ++i) {
        if (p[i] != '%')
            continue;
        const int written = Insert::Position(text, i);
        const unsigned long position =
            written > 0 ? static_cast<unsigned long>(written) : previous + 1;
        previous = position;
        Insert insert;
        // A format whose data the record cannot supply gets the unreadable insert, so the list
        // always has one entry per '%'.
        if (!record.setInsert(insert, text, i, position, locale))
            insert = Insert::unreadable(text, i);
        inserts.addInsert(insert);
    }
    base_ = std::make_unique<MessageBase>(catalogue, set, number, reading, inserts);
}

Message::Message(const StatusCode &code, const StatusCode &other, const QvLocale *locale)
    : kind_(KIND_STATUS) {
    // A status message stores the code, its message number and the locale; the text is built only
    // when getMsgText asks for it. OTHER is kept whatever its state.
    code_ = std::make_unique<StatusCode>(code);
    number_ = code.getMsgNumber();
    statusCode_ = std::make_unique<StatusCode>(other);
    locale_ = std::make_unique<QvLocale>(locale ? *locale : PROCESS_DEFAULT_LOCALE);
}

Message::Message(const char *function, const unsigned long &error)
    : kind_(KIND_CATALOG), number_(MSG_SYSTEM_FUNCTION) {
    Trace trc(TAG, "Message::Message(function, error)", 4);
    // The system text for ERROR is computed up front and passed to the catalogue message with the
    // function name and the error number.
    const std::string systemText = errnoText(static_cast<int>(error));
    base_ = std::make_unique<MessageBase>(SYSTEM_SET, MSG_SYSTEM_FUNCTION, function,
                                          static_cast<int>(error), systemText.c_str());
}

Message::Message(const Message &other) { copy(other); }

Message::Message(Message &&other) noexcept = default;

// Self-assignment is skipped because clear would free the members that copy then reads.
Message &Message::operator=(const Message &other) {
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

Message &Message::operator=(Message &&other) noexcept = default;

Message::~Message() = default;

// Only the members of the source's kind are copied, while statusCode_ is copied for every kind. A
// null member of the source stays null in the copy.
void Message::copy(const Message &other) {
    kind_ = other.kind_;
    number_ = other.number_;
    fetchCount_ = other.fetchCount_;
    switch (kind_) {
    case KIND_TEXT:
        if (other.text_)
            text_ = std::make_unique<Str>(*other.text_);
        break;
    case KIND_CATALOG:
        if (other.base_)
            base_ = std::make_unique<MessageBase>(*other.base_);
        break;
    case KIND_STATUS:
        if (other.code_)
            code_ = std::make_unique<StatusCode>(*other.code_);
        if (other.locale_)
            locale_ = std::make_unique<QvLocale>(*other.locale_);
        break;
    default:
        break;
    }
    if (other.statusCode_)
        statusCode_ = std::make_unique<StatusCode>(*other.statusCode_);
}

// Resets every owned member whatever the kind; kind_, number_ and fetchCount_ are left for copy to
// overwrite.
void Message::clear() {
    text_.reset();
    base_.reset();
    code_.reset();
    locale_.reset();
    statusCode_.reset();
}

// ---- Queries --------------------------------------------------------------------------------

bool Message::operator==(const Message &other) const {
    // Messages of different kinds never compare equal, and two messages that both lack their
    // content member compare unequal to each other. number_ and fetchCount_ play no part.
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case KIND_TEXT:
        return text_ && other.text_ && *text_ == *other.text_;
    case KIND_CATALOG:
        return base_ && other.base_ && *base_ == *other.base_;
    case KIND_STATUS:
        return code_ && other.code_ && *code_ == *other.code_;
    default:
        return false;
    }
}

StatusCode Message::getMsgText(Str &text, const QvLocale *locale) {
    Trace trc(TAG, "Message::getMsgText", 4);
    // TEXT is cleared first, so a call that returns early leaves it empty.
    text = "";
    switch (kind_) {
    case KIND_TEXT:
        // Text and catalogue messages hand out their text on the first call only; every later call
        // succeeds with an empty text.
        if (fetchCount_ > 0)
            return SC_SUCCESS;
        if (!text_)
            return QvLog::log_internal_error(__FILE__, __LINE__);
        text = *text_;
        ++fetchCount_;
        return SC_SUCCESS;
    case KIND_CATALOG:
        if (fetchCount_ > 0)
            return SC_SUCCESS;
        if (!base_)
            return QvLog::log_internal_error(__FILE__, __LINE__);
        text = base_->format(locale);
        ++fetchCount_;
        return SC_SUCCESS;
    // A status message counts every call, so each call moves on to the next problem record. With
    // three records, the fourth call returns success with an empty text.
    case KIND_STATUS: {
        StatusCode result = getStatusCodeMsgText(text, locale);
        ++fetchCount_;
        return result;
    }
    default:
        return SC_SUCCESS;
    }
}

StatusCode Message::getStatusCodeMsgText(Str &text, const QvLocale *locale) {
    Trace trc(TAG, "Message::getStatusCodeMsgText", 4);
    text = "";
    // A null LOCALE falls back to the process default.
    const QvLocale &working = locale ? *locale : PROCESS_DEFAULT_LOCALE;
    if (!code_)
        return QvLog::log_internal_error(__FILE__, __LINE__);
    const StatusCode &code = *code_;
    const int errType = code.isSuccess() ? SC_INVALID_ERR_TYPE : code.getErrType();

    if (errType == SC_DCE_ERR_TYPE) {
        // A DCE error gives a single system message, and none when its error code is 0.
        if (fetchCount_ > 0 || code.getErrCode() == 0)
            return SC_SUCCESS;
        return getSystemMessage(code.getErrCode(), text, SYSTEM_MSG_DEFAULT, working);
    }
    // A successful code renders no text.
    if (code.isSuccess())
        return SC_SUCCESS;

    const std::vector<ProblemRecord> *records = code.getProblemRecords();
    const ProblemRecord *record = nullptr;
    unsigned long number = 0;
    // Without problem records, the code's own message number is used once. With records,
    // fetchCount_ selects the record, so successive calls render records 0, 1, 2 and so on.
    if (records == nullptr) {
        if (fetchCount_ > 0)
            return SC_SUCCESS;
        number = code.getMsgNumber();
    } else {
        if (fetchCount_ >= records->size())
            return SC_SUCCESS;
        record = &(*records)[fetchCount_];
        // A record names its problem either by number, looked up in the tables by the code's DPA
        // error kind, or by OID, whose descriptor text is read through the installed hook.
        if (record->problemKind == ProblemRecord::PROBLEM_NUMBER) {
            number = problemMessageNumber(code.getDpaErr(), record->problemNumber);
        } else {
            const OidObject oid = record->makeProblemOid();
            const OidDescriptorFunction read = oidDescriptor.load(std::memory_order_acquire);
            Str descriptor;
            // A missing OID or reader, or a failed read, is logged as an internal error and
            // returned.
            if (!oid || read == nullptr || !read(*oid, descriptor))
                return QvLog::log_internal_error(__FILE__, __LINE__);
            number = numberOfDescriptor(descriptor);
        }
    }

    unsigned long within = 0;
    unsigned long set = 0;
    mapMsgNumber(number, within, set);
    // The default catalogue is set on first use; its name is taken once it is.
    Str catalogue = MessageBase::GetDefaultCatalogName();
    // Before any default catalogue is set, the built-in name is used.
    if (catalogue.isEmpty())
        catalogue = MessageBase::DEFAULT_CATALOG_NAME;
    Str catalogueText;
    StatusCode status =
        MessageBase::GetMessageTextFromCatalog(catalogue, set, within, working, catalogueText);
    // A failed catalogue lookup is returned as is and leaves TEXT empty.
    if (status.isNotSuccess())
        return status;
    // Without a record the text gets no inserts, so each of its formats shows the missing-insert
    // string.
    if (record == nullptr) {
        text = InsertString(catalogueText, working, InsertList()).format(nullptr);
        return SC_SUCCESS;
    }
    // With a record, the inserts come from recordInserts, set in the working locale.
    text = InsertString(catalogueText, working, recordInserts(catalogueText, *record, working))
               .format(nullptr);
    return SC_SUCCESS;
}

// Ignores its arguments, always clears TEXT and returns DPA_E_QVE_DCE_ERR.
StatusCode Message::getSystemMessage(unsigned long /*error*/, Str &text, SystemMsg /*kind*/,
                                     const QvLocale & /*locale*/) {
    text = "";
    return DPA_E_QVE_DCE_ERR;
}

int Message::getNumInserts() const {
    // Only catalogue messages carry inserts; other kinds, and a catalogue message without a base,
    // give 0.
    return kind_ == KIND_CATALOG && base_ ? base_->getNumInserts() : 0;
}

std::vector<std::string> Message::getInserts() const {
    std::vector<std::string> out;
    if (kind_ != KIND_CATALOG || !base_)
        return out;
    // The locale is copied once and every insert is rendered in it. An insert number with no
    // insert gives an empty string, so the vector holds exactly getNumInserts() entries.
    const QvLocale locale = base_->getLocale();
    const int count = base_->getNumInserts();
    for (int n = 1; n <= count; ++n) {
        const Insert *insert = base_->getNthInsert(n);
        if (insert == nullptr) {
            out.emplace_back();
            continue;
        }
        const Str text = insert->format(&locale);
        // The byte count is passed, so the string is built from numBytes() bytes rather than up to
        // a NUL.
        out.emplace_back(text.ptr(), static_cast<std::size_t>(text.numBytes()));
    }
    return out;
}

Value *Message::getNthElemIns(StatusCode &status, int n, const QvLocale *locale) const {
    Trace trc(TAG, "Message::getNthElemIns", 4);
    const Insert *insert = kind_ == KIND_CATALOG && base_ ? base_->getNthInsert(n) : nullptr;
    // An insert of KIND_NONE gives null without logging and without touching STATUS.
    if (insert && insert->getKind() == Insert::KIND_NONE)
        return nullptr;
    Value *value = nullptr;
    const InsertValueFactory factory = insertValueFactory.load(std::memory_order_acquire);
    // Without an insert or an installed factory no value is made, and the null check below then
    // sets a server error in STATUS.
    if (insert && factory)
        value = factory(status, *insert, locale);
    // A STATUS that is already failing on entry also takes this branch, even when no factory ran.
    if (status.isNotSuccess()) {
        // The factory has deleted whatever it made.
        log(Message(MSG_IMPROPER_INSERT, SC_NULL, nullptr), SC_NULL_NC, LOG_SEV_ERROR);
        return nullptr;
    }
    if (value == nullptr) {
        log(Message(MSG_IMPROPER_INSERT, SC_NULL, nullptr), SC_NULL_NC, LOG_SEV_ERROR);
        status = QvLog::set_server_error(__FILE__, __LINE__);
        return nullptr;
    }
    return value;
}

QvLocale Message::getLocale() const {
    // A catalogue message answers with its base's locale and a status message with its stored
    // locale; anything else gets a default QvLocale.
    if (kind_ == KIND_CATALOG && base_)
        return base_->getLocale();
    if (kind_ == KIND_STATUS && locale_)
        return *locale_;
    return QvLocale();
}

// ---- Statics --------------------------------------------------------------------------------

void Message::setDefaultCatalog(const Str &name, const QvLocale &locale) {
    MessageBase::SetDefaultCatalog(name, locale);
}

void Message::shutdown() { MessageBase::shutdown(); }

int Message::GetStaticMemoryAllocationSize() {
    // Counts only the format-buffer mutex.
    return static_cast<int>(sizeof Format_buffer_mutex);
}

void Message::setInsertValueFactory(InsertValueFactory factory) {
    // Installing null makes later getNthElemIns calls for existing inserts log and fail with a
    // server error.
    insertValueFactory.store(factory, std::memory_order_release);
}

void Message::setOidDescriptorFunction(OidDescriptorFunction function) {
    // Installing null makes the OID constructor and the OID-named problem records log internal
    // errors.
    oidDescriptor.store(function, std::memory_order_release);
}

} // namespace qv
