// Messages: catalogue messages with inserts in English and German, fetching, the message of a
// failed system function, the inserts as attribute values, the default catalogue, and the
// messages rebuilt from a back-end process's record, which are read only within the record.

#include "common/Message.h"

#include "common/QvLog.h"
#include "common/StatusCode.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Locales shared by the tests below.
const QvLocale GERMAN(ThinLocale::LOCALE_de_DE);
const QvLocale SPANISH(ThinLocale::LOCALE_es_ES);

// The text of a fresh copy of MESSAGE in LOCALE (a message hands out its text once).
std::string textOf(const Message &message, const QvLocale *locale) {
    Message copy(message);
    // Resetting the copy lets textOf read a message whose own text was already fetched, without
    // changing that message's count.
    copy.setFetchCount(0);
    Str text;
    EXPECT_TRUE(copy.getMsgText(text, locale).isSuccess());
    return std::string(text.ptr(), static_cast<std::size_t>(text.numBytes()));
}

TEST(Message, CatalogueMessageInEachLanguageWithItsInsertsInPlace) {
    // The text begins with the set 5010 and the number padded to three digits, as 5010-001 for
    // number 1.
    const Message deletion(1, SC_NULL, nullptr, "/tmp/job.ps", 5);
    EXPECT_EQ(deletion.getKind(), Message::KIND_CATALOG);
    EXPECT_EQ(deletion.getNumber(), 1UL);
    EXPECT_EQ(deletion.getNumInserts(), 2);
    EXPECT_EQ(textOf(deletion, &USENG_LOCALE),
              "5010-001 Deletion of the temporary file /tmp/job.ps failed with return code 5.");
    EXPECT_EQ(textOf(deletion, &GERMAN), "5010-001 Das L\xc3\xb6schen der tempor\xc3\xa4ren Datei "
                                         "/tmp/job.ps ist mit dem R\xc3\xbc"
                                         "ckgabecode 5 fehlgeschlagen.");

    // The German text puts the second insert first; the arguments are the same.
    const Message failed(631, SC_NULL, nullptr, "open", 13);
    EXPECT_EQ(textOf(failed, &USENG_LOCALE),
              "5010-631 System function open returned error number 13.");
    EXPECT_EQ(textOf(failed, &GERMAN),
              "5010-631 Die Fehlernummer 13 wurde von der Systemfunktion open zur\xc3\xbc"
              "ckgegeben.");
    // getInserts gives each insert as text, so the int 13 becomes "13".
    EXPECT_EQ(failed.getInserts(), (std::vector<std::string>{"open", "13"}));
}

TEST(Message, AnotherLanguageLeavesTheMessageInItsOwn) {
    const MessageBase german(Str("qrzmsg.txt"), 5010, 1, &GERMAN, "a.ps", 2);
    // Spanish is not installed: English. The message itself stays German.
    EXPECT_EQ(german.format(&SPANISH),
              "5010-001 Deletion of the temporary file a.ps failed with return code 2.");
    EXPECT_EQ(german.getLocale(), GERMAN);
    // format(nullptr) uses the message's own locale, so it gives the German text, which the prefix
    // check and the equality with format(&GERMAN) confirm.
    const std::string own = german.format(nullptr).ptr();
    EXPECT_EQ(own.rfind("5010-001 Das L\xc3\xb6schen der tempor", 0), 0U) << own;
    EXPECT_EQ(german.format(&GERMAN), german.format(nullptr));
}

TEST(Message, TextIsHandedOutOnTheFirstFetchOnly) {
    Message message(2, SC_NULL, nullptr);
    Str text;
    EXPECT_TRUE(message.getMsgText(text, &USENG_LOCALE).isSuccess());
    // A second fetch still succeeds but gives an empty text; setFetchCount(0) makes the text
    // available again.
    EXPECT_EQ(text, "5010-002 Specify an object name.");
    EXPECT_TRUE(message.getMsgText(text, &USENG_LOCALE).isSuccess());
    EXPECT_EQ(text, "");
    message.setFetchCount(0);
    message.getMsgText(text, &USENG_LOCALE);
    EXPECT_EQ(text, "5010-002 Specify an object name.");

    Message ready(Str("A ready text."));
    EXPECT_EQ(ready.getKind(), Message::KIND_TEXT);
    ready.getMsgText(text, nullptr);
    EXPECT_EQ(text, "A ready text.");
    ready.getMsgText(text, nullptr);
    EXPECT_EQ(text, "");

    Message empty;
    // A default message has no text and still answers with success.
    EXPECT_TRUE(empty.getMsgText(text, nullptr).isSuccess());
    EXPECT_EQ(text, "");
}

