// The cost of a trace scope while tracing is off: a function that appends 16 bytes to a string,
// without and with a scope at its top.

#include "common/Str.h"
#include "common/Trace.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char *kSixteenBytes = "0123456789abcdef";
// Appends per string before it is emptied again, so that its length stays bounded.
constexpr int kAppendsPerString = 64;

__attribute__((noinline)) void appendPlain(qv::Str &text) {
    text.appendCharArray(kSixteenBytes, 16);
}

__attribute__((noinline)) void appendTraced(qv::Str &text) {
    qv::Trace trc("XBEN", "appendTraced(Str&)", 4);
    text.appendCharArray(kSixteenBytes, 16);
}

template <void (*Append)(qv::Str &)> void runAppends(benchmark::State &state) {
    qv::Str text;
    int appended = 0;
    for (auto _ : state) {
        Append(text);
        benchmark::DoNotOptimize(text.ptr());
        if (++appended == kAppendsPerString) {
            text.reset();
            appended = 0;
        }
    }
}

void BM_AppendWithoutScope(benchmark::State &state) { runAppends<appendPlain>(state); }
void BM_AppendWithScopeTracingOff(benchmark::State &state) { runAppends<appendTraced>(state); }

BENCHMARK(BM_AppendWithoutScope);
BENCHMARK(BM_AppendWithScopeTracingOff);

} // namespace
