// World files, the WKT of a .prj beside them, and the number reading the text readers share.

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "map/ChartReaders.h"

namespace marvenna::map {

namespace {

// WKT nests no deeper than this in any file of ours to read (PROJCRS > CONVERSION > PARAMETER
// > UNIT is four); deeper input is refused rather than recursed into.
constexpr int WktDepthLimit = 16;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Lower-cases letters and drops everything but letters and digits, so that spellings compare
// equal: WGS_1984 and WGS 1984 both give wgs1984. The names it is compared with must be written in
// that form.
std::string Squeeze(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c + 32);
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
    }
    return out;
}

// One WKT node: KEYWORD[ value, value, ... ]; a value is a quoted text, a number, a bare word
// or a node.
struct WktNode {
    std::string keyword;
    std::vector<std::string> texts;  // quoted texts and bare words, in order
    std::vector<double> numbers;     // numbers, in order
    std::vector<std::unique_ptr<WktNode>> children;

    // The first child in file order that has one of the names; the order of the names gives no
    // preference, and grandchildren are not searched.
    const WktNode* child(std::initializer_list<const char*> names) const {
        for (const auto& c : children) {
            for (const char* n : names) {
                if (c->keyword == n)
                    return c.get();
            }
        }
        return nullptr;
    }
    std::string name() const { return texts.empty() ? std::string() : texts.front(); }
};

// A recursive-descent reader: node() calls itself for nested nodes, and all the calls move the one
// position i_. It holds only a view, so the text must outlive the parser. After a failure the
// position stands mid-text.
class WktParser {
  public:
    explicit WktParser(std::string_view text) : s_(text) {}

    // Reads a keyword, its opening bracket, then values up to the matching bracket.
    // UNIT["metre",1] gives keyword UNIT, texts {metre} and numbers {1}. On failure it returns
    // null with error set, and the half-built node is freed.
    std::unique_ptr<WktNode> node(int depth, std::string& error) {
        skip();
        // The root is depth 0, so 17 nodes one inside another still pass. Without the limit, deep
        // input could exhaust the stack.
        if (depth > WktDepthLimit) {
            error = "WKT nested too deep";
            return nullptr;
        }
        auto n = std::make_unique<WktNode>();
        while (i_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) {
            char c = s_[i_++];
            n->keyword += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        skip();
        if (n->keyword.empty() || i_ >= s_.size() || (s_[i_] != '[' && s_[i_] != '(')) {
            error = "damaged WKT";
            return nullptr;
        }
        const char close = s_[i_] == '[' ? ']' : ')';
        ++i_;
        // Each turn reads one value and then needs a comma or the closing bracket. An empty
        // bracket, or a comma just before the closing one, therefore fails as damaged.
        while (true) {
            skip();
            if (i_ >= s_.size()) {
                error = "WKT ends inside a bracket";
                return nullptr;
            }
            const char c = s_[i_];
            if (c == '"') {
                std::string text;
                ++i_;
                while (true) {
                    if (i_ >= s_.size()) {
                        error = "WKT ends inside a text";
                        return nullptr;
                    }
                    if (s_[i_] == '"') {
                        if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {  // "" is a quote
                            text += '"';
                            i_ += 2;
                            continue;
                        }
                        ++i_;
                        break;
                    }
                    text += s_[i_++];
                }
                n->texts.push_back(text);
            } else if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
                // The number runs to a comma, this node's closing bracket or a space; ReadNumber()
                // then refuses it if anything in it is left over.
                size_t end = i_;
                while (end < s_.size() && s_[end] != ',' && s_[end] != close && !IsSpace(s_[end]))
                    ++end;
                const std::optional<double> v = ReadNumber(s_.substr(i_, end - i_));
                if (!v) {
                    error = "damaged number in WKT";
                    return nullptr;
                }
                n->numbers.push_back(*v);
                i_ = end;
            } else if (std::isalpha(static_cast<unsigned char>(c))) {
                size_t end = i_;
                while (end < s_.size() &&
                       (std::isalnum(static_cast<unsigned char>(s_[end])) || s_[end] == '_'))
                    ++end;
                // A word is a child node when a bracket follows, spaces allowed between; otherwise
                // it is a bare word such as an axis direction. i_ has not moved yet, because
                // node() reads the keyword itself.
                size_t after = end;
                while (after < s_.size() && IsSpace(s_[after])) ++after;
                if (after < s_.size() && (s_[after] == '[' || s_[after] == '(')) {
                    std::unique_ptr<WktNode> child = node(depth + 1, error);
                    if (!child)
                        return nullptr;
                    n->children.push_back(std::move(child));
                } else {
                    n->texts.emplace_back(s_.substr(i_, end - i_));
                    i_ = end;
                }
            } else {
                error = "damaged WKT";
                return nullptr;
            }
            skip();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == close) {
                ++i_;
                return n;
            }
            error = "damaged WKT";
            return nullptr;
        }
    }

    bool atEnd() {
        skip();
        return i_ >= s_.size();
    }

  private:
    void skip() {
        while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
    }
    std::string_view s_;
    size_t i_ = 0;
};

