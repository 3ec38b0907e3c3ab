#pragma once
// The map screen through the real dialog, offscreen: the virtual clock, scripted prompts, a
// temporary folder for images, calibration and track files, and temporary settings. Images
// are made here at run time; calibration files are written by hand, as an independent
// writer would, so that the reader is checked against the format and not against itself.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/Windows1252.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "platform/io/Registry.h"
#include "platform/widgets/Shell.h"
#include "screenbase/Palette.h"
#include "screenbase/ScreenStack.h"
#include "screenbase/ScreenSwitch.h"
#include "screenbase/Screens.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/TempDir.h"

namespace marvenna::testing {

inline void Settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

inline std::u16string Wide(const std::string& utf8) {
    return FromWindows1252(utf8);
}

// The five lines an independent writer makes for a map (plain signed degrees).
inline std::string CalibrationLines(const std::string& name, double lonLeft, double lonRight,
                                    double latTop, double latBottom,
                                    const std::string& topNeighbour = "") {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s$GPML,%.5f*\r\n$GPMR,%.5f*\r\n$GPMT,%.5f%s%s*\r\n$GPMB,%.5f*\r\n",
                  name.empty() ? "" : ("$GPMAP," + name + "*\r\n").c_str(), lonLeft, lonRight,
                  latTop, topNeighbour.empty() ? "" : ",", topNeighbour.c_str(), latBottom);
    return text;
}

class MapTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDegToRad();
        palette.create();
        navState = NavState{};
        platform::RegistryKey::setSettingsFile(dir.file("settings.ini"));
        // The user's data folder (calibrations the map's folder does not take) is the test's.
        if (const char* former = std::getenv("XDG_DATA_HOME"))
            formerDataHome_ = former;
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        hsi = std::make_unique<HsiScreen>();
        hsi->create();
        map = std::make_unique<MapScreen>();
        map->create();
        RegisterScreen(ScreenId::Hsi, screens.hsi, hsi.get());
        RegisterScreen(ScreenId::Map, screens.map, map.get());
    }
    void TearDown() override {
        ClearScreens();
        map.reset();
        hsi.reset();
        MapScreen::setRunDefaultMap(u"");
        if (formerDataHome_)
            setenv("XDG_DATA_HOME", formerDataHome_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        ScreenTest::TearDown();
    }

    // An image of one colour; JPEG unless the name ends otherwise.
    std::string image(const std::string& name, int width, int height,
                      QColor colour = QColor(255, 255, 255)) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(colour);
        const std::string path = dir.file(name);
        EXPECT_TRUE(img.save(QString::fromStdString(path)));
        return path;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        test::WriteWholeFile(path, bytes);
        return path;
    }
    // Map > Load of `path` through the file dialog.
    void loadMap(const std::string& path) {
        prompts.chooseFile(Wide(path));
        ASSERT_TRUE(ChooseMenuItem(*map, resources::commands::MapLoad));
    }
    void showMap() {
        map->show();
        Settle();
        map->repaint();
        Settle();
    }
    // A GGA as the assembler hands it on: the fix, then the fan-out's map hook.
    void fix(double colat, double west, int sats = 7, int course = 0) {
        navState.fixColat = colat;
        navState.fixWest = west;
        navState.satsInUse = sats;
        navState.courseOverGround = course;
        map->update(SentenceCode::Gga);
    }
    QColor areaPixel(int x, int y) const { return QColor(map->area().image().pixel(x, y)); }

    // The user's calibration folder of the test.
    std::string userCalibrations() const { return dir.file("data") + "/marvenna/calibrations"; }

    test::TempDir dir;
    std::optional<std::string> formerDataHome_;
    std::unique_ptr<HsiScreen> hsi;
    std::unique_ptr<MapScreen> map;
};

}  // namespace marvenna::testing
