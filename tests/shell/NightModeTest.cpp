// Every screen in the night scheme, looked at in its pixels: the display is dark, and every
// text stands out from the ground it is painted on by at least 4.5:1; the map's chart is
// dimmed (blue first), its overlays still stand out from it.

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <map>

#include "core/Windows1252.h"
#include "map/MapLayers.h"
#include "map/ProfilePicture.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/DeviceForm.h"
#include "platform/widgets/DevicePicture.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogWidget.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/MessageMap.h"
#include "platform/drawing/NightPalette.h"
#include "platform/widgets/QtAccess.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/Shell.h"
#include "resources/Commands.h"
#include "resources/NavigateLayout.h"
#include "screenbase/NightMode.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/Contrast.h"

namespace marvenna::testing {
namespace {

// [relative luminance] The most a dark display averages (by day they average about 0.8).
constexpr double DarkDisplay = 0.08;

double MeanLuminance(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += RelativeLuminance(QColor(image.pixel(x, y)));
    return sum / (static_cast<double>(image.width()) * image.height());
}

// A pixel that is part of a text rather than of the plain ground (as the caption-fit test
// tells them apart).
bool IsInk(QRgb pixel, QRgb ground) {
    return std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
               std::abs(qBlue(pixel) - qBlue(ground)) >
           96;
}

// The text of a painted control, looked at inside its frame (two pixels in, when it is
// large enough to have one): the ground is the most frequent colour there; the ink is the
// colour that at least three of the pixels standing out from it reach in contrast (a stray
// pixel or two aside): the full colour of the glyphs' strokes, not their softened edges. No
// ink: the text is lost in its ground.
struct TextLook {
    QColor ground, ink;
    int inkPixels = 0;
    double contrast() const { return ContrastRatio(ground, ink); }
};

TextLook LookOf(const QImage& image, const QRect& within) {
    const QRect r = within.intersected(image.rect());
    const QRect inner = r.width() > 12 && r.height() > 12 ? r.adjusted(2, 2, -2, -2) : r;
    std::map<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    TextLook look;
    QRgb ground = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most)
            most = n, ground = colour;
    look.ground = QColor(ground);
    // The ink colours by contrast, highest first; the ink is the one the third pixel has.
    std::vector<std::pair<double, QRgb>> inks;
    for (const auto& [colour, n] : counts) {
        if (!IsInk(colour, ground))
            continue;
        look.inkPixels += n;
        inks.emplace_back(ContrastRatio(QColor(colour), look.ground), colour);
    }
    std::sort(inks.rbegin(), inks.rend());
    look.ink = look.ground;
    int pixels = 0;
    for (const auto& [contrast, colour] : inks) {
        look.ink = QColor(colour);
        pixels += counts[colour];
        if (pixels >= 3)
            break;
    }
    return look;
}

TextLook LookOf(const QImage& image) {
    return LookOf(image, image.rect());
}

QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string Hex(const QColor& c) {
    return c.name().toStdString();
}

class NightModeTest : public ShellTest {
  protected:
    QImage Display() {
        QApplication::processEvents();
        return Grab(&platform::DeviceWindow::instance());
    }
    // Every shown control with a text of `screen` (and of the panels it hosts), each against
    // its own ground; disabled ones are left out (their text makes no demand of contrast).
    void ExpectReadableTexts(platform::Dialog& screen, const std::string& name) {
        QWidget* widget = platform::ScreenWidget(screen);
        ASSERT_NE(widget, nullptr) << name;
        int texts = 0;
        for (QWidget* control : widget->findChildren<QWidget*>()) {
            if (!control->property("marvennaControlKind").isValid() ||
                !control->isVisibleTo(widget) || !control->isEnabled())
                continue;
            const QString text = platform::ControlText(control).trimmed();
            if (text.isEmpty())
                continue;
            ++texts;
            const TextLook look = LookOf(Grab(control));
            EXPECT_GT(look.inkPixels, 0) << name << " \"" << text.toStdString() << "\" is lost";
            EXPECT_GE(look.contrast(), TextContrast)
                << name << " \"" << text.toStdString() << "\": " << Hex(look.ink) << " on "
                << Hex(look.ground);
        }
        EXPECT_GT(texts, 0) << name;
    }
    void ExpectDark(const std::string& name) {
        const double mean = MeanLuminance(Display());
        EXPECT_LT(mean, DarkDisplay) << name;
    }
    // The task bar's title and the command bar's menu captions and their menus.
    void ExpectReadableBars(const std::string& name) {
        const QImage display = Display();
        const TextLook title =
            LookOf(display, QRect(30, 0, 150, platform::DeviceWindow::TaskBarHeight));
        if (platform::IsTaskBarShown()) {
            EXPECT_GT(title.inkPixels, 0) << name;
            EXPECT_GE(title.contrast(), TextContrast)
                << name << " title: " << Hex(title.ink) << " on " << Hex(title.ground);
        }
        for (QToolButton* button :
             platform::DeviceWindow::instance().findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            const TextLook caption = LookOf(Grab(button));
            EXPECT_GE(caption.contrast(), TextContrast)
                << name << " menu " << button->text().toStdString();
            if (QMenu* menu = button->menu()) {
                menu->ensurePolished();
                menu->adjustSize();
                const QImage items = Grab(menu);
                EXPECT_LT(MeanLuminance(items), DarkDisplay) << button->text().toStdString();
                const TextLook look = LookOf(items, items.rect().adjusted(4, 4, -4, -4));
                EXPECT_GE(look.contrast(), TextContrast)
                    << name << " menu " << button->text().toStdString() << ": " << Hex(look.ink)
                    << " on " << Hex(look.ground);
            }
        }
    }
    // A chart of one paper colour with a darker road across it, shown on the map.
    void LoadChart() {
        QImage picture(480, 480, QImage::Format_RGB32);
        picture.fill(QColor(236, 228, 200));
        QPainter painter(&picture);
        painter.fillRect(0, 230, 480, 20, QColor(120, 110, 90));
        painter.end();
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("chart.bmp"))));
        test::WriteWholeFile(folder.file("chart.cal"),
                             "$GPMAP,chart.bmp*\r\n$GPML,10.00000*\r\n$GPMR,11.00000*\r\n"
                             "$GPMT,50.00000*\r\n$GPMB,49.00000*\r\n");
        prompts.chooseFile(FromWindows1252(folder.file("chart.bmp")));
        ASSERT_TRUE(ChooseMenuItem(*screens.map, resources::commands::MapLoad));
        ASSERT_TRUE(screens.map->geoView);
    }
    void Fix() {
        navState.fixColat = 90 - 49.5;
        navState.fixWest = -10.5;
        navState.satsInUse = 7;
        navState.courseOverGround = 45;
        screens.map->setOnline(true);
        screens.map->update(SentenceCode::Gga);
    }
};

