/*
 * Converts between doubles and the contents octets of ASN.1 REAL values. The encoder always emits
 * one canonical shape: nothing for plus zero, a single special octet for minus zero, the
 * infinities and NaN, and otherwise a binary form in base 2 with an odd mantissa. The decoder
 * branches on the first octet to a binary reader, a decimal reader for the NR forms, or the
 * special octets. Both readers clamp exponents before doing any arithmetic, so long exponents stay
 * inside int64. They then refuse values above the double range and turn values below it into a
 * signed zero.
 */
#include "platform/asn1/BerReal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace qv::asn1::detail {

// Appends to `out` without clearing it. The special octets written here are the ones that
// decodeRealContents maps back in its switch, so these values round-trip.
void encodeRealContents(double value, std::string &out) {
    if (std::isnan(value)) {
        out.push_back(0x42);
        return;
    }
    if (std::isinf(value)) {
        out.push_back(value > 0 ? 0x40 : 0x41);
        return;
    }
    // Plus zero writes no octets at all, which decodeRealContents reads back as 0.0 through its
    // length-zero case. Minus zero needs its own octet because an empty encoding cannot carry a
    // sign.
    if (value == 0.0) {
        if (std::signbit(value)) {
            out.push_back(0x43);
        }
        return;
    }
    bool negative = value < 0;
    int exponent = 0;
    // frexp splits the magnitude into a fraction in [0.5, 1) and a power of two. Scaling the
    // fraction by 2^53 gives an exact integer, because a double holds at most 53 significant bits,
    // and the exponent is lowered by 53 to match. For 1.0: fraction 0.5, exponent 1, mantissa
    // 2^52, exponent -52.
    double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    // Shifting out the trailing zero bits makes the mantissa odd, which is the canonical form. The
    // loop ends because the mantissa is at least 2^52. For 1.0, fifty-two shifts leave mantissa 1
    // and exponent 0; for 0.75 they leave mantissa 3 and exponent -2.
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    unsigned char exponentOctets[2];
    int exponentLength = 0;
    // The exponent is written as a two's-complement number in the fewest octets: one octet for
    // -128..127, otherwise two. Two octets cover every exponent a finite double reaches here,
    // roughly -1074 up to 971.
    if (exponent >= -128 && exponent <= 127) {
        exponentOctets[0] = static_cast<unsigned char>(exponent & 0xFF);
        exponentLength = 1;
    } else {
        exponentOctets[0] = static_cast<unsigned char>((exponent >> 8) & 0xFF);
        exponentOctets[1] = static_cast<unsigned char>(exponent & 0xFF);
        exponentLength = 2;
    }
    // In the first octet, 0x80 marks binary and 0x40 the sign. The base and scale bits stay zero
    // (base 2, no scaling), and the low two bits hold the exponent length minus one. For 1.0 the
    // contents are 80 00 01; for -0.75 they are C0 FE 03.
    out.push_back(static_cast<char>(0x80 | (negative ? 0x40 : 0) | (exponentLength - 1)));
    out.append(reinterpret_cast<const char *>(exponentOctets),
               static_cast<std::size_t>(exponentLength));
    unsigned char mantissaOctets[8];
    int n = 0;
    // Mantissa octets are gathered least significant first and written back in reverse. This gives
    // big-endian order with no leading zero octet, and a 53-bit value needs at most seven octets.
    while (mantissa != 0) {
        mantissaOctets[n++] = static_cast<unsigned char>(mantissa & 0xFF);
        mantissa >>= 8;
    }
    while (n > 0) {
        out.push_back(static_cast<char>(mantissaOctets[--n]));
    }
}

