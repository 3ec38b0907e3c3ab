#pragma once
// Positions in the three forms the program meets: sentence fields (ddmm.mmmm / dddmm.mmmm with
// a hemisphere letter), the internal colatitude / west longitude [deg], and the display form
// the screens show and the user types (48° 7' 2" N, degree sign byte 0xB0).
// Free functions without state; the typed-text parsers write the position-file fields of
// navState.

#include <cstddef>
#include <string_view>

namespace marvenna {

// Sentence field to internal form. Degrees are the first two (latitude) or three (longitude)
// characters, minutes the decimal number after them. Hemisphere "N" gives 90 - v, anything
// else 90 + v; "E" gives -v, anything else v.
double SentenceLatToColat(std::string_view field, std::string_view hemisphere);
double SentenceLonToWest(std::string_view field, std::string_view hemisphere);

// Buffer sizes the forms need, terminating zero included.
inline constexpr size_t SentenceLatRoom = 12;  // "4807.0380,N"
inline constexpr size_t SentenceLonRoom = 13;  // "01131.0000,E"
inline constexpr size_t DmsTextRoom = 24;      // display form, room to spare for odd values

// Formatters write a zero-terminated 8-bit text into `out` (never more than `room` bytes, a
// value out of range is cut) and return `out`. Every part is truncated, never rounded.
char* FormatSentenceLat(double colat, char* out, size_t room);
char* FormatSentenceLon(double west, char* out, size_t room);
char* FormatDmsLat(double colat, char* out, size_t room);
char* FormatDmsLon(double west, char* out, size_t room);

// Typed wide text (an edit field) into navState. Each returns whether the value is valid;
// a value that was read is stored even when it is out of range.
// Longitude: plain signed degrees (east positive) when the text has none of "WwEe", else the
// display form read with "%i°%i'%i\" %c" (so 010 is octal 8). posWest is west positive.
bool ParseLonText(std::u16string_view text);
// Latitude: the same with "NnSs"; valid when 0 <= posColat <= 180.
bool ParseLatText(std::u16string_view text);
// Altitude: the decimal integer at the start (0 when none) into posAltitude; always true.
bool ParseAltText(std::u16string_view text);
// OBS course: the decimal integer at the start into posObsCourse; valid when 0..359.
bool ParseObsText(std::u16string_view text);

}  // namespace marvenna
