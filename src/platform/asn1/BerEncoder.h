#pragma once

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/BerSupport.h"
#include "platform/asn1/Module.h"
#include "platform/asn1/Value.h"

#include <cstddef>
#include <string>

namespace qv::asn1 {

// Encodes one value tree against a module type with definite lengths. Internal to the runtime:
// callers use BerCodec. The encoding is written back to front into a buffer that grows at its
// front, so that every length is known when it is written and nothing is copied twice.
class BerEncoder {
  public:
    BerEncoder(const Module &module, const Limits &limits, std::string &errorText);

    // Encodes `value` as type `type` (named `rootName` in error texts) into `out`.
    Result encode(int type, const char *rootName, const Value &value, std::string &out);

  private:
    const Module &module_;
    const Limits &limits_;
    std::string &errorText_;
    Result result_ = Result::Ok;
    std::string buffer_;
    std::size_t start_ = 0; // the encoding occupies buffer_[start_, buffer_.size())
    int depth_ = 0;         // nested TLVs being written, as the decoder counts them

    bool fail(Result result, const detail::PathNode *path, const std::string &why);

    std::size_t written() const { return buffer_.size() - start_; }
    void reserve(std::size_t n);
    void put(unsigned char octet);
    void put(const char *octets, std::size_t n);
    void putHeader(Tag tag, bool constructed, std::size_t length);

    bool encodeComponent(const ComponentDef &c, const Value &v, const detail::PathNode *path);
    // Encodes a whole value of `type`, under `implicitTag` instead of its own tag when given.
    bool encodeType(int type, const Value &v, const Tag *implicitTag, const detail::PathNode *path);
    bool encodeTypeAt(int type, const Value &v, const Tag *implicitTag,
                      const detail::PathNode *path);
    bool enter(const detail::PathNode *path);
    // Writes the contents octets; sets `constructed` for the constructed forms.
    bool encodeContents(const TypeDef &t, const Value &v, bool &constructed,
                        const detail::PathNode *path);
    bool encodeComponents(const TypeDef &t, const Value &v, const detail::PathNode *path);
    bool expectKind(const TypeDef &t, const Value &v, const detail::PathNode *path);
};

} // namespace qv::asn1
