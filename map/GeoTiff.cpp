// GeoTIFF through libtiff: the model tags (pixel scale, tie points, transformation) and the
// GeoKey directory, read from a ByteSource; libtiff's messages are caught, never printed.

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <tiffio.h>

#include "map/ChartReaders.h"

namespace marvenna::map {

namespace {

// The GeoTIFF tags.
constexpr ttag_t ModelPixelScaleTag = 33550;
constexpr ttag_t ModelTiepointTag = 33922;
constexpr ttag_t ModelTransformationTag = 34264;
constexpr ttag_t GeoKeyDirectoryTag = 34735;
constexpr ttag_t GeoDoubleParamsTag = 34736;
constexpr ttag_t GeoAsciiParamsTag = 34737;

// The GeoKeys read.
enum GeoKey : uint16_t {
    GTModelType = 1024,
    GTRasterType = 1025,
    GeographicType = 2048,
    GeogGeodeticDatum = 2050,
    GeogAngularUnits = 2054,
    ProjectedCSType = 3072,
    ProjectionKey = 3074,
    ProjCoordTrans = 3075,
    ProjLinearUnits = 3076,
    ProjStdParallel1 = 3078,
    ProjStdParallel2 = 3079,
    ProjNatOriginLong = 3080,
    ProjNatOriginLat = 3081,
    ProjFalseEasting = 3082,
    ProjFalseNorthing = 3083,
    ProjFalseOriginLong = 3084,
    ProjFalseOriginLat = 3085,
    ProjFalseOriginEasting = 3086,
    ProjFalseOriginNorthing = 3087,
    ProjCenterLong = 3088,
    ProjScaleAtNatOrigin = 3092,
};

// A code that stands for no EPSG entry: the definition is then spelled out in other keys.
// IsWgs84Geographic and ProjectionOf treat a missing key, read as 0, the same way.
constexpr int UserDefined = 32767;
constexpr int ModelProjected = 1;
constexpr int ModelGeographic = 2;
constexpr int RasterPixelIsPoint = 2;
constexpr int CtTransverseMercator = 1;
constexpr int CtMercator = 7;
constexpr int CtLambert2Sp = 8;
constexpr int CtLambert1Sp = 9;

// Larger images than this are no map [px a side].
constexpr uint32_t MaxSide = 1u << 20;

// The two ones near the end of the numeric entries let a field be changed and make TIFFGetField
// hand back a count before the pointer. With TIFF_VARIABLE2 that count is 32 bits wide, so the
// callers must pass a uint32_t. The ASCII entry passes no count.
const TIFFFieldInfo GeoFields[] = {
    {ModelPixelScaleTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelPixelScaleTag")},
    {ModelTiepointTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelTiepointTag")},
    {ModelTransformationTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ModelTransformationTag")},
    {GeoKeyDirectoryTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_SHORT, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("GeoKeyDirectoryTag")},
    {GeoDoubleParamsTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("GeoDoubleParamsTag")},
    {GeoAsciiParamsTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("GeoAsciiParamsTag")},
};

// libtiff keeps one tag extender for the whole process, so the one that was installed before is
// remembered here and called in turn.
TIFFExtendProc previousExtender = nullptr;

// libtiff calls this while it sets up a directory, for every TIFF opened in the process and not
// just for those opened here.
void ExtendWithGeoTags(TIFF* tif) {
    TIFFMergeFieldInfo(tif, GeoFields, sizeof GeoFields / sizeof GeoFields[0]);
    if (previousExtender != nullptr)
        previousExtender(tif);
}

// Has to run before a file is opened, or libtiff does not have these field definitions when it
// reads the tags. Once only: a second registration would get ExtendWithGeoTags back as the
// previous extender, which would then call itself without end.
void RegisterGeoTags() {
    static std::once_flag once;
    std::call_once(once, [] { previousExtender = TIFFSetTagExtender(ExtendWithGeoTags); });
}

// Serves both as the handle of the I/O callbacks and as the user data of the message handlers.
// libtiff holds its bare address, so it must outlive the TIFF handle.
struct Client {
    ByteSource* source;
    uint64_t position = 0;
    std::string firstError;
};

// Moves the position only by what was really read, so a short read at the end leaves it exact; an
// error (-1) is passed on with the position unchanged. A negative size is refused first because
// the cast to size_t would turn it into a huge count.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
    auto* c = static_cast<Client*>(h);
    if (size < 0)
        return -1;
    const int64_t n = c->source->read(c->position, buffer, static_cast<size_t>(size));
    if (n > 0)
        c->position += static_cast<uint64_t>(n);
    return static_cast<tmsize_t>(n);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}
// The offset is unsigned, so a backward seek arrives wrapped and the sum wraps back: position 100
// with an offset of -8 gives 92. A position past the end is accepted here; MemorySource then reads
// 0 bytes from it.
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* c = static_cast<Client*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = c->position;
    else if (whence == SEEK_END)
        base = c->source->size();
    c->position = base + offset;
    return c->position;
}
// The ByteSource belongs to the caller, so closing the TIFF leaves it open and usable.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return static_cast<Client*>(h)->source->size();
}
// Zero tells libtiff that the file cannot be mapped, which sends all its reading through ReadProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps the first error alone, cut to 255 characters, for the reader to put in its own message.
// Returning non-zero marks the message as handled, so libtiff does not pass it to its global
// handler, which would print it.
int Message(TIFF*, void* data, const char*, const char* format, va_list args) {
    auto* c = static_cast<Client*>(data);
    if (c->firstError.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        c->firstError = text;
    }
    return 1;
}
// Drops warnings, with the same non-zero result to keep them from the global handler.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The GeoKeys by id, split by where their value was stored. A key stored in the other form than
// the one asked for counts as missing and gives the fallback.
struct Keys {
    std::map<uint16_t, int> shorts;
    std::map<uint16_t, double> doubles;

