// Encoding and decoding of typical DPA values with the BER runtime.

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qv::asn1;

// An attribute with ten values, each the encoding of a short text.
Value attributeWithTenValues() {
    Value values = Value::setOf();
    for (int i = 0; i < 10; ++i) {
        std::string text = "value number " + std::to_string(i);
        // A tag byte then a one-byte length; each text, "value number 0" to "value number 9", is
        // 14 bytes, so the length fits in one byte.
        std::string encoding = {0x1A, static_cast<char>(text.size())};
        // The prebuilt bytes are handed to the codec as an open-type element.
        values.append(Value::openType(encoding + text));
    }
    Value attribute = Value::sequence();
    attribute.add(0, Value::objectIdentifier({1, 0, 10175, 1, 3, 17}));
    attribute.add(1, std::move(values));
    return attribute;
}

Value printCheckpoint() {
    Value name = Value::sequence();
    name.add(0, Value::choice(0, Value::visibleString("cn=printer1,ou=floor2")));
    Value v = Value::sequence();
    v.add(0, std::move(name));
    v.add(1, Value::integer(1));
    v.add(2, Value::integer(2));
    v.add(3, Value::integer(300));
    v.add(4, Value::real(123456789.0));
    v.add(5, Value::octetString(std::string(32, '\x5a')));
    v.add(6, Value::objectIdentifier({1, 0, 10175, 1, 6, 2, 0}));
    return v;
}

// The codec is built before the timing loop, so only encode is measured, into the same OUT each
// pass.
void encodeBench(benchmark::State &state, int pdu, const Value &value) {
    BerCodec codec(dpaModule());
    std::string out;
    std::string error;
    for (auto _ : state) {
        if (codec.encode(pdu, value, out, error) != Result::Ok) {
            // Marks the run failed with the codec's text, and break ends the loop at once.
            state.SkipWithError(error.c_str());
            break;
        }
        // Keeps the compiler from dropping the encode whose result is otherwise unused.
        benchmark::DoNotOptimize(out.data());
    }
    // Assumes every pass leaves an encoding of the same size in OUT.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void decodeBench(benchmark::State &state, int pdu, const Value &value) {
    BerCodec codec(dpaModule());
    std::string encoding;
    std::string error;
    // Encoded once outside the timing loop; its result is not checked here.
    codec.encode(pdu, value, encoding, error);
    Value out;
    for (auto _ : state) {
        // Reset each pass, because decode takes the PDU number in and may hand a different number
        // back.
        int number = pdu;
        if (codec.decode(number, encoding, out, error) != Result::Ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(&out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoding.size()));
}

void BM_EncodeAttributeTenValues(benchmark::State &state) {
    // The value is built before the benchmark runs, outside the measured loop.
    encodeBench(state, pdu::Attribute, attributeWithTenValues());
}
void BM_DecodeAttributeTenValues(benchmark::State &state) {
    decodeBench(state, pdu::Attribute, attributeWithTenValues());
}
void BM_EncodePrintCheckpoint(benchmark::State &state) {
    encodeBench(state, pdu::PrintCheckpoint, printCheckpoint());
}
void BM_DecodePrintCheckpoint(benchmark::State &state) {
    decodeBench(state, pdu::PrintCheckpoint, printCheckpoint());
}

BENCHMARK(BM_EncodeAttributeTenValues);
BENCHMARK(BM_DecodeAttributeTenValues);
BENCHMARK(BM_EncodePrintCheckpoint);
BENCHMARK(BM_DecodePrintCheckpoint);

} // namespace
