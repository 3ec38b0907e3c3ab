// Field numbers must read exactly as the C library's atoi and atof read a zero-terminated copy
// of the field: the C library itself is the oracle here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/NumberReading.h"

using namespace marvenna;

namespace {

// Both readers get the whole table, so whole numbers are also tried on exponents, hex and
// infinities. The long digit strings sit on and beyond the limits of 32-bit and 64-bit integers.
const char* const NumberTexts[] = {
    "", "0", "545.4", "46.9", "08", "-12", "+7", " \t42", "\n-3x", "--5", "+-5", "-", "+",
    "abc", "12abc", "0x1A", "0X1p3", "1e3", "1e", "1e+", "-.5", ".", ".e1", "5.", "  .25e-2",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
    "99999999999999999999", "-99999999999999999999", "9223372036854775807",
    "9223372036854775808", "1e400", "-1e400", "1e-400", "inf", "-Infinity", "nan", "NaN(12)",
    "0000000000000000000000000000001", "3.14159265358979323846264338327950288",
    "123456789012345678901234567890.5", "4807.03812345678", "\v\f\r 9",
};

}  // namespace

TEST(NumberReading, WholeNumbersReadAsAtoiDoes) {
    for (const char* text : NumberTexts) {
        // The C standard leaves atoi undefined for values outside int, so for those texts the
        // expectation is whatever the library in use returns.
        EXPECT_EQ(ReadWholeNumber(text), std::atoi(text)) << "text \"" << text << "\"";
    }
}

TEST(NumberReading, RealNumbersReadAsAtofDoes) {
    for (const char* text : NumberTexts) {
        const double expected = std::atof(text);
        const double got = ReadRealNumber(text);
        // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct result.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << "text \"" << text << "\"";
        } else {
            EXPECT_EQ(got, expected) << "text \"" << text << "\"";
        }
    }
}

TEST(NumberReading, FieldEndsAtItsViewNotAtAZero) {
    const std::string line = "545.4,M,46";
    EXPECT_EQ(ReadWholeNumber(std::string_view(line).substr(0, 3)), 545);
    EXPECT_EQ(ReadRealNumber(std::string_view(line).substr(0, 5)), 545.4);
    // The view holds "54" while the text goes on with "5.4": a reader that ran past the view would
    // return 545.4.
    EXPECT_EQ(ReadRealNumber(std::string_view(line).substr(0, 2)), 54.0);
}

// Casting NaN or an out-of-range double to an integer is undefined in C++, so TruncToInt must
// settle these first: NaN gives 0, 3e9 gives INT32_MAX. Rounding down would turn -2.5 into -3
// instead of -2.
TEST(NumberReading, TruncationTowardZeroAndSaturation) {
    struct Case {
        double value;
        int32_t expected;
    } const cases[] = {
        {0.926, 0}, {2.0372, 2}, {-0.9, 0}, {-2.5, -2}, {3e9, INT32_MAX}, {-3e9, INT32_MIN},
        {NAN, 0}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncToInt(c.value), c.expected) << c.value;
}
