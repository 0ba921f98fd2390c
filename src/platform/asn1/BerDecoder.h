#pragma once

#include "platform/asn1/BerCodec.h"
#include "platform/asn1/BerSupport.h"
#include "platform/asn1/Module.h"
#include "platform/asn1/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::asn1 {

// Decodes one BER encoding against a module type into a value tree. Internal to the runtime:
// callers use BerCodec. One decoder serves one call; it reads `in` without copying it, so the
// input must outlive it.
class BerDecoder {
  public:
    BerDecoder(const Module &module, const Limits &limits, std::string_view in,
               std::string &errorText);

    // Decodes the whole input as a value of type `type` (named `rootName` in error texts).
    Result decode(int type, const char *rootName, Value &out);

    // Checks that the whole input is exactly one well-formed TLV (nesting and lengths only).
    Result scanOne(const char *rootName);

  private:
    struct Header {
        std::size_t start; // offset of the identifier octets
        Tag tag;
        bool constructed;
        bool indefinite;
        std::size_t contentStart; // offset of the contents octets
        std::size_t contentEnd;   // definite: end of the contents; indefinite: how far they may go
    };

    // The contents of a constructed value, walked element by element.
    struct Cursor {
        std::size_t pos;
        std::size_t end;
        bool indefinite;
    };

    const Module &module_;
    const Limits &limits_;
    std::string_view in_;
    std::string &errorText_;
    Result result_ = Result::Ok;
    std::size_t values_ = 0;

    bool fail(Result result, const detail::PathNode *path, const std::string &why,
              std::size_t offset);
    bool countValue(const detail::PathNode *path, std::size_t offset);

    bool readHeader(std::size_t pos, std::size_t limit, int depth, Header &h,
                    const detail::PathNode *path);
    static Cursor contentsOf(const Header &h) {
        return {h.contentStart, h.contentEnd, h.indefinite};
    }
    // Sets `more` when another element follows in the contents.
    bool more(Cursor &c, bool &more, const detail::PathNode *path);
    // The end of the whole value once its contents are read (past the end-of-contents octets).
    static std::size_t finish(const Cursor &c) { return c.indefinite ? c.pos + 2 : c.end; }

    bool componentMatches(const ComponentDef &c, Tag tag) const;
    bool typeMatches(int type, Tag tag) const;

    bool decodeComponent(const ComponentDef &c, const Header &h, int depth, Value &out,
                         std::size_t &end, const detail::PathNode *path);
    bool decodeType(int type, const Header &h, int depth, Value &out, std::size_t &end,
                    const detail::PathNode *path);
    bool decodeContents(int type, const Header &h, int depth, Value &out, std::size_t &end,
                        const detail::PathNode *path);
    bool decodeSequence(const TypeDef &t, const Header &h, int depth, Value &out, std::size_t &end,
                        const detail::PathNode *path);
    bool decodeSet(const TypeDef &t, const Header &h, int depth, Value &out, std::size_t &end,
                   const detail::PathNode *path);
    bool decodeCollection(const TypeDef &t, const Header &h, int depth, Value &out,
                          std::size_t &end, const detail::PathNode *path);
    bool decodeInteger(const TypeDef &t, const Header &h, Value &out, const detail::PathNode *path);
    bool gatherString(Kind kind, const Header &h, int depth, std::string &out, std::size_t &end,
                      const detail::PathNode *path);
    bool scanElement(const Header &h, int depth, std::size_t &end, const detail::PathNode *path);
    bool expectPrimitive(const Header &h, const char *what, const detail::PathNode *path);
};

} // namespace qv::asn1
