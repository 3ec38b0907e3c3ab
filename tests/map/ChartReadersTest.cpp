// The readers of other tools' calibrations through the file level (ReadChart, FindChart):
// fixtures of our own written into a temporary folder, a table per reader with the positions
// the tools of GeographicLib give (GeoConvert, ConicProj, run by hand) and the messages of
// damaged files. GeoTIFF fixtures are written with our own writer (tools/GeoTiffWriter).

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "map/ChartFiles.h"
#include "tests/support/TempDir.h"
#include "tools/GeoTiffWriter.h"

namespace marvenna::map {
namespace {

using test::TempDir;
using test::WriteWholeFile;

// The first 24 bytes of a PNG of w x h pixels: all the size reader looks at.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The escapes end at a character that is no hex digit: \x89 stops before P, so the signature
    // comes out as its eight bytes. This piece holds no zero byte and can be taken from a plain
    // literal; the two pieces below can't.
    std::string s = "\x89PNG\r\n\x1a\n";
    // The chunk length 13 in big-endian order and the name IHDR. The explicit count of 8 is needed
    // because a string made from the literal alone would end at its first zero byte and be empty.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // Width first, then height, each as four bytes with the highest byte first: 2000 is written as
    // 00 00 07 D0.
    for (uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    }
    // Bit depth 8 and colour type 2 (RGB), then three zero bytes, kept by the explicit count of 5.
    // No checksum and no pixel data follow, so the fixture serves for reading the size but can't
    // be decoded as an image.
    s += std::string("\x08\x02\0\0\0", 5);
    return s;
}

// A position a pixel should have, or the end of the message.
struct Expect {
    // Pixel coordinates count from the image's upper left corner, so (0, 0) is the corner of the
    // first pixel and (0.5, 0.5) its centre. Fractions are allowed.
    ImagePoint pixel;
    LatLon position;
};

// Checks both directions of a calibration at each listed pixel. An empty list only demands that a
// georeference exists. The ASSERTs leave this function but not the test that called it, so a
// caller must check the pointer itself before using it further.
void CheckPositions(const ChartFile& chart, const std::vector<Expect>& expects,
                    const std::string& legend, double toleranceM = 0.01) {
    // Has to come before the loop, which dereferences the georeference; the reader's message is
    // printed as the reason when there is none.
    ASSERT_TRUE(chart.georeference) << legend << ": " << chart.message;
    for (const Expect& e : expects) {
        LatLon got;
        ASSERT_TRUE(chart.georeference->toLatLon(e.pixel, got)) << legend;
        // The distance is measured over the ground in metres, so one tolerance serves geographic
        // and projected charts alike, at any latitude.
        EXPECT_LT(GeodesicDistance(got, e.position), toleranceM)
            << legend << " at " << e.pixel.x << "," << e.pixel.y << ": " << got.lat << " "
            << got.lon;
        ImagePoint back;
        // The way back starts from the expected position, not from the one just computed, so an
        // error in one direction can't cancel the same error in the other. The limit is a
        // hundredth of a pixel, which is 1 m on the sheets of 100 m a pixel.
        ASSERT_TRUE(chart.georeference->toPixel(e.position, back)) << legend;
        EXPECT_NEAR(back.x, e.pixel.x, 0.01) << legend;
        EXPECT_NEAR(back.y, e.pixel.y, 0.01) << legend;
    }
}

// The start shared by the .map fixtures, with CR LF line ends. Its image line holds an absolute
// Windows path, while the table expects the sheet.png in the temporary folder: the image has to be
// found by its file name beside the .map.
const char* const OziHeader =
    "OziExplorer Map Data File Version 2.2\r\n"
    "Test sheet\r\n"
    "C:\\Maps\\sheet.png\r\n"
    "1 ,Map Code,\r\n";

// Builds a whole .map around the parts a case wants to vary. `points` must end each of its lines
// with CR LF, because the projection setup line is appended directly behind it. `setup` holds the
// comma-separated projection parameters; left empty, the line is there but its fields are blank.
std::string Ozi(const std::string& datum, const std::string& projection, const std::string& points,
                const std::string& setup = "") {
    return std::string(OziHeader) + datum +
           ",WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\n"
           "Magnetic Variation,,,E\r\nMap Projection," +
           projection + ",PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n" + points +
           "Projection Setup," + setup + ",,,,,,,,,\r\n";
}

// LCC 2SP, parallels 45 and 50, origin 47.5 N 10 E, a 2000 x 2000 sheet of 100 m a pixel
// centred on the origin; corners from ConicProj -r -c 45 50 -l 10 (y shifted by the
// origin's -2234.169339 m).
const char* const LccPoints =
    "Point01,xy, 0, 0,in, deg, 48, 23.541447,N, 8, 38.910506,E, grid,   ,           ,"
    "           ,N\r\n"
    "Point02,xy, 2000, 0,in, deg, 48, 23.541447,N, 11, 21.089494,E, grid,   ,           ,"
    "           ,N\r\n"
    "Point03,xy, 2000, 2000,in, deg, 46, 35.526486,N, 11, 18.363271,E, grid,   ,           ,"
    "           ,N\r\n"
    "Point04,xy, 0, 2000,in, deg, 46, 35.526486,N, 8, 41.636729,E, grid,   ,           ,"
    "           ,N\r\n"
    "Point05,xy,     ,     ,in, deg,    ,        ,N,    ,        ,W, grid,   ,           ,"
    "           ,N\r\n";
// The corners repeat calibration points (48 degrees 23.541447 minutes is 48.392357), but the
// centre is given nowhere in the file and so proves the projection. Interpolating latitudes
// straight between the corners would put it at 47.49223 instead of 47.5, some 860 m off, against a
// tolerance of 1 cm.
const std::vector<Expect> LccExpect = {
    {{1000, 1000}, {47.5, 10.0}},
    {{0, 0}, {48.39235745503476, 8.64850842891352}},
    {{2000, 2000}, {46.59210809227238, 11.30605451236974}},
};

// UTM 34S in grid coordinates: 1000 x 800 pixels of 10 m from (260000, 6250000); positions
// from GeoConvert -g.
const char* const UtmGridPoints =
    "Point01,xy, 0, 0,in, deg, , ,S, , ,E, grid, 34, 260000, 6250000,S\r\n"
    "Point02,xy, 1000, 0,in, deg, , ,S, , ,E, grid, 34, 270000, 6250000,S\r\n"
    "Point03,xy, 1000, 800,in, deg, , ,S, , ,E, grid, 34, 270000, 6242000,S\r\n";
// With 10 m a pixel, (500, 400) is 265000 east, 6246000 north, and (0, 800) is 260000 east,
// 6242000 north. The second is the corner without a calibration point, so it must follow from the
// other three.
const std::vector<Expect> UtmGridExpect = {
    {{500, 400}, {-33.90021345249593, 18.45855890869118}},
    {{0, 800}, {-33.93512536221052, 18.40344015047967}},
};

// One row of the table: the .map text, the size of the image beside it and what must come out. For
// a refused file `kind` and `expects` are not looked at; those rows fill them with Linear and an
// empty list.
struct OziCase {
    const char* legend;
    std::string text;
    int width, height;  // of the image beside it
    GeoreferenceKind kind;
    std::vector<Expect> expects;
    const char* message;  // the end of the message, "" when it reads
};

// Runs accepted and refused .map files through the same loop. In the latitude/longitude row 600
// pixels span 36 minutes and 300 pixels span 18, which is 0.001 degrees a pixel, so pixel (300,
// 150) must be 49 - 0.15 = 48.85 north and 10 + 0.3 = 10.3 east. The refused rows each damage one
// thing and expect the message to say which, down to the number of the point, counted from 1.
TEST(OziMapReader, Table) {
    const OziCase cases[] = {
        {"LCC, degrees and minutes",
         Ozi("WGS 84", "Lambert Conformal Conic", LccPoints, "47.5,10,1,0,0,45,50"), 2000, 2000,
         GeoreferenceKind::AffineProjected, LccExpect, ""},
        {"UTM southern zone in grid coordinates",
         Ozi("WGS 84", "(UTM) Universal Transverse Mercator", UtmGridPoints), 1000, 800,
         GeoreferenceKind::AffineProjected, UtmGridExpect, ""},
        {"latitude/longitude, three points",
         Ozi("WGS 84", "Latitude/Longitude",
             "Point01,xy, 0, 0,in, deg, 49, 0,N, 10, 0,E, grid, , , ,N\r\n"
             "Point02,xy, 600, 0,in, deg, 49, 0,N, 10, 36,E, grid, , , ,N\r\n"
             "Point03,xy, 0, 300,in, deg, 48, 42,N, 10, 0,E, grid, , , ,N\r\n"),
         600,
         300,
         GeoreferenceKind::AffineLatLon,
         {{{300, 150}, {48.85, 10.3}}},
         ""},
        {"another datum",
         Ozi("Potsdam Rauenberg DHDN", "Latitude/Longitude", LccPoints),
         10,
         10,
         GeoreferenceKind::Linear,
         {},
         ": datum Potsdam Rauenberg DHDN is not WGS 84"},
        {"unknown projection",
         Ozi("WGS 84", "(SOM) Swiss Oblique Mercator", LccPoints),
         10,
         10,
         GeoreferenceKind::Linear,
         {},
         ": projection \"(SOM) Swiss Oblique Mercator\" is not one this program knows"},
        {"cut inside the header",
         std::string(OziHeader),
         10,
         10,
         GeoreferenceKind::Linear,
         {},
         ": the file ends inside its header"},
        {"not a .map",
         "GIF89a",
         10,
         10,
         GeoreferenceKind::Linear,
         {},
         ": not an OziExplorer map file"},
        {"damaged minutes",
         Ozi("WGS 84", "Latitude/Longitude",
             "Point01,xy, 0, 0,in, deg, 49, 0,N, 10, 0,E, grid, , , ,N\r\n"
             "Point02,xy, 600, 0,in, deg, 49, 75,N, 10, 36,E, grid, , , ,N\r\n"),
         600,
         300,
         GeoreferenceKind::Linear,
         {},
         ": point 2 has a damaged position"},
        {"a grid point's zone beyond any zone (once undefined behaviour)",
         Ozi("WGS 84", "(UTM) Universal Transverse Mercator",
             "Point01,xy, 0, 0,in, deg, , ,S, , ,E, grid, 1e20, 260000, 6250000,S\r\n"
             "Point02,xy, 1000, 0,in, deg, , ,S, , ,E, grid, 34, 270000, 6250000,S\r\n"
             "Point03,xy, 1000, 800,in, deg, , ,S, , ,E, grid, 34, 270000, 6242000,S\r\n"),
         1000,
         800,
         GeoreferenceKind::Linear,
         {},
         ": point 1 lies in another UTM zone"},
        {"points on one line",
         Ozi("WGS 84", "Latitude/Longitude",
             "Point01,xy, 0, 0,in, deg, 49, 0,N, 10, 0,E, grid, , , ,N\r\n"
             "Point02,xy, 100, 100,in, deg, 48, 59,N, 10, 1,E, grid, , , ,N\r\n"
             "Point03,xy, 200, 200,in, deg, 48, 58,N, 10, 2,E, grid, , , ,N\r\n"),
         600,
         300,
         GeoreferenceKind::Linear,
         {},
         ": the points lie on one line in the image"},
        {"one point only",
         Ozi("WGS 84", "Latitude/Longitude",
             "Point01,xy, 0, 0,in, deg, 49, 0,N, 10, 0,E, grid, , , ,N\r\n"),
         600,
         300,
         GeoreferenceKind::Linear,
         {},
         ": fewer than two calibration points"},
    };
    // A new folder for each case, so that no calibration file of an earlier case can be found
    // beside the image.
    for (const OziCase& c : cases) {
        TempDir dir;
        WriteWholeFile(dir.file("sheet.png"), PngHeader(c.width, c.height));
        WriteWholeFile(dir.file("sheet.map"), c.text);
        // Both ways in: the .map itself, and the image without calibration file.
        for (const std::string& path : {dir.file("sheet.map"), dir.file("sheet.png")}) {
            const ChartFile chart = ReadChart(path);
            // An empty message marks a row that must read.
            if (*c.message == '\0') {
                EXPECT_EQ(chart.format, "OziExplorer map") << c.legend;
                EXPECT_EQ(chart.imagePath, dir.file("sheet.png")) << c.legend;
                CheckPositions(chart, c.expects, c.legend);
                // CheckPositions may have returned early on a missing georeference without ending
                // the test, so the pointer is checked again before use.
                if (chart.georeference) {
                    EXPECT_EQ(chart.georeference->kind(), c.kind) << c.legend;
                }
            } else {
                EXPECT_FALSE(chart.georeference) << c.legend;
                // The message names the .map even when the image was opened: the user has to learn
                // which file is damaged, not which one was chosen.
                EXPECT_EQ(chart.message, dir.file("sheet.map") + c.message) << c.legend;
            }
        }
    }
}

// The false northing of 10000000 is what makes this the southern zone; without it the world file's
// northing of 7400000 would lie far north of the equator.
const char* const Utm33SouthPrj =
    "PROJCS[\"WGS 84 / UTM zone 33S\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
    "6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    "PARAMETER[\"central_meridian\",15],PARAMETER[\"scale_factor\",0.9996],"
    "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",10000000],"
    "UNIT[\"metre\",1],AUTHORITY[\"EPSG\",\"32733\"]]";

// Same projection and sheet as the LCC .map, but with other spellings of the datum (D_WGS_1984)
// and of the unit, and without AUTHORITY codes. The reader can only go by names and parameters
// here.
const char* const LccPrj =
    "PROJCS[\"Test LCC\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Lambert_Conformal_Conic_2SP\"],PARAMETER[\"standard_parallel_1\",45],"
    "PARAMETER[\"standard_parallel_2\",50],PARAMETER[\"latitude_of_origin\",47.5],"
    "PARAMETER[\"central_meridian\",10],PARAMETER[\"false_easting\",0],"
    "PARAMETER[\"false_northing\",0],UNIT[\"Meter\",1.0]]";

// One row of the world file table. Two files can be at fault here, so a refused row also says
// which of them the message has to name.
struct WorldCase {
    const char* legend;
    const char* world;  // .pgw
    const char* prj;    // nullptr: none
    int width, height;
    // Left empty where it is enough that the file is accepted, as in the rotated row.
    std::vector<Expect> expects;
    const char* message;      // "" when it reads; else the end after the named file
    const char* messageFile;  // "sheet.pgw" or "sheet.prj"
};

// The six numbers are x scale, two rotation terms, y scale and the position of the first pixel's
// centre. The reader must step back half a pixel to the corner: 10.0005 - 0.0005 = 10.0 and
// 48.9995 + 0.0005 = 49.0, after which pixel (100, 200) is 10.1 east, 48.8 north. In the row that
// maps onto a line the determinant is 1 * 1 - 1 * 1 = 0, so no pixel could be found back from a
// position.
TEST(WorldFileReader, Table) {
    const WorldCase cases[] = {
        // The centre of pixel (0, 0) at (400005, 7399995): its corner is 33S 400000 7400000,
        // which GeoConvert -g gives as -23.50711502173752 14.02054994045395.
        {"UTM 33S with .prj",
         "10\n0\n0\n-10\n400005\n7399995\n",
         Utm33SouthPrj,
         500,
         500,
         {{{0, 0}, {-23.50711502173752, 14.02054994045395}}},
         "",
         ""},
        {"geographic without .prj",
         "0.001\n0\n0\n-0.001\n10.0005\n48.9995\n",
         nullptr,
         400,
         400,
         {{{100, 200}, {48.8, 10.1}}, {{0, 0}, {49.0, 10.0}}},
         "",
         ""},
        {"LCC 2SP .prj, CR LF lines", "100\r\n0\r\n0\r\n-100\r\n-99950\r\n99950\r\n", LccPrj, 2000,
         2000, LccExpect, "", ""},
        {"rotated, six numbers with exponents",
         "9.9619469809174553e-04\n8.7155742747658166e-05\n8.7155742747658166e-05\n"
         "-9.9619469809174553e-04\n10\n49\n",
         nullptr,
         100,
         100,
         {},
         "",
         ""},
        {"five numbers",
         "1\n0\n0\n-1\n5\n",
         nullptr,
         10,
         10,
         {},
         ": a world file needs six numbers, this one has 5",
         "sheet.pgw"},
        {"not a number",
         "abc\n0\n0\n-1\n5\n6\n",
         nullptr,
         10,
         10,
         {},
         ": line 1 of the world file is no number",
         "sheet.pgw"},
        {"another datum",
         "1\n0\n0\n-1\n5\n6\n",
         "GEOGCS[\"NAD27\",DATUM[\"North_American_Datum_1927\",SPHEROID[\"Clarke 1866\","
         "6378206.4,294.9786982139006]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.01745]]",
         10,
         10,
         {},
         ": datum North_American_Datum_1927 is not WGS 84",
         "sheet.prj"},
        {"damaged .prj",
         "1\n0\n0\n-1\n5\n6\n",
         "PROJCS[\"x\",GEOGCS[",
         10,
         10,
         {},
         ": WKT ends inside a bracket",
         "sheet.prj"},
        {"a line, not an image",
         "1\n1\n1\n1\n5\n6\n",
         nullptr,
         10,
         10,
         {},
         ": a transform that maps the image onto a line",
         "sheet.pgw"},
    };
    for (const WorldCase& c : cases) {
        TempDir dir;
        WriteWholeFile(dir.file("sheet.png"), PngHeader(c.width, c.height));
        WriteWholeFile(dir.file("sheet.pgw"), c.world);
        // Without a .prj the numbers are taken as degrees of longitude and latitude, as the
        // geographic row shows.
        if (c.prj != nullptr)
            WriteWholeFile(dir.file("sheet.prj"), c.prj);
        // Opening the world file has to lead to the image beside it, and opening the image to the
        // world file; both must give the same result.
        for (const std::string& path : {dir.file("sheet.pgw"), dir.file("sheet.png")}) {
            const ChartFile chart = ReadChart(path);
            if (*c.message == '\0') {
                EXPECT_EQ(chart.format, "world file") << c.legend;
                CheckPositions(chart, c.expects, c.legend);
            } else {
                EXPECT_FALSE(chart.georeference) << c.legend;
                // The two .prj failures come with a readable world file, so the message has to
                // name sheet.prj and not the file that was opened.
                EXPECT_EQ(chart.message, dir.file(c.messageFile) + c.message) << c.legend;
            }
        }
    }
}

TEST(WorldFileReader, NamesOfAnImage) {
    // The order is part of the expectation: first and last letter of the extension with a w, then
    // the whole extension with a w, then .wld.
    EXPECT_EQ(WorldFileNames("/m/scan.jpeg"),
              (std::vector<std::string>{"/m/scan.jgw", "/m/scan.jpegw", "/m/scan.wld"}));
    EXPECT_EQ(WorldFileNames("/m/scan.tif"),
              (std::vector<std::string>{"/m/scan.tfw", "/m/scan.tifw", "/m/scan.wld"}));
    // The dot in the folder name must not be taken for the start of an extension; without an
    // extension only .wld is left.
    EXPECT_EQ(WorldFileNames("/m.d/scan"), (std::vector<std::string>{"/m.d/scan.wld"}));
}

// Wraps the given edges into a complete ground overlay. `box` is inserted as it stands, so a case
// can leave out an edge or damage a number. The blanks around the href are deliberate input: the
// reader has to strip them before it looks for the image.
std::string Kml(const std::string& box, const std::string& href = "sheet.png") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><GroundOverlay>"
           "<name>Sheet</name><Icon><href> " +
           href + " </href></Icon><LatLonBox>" + box +
           "</LatLonBox></GroundOverlay></Document></kml>\n";
}

