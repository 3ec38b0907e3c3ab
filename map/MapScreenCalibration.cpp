// The interactive calibration: Map > Calibrate, the two reference points "T L" and "B R",
// and "OK", which computes the calibration and writes the calibration file (or, where the
// image's folder takes none, the user's own copy).

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/ReplaceFile.h"
#include "core/Windows1252.h"
#include "map/MapScreen.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/io/Files.h"
#include "resources/Commands.h"

namespace marvenna {

namespace ids = resources::mapscreen;

namespace {

void ErrorBox(const std::u16string& text) {
    platform::Services::prompts().messageBox(text, u"Error", platform::BoxStyle::OkForeground);
}

// A path or a system's message (UTF-8) for a box.
std::u16string Shown(const std::string& utf8) {
    return ShownFileName(WideFileName(utf8));
}

// The task bar's confirmation of the file written (its name).
void ShowSavedNotice(const std::string& path) {
    platform::ShowSavedNotice(WideFileName(path.substr(path.rfind('/') + 1)));
}

std::u16string CannotWrite(const std::string& path, int error) {
    return u"can't write file! " + Shown(path) + u"\n" + Shown(platform::ErrorText(error));
}

}  // namespace

bool MapScreen::writeCalibration(const std::string& text) {
    // Beside the image's file, which after crossing into a neighbour is the neighbour's.
    const std::string beside = map::CalibrationFileName(ToUtf8(currentSlot->file));
    const std::string user = userCalibrationFile(currentSlot->file);
    if (text.empty()) {
        ErrorBox(u"can't write file! " + Shown(beside) +
                 u"\nthe calibration's numbers do not fit its lines");
        return false;
    }
    const int error = marvenna::ReplaceFileAtomically(beside, text);
    if (error == 0) {
        ShowSavedNotice(beside);
        // A copy in the user's folder would be read first from now on: it goes.
        if (!user.empty() && ::unlink(user.c_str()) != 0 && errno != ENOENT) {
            const int removeError = errno;
            ErrorBox(u"can't remove file! " + Shown(user) + u"\n" +
                     Shown(platform::ErrorText(removeError)));
        }
        return true;
    }
    if (user.empty()) {
        ErrorBox(CannotWrite(beside, error));
        return false;
    }
    // The image's folder takes no file (a card, an installed folder): the user's own.
    const std::string folder = user.substr(0, user.rfind('/'));
    const platform::BoxAnswer answer = platform::Services::prompts().messageBox(
        CannotWrite(beside, error) + u"\n\nSave the calibration for this image in " +
            Shown(folder) + u"?",
        u"Calibration", platform::BoxStyle::YesNoStop);
    if (answer != platform::BoxAnswer::Yes)
        return false;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const int saved = made ? made.value() : marvenna::ReplaceFileAtomically(user, text);
    if (saved != 0) {
        ErrorBox(CannotWrite(user, saved));
        return false;
    }
    ShowSavedNotice(user);
    return true;
}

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
    currentSlot->georeference.reset();  // the new ".cal" wins over another tool's file
    // The new calibration is in use whether or not its file can be written.
    if (writeCalibration(map::CalibrationText(ToWindows1252(mapName), g)))
        geoView = true;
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
