#pragma once
// Writes a GeoTIFF (RGB, 8 bits a sample, stripped or tiled) with the GeoTIFF tags of a
// georeference: the demo charts and the tests' fixtures are made with it. Not used by the
// program, which only reads GeoTIFFs. No Qt.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace marvenna::tools {

struct GeoTiffSpec {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows from the top
    bool tiled = false;        // 16 x 16 tiles, else strips of 16 rows
    bool jpeg = false;         // JPEG compression (else Deflate)
    // GeoKey directory: {id, location, count, value} entries (the header is added), and the
    // doubles and text they point to.
    std::vector<std::array<uint16_t, 4>> keys;
    std::vector<double> doubles;
    std::string ascii;
    std::vector<double> tiePoints;       // i j k X Y Z ...
    std::vector<double> pixelScale;      // Sx Sy Sz; empty: none
    std::vector<double> transformation;  // 16 values; empty: none
};

// False with `error` when the file cannot be written.
bool WriteGeoTiff(const std::string& path, const GeoTiffSpec& spec, std::string& error);

}  // namespace marvenna::tools
