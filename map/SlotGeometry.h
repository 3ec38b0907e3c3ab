#pragma once
// One map image's geometry apart from its pixels: its size, its calibration (the C and W of
// its four edges), its name and neighbours, and where the view puts it in the map area (the
// part of the image drawn and where it lands). The map screen keeps two of these with their
// images (MapSlot); the rules here are plain functions. No Qt.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "map/MapView.h"

namespace marvenna::map {

// The four edges, in the order the adjoining-map step takes them.
enum class Edge : uint8_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };
inline constexpr int EdgeCount = 4;

struct SlotEdge {
    int edgeDistance = 0;          // [px] from the point the adjoining step looked from
    std::u16string neighbourName;  // file name of the adjoining map, empty when none
};

// x, y, width, height [px].
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

struct SlotGeometry {
    int width = 0;  // [px] of the image
    int height = 0;
    double top = 0.0;           // C of the top edge [deg]
    double bottom = 0.0;        // C of the bottom edge
    double left = 0.0;          // W of the left edge
    double right = 0.0;         // W of the right edge
    double degPerPixelX = 0.0;  // (left - right) / width
    double degPerPixelY = 0.0;  // (bottom - top) / height
    std::u16string name;
    std::array<SlotEdge, EdgeCount> edges{};  // top, right, bottom, left
    PixelBox srcRect;                         // part of the image drawn [image px]
    PixelBox dstRect;                         // where it lands [area px]

    SlotEdge& edge(Edge e) { return edges[static_cast<size_t>(e)]; }
    const SlotEdge& edge(Edge e) const { return edges[static_cast<size_t>(e)]; }
};

// degPerPixelX and degPerPixelY from the edges and the size.
void UpdateScale(SlotGeometry& slot);

// The calibration of an image without calibration file: column x has W = width - x, row y
// has C = y, one degree a pixel.
void SetPixelCalibration(SlotGeometry& slot);

// View all: the whole image stretched onto the whole area, whatever its proportions, and
// the view of its edges. Returns the view; the slot's rectangles are set.
MapView ViewAll(SlotGeometry& slot);

// The slot's srcRect and dstRect for `view`. `scaleX`, `scaleY`: the current slot's
// degPerPixelX and degPerPixelY (they serve for the secondary slot too).
void PlaceSlot(SlotGeometry& slot, const MapView& view, double scaleX, double scaleY);

// The adjoining-map step's choice of edge for the area point (x, y): sets the edge
// distances of `current` (negative beyond the edge) and returns the nearest edge closer
// than 120 px (of equal distances the first in the order top, right, bottom, left); none
// when there is none, or when the current image is drawn over the whole area at View all
// (dstX + dstY == 0 and dstW == dstH).
std::optional<Edge> ChooseAdjoiningEdge(SlotGeometry& current, int x, int y);

// Map names compared without regard to letter case (ASCII and Latin-1 letters).
bool SameMapName(const std::u16string& a, const std::u16string& b);

// A neighbour named by a calibration file is a file in the map's own folder: not empty, no
// "/" or "\", no "..", so that a calibration file cannot make the program open images
// elsewhere.
bool IsPlainFileName(const std::u16string& name);

}  // namespace marvenna::map
