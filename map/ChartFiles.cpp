/*
 * Gets the georeference of a chart from the calibration found for it, or a message saying what
 * failed. OpenChart prefers a .cal file; only when none exists does ReadChart choose a reader by
 * extension, and for images FindChart tries the .map, then the world files, then the TIFF's own
 * tags. A missing candidate lets the search go on, while one that exists but cannot be used ends
 * it, so a damaged calibration is reported and not silently passed over. Image names read from
 * .map, .kml and .cal files must be plain names and are looked for in the folder of the file that
 * gave them.
 */
#include "map/ChartFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "core/AsciiText.h"
#include "core/LineFile.h"
#include "core/Windows1252.h"
#include "map/CalibrationFile.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"

namespace marvenna::map {

namespace {

// A KMZ archive larger than this is not read [bytes].
constexpr size_t KmzLimit = 512u << 20;

// Keeps the closing slash so that a file name can be appended directly; a path without a slash
// gives "", which leaves the appended name relative to the working folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without the extension of its file name, and that extension in lower case.
std::string StemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // In "maps.v2/city" the last dot stands before the slash and belongs to the folder, so the
    // path is returned whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}
std::string ExtensionOf(const std::string& path) {
    const std::string stem = StemOf(path);
    // Equal lengths mean StemOf found no extension. Otherwise the dot is skipped: "City.JPG" has a
    // stem of 4 characters and gives "jpg".
    return stem.size() == path.size() ? std::string() : AsciiLower(path.substr(stem.size() + 1));
}

// A file name of the folder itself: not empty, no "/" or "\", not "." or "..".
bool IsPlainName(const std::string& name) {
    // Names come from the calibration's own text and get joined to its folder, so anything that
    // could lead out of that folder is refused. The last test also refuses two dots inside a name,
    // such as "a..b.png".
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != ".." &&
           name.find("..") == std::string::npos;
}

// Lets the image and TIFF readers work on an open file. The file is borrowed and must stay open
// and outlive the source; its length is taken once, at construction, and a failed length counts as
// size 0.
class FileSource : public ByteSource {
  public:
    explicit FileSource(platform::File& f) : f_(f), size_(f.length()) {}
    uint64_t size() const override { return size_ < 0 ? 0 : static_cast<uint64_t>(size_); }
    // Gives the bytes read, fewer than count when the file ends first, or -1 when seeking or
    // reading fails. Callers compare the result with the count they need.
    int64_t read(uint64_t offset, void* buffer, size_t count) override {
        if (f_.seek(static_cast<int64_t>(offset)) < 0)
            return -1;
        size_t got = 0;
        // One read may deliver less than was asked for, so reading goes on until the count is
        // reached or a read gives 0 at the end of the file.
        while (got < count) {
            const int64_t n = f_.read(static_cast<char*>(buffer) + got, count - got);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        return static_cast<int64_t>(got);
    }

  private:
    platform::File& f_;
    int64_t size_;
};

// Missing and Failed are kept apart because the callers go on to another source after the first
// and stop with the message after the second.
enum class Open { Ok, Missing, Failed };

Open OpenFile(const std::string& path, platform::File& f, std::string& message) {
    if (f.open(path, platform::FileMode::Read, platform::FileSharing::Shared))
        return Open::Ok;
    // A name that cannot exist (too long for the file system, a file as a folder) is missing.
    if (f.error() == ENOENT || f.error() == ENAMETOOLONG || f.error() == ENOTDIR)
        return Open::Missing;
    message = path + ": " + f.errorText();
    return Open::Failed;
}

// No size is given when the file does not open or its format is not recognised. In the first case
// tiff stays untouched; otherwise it is set before the size is looked for, so it holds even if the
// size then cannot be read.
std::optional<ImageSize> SizeOfImage(const std::string& path, bool* tiff = nullptr) {
    platform::File f;
    if (!f.open(path, platform::FileMode::Read, platform::FileSharing::Shared))
        return std::nullopt;
    FileSource source(f);
    unsigned char magic[4] = {};
    // A TIFF starts with "II" or "MM", its byte order. magic is zeroed and all four bytes must
    // have been read, so a shorter file is no TIFF.
    if (tiff != nullptr) {
        *tiff = source.read(0, magic, 4) == 4 &&
                ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'));
    }
    return ImageSizeOf(source);
}

// The chart comes in by value and keeps its format and paths, so the caller still learns which
// source was tried. Clearing the georeference makes its absence the sign of failure.
ChartFile Failure(ChartFile chart, const std::string& path, const std::string& reason) {
    chart.georeference.reset();
    chart.message = path + ": " + reason;
    return chart;
}

// An empty imagePath means the map was opened by itself and names its image; FindChart passes the
// image it started from, and the name in the file is then not looked at.
ChartFile ReadOzi(const std::string& path, const std::string& imagePath) {
    ChartFile chart;
    chart.format = "OziExplorer map";
    chart.sourcePath = path;
    std::string bytes, error;
    if (!ReadWholeFile(path, CalibrationTextLimit, bytes, error))
        return Failure(chart, path, error);
    const std::optional<OziMap> map = ParseOziMap(bytes, error);
    if (!map)
        return Failure(chart, path, error);
    chart.imagePath = imagePath;
    if (chart.imagePath.empty()) {
        if (!IsPlainName(map->imageName))
            return Failure(chart, path,
                           "its image \"" + map->imageName + "\" is no plain file name");
        chart.imagePath = FolderOf(path) + map->imageName;
    }
    int width = map->width, height = map->height;
    // The image's real size goes before the one in the map file. An image that cannot be opened or
    // measured is no failure here as long as the map file gives a width.
    if (const std::optional<ImageSize> size = SizeOfImage(chart.imagePath, &chart.tiffImage)) {
        width = size->width;
        height = size->height;
    }
    if (width <= 0)
        return Failure(chart, path, "no image size: neither its image nor an IWH line");
    chart.georeference = GeoreferenceOf(*map, width, height, error);
    if (!chart.georeference)
        return Failure(chart, path, error);
    return chart;
}

// A world file with its .prj (`prjPath`, missing: geographic WGS 84).
ChartFile ReadWorld(const std::string& path, const std::string& imagePath) {
    ChartFile chart;
    chart.format = "world file";
    chart.sourcePath = path;
    chart.imagePath = imagePath;
    std::string bytes, error;
    if (!ReadWholeFile(path, CalibrationTextLimit, bytes, error))
        return Failure(chart, path, error);
    const std::optional<AffineTransform> world = ParseWorldFile(bytes, error);
    if (!world)
        return Failure(chart, path, error);
    PrjRead prj;
    const std::string prjPath = StemOf(path) + ".prj";
    std::string prjBytes;
    // Stays 0 unless opening the .prj fails. A .prj that opens but is too large or unreadable
    // therefore does not pass for a missing one and is reported below.
    int errorNumber = 0;
    if (ReadWholeFile(prjPath, CalibrationTextLimit, prjBytes, error, &errorNumber)) {
        const std::optional<PrjRead> read = ParsePrj(prjBytes, error);
        if (!read)
            return Failure(chart, prjPath, error);
        prj = *read;
    } else if (errorNumber != ENOENT && errorNumber != ENAMETOOLONG && errorNumber != ENOTDIR) {
        return Failure(chart, prjPath, error);
    }
    // Checked after the world file and the .prj, so a damaged text is reported before a missing
    // image.
    if (imagePath.empty())
        return Failure(chart, path, "no image beside it");
    // A world file holds no image size, so unlike in ReadOzi the image must be readable.
    const std::optional<ImageSize> size = SizeOfImage(imagePath, &chart.tiffImage);
    if (!size)
        return Failure(chart, imagePath, "no image size can be read");
    chart.georeference = WorldFileGeoreference(*world, prj, size->width, size->height, error);
    if (!chart.georeference)
        return Failure(chart, path, error);
    return chart;
}

// Works on the file FindChart has already opened and identified as a TIFF. The image and its
// calibration are the same file, so both paths are equal.
ChartFile ReadTiffTags(const std::string& path, platform::File& f) {
    ChartFile chart;
    chart.format = "GeoTIFF";
    chart.sourcePath = path;
    chart.imagePath = path;
    chart.tiffImage = true;
    FileSource source(f);
    std::string error;
    std::optional<GeoTiffRead> read = ReadGeoTiff(source, error);
    if (!read)
        return Failure(chart, path, error);
    chart.georeference = read->georeference;
    return chart;
}

// The image a world file belongs to: the same name with an image extension its own names.
std::string ImageOfWorldFile(const std::string& path) {
    const std::string stem = StemOf(path);
    const std::string ext = ExtensionOf(path);
    static const char* const all[] = {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff",
                                      "JPG", "JPEG", "PNG", "GIF", "BMP", "TIF", "TIFF"};
    // The first match wins in this order. Lower and upper case are both listed for file systems
    // that tell them apart; a mixed form such as "Jpg" is not tried.
    for (const char* candidate : all) {
        std::string image = stem + "." + candidate;
        // WorldFileNames tells which world files an image may have, so "city.pgw" is not paired
        // with "city.jpg" lying beside it. The extension "wld" does not tell the image type, so
        // any listed image of the same stem will do.
        if (ext != "wld") {
            bool named = false;
            for (const std::string& w : WorldFileNames(image))
                named = named || AsciiLower(w) == AsciiLower(path);
            if (!named)
                continue;
        }
        if (platform::FactsOf(image).kind == platform::PathKind::Regular)
            return image;
    }
    return {};
}

// Each byte is mixed in before the multiplication, which wraps modulo 2^64, so the order of the
// bytes counts. It serves to tell cached copies apart by name.
uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Makes `folder` and its parents (mode 0700 for the ones made); false when it is no folder.
bool MakeFolders(const std::string& folder) {
    std::string at;
    size_t start = 0;
    // Each turn makes one level, parents first: "/a/b" gives "", which is skipped, then "/a", then
    // "/a/b".
    while (start <= folder.size()) {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        at = folder.substr(0, slash);
        // The result is ignored because a level that exists already makes mkdir fail; the check at
        // the end decides.
        if (!at.empty())
            ::mkdir(at.c_str(), 0700);
        start = slash + 1;
    }
    return platform::FactsOf(folder).kind == platform::PathKind::Folder;
}

// The image lies inside the archive, so it is copied to the cache folder and imagePath names that
// copy. An empty cacheFolder means ChartCacheFolder().
ChartFile ReadKmzFile(const std::string& path, std::string cacheFolder) {
    ChartFile chart;
    chart.format = "KMZ";
    chart.sourcePath = path;
    std::string bytes, error;
    if (!ReadWholeFile(path, KmzLimit, bytes, error))
        return Failure(chart, path, error);
    const std::optional<KmzRead> kmz = ReadKmz(bytes, error);
    if (!kmz)
        return Failure(chart, path, error);
    MemorySource image(kmz->imageBytes);
    const std::optional<ImageSize> size = ImageSizeOf(image);
    if (!size)
        return Failure(chart, path,
                       "the image " + kmz->overlay.href + " is none this program reads");
    // Size and georeference are settled before anything is written, so an archive that cannot be
    // used leaves no copy behind.
    chart.georeference = GeoreferenceOf(kmz->overlay, size->width, size->height, error);
    if (!chart.georeference)
        return Failure(chart, path, error);
    // The copy's name is ours: the archive's name (letters, digits, "-" and "_" only), the
    // archive's checksum and the image's extension; nothing of the entry's path.
    if (cacheFolder.empty())
        cacheFolder = ChartCacheFolder();
    if (cacheFolder.empty() || !MakeFolders(cacheFolder))
        return Failure(chart, path, "no folder to put its image in");
    std::string stem;
    // Other bytes are dropped, not replaced, and the stem ends at 64 characters: "Lake 1.kmz"
    // gives "Lake1". A name with nothing left becomes "chart".
    for (char c : FileNameOf(StemOf(path))) {
        if (stem.size() < 64 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '-' || c == '_'))
            stem += c;
    }
    char hash[17];
    // Sixteen hex digits with leading zeros, plus the terminating zero, fill the 17 bytes. The
    // hash covers the whole archive, so opening the same one again replaces its own copy.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(bytes)));
    const std::string ext = kmz->imageExtension.empty() ? "img" : kmz->imageExtension;
    if (cacheFolder.back() != '/')
        cacheFolder += '/';
    chart.imagePath = cacheFolder + (stem.empty() ? "chart" : stem) + "-" + hash + "." + ext;
    unsigned char magic[2] = {};
    // The count is not needed: magic starts as zeros, so an image shorter than two bytes matches
    // neither mark.
    image.read(0, magic, 2);
    chart.tiffImage = (magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M');
    // Gives 0 or an error number, which ErrorText turns into the message. The copy is replaced in
    // one step, so a reader of an earlier copy does not meet a half-written file.
    const int failed = marvenna::ReplaceFileAtomically(chart.imagePath, kmz->imageBytes);
    if (failed != 0)
        return Failure(chart, chart.imagePath, platform::ErrorText(failed));
    return chart;
}

ChartFile ReadKmlFile(const std::string& path) {
    ChartFile chart;
    chart.format = "KML";
    chart.sourcePath = path;
    std::string bytes, error;
    if (!ReadWholeFile(path, CalibrationTextLimit, bytes, error))
        return Failure(chart, path, error);
    const std::optional<KmlOverlay> overlay = ParseKml(bytes, error);
    if (!overlay)
        return Failure(chart, path, error);
    // The image is a file of the KML's own folder, nowhere else.
    std::string href = overlay->href;
    while (href.substr(0, 2) == "./") href.erase(0, 2);
    // Leading "./" is gone by now, so "./city.png" passes as "city.png", while "files/city.png"
    // and a web address are refused for their slashes.
    if (!IsPlainName(href))
        return Failure(chart, path, "its image \"" + overlay->href + "\" is no file beside it");
    chart.imagePath = FolderOf(path) + href;
    const std::optional<ImageSize> size = SizeOfImage(chart.imagePath, &chart.tiffImage);
    if (!size)
        return Failure(chart, chart.imagePath, "no image size can be read");
    chart.georeference = GeoreferenceOf(*overlay, size->width, size->height, error);
    if (!chart.georeference)
        return Failure(chart, path, error);
    return chart;
}

}  // namespace

// The error number is set only when opening fails; for other failures the caller's value stays,
// which ReadWorld relies on. bytes keeps its old content until the length has been accepted.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                   int* errorNumber) {
    platform::File f;
    if (!f.open(path, platform::FileMode::Read, platform::FileSharing::Shared)) {
        error = f.errorText();
        if (errorNumber != nullptr)
            *errorNumber = f.error();
        return false;
    }
    const int64_t length = f.length();
    if (length < 0) {
        error = f.errorText();
        return false;
    }
    // Compared before any memory is taken, so an oversized file costs no more than opening it. The
    // cast is sound because negative lengths returned above.
    if (static_cast<uint64_t>(length) > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    bytes.clear();
    if (!f.readRest(bytes, static_cast<size_t>(length))) {
        error = f.errorText();
        return false;
    }
    return true;
}

// A relative or unset XDG_CACHE_HOME is passed over for HOME, and "" comes back when neither is
// absolute. Nothing is created here; ReadKmzFile makes the folder when it needs it.
std::string ChartCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/marvenna/charts";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/marvenna/charts";
    return {};
}

// Nothing found gives a chart with neither georeference nor message, which ReadChart turns into a
// message of its own. The first candidate that exists decides, even if reading it then fails.
ChartFile FindChart(const std::string& imagePath) {
    ChartFile none;
    const std::string map = StemOf(imagePath) + ".map";
    {
        platform::File f;
        std::string message;
        // Opened here just to tell missing from unreadable; ReadOzi opens the file again for
        // itself, which the shared mode allows.
        const Open o = OpenFile(map, f, message);
        if (o == Open::Failed) {
            none.message = message;
            return none;
        }
        if (o == Open::Ok)
            return ReadOzi(map, imagePath);
    }
    for (const std::string& world : WorldFileNames(imagePath)) {
        platform::File f;
        std::string message;
        const Open o = OpenFile(world, f, message);
        if (o == Open::Failed) {
            none.message = message;
            return none;
        }
        if (o == Open::Ok)
            return ReadWorld(world, imagePath);
    }
    platform::File f;
    if (f.open(imagePath, platform::FileMode::Read, platform::FileSharing::Shared)) {
        unsigned char magic[4] = {};
        FileSource source(f);
        // Both byte orders of the TIFF header are accepted: 42 is its 16-bit version number, in
        // the third byte after "II" and in the fourth after "MM".
        if (source.read(0, magic, 4) == 4 &&
            ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42) ||
             (magic[0] == 'M' && magic[1] == 'M' && magic[3] == 42))) {
            // The test below matches the whole message, so its text in ReadGeoTiff and the "path:
            // reason" form made by Failure have to stay as they are, or plain TIFFs would be
            // reported as damaged.
            ChartFile tiff = ReadTiffTags(imagePath, f);
            // A plain TIFF without GeoKeys is an image without calibration, not a damaged one.
            if (!tiff.georeference && tiff.message == imagePath + ": a TIFF without GeoKeys")
                return none;
            return tiff;
        }
    }
    return none;
}

