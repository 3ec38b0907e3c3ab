/*
 * Reads and writes the edges of a map image as calibration text, names the files that keep them,
 * and computes edges from two reference points. The slot holds colatitude C (90 minus latitude)
 * and west-positive longitude W, while the written text has north and east positive, so
 * CalibrationText converts both. Reading goes through the shared navState: ParseSentence stores a
 * value there and ReadCalibration copies it into the slot. The user's folder, the canonical image
 * path and the name built from both are made by separate functions that a caller chains.
 */
#include "map/CalibrationFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CLocaleScope.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "core/Sha256.h"

namespace marvenna::map {

namespace {

// C of a latitude edge, W of a longitude edge, as the parser stored them: within the limits
// of the file's degrees, so that the projection has numbers to work with.
bool IsColatitude(double c) {
    // C from 0 at the north pole to 180 at the south pole passes; 181 gives |90 - 181| = 91 and
    // fails.
    return std::isfinite(c) && std::fabs(90.0 - c) <= CalibrationLatitudeLimit;
}
bool IsWest(double w) {
    return std::isfinite(w) && std::fabs(w) <= CalibrationLongitudeLimit;
}

// field must be the slot's member for the edge e, as the value goes through field while the
// neighbour's name and the read flag go by e.
void TakeEdge(CalibrationRead& read, SlotGeometry& slot, Edge e, double& field, double value,
              const WideText& neighbour) {
    const bool latitude = e == Edge::Top || e == Edge::Bottom;
    if (latitude ? !IsColatitude(value) : !IsWest(value)) {
        // The later line of a kind counts, and this one gives no edge.
        read.edge[static_cast<int>(e)] = false;
        return;
    }
    field = value;
    slot.edge(e).neighbourName = neighbour;
    read.edge[static_cast<int>(e)] = true;
}

// One "$GPxx,<value>*\r\n" line; false when the value is no finite number or the line
// would not fit the reader's room.
bool AppendValueLine(std::string& out, const char* name, double value) {
    if (!std::isfinite(value))
        return false;
    char line[CalibrationLineRoom];
    // snprintf returns the length the whole line needs, so a result of the buffer's size or more
    // means it was cut. A finite 1e300 needs over 300 characters and is refused here.
    const int n = std::snprintf(line, sizeof line, "$%s,%.5lf*\r\n", name, value);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line)
        return false;
    out.append(line, static_cast<size_t>(n));
    return true;
}

}  // namespace

CalibrationRead ReadCalibration(LineFile& file, SlotGeometry& slot) {
    CalibrationRead read;
    char line[CalibrationLineRoom];
    while (ReadLine(file, line, sizeof line)) {
        // The values have to be taken from navState before the next line is parsed, since a later
        // sentence of the same kind overwrites them.
        switch (ParseSentence(line)) {
            case SentenceCode::MapName:
                slot.name = navState.calMapName;
                read.name = true;
                break;
            case SentenceCode::MapTop:
                TakeEdge(read, slot, Edge::Top, slot.top, navState.mapTop,
                         navState.mapTopNeighbour);
                break;
            case SentenceCode::MapBottom:
                TakeEdge(read, slot, Edge::Bottom, slot.bottom, navState.mapBottom,
                         navState.mapBottomNeighbour);
                break;
            case SentenceCode::MapLeft:
                TakeEdge(read, slot, Edge::Left, slot.left, navState.mapLeft,
                         navState.mapLeftNeighbour);
                break;
            case SentenceCode::MapRight:
                TakeEdge(read, slot, Edge::Right, slot.right, navState.mapRight,
                         navState.mapRightNeighbour);
                break;
            default:
                break;
        }
    }
    // Runs even when edges are missing; the scale then comes partly from edges the slot already
    // had.
    UpdateScale(slot);
    const bool all = read.edge[0] && read.edge[1] && read.edge[2] && read.edge[3];
    read.flat = all && (slot.left == slot.right || slot.top == slot.bottom);
    return read;
}

std::string CalibrationFileName(const std::string& imagePath) {
    const size_t slash = imagePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = imagePath.rfind('.');
    // A dot before the file name belongs to a folder: in "maps.v2/city" the dot is at 4 and the
    // name starts at 8, so the result is "maps.v2/city.cal".
    if (dot == std::string::npos || dot < nameStart)
        return imagePath + ".cal";
    return imagePath.substr(0, dot + 1) + "cal";
}

std::string UserCalibrationFolder(const char* xdgDataHome, const char* home) {
    // Keeps the joined path free of double slashes: "/data/" becomes "/data", and "/" becomes "",
    // which still gives an absolute path once the rest is added.
    auto withoutSlashes = [](std::string path) {
        while (!path.empty() && path.back() == '/') path.pop_back();
        return path;
    };
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        return withoutSlashes(xdgDataHome) + "/marvenna/calibrations";
    if (home != nullptr && home[0] == '/')
        return withoutSlashes(home) + "/.local/share/marvenna/calibrations";
    return {};
}