// The corners of a turned LatLonBox on the ground, written out as KML viewers place them:
// half-extents x (scaled by cos of the centre latitude) and y turned by `rot` about the
// centre, top-left, top-right, bottom-right, bottom-left.
std::array<LatLon, 4> TurnedCorners(double n, double s, double e, double w, double rot) {
    // A degree of longitude is shorter than one of latitude by the cosine of the latitude. Turning
    // plain degrees would shear the box, so x is shrunk by this factor first and stretched back
    // after the turn.
    const double a = (e + w) / 2, b = (n + s) / 2, squish = std::cos(b * M_PI / 180);
    const double x = squish * (e - w) / 2, y = (n - s) / 2;
    const double c = std::cos(rot * M_PI / 180), sn = std::sin(rot * M_PI / 180);
    auto at = [&](double dx, double dy) {
        // A positive angle turns counterclockwise: the right edge goes north. For the box 48.4,
        // 48.3, 10.6, 10.4 turned by 30, x is 0.06646 and y 0.05, so the top-left corner gets
        // latitude 48.35 - 0.03323 + 0.04330 = 48.36007 and longitude 10.5 - 0.08255 / 0.66458 =
        // 10.37578.
        return LatLon{b + dx * sn + dy * c, a + (dx * c - dy * sn) / squish};
    };
    // The order has to match that of corners(), since the tests compare the two arrays index by
    // index.
    return {at(-x, y), at(x, y), at(x, -y), at(-x, -y)};
}

