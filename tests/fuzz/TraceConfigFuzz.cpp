// Fuzz target of the trace configuration reader: any text gives settings within their bounds.

#include "common/Tracefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes which bound was broken and aborts, so the fuzzer records the input as a crash.
[[noreturn]] void finding(const char *what) {
    std::fprintf(stderr, "trace configuration: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The size-taking constructor copies exactly size bytes, so NUL bytes and invalid text reach
    // the parser unchanged.
    const std::string text(reinterpret_cast<const char *>(data), size);
    const qv::TraceConfiguration config = qv::TraceConfiguration::parse(text);
    // The group count may never pass the Tracefile limit, whatever the input holds.
    if (config.groups.size() > static_cast<std::size_t>(qv::Tracefile::kMaxConfigGroups))
        finding("more groups than a file may give");
    for (const auto &group : config.groups)
        if (group.first.empty() || group.first.size() > qv::TraceConfiguration::kBytesRead)
            finding("a group that is no token");
    if (config.path.size() > qv::TraceConfiguration::kBytesRead)
        finding("a path longer than the text read");
    return 0;
}
