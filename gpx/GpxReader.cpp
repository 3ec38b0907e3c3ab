/*
 * Turns expat's element and text callbacks into calls on a GpxHandler, holding one point, one
 * route info and one track info that are refilled as the file goes by. A stack of element kinds
 * says where the parser stands: a start tag is judged by the kind on top and either pushes its own
 * kind or has its whole subtree skipped, and an end tag pops the kind and reports what was
 * finished. Text goes straight into the field whose element is open. The three entry functions
 * differ in where the bytes come from; the first failure ends the reading with a message.
 */
#include "gpx/GpxReader.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/Windows1252.h"
#include "gpx/GpxText.h"
#include "platform/io/Files.h"

namespace marvenna::gpx {

namespace {

// Between a namespace and the local name in the names expat hands over; no URI holds a space.
constexpr char NamespaceSeparator = ' ';
// The piece of a file handed to expat at a time [bytes].
constexpr size_t ReadPiece = 64 * 1024;

// The elements the reader goes into, one stack entry for each that is open. Text stands for an
// element whose content goes into a string, so name, ele and time need no kinds of their own. A
// skipped element has no kind; it is counted in skipDepth_ instead.
enum class Kind {
    Gpx,
    Wpt,
    Rte,
    Rtept,
    Trk,
    Trkseg,
    Trkpt,
    PointExtensions,
    RouteExtensions,
    Text
};

// Both parts are views into expat's own string, good only while the callback that received it
// runs.
struct Name {
    std::string_view space;  // empty for no namespace
    std::string_view local;
};

// Expat writes namespace, separator and local name for an element in a namespace, and the bare
// local name for one without. The prefix a file chose, as in "gpx:wpt", does not show up here, so
// it plays no part in the matching.
Name SplitName(const XML_Char* name) {
    const std::string_view whole(name);
    const size_t at = whole.find(NamespaceSeparator);
    if (at == std::string_view::npos)
        return {{}, whole};
    return {whole.substr(0, at), whole.substr(at + 1)};
}

// An element in no namespace passes as GPX, so a file that leaves out the xmlns declaration is
// still read.
bool IsGpxSpace(std::string_view space) {
    return space.empty() || space == GpxNamespace || space == Gpx10Namespace;
}

// Expat hands attributes over as name, value, name, value with a null pointer at the end, hence
// the step of two. The result points into expat's storage and is null when the attribute is
// absent. An attribute with a prefix carries its namespace in its name and so does not match.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view name) {
    for (size_t i = 0; attributes[i] != nullptr; i += 2)
        if (name == attributes[i])
            return attributes[i + 1];
    return nullptr;
}

// A missing attribute counts as false, and so does "true": "1", with blanks around it allowed, is
// the one spelling of a set flag.
bool Flag(const XML_Char* text) {
    return text != nullptr && TrimXmlSpace(text) == "1";
}

// Falls back to 4, the default in OwnPosition, when the attribute is missing, no decimal or
// outside 0..9. A fraction is cut off: "2.7" gives 2, while "9.5" is above 9 and gives 4.
int Digits(const XML_Char* text) {
    if (text == nullptr)
        return 4;
    const std::optional<double> value = ReadDecimal(TrimXmlSpace(text));
    if (!value || *value < 0 || *value > 9)
        return 4;
    return static_cast<int>(*value);
}

// Serves one document: neither the parser nor the stack is ever reset. Expat keeps the object's
// address as user data, so a copy or move would leave the callbacks pointing at the wrong object.
class Reader {
  public:
    explicit Reader(GpxHandler& handler) : handler_(handler) {
        parser_ = XML_ParserCreateNS(nullptr, NamespaceSeparator);
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Reader::Start, &Reader::End);
        XML_SetCharacterDataHandler(parser_, &Reader::Characters);
        XML_SetUnknownEncodingHandler(parser_, &Reader::Encoding, nullptr);
    }
    ~Reader() { XML_ParserFree(parser_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False once the file is refused.
    bool feed(const char* bytes, size_t size, bool last) {
        // With `last` set the loop runs once even for no bytes, because expat has to be told of
        // the end to notice a document that breaks off.
        while (size > 0 || last) {
            // expat takes an int's worth at a time.
            const size_t piece = std::min<size_t>(size, 1 << 30);
            // Nothing may follow the piece marked final, so 2.5 GiB go in as 1 GiB, 1 GiB and a
            // final 0.5 GiB.
            const bool final = last && piece == size;
            if (XML_Parse(parser_, bytes, static_cast<int>(piece), final) != XML_STATUS_OK) {
                // After refuse() the message is already there, and expat would merely report an
                // aborted parse; its own error text is used when expat itself found the fault.
                if (message_.empty())
                    message_ = std::string(XML_ErrorString(XML_GetErrorCode(parser_))) +
                               " at line " + std::to_string(XML_GetCurrentLineNumber(parser_));
                return false;
            }
            bytes += piece;
            size -= piece;
            if (final)
                break;
        }
        if (last && !sawRoot_) {
            message_ = "not a GPX file: no gpx element";
            return false;
        }
        return true;
    }
    const std::string& message() const { return message_; }

  private:
    // Expat is a C library and calls plain functions, so these static ones take the Reader back
    // out of the user data and pass the call on.
    static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Reader*>(self)->start(SplitName(name), attributes);
    }
    static void XMLCALL End(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
    static void XMLCALL Characters(void* self, const XML_Char* text, int length) {
        static_cast<Reader*>(self)->characters(text, static_cast<size_t>(length));
    }
    // Windows-1252, the one 8-bit encoding of ours that expat does not know.
    static int XMLCALL Encoding(void*, const XML_Char* name, XML_Encoding* info) {
        std::string lower(name);
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The error makes expat give up on the file as one of unknown encoding.
        if (lower != "windows-1252" && lower != "cp1252")
            return XML_STATUS_ERROR;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            info->map[b] = FromWindows1252(std::string_view(&byte, 1))[0];
        }
        // The table is enough for an encoding of one byte per character, so there is no conversion
        // function and nothing to release.
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    // Keeps the first message, with the line the parser has reached. XML_FALSE makes the stop
    // final instead of a pause, so the running XML_Parse fails and feed() returns false.
    void refuse(std::string message) {
        if (message_.empty())
            message_ = std::move(message) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser_));
        XML_StopParser(parser_, XML_FALSE);
    }

