// Writes the demo chart data/demo/erlenried.jpeg in the calibrations of other tools, each
// with an image of its own at half the size (so that a user can open each in the program,
// where a ".cal" beside the image would win), into data/demo/charts/:
//   erlenried-lcc.jpeg  + .map        OziExplorer map, Lambert Conformal Conic, five points
//                                     in degrees and minutes, fitted by least squares
//   erlenried-utm.jpeg  + .jgw + .prj world file in UTM zone 32N, the same fit
//   erlenried.kmz                     KMZ GroundOverlay with the image inside
//   erlenried-geo.tif                 GeoTIFF, EPSG 4326, JPEG-compressed strips
// The chart is drawn linear in latitude and longitude (its .cal), so the KMZ and the GeoTIFF
// are exact and the projected fits are within a few metres; every file is deterministic.
// Usage: make-demo-charts [DEMO_FOLDER [OUTPUT_FOLDER]]   (default: data/demo and
// DEMO_FOLDER/charts)

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zip.h>

#include "map/ChartFiles.h"
#include "map/ChartReaders.h"
#include "platform/io/ReplaceFile.h"
#include "tools/GeoTiffWriter.h"

using namespace marvenna;
using namespace marvenna::map;

namespace {

constexpr int Width = 550;  // [px] half the chart's
constexpr int Height = 295;
constexpr int JpegQuality = 75;
// The calibration points [image px of the half-size image].
const ImagePoint PointPixels[] = {{50, 40}, {500, 40}, {500, 255}, {50, 255}, {275, 150}};
// The KMZ entries' time: 2027-01-01 00:00 UTC, so that a rerun writes the same bytes.
constexpr time_t EntryTime = 1798761600;

bool Write(const std::string& path, std::string_view bytes) {
    const int e = ReplaceFileAtomically(path, bytes);
    if (e != 0)
        std::fprintf(stderr, "make-demo-charts: cannot write %s: %s\n", path.c_str(),
                     std::strerror(e));
    return e == 0;
}

std::string Jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", JpegQuality);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::vector<TiePoint> Points(const Georeference& truth) {
    std::vector<TiePoint> out;
    for (const ImagePoint& p : PointPixels) {
        TiePoint t;
        t.pixel = p;
        truth.toLatLon(p, t.position);
        // Positions to the 1/10^6 minute a .map holds.
        t.position.lat = std::round(t.position.lat * 6e7) / 6e7;
        t.position.lon = std::round(t.position.lon * 6e7) / 6e7;
        out.push_back(t);
    }
    return out;
}

std::optional<Georeference> Fit(const std::vector<TiePoint>& points, const Projection& p,
                                const char* what) {
    const AffineFit fit = FitAffine(points, p, Width, Height);
    if (!fit.georeference) {
        std::fprintf(stderr, "make-demo-charts: %s: %s\n", what, fit.error.c_str());
        return std::nullopt;
    }
    for (size_t i = 0; i < fit.residuals.size(); ++i)
        std::printf("%s point %zu: residual %.2f m\n", what, i + 1, fit.residuals[i]);
    return fit.georeference;
}

const char* const Utm32Prj =
    "PROJCS[\"WGS 84 / UTM zone 32N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
    "6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\",0.0174532925199433,"
    "AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"4326\"]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    "PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],"
    "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1,"
    "AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],"
    "AUTHORITY[\"EPSG\",\"32632\"]]\n";

std::string WorldFileText(const AffineTransform& t) {
    // The centre of pixel (0, 0), half a pixel from the corner.
    char text[512];
    std::snprintf(text, sizeof text, "%.10f\n%.10f\n%.10f\n%.10f\n%.4f\n%.4f\n", t.a[1], t.b[1],
                  t.a[2], t.b[2], t.a[0] + 0.5 * t.a[1] + 0.5 * t.a[2],
                  t.b[0] + 0.5 * t.b[1] + 0.5 * t.b[2]);
    return text;
}

std::string KmlText(const LatLonBox& b) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                  "<GroundOverlay>\n"
                  "  <name>Erlenried</name>\n"
                  "  <Icon><href>files/erlenried.jpg</href></Icon>\n"
                  "  <LatLonBox>\n"
                  "    <north>%.6f</north>\n    <south>%.6f</south>\n"
                  "    <east>%.6f</east>\n    <west>%.6f</west>\n"
                  "    <rotation>0</rotation>\n"
                  "  </LatLonBox>\n"
                  "</GroundOverlay>\n"
                  "</kml>\n",
                  b.north, b.south, b.east, b.west);
    return text;
}

