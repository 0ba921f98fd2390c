#include "common/Message.h"

#include "common/MutualExclusion.h"
#include "common/NTMessageCatalog.h"
#include "common/QvLog.h"
#include "common/StatusCode.h"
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
constexpr unsigned long MSG_IMPROPER_INSERT = 291;
constexpr unsigned long MSG_SYSTEM_FUNCTION = 632;
constexpr unsigned long SYSTEM_SET = 5010;

std::atomic<InsertValueFactory> insertValueFactory{nullptr};
std::atomic<OidDescriptorFunction> oidDescriptor{nullptr};

// Kept for the memory accounting of the class; nothing takes it.
constinit MutualExclusion Format_buffer_mutex;

// The message number that a descriptor text gives: its unsigned decimal value, 0 when it is not
// a number.
unsigned long numberOfDescriptor(const Str &descriptor) {
    const char *text = descriptor.ptr();
    if (*text == '\0')
        return 0;
    for (const char *c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    errno = 0;
    const unsigned long number = std::strtoul(text, nullptr, 10);
    return errno == 0 ? number : 0;
}

// The inserts of a back-end message record, read only within the record's bytes.
class BackEndRecord {
  public:
    static constexpr std::size_t kDescriptorsStart = sizeof(vrxmsghdr);
    static constexpr std::size_t kDescriptorSize = 4;

    BackEndRecord(const vrxmsghdr *header, std::size_t length, unsigned long count)
        : bytes_(reinterpret_cast<const unsigned char *>(header)), length_(header ? length : 0),
          count_(count) {
        if (bytes_ == nullptr || length_ < kDescriptorsStart || count_ > 255)
            return;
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
        std::size_t offset = dataStart_;
        for (unsigned long p = 1; p < position; ++p)
            offset += descriptorLength(p);
        const std::size_t size = descriptorLength(position);
        if (offset > length_ || size > length_ - offset)
            return false;
        const unsigned char *data = bytes_ + offset;
        const int descriptorKind = bytes_[descriptorAt(position)];
        const int kind = Insert::KindAt(text, index);
        if (kind == Insert::KIND_STRING && (descriptorKind == 0 || descriptorKind == 1)) {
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

} // namespace

Str vrxmsghdr::catalogueName() const {
    Str name;
    name.loadBuffer(catalogue, static_cast<int>(::strnlen(catalogue, sizeof catalogue)));
    return name;
}

// ---- Construction ---------------------------------------------------------------------------

Message::Message() = default;

Message::Message(const Str &text) : kind_(KIND_TEXT), text_(std::make_unique<Str>(text)) {}

Message::Message(unsigned long number, const StatusCode &code, const QvLocale *locale, ...)
    : kind_(KIND_CATALOG), number_(number) {
    Trace trc(TAG, "Message::Message", 4);
    unsigned long within = 0;
    unsigned long set = 0;
    mapMsgNumber(number, within, set);
    va_list args;
    va_start(args, locale);
    base_ = std::make_unique<MessageBase>(set, within, args);
    va_end(args);
    if (code.isNotSuccess())
        statusCode_ = std::make_unique<StatusCode>(code);
}

Message::Message(unsigned long number) : kind_(KIND_CATALOG), number_(number) {
    Trace trc(TAG, "Message::Message", 4);
    unsigned long within = 0;
    unsigned long set = 0;
    mapMsgNumber(number, within, set);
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
    if (read == nullptr || !read(oid, descriptor)) {
        QvLog::log_internal_error(__FILE__, __LINE__);
        return;
    }
    kind_ = KIND_CATALOG;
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
    const QvLocale &reading = locale ? *locale : PROCESS_DEFAULT_LOCALE;
    Str text;
    MessageBase::GetMessageTextFromCatalog(catalogue, set, number, reading, text);

    const BackEndRecord record(header, headerLength, count);
    InsertList inserts;
    const char *p = text.ptr();
    const int length = text.numBytes();
    unsigned long previous = 0;
    for (int i = 0; i < length; ++i) {
        if (p[i] != '%')
            continue;
        const int written = Insert::Position(text, i);
        const unsigned long position =
            written > 0 ? static_cast<unsigned long>(written) : previous + 1;
        previous = position;
        Insert insert;
        if (!record.setInsert(insert, text, i, position, locale))
            insert = Insert::unreadable(text, i);
        inserts.addInsert(insert);
    }
    base_ = std::make_unique<MessageBase>(catalogue, set, number, reading, inserts);
}

Message::Message(const StatusCode &code, const StatusCode &other, const QvLocale *locale)
    : kind_(KIND_STATUS) {
    code_ = std::make_unique<StatusCode>(code);
    number_ = code.getMsgNumber();
    statusCode_ = std::make_unique<StatusCode>(other);
    locale_ = std::make_unique<QvLocale>(locale ? *locale : PROCESS_DEFAULT_LOCALE);
}

Message::Message(const char *function, const unsigned long &error)
    : kind_(KIND_CATALOG), number_(MSG_SYSTEM_FUNCTION) {
    Trace trc(TAG, "Message::Message(function, error)", 4);
    char buffer[256];
    const char *systemText = ::strerror_r(static_cast<int>(error), buffer, sizeof buffer);
    base_ = std::make_unique<MessageBase>(SYSTEM_SET, MSG_SYSTEM_FUNCTION, function,
                                          static_cast<int>(error), systemText ? systemText : "");
}

Message::Message(const Message &other) { copy(other); }

Message::Message(Message &&other) noexcept = default;

Message &Message::operator=(const Message &other) {
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

Message &Message::operator=(Message &&other) noexcept = default;

Message::~Message() = default;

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

void Message::clear() {
    text_.reset();
    base_.reset();
    code_.reset();
    locale_.reset();
    statusCode_.reset();
}

// ---- Queries --------------------------------------------------------------------------------

bool Message::operator==(const Message &other) const {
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
    text = "";
    switch (kind_) {
    case KIND_TEXT:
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
    case KIND_STATUS: {
        StatusCode result = getStatusCodeMsgText(text, locale);
        ++fetchCount_;
        return result;
    }
    default:
        return SC_SUCCESS;
    }
}

StatusCode Message::getStatusCodeMsgText(Str &text, const QvLocale * /*locale*/) {
    text = "";
    if (!code_)
        return QvLog::log_internal_error(__FILE__, __LINE__);
    // The texts of a status code's own message and of its problem records are made by the
    // status-code text builder; this message hands out none of its own.
    return SC_SUCCESS;
}

StatusCode Message::getSystemMessage(unsigned long /*error*/, Str &text, SystemMsg /*kind*/,
                                     const QvLocale & /*locale*/) {
    text = "";
    return DPA_E_QVE_DCE_ERR;
}

int Message::getNumInserts() const {
    return kind_ == KIND_CATALOG && base_ ? base_->getNumInserts() : 0;
}

std::vector<std::string> Message::getInserts() const {
    std::vector<std::string> out;
    if (kind_ != KIND_CATALOG || !base_)
        return out;
    const QvLocale locale = base_->getLocale();
    const int count = base_->getNumInserts();
    for (int n = 1; n <= count; ++n) {
        const Insert *insert = base_->getNthInsert(n);
        if (insert == nullptr) {
            out.emplace_back();
            continue;
        }
        const Str text = insert->format(&locale);
        out.emplace_back(text.ptr(), static_cast<std::size_t>(text.numBytes()));
    }
    return out;
}

Value *Message::getNthElemIns(StatusCode &status, int n, const QvLocale *locale) const {
    Trace trc(TAG, "Message::getNthElemIns", 4);
    const Insert *insert = kind_ == KIND_CATALOG && base_ ? base_->getNthInsert(n) : nullptr;
    if (insert && insert->getKind() == Insert::KIND_NONE)
        return nullptr;
    Value *value = nullptr;
    const InsertValueFactory factory = insertValueFactory.load(std::memory_order_acquire);
    if (insert && factory)
        value = factory(status, *insert, locale);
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
    return static_cast<int>(sizeof Format_buffer_mutex);
}

void Message::setInsertValueFactory(InsertValueFactory factory) {
    insertValueFactory.store(factory, std::memory_order_release);
}

void Message::setOidDescriptorFunction(OidDescriptorFunction function) {
    oidDescriptor.store(function, std::memory_order_release);
}

} // namespace qv
