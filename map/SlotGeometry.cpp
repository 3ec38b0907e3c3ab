/*
 * Works out which part of a map image is drawn and where it lands in the area, and which
 * neighbouring map to look for. UpdateScale or SetPixelCalibration gives the slot its degrees per
 * pixel, which PlaceSlot takes as scaleX and scaleY. PlaceSlot or ViewAll then fills the two
 * rectangles, and ChooseAdjoiningEdge measures from dstRect, so it needs one of them to have run.
 * The name helpers compare and vet file names.
 */
#include "map/SlotGeometry.h"

#include <cmath>

namespace marvenna::map {

namespace {

// An adjoining map is looked for only this close to an edge [px] (strictly less).
constexpr int AdjoiningBound = 120;

char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    // Latin-1 capitals except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    return c;
}

}  // namespace

void UpdateScale(SlotGeometry& slot) {
    // West longitude falls towards the right, hence left minus right for a positive scale. The
    // size must not be zero.
    slot.degPerPixelX = (slot.left - slot.right) / slot.width;
    slot.degPerPixelY = (slot.bottom - slot.top) / slot.height;
}

void SetPixelCalibration(SlotGeometry& slot) {
    slot.top = 0.0;
    slot.bottom = slot.height;
    slot.left = slot.width;
    slot.right = 0.0;
    slot.degPerPixelX = 1.0;
    slot.degPerPixelY = 1.0;
}

MapView ViewAll(SlotGeometry& slot) {
    slot.dstRect = {0, 0, AreaSize, AreaSize};
    slot.srcRect = {0, 0, slot.width, slot.height};
    MapView v;
    v.viewBottom = slot.bottom;
    v.viewTop = slot.top;
    v.viewLeft = slot.left;
    v.viewRight = slot.right;
    v.degPerScreenX = (v.viewLeft - v.viewRight) * (1.0 / 240.0);
    v.degPerScreenY = (v.viewBottom - v.viewTop) * (1.0 / 240.0);
    return v;
}

void PlaceSlot(SlotGeometry& s, const MapView& v, double scaleX, double scaleY) {
    int dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH;
    // Each side is decided on its own: area pixels come from the view's scale, image pixels from
    // scaleX and scaleY. With a view from W 100 to 40 (0.25 a pixel) and an image from 90 to 65,
    // 100 px wide, dstX = 40, dstW = 140 - 40 = 100 and srcW = 100.
    if (v.viewLeft > s.left) {  // the area reaches west of the image
        dstX = TruncPixel((v.viewLeft - s.left) / v.degPerScreenX);
        srcX = 0;
    } else {
        dstX = 0;
        srcX = TruncPixel((s.left - v.viewLeft) / scaleX);
    }
    if (v.viewTop < s.top) {  // north of it
        dstY = TruncPixel((s.top - v.viewTop) / v.degPerScreenY);
        srcY = 0;
    } else {
        dstY = 0;
        srcY = TruncPixel((v.viewTop - s.top) / scaleY);
    }
    if (v.viewRight < s.right) {  // east of it
        dstW = TruncPixel((v.viewLeft - s.right) / v.degPerScreenX) - dstX;
        srcW = s.width - srcX;
    } else {
        dstW = AreaSize - dstX;
        // What is cut off on both sides comes off the width. An image from W 110 to 30, 160 px
        // wide (0.5 a pixel), in a view from 100 to 40 loses 20 px at each side, so srcW = 120.
        srcW = s.width - TruncPixel(std::fabs(s.right - v.viewRight) / scaleX) - srcX;
    }
    if (v.viewBottom > s.bottom) {  // south of it
        dstH = TruncPixel((s.bottom - v.viewTop) / v.degPerScreenY) - dstY;
        srcH = s.height - srcY;
    } else {
        dstH = AreaSize - dstY;
        srcH = s.height - TruncPixel(std::fabs(v.viewBottom - s.bottom) / scaleY) - srcY;
    }
    s.srcRect = {srcX, srcY, srcW, srcH};
    s.dstRect = {dstX, dstY, dstW, dstH};
}

std::optional<Edge> ChooseAdjoiningEdge(SlotGeometry& c, int x, int y) {
    const PixelBox& d = c.dstRect;
    c.edge(Edge::Top).edgeDistance = y - d.y;
    c.edge(Edge::Right).edgeDistance = d.x + d.width - x;
    c.edge(Edge::Bottom).edgeDistance = d.y + d.height - y;
    c.edge(Edge::Left).edgeDistance = x - d.x;
    std::optional<Edge> chosen;
    int bound = AdjoiningBound;
    for (int i = 0; i < EdgeCount; ++i) {
        // The bound shrinks to each edge taken, so a later one must be strictly nearer. Distances
        // 50, 30, 30, 90 choose Right.
        if (c.edges[i].edgeDistance < bound) {
            chosen = static_cast<Edge>(i);
            bound = c.edges[i].edgeDistance;
        }
    }
    if ((d.x + d.y == 0 && d.width == d.height) || !chosen)
        return std::nullopt;
    return chosen;
}

bool SameMapName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

bool IsPlainFileName(const std::u16string& name) {
    if (name.empty())
        return false;
    if (name.find(u'/') != std::u16string::npos)
        return false;
    if (name.find(u'\\') != std::u16string::npos)
        return false;
    // Two dots are refused anywhere in the name, so "a..b.png" fails too.
    if (name.find(u"..") != std::u16string::npos)
        return false;
    return true;
}

}  // namespace marvenna::map