    int number(uint16_t key, int fallback = 0) const {
        auto it = shorts.find(key);
        return it == shorts.end() ? fallback : it->second;
    }
    bool has(uint16_t key) const { return doubles.count(key) != 0; }
    double real(uint16_t key, double fallback) const {
        auto it = doubles.find(key);
        return it == doubles.end() ? fallback : it->second;
    }
};

// Copies the keys out of libtiff's arrays, which belong to the open handle. The directory is a
// header of four shorts, the last being the number of entries, followed by four shorts an entry: 3
// entries need 4 + 4 * 3 = 16 shorts. A key that occurs twice keeps its last value.
bool ReadKeys(TIFF* tif, Keys& keys, std::string& error) {
    uint32_t count = 0;
    uint16_t* dir = nullptr;
    if (TIFFGetField(tif, GeoKeyDirectoryTag, &count, &dir) != 1 || dir == nullptr || count < 4) {
        error = "a TIFF without GeoKeys";
        return false;
    }
    uint32_t doubleCount = 0;
    double* doubles = nullptr;
    // Missing double parameters are no error in themselves; the file is refused below only if a
    // key points into them.
    if (TIFFGetField(tif, GeoDoubleParamsTag, &doubleCount, &doubles) != 1)
        doubleCount = 0;
    const uint32_t n = dir[3];
    if (dir[0] != 1 || count < 4 + 4 * uint64_t{n}) {
        error = "a damaged GeoKey directory";
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t* e = dir + 4 + 4 * i;
        const uint16_t id = e[0], location = e[1], valueCount = e[2], value = e[3];
        // Location 0 means that the entry holds the value itself. Otherwise the location is the
        // tag that holds it and the last short is an index there. Keys kept in other tags, such as
        // text, are passed over.
        if (location == 0) {
            keys.shorts[id] = value;
        } else if (location == GeoDoubleParamsTag && valueCount >= 1) {
            // An index of 2 needs at least 3 doubles. The sum is made in 32 bits, so an index of
            // 65535 does not wrap to 0.
            if (doubles == nullptr || uint32_t{value} + 1 > doubleCount) {
                error = "a GeoKey beyond its parameters";
                return false;
            }
            keys.doubles[id] = doubles[value];
        }
    }
    return true;
}

// Accepts the EPSG code of WGS 84, or a user-defined or missing system whose datum key names the
// WGS 84 datum. With both keys missing the answer is no, so an unstated datum is refused.
bool IsWgs84Geographic(const Keys& k) {
    const int type = k.number(GeographicType, 0);
    if (type == 4326)
        return true;
    return (type == 0 || type == UserDefined) && k.number(GeogGeodeticDatum, 0) == 6326;
}

// Tries the EPSG codes first and builds a projection from its single parameters only when no code
// is given. metresPerUnit is written only on that second way, so the caller must set it to 1
// beforehand.
std::optional<Projection> ProjectionOf(const Keys& k, double& metresPerUnit, std::string& error) {
    const int model = k.number(GTModelType, 0);
    if (model == ModelGeographic) {
        if (!IsWgs84Geographic(k)) {
            error =
                "geographic system " + std::to_string(k.number(GeographicType)) + " is not WGS 84";
            return std::nullopt;
        }
        // A missing unit key is taken as the degree.
        const int angular = k.number(GeogAngularUnits, 9102);
        if (angular != 9102) {
            error = "angular unit " + std::to_string(angular) + " is not the degree";
            return std::nullopt;
        }
        return Projection();
    }
    if (model != ModelProjected) {
        error = "model type " + std::to_string(model) + " is neither projected nor geographic";
        return std::nullopt;
    }
    const int pcs = k.number(ProjectedCSType, 0);
    // The zone is the rest after the base of the hemisphere: 32633 is zone 33 north, 32719 is zone
    // 19 south.
    if (pcs >= 32601 && pcs <= 32660)
        return Projection::Utm(pcs - 32600, false);
    if (pcs >= 32701 && pcs <= 32760)
        return Projection::Utm(pcs - 32700, true);
    ProjectionParams p;
    if (pcs == 3857 || pcs == 900913) {
        p.kind = ProjectionKind::WebMercator;
        return Projection::Make(p, error);
    }
    if (pcs == 3395) {
        p.kind = ProjectionKind::Mercator;
        return Projection::Make(p, error);
    }
    if (pcs != UserDefined && pcs != 0) {
        error = "projected system EPSG " + std::to_string(pcs) + " is not one this program knows";
        return std::nullopt;
    }
    if (!IsWgs84Geographic(k)) {
        error = "the projection's geographic system " + std::to_string(k.number(GeographicType)) +
                " is not WGS 84";
        return std::nullopt;
    }
    // The two feet differ by about 2 parts in a million, which matters at grid size: 2,000,000 ft
    // are about 1.2 m apart between them. A missing key means metres.
    const int units = k.number(ProjLinearUnits, 9001);
    if (units == 9001)
        metresPerUnit = 1.0;
    else if (units == 9002)
        metresPerUnit = 0.3048;
    else if (units == 9003)
        metresPerUnit = 1200.0 / 3937.0;
    else {
        error = "linear unit " + std::to_string(units) + " is not one this program knows";
        return std::nullopt;
    }
    const int transform = k.number(ProjCoordTrans, 0);
    // Files give the origin under different keys depending on the projection, so the natural
    // origin is tried first, then the false origin, then the centre.
    p.centralMeridian =
        k.real(ProjNatOriginLong, k.real(ProjFalseOriginLong, k.real(ProjCenterLong, 0.0)));
    p.latitudeOfOrigin = k.real(ProjNatOriginLat, k.real(ProjFalseOriginLat, 0.0));
    // False easting and northing are stored in the file's linear unit and are brought to metres
    // here: 1640416.667 US survey feet become 500000 m.
    p.falseEasting = k.real(ProjFalseEasting, k.real(ProjFalseOriginEasting, 0.0)) * metresPerUnit;
    p.falseNorthing =
        k.real(ProjFalseNorthing, k.real(ProjFalseOriginNorthing, 0.0)) * metresPerUnit;
    p.scale = k.real(ProjScaleAtNatOrigin, 1.0);
    switch (transform) {
        case CtTransverseMercator:
            p.kind = ProjectionKind::TransverseMercator;
            break;
        case CtMercator:
            p.kind = ProjectionKind::Mercator;
            break;
        case CtLambert2Sp:
            p.kind = ProjectionKind::LambertConic;
            // A missing first parallel falls back to the latitude of origin, a missing second one
            // to the first.
            p.standardParallel1 = k.real(ProjStdParallel1, p.latitudeOfOrigin);
            p.standardParallel2 = k.real(ProjStdParallel2, p.standardParallel1);
            p.twoParallels = p.standardParallel1 != p.standardParallel2;
            p.scale = 1.0;
            if (!p.twoParallels)
                p.latitudeOfOrigin = p.standardParallel1;
            break;
        case CtLambert1Sp:
            p.kind = ProjectionKind::LambertConic;
            // With one parallel the cone touches at the latitude of origin, and the scale read
            // above stays in force.
            p.standardParallel1 = p.standardParallel2 = p.latitudeOfOrigin;
            break;
        default:
            error = "coordinate transformation " + std::to_string(transform) +
                    " is not one this program knows";
            return std::nullopt;
    }
    return Projection::Make(p, error);
}

}  // namespace

int64_t MemorySource::read(uint64_t offset, void* buffer, size_t count) {
    // Checked before the subtraction below, which would wrap for an offset past the end. With 10
    // bytes, a read of 4 at offset 8 gives 2.
    if (offset >= bytes_.size())
        return 0;
    const size_t n = std::min<uint64_t>(count, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<int64_t>(n);
}

// Goes from the keys to the projection and then to the pixel transform, taken from the first of
// these that the file has: a transformation matrix, a tie point with a pixel scale, or tie points
// alone. Only tags are read, no pixels.
std::optional<GeoTiffRead> ReadGeoTiff(ByteSource& source, std::string& error) {
    RegisterGeoTags();
    Client client{&source, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Message, &client);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, &client);
    // No single allocation of libtiff's for the tags beyond 64 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 64 << 20);
    // The "m" in the mode turns off memory mapping, in line with MapProc.
    TIFF* tif = TIFFClientOpenExt("geotiff", "rm", &client, ReadProc, WriteProc, SeekProc,
                                  CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        error = "not a TIFF file" +
                (client.firstError.empty() ? std::string() : " (" + client.firstError + ")");
        return std::nullopt;
    }
    // Closes the handle on every return below. It is declared after the client and so destroyed
    // before it, while the callbacks can still use it.
    struct Closer {
        TIFF* t;
        ~Closer() { TIFFClose(t); }
    } closer{tif};
    uint32_t width = 0, height = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0 ||
        width > MaxSide || height > MaxSide) {
        error = "a TIFF without a usable image size";
        return std::nullopt;
    }
    Keys keys;
    if (!ReadKeys(tif, keys, error))
        return std::nullopt;
    double metresPerUnit = 1.0;
    std::optional<Projection> projection = ProjectionOf(keys, metresPerUnit, error);
    if (!projection)
        return std::nullopt;
    // Latitude and longitude stay in degrees; only grid coordinates are converted to metres.
    const double unit = projection->isLatLon() ? 1.0 : metresPerUnit;
    // A model point is the corner of its pixel (PixelIsArea) or its centre (PixelIsPoint).
    const double shift = keys.number(GTRasterType, 1) == RasterPixelIsPoint ? -0.5 : 0.0;
    AffineTransform t;
    uint32_t n = 0;
    double* m = nullptr;
    double* scale = nullptr;
    uint32_t scaleCount = 0;
    double* ties = nullptr;
    uint32_t tieCount = 0;
    if (TIFFGetField(tif, ModelTransformationTag, &n, &m) == 1 && m != nullptr && n >= 16) {
        // The matrix is 4 x 4 in row order; its height column (m[2], m[6]) is not used. The shift
        // moves the origin from the centre of the first pixel to its corner: with m[0] = 10, m[1]
        // = 0 and m[3] = 500000, PixelIsPoint gives 499995.
        t.a = {m[3] + shift * (m[0] + m[1]), m[0], m[1]};
        t.b = {m[7] + shift * (m[4] + m[5]), m[4], m[5]};
    } else if (TIFFGetField(tif, ModelTiepointTag, &tieCount, &ties) == 1 && ties != nullptr &&
               tieCount >= 6) {
        if (TIFFGetField(tif, ModelPixelScaleTag, &scaleCount, &scale) == 1 && scale != nullptr &&
            scaleCount >= 2) {
            // X = X0 + (i - i0) Sx, Y = Y0 - (j - j0) Sy at the model's pixel point i, j.
            const double i0 = ties[0] - shift, j0 = ties[1] - shift;
            t.a = {ties[3] - i0 * scale[0], scale[0], 0.0};
            t.b = {ties[4] + j0 * scale[1], 0.0, -scale[1]};
        } else {
            // Tie points alone: the affine fit through them.
            std::vector<TiePoint> points;
            // Six doubles a tie point: column, row, a depth, then X, Y and height. An incomplete
            // last group is left out, and at most 1024 points go into the fit.
            for (uint32_t i = 0; i + 6 <= tieCount && points.size() < 1024; i += 6) {
                TiePoint p;
                p.pixel = {ties[i] - shift, ties[i + 1] - shift};
                if (projection->isLatLon()) {
                    // X is the longitude and Y the latitude, so the order is turned round for the
                    // position.
                    p.position = {ties[i + 4], ties[i + 3]};
                } else {
                    p.grid = true;
                    // The unit is applied to each point here, which is why this branch returns
                    // before the scaling at the end.
                    p.easting = ties[i + 3] * unit;
                    p.northing = ties[i + 4] * unit;
                }
                points.push_back(p);
            }
            AffineFit fit =
                FitAffine(points, *projection, static_cast<int>(width), static_cast<int>(height));
            if (!fit.georeference) {
                error = "tie points: " + fit.error;
                return std::nullopt;
            }
            return GeoTiffRead{*fit.georeference, TIFFIsTiled(tif) != 0};
        }
    } else {
        error = "a TIFF with GeoKeys but neither tie point nor transformation";
        return std::nullopt;
    }
    // Scales the offset along with the steps, so the whole transform gives metres, as the
    // projection's false origin already does.
    for (int i = 0; i < 3; ++i) {
        t.a[i] *= unit;
        t.b[i] *= unit;
    }
    std::optional<Georeference> g = Georeference::Affine(t, *projection, static_cast<int>(width),
                                                         static_cast<int>(height), error);
    if (!g)
        return std::nullopt;
    return GeoTiffRead{*g, TIFFIsTiled(tif) != 0};
}

}  // namespace marvenna::map

