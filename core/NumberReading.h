#pragma once
// How the program reads numbers out of sentence fields and typed texts: whole numbers like the
// C library's atoi, reals like atof, both over a field that is not zero-terminated. Neither
// allocates nor depends on the process locale.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace marvenna {

// atoi: leading white space, an optional sign, decimal digits, stop at the first other
// character; 0 when there are no digits. Out of range saturates like strtol on a 64-bit long
// and is then narrowed to 32 bits, as glibc's atoi does.
inline int32_t ReadWholeNumber(std::string_view field);
// The same, for a field followed in memory by at least nine readable bytes past its start
// whatever its size (a field of a padded copy of a sentence); those bytes do not change the
// reading.
inline int32_t ReadPaddedWholeNumber(std::string_view field);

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

namespace detail {

// ReadWholeNumber's general form, a byte at a time: white space, leading zeros, more than
// eight digits.
int32_t ReadWholeNumberBytewise(std::string_view field);

// The first min(n, 8) bytes at `p` in a word, the first byte lowest, the others zero; reads
// nothing past p[n - 1]. `n` at least 1.
inline uint64_t LoadUpToEight(const char* p, size_t n) {
    uint64_t word;
    if (n >= 8) {
        std::memcpy(&word, p, 8);
        return word;
    }
    if (n >= 4) {  // two overlapping halves: a byte read twice is the same byte
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | static_cast<uint64_t>(high) << (8 * (n - 4));
    }
    const auto byte = [p](size_t i) {
        return static_cast<uint64_t>(static_cast<unsigned char>(p[i]));
    };
    return byte(0) | byte(n >> 1) << (8 * (n >> 1)) | byte(n - 1) << (8 * (n - 1));
}

// The first min(n, 8) bytes at `p` as LoadUpToEight gives them, from one load: at least
// eight bytes from `p` are readable whatever `n` is.
inline uint64_t LoadEightPadded(const char* p, size_t n) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

// A field of up to eight digits (after an optional sign) is read as one word: the digits'
// run is found from a mask of the bytes that are no digit, and the digits are combined in
// pairs, fours and eights. Everything else goes the general way.
template <uint64_t (*Load)(const char*, size_t)>
inline int32_t ReadWholeNumberByWord(std::string_view field) {
    size_t n = field.size();
    if (n == 0)
        return 0;
    const char* p = field.data();
    const char first = p[0];
    const bool sign = first == '-' || first == '+';
    if (sign) {
        ++p;
        if (--n == 0)
            return 0;
    }
    constexpr uint64_t Ones = 0x0101010101010101u;
    // Digits become 0..9; every other byte keeps a bit of 0xF0 or reaches 10 or more.
    const uint64_t values = Load(p, n) ^ (Ones * '0');
    const uint64_t notDigit =
        (((values & (Ones * 0x7F)) + (Ones * (0x80 - 10))) | values) & (Ones * 0x80);
    if (notDigit == 0 && n > 8)
        return ReadWholeNumberBytewise(field);
    const unsigned digits =
        notDigit == 0 ? 8u : static_cast<unsigned>(__builtin_ctzll(notDigit)) / 8;
    if (digits == 0)
        return !sign && IsCSpace(first) ? ReadWholeNumberBytewise(field) : 0;
    // The digits in the top bytes, the first (most significant) lowest.
    uint64_t v = values << (64 - 8 * digits);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
    const int32_t magnitude = static_cast<int32_t>(v);  // at most 99 999 999
    return first == '-' ? -magnitude : magnitude;
}

}  // namespace detail

inline int32_t ReadWholeNumber(std::string_view field) {
    return detail::ReadWholeNumberByWord<detail::LoadUpToEight>(field);
}

inline int32_t ReadPaddedWholeNumber(std::string_view field) {
    return detail::ReadWholeNumberByWord<detail::LoadEightPadded>(field);
}

}  // namespace marvenna
