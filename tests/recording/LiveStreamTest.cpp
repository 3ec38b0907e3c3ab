// A known receiver stream through the real sentence assembler and the program's fan-out
// into each of the three recordings: what each file holds, read independently of the
// program's own readers.

#include <cstring>
#include <string>
#include <vector>

#include "core/NavState.h"
#include "gps/ReceiveRing.h"
#include "gps/SentenceAssembler.h"
#include "gps/UpdateFanOut.h"
#include "resources/TraceLayout.h"
#include "tests/recording/TraceFixture.h"

namespace marvenna::testing {
namespace {

namespace ids = resources::tracescreen;

// The link as the assembler sees it, over a ring the test fills.
class RingSide final : public gps::ReceiveSide {
  public:
    bool hasPort() const override { return true; }
    bool takeByte(uint8_t& byte, bool& gapBefore) override { return ring.take(byte, gapBefore); }
    void reopenPort() override {}
    void setEvents(gps::LinkEvents*) override {}
    void feed(std::string_view bytes) {
        for (char c : bytes) ring.put(static_cast<uint8_t>(c));
    }
    gps::ReceiveRing ring;
};

const std::string Gga1 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
const std::string Rmc1 = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const std::string Gsa = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
const std::string GgaLost = "$GPGGA,123520,4807.039,N,01131.001,E,0,00,,,M,,M,,*47\r\n";
const std::string Rmc2 = "$GPRMC,123520,V,,,,,,,230394,,*6A\r\n";
const std::string Gga3 = "$GPGGA,123521,4808.000,S,00012.500,W,1,05,1.1,12.0,M,1.0,M,,*47\r\n";
// Bytes of a binary protocol in front, a zero among them, a line without "*" in between.
const std::string Binary("\xB5\x62\x01\x07\x00\x00\x5C", 7);
const std::string NoStar = "$GPGGA,garbled\r\n";

// The stream in ticks: the first GGA arrives split over two of them.
const std::vector<std::string> Ticks = {
    Binary + Gga1.substr(0, 30),
    Gga1.substr(30) + Gsa + Rmc1,
    NoStar + GgaLost + Rmc2,
    Gga3,
};

class LiveStreamTest : public TraceTest {
  protected:
    void SetUp() override {
        TraceTest::SetUp();
        trace->loadDocSettings();
    }
    void run() {
        for (const std::string& tick : Ticks) {
            link.feed(tick);
            assembler.tick();
        }
    }
    RingSide link;
    gps::SentenceAssembler assembler{link, gps::updateFanOut};
};

double LittleEndianDouble(const std::string& bytes, size_t at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[at + i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST_F(LiveStreamTest, EachRecordingHoldsWhatTheStreamPredicts) {
    startRecording(ids::TraceButton, true, dir.file("s.trc"));
    run();
    stopRecording(ids::TraceButton);
    // GGA and RMC while satellites are in use; nothing from the GGA that lost them on.
    EXPECT_EQ(test::ReadWholeFile(dir.file("s.trc")), Gga1 + Rmc1 + Gga3);

    navState = NavState{};
    startRecording(ids::TrackButton, true, dir.file("s.trk"));
    run();
    stopRecording(ids::TrackButton);
    const std::string track = test::ReadWholeFile(dir.file("s.trk"));
    ASSERT_EQ(track.size(), 32u);
    EXPECT_NEAR(LittleEndianDouble(track, 0), 90.0 - (48.0 + 7.038 / 60.0), 1e-9);
    EXPECT_NEAR(LittleEndianDouble(track, 8), -(11.0 + 31.0 / 60.0), 1e-9);
    EXPECT_NEAR(LittleEndianDouble(track, 16), 90.0 + (48.0 + 8.0 / 60.0), 1e-9);
    EXPECT_NEAR(LittleEndianDouble(track, 24), 12.5 / 60.0, 1e-9);

    startRecording(ids::LogButton, true, dir.file("s.log"));
    run();
    stopRecording(ids::LogButton);
    std::string all;
    for (const std::string& tick : Ticks) all += tick;
    EXPECT_EQ(test::ReadWholeFile(dir.file("s.log")), all);
}

}  // namespace
}  // namespace marvenna::testing