// Checks one turned overlay against independently computed corners, then a row of files to refuse.
// The image stays in the folder for the second part, so the rows with the default href can't be
// refused for want of it.
TEST(KmlReader, TurnedBoxAndRefusals) {
    TempDir dir;
    WriteWholeFile(dir.file("sheet.png"), PngHeader(400, 200));
    WriteWholeFile(dir.file("sheet.kml"),
                   Kml("<north>48.4</north><south>48.3</south><east>10.6</east>"
                       "<west>10.4</west><rotation>30</rotation>"));
    const ChartFile chart = ReadChart(dir.file("sheet.kml"));
    ASSERT_TRUE(chart.georeference) << chart.message;
    EXPECT_EQ(chart.format, "KML");
    EXPECT_EQ(chart.georeference->kind(), GeoreferenceKind::AffineLatLon);
    const std::array<LatLon, 4> want = TurnedCorners(48.4, 48.3, 10.6, 10.4, 30);
    const std::array<LatLon, 4> got = chart.georeference->corners();
    for (int i = 0; i < 4; ++i) {
        // The limit of 1e-12 degrees is about a tenth of a micrometre on the ground: both sides do
        // the same arithmetic and may differ by rounding only.
        EXPECT_NEAR(got[i].lat, want[i].lat, 1e-12) << i;
        EXPECT_NEAR(got[i].lon, want[i].lon, 1e-12) << i;
    }
    LatLon centre;
    // Turning leaves the centre where it was, so the middle pixel must still be the mean of the
    // edges. This would catch a turn about a corner.
    chart.georeference->toLatLon({200, 100}, centre);
    EXPECT_NEAR(centre.lat, 48.35, 1e-12);
    EXPECT_NEAR(centre.lon, 10.5, 1e-12);

    struct Case {
        const char* legend;
        std::string text;
        const char* message;
    } cases[] = {
        {"no overlay", "<kml><Document/></kml>", ": no GroundOverlay with a LatLonBox"},
        {"an edge missing", Kml("<north>48.4</north><south>48.3</south><east>10.6</east>"),
         ": a LatLonBox without all four of north, south, east and west"},
        {"north south of south",
         Kml("<north>48.2</north><south>48.3</south><east>10.6</east><west>10.4</west>"),
         ": a LatLonBox whose north is not north of its south"},
        {"damaged number",
         Kml("<north>4x</north><south>48.3</south><east>10.6</east><west>10.4</west>"),
         ": the LatLonBox's north is no number"},
        {"damaged XML", "<kml><GroundOverlay>", ": damaged XML: no element found at line 1"},
        {"entities", "<!DOCTYPE kml [<!ENTITY a \"aaaa\">]><kml>&a;</kml>",
         ": XML that declares entities"},
        {"image outside its folder",
         Kml("<north>48.4</north><south>48.3</south><east>10.6</east><west>10.4</west>",
             "../sheet.png"),
         ": its image \"../sheet.png\" is no file beside it"},
    };
    // Each text is written under the same name and read by naming the .kml itself. Entities are
    // refused because their expansion can make a small file grow without bound.
    for (const Case& c : cases) {
        WriteWholeFile(dir.file("bad.kml"), c.text);
        const ChartFile bad = ReadChart(dir.file("bad.kml"));
        EXPECT_FALSE(bad.georeference) << c.legend;
        EXPECT_EQ(bad.message, dir.file("bad.kml") + c.message) << c.legend;
    }
}

