// Fuzz target of the BER decoder: decodes the input as every PDU of the DPA module that has a
// layout; whatever decodes must encode again, and that encoding must decode to the same value
// and encode to the same octets.

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void finding(int pdu, const char *what, const std::string &error) {
    std::fprintf(stderr, "PDU %d: %s: %s\n", pdu, what, error.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace qv::asn1;
    static const BerCodec codec(dpaModule());
    std::string_view in(reinterpret_cast<const char *>(data), size);
    for (int pdu = 1; pdu <= codec.module().pduCount(); ++pdu) {
        if (!codec.module().isDefined(pdu)) {
            continue;
        }
        int number = pdu;
        Value value;
        std::string error;
        if (codec.decode(number, in, value, error) != Result::Ok) {
            if (error.empty() || error.size() > kMaxErrorText || value.kind() != Kind::Undefined) {
                finding(pdu, "refusal without text or with a value", error);
            }
            continue;
        }
        if (number != pdu) {
            finding(pdu, "decoded as another PDU", error);
        }
        std::string encoding;
        if (codec.encode(pdu, value, encoding, error) != Result::Ok) {
            finding(pdu, "decoded value does not encode", error);
        }
        Value again;
        if (codec.decode(number, encoding, again, error) != Result::Ok) {
            finding(pdu, "own encoding does not decode", error);
        }
        if (!(again == value)) {
            finding(pdu, "round trip changed the value", value.describe());
        }
        std::string encodingAgain;
        if (codec.encode(pdu, again, encodingAgain, error) != Result::Ok ||
            encodingAgain != encoding) {
            finding(pdu, "encoding is not stable", error);
        }
    }
    return 0;
}