// The extension alone picks the reader, upper or lower case alike; the content is not examined to
// choose one. Whatever is not listed goes on as an image.
ChartFile ReadChart(const std::string& path, const std::string& cacheFolder) {
    const std::string ext = ExtensionOf(path);
    if (ext == "map")
        return ReadOzi(path, "");
    if (ext == "kml")
        return ReadKmlFile(path);
    if (ext == "kmz")
        return ReadKmzFile(path, cacheFolder);
    static const char* const worldExtensions[] = {"jgw",  "jpgw",  "jpegw", "pgw",  "pngw",
                                                  "gfw",  "gifw",  "bpw",   "bmpw", "tfw",
                                                  "tifw", "tiffw", "wld"};
    for (const char* w : worldExtensions) {
        if (ext == w) {
            // When no image is found the path is "", which ReadWorld reports as "no image beside
            // it".
            ChartFile chart = ReadWorld(path, ImageOfWorldFile(path));
            return chart;
        }
    }
    // An image (a TIFF among them): its own tags or the files beside it.
    platform::File f;
    ChartFile chart;
    // FindChart says nothing about an image it cannot open, so the image is tried here first to
    // give the system's reason.
    if (!f.open(path, platform::FileMode::Read, platform::FileSharing::Shared)) {
        chart.message = path + ": " + f.errorText();
        return chart;
    }
    f.close();
    chart = FindChart(path);
    if (!chart.georeference && chart.message.empty())
        chart.message = path + ": no calibration found beside it (.map, world file, GeoKeys)";
    return chart;
}

