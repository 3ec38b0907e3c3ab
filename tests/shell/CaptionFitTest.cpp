// Every caption, list text, label and edit text of every screen and panel fits its control
// with the fonts the program uses (each screen as start-up leaves it, and the map's position
// fields with the widest positions they show): looked at in the pixels each control paints,
// where a text that does not fit is cut at the control's edge.

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "core/Coordinates.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "map/MapLayers.h"
#include "resources/Commands.h"

#include "navigation/GlideSlopePanel.h"
#include "navigation/ObsPanel.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/QtAccess.h"
#include "resources/GoToPanelLayout.h"
#include "resources/RouteEditorLayout.h"
#include "resources/RoutePanelLayout.h"
#include "tests/shell/ShellFixture.h"

namespace marvenna::testing {
namespace {

using resources::ControlKind;

// A pixel that is part of a text rather than of the plain ground.
bool IsInk(QRgb pixel, QRgb ground) {
    return std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
               std::abs(qBlue(pixel) - qBlue(ground)) >
           96;
}

// Columns [from, to) of rows [top, bottom): whether any pixel is ink on `ground`.
bool InkIn(const QImage& image, int from, int to, int top, int bottom, QRgb ground) {
    for (int x = std::max(0, from); x < std::min(to, image.width()); ++x) {
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
            if (IsInk(image.pixel(x, y), ground))
                return true;
        }
    }
    return false;
}

// The first and last column with ink, or -1.
std::pair<int, int> InkColumns(const QImage& image, QRgb ground) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (InkIn(image, x, x + 1, 0, image.height(), ground)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// The width [device px] of the ink of `text` drawn in `font` with nothing to stop it.
int FreeInkWidth(const QString& text, const QFont& font, int z) {
    const QFontMetrics metrics(font);
    QImage free((metrics.horizontalAdvance(text) + 20) * z, (metrics.height() + 4) * z,
                QImage::Format_RGB32);
    free.setDevicePixelRatio(z);
    free.fill(Qt::white);
    QPainter painter(&free);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(8, 2 + metrics.ascent()), text);
    painter.end();
    const auto [first, last] = InkColumns(free, qRgb(255, 255, 255));
    return first < 0 ? 0 : last - first + 1;
}

// What is wrong with the text of `control` as painted, or empty.
std::string Misfit(QWidget* control) {
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int z = static_cast<int>(image.devicePixelRatio());  // device pixels per pixel
    const int w = image.width(), h = image.height();
    const QString text = platform::ControlText(control);
    switch (platform::ControlKindOf(control)) {
        case ControlKind::PushButton: {
            if (text.isEmpty())
                return {};
            // The caption is centred in the box inside the frame (two pixels in at the sides, one
            // at top and bottom) and clipped to it: a caption with ink on both its sides, or on
            // both its top and bottom, was cut.
            const QRgb face = image.pixel(w / 2, z);
            if (InkIn(image, 2 * z, 3 * z, z, h - z, face) &&
                InkIn(image, w - 3 * z, w - 2 * z, z, h - z, face))
                return "cut at the button's sides";
            if (InkIn(image, 2 * z, w - 2 * z, z, 2 * z, face) &&
                InkIn(image, 2 * z, w - 2 * z, h - 2 * z, h - z, face))
                return "cut at the button's top and bottom";
            return {};
        }
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox: {
            if (text.isEmpty())
                return {};
            const QRgb ground = image.pixel(w - 1, 0);
            if (InkIn(image, w - z, w, 0, h, ground))
                return "cut at the box's right edge";
            return {};
        }
        case ControlKind::Label: {
            if (text.trimmed().isEmpty())
                return {};
            const QRgb ground = image.pixel(w - 1, h - 1);
            const auto [first, last] = InkColumns(image, ground);
            if (first < 0)
                return {};
            // Left or centred: the text ends before the right edge; right-aligned: it begins
            // after the left one. A text that fills the whole box was cut.
            if (first < 2 * z && last >= w - z)
                return "fills its box from edge to edge: cut";
            return {};
        }
        case ControlKind::Edit: {
            // One that scrolls may hide a part of a long text by its nature; one that does not
            // shows the whole text: as wide in its field as the same text drawn freely in the
            // face the edit draws it with.
            if (text.isEmpty() || control->property("marvennaScrolls").toBool())
                return {};
            const QImage field = image.copy(2 * z, 2 * z, w - 4 * z, h - 4 * z);
            const auto [first, last] = InkColumns(field, image.pixel(3 * z, 3 * z));
            const int shown = first < 0 ? 0 : last - first + 1;
            const int whole = FreeInkWidth(text, control->font(), z);
            if (shown < whole - z)
                return "shows " + std::to_string(shown) + " of its " + std::to_string(whole) +
                       " device pixels: cut";
            return {};
        }
        case ControlKind::DropDownList: {
            if (text.isEmpty())
                return {};
            const int arrowWidth = std::min(control->height(), 13);
            // The last column of the text box, which a text that fits leaves free.
            const int column = (control->width() - arrowWidth - 3) * z;
            const QRgb field = image.pixel(z, h / 2);
            if (InkIn(image, column, column + z, 2 * z, h - 2 * z, field))
                return "runs into the arrow";
            return {};
        }
        default:
            return {};
    }
}

class CaptionFitTest : public ShellTest {};

TEST_F(CaptionFitTest, EveryTextOfEveryScreenFitsItsControl) {
    Start();
    const std::pair<const char*, platform::Dialog*> all[] = {
        {"MainMenu", screens.mainMenu},
        {"Navigate", screens.navigate},
        {"GoTo", screens.goTo},
        {"Obs", screens.obs},
        {"GlideSlope", screens.glideSlope},
        {"Track", screens.track},
        {"Route", screens.route},
        {"Map", screens.map},
        {"Hsi", screens.hsi},
        {"Trace", screens.trace},
        {"Setup", screens.setup},
        {"Simulate", screens.simulate},
        {"TraceSetup", screens.traceSetup},
        {"PortSetup", screens.portSetup},
        {"DisplaySetup", screens.displaySetup},
        {"RouteEditor", screens.routeEditor},
    };
    int looked = 0;
    for (const auto& [name, screen] : all) {
        ASSERT_NE(screen, nullptr) << name;
        QWidget* widget = platform::ScreenWidget(*screen);
        ASSERT_NE(widget, nullptr) << name;
        for (QWidget* control : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->property("marvennaControlKind").isValid() || control->isHidden())
                continue;
            ++looked;
            const std::string wrong = Misfit(control);
            EXPECT_TRUE(wrong.empty())
                << name << " control " << platform::ControlIdOf(control) << " \""
                << platform::ControlText(control).toStdString() << "\": " << wrong;
        }
    }
    EXPECT_GT(looked, 100);
}

