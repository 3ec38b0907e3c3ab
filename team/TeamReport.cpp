/*
 * Writes a team report as one flat JSON object and reads such an object back from a received
 * message. EncodeTeamReport appends the members in a fixed order. DecodeTeamReport checks the
 * length, then lets Reader walk the text once and hand each key and value to a callback, which
 * checks the value and fills the report. The first refusal anywhere ends the walk, leaves its
 * reason in `why` and returns no report, so a caller gets no half-filled one. Syntax is Reader's
 * concern; kinds, ranges, UTF-8 and required keys are the callback's.
 */
#include "team/TeamReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "core/NumberReading.h"

namespace marvenna::team {
namespace {

// ---- Writing ----

void AppendJsonString(std::string& out, std::string_view text) {
    // The test for control characters needs the unsigned value: where char is signed, a UTF-8 byte
    // such as 0xC3 is negative and would count as below 0x20. Bytes from 0x80 up pass unchanged.
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
}

// The text is not zero-terminated, so the append relies on the end pointer to_chars returns. The
// longest coordinate in range, -180.000000, takes 11 of the 48 characters.
void AppendNumber(std::string& out, double value, int decimals) {
    char text[48];
    // to_chars, not printf: a decimal point whatever the process locale.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}

// ---- Reading: one flat object of strings, numbers, true, false, null ----

struct Value {
    enum Kind { String, Number, Literal } kind = Literal;
    // string() appends to this, so it has to start empty: object() makes a new Value for each
    // member.
    std::string text;   // String: the decoded text
    double number = 0;  // Number
};

// A cursor over text it does not own: the message must outlive the reader. at_ only moves forward
// and never passes the end of the text. After a failure it stays where the fault was found, so a
// Reader serves for one object.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Calls onMember(key, value, why) for each member in the order of the text. When the callback
    // returns false it must have set `why` itself, since nothing is added here. Members are handed
    // over before the rest is read, so a message can still fail after some were taken. A comma
    // must be followed by another key: {"a":1,} fails with "a key that is no string".
    bool object(std::string& why, const auto& onMember) {
        skipBlanks();
        if (!take('{'))
            return fail(why, "not a JSON object");
        skipBlanks();
        if (take('}'))
            return end(why);
        for (;;) {
            skipBlanks();
            std::string key;
            if (!string(key))
                return fail(why, "a key that is no string");
            skipBlanks();
            if (!take(':'))
                return fail(why, "no ':' after a key");
            skipBlanks();
            Value value;
            if (!this->value(value))
                return fail(why, "a value that is no string, number or literal");
            if (!onMember(key, value, why))
                return false;
            skipBlanks();
            if (take('}'))
                return end(why);
            if (!take(','))
                return fail(why, "no ',' between members");
        }
    }

  private:
    static bool fail(std::string& why, const char* reason) {
        why = reason;
        return false;
    }
    bool end(std::string& why) {
        // Blanks may follow the closing brace, but a second object or other text may not.
        skipBlanks();
        if (at_ != text_.size())
            return fail(why, "more after the object");
        return true;
    }
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool hex4(uint32_t& out) {
        // Checked once for all four digits, so the loop can read without a test of its own.
        if (at_ + 4 > text_.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigitValue(text_[at_++]);
            if (digit < 0)
                return false;
            out = (out << 4) | static_cast<uint32_t>(digit);
        }
        return true;
    }
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Decodes the escapes into `out`. Bytes outside escapes are copied without a UTF-8 check,
    // which is left to the user of the text. Running out of text before the closing quote is a
    // failure.
    bool string(std::string& out) {
        if (!take('"'))
            return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                return false;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp))
                        return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF)
                        return false;  // a lone low surrogate
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool number(double& out) {
        // JSON's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        const size_t start = at_;
        auto digits = [&] {
            const size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        take('-');
        // After a leading 0 no more digits are read: in 01 the number ends at the 0, and object()
        // then refuses the 1 because it is no comma or brace.
        if (take('0')) {
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        // The grammar is checked first because from_chars alone takes more than JSON does, such as
        // "inf" or "nan". A number too large for a double, such as 1e999, comes back with an error
        // code and is refused.
        const auto result = std::from_chars(text_.data() + start, text_.data() + at_, out);
        return result.ec == std::errc() && result.ptr == text_.data() + at_ && std::isfinite(out);
    }
    bool literal(std::string_view word) {
        // substr throws for a start beyond the end; at_ is at most the size, where it gives an
        // empty text that matches no word.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    bool value(Value& v) {
        if (at_ < text_.size() && text_[at_] == '"') {
            v.kind = Value::String;
            return string(v.text);
        }
        if (literal("true") || literal("false") || literal("null")) {
            v.kind = Value::Literal;
            return true;
        }
        // Whatever is no string or literal is tried as a number, so a nested object or array fails
        // here, even under a key that would be skipped.
        v.kind = Value::Number;
        return number(v.number);
    }

    std::string_view text_;
    size_t at_ = 0;
};

// Decodes each sequence to its code point, since the bit patterns alone would let bad encodings
// through. E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is at least the 0x800 a three-byte
// form must reach.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // The least code point for each number of extra bytes. It refuses overlong forms: C0 80
        // decodes to 0, below the 0x80 of two bytes.
        static constexpr uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < Least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool IsTime(std::string_view t) {
    // YYYY-MM-DDThh:mm:ssZ
    static constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:ddZ";
    // Equal sizes let one index serve both texts below, where a 'd' in Shape stands for a digit
    // and any other character for itself.
    if (t.size() != Shape.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (Shape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != Shape[i])
            return false;
    }
    return true;
}

bool WholeIn(double value, double low, double high, int32_t& out) {
    // Written as a negation so that NaN is refused too. The check comes before the cast, which is
    // undefined for a value int32_t cannot hold.
    if (!(value >= low && value <= high))
        return false;
    out = static_cast<int32_t>(std::trunc(value));
    return true;
}

}  // namespace

bool IsTeamName(std::string_view name) {
    if (name.empty() || name.size() > TeamNameLimit || !IsUtf8(name))
        return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || ch == '+' || ch == '#' || ch == '/')
            return false;
    }
    return true;
}

