/*
 * Converts between the texts of GPX values and the program's numbers. Decimals are subtracted as
 * strings of digits: Split takes a text apart, Align brings two to the same width, the magnitudes
 * are added or subtracted digit by digit, and Compose writes the result. The latitude conversions
 * go through this path so that rounding to a double happens once, while longitudes only change
 * sign. Times are checked by position in the text and turned into seconds by way of a day count.
 * Nothing here keeps state, and bad input gives an empty text or nullopt.
 */
#include "gpx/GpxText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace marvenna::gpx {

namespace {

// A decimal as sign and digits with `fraction` of them after the point, no leading zeros.
struct Digits {
    bool negative = false;
    std::string digits;  // most significant first
    // How many of the last digits stand after the point: "41.75" is held as "4175" with a fraction
    // of 2.
    size_t fraction = 0;
};

bool Split(std::string_view text, Digits& out) {
    if (!IsDecimal(text))
        return false;
    size_t at = 0;
    out.negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        at = 1;
    out.digits.clear();
    out.fraction = 0;
    bool afterPoint = false;
    for (; at < text.size(); ++at) {
        if (text[at] == '.') {
            afterPoint = true;
            continue;
        }
        out.digits.push_back(text[at]);
        if (afterPoint)
            ++out.fraction;
    }
    return true;
}

// Pads both to the same number of fraction and integer digits.
void Align(Digits& a, Digits& b) {
    // The fractions come first: only when both have the same number of decimals do the integer
    // digits line up from the right. "90" and "41.75" become "9000" and "4175" with a fraction of
    // 2. With equal widths, comparing the strings also compares the values.
    const size_t fraction = std::max(a.fraction, b.fraction);
    a.digits.append(fraction - a.fraction, '0');
    b.digits.append(fraction - b.fraction, '0');
    a.fraction = b.fraction = fraction;
    const size_t width = std::max(a.digits.size(), b.digits.size());
    a.digits.insert(0, width - a.digits.size(), '0');
    b.digits.insert(0, width - b.digits.size(), '0');
}

// |a| + |b| or |a| - |b| (|a| >= |b|) of aligned digits.
std::string AddMagnitudes(const std::string& a, const std::string& b) {
    // One digit wider than the inputs, to take the last carry: "95" and "07" give "102". Compose
    // drops the extra zero when there is none.
    std::string sum(a.size() + 1, '0');
    int carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const int d = (a[i] - '0') + (b[i] - '0') + carry;
        sum[i + 1] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    sum[0] = static_cast<char>('0' + carry);
    return sum;
}

// Needs |a| >= |b|, or the last borrow would be lost. "9000" less "4175" borrows through three
// digits and gives "4825".
std::string SubtractMagnitudes(const std::string& a, const std::string& b) {
    std::string difference(a.size(), '0');
    int borrow = 0;
    for (size_t i = a.size(); i-- > 0;) {
        int d = (a[i] - '0') - (b[i] - '0') - borrow;
        borrow = d < 0 ? 1 : 0;
        if (d < 0)
            d += 10;
        difference[i] = static_cast<char>('0' + d);
    }
    return difference;
}

// Digits with `fraction` after the point as a decimal without needless zeros.
std::string Compose(bool negative, std::string digits, size_t fraction) {
    // Zeros are dropped only after the point: "4800" with a fraction of 2 becomes "48", and the
    // zeros of a whole number stay.
    while (fraction > 0 && digits.back() == '0') {
        digits.pop_back();
        --fraction;
    }
    // Leading zeros go, but one digit is left before the point: "0005" with a fraction of 1 ends
    // as "05" and is written "0.5".
    size_t lead = 0;
    while (lead + fraction + 1 < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    // Both inputs may lack integer digits: ".5" less ".25" arrives as "25" with a fraction of 2
    // and needs a zero in front to become "0.25".
    if (digits.size() <= fraction)
        digits.insert(0, fraction + 1 - digits.size(), '0');
    // A zero is written without a sign, so "-5" less "-5" gives "0" and not "-0".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (negative && !zero)
        out.push_back('-');
    const size_t whole = digits.size() - fraction;
    out.append(digits, 0, whole);
    if (fraction > 0)
        out.append(1, '.').append(digits, whole, fraction);
    return out;
}

}  // namespace

// One pass with two flags: a second point, or a sign after the first character, ends it with
// false. "5." and ".5" pass; "", "-" and "." fail for want of a digit.
bool IsDecimal(std::string_view text) {
    size_t at = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        at = 1;
    bool digit = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::optional<double> ReadDecimal(std::string_view text) {
    if (!IsDecimal(text))
        return std::nullopt;
    // from_chars takes neither '+' nor a bare leading '.'; both are decimals.
    std::string normal;
    size_t at = 0;
    if (text[0] == '+' || text[0] == '-') {
        if (text[0] == '-')
            normal.push_back('-');
        at = 1;
    }
    // IsDecimal has made sure of a digit, so there is a character after the sign to look at. "+.5"
    // is read as "0.5" and "-.5" as "-0.5".
    if (text[at] == '.')
        normal += '0';
    normal.append(text.substr(at));
    double value = 0.0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value,
                                              std::chars_format::fixed);
    if (end != normal.data() + normal.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return std::nullopt;  // beyond the doubles (a damaged file): no value
    return value;
}

std::string SubtractDecimals(std::string_view a, std::string_view b) {
    Digits x;
    Digits y;
    if (!Split(a, x) || !Split(b, y))
        return {};
    y.negative = !y.negative;  // a - b = a + (-b)
    Align(x, y);
    if (x.negative == y.negative)
        return Compose(x.negative, AddMagnitudes(x.digits, y.digits), x.fraction);
    // The signs differ here, so the smaller magnitude is taken from the larger and the larger
    // one's sign wins. For "41.75" less "90" that is the turned sign of the 90, giving "-48.25".
    if (x.digits >= y.digits)
        return Compose(x.negative, SubtractMagnitudes(x.digits, y.digits), x.fraction);
    return Compose(y.negative, SubtractMagnitudes(y.digits, x.digits), x.fraction);
}

std::string ShortestDecimal(double value) {
    if (!std::isfinite(value))
        return {};
    // Fixed notation of a double needs at most 309 integer and 1074 fraction digits.
    char text[1100];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc())
        return {};
    return std::string(text, end);
}

std::string LatitudeText(double colat) {
    const std::string text = ShortestDecimal(colat);
    return text.empty() ? text : SubtractDecimals("90", text);
}

// Does not go through SubtractDecimals, which would lose the sign of a zero: a west longitude of 0
// is written "-0" and reads back as 0.
std::string LongitudeText(double west) {
    return ShortestDecimal(-west);  // negation is exact, the sign of a zero included
}

// "48.25" gives 41.75. The range is not checked here: "100" gives -10, and GpxReader refuses such
// a latitude beforehand. An empty difference can only mean a bad text, since zero is "0".
std::optional<double> ColatOfLatitude(std::string_view latText) {
    const std::string colat = SubtractDecimals("90", latText);
    if (colat.empty())
        return std::nullopt;
    return ReadDecimal(colat);
}

std::optional<double> WestOfLongitude(std::string_view lonText) {
    const std::optional<double> lon = ReadDecimal(lonText);
    if (!lon)
        return std::nullopt;
    return -*lon;
}

// The result is a view into `text` and lasts no longer than the characters behind it.
std::string_view TrimXmlSpace(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day at the end, where it shifts no other
    // month. January and February therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, so the year within the 400-year era stays in 0..399:
    // year -1 falls in era -1 as year 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    // Day of the March-based year: March is month 0, and (153 * m + 2) / 5 gives the days before
    // month m, 31 for April and 61 for May.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days. 1970-01-01 counts as 1969: era 4, year 369, day 306 give 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era alone, a 29 February that would otherwise count as year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

namespace {

// Takes exactly `width` digits, with no sign or blank, and checks the length itself, so callers
// may pass a position beyond the end.
bool Number(std::string_view text, size_t at, size_t width, int& out) {
    if (at + width > text.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// The month must be 1..12, as it indexes the table; ReadDateTime tests it before calling.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<double> ReadDateTime(std::string_view text) {
    text = TrimXmlSpace(text);
    // Years of four digits (the ones GPS receivers give); an optional leading '-' is BC, not
    // a time a track has.
    int year, month, day, hour, minute, second;
    // The length test stands before the first fixed index, and the || chain stops there for a
    // shorter text.
    if (!Number(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
        !Number(text, 5, 2, month) || text[7] != '-' || !Number(text, 8, 2, day) ||
        text[10] != 'T' || !Number(text, 11, 2, hour) || text[13] != ':' ||
        !Number(text, 14, 2, minute) || text[16] != ':' || !Number(text, 17, 2, second))
        return std::nullopt;
    // Second 60 and the time 24:00:00 are accepted; the sum below carries both into the next
    // minute or day.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 24 || minute > 59 || second > 60 || (hour == 24 && (minute != 0 || second != 0)))
        return std::nullopt;
    size_t at = 19;
    double fraction = 0.0;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        const size_t first = ++at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            fraction += (text[at] - '0') * scale;
            scale /= 10;
        }
        // A point needs at least one digit after it.
        if (at == first)
            return std::nullopt;
    }
    int offset = 0;  // [min] east of UTC
    if (at < text.size()) {
        if (text[at] == 'Z') {
            ++at;
        } else if (text[at] == '+' || text[at] == '-') {
            int oh, om;
            if (!Number(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
                !Number(text, at + 4, 2, om) || oh > 14 || om > 59)
                return std::nullopt;
            // The text holds local time, so the offset is subtracted below: "+02:00" gives 120,
            // and 12:14 becomes 10:14 UTC.
            offset = (oh * 60 + om) * (text[at] == '-' ? -1 : 1);
            at += 6;
        }
    }
    if (at != text.size())
        return std::nullopt;
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Whole seconds are summed as integers and the fraction is added last.
    // 1970-01-02T01:00:00+02:00 gives 86400 + 3600 - 7200 = 82800.
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset * 60;
    return static_cast<double>(seconds) + fraction;
}

std::string DateTimeText(int year, int month, int day, double secondsOfDay, int fractionDigits) {
    // The negated comparison also catches a NaN, which is neither above nor below zero.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
        !(secondsOfDay >= 0.0) || secondsOfDay >= 86400.0)
        return {};
    fractionDigits = std::clamp(fractionDigits, 0, 6);
    int64_t scale = 1;
    for (int i = 0; i < fractionDigits; ++i) scale *= 10;
    // Whole units of the last digit, truncated, so that a time never moves into the next day.
    const auto units =
        static_cast<int64_t>(std::floor(secondsOfDay * static_cast<double>(scale) + 1e-6));
    // 36840.5 s with one decimal makes 368405 units: 36840 whole seconds, which are 10:14:00, and
    // a rest of 5.
    const int64_t whole = units / scale;
    char text[48];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                          static_cast<int>(whole / 3600), static_cast<int>(whole / 60 % 60),
                          static_cast<int>(whole % 60));
    // The rest is padded with zeros on the left: 50 units at three decimals must read ".050", not
    // ".50".
    if (fractionDigits > 0)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ".%0*lld",
                           fractionDigits, static_cast<long long>(units % scale));
    return std::string(text, static_cast<size_t>(n)) + "Z";
}

}  // namespace marvenna::gpx