TEST(Message, NumbersWithoutTextGiveEmptyMessages) {
    const Message zero(0);
    EXPECT_EQ(textOf(zero, &USENG_LOCALE), "");
    // Numbers 0, 15 and 5002 have no text, and the arguments given with them are not kept as
    // inserts, so the count is 0.
    EXPECT_EQ(zero.getNumInserts(), 0);

    const Message missing(15, SC_NULL, nullptr, "lost");
    EXPECT_EQ(textOf(missing, &USENG_LOCALE), "");
    EXPECT_EQ(missing.getNumInserts(), 0);

    const Message outsideTheSet(5002, SC_NULL, nullptr);
    EXPECT_EQ(textOf(outsideTheSet, &USENG_LOCALE), "");

    // Text inserts given ready-made are kept all the same, so that a log still shows them.
    const Message kept(15, {"lost", "7"});
    EXPECT_EQ(textOf(kept, &USENG_LOCALE), "");
    EXPECT_EQ(kept.getInserts(), (std::vector<std::string>{"lost", "7"}));
}

TEST(Message, TextInsertsTakeAnyConversion) {
    const Message message(69, {"queue.cpp", "120"});
    EXPECT_EQ(textOf(message, &USENG_LOCALE),
              "5010-069 An internal error occurred in module queue.cpp at line 120.");
    EXPECT_EQ(message.getInserts(), (std::vector<std::string>{"queue.cpp", "120"}));
}

TEST(Message, FailedSystemFunction) {
    const Message message("SetEvent", 5UL);
    // A function name and an error number select message 632, whose text ends with the system's
    // error text after a colon: for 5 it is "Input/output error".
    EXPECT_EQ(message.getNumber(), 632UL);
    EXPECT_EQ(textOf(message, &USENG_LOCALE),
              "5010-632 System function SetEvent returned error number 5: Input/output error");
}

TEST(Message, EqualityAndCopies) {
    // Catalogue messages compare by number and ignore their inserts; two default messages are
    // never equal; text messages compare by text; a text message and a catalogue message differ.
    EXPECT_EQ(Message(2, SC_NULL, nullptr), Message(2, {"other"}));
    EXPECT_NE(Message(2, SC_NULL, nullptr), Message(3, SC_NULL, nullptr));
    EXPECT_NE(Message(), Message());
    EXPECT_EQ(Message(Str("a")), Message(Str("a")));
    EXPECT_NE(Message(Str("a")), Message(2, SC_NULL, nullptr));

    // A status code other than SC_NULL is kept and handed out through getStatusCode, and
    // assignment carries it over; SC_NULL gives a null pointer.
    const Message withCode(2, DPA_E_ISO_SER_SER_BUS, nullptr);
    ASSERT_NE(withCode.getStatusCode(), nullptr);
    EXPECT_EQ(*withCode.getStatusCode(), DPA_E_ISO_SER_SER_BUS);
    Message copy;
    copy = withCode;
    ASSERT_NE(copy.getStatusCode(), nullptr);
    EXPECT_EQ(textOf(copy, &USENG_LOCALE), "5010-002 Specify an object name.");
    EXPECT_EQ(Message(2, SC_NULL, nullptr).getStatusCode(), nullptr);

    // A message built from a status code has KIND_STATUS and takes its number (140) from the code;
    // equality compares the codes and ignores the locale.
    const Message ofCode(QV_E_CLI_FILE_ACCESS, SC_SUCCESS, &GERMAN);
    EXPECT_EQ(ofCode.getKind(), Message::KIND_STATUS);
    EXPECT_EQ(ofCode.getNumber(), 140UL);
    EXPECT_EQ(ofCode.getLocale(), GERMAN);
    EXPECT_EQ(ofCode, Message(QV_E_CLI_FILE_ACCESS, SC_SUCCESS, nullptr));
    EXPECT_NE(ofCode, Message(DPA_E_ISO_SER_SER_BUS, SC_SUCCESS, nullptr));
}

