/*
 * Converts between 8-bit or UTF-8 bytes and UTF-16 wide text. The code-page functions work unit by
 * unit through ByteToWide and WideToByte, which share one table for 0x80..0x9F. UTF-8 has two
 * decoders with different aims: WideFileName keeps a byte it cannot decode as a lone low
 * surrogate, which ToUtf8 turns back into that byte, while FromUtf8 puts U+FFFD in its place and
 * loses it. Both decoders write through AppendUtf16. No state is kept between calls.
 */
#include "core/Windows1252.h"

#include <cstdint>

namespace marvenna {
namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ByteToWide(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F)
        return HighControls[b - 0x80];
    return b;
}

// Inverse of ByteToWide, by searching its table: U+2013 is entry 22 and gives 0x96. U+0085 gives
// '?', because byte 0x85 stands for U+2026 and no entry holds U+0085.
char WideToByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Appends one code point (at most U+10FFFF, no surrogate): itself, or its surrogate pair.
void AppendUtf16(std::u16string& out, uint32_t code) {
    // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits 0x3D give 0xD83D, its lower
    // ten 0x200 give 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

}  // namespace

void AssignFromWindows1252(std::u16string& out, std::string_view bytes) {
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[i] = ByteToWide(static_cast<unsigned char>(bytes[i]));
    }
}

std::u16string FromWindows1252(std::string_view bytes) {
    std::u16string out;
    AssignFromWindows1252(out, bytes);
    return out;
}

// Works on UTF-16 units, not characters, so a surrogate pair comes out as two '?'.
std::string ToWindows1252(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = WideToByte(text[i]);
    return out;
}

// U+20AC takes the three-byte branch: 0xE2, 0x82, 0xAC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Pairs must be tested first: the second half of a pair can itself lie in U+DC80..U+DCFF
        // and would otherwise be written as a raw byte.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);  // an undecodable byte of a file name
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string WideFileName(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The bounds test makes a sequence cut off by the end of the text fail like a malformed one.
    auto continuation = [&](size_t i) { return i < bytes.size() && (byteAt(i) & 0xC0) == 0x80; };
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = byteAt(i);
        uint32_t c = 0;
        size_t length = 0;
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
            // Lead bytes 0xC0 and 0xC1 are left out because they could encode only values below
            // 0x80, which have a one-byte form.
            c = ((b & 0x1Fu) << 6) | (byteAt(i + 1) & 0x3Fu);
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            // A surrogate such as ED A0 80 must not be decoded: ToUtf8 would turn the lone U+D800
            // into U+FFFD, and the three bytes would be lost.
            c = ((b & 0x0Fu) << 12) | ((byteAt(i + 1) & 0x3Fu) << 6) | (byteAt(i + 2) & 0x3Fu);
            length = 3;
            // Overlong forms and surrogates are not UTF-8.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
                length = 0;
        } else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            c = ((b & 0x07u) << 18) | ((byteAt(i + 1) & 0x3Fu) << 12) |
                ((byteAt(i + 2) & 0x3Fu) << 6) | (byteAt(i + 3) & 0x3Fu);
            length = 4;
            if (c < 0x10000 || c > 0x10FFFF)
                length = 0;
        }
        // Only bytes from 0x80 up get here, so the result lies in U+DC80..U+DCFF, the range ToUtf8
        // reverses. One byte is consumed and the next is tried afresh: E2 82 41 gives U+DCE2,
        // U+DC82, 'A'.
        if (length == 0) {
            out += static_cast<char16_t>(0xDC00 + b);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += length;
    }
    return out;
}

// Replaces unit for unit, so the length stays that of `name`.
std::u16string ShownFileName(std::u16string_view name) {
    std::u16string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 &&
            out[i + 1] <= 0xDFFF) {
            ++i;  // a pair: a character beyond the basic plane
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        uint32_t code = 0;
        size_t extra = 0;
        // Smallest value that needs this many bytes; anything lower is an overlong form. C0 80
        // decodes to 0, below 0x80, and is refused.
        uint32_t least = 0;
        if (b < 0x80) {
            code = b;
        } else if ((b & 0xE0) == 0xC0) {
            code = b & 0x1Fu, extra = 1, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            code = b & 0x0Fu, extra = 2, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            code = b & 0x07u, extra = 3, least = 0x10000;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // j counts the bytes taken, lead included, and stops at the first that is no continuation,
        // which is then decoded on its own: E2 82 41 gives one U+FFFD, then 'A'.
        size_t j = 1;
        for (; j <= extra && i + j < text.size(); ++j) {
            const auto c = static_cast<unsigned char>(text[i + j]);
            if ((c & 0xC0) != 0x80)
                break;
            code = (code << 6) | (c & 0x3Fu);
        }
        if (j != extra + 1 || code < least || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            out += u'\uFFFD';
            i += j;
            continue;
        }
        AppendUtf16(out, code);
        i += extra + 1;
    }
    return out;
}

}  // namespace marvenna
