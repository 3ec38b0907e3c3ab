// The interactive calibration: Map > Calibrate, the two reference points "T L" and "B R",
// and "OK", which computes the calibration and writes the calibration file (or, where the
// image's folder takes none, the user's own copy).

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/CLocaleScope.h"
#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "map/MapScreen.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "platform/io/Files.h"
#include "platform/io/ReplaceFile.h"
#include "resources/Commands.h"
#include "screenbase/ShownPositions.h"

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
    point.set = typedPointUnderCross(point);
    repaintControl(buttonId);
}

// The typed position (the N/S and E/W fields, as T L and B R read them, shown again in the
// display form; a field that does not read is marked) and the image pixel under the cross.
// In another format than DMS the fields are read in that format (both together for the grid
// formats) and navState's typed position changes only when they read.
bool MapScreen::typedPointUnderCross(map::ReferencePoint& point) {
    if (shownCoordinateFormat != CoordinateFormat::Dms) {
        const TypedPositionReading typed = ReadTypedPosition(
            getText(ids::LatitudeEdit), getText(ids::LongitudeEdit), shownCoordinateFormat);
        latTextError = typed.northSouthBad;
        lonTextError = typed.eastWestBad;
        bool taken = false;
        if (typed.position) {
            navState.posColat = typed.position->colat;
            navState.posWest = typed.position->west;
            showPosition({navState.posColat, navState.posWest});
            taken = map::PixelUnderCentre(currentSlot->geometry, point.column, point.row);
        }
        repaintControl(ids::LatitudeEdit);
        repaintControl(ids::LongitudeEdit);
        if (taken) {
            point.colat = navState.posColat;
            point.west = navState.posWest;
        }
        return taken;
    }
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
            shownPosition = map::GeoPoint{navState.posColat, navState.posWest};
            shownTexts = {getText(ids::LatitudeEdit), getText(ids::LongitudeEdit)};
            // The image pixel under the centre of the area; none while nothing is drawn.
            taken = map::PixelUnderCentre(currentSlot->geometry, point.column, point.row);
        }
    }
    if (taken) {
        point.colat = navState.posColat;
        point.west = navState.posWest;
    }
    return taken;
}

// ---- calibration by three or more points ----

void MapScreen::onAddPoint() {
    platform::Prompts& prompts = platform::Services::prompts();
    if (!calibrating || !currentSlot->loaded()) {
        prompts.messageBox(u"Map > Calibrate first, with an image loaded", u"Points",
                           platform::BoxStyle::OkInformation);
        return;
    }
    if (points_.points().empty())
        points_.reset(currentSlot->width(), currentSlot->height());
    map::ReferencePoint point;
    if (!typedPointUnderCross(point))
        return;  // the field that does not read is marked, as for T L and B R
    // The pixel's centre under the cross, and the typed position.
    if (!points_.add({point.column + 0.5, point.row + 0.5}, {point.colat, point.west})) {
        prompts.messageBox(u"can't add the point: at most 30", u"Points",
                           platform::BoxStyle::OkForeground);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "point %zu at pixel %d, %d", points_.points().size(),
                  point.column, point.row);
    prompts.messageBox(FromWindows1252(text), u"Points", platform::BoxStyle::OkInformation);
}

void MapScreen::onFitPoints() {
    platform::Prompts& prompts = platform::Services::prompts();
    if (!calibrating || !currentSlot->loaded()) {
        prompts.messageBox(u"Map > Calibrate first, with an image loaded", u"Points",
                           platform::BoxStyle::OkInformation);
        return;
    }
    static const map::FitProjection Projections[] = {
        map::FitProjection::LatLon, map::FitProjection::Utm, map::FitProjection::Lambert};
    const int chosen = prompts.chooseItem(
        u"Fit in", {u"latitude/longitude", u"the UTM zone of the points", u"a Lambert conic"});
    if (chosen < 0)
        return;
    points_.setProjection(Projections[chosen]);
    const std::string image = ToUtf8(currentSlot->file);
    const std::string mapFile = map::PointCalibration::MapFileName(image);
    for (;;) {
        const map::AffineFit fit = points_.fit();
        if (!fit.georeference) {
            prompts.messageBox(WideFileName(fit.error), u"Points", platform::BoxStyle::OkForeground);
            return;
        }
        // The residuals; choosing a point drops it and fits again.
        CLocaleScope c;
        std::vector<std::u16string> items{u"Save " + WideFileName(mapFile.substr(mapFile.rfind('/') + 1))};
        for (size_t i = 0; i < fit.residuals.size(); ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "drop point %zu: %.1f m off", i + 1, fit.residuals[i]);
            items.push_back(FromWindows1252(text));
        }
        const int answer = prompts.chooseItem(u"Residuals", items);
        if (answer < 0)
            return;  // the points stay for another fit
        if (answer > 0) {
            points_.drop(static_cast<size_t>(answer - 1));
            continue;
        }
        std::string error;
        const int saved = points_.save(image, error);
        if (saved != 0) {
            prompts.messageBox(u"can't write file! " + WideFileName(mapFile) + u"\n" +
                                   WideFileName(saved > 0 ? platform::ErrorText(saved) : error),
                               u"Error", platform::BoxStyle::OkForeground);
            return;
        }
        points_ = map::PointCalibration();
        ShowSavedNotice(mapFile);
        // A .cal beside the image comes first: say so rather than take the user's file away.
        const std::string calFile = map::CalibrationFileName(image);
        if (::access(calFile.c_str(), F_OK) == 0) {
            prompts.messageBox(u"saved " + WideFileName(mapFile) + u"; the calibration file " +
                                   WideFileName(calFile) +
                                   u" beside the image still comes first: remove it to use the fit",
                               u"Points", platform::BoxStyle::OkInformation);
            return;
        }
        onCalibrate();  // calibration mode ends, and the image is shown through its fit
        const std::u16string file = currentSlot->file;
        openMap(file, file.substr(file.rfind(u'/') + 1));
        return;
    }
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
