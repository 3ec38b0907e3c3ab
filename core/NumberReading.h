#pragma once
// How the program reads numbers out of sentence fields and typed texts: whole numbers like the
// C library's atoi, reals like atof, both over a field that is not zero-terminated. Neither
// allocates nor depends on the process locale.

#include <cstdint>
#include <string_view>

namespace marvenna {

// atoi: leading white space, an optional sign, decimal digits, stop at the first other
// character; 0 when there are no digits. Out of range saturates like strtol on a 64-bit long
// and is then narrowed to 32 bits, as glibc's atoi does.
inline int32_t ReadWholeNumber(std::string_view field);

// atof in the "C" locale: leading white space, then whatever strtod accepts; 0 when nothing.
double ReadRealNumber(std::string_view field);

// Real to whole number, truncating toward zero. NaN reads 0; values beyond the 32-bit range
// saturate (a damaged field must not turn into undefined behaviour).
int32_t TruncToInt(double value);

// a - b and a + b with the 32-bit wrap-around of the handheld's arithmetic.
int32_t WrappingSub(int32_t a, int32_t b);
int32_t WrappingAdd(int32_t a, int32_t b);

inline bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of a hexadecimal digit of either case (a checksum, a %XX escape, a \uXXXX); -1
// for any other byte.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace detail {

// ReadWholeNumber's general form: white space, a sign, leading zeros, any number of digits.
int32_t ReadWholeNumberGeneral(std::string_view field);

}  // namespace detail

// Nearly every field the parser reads is one to nine digits, or digits and then a point: those
// are read by one loop over the digits, with no white space, sign or range to mind (nine
// digits always fit), and everything else goes the general way.
inline int32_t ReadWholeNumber(std::string_view field) {
    const size_t n = field.size();
    const char* const p = field.data();
    if (n - 1 < 9) {  // 1 to 9 bytes
        const auto digit = [p](size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0';
        };
        if (digit(0) <= 9) {
            uint32_t value = digit(0);
            for (size_t i = 1; i < n && digit(i) <= 9; ++i) value = value * 10 + digit(i);
            return static_cast<int32_t>(value);
        }
    }
    return detail::ReadWholeNumberGeneral(field);
}

}  // namespace marvenna