std::string EncodeTeamReport(const TeamReport& r) {
    std::string out = "{\"name\":";
    AppendJsonString(out, r.name);
    out += ",\"time\":";
    AppendJsonString(out, r.time);
    out += ",\"lat\":";
    AppendNumber(out, r.lat, 6);
    out += ",\"lon\":";
    AppendNumber(out, r.lon, 6);
    out += ",\"altitude\":" + std::to_string(r.altitude);
    out += ",\"course\":" + std::to_string(r.course);
    out += ",\"speed\":" + std::to_string(r.speed);
    out += '}';
    return out;
}

std::optional<TeamReport> DecodeTeamReport(std::string_view message, std::string& why) {
    // Comes before any parsing, so the work and memory spent on one message are bounded.
    if (message.size() > TeamReportLimit) {
        why = "longer than " + std::to_string(TeamReportLimit) + " bytes";
        return std::nullopt;
    }
    TeamReport r;
    std::set<std::string> seen;
    bool haveName = false, haveLat = false, haveLon = false;
    auto member = [&](const std::string& key, const Value& v, std::string& reason) {
        // Unknown keys are entered as well, so one of those given twice also refuses the message.
        if (!seen.insert(key).second) {
            reason = "the key \"" + key + "\" twice";
            return false;
        }
        auto wrong = [&](const char* what) {
            reason = "\"" + key + "\" " + what;
            return false;
        };
        if (key == "name") {
            if (v.kind != Value::String)
                return wrong("is no string");
            if (!IsUtf8(v.text) || v.text.empty() || v.text.size() > TeamNameLimit)
                return wrong("is empty, too long or no UTF-8");
            for (char ch : v.text) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x20 || c == 0x7F)
                    return wrong("holds a control character");
            }
            r.name = v.text;
            haveName = true;
        } else if (key == "time") {
            if (v.kind != Value::String || !(v.text.empty() || IsTime(v.text)))
                return wrong("is no UTC time");
            r.time = v.text;
        } else if (key == "lat" || key == "lon") {
            const double limit = key == "lat" ? 90.0 : 180.0;
            if (v.kind != Value::Number || !(std::fabs(v.number) <= limit))
                return wrong("is no number in range");
            (key == "lat" ? r.lat : r.lon) = v.number;
            (key == "lat" ? haveLat : haveLon) = true;
        } else if (key == "altitude") {
            if (v.kind != Value::Number || !WholeIn(v.number, -100000, 100000, r.altitude))
                return wrong("is no number in range");
        } else if (key == "course") {
            if (v.kind != Value::Number || !WholeIn(v.number, 0, 360, r.course))
                return wrong("is no number in range");
            // 360 and 0 are the same direction; folding it keeps the course within 0..359.
            if (r.course == 360)
                r.course = 0;
        } else if (key == "speed") {
            if (v.kind != Value::Number || !WholeIn(v.number, 0, 100000, r.speed))
                return wrong("is no number in range");
        }
        return true;  // other keys are skipped
    };
    Reader reader(message);
    if (!reader.object(why, member))
        return std::nullopt;
    // The other keys may be missing: time then stays empty, and altitude, course and speed stay 0.
    if (!haveName || !haveLat || !haveLon) {
        why = "no name, lat or lon";
        return std::nullopt;
    }
    return r;
}

}  // namespace marvenna::team
