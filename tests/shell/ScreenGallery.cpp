// screen_gallery FOLDER [ZOOM]: starts the program's screens as start-up does, shows each
// top-level screen and each panel in its host in turn, and saves a picture of the whole
// display for each into FOLDER (gallery-NAME.png). For looking at layouts; not a test.

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <filesystem>

#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/PortSetupPanel.h"
#include "gps/SimulatePanel.h"
#include "hsi/HsiScreen.h"
#include "map/MapScreen.h"
#include "navigation/GlideSlopePanel.h"
#include "navigation/GoToPanel.h"
#include "navigation/NavigateScreen.h"
#include "navigation/ObsPanel.h"
#include "navigation/RoutePanel.h"
#include "navigation/TrackPanel.h"
#include "platform/widgets/DeviceBox.h"
#include "platform/widgets/DeviceForm.h"
#include "platform/widgets/DevicePicture.h"
#include "gpx/FileFigures.h"
#include "map/ProfilePicture.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/FileChooser.h"
#include "platform/widgets/MessageMap.h"
#include "platform/widgets/QtPrompts.h"
#include "platform/widgets/QtTimers.h"
#include "platform/io/Registry.h"
#include "platform/io/SerialPort.h"
#include "platform/widgets/Services.h"
#include "platform/widgets/Shell.h"
#include "recording/TraceScreen.h"
#include "recording/TraceSetupPanel.h"
#include "resources/Commands.h"
#include "resources/NavigateLayout.h"
#include "resources/SetupLayout.h"
#include "route/RouteEditorScreen.h"
#include "shell/DisplaySetupPanel.h"
#include "shell/MainMenuScreen.h"
#include "shell/SetupScreen.h"
#include "shell/Startup.h"
#include "screenbase/Screens.h"

using namespace marvenna;

