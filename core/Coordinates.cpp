/*
 * Converts angles between the program's colatitude and west longitude and two kinds of text: the
 * fields of NMEA sentences and the degrees, minutes and seconds a person reads or types. The
 * formatters split an angle by truncation, write into the caller's buffer and return that buffer.
 * The sentence readers return their value, whereas the readers of typed text store theirs in the
 * shared navState. ParseLonText, ParseLatText and ParseObsText store before testing the range, so
 * the returned bool decides whether the stored value may be used.
 */
#include "core/Coordinates.h"

#include <locale.h>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "core/CLocaleScope.h"
#include "core/NavState.h"
#include "core/NumberReading.h"
#include "core/Windows1252.h"

namespace marvenna {
namespace {

// The first `degreeDigits` characters are degrees, the rest minutes: "4807.038" with 2 gives 48 +
// 7.038 / 60 = 48.1173, and "01131.000" needs 3.
double SentenceDegrees(std::string_view field, size_t degreeDigits) {
    const std::string_view degrees = field.substr(0, degreeDigits);
    // substr throws when it starts beyond the end, so a field too short for minutes gets an empty
    // view.
    const std::string_view minutes =
        field.size() > degreeDigits ? field.substr(degreeDigits) : std::string_view();
    const double d = ReadWholeNumber(degrees);
    const double m = ReadRealNumber(minutes);
    return d + m / 60.0;
}

// Degrees, minutes and ten-thousandths of a minute of a non-negative angle, each truncated.
struct SentenceParts {
    int degrees;
    int minutes;
    int fraction;
};

// Expects a non-negative angle. 48.125 leaves 7.5 minutes, hence 48, 7 and 5000.
SentenceParts SplitForSentence(double a) {
    const int d = TruncToInt(a);
    const double m = (a - d) * 60.0;
    const int mm = TruncToInt(m);
    const int f = TruncToInt((m - mm) * 10000.0);
    return {d, mm, f};
}

// The parts are truncated, never rounded, so 60 seconds cannot appear: 48.125 gives 48, 7 and 30.
char* WriteDms(double a, char letter, char* out, size_t room) {
    const int d = TruncToInt(a);
    const double m = (a - d) * 60.0;
    const int mm = TruncToInt(m);
    const int s = TruncToInt((m - mm) * 60.0);
    std::snprintf(out, room, "%d%c %d' %d\" %c", d, DegreeSign, mm, s, letter);
    return out;
}

std::wstring ToWide(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (char16_t c : text) out += static_cast<wchar_t>(c);
    return out;
}

bool ContainsAny(std::u16string_view text, std::u16string_view letters) {
    return text.find_first_of(letters) != std::u16string_view::npos;
}

// A typed angle: a plain decimal number of degrees, or the scanned display form.
struct TypedAngle {
    bool read;
    // Tells which form was tried; it is true for a failed scan as well, so `read` has to be tested
    // first.
    bool scannedForm;
    double value;    // plain number, or degrees + minutes / 59.999 + seconds / 3599
    wchar_t letter;  // hemisphere letter of the scanned form
};

// A hemisphere letter anywhere in the text selects the scanned form; without one the text is read
// as plain degrees.
TypedAngle ReadTypedAngle(std::u16string_view text, std::u16string_view letters) {
    // Must outlive the scans below, or a locale with a decimal comma would end "48.5" at the
    // point.
    CLocaleScope c;
    const std::wstring wide = ToWide(text);
    if (!ContainsAny(text, letters)) {
        double number = 0.0;
        if (std::swscanf(wide.c_str(), L"%lf", &number) != 1)
            return {false, false, 0.0, 0};
        return {true, false, number, 0};
    }
    int degrees = 0, minutes = 0, seconds = 0;
    wchar_t letter = 0;
    if (std::swscanf(wide.c_str(), L"%i\u00B0%i'%i\" %lc", &degrees, &minutes, &seconds, &letter) !=
        4) {
        return {false, true, 0.0, 0};
    }
    // Divisors slightly under 60 and 3600 lift the sum a little, so the truncation in WriteDms
    // returns the typed parts: 48° 7' 2" comes back with about 2.008 seconds instead of possibly
    // 1.999.
    const double v = degrees + minutes / 59.999 + seconds / 3599.0;
    return {true, true, v, letter};
}

std::string NarrowAscii(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Anything beyond ASCII becomes one byte that is neither digit, sign nor blank, so it cannot
    // pass for part of a number.
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '\x7F';
    return out;
}

}  // namespace

double SentenceLatToColat(std::string_view field, std::string_view hemisphere) {
    const double v = SentenceDegrees(field, 2);
    // Anything but an upper-case N, an empty hemisphere included, counts as south. 48.1173 north
    // becomes 41.8827.
    return (!hemisphere.empty() && hemisphere[0] == 'N') ? 90.0 - v : 90.0 + v;
}

double SentenceLonToWest(std::string_view field, std::string_view hemisphere) {
    const double v = SentenceDegrees(field, 3);
    // East is negative in the west-positive form: "01131.000" with E gives about -11.5167.
    return (!hemisphere.empty() && hemisphere[0] == 'E') ? -v : v;
}

// Writes the field and its hemisphere with the comma between them: 41.875 gives "4807.5000,N".
char* FormatSentenceLat(double colat, char* out, size_t room) {
    const bool south = colat > 90.0;
    const SentenceParts p = SplitForSentence(south ? colat - 90.0 : 90.0 - colat);
    std::snprintf(out, room, "%.2d%.2d.%.4d,%c", p.degrees, p.minutes, p.fraction,
                  south ? 'S' : 'N');
    return out;
}

char* FormatSentenceLon(double west, char* out, size_t room) {
    // Longitude 0 is written as E here, while FormatDmsLon shows it as W.
    const bool isWest = west > 0.0;
    const SentenceParts p = SplitForSentence(std::fabs(west));
    std::snprintf(out, room, "%.3d%.2d.%.4d,%c", p.degrees, p.minutes, p.fraction,
                  isWest ? 'W' : 'E');
    return out;
}

char* FormatDmsLat(double colat, char* out, size_t room) {
    if (colat > 90.0)
        return WriteDms(colat - 90.0, 'S', out, room);
    return WriteDms(90.0 - colat, 'N', out, room);
}

char* FormatDmsLon(double west, char* out, size_t room) {
    if (west < 0.0)
        return WriteDms(-west, 'E', out, room);
    return WriteDms(west, 'W', out, room);
}

bool ParseLonText(std::u16string_view text) {
    if (text.empty())
        return false;
    const TypedAngle a = ReadTypedAngle(text, u"WwEe");
    if (!a.read)
        return false;
    if (!a.scannedForm) {
        // A plain number is east-positive as typed, so its sign is turned: -11.5 is stored as 11.5
        // west.
        navState.posWest = -a.value;
    } else {
        navState.posWest = (a.letter == L'E' || a.letter == L'e') ? -a.value : a.value;
    }
    return std::fabs(navState.posWest) <= 180.0;
}

bool ParseLatText(std::u16string_view text) {
    if (text.empty())
        return false;
    const TypedAngle a = ReadTypedAngle(text, u"NnSs");
    if (!a.read)
        return false;
    if (!a.scannedForm) {
        navState.posColat = 90.0 - a.value;
    } else {
        navState.posColat =
            (a.letter == L'N' || a.letter == L'n') ? 90.0 - a.value : 90.0 + a.value;
    }
    // Colatitude 0..180 is the same range as latitude 90 down to -90.
    return navState.posColat >= 0.0 && navState.posColat <= 180.0;
}

bool ParseAltText(std::u16string_view text) {
    // The result is not tested in any way, and the caller gets true for whatever text was typed.
    navState.posAltitude = ReadWholeNumber(NarrowAscii(text));
    return true;
}

bool ParseObsText(std::u16string_view text) {
    navState.posObsCourse = ReadWholeNumber(NarrowAscii(text));
    // 360 is refused; north has to be given as 0.
    return navState.posObsCourse >= 0 && navState.posObsCourse <= 359;
}

}  // namespace marvenna
