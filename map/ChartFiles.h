#pragma once
// The georeference of a chart from the files beside it or of it, through the file layer
// (platform::File: only regular files open; folders, FIFOs and devices are refused): the
// readers of ChartReaders.h, tried in a fixed order, with messages that name the file and the
// reason. Nothing here writes a file of the user's; a KMZ's image is copied into a folder of
// ours. No Qt.

#include <optional>
#include <string>

#include "map/ChartReaders.h"
#include "map/Georeference.h"

namespace marvenna::map {

struct ChartFile {
    std::optional<Georeference> georeference;  // none: not found, or `message` says why
    std::string format;      // "OziExplorer map", "world file", "KML", "KMZ", "GeoTIFF"
    std::string sourcePath;  // the file the georeference was read from
    std::string imagePath;   // the image it belongs to ("" when unknown)
    bool tiffImage = false;  // the image is a TIFF (drawn through DecodeTiff)
    std::string message;     // "PATH: reason" when a file was found but cannot be used
};

// The calibration file or chart at `path`, by its extension: .map, a world file, .kml, .kmz,
// .tif/.tiff (its GeoKeys, else the files beside it); any other file is taken as an image and
// looked up with FindChart. `cacheFolder`: where a KMZ's image is copied ("" for
// ChartCacheFolder()).
ChartFile ReadChart(const std::string& path, const std::string& cacheFolder = "");

// For an image without calibration file of its own (".cal", which always wins and is not
// looked at here): NAME.map, then its world files (WorldFileNames, with NAME.prj or without),
// then, for a TIFF, its GeoKeys. None found: no georeference and no message.
ChartFile FindChart(const std::string& imagePath);

// As the map screen takes an image: a ".cal" beside it (or `path` itself a ".cal", whose image
// is the file its "$GPMAP" line names, beside it) gives the linear kind, format "calibration
// file"; otherwise ReadChart.
ChartFile OpenChart(const std::string& path, const std::string& cacheFolder = "");

// A KML or KMZ, which name or hold their image: the map opens these through ReadChart.
bool NamesItsImage(const std::string& path);

// $XDG_CACHE_HOME/marvenna/charts, or ~/.cache/marvenna/charts; "" when neither is known.
std::string ChartCacheFolder();

// Reads the regular file at `path` whole, at most `limit` bytes; false with `error` set
// ("too large", the system's reason).
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                   int* errorNumber = nullptr);

}  // namespace marvenna::map
