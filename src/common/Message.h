#pragma once
// The message object of the whole system: what operations log, what a status code carries as
// its alternate messages, what commands and notifications show.
//
// A message is one of three things:
// - a ready text (kind 1);
// - a numbered catalogue message with typed inserts (kind 2), whose text is fetched from the
//   message catalogue in the language that the reader asks for (MessageBase);
// - the message of a status code (kind 3).
// An empty message (kind 0) is also what a failed construction leaves.
//
// Message numbers are those of mapMsgNumber (below 1000: set 5010); the texts are the
// "5010-NNN ..." texts of the message libraries.
//
// getMsgText hands out the text of a ready text or a catalogue message on the first fetch only;
// later fetches succeed with an empty text until the fetch count is set back to 0. A status-code
// message gives one text per fetch: the code's own catalogue message once, or, for a code with
// problem records, the message of each record in turn (by the record's problem number and the
// code's DPA error kind, or by the descriptor of its problem OID) with the record's object
// identification ("Oin"), related OID ("Oidn") and attribute ("AN", "AV") in the inserts.
//
// The attribute values that getNthElemIns makes, and the descriptor of an OID that the
// OID-numbered constructor reads, belong to higher libraries; those libraries install them with
// setInsertValueFactory and setOidDescriptorFunction. Until then getNthElemIns reports an
// improper insert and the OID-numbered constructor gives an empty message.
//
// Ownership: a message owns everything it holds; copies are deep and nothing is shared.
// Thread-safety: a message belongs to one thread at a time; the static members may be used from
// any thread.

#include "common/Insert.h"
#include "common/MessageBase.h"
#include "common/QvLocale.h"
#include "common/Str.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class StatusCode;
class Oid;
class Value;

// The header of a message record that a back-end process sends (integers in the machine's byte
// order). Followed by insertCount insert descriptors of 4 bytes (byte 0 the kind: 0 text,
// 1 binary value; bytes 2-3 the length of the insert's data), then an area of areaLength bytes,
// then the data of the inserts one after the other in descriptor order.
struct vrxmsghdr {
    std::uint16_t reserved;
    std::uint16_t msgNumber;  // the number within the set
    std::uint16_t msgSet;     // the set
    char catalogue[128];      // ended by a NUL, unless it fills the field
    std::uint16_t areaLength; // bytes between the descriptors and the insert data
    std::uint8_t insertCount; // the number of insert descriptors
    std::uint8_t reserved2;

    // The catalogue name, read within the field.
    Str catalogueName() const;
};
static_assert(sizeof(vrxmsghdr) == 138, "the back-end message header is 138 bytes");

// Makes the attribute value of a message insert for getNthElemIns: by the insert's kind, a
// string value of its text (kind 1), an integer value read from its text (kinds 2 to 7), an OID
// value of its OID (101), a copy of its object identification (102), a string value of the
// synonym of its attribute's type in LOCALE or, when null, in PROCESS_DEFAULT_LOCALE (103), a
// string value of its attribute's display text in LOCALE_NULL (104). The insert's text is
// Insert::toBaseString(locale); its object comes from Insert::getInsertData. Returns the new
// value (the caller owns it), or null; whenever it leaves STATUS not success it returns null,
// having deleted what it made.
using InsertValueFactory = Value *(*)(StatusCode &status, const Insert &insert,
                                      const QvLocale *locale);
// Reads the descriptor text of OID in LOCALE_NULL into DESCRIPTOR; false when it has none.
using OidDescriptorFunction = bool (*)(const Oid &oid, Str &descriptor);

class Message {
  public:
    enum Kind : int { KIND_NONE = 0, KIND_TEXT = 1, KIND_CATALOG = 2, KIND_STATUS = 3 };
    // The kinds of system message text; only the default exists.
    enum SystemMsg : int { SYSTEM_MSG_DEFAULT = 0 };