TEST_F(NightModeTest, EveryScreenIsDarkAndEveryTextReadable) {
    Start();
    SwitchNightMode(true);
    ASSERT_TRUE(platform::IsNight());

    ExpectDark("MainMenu");
    ExpectReadableTexts(*screens.mainMenu, "MainMenu");
    ExpectReadableBars("MainMenu");

    struct Top {
        const char* name;
        platform::Dialog* screen;
    } const tops[] = {{"Navigate", screens.navigate},
                      {"Hsi", screens.hsi},
                      {"Trace", screens.trace},
                      {"Setup", screens.setup},
                      {"RouteEditor", screens.routeEditor}};
    for (const Top& t : tops) {
        SCOPED_TRACE(t.name);
        t.screen->show();
        ExpectDark(t.name);
        ExpectReadableTexts(*t.screen, t.name);
        ExpectReadableBars(t.name);
        t.screen->hide();
    }

    // The panels, opened as a user opens them (their button on the host).
    struct Panel {
        const char* name;
        platform::Dialog* host;
        int button;
        platform::Dialog* panel;
    } const panels[] = {
        {"GoTo", screens.navigate, resources::navigatescreen::GoToButton, screens.goTo},
        {"Track", screens.navigate, resources::navigatescreen::TrackButton, screens.track},
        {"Route", screens.navigate, resources::navigatescreen::RouteButton, screens.route},
        {"Simulate", screens.setup, resources::setupscreen::SimulateButton, screens.simulate},
        {"TraceSetup", screens.setup, resources::setupscreen::TraceSetupButton, screens.traceSetup},
        {"PortSetup", screens.setup, resources::setupscreen::PortSetupButton, screens.portSetup},
        {"DisplaySetup", screens.setup, resources::setupscreen::DisplaySetupButton,
         screens.displaySetup},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.name);
        p.host->show();
        p.host->deliver(platform::Message{platform::MessageKind::Command, p.button});
        ASSERT_TRUE(p.panel->isVisible());
        ExpectDark(p.name);
        ExpectReadableTexts(*p.panel, p.name);
        p.host->deliver(platform::Message{platform::MessageKind::Command, p.button});
        p.host->hide();
    }

    // The map with a chart and a fix.
    screens.map->show();
    LoadChart();
    Fix();
    ExpectDark("Map");
    ExpectReadableTexts(*screens.map, "Map");
    ExpectReadableBars("Map");
    screens.map->hide();
}