TEST(Message, OidNumberedMessageNeedsTheDescriptorService) {
    RecordingLog recorder;
    const Message message(*reinterpret_cast<const Oid *>(&recorder), nullptr);
    // With no descriptor function registered the message stays KIND_NONE and one record numbered
    // 69 reaches the log.
    EXPECT_EQ(message.getKind(), Message::KIND_NONE);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 69UL);

    Message::setOidDescriptorFunction([](const Oid &, Str &descriptor) {
        descriptor = "632";
        return true;
    });
    const Message numbered(*reinterpret_cast<const Oid *>(&recorder), nullptr, "f", 2, "t");
    // The number is fixed when the message is built, so clearing the function right afterwards
    // keeps 632, and the inserts f, 2 and t fill that message.
    Message::setOidDescriptorFunction(nullptr);
    EXPECT_EQ(numbered.getNumber(), 632UL);
    EXPECT_EQ(textOf(numbered, &USENG_LOCALE),
              "5010-632 System function f returned error number 2: t");
}

// The values of inserts are made by the attribute-value library; here a stand-in answers with
// a marker and records what it was asked.
int factoryCalls = 0;
int lastKind = 0;
int marker = 0;

// Counts the calls, records the insert's kind and refuses an int insert whose base string is "0"
// with DPA_E_ISO_ATT_CON_VIO; any other insert gets the address of marker, a pointer the tests can
// recognise.
Value *fakeFactory(StatusCode &status, const Insert &insert, const QvLocale *) {
    ++factoryCalls;
    lastKind = insert.getKind();
    if (insert.getKind() == Insert::KIND_INT && insert.toBaseString(nullptr) == "0") {
        status = DPA_E_ISO_ATT_CON_VIO;
        return nullptr;
    }
    return reinterpret_cast<Value *>(&marker);
}

TEST(Message, InsertsAsAttributeValues) {
    RecordingLog recorder;
    const Message message(1, SC_NULL, nullptr, "f", 42);
    StatusCode status;

    // Without the value library nothing can be made.
    EXPECT_EQ(message.getNthElemIns(status, 1, nullptr), nullptr);
    EXPECT_EQ(status, DPA_E_ISO_SER_UNC_SER_ERR);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 291UL);

    Message::setInsertValueFactory(&fakeFactory);
    status.clear();
    // Insert 2 is the int 42, so the factory sees KIND_INT and its result is passed through
    // unchanged.
    EXPECT_EQ(message.getNthElemIns(status, 2, &USENG_LOCALE), reinterpret_cast<Value *>(&marker));
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(lastKind, Insert::KIND_INT);

    // No third insert: message 291 and a server error.
    EXPECT_EQ(message.getNthElemIns(status, 3, nullptr), nullptr);
    EXPECT_EQ(status, DPA_E_ISO_SER_UNC_SER_ERR);
    EXPECT_EQ(recorder.records.size(), 2U);

    // An improper insert: message 291, the factory's code stands.
    const Message zero(1, SC_NULL, nullptr, "f", 0);
    status.clear();
    EXPECT_EQ(zero.getNthElemIns(status, 2, nullptr), nullptr);
    EXPECT_EQ(status, DPA_E_ISO_ATT_CON_VIO);
    EXPECT_EQ(recorder.records.size(), 3U);

    // An insert that could not be read answers nothing, without a report.
    const int calls = factoryCalls;
    // A message rebuilt from no record has an insert 1 without data, so the factory is not called
    // and the status stays successful.
    const Message unreadable(Str("qrzmsg.txt"), 5010, 3, 0, nullptr, 0, &USENG_LOCALE);
    status.clear();
    EXPECT_EQ(unreadable.getNthElemIns(status, 1, nullptr), nullptr);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(factoryCalls, calls);
    EXPECT_EQ(recorder.records.size(), 3U);
    // The factory is shared by every message, so it is cleared for the tests that follow.
    Message::setInsertValueFactory(nullptr);
}

