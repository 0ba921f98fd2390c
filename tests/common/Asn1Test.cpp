/*
 * Checks the Asn1 wrapper on the object-identifier PDU. encode fills a caller's buffer pointer and
 * length, decode turns those bytes back into an asn1::Value that freePDU releases, and free
 * releases the encoded buffer. Failures return nonzero, fill the error text and log two records,
 * while success logs nothing.
 */
#include "common/Asn1.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "RecordingLog.h"
#include "common/Message.h"
#include "platform/asn1/DpaPdus.h"

namespace qv {
namespace {

namespace pdu = asn1::pdu;

TEST(Asn1, EncodesAndDecodesAnObjectIdentifier) {
    test::RecordingLog log;
    asn1::Value oid = asn1::Value::objectIdentifier({1, 0, 10175, 1, 3, 2});
    char *buffer = nullptr;
    long length = 0;
    char errorText[512] = "untouched";
    {
        Asn1 wrapper(pdu::AsnObjectID);
        ASSERT_EQ(wrapper.encode(&oid, &buffer, &length, errorText), 0);
    }
    ASSERT_NE(buffer, nullptr);
    // 06 06 28 CF 3F 01 03 02 is the BER of 1.0.10175.1.3.2 (40*1+0, then 10175 in base 128).
    const unsigned char expected[] = {0x06, 0x06, 0x28, 0xcf, 0x3f, 0x01, 0x03, 0x02};
    ASSERT_EQ(length, static_cast<long>(sizeof expected));
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    EXPECT_STREQ(errorText, "");

    Asn1 reader(pdu::AsnObjectID);
    int number = pdu::AsnObjectID;
    asn1::Value *decoded = nullptr;
    long decodedLength = 0;
    // number goes in as the expected PDU and comes back as the decoded one; decodedLength equal to
    // length shows every byte was consumed.
    ASSERT_EQ(reader.decode(&number, &buffer, &length, &decoded, &decodedLength, errorText), 0);
    EXPECT_EQ(number, pdu::AsnObjectID);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(*decoded, oid);
    EXPECT_EQ(decodedLength, length);
    EXPECT_EQ(reader.freePDU(decoded), 0);
    // Any wrapper, even a default-constructed one, can release the buffer.
    Asn1().free(buffer);
    EXPECT_TRUE(log.records.empty());
}

TEST(Asn1, FailuresAreLoggedAsMessage631AndTheRuntimeText) {
    struct Case {
        const char *name;
        bool encode;
    };
    for (const Case &c : {Case{"encode", true}, Case{"decode", false}}) {
        SCOPED_TRACE(c.name);
        test::RecordingLog log;
        char errorText[512] = "";
        int result = 0;
        if (c.encode) {
            // A boolean is not an object identifier.
            asn1::Value wrong = asn1::Value::boolean(true);
            // buffer and length start nonzero, so the test sees that a failed encode resets them
            // to null and 0.
            char *buffer = reinterpret_cast<char *>(1);
            long length = 99;
            result = Asn1(pdu::AsnObjectID).encode(&wrong, &buffer, &length, errorText);
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(length, 0);
        } else {
            // A length that runs past the end of the input.
            char bytes[] = {0x06, 0x05, 0x28};
            char *input = bytes;
            long length = sizeof bytes;
            int number = pdu::AsnObjectID;
            asn1::Value *decoded = nullptr;
            long decodedLength = 0;
            result = Asn1(pdu::AsnObjectID)
                         .decode(&number, &input, &length, &decoded, &decodedLength, errorText);
            EXPECT_EQ(decoded, nullptr);
        }
        EXPECT_NE(result, 0);
        EXPECT_STRNE(errorText, "");
        // The first record is message 631 with the operation name and the numeric result as
        // inserts, the second has number 0; both carry severity 4.
        ASSERT_EQ(log.records.size(), 2u);
        EXPECT_EQ(log.records[0].number, 631u);
        ASSERT_EQ(log.records[0].inserts.size(), 2u);
        EXPECT_EQ(log.records[0].inserts[0], c.name);
        EXPECT_EQ(log.records[0].inserts[1], std::to_string(result));
        EXPECT_EQ(log.records[0].severity, 4);
        EXPECT_EQ(log.records[1].number, 0u);
        EXPECT_EQ(log.records[1].severity, 4);
    }
}

TEST(Asn1, RefusesMissingArgumentsWithoutCrashing) {
    test::RecordingLog log;
    char errorText[512];
    // Null pointer arguments are refused with a nonzero result; freeing null is accepted, with
    // freePDU returning 0.
    EXPECT_NE(Asn1(pdu::AsnObjectID).encode(nullptr, nullptr, nullptr, errorText), 0);
    int number = pdu::AsnObjectID;
    EXPECT_NE(Asn1().decode(&number, nullptr, nullptr, nullptr, nullptr, errorText), 0);
    Asn1().free(nullptr);
    EXPECT_EQ(Asn1().freePDU(nullptr), 0);
}

} // namespace
} // namespace qv