    // Counts the element whose start tag was just seen. A link that holds one text element takes
    // the depth through 1, 2, 1 and 0, and reading goes on after the link's end tag.
    void skip() { skipDepth_ = 1; }

    // Clears the shared point first, so that no name or elevation carries over from the point
    // before. A missing attribute becomes an empty text, which is no decimal, so missing and
    // malformed take the same way out. The numbers serve the range check alone; the point keeps
    // the trimmed texts. Callers push the point's kind only on true.
    bool beginPoint(const XML_Char** attributes) {
        point_.clear();
        const XML_Char* lat = Attribute(attributes, "lat");
        const XML_Char* lon = Attribute(attributes, "lon");
        const std::string_view latText = lat ? TrimXmlSpace(lat) : std::string_view();
        const std::string_view lonText = lon ? TrimXmlSpace(lon) : std::string_view();
        const std::optional<double> latValue = ReadDecimal(latText);
        const std::optional<double> lonValue = ReadDecimal(lonText);
        if (!latValue || !lonValue || *latValue < -90 || *latValue > 90 || *lonValue < -180 ||
            *lonValue > 180) {
            refuse("a point without a valid lat and lon");
            return false;
        }
        point_.lat = latText;
        point_.lon = lonText;
        return true;
    }

    // Sends the character data to `target` until the element's end tag. As the target is emptied
    // first, a repeated element replaces the earlier one.
    void text(std::string& target) {
        target.clear();
        text_ = &target;
        textFull_ = false;
        stack_.push_back(Kind::Text);
    }

    // Telling of the route waits for its first rtept, so that name, desc and extensions before it
    // are already in the info. A route without points gets here from end(), which keeps beginRoute
    // and endRoute paired.
    void ensureRoute() {
        if (!begun_) {
            handler_.beginRoute(route_);
            begun_ = true;
        }
    }
    void ensureTrack() {
        if (!begun_) {
            handler_.beginTrack(track_);
            begun_ = true;
        }
    }