// Compares squeezed names, so D_WGS_1984 matches as dwgs1984. A datum without a name gives an
// empty text and is refused.
bool IsWgs84Datum(const std::string& name) {
    const std::string s = Squeeze(name);
    return s == "wgs1984" || s == "wgs84" || s == "dwgs1984" || s == "worldgeodeticsystem1984" ||
           s == "worldgeodeticsystem1984ensemble";
}

// The datum of a geographic node (GEOGCS, GEOGCRS, BASEGEOGCRS, GEODCRS): nullopt with the
// error naming it when it is not WGS 84.
bool CheckDatum(const WktNode& geog, std::string& error) {
    const WktNode* datum = geog.child({"DATUM", "GEODETICDATUM", "TRF", "ENSEMBLE"});
    if (datum == nullptr) {
        error = "a .prj without datum";
        return false;
    }
    if (!IsWgs84Datum(datum->name())) {
        error = "datum " + datum->name() + " is not WGS 84";
        return false;
    }
    return true;
}

// Searches direct children only and takes the first PARAMETER with a number whose squeezed name is
// among names. found is set on a match and otherwise left as it was.
double Parameter(const WktNode& holder, std::initializer_list<const char*> names, double fallback,
                 bool& found) {
    for (const auto& c : holder.children) {
        if (c->keyword != "PARAMETER" || c->numbers.empty())
            continue;
        const std::string n = Squeeze(c->name());
        for (const char* want : names) {
            if (n == want) {
                found = true;
                return c->numbers.front();
            }
        }
    }
    return fallback;
}

}  // namespace

// The whole text must be one finite number: 12abc, inf and 1e999 are refused. from_chars takes a
// point as the decimal mark whatever the locale.
std::optional<double> ReadNumber(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so a plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<AffineTransform> ParseWorldFile(std::string_view bytes, std::string& error) {
    double v[6];
    int count = 0;
    size_t start = 0;
    // Stops at six numbers and ignores what follows. When the last line has no newline, end is the
    // size and start steps past it, which ends the loop.
    while (start <= bytes.size() && count < 6) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        bool blank = true;
        for (char c : line) blank = blank && IsSpace(c);
        if (blank) {
            if (end == bytes.size())
                break;
            continue;
        }
        const std::optional<double> n = ReadNumber(line);
        if (!n) {
            error = "line " + std::to_string(count + 1) + " of the world file is no number";
            return std::nullopt;
        }
        v[count++] = *n;
    }
    if (count < 6) {
        error = "a world file needs six numbers, this one has " + std::to_string(count);
        return std::nullopt;
    }
    // A D B E C F: the centre of pixel (0, 0) at (C, F); its corner half a pixel before.
    AffineTransform t;
    // v holds A, D, B, E, C, F in that order. With A = 10, B = 0 and C = 1005 the corner is 1005 -
    // 5 = 1000; with D = 0, E = -10 and F = 1995 it is 1995 + 5 = 2000.
    t.a = {v[4] - 0.5 * v[0] - 0.5 * v[2], v[0], v[2]};
    t.b = {v[5] - 0.5 * v[1] - 0.5 * v[3], v[1], v[3]};
    return t;
}