// The prompts of the real display: the file chooser, a message box, a form, a picture.
TEST_F(NightModeTest, TheChooserTheBoxesTheFormsAndPicturesAreDarkAndReadable) {
    Start();
    SwitchNightMode(true);
    platform::QtPrompts real;
    auto look = [&](QWidget* prompt, const char* name) {
        ASSERT_NE(prompt, nullptr) << name;
        EXPECT_LT(MeanLuminance(Display()), DarkDisplay) << name;
        int texts = 0;
        for (QWidget* part : prompt->findChildren<QWidget*>()) {
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(part))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(part))
                text = label->text();
            if (text.trimmed().isEmpty() || !part->isVisible())
                continue;
            ++texts;
            const TextLook l = LookOf(Grab(part));
            EXPECT_GT(l.inkPixels, 0) << name << " \"" << text.toStdString() << "\" is lost";
            EXPECT_GE(l.contrast(), TextContrast)
                << name << " \"" << text.toStdString() << "\": " << Hex(l.ink) << " on "
                << Hex(l.ground);
        }
        EXPECT_GT(texts, 0) << name;
    };
    QTimer::singleShot(0, [&] {
        platform::FileChooser* chooser = platform::FileChooser::current();
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->setFolder(folder.path().string()));
        look(chooser, "chooser");
        chooser->cancel();
    });
    test::WriteWholeFile(folder.file("flight.pos"), "");
    real.openFile(u"Positions|*.pos||", u"");

    QTimer::singleShot(0, [&] {
        look(platform::DeviceBox::current(), "box");
        platform::DeviceBox::current()->answer(platform::BoxAnswer::Ok);
    });
    real.messageBox(u"can't set preferences! ", u"Error", platform::BoxStyle::OkForeground);

    QTimer::singleShot(0, [&] {
        look(platform::DeviceForm::current(), "form");
        platform::DeviceForm::current()->answer(false);
    });
    std::vector<std::u16string> values{u"tcp:10110", u"1"};
    real.editFields(u"Sharing", {u"NMEA out", u"NMEA echo"}, values);

    // Trk > Profile's picture: drawn by night too, its labels readable on its ground.
    const gpx::ProfileSample samples[] = {{0, 500}, {4000, 760}, {9000, 760}, {12000, 515}};
    platform::Surface picture(MapScreen::ProfileWidth, MapScreen::ProfileHeight);
    map::DrawElevationProfile(picture, samples, {});
    EXPECT_LT(MeanLuminance(picture.image()), DarkDisplay);
    const TextLook heights = LookOf(picture.image(), QRect(0, 0, 40, picture.height()));
    EXPECT_GE(heights.contrast(), TextContrast)
        << Hex(heights.ink) << " on " << Hex(heights.ground);
    QTimer::singleShot(0, [&] {
        look(platform::DevicePicture::current(), "picture");
        platform::DevicePicture::current()->close();
    });
    real.showPicture(u"flight.trc", picture, {u"12.0 km"});
}