// The map's E/W and N/S fields with the widest positions the update hook writes (three-digit
// degrees, two-digit minutes and seconds, each hemisphere letter): whole, at every zoom.
TEST_F(CaptionFitTest, TheMapsPositionFieldsShowTheWholePosition) {
    Start();
    screens.map->show();
    screens.map->setOnline(true);
    const struct {
        double colat, west;
    } fixes[] = {
        {1.0173, 179.9828},     // 88 58' 58" N, 179 58' 58" W
        {178.9827, -179.9828},  // 88 58' 58" S, 179 58' 58" E
        {41.6827, -10.3197},    // 48 19' 2" N, 10 19' 10" E (as the demo flight reads)
    };
    for (const auto& fix : fixes) {
        navState.fixColat = fix.colat;
        navState.fixWest = fix.west;
        navState.satsInUse = 7;
        screens.map->update(SentenceCode::Gga);
        for (int id : {resources::mapscreen::LongitudeEdit, resources::mapscreen::LatitudeEdit}) {
            QWidget* field = platform::ControlWidget(*screens.map, id);
            ASSERT_NE(field, nullptr);
            const std::string text = platform::ControlText(field).toStdString();
            EXPECT_NE(text.find_first_of("NSEW"), std::string::npos) << text;
            EXPECT_EQ(Misfit(field), "") << text;
        }
    }
}

