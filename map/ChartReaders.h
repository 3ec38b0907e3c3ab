#pragma once
// Readers of the calibrations other tools write beside a map image, each a function of the
// file's bytes that gives a georeference (Georeference.h) or the reason it cannot:
//   .map        OziExplorer map data: calibration points in degrees and minutes or in grid
//               coordinates, its projection line (Latitude/Longitude, Transverse Mercator,
//               UTM, Lambert Conformal Conic, Mercator, Web Mercator), datum WGS 84;
//   world file  six numbers (.jgw .jpgw .pgw .gfw .bpw .bmpw .tfw .wld), with the WKT of a
//               .prj beside it (geographic WGS 84, UTM, Transverse Mercator, LCC, Mercator)
//               or, without one, in geographic WGS 84;
//   KML         a GroundOverlay's LatLonBox, its rotation applied; KMZ the same in a zip
//               archive with the image, which is copied into a folder of ours;
//   GeoTIFF     the GeoKeys of EPSG 4326, UTM 326xx/327xx, user-defined TM/LCC/Mercator.
// The file level (ChartFiles.h) opens the files and names them in its messages. No Qt; no
// reader throws, and every reader takes damaged bytes as a refusal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/Georeference.h"

namespace marvenna::map {

// Files larger than this are no calibration text [bytes] (.map, world file, .prj, KML).
inline constexpr size_t CalibrationTextLimit = 4u << 20;

// ---- OziExplorer .map ----
struct OziMap {
    std::string imageName;  // the file name of its image line, without its folders
    int width = 0;          // from "IWH", 0 when the file gives none
    int height = 0;
    Projection projection;
    std::vector<TiePoint> points;  // the calibration points (or the corners of MMPXY/MMPLL)
};
// The .map of `bytes`; nullopt with `error` for a file that is none, a datum other than
// WGS 84 ("datum NAME is not WGS 84"), a projection it does not know, damaged points.
std::optional<OziMap> ParseOziMap(std::string_view bytes, std::string& error);
// Its georeference on an image of width x height (the file's own size when it gives one),
// fitted to its points (residuals are not kept).
std::optional<Georeference> GeoreferenceOf(const OziMap& map, int width, int height,
                                           std::string& error);

// The text of a .map for the image `imageName` (a file name beside it) of width x height
// with `points` (at most 30; positions in degrees and minutes, UTM points also in grid
// coordinates) in `projection`, and the corners of `georeference` as MMPXY/MMPLL. CR LF
// lines, the "C" number format. "" when a point cannot be written (more than 30, not
// finite).
std::string OziMapText(std::string_view title, std::string_view imageName,
                       const Projection& projection, const std::vector<TiePoint>& points,
                       const Georeference& georeference);

// ---- world files and .prj ----
// The six numbers A D B E C F of a world file (x = A col + B row + C, y = D col + E row + F
// at the centre of the pixel (col, row)), as the transform of pixel corners: C and F moved
// by half a pixel.
std::optional<AffineTransform> ParseWorldFile(std::string_view bytes, std::string& error);
// The projection of the WKT of a .prj (WKT 1 or 2), with the factor of its linear unit to
// metres.
struct PrjRead {
    Projection projection;
    double metresPerUnit = 1.0;
};
std::optional<PrjRead> ParsePrj(std::string_view bytes, std::string& error);
// World file and projection together, for an image of width x height.
std::optional<Georeference> WorldFileGeoreference(const AffineTransform& world, const PrjRead& prj,
                                                  int width, int height, std::string& error);
// The world file names of an image: its extension's first and last letters and "w", its
// extension and "w", and ".wld" (scan.jpeg: scan.jgw, scan.jpegw, scan.wld; scan.tif:
// scan.tfw, scan.tifw, scan.wld), in that order.
std::vector<std::string> WorldFileNames(const std::string& imagePath);

// ---- KML and KMZ ----
struct KmlOverlay {
    std::string href;                                         // the Icon's href as written
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;  // [deg]
    double rotation = 0.0;  // [deg] counter-clockwise about the box's centre
};
// The first GroundOverlay with a LatLonBox.
std::optional<KmlOverlay> ParseKml(std::string_view bytes, std::string& error);
// The box turned by its rotation on the ground (the longitude scaled by the cosine of the
// centre's latitude while turning), which is affine in latitude and longitude.
std::optional<Georeference> GeoreferenceOf(const KmlOverlay& overlay, int width, int height,
                                           std::string& error);
// A KMZ archive: its KML (doc.kml, else the first .kml at its top) and the bytes of the
// image its overlay names, at most `imageLimit` bytes. The image's name in the archive is
// only looked up, never used as a path.
struct KmzRead {
    KmlOverlay overlay;
    std::string imageBytes;
    std::string imageExtension;  // of the entry, letters and digits only, lower case ("jpg")
};
inline constexpr size_t KmzImageLimit = 256u << 20;
std::optional<KmzRead> ReadKmz(std::string_view bytes, std::string& error,
                               size_t imageLimit = KmzImageLimit);

// ---- GeoTIFF ----
// Random access to a file's bytes (TIFF is read where its offsets point).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads up to `count` bytes at `offset`; the count read, fewer only at the end, -1 on
    // an error.
    virtual int64_t read(uint64_t offset, void* buffer, size_t count) = 0;
};
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    int64_t read(uint64_t offset, void* buffer, size_t count) override;

  private:
    std::string_view bytes_;
};
struct GeoTiffRead {
    Georeference georeference;
    bool tiled = false;
};
std::optional<GeoTiffRead> ReadGeoTiff(ByteSource& source, std::string& error);
// The pixels of a TIFF, tiled or stripped, as 0xAARRGGBB rows from the top (for drawing a
// GeoTIFF chart, which the image decoders of the screens do not read); nullopt with `error`
// for a damaged one or one of more than `pixelLimit` pixels.
struct TiffPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};
std::optional<TiffPixels> DecodeTiff(ByteSource& source, std::string& error,
                                     uint64_t pixelLimit = uint64_t{1} << 28);

// ---- image sizes ----
// Width and height of a JPEG, PNG, GIF, BMP or TIFF from its first bytes; nullopt for
// another or a damaged one.
struct ImageSize {
    int width = 0;
    int height = 0;
};
std::optional<ImageSize> ImageSizeOf(ByteSource& source);

// ---- helpers shared by the readers ----
// A number of the whole `text` (spaces around it allowed), in the "C" form whatever the
// locale; nullopt for anything else or a value that is not finite.
std::optional<double> ReadNumber(std::string_view text);

}  // namespace marvenna::map
