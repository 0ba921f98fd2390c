#pragma once
// Helpers for the string tools that cut and rebuild texts symbol by symbol.
//
// SymbolRun collects consecutive symbols of a source string and appends them to a target in
// one go, copying the bytes of each character exactly as they stand. Rebuilding a text
// from its 16-bit symbols would lose characters that the symbol view cannot show and bytes
// that are no valid character in the locale's code set; copying runs keeps them.
// localSymbol gives the symbol under which the current locale's engine reads an ASCII
// character: in some double-byte code sets the byte of the backslash reads as another
// character (the yen sign), and a text's backslashes must be recognised all the same.
//
// Both work on strings that the calling thread owns; they hold no state beyond one call.

#include <cstdlib>
#include <cwchar>

#include "common/Str.h"

namespace qv {

inline unsigned short localSymbol(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (MB_CUR_MAX == 1)
        return byte;
    wchar_t wide = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&wide, &c, 1, &state) != 1 || wide < 0 || wide > 0xFFFF)
        return byte;
    return static_cast<unsigned short>(wide);
}

class SymbolRun {
  public:
    SymbolRun(const Str &source, Str &target) : source_(source), target_(target) {}
    ~SymbolRun() { flush(); }
    SymbolRun(const SymbolRun &) = delete;
    SymbolRun &operator=(const SymbolRun &) = delete;

    // Symbol I of the source joins the run; a symbol that does not follow the run starts a
    // new one (the old run is appended first).
    void take(int i) { take(i, i + 1); }
    // Symbols START to END - 1 join the run.
    void take(int start, int end) {
        if (end <= start)
            return;
        if (start_ >= 0 && start == end_) {
            end_ = end;
            return;
        }
        flush();
        start_ = start;
        end_ = end;
    }
    // Takes back the symbol taken last: from the run when it is still there, else from the
    // target. 0 when there is nothing to take back.
    unsigned char untake() {
        if (start_ >= 0 && end_ > start_) {
            --end_;
            return 1;
        }
        unsigned char failed = 0;
        if (target_.numBytes() == 0)
            return 0;
        target_.pop(failed);
        return failed ? 0 : 1;
    }
    // Appends the run to the target.
    void flush() {
        if (start_ < 0)
            return;
        if (end_ > start_) {
            Str run;
            source_.subString(run, start_, end_ - start_);
            target_ += run;
        }
        start_ = end_ = -1;
    }

  private:
    const Str &source_;
    Str &target_;
    int start_ = -1;
    int end_ = -1;
};

} // namespace qv