// Goes by the extension and opens nothing, so it also answers for a file that does not exist.
bool NamesItsImage(const std::string& path) {
    const std::string ext = ExtensionOf(path);
    return ext == "kml" || ext == "kmz";
}

// Takes a .cal file, an image or another chart file. A .cal given directly must name its image in
// $GPMAP; one found beside the given path calibrates that path.
ChartFile OpenChart(const std::string& path, const std::string& cacheFolder) {
    const bool isCal = ExtensionOf(path) == "cal";
    const std::string cal = isCal ? path : CalibrationFileName(path);
    platform::File f;
    std::string message;
    const Open o = OpenFile(cal, f, message);
    // A .cal that exists but cannot be opened does not lead to ReadChart: falling back could show
    // the chart with another calibration than the user's own.
    if (o == Open::Missing && !isCal)
        return ReadChart(path, cacheFolder);
    ChartFile chart;
    chart.format = "calibration file";
    chart.sourcePath = cal;
    if (o != Open::Ok) {
        chart.message = o == Open::Missing ? cal + ": " + platform::ErrorText(ENOENT) : message;
        return chart;
    }
    SlotGeometry slot;
    LineFile lines;
    // The open file passes to lines, so from here on closing it is up to lines and no longer to f.
    lines.adopt(f.release());
    const CalibrationRead read = ReadCalibration(lines, slot);
    lines.close();
    // Also refuses a file whose four edges enclose no width or height, as complete() includes the
    // flat test.
    if (!read.complete())
        return Failure(chart, cal, "not all four edges ($GPML, $GPMR, $GPMT, $GPMB)");
    if (isCal) {
        const std::string name = ToUtf8(slot.name);
        if (!read.name || !IsPlainName(name))
            return Failure(chart, cal, "no image name ($GPMAP) of a file beside it");
        chart.imagePath = FolderOf(path) + name;
    } else {
        chart.imagePath = path;
    }
    const std::optional<ImageSize> size = SizeOfImage(chart.imagePath, &chart.tiffImage);
    if (!size)
        return Failure(chart, chart.imagePath, "no image size can be read");
    // The scale ReadCalibration computed did not have this image's size. It is computed again once
    // width and height are known, before Linear takes the slot.
    slot.width = size->width;
    slot.height = size->height;
    UpdateScale(slot);
    chart.georeference = Georeference::Linear(slot);
    return chart;
}

}  // namespace marvenna::map
