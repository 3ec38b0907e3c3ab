// The interactive calibration: Map > Calibrate, the two reference points "T L" and "B R",
// and "OK", which computes the calibration and writes the calibration file.

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "map/MapScreen.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "resources/Commands.h"

namespace marvenna {

namespace ids = resources::mapscreen;

void MapScreen::onCalibrate() {
    calibrating = !calibrating;
    checkMenuItem(resources::commands::MapCalibrate, calibrating);
    for (int id : {ids::TopLeftButton, ids::BottomRightButton, ids::CalibrateButton}) {
        if (calibrating)
            showControl(id);
        else
            hideControl(id);
    }
    if (isVisible())
        repaint();  // the cross comes or goes with the next paint
}

void MapScreen::onTopLeft() {
    takeReferencePoint(topLeft, ids::TopLeftButton);
}

void MapScreen::onBottomRight() {
    takeReferencePoint(bottomRight, ids::BottomRightButton);
}

void MapScreen::takeReferencePoint(map::ReferencePoint& point, int buttonId) {
    if (!currentSlot->loaded())
        return;
    char dms[DmsTextRoom];
    bool taken = false;
    if (!ParseLatText(getText(ids::LatitudeEdit))) {
        latTextError = true;
        repaintControl(ids::LatitudeEdit);
    } else {
        latTextError = false;
        setText(ids::LatitudeEdit,
                FromWindows1252(FormatDmsLat(navState.posColat, dms, sizeof dms)));
        repaintControl(ids::LatitudeEdit);
        if (!ParseLonText(getText(ids::LongitudeEdit))) {
            lonTextError = true;
            repaintControl(ids::LongitudeEdit);
        } else {
            lonTextError = false;
            setText(ids::LongitudeEdit,
                    FromWindows1252(FormatDmsLon(navState.posWest, dms, sizeof dms)));
            repaintControl(ids::LongitudeEdit);
            // The image pixel under the centre of the area; none while nothing is drawn.
            taken = map::PixelUnderCentre(currentSlot->geometry, point.column, point.row);
        }
    }
    if (taken) {
        point.colat = navState.posColat;
        point.west = navState.posWest;
    }
    point.set = taken;
    repaintControl(buttonId);
}

void MapScreen::onCalibrationOk() {
    if (!topLeft.set || !bottomRight.set)
        return;
    if (!map::InCalibrationOrder(topLeft, bottomRight)) {
        platform::Services::prompts().messageBox(
            u"not matching calibration coordinates\nTop Left < Bottom Right", u"ERROR",
            platform::BoxStyle::OkInformation);
        topLeft.set = bottomRight.set = false;
        repaintControl(ids::TopLeftButton);
        repaintControl(ids::BottomRightButton);
        viewAllMap();
        if (isVisible())
            repaint();
        return;
    }
    map::SlotGeometry& g = currentSlot->geometry;
    map::CalibrateFromPoints(g, topLeft, bottomRight);
    // The new calibration is in use whether or not its file can be written.
    const std::string image = ToUtf8(mapPath + mapName);
    const std::string text = map::CalibrationText(ToWindows1252(mapName), g);
    const std::string file = map::CalibrationFileName(image);
    if (!text.empty() && map::ReplaceFileAtomically(file, text)) {
        geoView = true;
        platform::ShowSavedNotice(WideFileName(file.substr(file.rfind('/') + 1)));
    }
    topLeft.set = bottomRight.set = false;
    repaintControl(ids::TopLeftButton);
    repaintControl(ids::BottomRightButton);
    onCalibrate();  // leaves calibration mode
    viewAllMap();
    saveMapSettings();
    if (isVisible())
        repaint();
}

}  // namespace marvenna
