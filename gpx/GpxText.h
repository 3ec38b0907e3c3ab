#pragma once
// The texts of GPX values: decimals (xsd:decimal) and times (xsd:dateTime), and the exact
// conversion between GPX's latitude/longitude [deg] and the program's colatitude/west
// longitude [deg]. No Qt, no state.
//
// Exactness: a colatitude is written as 90 minus the shortest decimal that reads back as that
// double, the subtraction done in decimal, and read back by subtracting in decimal again
// before the one rounding to double. So colatitude -> latitude text -> colatitude gives the
// same double for every finite value, and another program's latitude gives the colatitude
// nearest to 90 minus its exact value. A longitude is the negated west longitude, exact
// already (a zero keeps its sign: 0 E is the -0 that the sentence reader makes of "E").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvenna::gpx {

// xsd:decimal: an optional sign, digits with at most one '.', at least one digit; no
// exponent, no blanks (callers trim the blanks XML allows around it).
bool IsDecimal(std::string_view text);

// `text` (a decimal) read as the nearest double; nullopt when it is no decimal.
std::optional<double> ReadDecimal(std::string_view text);

// `a - b` of two decimals, exact, as a decimal without needless zeros ("90" - "41.75" =
// "48.25"); empty when either is no decimal.
std::string SubtractDecimals(std::string_view a, std::string_view b);

// The shortest decimal (no exponent) that reads back as `value`; empty for a value that is
// not finite.
std::string ShortestDecimal(double value);

// Colatitude [deg] <-> latitude text [deg north]; west longitude [deg] <-> longitude text
// [deg east]. Empty text / nullopt for what is not finite or no decimal.
std::string LatitudeText(double colat);
std::string LongitudeText(double west);
std::optional<double> ColatOfLatitude(std::string_view latText);
std::optional<double> WestOfLongitude(std::string_view lonText);

// Blanks (space, tab, line feed, carriage return) off both ends.
std::string_view TrimXmlSpace(std::string_view text);

// xsd:dateTime ("2024-06-14T10:14:00Z", "2024-06-14T12:14:00.5+02:00"; without a zone read as
// UTC) as seconds since 1970-01-01T00:00:00Z; nullopt when it is none.
std::optional<double> ReadDateTime(std::string_view text);

// A UTC time as xsd:dateTime: date, time of day [s] (with `fractionDigits` decimals, 0..6).
// Dates outside the years 1..9999 give an empty text.
std::string DateTimeText(int year, int month, int day, double secondsOfDay, int fractionDigits);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace marvenna::gpx
