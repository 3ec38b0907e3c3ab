// KML GroundOverlay (expat) and KMZ archives (libzip, read from memory).

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <expat.h>
#include <zip.h>

#include "core/AsciiText.h"
#include "map/ChartReaders.h"

namespace marvenna::map {

namespace {

// Turns the bytes of a KML document, or of a KMZ archive holding one, into an image overlay, with
// the reason in `error` when it cannot. ReadKmz finds the KML entry, hands its text to ParseKml,
// then reads the image the overlay names from the same archive. ParseKml runs expat over the text,
// whose callbacks share one KmlState. GeoreferenceOf is a separate step, taken once the image's
// pixel size is known, and makes the box an affine map from pixels to degrees.
constexpr double Degree = M_PI / 180.0;
// Elements deeper than this are not looked into (a KML of ours nests about six).
constexpr int KmlDepthLimit = 64;

// The local name of an element ("kml:north" -> "north"; expat gives "uri name" with a
// namespace separator of ' ').
std::string_view LocalName(const char* name) {
    std::string_view n(name);
    const size_t cut = n.find_last_of(" :");
    return cut == std::string_view::npos ? n : n.substr(cut + 1);
}

// Shared by the expat callbacks during one ParseKml call. `current` fills while an overlay is open
// and is copied to `found` only when that overlay closes complete.
struct KmlState {
    std::vector<std::string> path;  // local names of the open elements
    // The characters since the last tag: both handlers clear it, so an end tag sees its own
    // element's text without the indentation around it.
    std::string text;
    bool inOverlay = false;
    bool done = false;
    bool tooDeep = false;
    bool haveBox = false;
    KmlOverlay current;
    bool edge[4] = {};  // north, south, east, west of the current box
    std::string error;
    KmlOverlay found;
    XML_Parser parser = nullptr;
    bool entities = false;
};

// Looks through all open elements, not just the parent. End pops the closing element first, so
// there only its ancestors are searched.
bool Inside(const KmlState& s, std::string_view name) {
    for (const std::string& p : s.path) {
        if (p == name)
            return true;
    }
    return false;
}

void XMLCALL Start(void* data, const char* name, const char**) {
    auto& s = *static_cast<KmlState*>(data);
    // The 65th open element trips this. Its end tag still pops a name, so `path` falls out of
    // step, which is why ParseKml refuses the whole document on `tooDeep`.
    if (s.path.size() >= KmlDepthLimit) {
        s.tooDeep = true;
        return;
    }
    const std::string_view local = LocalName(name);
    s.path.emplace_back(local);
    s.text.clear();
    if (local == "GroundOverlay" && !s.done && !s.inOverlay) {
        s.inOverlay = true;
        // A fresh start, so that no edge, rotation or href of an earlier overlay without a box
        // carries over.
        s.current = KmlOverlay{};
        s.haveBox = false;
        std::memset(s.edge, 0, sizeof s.edge);
    }
    if (local == "LatLonBox" && s.inOverlay)
        s.haveBox = true;
}

void XMLCALL End(void* data, const char*) {
    auto& s = *static_cast<KmlState*>(data);
    if (s.path.empty())
        return;
    const std::string local = s.path.back();
    s.path.pop_back();
    if (!s.inOverlay || s.done) {
        s.text.clear();
        return;
    }
    if (local == "href" && Inside(s, "Icon")) {
        // Spaces around the name are no part of it.
        std::string_view t = s.text;
        while (!t.empty() && std::strchr(" \t\r\n", t.front())) t.remove_prefix(1);
        while (!t.empty() && std::strchr(" \t\r\n", t.back())) t.remove_suffix(1);
        s.current.href = std::string(t);
    } else if (Inside(s, "LatLonBox")) {
        // Read for any element in the box, but a failure counts only for the five names below;
        // other elements may hold plain text.
        const std::optional<double> v = ReadNumber(s.text);
        double* field = nullptr;
        int index = -1;
        if (local == "north")
            field = &s.current.north, index = 0;
        else if (local == "south")
            field = &s.current.south, index = 1;
        else if (local == "east")
            field = &s.current.east, index = 2;
        else if (local == "west")
            field = &s.current.west, index = 3;
        else if (local == "rotation")
            field = &s.current.rotation;
        if (field != nullptr) {
            if (!v) {
                s.error = "the LatLonBox's " + local + " is no number";
            } else {
                *field = *v;
                if (index >= 0)
                    s.edge[index] = true;
            }
        }
    } else if (local == "GroundOverlay") {
        s.inOverlay = false;
        // An overlay without a LatLonBox is passed over and the next one tried. A box lacking an
        // edge sets `error`, which is never cleared, so no later overlay is taken in its place.
        if (s.haveBox && s.error.empty()) {
            if (!(s.edge[0] && s.edge[1] && s.edge[2] && s.edge[3])) {
                s.error = "a LatLonBox without all four of north, south, east and west";
            } else {
                s.found = s.current;
                s.done = true;
            }
        }
    }
    s.text.clear();
}

void XMLCALL Text(void* data, const char* text, int length) {
    auto& s = *static_cast<KmlState*>(data);
    // expat may deliver one text in several pieces. The length is tested before a piece is added,
    // so the last one may carry it past 4096.
    if (s.text.size() < 4096)
        s.text.append(text, static_cast<size_t>(length));
}

// A document type with entities could make a small file grow without end: no KML needs one.
void XMLCALL NoEntities(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                        const XML_Char*, const XML_Char*, const XML_Char*) {
    auto& s = *static_cast<KmlState*>(data);
    s.entities = true;
    XML_StopParser(s.parser, XML_FALSE);
}

// The length test comes first: for a short `s` the unsigned subtraction would wrap.
bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Reads entry `index` of `archive` whole, at most `limit` bytes.
bool ReadEntry(zip_t* archive, zip_uint64_t index, size_t limit, std::string& out,
               std::string& error) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = "a damaged archive entry";
        return false;
    }
    if (st.size > limit) {
        error = "an archive entry of " + std::to_string(st.size) + " bytes, more than " +
                std::to_string(limit);
        return false;
    }
    zip_file_t* f = zip_fopen_index(archive, index, 0);
    if (f == nullptr) {
        error =
            "an archive entry that cannot be opened (" + std::string(zip_strerror(archive)) + ")";
        return false;
    }
    out.assign(static_cast<size_t>(st.size), '\0');
    size_t got = 0;
    // zip_fread may give fewer bytes than asked. An early end (0) or an error (negative) leaves
    // `got` short, which is refused below.
    while (got < out.size()) {
        const zip_int64_t n = zip_fread(f, out.data() + got, out.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // One byte more than the directory says means the entry lies about its size.
    char extra;
    // A read error gives -1 here and is refused like a surplus byte; only 0, the end, passes. An
    // empty entry is tested too.
    const zip_int64_t more = got == out.size() ? zip_fread(f, &extra, 1) : 0;
    zip_fclose(f);
    if (got != out.size() || more != 0) {
        error = "a damaged archive entry";
        return false;
    }
    return true;
}

}  // namespace

std::optional<KmlOverlay> ParseKml(std::string_view bytes, std::string& error) {
    if (bytes.size() > CalibrationTextLimit) {
        error = "a KML file larger than " + std::to_string(CalibrationTextLimit) + " bytes";
        return std::nullopt;
    }
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (parser == nullptr) {
        error = "no memory for the XML reader";
        return std::nullopt;
    }
    KmlState state;
    state.parser = parser;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Text);
    XML_SetEntityDeclHandler(parser, NoEntities);
    const bool ok =
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    // The error code and line belong to the parser, so they are read before it is freed.
    std::string xmlError;
    if (!ok) {
        xmlError = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    // Asked before `ok`, since stopping at an entity declaration fails the parse too and would
    // hide the cause.
    if (state.entities) {
        error = "XML that declares entities";
        return std::nullopt;
    }
    if (!ok) {
        error = "damaged XML: " + xmlError;
        return std::nullopt;
    }
    if (state.tooDeep) {
        error = "XML nested too deep";
        return std::nullopt;
    }
    if (!state.done) {
        error = state.error.empty() ? "no GroundOverlay with a LatLonBox" : state.error;
        return std::nullopt;
    }
    const KmlOverlay& o = state.found;
    if (std::fabs(o.north) > 90 || std::fabs(o.south) > 90 || !(o.north > o.south)) {
        error = "a LatLonBox whose north is not north of its south";
        return std::nullopt;
    }
    // East below west is allowed: a box across the date line, such as west 170, east -170.
    if (std::fabs(o.east) > 360 || std::fabs(o.west) > 360 || o.east == o.west) {
        error = "a LatLonBox without width";
        return std::nullopt;
    }
    return o;
}

// Needs a box that ParseKml let through: its mean latitude lies strictly between the poles, so
// `squish` is above zero and can be divided by.
std::optional<Georeference> GeoreferenceOf(const KmlOverlay& o, int width, int height,
                                           std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "an image without pixels";
        return std::nullopt;
    }
    // West 170 and east -170 give 190, a box 20 degrees wide centred on 180; unshifted, its width
    // would be -340.
    double east = o.east;
    if (east < o.west)
        east += 360.0;  // across the date line
    const double lonC = (east + o.west) / 2, latC = (o.north + o.south) / 2;
    // A degree of longitude is shorter than one of latitude by this factor (0.5 at 60 degrees), so
    // turning plain degrees would skew the image.
    const double squish = std::cos(latC * Degree);
    const double c = std::cos(o.rotation * Degree), s = std::sin(o.rotation * Degree);
    // In the plane (u, v) = ((lon - lonC) cos latC, lat - latC) the image is the box turned
    // counter-clockwise; pixel (x, y) is at u0 = (x / w - 1/2) * width of the box, v0 =
    // (1/2 - y / h) * its height before the turn.
    const double boxU = (east - o.west) * squish, boxV = o.north - o.south;
    // u = c u0 - s v0, v = s u0 + c v0; lon = lonC + u / squish, lat = latC + v.
    AffineTransform t;
    // The formulas multiplied out into constant, x and y terms. For 10 to 14 east, 50 to 52 north,
    // no rotation and 400 x 200 pixels, t.a is {10, 0.01, 0} and t.b is {52, 0, -0.01}: pixel (0,
    // 0) is the north-west corner.
    t.a = {lonC + (-c * boxU / 2 - s * boxV / 2) / squish, c * boxU / width / squish,
           s * boxV / height / squish};
    t.b = {latC + (-s * boxU / 2 + c * boxV / 2), s * boxU / width, -c * boxV / height};
    return Georeference::Affine(t, Projection(), width, height, error);
}

