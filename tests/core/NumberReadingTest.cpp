// Field numbers must read exactly as the C library's atoi and atof read a zero-terminated copy
// of the field: the C library itself is the oracle here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "core/NumberReading.h"

using namespace marvenna;

namespace {

const char* const NumberTexts[] = {
    "",
    "0",
    "545.4",
    "46.9",
    "08",
    "-12",
    "+7",
    " \t42",
    "\n-3x",
    "--5",
    "+-5",
    "-",
    "+",
    "abc",
    "12abc",
    "0x1A",
    "0X1p3",
    "1e3",
    "1e",
    "1e+",
    "-.5",
    ".",
    ".e1",
    "5.",
    "  .25e-2",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967296",
    "99999999999999999999",
    "-99999999999999999999",
    "9223372036854775807",
    "9223372036854775808",
    "1e400",
    "-1e400",
    "1e-400",
    "inf",
    "-Infinity",
    "nan",
    "NaN(12)",
    "0000000000000000000000000000001",
    "3.14159265358979323846264338327950288",
    "123456789012345678901234567890.5",
    "4807.03812345678",
    "\v\f\r 9",
};

}  // namespace

TEST(NumberReading, WholeNumbersReadAsAtoiDoes) {
    for (const char* text : NumberTexts) {
        // The C standard leaves atoi undefined for values outside int, so for those texts the
        // expectation is whatever the library in use returns.
        EXPECT_EQ(ReadWholeNumber(text), std::atoi(text)) << "text \"" << text << "\"";
    }
}

// Every field of up to six bytes over an alphabet of digits, signs, white space and stops, and
// random fields of up to 24 bytes, mostly digits: whether the short-field loop or the general
// form reads it, it must read as atoi reads it. Each field lies in a heap block that ends one
// byte after it, a digit: reading that byte changes the number, and reading further shows
// under the address sanitizer.
TEST(NumberReading, WholeNumbersOfEveryShapeReadAsAtoiDoes) {
    auto check = [](const std::string& text) {
        const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::memcpy(exact.get(), text.data(), text.size());
        exact[text.size()] = '7';
        const std::string_view field(exact.get(), text.size());
        const std::string copy(text.c_str());  // atoi stops at a zero byte; so does the field
        const int32_t expected = std::atoi(copy.c_str());
        const int32_t got = ReadWholeNumber(field);
        if (got != expected)
            ADD_FAILURE() << "field \"" << text << "\": " << got << ", atoi " << expected;
        return got == expected;
    };
    const char alphabet[] = {'0', '1', '9', '-', '+', ' ', '.', ',', '/', ':', '\0', '\xB0'};
    std::string text;
    bool ok = true;
    for (size_t length = 0; length <= 6 && ok; ++length) {
        size_t total = 1;
        for (size_t i = 0; i < length; ++i) total *= sizeof alphabet;
        text.assign(length, '0');
        for (size_t code = 0; code < total && ok; ++code) {
            size_t rest = code;
            for (size_t i = 0; i < length; ++i, rest /= sizeof alphabet)
                text[i] = alphabet[rest % sizeof alphabet];
            ok = check(text);
        }
    }
    std::mt19937 random(2024);
    const char digitsMostly[] = "000123456789999-+ \t.,x";
    for (int round = 0; round < 200000 && ok; ++round) {
        text.resize(random() % 25);
        for (char& c : text) c = digitsMostly[random() % (sizeof digitsMostly - 1)];
        ok = check(text);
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

// Short decimals (the sentences' usual reals, read by a division of their digits) and the
// longer forms around them, bit for bit as strtod reads them.
TEST(NumberReading, DecimalsReadToTheSameBitsAsStrtod) {
    std::mt19937 random(28);
    const char tails[] = {'\0', ',', '*', 'e', 'E', '.', 'x', ' '};
    std::string text;
    for (int round = 0; round < 300000; ++round) {
        text.clear();
        if (random() % 4 == 0)
            text += random() % 2 == 0 ? '-' : '+';
        const size_t whole = random() % 18;
        const size_t fraction = random() % 19;
        for (size_t i = 0; i < whole; ++i) text += static_cast<char>('0' + random() % 10);
        if (random() % 8 != 0)
            text += '.';
        for (size_t i = 0; i < fraction; ++i) text += static_cast<char>('0' + random() % 10);
        const char tail = tails[random() % sizeof tails];
        if (tail != '\0')
            text += tail;
        if (tail == 'e' || tail == 'E')
            text += std::to_string(static_cast<int>(random() % 40) - 20);
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = ReadRealNumber(text);
        uint64_t a, b;
        std::memcpy(&a, &expected, sizeof a);
        std::memcpy(&b, &got, sizeof b);
        ASSERT_EQ(a, b) << "text \"" << text << "\"";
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

TEST(NumberReading, TruncationTowardZeroAndSaturation) {
    struct Case {
        double value;
        int32_t expected;
    } const cases[] = {
        {0.926, 0}, {2.0372, 2},           {-0.9, 0},
        {-2.5, -2}, {3e9, INT32_MAX},      {-3e9, INT32_MIN},
        {NAN, 0},   {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncToInt(c.value), c.expected) << c.value;
}