// A zip archive of (name, bytes) entries, written by libzip.
void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    // ZIP_TRUNCATE drops whatever an earlier archive at this path held, so only the given entries
    // end up in it.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The 0 tells libzip not to free the buffer. It doesn't copy it either and reads it only
        // in zip_close, so `entries` has to stay alive and unchanged until then; as it belongs to
        // the caller, it does.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // The flag marks the name as UTF-8. The name is stored as given, which lets the cases
        // below put climbing and absolute names into an archive. On success the archive takes over
        // the source.
        ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // The archive is written to disk here, so an error in writing shows up only now.
    ASSERT_EQ(zip_close(z), 0);
}

// An archive chooses its own entry names, so the image must be copied under a name that can't lead
// out of the given folder. Each case uses one name for both the href and the entry, so the image
// can be found in the archive and only the place of the copy is in question.
TEST(KmzReader, TheImageGoesIntoOurFolderOnly) {
    const std::string box =
        "<north>48.4</north><south>48.3</south><east>10.6</east>"
        "<west>10.4</west><rotation>-12.5</rotation>";
    struct Case {
        const char* legend;
        std::string href;  // the entry name too
    } cases[] = {
        {"image in a folder of the archive", "files/chart.png"},
        {"a name that climbs out", "../../escaped.png"},
        {"an absolute name", "/tmp/absolute-marvenna-test.png"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The bytes behind the header show that the whole entry is copied, not only the part
        // needed for the size.
        const std::string image = PngHeader(300, 200) + "rest of the image";
        WriteZip(dir.file("sheet.kmz"), {{"doc.kml", Kml(box, c.href)}, {c.href, image}});
        // Nothing here creates this folder or its parent; ReadChart has to do it when there is an
        // image to store.
        const std::string cache = dir.file("cache/charts");
        const ChartFile chart = ReadChart(dir.file("sheet.kmz"), cache);
        ASSERT_TRUE(chart.georeference) << c.legend << ": " << chart.message;
        EXPECT_EQ(chart.format, "KMZ");
        // The copy lies directly in the folder: a subfolder from the entry name, such as files,
        // must not be recreated.
        EXPECT_EQ(std::filesystem::path(chart.imagePath).parent_path(), cache) << c.legend;
        EXPECT_EQ(test::ReadWholeFile(chart.imagePath), image) << c.legend;
        EXPECT_EQ(chart.georeference->width(), 300);
        // Nothing but the one copy was written.
        int files = 0;
        // The whole temporary folder is searched, since ../../escaped.png, taken from
        // cache/charts, would land beside the archive. The two files expected are the archive and
        // the copy.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (e.is_regular_file())
                ++files;
        }
        EXPECT_EQ(files, 2) << c.legend;
        // The absolute name lies outside the temporary folder, where the count above can't see it.
        EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-marvenna-test.png"));
        const std::array<LatLon, 4> want = TurnedCorners(48.4, 48.3, 10.6, 10.4, -12.5);
        // Index 2 is the bottom-right corner; the angle is negative here, so the box turns
        // clockwise.
        EXPECT_NEAR(chart.georeference->corners()[2].lat, want[2].lat, 1e-12);
        EXPECT_NEAR(chart.georeference->corners()[2].lon, want[2].lon, 1e-12);
    }
    TempDir dir;
    WriteWholeFile(dir.file("broken.kmz"), "PK\x03\x04 not really");
    const ChartFile broken = ReadChart(dir.file("broken.kmz"), dir.file("cache"));
    EXPECT_FALSE(broken.georeference);
    // rfind with position 0 tests for a prefix. What stands inside the bracket is the reason for
    // the failure and is left open.
    EXPECT_EQ(broken.message.rfind(dir.file("broken.kmz") + ": not a zip archive (", 0), 0u)
        << broken.message;
    WriteZip(dir.file("noimage.kmz"), {{"doc.kml", Kml(box, "gone.png")}});
    EXPECT_EQ(ReadChart(dir.file("noimage.kmz"), dir.file("cache")).message,
              dir.file("noimage.kmz") + ": the image gone.png is not in the archive");
    // Neither the broken archive nor the one without its image may leave a cache folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("cache")));
}

