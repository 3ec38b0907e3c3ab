/*
 * Turns points, routes and tracks into GPX text and hands it to a sink in chunks. The public calls
 * pass fixed tags or locally built lines through put(), which gathers them in buffer_; end() sends
 * what is left. The waypoint, route point and track point calls differ only in element name and
 * indent and share point(). The first sink error stays in error_ and stops further sink calls;
 * since the other calls return nothing, a failure shows only in the result of end().
 */
#include "gpx/GpxWriter.h"

#include <utility>

#include "core/Windows1252.h"

namespace marvenna::gpx {

namespace {

// Bytes gathered before they go to the sink.
constexpr size_t FlushAt = 32 * 1024;
constexpr uint32_t Replacement = 0xFFFD;

// The code point at `text[at]` and its length in bytes; 0 for a byte that starts no valid
// UTF-8 sequence (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = byte(at);
    size_t length;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07u;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // counts as invalid.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    // Indexed by length; lengths 0 and 1 never get here. The lead byte ranges let some overlong
    // forms through, such as E0 9F BF, which decodes to 0x7FF and fails against 0x800.
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {
            AppendUtf8(out, Replacement);
            // Only one byte is skipped, so decoding picks up again at the next possible lead byte.
            // A three-byte sequence cut after two bytes therefore gives two replacement
            // characters.
            ++at;
            continue;
        }
        switch (code) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                out += "&#13;";
                break;  // else a reader makes it a line feed
            case '\t':
                out += "&#9;";
                break;  // kept in attributes too
            case '\n':
                out += "&#10;";
                break;
            default:
                // Tab, line feed and carriage return were taken by their own cases, so whatever is
                // left below 0x20 has to be replaced.
                if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
                    AppendUtf8(out, Replacement);  // no XML 1.0 character
                else
                    out.append(text.substr(at, length));
        }
        at += length;
    }
}

GpxWriter::GpxWriter(GpxSink sink) : sink_(std::move(sink)) {
    // put() appends before it checks the size, so the buffer can pass FlushAt. With twice the
    // room, a piece of up to 32 KiB fits without a reallocation.
    buffer_.reserve(FlushAt * 2);
}

void GpxWriter::put(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= FlushAt) {
        if (error_ == 0)
            error_ = sink_(buffer_);
        // Cleared after a failure too: the text is dropped, and the buffer cannot grow while the
        // caller goes on writing.
        buffer_.clear();
    }
}

void GpxWriter::begin() {
    std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"marvenna\" xmlns=\"";
    head.append(GpxNamespace).append("\" xmlns:").append(OwnPrefix).append("=\"");
    head.append(OwnNamespace).append("\">\n");
    put(head);
}

void GpxWriter::element(const char* indent, const char* name, std::string_view text) {
    // An empty text leaves the element out altogether, so callers pass optional fields without
    // testing them.
    if (text.empty())
        return;
    std::string line = indent;
    line.append("<").append(name).append(">");
    AppendEscaped(line, text);
    line.append("</").append(name).append(">\n");
    put(line);
}

void GpxWriter::point(const char* element, const char* indent, const Point& p) {
    std::string open = indent;
    // lat and lon are copied unescaped, as a decimal holds no character that needs it.
    open.append("<").append(element).append(" lat=\"").append(p.lat).append("\" lon=\"");
    open.append(p.lon).append("\"");
    // Must cover every child written below; a field missing here would be lost whenever it is the
    // only one set.
    const bool empty = p.ele.empty() && p.time.empty() && p.geoidHeight.empty() && p.name.empty() &&
                       p.desc.empty() && p.sym.empty() && !p.own.present;
    if (empty) {
        open.append("/>\n");
        put(open);
        return;
    }
    open.append(">\n");
    put(open);
    const std::string inner = std::string(indent) + "  ";
    // The schema's order: ele, time, magvar, geoidheight, name, cmt, desc, ..., sym, ...,
    // extensions.
    this->element(inner.c_str(), "ele", p.ele);
    this->element(inner.c_str(), "time", p.time);
    this->element(inner.c_str(), "geoidheight", p.geoidHeight);
    this->element(inner.c_str(), "name", p.name);
    this->element(inner.c_str(), "desc", p.desc);
    this->element(inner.c_str(), "sym", p.sym);
    if (p.own.present) {
        std::string own = inner + "<extensions><" + OwnPrefix + ":pos form=\"";
        own.append(p.own.captured ? "captured" : "typed").append("\"");
        // A captured position gets no obs and course attributes; the digit counts are written for
        // both forms.
        if (!p.own.captured) {
            own.append(" obs=\"").append(p.own.obsFlag ? "1" : "0").append("\" course=\"");
            AppendEscaped(own, p.own.obsCourse);
            own.append("\"");
        }
        own.append(" latdigits=\"").append(std::to_string(p.own.latMinuteDigits));
        own.append("\" londigits=\"").append(std::to_string(p.own.lonMinuteDigits));
        own.append("\"/></extensions>\n");
        put(own);
    }
    put(std::string(indent) + "</" + element + ">\n");
}

void GpxWriter::waypoint(const Point& p) {
    point("wpt", "  ", p);
}

void GpxWriter::beginRoute(const RouteInfo& info) {
    put("  <rte>\n");
    element("    ", "name", info.name);
    element("    ", "desc", info.desc);
    // The schema puts a route's extensions before its points, so they are written here and not in
    // endRoute().
    if (info.own.present) {
        std::string own = std::string("    <extensions><") + OwnPrefix + ":route tonext=\"";
        own.append(info.own.toNext ? "1" : "0").append("\" radius=\"");
        AppendEscaped(own, info.own.radius);
        own.append("\" loop=\"").append(info.own.loop ? "1" : "0").append("\"/></extensions>\n");
        put(own);
    }
}

void GpxWriter::routePoint(const Point& p) {
    point("rtept", "    ", p);
}

void GpxWriter::endRoute() {
    put("  </rte>\n");
}

void GpxWriter::beginTrack(const TrackInfo& info) {
    put("  <trk>\n");
    element("    ", "name", info.name);
    element("    ", "desc", info.desc);
}

void GpxWriter::beginSegment() {
    put("    <trkseg>\n");
}

void GpxWriter::trackPoint(const Point& p) {
    point("trkpt", "      ", p);
}

void GpxWriter::endSegment() {
    put("    </trkseg>\n");
}

void GpxWriter::endTrack() {
    put("  </trk>\n");
}

int GpxWriter::end() {
    // Goes round put(), because the rest must reach the sink however short it is.
    buffer_.append("</gpx>\n");
    if (error_ == 0)
        error_ = sink_(buffer_);
    buffer_.clear();
    return error_;
}

}  // namespace marvenna::gpx