    void start(Name name, const XML_Char** attributes) {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return;
        }
        const bool gpx = IsGpxSpace(name.space);
        const std::string_view local = name.local;
        if (stack_.empty()) {
            if (sawRoot_ || !gpx || local != "gpx")
                return refuse("not a GPX file: the root element is no gpx");
            sawRoot_ = true;
            stack_.push_back(Kind::Gpx);
            return;
        }
        // The parent decides what a tag means: a name goes to the point, the route or the track,
        // depending on what is open.
        switch (stack_.back()) {
            case Kind::Gpx:
                if (gpx && local == "wpt") {
                    if (beginPoint(attributes))
                        stack_.push_back(Kind::Wpt);
                } else if (gpx && local == "rte") {
                    route_ = RouteInfo{};
                    // Routes and tracks can share this flag because neither is ever entered inside
                    // the other.
                    begun_ = false;
                    stack_.push_back(Kind::Rte);
                } else if (gpx && local == "trk") {
                    track_ = TrackInfo{};
                    begun_ = false;
                    stack_.push_back(Kind::Trk);
                } else {
                    skip();
                }
                return;
            case Kind::Wpt:
            case Kind::Rtept:
            case Kind::Trkpt:
                if (!gpx)
                    return skip();
                if (local == "ele")
                    return text(point_.ele);
                if (local == "time")
                    return text(point_.time);
                if (local == "geoidheight")
                    return text(point_.geoidHeight);
                if (local == "name")
                    return text(point_.name);
                if (local == "desc")
                    return text(point_.desc);
                if (local == "sym")
                    return text(point_.sym);
                if (local == "extensions") {
                    stack_.push_back(Kind::PointExtensions);
                    return;
                }
                return skip();
            case Kind::PointExtensions:
                // Our data sits in the attributes alone, so the element's content is skipped after
                // they are read, just like another program's extension.
                if (name.space == OwnNamespace && local == "pos") {
                    OwnPosition& own = point_.own;
                    own.present = true;
                    const XML_Char* form = Attribute(attributes, "form");
                    own.captured = form != nullptr && TrimXmlSpace(form) == "captured";
                    own.obsFlag = Flag(Attribute(attributes, "obs"));
                    const XML_Char* course = Attribute(attributes, "course");
                    own.obsCourse = course ? TrimXmlSpace(course) : std::string_view();
                    own.latMinuteDigits = Digits(Attribute(attributes, "latdigits"));
                    own.lonMinuteDigits = Digits(Attribute(attributes, "londigits"));
                }
                return skip();
            case Kind::Rte:
                // Once begun, the handler already has the info, so a name, desc or extensions
                // after the first point is skipped instead of changing it too late.
                if (gpx && local == "name" && !begun_)
                    return text(route_.name);
                if (gpx && local == "desc" && !begun_)
                    return text(route_.desc);
                if (gpx && local == "extensions" && !begun_) {
                    stack_.push_back(Kind::RouteExtensions);
                    return;
                }
                if (gpx && local == "rtept") {
                    ensureRoute();
                    if (beginPoint(attributes))
                        stack_.push_back(Kind::Rtept);
                    return;
                }
                return skip();
            case Kind::RouteExtensions:
                if (name.space == OwnNamespace && local == "route") {
                    OwnRoute& own = route_.own;
                    own.present = true;
                    own.toNext = Flag(Attribute(attributes, "tonext"));
                    const XML_Char* radius = Attribute(attributes, "radius");
                    // Not trimmed, unlike the point's form and course, since the radius is kept as
                    // typed.
                    own.radius = radius ? radius : "";
                    own.loop = Flag(Attribute(attributes, "loop"));
                }
                return skip();
            case Kind::Trk:
                if (gpx && local == "name" && !begun_)
                    return text(track_.name);
                if (gpx && local == "desc" && !begun_)
                    return text(track_.desc);
                if (gpx && local == "trkseg") {
                    ensureTrack();
                    handler_.beginSegment();
                    stack_.push_back(Kind::Trkseg);
                    return;
                }
                return skip();
            case Kind::Trkseg:
                if (gpx && local == "trkpt") {
                    if (beginPoint(attributes))
                        stack_.push_back(Kind::Trkpt);
                    return;
                }
                return skip();
            case Kind::Text:
                return skip();  // markup inside a text: its text is not the value's
        }
    }

    void end() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        if (stack_.empty())
            return;
        const Kind kind = stack_.back();
        stack_.pop_back();
        switch (kind) {
            case Kind::Text: {
                // Trimming waits for the end tag because the text may come in several pieces, and
                // a blank at the edge of a piece can lie inside the value. The temporary string is
                // needed as `trimmed` is a view into the very string being assigned.
                const std::string_view trimmed = TrimXmlSpace(*text_);
                if (trimmed.size() != text_->size())
                    *text_ = std::string(trimmed);
                text_ = nullptr;
                return;
            }
            case Kind::Wpt:
                finishPoint();
                return handler_.waypoint(point_);
            case Kind::Rtept:
                finishPoint();
                return handler_.routePoint(point_);
            case Kind::Trkpt:
                finishPoint();
                return handler_.trackPoint(point_);
            case Kind::Rte:
                ensureRoute();
                return handler_.endRoute();
            case Kind::Trk:
                ensureTrack();
                return handler_.endTrack();
            default:
                return;
        }
    }

    // Numbers that are no decimals are as good as none.
    void finishPoint() {
        if (!IsDecimal(point_.ele))
            point_.ele.clear();
        if (!IsDecimal(point_.geoidHeight))
            point_.geoidHeight.clear();
    }

    void characters(const char* text, size_t length) {
        // Between elements no text is open, so the line breaks and indents of a file are dropped
        // here.
        if (skipDepth_ > 0 || text_ == nullptr || textFull_)
            return;
        // Cannot wrap, as no text grows beyond TextRoom. With 4095 bytes held and a two-byte
        // character arriving, room is 1, text[1] is a UTF-8 continuation byte, and the cut moves
        // back to 0.
        const size_t room = TextRoom - text_->size();
        if (length <= room) {
            text_->append(text, length);
            return;
        }
        // Cut before the character that does not fit whole.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text_->append(text, cut);
        // Bars later pieces, which might be short enough to fit and would then be joined on after
        // a gap.
        textFull_ = true;
    }

    GpxHandler& handler_;
    XML_Parser parser_ = nullptr;
    std::vector<Kind> stack_;
    size_t skipDepth_ = 0;
    bool sawRoot_ = false;
    bool begun_ = false;  // the current route's or track's begin was told
    // Points to a string in point_, route_ or track_ while a Text element is open, else null.
    std::string* text_ = nullptr;
    bool textFull_ = false;
    Point point_;
    RouteInfo route_;
    TrackInfo track_;
    std::string message_;
};

}  // namespace

ReadResult ReadGpx(std::string_view bytes, GpxHandler& handler) {
    Reader reader(handler);
    if (!reader.feed(bytes.data(), bytes.size(), true))
        return {false, reader.message()};
    return {true, {}};
}

ReadResult ReadGpx(platform::File& file, GpxHandler& handler) {
    Reader reader(handler);
    std::unique_ptr<char[]> buffer(new char[ReadPiece]);
    for (;;) {
        // Zero bytes mean the end and go to the parser as an empty last piece; a short read is
        // just a smaller piece. When a later read or parse fails, the handler has already been
        // told of the points before it.
        const int64_t n = file.read(buffer.get(), ReadPiece);
        if (n < 0)
            return {false, "can't read the file: " + file.errorText()};
        if (!reader.feed(buffer.get(), static_cast<size_t>(n), n == 0))
            return {false, reader.message()};
        if (n == 0)
            return {true, {}};
    }
}

ReadResult ReadGpxFile(const std::string& path, GpxHandler& handler) {
    platform::File file;
    if (!file.open(path, platform::FileMode::Read))
        return {false, "can't open " + path + ": " + file.errorText()};
    return ReadGpx(file, handler);
}

}  // namespace marvenna::gpx