// Makes a picture whose colours tell where a pixel belongs: red is 4x, green 4y, blue constant. A
// swapped row, column or channel then shows as a wrong value. Red and green repeat from 64 pixels
// on; the widest image here ends at 63 * 4 = 252. The keys and tie points are left to the caller.
tools::GeoTiffSpec TiffOf(int w, int h, bool tiled) {
    tools::GeoTiffSpec s;
    s.width = w;
    s.height = h;
    s.tiled = tiled;
    // The cast makes the product a size_t before it can overflow an int. Three bytes a pixel, rows
    // from the top, without padding.
    s.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &s.rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = 0x80;
        }
    }
    return s;
}

TEST(GeoTiffReader, Table) {
    struct Case {
        const char* legend;
        tools::GeoTiffSpec spec;
        std::vector<Expect> expects;
        const char* message;
    };
    tools::GeoTiffSpec geographic = TiffOf(64, 48, false);
    // A key is four numbers: its id, where its value is kept (0 means in the last number itself),
    // a count and the value. Here 1024 = 2 means geographic coordinates, 1025 = 1 that a pixel is
    // an area, and 2048 = 4326 WGS 84.
    geographic.keys = {{{1024, 0, 1, 2}}, {{1025, 0, 1, 1}}, {{2048, 0, 1, 4326}}};
    // Pixel (0, 0, 0) lies at (10, 49, 0), longitude before latitude. With the scale below, pixel
    // (32, 24) is 10.032 east and 49 - 0.024 = 48.976 north: the scale is positive although
    // latitude falls down the image.
    geographic.tiePoints = {0, 0, 0, 10, 49, 0};
    geographic.pixelScale = {0.001, 0.001, 0};
    // A copy with one key changed. The later variants are made the same way and rely on the order
    // of the keys: index 1 is the raster type, index 2 the coordinate system.
    tools::GeoTiffSpec pointRaster = geographic;
    pointRaster.keys[1] = {1025, 0, 1, 2};  // PixelIsPoint: the tie point is a pixel's centre
    tools::GeoTiffSpec utm = TiffOf(40, 40, true);
    utm.keys = {{{1024, 0, 1, 1}}, {{1025, 0, 1, 1}}, {{3072, 0, 1, 32632}}};
    utm.tiePoints = {0, 0, 0, 600000, 5360000, 0};
    utm.pixelScale = {5, 5, 0};
    tools::GeoTiffSpec utmSouth = TiffOf(30, 20, false);
    utmSouth.keys = {{{1024, 0, 1, 1}}, {{3072, 0, 1, 32733}}};
    utmSouth.tiePoints = {0, 0, 0, 400000, 7400000, 0};
    utmSouth.pixelScale = {10, 10, 0};
    tools::GeoTiffSpec lcc = TiffOf(20, 20, false);
    // 32767 means user-defined, so the projection has to be put together from the other keys.
    // Those with 34736 keep their value in `doubles` at the index in the last number: {3085,
    // 34736, 1, 3} is doubles[3] = 47.5, the latitude of the origin.
    lcc.keys = {{{1024, 0, 1, 1}},     {{2048, 0, 1, 4326}},  {{3072, 0, 1, 32767}},
                {{3074, 0, 1, 32767}}, {{3075, 0, 1, 8}},     {{3076, 0, 1, 9001}},
                {{3078, 34736, 1, 0}}, {{3079, 34736, 1, 1}}, {{3084, 34736, 1, 2}},
                {{3085, 34736, 1, 3}}, {{3086, 34736, 1, 4}}, {{3087, 34736, 1, 5}}};
    lcc.doubles = {45, 50, 10, 47.5, 0, 0};
    // The same 200 km square as in the LCC .map, now as 20 x 20 pixels of 10 km, so the corner has
    // the same position and the origin is at pixel (10, 10).
    lcc.tiePoints = {0, 0, 0, -100000, 100000, 0};
    lcc.pixelScale = {10000, 10000, 0};
    tools::GeoTiffSpec nad27 = geographic;
    nad27.keys[2] = {2048, 0, 1, 4267};
    tools::GeoTiffSpec osgb = utm;
    osgb.keys[2] = {3072, 0, 1, 27700};
    tools::GeoTiffSpec noTie = geographic;
    // The keys stay, so the file still claims to be a chart and has to be refused with a message,
    // unlike a TIFF without keys.
    noTie.tiePoints.clear();
    noTie.pixelScale.clear();
    const Case cases[] = {
        {"EPSG 4326, stripped", geographic, {{{32, 24}, {48.976, 10.032}}, {{0, 0}, {49, 10}}}, ""},
        {"EPSG 4326, pixel is point", pointRaster, {{{0.5, 0.5}, {49, 10}}}, ""},
        // GeoConvert -g "32n 600000 5360000": 48.38523298052 10.35066403128.
        {"UTM 32N, tiled", utm, {{{0, 0}, {48.38523298052, 10.35066403128}}}, ""},
        {"user-defined LCC 2SP",
         lcc,
         {{{0, 0}, {48.39235745503476, 8.64850842891352}}, {{10, 10}, {47.5, 10.0}}},
         ""},
        {"NAD27", nad27, {}, ": geographic system 4267 is not WGS 84"},
        {"British grid", osgb, {}, ": projected system EPSG 27700 is not one this program knows"},
        {"no tie point",
         noTie,
         {},
         ": a TIFF with GeoKeys but neither tie point nor transformation"},
    };
    // The calibration is inside the image file here, so there is one way in only and no second
    // file to name in the message.
    for (const Case& c : cases) {
        TempDir dir;
        std::string error;
        ASSERT_TRUE(tools::WriteGeoTiff(dir.file("chart.tif"), c.spec, error)) << error;
        const ChartFile chart = ReadChart(dir.file("chart.tif"));
        if (*c.message == '\0') {
            EXPECT_EQ(chart.format, "GeoTIFF") << c.legend;
            EXPECT_TRUE(chart.tiffImage);
            CheckPositions(chart, c.expects, c.legend);
        } else {
            EXPECT_FALSE(chart.georeference) << c.legend;
            EXPECT_EQ(chart.message, dir.file("chart.tif") + c.message) << c.legend;
        }
    }
}