std::optional<PrjRead> ParsePrj(std::string_view bytes, std::string& error) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    WktParser parser(bytes);
    std::unique_ptr<WktNode> root = parser.node(0, error);
    if (!root)
        return std::nullopt;
    PrjRead out;
    const std::string& k = root->keyword;
    // A geographic system needs nothing past its datum: the PrjRead goes back as constructed.
    if (k == "GEOGCS" || k == "GEOGCRS" || k == "GEODCRS" || k == "GEOGRAPHICCRS") {
        if (!CheckDatum(*root, error))
            return std::nullopt;
        return out;
    }
    if (k != "PROJCS" && k != "PROJCRS" && k != "PROJECTEDCRS") {
        error = "a .prj of " + k + ", not of a geographic or projected system";
        return std::nullopt;
    }
    const WktNode* geog = root->child({"GEOGCS", "BASEGEOGCRS", "BASEGEODCRS", "GEOGCRS"});
    if (geog == nullptr) {
        error = "a projected .prj without its geographic system";
        return std::nullopt;
    }
    if (!CheckDatum(*geog, error))
        return std::nullopt;
    // WKT 1: PROJECTION and PARAMETER in the root; WKT 2: METHOD and PARAMETER in CONVERSION.
    const WktNode* holder = root.get();
    std::string method;
    if (const WktNode* projection = root->child({"PROJECTION"})) {
        method = projection->name();
    } else if (const WktNode* conversion = root->child({"CONVERSION"})) {
        // Parameter() looks only at direct children, so in WKT 2 the search has to start from
        // CONVERSION.
        holder = conversion;
        if (const WktNode* m = conversion->child({"METHOD", "PROJECTION"}))
            method = m->name();
    }
    if (method.empty()) {
        error = "a projected .prj without its projection";
        return std::nullopt;
    }
    // Linear unit: WKT 1's UNIT of the root, WKT 2's LENGTHUNIT of a coordinate system.
    for (const auto& c : root->children) {
        if ((c->keyword == "UNIT" || c->keyword == "LENGTHUNIT") && !c->numbers.empty())
            out.metresPerUnit = c->numbers.front();
    }
    // Units given on the axes are read after those of the root and win over them; of several, the
    // last one stands.
    for (const auto& c : root->children) {
        if (c->keyword == "AXIS") {
            if (const WktNode* u = c->child({"LENGTHUNIT", "UNIT"}); u && !u->numbers.empty())
                out.metresPerUnit = u->numbers.front();
        }
    }
    if (!(out.metresPerUnit > 0.0)) {
        error = "a .prj whose unit is not positive";
        return std::nullopt;
    }
    // False easting and northing are in the file's unit and are turned into metres: 2000000 feet
    // at 0.3048 become 609600. Angles are passed on as read.
    const double f = out.metresPerUnit;
    const std::string m = Squeeze(method);
    ProjectionParams p;
    bool found = false;
    const double lat0 = Parameter(*holder,
                                  {"latitudeoforigin", "latitudeofnaturalorigin",
                                   "latitudeoffalseorigin", "latitudeofcenter"},
                                  0.0, found);
    const double lon0 =
        Parameter(*holder,
                  {"centralmeridian", "longitudeofnaturalorigin", "longitudeoffalseorigin",
                   "longitudeoforigin", "longitudeofcenter"},
                  0.0, found);
    const double k0 = Parameter(*holder, {"scalefactor", "scalefactoratnaturalorigin"}, 1.0, found);
    const double fe = Parameter(*holder, {"falseeasting", "eastingatfalseorigin"}, 0.0, found) * f;
    const double fn =
        Parameter(*holder, {"falsenorthing", "northingatfalseorigin"}, 0.0, found) * f;
    bool twoFound = false, oneFound = false;
    // Each parallel falls back on a value read before it, sp1 on lat0 and sp2 on sp1, so this
    // order matters. A conic that names one parallel gets two equal ones.
    const double sp1 =
        Parameter(*holder, {"standardparallel1", "latitudeof1ststandardparallel"}, lat0, oneFound);
    const double sp2 =
        Parameter(*holder, {"standardparallel2", "latitudeof2ndstandardparallel"}, sp1, twoFound);
    p.latitudeOfOrigin = lat0;
    p.centralMeridian = lon0;
    p.scale = k0;
    p.falseEasting = fe;
    p.falseNorthing = fn;
    if (m == "transversemercator") {
        p.kind = ProjectionKind::TransverseMercator;
        // The UTM zones go by their name.
        const double zone = (lon0 + 183.0) / 6.0;
        // A zone is recognised by its parameters, not by a name. Central meridian 9 gives (9 +
        // 183) / 6 = 32; meridian 10 gives 32.17, which is no zone, and the projection stays a
        // general transverse Mercator with utmZone untouched.
        if (lat0 == 0.0 && k0 == 0.9996 && fe == 500000.0 && (fn == 0.0 || fn == 10000000.0) &&
            zone == std::floor(zone) && zone >= 1 && zone <= 60) {
            p.utmZone = static_cast<int>(zone);
            p.utmSouth = fn != 0.0;
        }
    } else if (m.find("pseudomercator") != std::string::npos ||
               m.find("auxiliarysphere") != std::string::npos) {
        p.kind = ProjectionKind::WebMercator;
    } else if (m == "mercator1sp" || m == "mercator" || m == "mercatorvarianta") {
        // Matched in full, unlike the tests around it, because the names of other methods, such as
        // the oblique Mercator, contain the same word.
        p.kind = ProjectionKind::Mercator;
    } else if (m.find("lambertconformalconic") != std::string::npos ||
               m.find("lambertconicconformal") != std::string::npos) {
        p.kind = ProjectionKind::LambertConic;
        // With 1SP in the name the latitude of origin serves as both parallels, which leaves
        // twoParallels false; the scale factor is already in p.scale.
        const bool oneParallel = m.find("1sp") != std::string::npos;
        p.standardParallel1 = oneParallel ? lat0 : sp1;
        p.standardParallel2 = oneParallel ? lat0 : sp2;
        p.twoParallels = !oneParallel && p.standardParallel1 != p.standardParallel2;
        if (!p.twoParallels)
            p.latitudeOfOrigin = p.standardParallel1;
    } else {
        error = "projection " + method + " is not one this program knows";
        return std::nullopt;
    }
    std::optional<Projection> projection = Projection::Make(p, error);
    if (!projection)
        return std::nullopt;
    out.projection = *projection;
    return out;
}