std::string CanonicalImagePath(const std::string& imagePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(fs::path(imagePath), error);
    if (error)
        path = fs::path(imagePath);
    // weakly_canonical resolves the leading part that exists and keeps the rest, so an image that
    // is gone still gets a name. If it fails, the path is tidied as text alone.
    const fs::path resolved = fs::weakly_canonical(path, error);
    return (error ? path.lexically_normal() : resolved).string();
}

std::string UserCalibrationFileName(const std::string& folder, const std::string& canonicalPath) {
    const size_t slash = canonicalPath.rfind('/');
    std::string part = slash == std::string::npos ? canonicalPath : canonicalPath.substr(slash + 1);
    if (part.size() > UserCalibrationNamePart) {
        // part[cut] exists because part is longer than cut. A two-byte character in bytes 63 and
        // 64 moves the cut from 64 to 63, dropping it whole.
        size_t cut = UserCalibrationNamePart;
        // Not inside a UTF-8 sequence: back to the byte that starts it.
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
        part.resize(cut);
    }
    for (char& c : part) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    }
    if (!part.empty() && part[0] == '.')
        part[0] = '_';
    // The digest is of the unaltered path, so names made alike by the cut or the "_" still differ.
    // The file name has at most 64 + 1 + 64 + 4 = 133 bytes.
    return folder + "/" + part + "-" + Sha256Hex(canonicalPath) + ".cal";
}

std::string CalibrationText(std::string_view name, const SlotGeometry& slot) {
    // Must live until the last value is formatted: a locale with a decimal comma would write a
    // comma that ends the field.
    const CLocaleScope cLocale;
    std::string out = "$GPMAP,";
    for (char c : name.substr(0, CalibrationNameRoom)) {
        out += (c == ',' || c == '*' || c == '\r' || c == '\n' || c == '\0') ? '_' : c;
    }
    out += "*\r\n";
    // W 13.5 is written as -13.50000 and C 37.5 as latitude 52.50000. One value that fails drops
    // the whole text, so no partial calibration comes out.
    if (!AppendValueLine(out, "GPML", -slot.left) || !AppendValueLine(out, "GPMR", -slot.right) ||
        !AppendValueLine(out, "GPMT", 90.0 - slot.top) ||
        !AppendValueLine(out, "GPMB", 90.0 - slot.bottom)) {
        return {};
    }
    return out;
}

bool PixelUnderCentre(const SlotGeometry& slot, int& column, int& row) {
    const PixelBox& src = slot.srcRect;
    const PixelBox& dst = slot.dstRect;
    if (dst.width == 0 || dst.height == 0)
        return false;
    // Widened to 64 bits before multiplying, and multiplied before dividing to keep the fraction.
    // With dst.x 20, dst.width 200, src.x 0 and src.width 1000, the centre 120 gives 100 * 1000 /
    // 200 = column 500.
    const int64_t c = src.x + int64_t{AreaCentre - dst.x} * src.width / dst.width;
    const int64_t r = src.y + int64_t{AreaCentre - dst.y} * src.height / dst.height;
    // Clamped while still 64 bits wide, so the narrowing to int keeps the value.
    column = static_cast<int>(std::clamp<int64_t>(c, -PixelLimit, PixelLimit));
    row = static_cast<int>(std::clamp<int64_t>(r, -PixelLimit, PixelLimit));
    return true;
}

// Strict comparisons keep both divisors in CalibrateFromPoints above zero and both scales
// positive.
bool InCalibrationOrder(const ReferencePoint& tl, const ReferencePoint& br) {
    return br.colat > tl.colat && tl.west > br.west && br.row > tl.row && br.column > tl.column;
}

// Needs the slot's width and height set and the points in order. With W 10 at column 100 and W 9
// at column 300, a pixel is 0.005 degrees; left is 10 + 0.5 = 10.5 and, for a width of 1000, right
// is 10.5 - 5 = 5.5.
void CalibrateFromPoints(SlotGeometry& s, const ReferencePoint& tl, const ReferencePoint& br) {
    s.degPerPixelX = (tl.west - br.west) / (br.column - tl.column);
    s.degPerPixelY = (br.colat - tl.colat) / (br.row - tl.row);
    s.top = tl.colat - tl.row * s.degPerPixelY;
    s.bottom = s.top + s.height * s.degPerPixelY;
    s.left = tl.west + tl.column * s.degPerPixelX;
    s.right = s.left - s.width * s.degPerPixelX;
}

}  // namespace marvenna::map