// Goes below ReadChart to the decoder and the key reader, working on bytes in memory, for both
// layouts a TIFF can have.
TEST(GeoTiffReader, PixelsOfTiledAndStrippedImagesAndDamagedFiles) {
    for (bool tiled : {false, true}) {
        TempDir dir;
        // TIFF tiles have sides that are multiples of 16, so an image of 37 x 21 ends inside a
        // tile on the right and at the bottom; the padding there must not get into the picture.
        tools::GeoTiffSpec spec = TiffOf(37, 21, tiled);
        spec.keys = {{{1024, 0, 1, 2}}, {{2048, 0, 1, 4326}}};
        spec.tiePoints = {0, 0, 0, 10, 49, 0};
        spec.pixelScale = {0.001, 0.001, 0};
        std::string error;
        ASSERT_TRUE(tools::WriteGeoTiff(dir.file("c.tif"), spec, error));
        const std::string bytes = test::ReadWholeFile(dir.file("c.tif"));
        MemorySource source(bytes);
        const std::optional<TiffPixels> pixels = DecodeTiff(source, error);
        ASSERT_TRUE(pixels) << error;
        EXPECT_EQ(pixels->width, 37);
        EXPECT_EQ(pixels->height, 21);
        // The last pixel is the one a wrong stride or tile offset would hit: x = 36 gives red 144,
        // y = 20 gives green 80, blue is 0x80, and alpha is set to full since the file has none.
        EXPECT_EQ(pixels->argb[20 * 37 + 36], 0xFF000000u | (144u << 16) | (80u << 8) | 0x80u);
        MemorySource again(bytes);
        const std::optional<GeoTiffRead> read = ReadGeoTiff(again, error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->tiled, tiled);
        // Cut short: refused, never read beyond.
        const std::string cut = bytes.substr(0, bytes.size() / 3);
        MemorySource shorter(cut);
        std::string cutError;
        const std::optional<TiffPixels> damaged = DecodeTiff(shorter, cutError);
        // At least one of the two readers has to refuse the shortened file; the second is asked
        // only if the first accepted it.
        EXPECT_FALSE(damaged && ReadGeoTiff(shorter, cutError)) << tiled;
    }
    // A TIFF without GeoKeys is an image without calibration, not a damaged chart.
    TempDir dir;
    tools::GeoTiffSpec plain = TiffOf(8, 8, false);
    std::string error;
    ASSERT_TRUE(tools::WriteGeoTiff(dir.file("plain.tif"), plain, error));
    const ChartFile none = FindChart(dir.file("plain.tif"));
    EXPECT_FALSE(none.georeference);
    // The empty message is how FindChart tells "no calibration here" from "a calibration that
    // can't be used".
    EXPECT_EQ(none.message, "");
}

