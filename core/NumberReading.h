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

inline int32_t ReadWholeNumber(std::string_view field) {
    size_t i = 0;
    const size_t n = field.size();
    while (i < n && IsCSpace(field[i])) ++i;
    bool negative = false;
    if (i < n && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    while (i < n && field[i] == '0') ++i;  // leading zeros do not count towards the range
    // Nineteen significant digits always fit 64 unsigned bits; more saturate like strtol.
    uint64_t magnitude = 0;
    size_t significant = 0;
    for (; i < n && static_cast<unsigned char>(field[i] - '0') <= 9; ++i, ++significant) {
        if (significant < 19) magnitude = magnitude * 10 + static_cast<unsigned>(field[i] - '0');
    }
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0);
    int64_t result;
    if (significant > 19 || magnitude > limit) {
        result = negative ? INT64_MIN : INT64_MAX;
    } else if (negative) {
        result = static_cast<int64_t>(0 - magnitude);  // two's complement; -2^63 included
    } else {
        result = static_cast<int64_t>(magnitude);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(result)));
}

}  // namespace marvenna