TEST(Message, DefaultCatalogueIsSetOnFirstUseAndAgainAfterShutdown) {
    Message::setDefaultCatalog(Str("other.cat"), USENG_LOCALE);
    EXPECT_EQ(MessageBase::GetDefaultCatalogName(), "other.cat");
    // Catalogue messages then come from other.cat, which gives no text for number 2, with or
    // without the status and locale arguments.
    EXPECT_EQ(textOf(Message(2, SC_NULL, nullptr), nullptr), "");
    EXPECT_EQ(textOf(Message(2), nullptr), "");

    Message::shutdown();
    // shutdown keeps the name; the next message read sets the default catalogue again, after which
    // the name is qrzmsg.txt and message 2 has its text.
    EXPECT_EQ(MessageBase::GetDefaultCatalogName(), "other.cat");
    EXPECT_EQ(textOf(Message(2, SC_NULL, nullptr), &USENG_LOCALE),
              "5010-002 Specify an object name.");
    EXPECT_EQ(MessageBase::GetDefaultCatalogName(), "qrzmsg.txt");
    EXPECT_EQ(textOf(Message(2), &USENG_LOCALE), "5010-002 Specify an object name.");
    EXPECT_GT(Message::GetStaticMemoryAllocationSize(), 0);
}

// A back-end message record: the header, the descriptors, the area and the data, in a block of
// exactly its own size so that a read past its end is caught.
class Record {
  public:
    struct InsertData {
        unsigned char kind;
        std::string data;
        int claimedLength = -1; // the descriptor's length; the data's own size when negative
    };

    // Lays out the header of sizeof(vrxmsghdr) zero bytes with the area length (two bytes in host
    // order) and the insert count set, then a four-byte descriptor per insert (kind, a zero byte,
    // the 16-bit length), then AREA '#' bytes, then the data back to back, and finally drops CUT
    // bytes from the end. Two inserts "open" and an int with no area make sizeof(vrxmsghdr) + 8 +
    // 4 + 4 bytes.
    Record(std::vector<InsertData> inserts, std::size_t area = 0, int cut = 0) {
        std::string bytes(sizeof(vrxmsghdr), '\0');
        const std::uint16_t areaLength = static_cast<std::uint16_t>(area);
        std::memcpy(&bytes[offsetof(vrxmsghdr, areaLength)], &areaLength, 2);
        bytes[offsetof(vrxmsghdr, insertCount)] = static_cast<char>(inserts.size());
        for (const InsertData &insert : inserts) {
            const std::uint16_t length = static_cast<std::uint16_t>(
                insert.claimedLength >= 0 ? insert.claimedLength : insert.data.size());
            bytes += static_cast<char>(insert.kind);
            bytes += '\0';
            bytes.append(reinterpret_cast<const char *>(&length), 2);
        }
        bytes.append(area, '#');
        for (const InsertData &insert : inserts)
            bytes += insert.data;
        bytes.resize(bytes.size() - static_cast<std::size_t>(cut));
        size_ = bytes.size();
        block_ = std::make_unique<unsigned char[]>(size_);
        std::memcpy(block_.get(), bytes.data(), size_);
        count_ = inserts.size();
    }

    std::string text(unsigned long number, const QvLocale &locale) const {
        const Message message(Str("qrzmsg.txt"), 5010, number, count_,
                              reinterpret_cast<const vrxmsghdr *>(block_.get()), size_, &locale);
        // A message rebuilt from a record reports number 0, though its text is that of the number
        // given.
        EXPECT_EQ(message.getNumber(), 0UL);
        return textOf(message, nullptr);
    }

  private:
    std::unique_ptr<unsigned char[]> block_;
    std::size_t size_ = 0;
    std::size_t count_ = 0;
};

