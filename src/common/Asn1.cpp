/*
 * Every wrapper shares one BerCodec of the DPA module, built by the first call of codec(), which
 * init() makes so that construction pays for it. encode copies the codec's string output into a
 * malloc block for the caller, and decode views the caller's bytes and decodes into a heap Value
 * handed out on success. Both first clear the caller's outputs, and on failure copy the error text
 * into the caller's buffer, log it through logFailure and return the runtime result as an int.
 */
#include "common/Asn1.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/Message.h"
#include "common/QvLog.h"
#include "common/StatusCode.h"
#include "platform/asn1/BerCodec.h"
#include "platform/asn1/DpaModule.h"

namespace qv {

namespace {

constexpr log_sev_type_t kErrorSeverity = 4;

// The codec of the DPA module; built once, on first use, and shared by every wrapper (it holds
// no state that changes).
const asn1::BerCodec &codec() {
    // A function-local static is initialised once even when several threads reach it together.
    static const asn1::BerCodec instance(asn1::dpaModule());
    return instance;
}

void copyErrorText(const std::string &text, char *errorText) {
    if (!errorText)
        return;
    // The text is cut at kMaxErrorText bytes and a NUL follows, so the caller's buffer must hold
    // kMaxErrorText + 1 bytes.
    std::size_t n = std::min(text.size(), asn1::kMaxErrorText);
    std::memcpy(errorText, text.data(), n);
    errorText[n] = '\0';
}

} // namespace

Asn1::Asn1() { init(); }

Asn1::Asn1(int pduNumber) : pdu_(pduNumber) { init(); }

Asn1::~Asn1() { cleanup(); }

int Asn1::init() {
    // ready_ makes repeated init() calls do nothing until cleanup() clears it.
    if (ready_)
        return 0;
    codec();
    ready_ = true;
    return 0;
}

void Asn1::cleanup() { ready_ = false; }

void Asn1::logFailure(const char *function, int result, const char *errorText) {
    // Both log calls report into this shared status object, which is set back to SC_SUCCESS
    // afterwards whatever they wrote into it.
    StatusCode &scratch = SC_NULL_NC;
    Message failure(631, SC_SUCCESS, nullptr, function, result);
    log(failure, scratch, kErrorSeverity);
    if (errorText && *errorText) {
        Message text{Str(errorText)};
        log(text, scratch, kErrorSeverity);
    }
    scratch = SC_SUCCESS;
}

int Asn1::encode(const asn1::Value *input, char **output, long *length, char *errorText) {
    // Cleared first so that every failure path leaves a null buffer, a zero length and an empty
    // text.
    if (output)
        *output = nullptr;
    if (length)
        *length = 0;
    if (errorText)
        *errorText = '\0';
    std::string encoding;
    std::string error;
    // A null INPUT is reported as MalformedEncoding with this wrapper's own text.
    asn1::Result result = asn1::Result::MalformedEncoding;
    if (!input)
        error = "no value to encode";
    else
        result = codec().encode(pdu_, *input, encoding, error);
    if (result == asn1::Result::Ok) {
        // At least one byte, so an empty encoding still yields a non-null buffer that free()
        // releases.
        char *buffer = static_cast<char *>(std::malloc(encoding.size() ? encoding.size() : 1));
        // Allocation failure is thrown, not returned as a result code.
        if (!buffer)
            throw std::bad_alloc();
        std::memcpy(buffer, encoding.data(), encoding.size());
        if (output)
            *output = buffer;
        else
            std::free(buffer);
        if (length)
            *length = static_cast<long>(encoding.size());
        return 0;
    }
    copyErrorText(error, errorText);
    int code = static_cast<int>(result);
    // Logs the caller's copy when there is one, which may be cut; otherwise the full text.
    logFailure("encode", code, errorText ? errorText : error.c_str());
    return code;
}

int Asn1::decode(int *number, char **input, long *inputLength, asn1::Value **output,
                 long *outputLength, char *errorText) {
    if (output)
        *output = nullptr;
    if (outputLength)
        *outputLength = 0;
    if (errorText)
        *errorText = '\0';
    std::string error;
    // Argument errors are reported as Truncated.
    asn1::Result result = asn1::Result::Truncated;
    auto tree = std::make_unique<asn1::Value>();
    // Refuses null pointers, a negative length, and a null buffer with a positive length; a null
    // buffer with length 0 decodes an empty view.
    if (!number || !input || !inputLength || *inputLength < 0 || (!*input && *inputLength > 0)) {
        error = "no encoding to decode";
    } else {
        std::string_view bytes(*input ? *input : "", static_cast<std::size_t>(*inputLength));
        result = codec().decode(*number, bytes, *tree, error);
    }
    if (result == asn1::Result::Ok) {
        if (outputLength)
            *outputLength = *inputLength;
        // Ownership passes to the caller only on success; on failure unique_ptr deletes the
        // partial tree.
        if (output)
            *output = tree.release();
        return 0;
    }
    copyErrorText(error, errorText);
    int code = static_cast<int>(result);
    logFailure("decode", code, errorText ? errorText : error.c_str());
    return code;
}

int Asn1::freePDU(asn1::Value *data) {
    delete data;
    return 0;
}

void Asn1::free(void *block) { std::free(block); }

} // namespace qv
