#include "core/NumberReading.h"

#include <locale.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace marvenna {
namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// strtod on a zero-terminated copy, for the rare forms from_chars does not read like strtod
// (hexadecimal, infinities, NaN with payload, overflow and underflow).
double ReadRealSlow(std::string_view text) {
    char small[128];
    char* copy = small;
    if (text.size() >= sizeof small) {
        copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy == nullptr)
            return 0.0;
    }
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    double value = strtod_l(copy, nullptr, CLocale());
    if (copy != small)
        std::free(copy);
    return value;
}

// The usual form of a sentence's reals, digits with a point and no exponent, of at most
// fifteen digits in all: their digits as a whole number m (exact below 2^53) divided by 10^k
// (exact up to 10^22) in one division, which rounds the exact quotient to the nearest double,
// as from_chars does. False for any other form, which takes from_chars.
bool ReadShortDecimal(std::string_view body, double& value) {
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr size_t MaxDigits = 15;  // 10^15 - 1 < 2^53, and 10^15 exact
    const size_t n = body.size();
    uint64_t m = 0;
    size_t digits = 0;
    size_t i = 0;
    for (; i < n && static_cast<unsigned char>(body[i] - '0') <= 9; ++i, ++digits) {
        if (digits == MaxDigits)
            return false;
        m = m * 10 + static_cast<unsigned>(body[i] - '0');
    }
    size_t fraction = 0;
    if (i < n && body[i] == '.') {
        for (++i; i < n && static_cast<unsigned char>(body[i] - '0') <= 9; ++i, ++fraction) {
            if (digits + fraction == MaxDigits)
                return false;
            m = m * 10 + static_cast<unsigned>(body[i] - '0');
        }
    }
    // No digit at all, or an exponent that from_chars would read.
    if (digits + fraction == 0 || (i < n && (body[i] == 'e' || body[i] == 'E')))
        return false;
    value = static_cast<double>(m) / Powers[fraction];
    return true;
}

}  // namespace

int32_t detail::ReadWholeNumberGeneral(std::string_view field) {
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
        if (significant < 19)
            magnitude = magnitude * 10 + static_cast<unsigned>(field[i] - '0');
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

double ReadRealNumber(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && IsCSpace(field[i])) ++i;
    std::string_view rest = field.substr(i);
    if (rest.empty())
        return 0.0;

    bool negative = false;
    std::string_view body = rest;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty())
        return 0.0;
    const char first = body[0];
    const bool decimal = (first >= '0' && first <= '9') || first == '.';
    if (!decimal) {
        // "inf", "nan" and the like: leave them to strtod.
        return ReadRealSlow(rest);
    }
    if (first == '0' && body.size() > 1 && (body[1] == 'x' || body[1] == 'X')) {
        return ReadRealSlow(rest);
    }
    double value = 0.0;
    if (ReadShortDecimal(body, value))
        return negative ? -value : value;
    auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error != std::errc())
        return ReadRealSlow(rest);
    (void)end;
    return negative ? -value : value;
}

int32_t TruncToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t WrappingSub(int32_t a, int32_t b) {
    // Unsigned arithmetic wraps where signed overflow would be undefined: INT32_MIN - 1 gives
    // INT32_MAX.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace marvenna