template <typename T> std::string binary(T value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

TEST(Message, BackEndRecordFillsInsertsByPosition) {
    // Text data of kind 0 is read up to its zero byte, so "open\0junk" shows as open; the three
    // area bytes lie between the descriptors and the data and are skipped.
    const Record record({{0, std::string("open\0junk", 9)}, {1, binary<int>(13)}}, 3);
    EXPECT_EQ(record.text(631, USENG_LOCALE),
              "5010-631 System function open returned error number 13.");
    // The German text has %2$d before %1$s: descriptor 2 fills the first format.
    EXPECT_EQ(record.text(631, GERMAN), "5010-631 Die Fehlernummer 13 wurde von der "
                                        "Systemfunktion open zur\xc3\xbc"
                                        "ckgegeben.");
}

TEST(Message, BackEndRecordIsReadOnlyWithinItsBytes) {
    struct Case {
        const char *what;
        Record record;
        const char *expected;
    };
    const char *const both = "5010-631 System function open returned error number 13.";
    // A cut of 2 leaves the int with 2 of its 4 bytes; a claimed length of 4000 runs the first
    // data past the end and moves the second's data past it too, so both fail; a short has 2 bytes
    // where 4 are needed; kind 0 is text, not a number; kind 7 is not read; a missing descriptor
    // leaves insert 2 empty. Each failed insert shows zzz while the others still read.
    const Case cases[] = {
        {"valid", Record({{0, "open"}, {1, binary<int>(13)}}), both},
        {"data cut short", Record({{0, "open"}, {1, binary<int>(13)}}, 0, 2),
         "5010-631 System function open returned error number zzz."},
        {"a descriptor longer than the data", Record({{0, "open", 4000}, {1, binary<int>(13)}}),
         "5010-631 System function zzz returned error number zzz."},
        {"a binary value too short", Record({{0, "open"}, {1, binary<short>(13)}}),
         "5010-631 System function open returned error number zzz."},
        {"text data for a number", Record({{0, "open"}, {0, "13"}}),
         "5010-631 System function open returned error number zzz."},
        {"an unknown descriptor kind", Record({{7, "open"}, {1, binary<int>(13)}}),
         "5010-631 System function zzz returned error number 13."},
        {"fewer descriptors than inserts", Record({{0, "open"}}),
         "5010-631 System function open returned error number zzz."},
        {"a text without its end", Record({{1, "open"}, {1, binary<int>(13)}}), both},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.record.text(631, USENG_LOCALE), c.expected) << c.what;

    // An area that runs past the record leaves every insert without data.
    std::string bytes(sizeof(vrxmsghdr) + 8 + 8, '\0');
    const std::uint16_t hugeArea = 60000;
    std::memcpy(&bytes[offsetof(vrxmsghdr, areaLength)], &hugeArea, 2);
    bytes[offsetof(vrxmsghdr, insertCount)] = 2;
    auto block = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    const Message message(Str("qrzmsg.txt"), 5010, 631, 2,
                          reinterpret_cast<const vrxmsghdr *>(block.get()), bytes.size(),
                          &USENG_LOCALE);
    EXPECT_EQ(textOf(message, nullptr), "5010-631 System function zzz returned error number zzz.");

    // A record shorter than its header, and none at all.
    EXPECT_EQ(textOf(Message(Str("qrzmsg.txt"), 5010, 631, 2,
                             reinterpret_cast<const vrxmsghdr *>(block.get()), 100, &USENG_LOCALE),
                     nullptr),
              "5010-631 System function zzz returned error number zzz.");
    EXPECT_EQ(textOf(Message(Str("qrzmsg.txt"), 5010, 631, 2, nullptr, 0, &USENG_LOCALE), nullptr),
              "5010-631 System function zzz returned error number zzz.");
}

TEST(Message, BackEndCatalogueNameIsReadWithinItsField) {
    vrxmsghdr header{};
    // Filling all 128 bytes leaves no terminating zero; catalogueName stops at the field's size.
    std::memset(header.catalogue, 'k', sizeof header.catalogue);
    EXPECT_EQ(header.catalogueName().numBytes(), 128);
    std::strcpy(header.catalogue, "klymsg");
    EXPECT_EQ(header.catalogueName(), "klymsg");
}

} // namespace
} // namespace qv::test