// Covers what a name can stand for besides a readable file: a pipe, a folder, nothing at all. It
// also pins down the difference between FindChart, which stays silent when an image has no
// calibration, and ReadChart, which reports it.
TEST(ChartFiles, FilesThatAreNoRegularFileAreRefusedAndNamed) {
    TempDir dir;
    WriteWholeFile(dir.file("sheet.png"), PngHeader(10, 10));
    // Opening a pipe for reading normally waits until someone writes to it, so a reader that
    // opened it without looking at its type would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(dir.file("sheet.map").c_str(), 0600), 0);
    const ChartFile fifo = FindChart(dir.file("sheet.png"));
    EXPECT_FALSE(fifo.georeference);
    // Only the file's name at the start is fixed; the wording of the reason is left open. The name
    // is that of the pipe, though the image was asked for.
    EXPECT_EQ(fifo.message.rfind(dir.file("sheet.map") + ": ", 0), 0u) << fifo.message;
    std::filesystem::create_directory(dir.file("folder.kml"));
    const ChartFile folder = ReadChart(dir.file("folder.kml"));
    EXPECT_FALSE(folder.georeference);
    EXPECT_EQ(folder.message.rfind(dir.file("folder.kml") + ": ", 0), 0u) << folder.message;
    // No calibration at all.
    WriteWholeFile(dir.file("bare.png"), PngHeader(10, 10));
    EXPECT_FALSE(FindChart(dir.file("bare.png")).georeference);
    EXPECT_EQ(FindChart(dir.file("bare.png")).message, "");
    EXPECT_EQ(
        ReadChart(dir.file("bare.png")).message,
        dir.file("bare.png") + ": no calibration found beside it (.map, world file, GeoKeys)");
    // The reason is the system's own text for a missing file, so it must be passed on unchanged.
    EXPECT_EQ(ReadChart(dir.file("missing.map")).message,
              dir.file("missing.map") + ": No such file or directory");
}

}  // namespace
}  // namespace marvenna::map