// Runs as one straight script: prepare the environment, start the screens, then bring up one view
// after another and let the save lambda picture the whole display. Modal prompts are handled by
// queuing a zero timer before the call that opens them; the timer fires in the prompt's own event
// loop, takes the picture and closes it. Returns 2 without a folder argument, otherwise 0 even
// when pictures could not be written.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_gallery FOLDER [ZOOM]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int zoom = argc > 2 ? std::atoi(argv[2]) : 1;
    // The last argument 0 keeps a platform already set in the environment, so a caller can still
    // watch the run on a real display. Qt reads the variable when QApplication is constructed, so
    // it has to be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ApplyZoom(zoom);
    platform::LoadProgramFonts();
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    platform::RegistryKey::setSettingsFile(folder + "/gallery-settings.ini");
    // A silent receiver on a pseudo-terminal, so that start-up opens its port without a box.
    int master = -1, slave = -1;
    // If no pseudo-terminal can be had, the override is skipped and start-up goes on. Both
    // descriptors stay open until the process ends, because closing the master would hang up the
    // slave side.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        platform::SetPortOverride("COM1:", ttyname(slave));
    }
    platform::QtTimers timers;
    platform::QtPrompts prompts;
    platform::Services::install(timers, prompts);
    int saved = 0;
    {
        // The inner block bounds the window's life: it is destroyed before the services are
        // uninstalled, and TearDown still runs while it exists.
        platform::DeviceWindow display;
        display.show();
        StartUp();
        screens.mainMenu->create();
        screens.mainMenu->show();
        // Pending events are processed first so that layout and painting are done before the grab.
        // This also fires any zero timer already queued, so a timer meant for a prompt must not be
        // waiting when save is called. Only files really written are counted.
        auto save = [&](const char* name) {
            QApplication::processEvents();
            const QPixmap picture = display.grab();
            const std::string path = folder + "/gallery-" + name + ".png";
            if (picture.save(QString::fromStdString(path))) ++saved;
        };
        save("MainMenu");
        // The table copies the screen pointers, so it has to be built after StartUp has filled
        // them in.
        struct Top {
            const char* name;
            platform::Dialog* screen;
        } const tops[] = {{"Navigate", screens.navigate}, {"Map", screens.map},
                          {"Hsi", screens.hsi},           {"Trace", screens.trace},
                          {"Setup", screens.setup},       {"RouteEditor", screens.routeEditor}};
        for (const Top& t : tops) {
            t.screen->show();
            save(t.name);
            t.screen->hide();
        }
        // The map with the demo chart and a fix on it, loaded as a user loads it.
        screens.map->show();
        // Queued before the MapLoad command, since the chooser exists only while that command is
        // being handled; current() is used here without a null check.
        QTimer::singleShot(0, [&] {
            platform::FileChooser* chooser = platform::FileChooser::current();
            chooser->setFolder(MARVENNA_DEMO_DIR);
            chooser->setNameText("erlenried.jpeg");
            chooser->accept();
        });
        screens.map->deliver(
            platform::Message{platform::MessageKind::Command, resources::commands::MapLoad});
        // Positions are kept in degrees from the north pole and positive to the west: 48.315° N
        // becomes 41.685, and 10.47° E becomes -10.47. The fields are set directly, before update,
        // because no sentence is parsed here.
        navState.fixColat = 90 - 48.315;
        navState.fixWest = -10.47;
        navState.satsInUse = 7;
        navState.courseOverGround = 60;
        screens.map->setOnline(true);
        screens.map->update(SentenceCode::Gga);
        save("MapChart");
        screens.map->setOnline(false);
        screens.map->hide();
        // Panels open as a user opens them: their button on the host, pressed twice more
        // to close them again (OBS and GS appear once go-to is on).
        auto press = [](platform::Dialog& host, int id) {
            host.deliver(platform::Message{platform::MessageKind::Command, id});
        };
        struct Panel {
            const char* name;
            platform::Dialog* host;
            int button;
        } const panels[] = {
            {"GoTo", screens.navigate, resources::navigatescreen::GoToButton},
            {"Track", screens.navigate, resources::navigatescreen::TrackButton},
            {"Route", screens.navigate, resources::navigatescreen::RouteButton},
            {"Simulate", screens.setup, resources::setupscreen::SimulateButton},
            {"TraceSetup", screens.setup, resources::setupscreen::TraceSetupButton},
            {"PortSetup", screens.setup, resources::setupscreen::PortSetupButton},
            {"DisplaySetup", screens.setup, resources::setupscreen::DisplaySetupButton},
        };
        // The host must be shown before the press, and the panel is closed before its host is
        // hidden, so that it is not left open for the next entry on the same host.
        for (const Panel& p : panels) {
            p.host->show();
            press(*p.host, p.button);
            save(p.name);
            press(*p.host, p.button);
            p.host->hide();
        }
        // The prompts: the chooser for opening and for saving, and a question over it.
        screens.mainMenu->show();
        QTimer::singleShot(0, [&] {
            save("ChooserOpen");
            platform::FileChooser::current()->cancel();
        });
        prompts.openFile(u"Positions|*.pos|txt|*.txt||", u"");
        QTimer::singleShot(0, [&] {
            save("ChooserSave");
            // Queued only after the ChooserSave picture, whose event processing would otherwise
            // run it before the question is up. accept() then meets the existing file and asks;
            // the answer No leaves the chooser open, so cancel() has to end it.
            QTimer::singleShot(0, [&] {
                save("QuestionBox");
                platform::DeviceBox::current()->answer(platform::BoxAnswer::No);
            });
            platform::FileChooser::current()->accept();  // the name is the first picture's
            platform::FileChooser::current()->cancel();
        });
        prompts.saveFile(u"Positions|*.POS||", WideFileName(folder + "/gallery-MainMenu.png"));
        // The sharing form of the display setup's "Share...", with values a user might give.
        QTimer::singleShot(0, [&] {
            save("SharingForm");
            platform::DeviceForm::current()->answer(false);
        });
        // Values pair with the labels below by position: the third, broker.example:8883, belongs
        // to Broker. The two lists must keep the same length and order.
        std::vector<std::u16string> sharing{u"tcp:10110", u"1", u"broker.example:8883",
                                            u"team/alpha", u"Alpha 2", u"10",
                                            u"/home/pilot/.team", u"/etc/ssl/team-ca.pem"};
        prompts.editFields(u"Sharing",
                           {u"NMEA out", u"NMEA echo", u"Broker", u"Topic", u"Name",
                            u"Interval [s]", u"Credentials", u"CA file"},
                           sharing);
        // Trk > Profile... of the demo flight.
        {
            std::string message;
            const std::string trace = folder + "/gallery-demo.trc";
            // Works on a copy in the output folder, removed again below. Overwriting lets a copy
            // left by an interrupted run be replaced instead of making copy_file throw.
            std::filesystem::copy_file(std::string(MARVENNA_DEMO_DIR) + "/demo-flight.nmea", trace,
                                       std::filesystem::copy_options::overwrite_existing);
            // When the figures cannot be read, the Profile picture is left out and only the final
            // count shows it.
            if (const std::optional<gpx::FileFigures> demo = gpx::ReadFileFigures(trace, message)) {
                platform::Surface picture(MapScreen::ProfileWidth, MapScreen::ProfileHeight);
                map::DrawElevationProfile(picture, demo->profile, {});
                QTimer::singleShot(0, [&] {
                    save("Profile");
                    platform::DevicePicture::current()->close();
                });
                // The caption is fixed text, not computed from the figures just read, so a
                // different demo flight needs new lines. They agree among themselves: 18.52 km in
                // 528 s of moving time is 126 km/h.
                prompts.showPicture(u"demo.trc", picture,
                                    {u"18.52 km, 18.55 km in 3D, 532 points",
                                     u"0:08:51, moving 0:08:48 (above 1 km/h)",
                                     u"average 126 km/h, maximum 163 km/h",
                                     u"climb 250 m, descent 248 m (5 m dead band)"});
            }
            std::filesystem::remove(trace);
        }
        TearDown();
    }
    // Comes before the end of main destroys timers and prompts, which were installed from local
    // objects.
    platform::Services::uninstall();
    // A complete run reports 20: the main menu, six screens, the map with its chart, seven panels
    // and five prompts.
    std::printf("%d pictures in %s\n", saved, folder.c_str());
    return 0;
}
