#pragma once
// The program's 8-bit code page. Sentences and files are 8-bit text; screens show wide text
// converted from it. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same value, so every byte string converts to a
// wide text and back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace marvenna {

inline constexpr char DegreeSign = '\xB0';

// Bytes to wide text, into `out` (its storage is reused: no allocation once it is big enough).
void AssignFromWindows1252(std::u16string& out, std::string_view bytes);
std::u16string FromWindows1252(std::string_view bytes);

// Wide text back to bytes; a character outside the code page becomes '?'.
std::string ToWindows1252(std::u16string_view text);

// Wide text as UTF-8, for terminals, logs and file names. A lone U+DC80..U+DCFF (a byte
// that WideFileName() could not decode) becomes that byte again; other lone surrogates
// become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 as wide text, for texts that are only shown or compared (a system's error text, a
// folder path proposed to the user): an invalid sequence becomes one U+FFFD.
std::u16string FromUtf8(std::string_view text);

// Appends the UTF-8 form of one code point (at most U+10FFFF, no surrogate) to `out`.
void AppendUtf8(std::string& out, uint32_t codePoint);

// A file name or path as the system gives it (bytes, mostly UTF-8) to wide text that
// ToUtf8() turns back into the same bytes: valid UTF-8 is decoded, every other byte b
// becomes the lone surrogate U+DC00 + b.
std::u16string WideFileName(std::string_view bytes);

// A wide file name for showing: the undecodable bytes of WideFileName() as U+FFFD.
std::u16string ShownFileName(std::u16string_view name);

}  // namespace marvenna