std::optional<Georeference> WorldFileGeoreference(const AffineTransform& world, const PrjRead& prj,
                                                  int width, int height, std::string& error) {
    AffineTransform t = world;
    // The world file is in the .prj's unit, so offsets and pixel sizes are all scaled to metres: a
    // pixel of 2 feet becomes 0.6096. Latitude and longitude are not lengths and stay as they are.
    if (!prj.projection.isLatLon()) {
        for (int i = 0; i < 3; ++i) {
            t.a[i] *= prj.metresPerUnit;
            t.b[i] *= prj.metresPerUnit;
        }
    }
    return Georeference::Affine(t, prj.projection, width, height, error);
}

std::vector<std::string> WorldFileNames(const std::string& imagePath) {
    const size_t slash = imagePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = imagePath.rfind('.');
    std::vector<std::string> out;
    // A dot in a folder name starts no extension: v1.2/chart gives v1.2/chart.wld. A name without
    // a dot, or with nothing after it, also just gets .wld added.
    if (dot == std::string::npos || dot < nameStart || dot + 1 >= imagePath.size()) {
        out.push_back(imagePath + ".wld");
        return out;
    }
    const std::string stem = imagePath.substr(0, dot + 1);
    const std::string ext = imagePath.substr(dot + 1);
    const std::string shortName = stem + ext.front() + ext.back() + "w";
    out.push_back(shortName);
    // For a two-letter extension the short name is already the extension plus w, so it is not
    // added twice.
    if (ext.size() != 2)
        out.push_back(stem + ext + "w");
    out.push_back(stem + "wld");
    return out;
}

}  // namespace marvenna::map
