// Start-up wires the NMEA output to the navigation modes: with the output on a loopback port
// of the test's own, following a route sends after each GGA the RMB whose origin is the
// waypoint before the target and whose destination is the target the Go-To panel shows.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/NavState.h"
#include "core/Windows1252.h"
#include "gps/UpdateFanOut.h"
#include "navigation/GoToPanel.h"
#include "navigation/RoutePanel.h"
#include "resources/RoutePanelLayout.h"
#include "tests/gps/support/LoopbackServer.h"
#include "tests/shell/ShellFixture.h"
#include "tests/team/Broker.h"

namespace marvenna::testing {
namespace {

std::string Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

class NmeaOutputWiringTest : public ShellTest {};

TEST_F(NmeaOutputWiringTest, FollowingARouteNamesItsOriginAndTarget) {
    const uint16_t port = team::testing::FreePort();
    std::ofstream(folder.file("settings.ini"))
        << "[SOFTWARE.Apps.ZEQ-HSI]\nNmeaOut=tcp:127.0.0.1:" << port << "\n";
    Start();
    ASSERT_TRUE(prompts.boxes().empty());
    const std::string a =
        Write(folder.file("Start.pos"), "$GPHOM,01000.0000,E,4800.0000,N,500,0,0,0*12\r\n");
    const std::string b =
        Write(folder.file("Tower.pos"), "$GPHOM,01006.0000,E,4800.0000,N,510,0,0,0*12\r\n");
    const std::string route =
        Write(folder.file("Two.wpt"),
              "$GPRT,1,200,0*12\r\n$GPWPT,Start," + a + "*12\r\n$GPWPT,Tower," + b + "*12\r\n");
    screens.navigate->show();
    screens.navigate->showRoute(true);
    prompts.chooseFile(FromWindows1252(route));
    ASSERT_TRUE(Press(*screens.route, resources::routepanel::LoadButton));
    ASSERT_TRUE(Press(*screens.route, resources::routepanel::SwitchButton));
    screens.route->stepWaypoint(true);
    ASSERT_NE(screens.route->currentWaypoint(), nullptr);
    ASSERT_EQ(screens.route->currentWaypoint()->title, u"Tower");

    const int client = ConnectToLoopback(port);
    ASSERT_GE(client, 0);
    const char gga[] = "$GPGGA,101400.00,4759.0000,N,01003.0000,E,1,10,0.9,516.3,M,47.9,M,,*6A\r\n";
    gps::updateFanOut.dispatchLive(SentenceCode::Other, "$GPXXX\r\n");  // takes the client in
    ReceiveUntilQuiet(client, std::chrono::milliseconds(300));
    ParseSentence(gga);
    gps::updateFanOut.dispatchLive(SentenceCode::Gga, gga);
    const std::string sent = ReceiveUntilQuiet(client, std::chrono::milliseconds(300));
    close(client);
    const size_t rmb = sent.find("$GPRMB,");
    ASSERT_NE(rmb, std::string::npos) << sent;
    const std::string line = sent.substr(rmb, sent.find('\n', rmb) - rmb);
    // Tower at 48 N 10° 6' E (written truncated, as every sentence field of ours).
    EXPECT_NE(line.find(",Start,Tower,4800.0000,N,0100"), std::string::npos) << line;
    EXPECT_EQ(ToUtf8(screens.goTo->shownTitle()), "Tower");
}

}  // namespace
}  // namespace marvenna::testing