namespace {

// Exponents are held within plus or minus 2^40, so later products with baseBits (at most 4) and
// sums with scale and dropped bits stay far inside int64. An exponent that large is beyond the
// double range either way.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

// `p` holds `n` octets, at least one, and the first has bit 0x80 set; decodeRealContents ensures
// both before calling.
bool decodeBinary(const unsigned char *p, std::size_t n, double &value, std::string &why) {
    unsigned char first = p[0];
    bool negative = (first & 0x40) != 0;
    int baseBits = 0;
    // Bits 4-5 choose the base. Bases 2, 8 and 16 become 1, 3 or 4 bits per exponent step, so the
    // exponent can later be turned into a power of two by multiplying.
    switch ((first >> 4) & 0x03) {
    case 0:
        baseBits = 1;
        break;
    case 1:
        baseBits = 3;
        break;
    case 2:
        baseBits = 4;
        break;
    default:
        why = "REAL with the reserved base";
        return false;
    }
    // Bits 2-3 give a scale factor that shifts the mantissa left by 0 to 3 bits. Bits 0-1 give the
    // exponent length as 1 to 3 octets; the value 3 means the next octet holds the length instead,
    // and that octet must not be zero.
    int scale = (first >> 2) & 0x03;
    std::size_t pos = 1;
    std::size_t exponentLength = (first & 0x03) + 1u;
    if ((first & 0x03) == 3) {
        if (n < 2 || p[1] == 0) {
            why = "REAL without its exponent length";
            return false;
        }
        exponentLength = p[1];
        pos = 2;
    }
    // pos is 1 or 2 and never exceeds n here, so n - pos cannot wrap. A one-octet contents with a
    // one-octet exponent is refused, because 1 exceeds 0.
    if (exponentLength > n - pos) {
        why = "REAL exponent runs past the contents";
        return false;
    }
    // Starting at -1 when the top bit of the first exponent octet is set sign-extends the
    // two's-complement value: octet FE gives -1*256 + 254 = -2. Once the running value passes the
    // cap, the loop stops accumulating but still walks the octets, and the clamp below pins the
    // result to the cap.
    std::int64_t exponent = (p[pos] & 0x80) != 0 ? -1 : 0;
    for (std::size_t i = 0; i < exponentLength; ++i) {
        if (exponent >= -kExponentCap && exponent <= kExponentCap) {
            exponent = exponent * 256 + p[pos + i];
        }
    }
    exponent = exponent > kExponentCap ? kExponentCap : exponent;
    exponent = exponent < -kExponentCap ? -kExponentCap : exponent;
    pos += exponentLength;
    if (pos == n) {
        why = "REAL without mantissa";
        return false;
    }
    // Leading zero octets of the mantissa carry no value. A mantissa made only of zeros is read as
    // a zero that keeps the sign bit of the first octet.
    while (pos < n && p[pos] == 0) {
        ++pos;
    }
    if (pos == n) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    // Keep the leading 57 to 64 bits of the mantissa; a set bit below them only decides the
    // rounding, so it is folded into the lowest bit kept.
    std::uint64_t mantissa = 0;
    std::int64_t dropped = 0;
    bool sticky = false;
    // Octets are shifted in while the top octet of the 64-bit value is empty, so at most eight are
    // taken. Each later octet counts as eight bits of extra binary exponent in `dropped` instead.
    for (; pos < n; ++pos) {
        if ((mantissa >> 56) == 0) {
            mantissa = (mantissa << 8) | p[pos];
        } else {
            dropped += 8;
            sticky = sticky || p[pos] != 0;
        }
    }
    if (sticky) {
        mantissa |= 1;
    }
    // mantissa is nonzero here, because the zero skip stopped at a nonzero octet, so the
    // leading-zero count is defined. `bits` is the bit length, which makes binaryExponent + bits
    // one above the position of the value's top bit.
    int bits = 64 - __builtin_clzll(mantissa);
    // For example, base 16, exponent 2, scale 1 and mantissa 3 give binaryExponent 2*4 + 1 = 9, so
    // the value is 3 * 2^9 = 1536.
    std::int64_t binaryExponent = exponent * baseBits + scale + dropped;
    // A double stays below 2^1024, so any value whose top bit lies higher is refused here. Values
    // right at the edge pass this test and are caught by the isinf check after ldexp. Together,
    // the two bounds also keep binaryExponent within int for the cast below.
    if (binaryExponent + bits > 1025) {
        why = "REAL value beyond the range of a double";
        return false;
    }
    // The smallest subnormal double is 2^-1074, so a value below 2^-1100 would round to zero
    // anyway. It becomes a signed zero without calling ldexp.
    if (binaryExponent + bits < -1100) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    double magnitude = std::ldexp(static_cast<double>(mantissa), static_cast<int>(binaryExponent));
    if (std::isinf(magnitude)) {
        why = "REAL value beyond the range of a double";
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// ISO 6093: NR1 is [spaces][sign]digits; NR2 adds a decimal mark ("." or ","); NR3 adds an
// exponent ("E" or "e", an optional sign and digits); the mark is optional in NR3.
bool decodeDecimal(int form, const unsigned char *p, std::size_t n, double &value,
                   std::string &why) {
    // `form` is the low six bits of the first contents octet, and `p` holds the characters after
    // that octet. Forms 1 to 3 are NR1, NR2 and NR3.
    if (form < 1 || form > 3) {
        why = "REAL with a reserved decimal form";
        return false;
    }
    std::size_t i = 0;
    while (i < n && p[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    std::string digits; // significant digits, with the decimal exponent below
    std::int64_t decimalExponent = 0;
    std::size_t digitCount = 0;
    for (; i < n && isDigit(p[i]); ++i, ++digitCount) {
        // Leading zeros are left out of `digits` but still counted in digitCount, so a lone "0" is
        // valid and reads as zero.
        if (!digits.empty() || p[i] != '0') {
            digits.push_back(static_cast<char>(p[i]));
        }
    }
    bool mark = false;
    if (i < n && (p[i] == '.' || p[i] == ',')) {
        mark = true;
        for (++i; i < n && isDigit(p[i]); ++i, ++digitCount) {
            if (!digits.empty() || p[i] != '0') {
                digits.push_back(static_cast<char>(p[i]));
            }
            // Every fraction digit lowers the exponent by one, including a leading zero that was
            // skipped: "0.05" leaves digits "5" and decimalExponent -2.
            --decimalExponent;
        }
    }
    // A text with no digits at all is refused, as is NR1 with a decimal mark or NR2 without one;
    // NR3 accepts either.
    if (digitCount == 0 || (form == 1 && mark) || (form == 2 && !mark)) {
        why = "REAL in decimal form does not follow the form it names";
        return false;
    }
    if (form == 3) {
        if (i >= n || (p[i] != 'E' && p[i] != 'e')) {
            why = "REAL in decimal form NR3 without exponent";
            return false;
        }
        ++i;
        bool negativeExponent = false;
        if (i < n && (p[i] == '+' || p[i] == '-')) {
            negativeExponent = p[i] == '-';
            ++i;
        }
        std::int64_t e = 0;
        std::size_t exponentDigits = 0;
        for (; i < n && isDigit(p[i]); ++i, ++exponentDigits) {
            // Exponent digits stop accumulating once the cap is reached, so a long run of digits
            // cannot overflow. The magnitude bounds below then settle the huge result.
            if (e < kExponentCap) {
                e = e * 10 + (p[i] - '0');
            }
        }
        if (exponentDigits == 0) {
            why = "REAL in decimal form NR3 without exponent digits";
            return false;
        }
        decimalExponent += negativeExponent ? -e : e;
    }
    if (i != n) {
        why = "REAL in decimal form with stray characters";
        return false;
    }
    if (digits.empty()) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    // The value is 0.<digits> times ten to the power of this.
    std::int64_t magnitude = decimalExponent + static_cast<std::int64_t>(digits.size());
    // Since 0.<digits> is at least 0.1, a magnitude above 400 means a value of at least 10^399,
    // far past the double maximum near 1.8e308. A magnitude below -400 means a value under
    // 10^-400, smaller than any subnormal.
    if (magnitude > 400) {
        why = "REAL value beyond the range of a double";
        return false;
    }
    if (magnitude < -400) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    // For example, "12.50" gives digits "1250", decimalExponent -2 and magnitude 2, so the text
    // parsed is "0.1250e2", which reads as 12.5.
    std::string text = "0." + digits + "e" + std::to_string(magnitude);
    double parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars leaves `parsed` untouched when the result is out of range. Underflow therefore
    // sets zero explicitly, while overflow is refused.
    if (ec == std::errc::result_out_of_range) {
        if (magnitude > 0) {
            why = "REAL value beyond the range of a double";
            return false;
        }
        parsed = 0;
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        why = "REAL in decimal form could not be read";
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

} // namespace

bool decodeRealContents(const unsigned char *contents, std::size_t length, double &value,
                        std::string &why) {
    // Empty contents mean plus zero, the form that encodeRealContents writes for 0.0.
    if (length == 0) {
        value = 0.0;
        return true;
    }
    unsigned char first = contents[0];
    if ((first & 0x80) != 0) {
        return decodeBinary(contents, length, value, why);
    }
    if ((first & 0x40) != 0) {
        // A special value is exactly one octet and one of the four codes the switch below handles.
        // Longer contents, or first octets from 0x44 up, are refused.
        if (length != 1 || first > 0x43) {
            why = "REAL with an unknown special value";
            return false;
        }
        switch (first) {
        case 0x40:
            value = std::numeric_limits<double>::infinity();
            break;
        case 0x41:
            value = -std::numeric_limits<double>::infinity();
            break;
        case 0x42:
            value = std::numeric_limits<double>::quiet_NaN();
            break;
        default:
            value = -0.0;
            break;
        }
        return true;
    }
    // With neither high bit set, the contents are decimal: the low six bits name the NR form and
    // the remaining octets are the characters.
    return decodeDecimal(first & 0x3F, contents + 1, length - 1, value, why);
}

} // namespace qv::asn1::detail