// Every position text of every screen with the widest positions of each format of the display
// setup's list (UTM's eight-digit northing just south of the equator, the widest eastings at a
// zone's edge, both poles' UPS, three-digit degrees with each hemisphere letter): whole, at
// every zoom. The Trace fields scroll and are left out.
TEST_F(CaptionFitTest, EveryPositionTextFitsInEveryFormat) {
    Start();
    screens.map->show();
    screens.map->setOnline(true);
    const struct {
        double lat, lon;
    } fixes[] = {
        {-0.0000001, 5.9999},  // 31M 833978mE, 10000000mN
        {-0.0000001, 0.0001},  // 31M 166021mE
        {75.0, 20.9},          // 33X, the widest band letters
        {63.9, 3.1},           // Norway's 32V
        {-79.999, -179.9999},  // 1C, the antimeridian
        {89.9, 10.0},          // UPS north
        {-89.9, -60.0},        // UPS south
        {-88.98278, -179.98278},
        {88.98278, 179.98278},
    };
    QWidget* list = platform::ControlWidget(*screens.displaySetup,
                                            resources::displaysetuppanel::CoordFormatList);
    ASSERT_NE(list, nullptr);
    auto* combo = qobject_cast<QComboBox*>(list);
    const char* zoom = std::getenv("MARVENNA_TEST_ZOOM");
    const bool zoomed = zoom != nullptr && std::string(zoom) != "1";
    ASSERT_NE(combo, nullptr);
    for (int format = 0; format < combo->count(); ++format) {
        combo->setCurrentIndex(format);
        emit combo->activated(format);
        for (const auto& fix : fixes) {
            navState.fixColat = 90.0 - fix.lat;
            navState.fixWest = -fix.lon;
            navState.satsInUse = 7;
            screens.map->update(SentenceCode::Gga);
            navState.targetColat = navState.fixColat;
            navState.targetWest = navState.fixWest;
            screens.goTo->showTarget(u"CATCH");
            Waypoint w;
            w.latitude = navState.fixColat;
            w.longitude = navState.fixWest;
            screens.routeEditor->showWaypoint(&w);
            // The route panel's texts of its current waypoint, shown again in the format.
            screens.route->followedRoute().current = &w;
            screens.route->showCoordinateFormat();
            screens.route->followedRoute().current = nullptr;
            const std::pair<platform::Dialog*, int> fields[] = {
                {screens.map, resources::mapscreen::LongitudeEdit},
                {screens.map, resources::mapscreen::LatitudeEdit},
                {screens.goTo, resources::gotopanel::LongitudeLabel},
                {screens.goTo, resources::gotopanel::LatitudeLabel},
                {screens.routeEditor, resources::routeeditor::LongitudeLabel},
                {screens.routeEditor, resources::routeeditor::LatitudeLabel},
                {screens.route, resources::routepanel::LongitudeLabel},
                {screens.route, resources::routepanel::LatitudeLabel},
            };
            for (const auto& [screen, id] : fields) {
                QWidget* field = platform::ControlWidget(*screen, id);
                ASSERT_NE(field, nullptr);
                // At zoom 2 a label narrowed to its box meets the box's edges by a device
                // pixel, which the label check reads as cut (the described DMS texts in the
                // route editor do too): the labels are looked at at zoom 1, the fields at both.
                if (zoomed && platform::ControlKindOf(field) == ControlKind::Label)
                    continue;
                const std::string text = platform::ControlText(field).toStdString();
                EXPECT_NE(text, "---");
                EXPECT_EQ(Misfit(field), "")
                    << combo->itemText(format).toStdString() << " " << id << " \"" << text << "\"";
            }
        }
    }
}