// The chart by night: blue cut more than red and green, every channel darker; the overlays
// drawn over it (marker, scale bar, a team member) still stand out, the scale bar's label at text
// contrast.
TEST_F(NightModeTest, TheChartIsDimmedBlueFirstAndItsOverlaysStayReadable) {
    Start();
    screens.map->show();
    LoadChart();
    Fix();
    screens.map->drawArea();
    const QColor dayPaper(screens.map->area().image().pixel(5, 5));
    ASSERT_EQ(dayPaper, QColor(236, 228, 200));

    SwitchNightMode(true);
    screens.map->drawArea();
    const QImage& area = screens.map->area().image();
    const QColor paper(area.pixel(5, 5));
    const double red = paper.redF() / dayPaper.redF(), green = paper.greenF() / dayPaper.greenF(),
                 blue = paper.blueF() / dayPaper.blueF();
    EXPECT_LT(blue, red * 0.5) << Hex(paper);
    EXPECT_LT(blue, green * 0.5) << Hex(paper);
    EXPECT_LT(red, 0.5) << Hex(paper);
    EXPECT_LT(RelativeLuminance(paper), RelativeLuminance(dayPaper) / 5) << Hex(paper);
    EXPECT_LT(MeanLuminance(area), DarkDisplay);

    // The marker: its pen's pixels around the fix, against the paper and the road.
    const map::PixelPoint at =
        map::GeoToArea(screens.map->view, navState.fixColat, navState.fixWest);
    const QColor marker = platform::ToQColor(platform::NightInk(palette.OrangePen3.pen.colour));
    int markerPixels = 0;
    for (int y = at.y - 20; y <= at.y + 20; ++y)
        for (int x = at.x - 20; x <= at.x + 20; ++x)
            if (area.valid(x, y) && QColor(area.pixel(x, y)) == marker)
                ++markerPixels;
    EXPECT_GT(markerPixels, 10);
    EXPECT_GE(ContrastRatio(marker, paper), ControlContrast) << Hex(marker) << " on " << Hex(paper);
    const QColor road(area.pixel(5, 120));
    EXPECT_GE(ContrastRatio(marker, road), ControlContrast) << Hex(marker) << " on " << Hex(road);

    // The scale bar's label on its box.
    const std::optional<map::DrawnScaleBar>& bar = screens.map->drawnScaleBar();
    ASSERT_TRUE(bar.has_value());
    const platform::Rect box = bar->box;
    const TextLook label = LookOf(area, QRect(box.left, box.top, box.right - box.left,
                                              bar->row - map::ScaleBarTick - box.top));
    EXPECT_GT(label.inkPixels, 0);
    EXPECT_GE(label.contrast(), TextContrast) << Hex(label.ink) << " on " << Hex(label.ground);
    EXPECT_GE(ContrastRatio(label.ground, paper), 1.0);

    // A team member's diamond and label over the dimmed chart.
    platform::Surface team(120, 40);
    team.fillRect({0, 0, 120, 40}, platform::Brush{platform::NightChart(0xC8E4EC)});
    const map::TeamMarker member{20, 20, u"Alpha 2", false, false};
    map::DrawTeamMarkers(team, std::span(&member, 1));
    const TextLook name = LookOf(team.image(), QRect(30, 10, 90, 20));
    EXPECT_GT(name.inkPixels, 0);
    EXPECT_GE(name.contrast(), TextContrast) << Hex(name.ink) << " on " << Hex(name.ground);

    // And back by day: the chart as it is.
    SwitchNightMode(false);
    screens.map->drawArea();
    EXPECT_EQ(QColor(screens.map->area().image().pixel(5, 5)), dayPaper);
}

// The night palette's promise, over the colours the program's tables use: hue kept, every
// fill dark, every ink at text contrast on every fill.
TEST(NightPaletteTest, EveryInkReadsOnEveryFillAndHuesStay) {
    using platform::ColourRef;
    using platform::MakeColour;
    const ColourRef colours[] = {
        MakeColour(255, 255, 255),    MakeColour(0, 0, 0),          MakeColour(255, 0, 0),
        MakeColour(0, 255, 0),        MakeColour(255, 255, 0),      MakeColour(253, 148, 39),
        MakeColour(0, 0, 255),        MakeColour(200, 192, 192),    MakeColour(64, 64, 64),
        MakeColour(0x10, 0x2C, 0x6C), MakeColour(0xD8, 0xD8, 0xD8), MakeColour(0xE0, 0xE0, 0xE0),
        MakeColour(0xFF, 0xE0, 0x66), MakeColour(160, 0, 160),      MakeColour(0, 160, 0),
    };
    for (ColourRef day : colours) {
        const QColor d = platform::ToQColor(day);
        const QColor fill = platform::ToQColor(platform::NightFill(day));
        const QColor ink = platform::ToQColor(platform::NightInk(day));
        EXPECT_LE(RelativeLuminance(fill), 0.034) << Hex(d);
        if (d.hsvSaturation() > 60 && d.value() > 60) {
            EXPECT_NEAR(fill.hsvHue(), d.hsvHue(), 3) << Hex(d) << " fill " << Hex(fill);
            EXPECT_NEAR(ink.hsvHue(), d.hsvHue(), 15) << Hex(d) << " ink " << Hex(ink);
        }
        for (ColourRef under : colours) {
            const QColor ground = platform::ToQColor(platform::NightFill(under));
            EXPECT_GE(ContrastRatio(ink, ground), TextContrast)
                << Hex(ink) << " on " << Hex(ground);
        }
    }
    platform::SetNightColours(false);
    EXPECT_EQ(platform::ShownInk(MakeColour(255, 0, 0)), MakeColour(255, 0, 0));
    EXPECT_EQ(platform::ShownFill(MakeColour(255, 0, 0)), MakeColour(255, 0, 0));
}

}  // namespace
}  // namespace marvenna::testing
