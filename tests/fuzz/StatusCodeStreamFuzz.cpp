// Fuzz target of the status code's stored stream form: reading any input must end in a code or
// an error, never a crash; whatever reads must write a form that reads back into a code that
// writes the same form again.
//
// Stand-ins for the object identification and the attribute of a problem record are registered,
// so that records holding them are read as well: each is a text stored as its byte count, a
// blank and its bytes.

#include "common/ProblemRecord.h"
#include "common/StatusCode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

struct Part {
    std::string text;
};

qv::StatusCode writePart(std::ostream &os, const Part &part) {
    os << part.text.size() << ' ' << part.text;
    return os ? qv::SC_SUCCESS : qv::DPA_E_ISO_SER_UNC_SER_ERR;
}

Part *readPart(std::istream &is, qv::StatusCode &status) {
    long length = -1;
    if (!(is >> length) || length < 0 || length > 4096 || is.get() != ' ') {
        status = qv::DPA_E_ISO_SER_UNC_SER_ERR;
        return nullptr;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    if (!is.read(text.data(), length)) {
        status = qv::DPA_E_ISO_SER_UNC_SER_ERR;
        return nullptr;
    }
    return new Part{text};
}

template <typename T> const qv::ProblemPartOps<T> &partOps() {
    static const qv::ProblemPartOps<T> ops = {
        [](const T &source) {
            return reinterpret_cast<T *>(new Part(reinterpret_cast<const Part &>(source)));
        },
        [](T *object) noexcept { delete reinterpret_cast<Part *>(object); },
        [](const T &a, const T &b) {
            return reinterpret_cast<const Part &>(a).text == reinterpret_cast<const Part &>(b).text;
        },
        [](std::ostream &os, const T &object) {
            return writePart(os, reinterpret_cast<const Part &>(object));
        },
        [](std::istream &is, qv::StatusCode &status) {
            return reinterpret_cast<T *>(readPart(is, status));
        },
    };
    return ops;
}

const bool registered = [] {
    qv::ProblemRecord::setObjectIdentificationOps(&partOps<qv::ValueObjectIdentification>());
    qv::ProblemRecord::setAttributeOps(&partOps<qv::Attribute>());
    return true;
}();

[[noreturn]] void finding(const char *what, const std::string &first, const std::string &second) {
    std::fprintf(stderr, "%s\n--- first ---\n%s\n--- second ---\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    (void)registered;
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    qv::StatusCode code;
    const qv::StatusCode status = code.instd(in);
    if (status.isNotSuccess()) {
        if (!status.isError())
            finding("a refusal that is not an error", "", "");
        return 0;
    }
    std::ostringstream first;
    if (code.outstd(first).isNotSuccess())
        finding("a code read cannot be written", "", "");
    std::istringstream again(first.str());
    qv::StatusCode back;
    if (back.instd(again).isNotSuccess())
        finding("a written form does not read back", first.str(), "");
    if (!(back == code))
        finding("the code read back differs", first.str(), "");
    std::ostringstream second;
    if (back.outstd(second).isNotSuccess() || second.str() != first.str())
        finding("the code read back writes another form", first.str(), second.str());
    return 0;
}