bool WriteKmz(const std::string& path, const std::string& kml, const std::string& jpeg) {
    const std::string temporary = path + ".new";
    std::remove(temporary.c_str());
    int error = 0;
    zip_t* z = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr)
        return false;
    const std::pair<const char*, const std::string*> entries[] = {{"doc.kml", &kml},
                                                                  {"files/erlenried.jpg", &jpeg}};
    for (const auto& [name, bytes] : entries) {
        zip_source_t* s = zip_source_buffer(z, bytes->data(), bytes->size(), 0);
        const zip_int64_t index = zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8);
        if (index < 0 ||
            zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), EntryTime, 0) != 0) {
            zip_discard(z);
            return false;
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return RenameReplacement(temporary, path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string demo = argc > 1 ? argv[1] : "data/demo";
    const std::string out = argc > 2 ? argv[2] : demo + "/charts";
    // The chart's own calibration, for the image at half the size.
    const ChartFile source = OpenChart(demo + "/erlenried.jpeg");
    if (!source.georeference) {
        std::fprintf(stderr, "make-demo-charts: %s\n", source.message.c_str());
        return 1;
    }
    SlotGeometry half = source.georeference->linear();
    half.width = Width;
    half.height = Height;
    UpdateScale(half);
    const Georeference truth = Georeference::Linear(half);
    QImage image(QString::fromStdString(demo + "/erlenried.jpeg"));
    if (image.isNull()) {
        std::fprintf(stderr, "make-demo-charts: cannot read %s/erlenried.jpeg\n", demo.c_str());
        return 1;
    }
    const QImage small =
        image.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB888);
    const std::string jpeg = Jpeg(small);
    const std::vector<TiePoint> points = Points(truth);

    // OziExplorer .map, Lambert Conformal Conic with two parallels through the region.
    ProjectionParams lccParams;
    lccParams.kind = ProjectionKind::LambertConic;
    lccParams.twoParallels = true;
    lccParams.standardParallel1 = 48.0;
    lccParams.standardParallel2 = 48.6;
    lccParams.latitudeOfOrigin = 48.3;
    lccParams.centralMeridian = 10.5;
    std::string error;
    const std::optional<Projection> lcc = Projection::Make(lccParams, error);
    const std::optional<Georeference> lccFit = Fit(points, *lcc, "erlenried-lcc.map");
    if (!lccFit)
        return 1;
    const std::string map =
        OziMapText("Erlenried (Lambert)", "erlenried-lcc.jpeg", *lcc, points, *lccFit);
    // World file and .prj in UTM zone 32N.
    const std::optional<Projection> utm = Projection::Utm(32, false);
    const std::optional<Georeference> utmFit = Fit(points, *utm, "erlenried-utm.jgw");
    if (!utmFit)
        return 1;
    // KMZ: the box of the chart; GeoTIFF: its scale and tie point.
    const LatLonBox box = truth.box();
    tools::GeoTiffSpec tiff;
    tiff.width = Width;
    tiff.height = Height;
    tiff.jpeg = true;
    tiff.rgb.resize(size_t{Width} * Height * 3);
    for (int y = 0; y < Height; ++y) {
        std::memcpy(&tiff.rgb[size_t(y) * Width * 3], small.constScanLine(y), size_t{Width} * 3);
    }
    tiff.keys = {{{1024, 0, 1, 2}}, {{1025, 0, 1, 1}}, {{2048, 0, 1, 4326}}, {{2054, 0, 1, 9102}}};
    tiff.tiePoints = {0, 0, 0, box.west, box.north, 0};
    tiff.pixelScale = {(box.east - box.west) / Width, (box.north - box.south) / Height, 0};

    const bool ok = Write(out + "/erlenried-lcc.jpeg", jpeg) &&
                    Write(out + "/erlenried-lcc.map", map) &&
                    Write(out + "/erlenried-utm.jpeg", jpeg) &&
                    Write(out + "/erlenried-utm.jgw", WorldFileText(utmFit->transform())) &&
                    Write(out + "/erlenried-utm.prj", Utm32Prj) &&
                    WriteKmz(out + "/erlenried.kmz", KmlText(box), jpeg) &&
                    tools::WriteGeoTiff(out + "/erlenried-geo.tif", tiff, error);
    if (!ok) {
        std::fprintf(stderr, "make-demo-charts: writing into %s failed %s\n", out.c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}