namespace marvenna::map {

namespace {

// The opening shared by DecodeTiff and TiffImageSize. A single allocation may reach 1 GiB here,
// against 64 MiB in ReadGeoTiff, since decoding needs room for strips and tiles. The caller closes
// the handle and keeps the client alive until then.
TIFF* OpenTiff(ByteSource& source, Client& client) {
    RegisterGeoTags();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Message, &client);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, &client);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 1 << 30);
    client.source = &source;
    TIFF* tif = TIFFClientOpenExt("tiff", "rm", &client, ReadProc, WriteProc, SeekProc, CloseProc,
                                  SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

}  // namespace

std::optional<TiffPixels> DecodeTiff(ByteSource& source, std::string& error, uint64_t pixelLimit) {
    Client client{&source, 0, {}};
    TIFF* tif = OpenTiff(source, client);
    if (tif == nullptr) {
        error = "not a TIFF file";
        return std::nullopt;
    }
    struct Closer {
        TIFF* t;
        ~Closer() { TIFFClose(t); }
    } closer{tif};
    // A missing size tag leaves its zero, which the check below refuses.
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    // Comes before the buffer is allocated, and multiplies in 64 bits because two sides of 2^20
    // give 2^40 pixels. The limit on the sides also keeps the casts to int exact.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide ||
        uint64_t{width} * height > pixelLimit) {
        error =
            "a TIFF image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return std::nullopt;
    }
    TiffPixels out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.argb.resize(size_t{width} * height);
    // The orientation is asked for because libtiff's plain RGBA call puts the bottom row first.
    if (TIFFReadRGBAImageOriented(tif, width, height, out.argb.data(), ORIENTATION_TOPLEFT, 0) !=
        1) {
        error = "a TIFF image that cannot be decoded" +
                (client.firstError.empty() ? std::string() : " (" + client.firstError + ")");
        return std::nullopt;
    }
    // libtiff's ABGR words to ARGB.
    for (uint32_t& p : out.argb) {
        // Alpha and green stay in place while red and blue change sides: 0xFF112233 becomes
        // 0xFF332211.
        p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
    return out;
}

// Reads the size from the tags of the first directory without decoding pixels. The handle is
// closed by hand, so a return added before TIFFClose would leak it.
std::optional<ImageSize> TiffImageSize(ByteSource& source) {
    Client client{&source, 0, {}};
    TIFF* tif = OpenTiff(source, client);
    if (tif == nullptr)
        return std::nullopt;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tif);
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        return std::nullopt;
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace marvenna::map