    // Empty (kind 0).
    Message();
    // A ready text.
    explicit Message(const Str &text);
    // Message NUMBER of the default catalogue, the inserts from the arguments that follow, which
    // are given in the order of the insert numbers (%1 first) as the text's conversions take
    // them. Keeps a copy of CODE unless it is success. LOCALE has no effect: the language is
    // chosen when the text is fetched.
    Message(unsigned long number, const StatusCode &code, const QvLocale *locale, ...);
    // Message NUMBER without inserts, from the current default catalogue (not set on first use:
    // before any default catalogue is set the text is empty) in PROCESS_DEFAULT_LOCALE.
    explicit Message(unsigned long number);
    // Message NUMBER of the default catalogue with text inserts, position 1 first. The message
    // keeps them even when the catalogue has no text for it.
    Message(unsigned long number, std::vector<std::string> inserts);
    // The message whose number is the descriptor of OID read as a decimal number (0 when it is
    // not a number); inserts as for the numbered form. An OID without a descriptor gives an
    // empty message and logs an internal error.
    Message(const Oid &oid, const QvLocale *locale, ...);
    // The message of a back-end message record of HEADER_LENGTH bytes that begins with HEADER:
    // the text of NUMBER in SET of CATALOGUE, the inserts taken from the record's descriptors
    // (the insert at position p from descriptor p). Nothing outside the record is read: an
    // insert without valid data in the record is empty and shows "zzz". The message's number
    // stays 0.
    Message(const Str &catalogue, unsigned long set, unsigned long number, unsigned long count,
            const vrxmsghdr *header, std::size_t headerLength, const QvLocale *locale);
    // The message of CODE (kind 3); keeps a copy of OTHER as its status code and LOCALE
    // (PROCESS_DEFAULT_LOCALE when null).
    Message(const StatusCode &code, const StatusCode &other, const QvLocale *locale);
    // Message 632 about the failed operating-system function FUNCTION with error number ERROR
    // and the system's text for it.
    Message(const char *function, const unsigned long &error);
    Message(const Message &other);
    Message(Message &&other) noexcept;
    Message &operator=(const Message &other);
    Message &operator=(Message &&other) noexcept;
    ~Message();

    // Same kind and: equal texts (kind 1), equal set and number (kind 2), equal codes (kind 3).
    // Two empty messages are not equal.
    bool operator==(const Message &other) const;
    bool operator!=(const Message &other) const { return !(*this == other); }

    // The message's text in LOCALE (when null, in the message's own language). See the fetch
    // count above.
    StatusCode getMsgText(Str &text, const QvLocale *locale);
    // The number of inserts of a catalogue message; 0 otherwise.
    int getNumInserts() const;
    // The Nth insert as a new attribute value (the caller owns it), or null. A missing or
    // improper insert logs message 291; a missing one also sets STATUS to a server error.
    Value *getNthElemIns(StatusCode &status, int n, const QvLocale *locale) const;
    // Kind 2: the language it was read in; kind 3: the kept locale; otherwise the user's
    // language.
    QvLocale getLocale() const;

    int getKind() const { return kind_; }
    // The message number as the caller gave it (kind 2), the code's message number (kind 3),
    // else 0.
    unsigned long getNumber() const { return number_; }
    // The inserts rendered in the message's own language, position 1 first (catalogue messages
    // only).
    std::vector<std::string> getInserts() const;
    const MessageBase *getBase() const { return base_.get(); }
    // The status code that travels with the message, or null.
    const StatusCode *getStatusCode() const { return statusCode_.get(); }
    unsigned long getFetchCount() const { return fetchCount_; }
    void setFetchCount(unsigned long count) { fetchCount_ = count; }

    // Forward to MessageBase.
    static void setDefaultCatalog(const Str &name, const QvLocale &locale);
    static void shutdown();
    // The bytes held in the class's static storage.
    static int GetStaticMemoryAllocationSize();

    // Install the services of the higher libraries (null removes them).
    static void setInsertValueFactory(InsertValueFactory factory);
    static void setOidDescriptorFunction(OidDescriptorFunction function);

  private:
    // The text of this fetch of a kind-3 message.
    StatusCode getStatusCodeMsgText(Str &text, const QvLocale *locale);
    // The operating system's text of an error number: not read here; always empty.
    StatusCode getSystemMessage(unsigned long error, Str &text, SystemMsg kind,
                                const QvLocale &locale);
    void copy(const Message &other);
    void clear();

    int kind_ = KIND_NONE;
    unsigned long number_ = 0;
    unsigned long fetchCount_ = 0;
    std::unique_ptr<StatusCode> statusCode_;
    std::unique_ptr<Str> text_;
    std::unique_ptr<MessageBase> base_;
    std::unique_ptr<StatusCode> code_;
    std::unique_ptr<QvLocale> locale_;
};

} // namespace qv