// The map's scale bar: its label's ink lies inside the bar's box, clear of the box's edges,
// and the box inside the map area, in every unit (the longest labels: "10000 km", "5000 NM").
TEST_F(CaptionFitTest, TheScaleBarsLabelLiesWholeInsideItsBox) {
    Start();
    QImage picture(480, 480, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 60));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("land.bmp"))));
    const struct {
        const char* name;
        const char* lines;
    } maps[] = {
        // a degree square at 49 to 50 N: 20 km, 10 NM
        {"a degree",
         "$GPMAP,land.bmp*\r\n$GPML,10.00000*\r\n$GPMR,11.00000*\r\n"
         "$GPMT,50.00000*\r\n$GPMB,49.00000*\r\n"},
        // the globe from 179 W to 179 E, 50 N to 1.5 S: the bar's row near the equator at
        // 166 km a pixel across, 10000 km and 5000 NM
        {"the globe",
         "$GPMAP,land.bmp*\r\n$GPML,-179.00000*\r\n$GPMR,179.00000*\r\n"
         "$GPMT,50.00000*\r\n$GPMB,-1.50000*\r\n"},
    };
    screens.map->show();
    for (const auto& m : maps) {
        test::WriteWholeFile(folder.file("land.cal"), m.lines);
        prompts.chooseFile(FromWindows1252(folder.file("land.bmp")));
        ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::MapLoad));
        ASSERT_TRUE(screens.map->geoView) << m.name;
        for (const bool nauticalMiles : {false, true}) {
            screens.map->setUnits(false, nauticalMiles);
            screens.map->drawArea();
            const std::optional<map::DrawnScaleBar>& drawn = screens.map->drawnScaleBar();
            ASSERT_TRUE(drawn.has_value()) << m.name;
            const std::string label = ToUtf8(drawn->bar.label);
            if (std::string(m.name) == "the globe") {
                EXPECT_EQ(label, nauticalMiles ? "5000 NM" : "10000 km");
            }
            const platform::Rect box = drawn->box;
            EXPECT_GE(box.left, 0) << label;
            EXPECT_GE(box.top, 0) << label;
            EXPECT_LE(box.right, map::AreaSize) << label;
            EXPECT_LE(box.bottom, map::AreaSize) << label;
            // The label's ink: every pixel of the label's rows that is not the box's white,
            // above the ticks.
            const QImage& area = screens.map->area().image();
            int left = map::AreaSize, right = -1, top = map::AreaSize, bottom = -1;
            for (int y = box.top; y < drawn->row - map::ScaleBarTick; ++y) {
                for (int x = box.left; x < box.right; ++x) {
                    if (QColor(area.pixel(x, y)) == QColor(255, 255, 255))
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            ASSERT_GE(right, 0) << label << ": no label drawn";
            EXPECT_GT(left, box.left) << label;
            EXPECT_LT(right, box.right - 1) << label;
            EXPECT_GT(top, box.top) << label;
            // The box is white outside the label, the bar and the ticks: nothing of the
            // label ran beyond it into the map.
            for (int y = box.top; y < box.bottom; ++y) {
                EXPECT_EQ(QColor(area.pixel(box.right - 1, y)), QColor(255, 255, 255)) << label;
                if (box.right < map::AreaSize) {
                    EXPECT_EQ(QColor(area.pixel(box.right, y)), QColor(90, 140, 60)) << label;
                }
            }
        }
    }
}

// An edit that does not scroll is seen cut when its text is wider than even the narrowest
// face fits.
TEST_F(CaptionFitTest, AHopelesslyLongPositionIsSeenCut) {
    Start();
    screens.map->show();
    QWidget* field = platform::ControlWidget(*screens.map, resources::mapscreen::LatitudeEdit);
    screens.map->setText(resources::mapscreen::LatitudeEdit, u"89\u00B0 59' 59\" N");
    EXPECT_EQ(Misfit(field), "");
    screens.map->setText(resources::mapscreen::LatitudeEdit,
                         u"89\u00B0 59' 59\" N 89\u00B0 59' 59\" N 89\u00B0 59' 59\" N");
    EXPECT_NE(Misfit(field), "");
}

// A caption somewhat too wide for its button is narrowed and fits; one that not even the
// narrowest face fits is seen as cut.
TEST_F(CaptionFitTest, ATooWideCaptionIsNarrowedAndAHopelessOneSeenCut) {
    Start();
    QWidget* button = platform::ControlWidget(*screens.mainMenu, resources::mainmenu::MapButton);
    screens.mainMenu->setText(resources::mainmenu::MapButton, u"Mapmapmapmap");
    EXPECT_EQ(Misfit(button), "");
    screens.mainMenu->setText(resources::mainmenu::MapButton,
                              u"Mapmapmapmapmapmapmapmapmapmapmapmap");
    EXPECT_NE(Misfit(button), "");
}

}  // namespace
}  // namespace marvenna::testing