std::optional<KmzRead> ReadKmz(std::string_view bytes, std::string& error, size_t imageLimit) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 leaves `bytes` to the caller: libzip reads them in place, so they must stay until the
    // archive is discarded on return.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
    if (source == nullptr) {
        error = std::string("not a zip archive (") + zip_error_strerror(&zerr) + ")";
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (archive == nullptr) {
        error = std::string("not a zip archive (") + zip_error_strerror(&zerr) + ")";
        // Only a successful open takes over the source; after a failed one it is still ours to
        // free.
        zip_source_free(source);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_error_fini(&zerr);
    // Every return below discards the archive through this; nothing is written back.
    struct Closer {
        zip_t* a;
        ~Closer() { zip_discard(a); }
    } closer{archive};
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // doc.kml, else the first .kml at the top of the archive.
    zip_int64_t kml = -1;
    // Given a.kml, b.kml and Doc.KML in that order, a.kml is noted, b.kml passed over and Doc.KML
    // taken.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr)
            continue;
        const std::string lower = AsciiLower(name);
        if (lower == "doc.kml") {
            kml = i;
            break;
        }
        if (kml < 0 && EndsWith(lower, ".kml") && lower.find('/') == std::string::npos)
            kml = i;
    }
    if (kml < 0) {
        error = "a KMZ archive without KML";
        return std::nullopt;
    }
    std::string kmlBytes;
    if (!ReadEntry(archive, static_cast<zip_uint64_t>(kml), CalibrationTextLimit, kmlBytes,
                   error)) {
        return std::nullopt;
    }
    std::optional<KmlOverlay> overlay = ParseKml(kmlBytes, error);
    if (!overlay)
        return std::nullopt;
    // The image is an entry of the archive, looked up by its exact name (a leading "./"
    // dropped); it is never a path of ours.
    std::string href = overlay->href;
    while (href.substr(0, 2) == "./") href.erase(0, 2);
    if (href.empty()) {
        error = "the overlay names no image";
        return std::nullopt;
    }
    const zip_int64_t image = zip_name_locate(archive, href.c_str(), 0);
    if (image < 0) {
        error = "the image " + href + " is not in the archive";
        return std::nullopt;
    }
    KmzRead out;
    out.overlay = *overlay;
    if (!ReadEntry(archive, static_cast<zip_uint64_t>(image), imageLimit, out.imageBytes, error))
        return std::nullopt;
    const size_t dot = href.rfind('.');
    // A dot before the last slash starts no extension: files/Map.JPEG gives jpeg, maps.v2/scan
    // gives none.
    if (dot != std::string::npos && href.find('/', dot) == std::string::npos) {
        for (char c : AsciiLower(href.substr(dot + 1))) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out.imageExtension += c;
        }
        if (out.imageExtension.size() > 8)
            out.imageExtension.resize(8);
    }
    return out;
}

}  // namespace marvenna::map
