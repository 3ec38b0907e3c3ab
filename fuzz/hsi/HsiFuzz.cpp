// Receiver lines as the HSI meets them: each line of the input goes through the sentence
// parser, and the state it leaves is drawn as the HSI screen draws it, the instrument and the
// satellite view. Damaged fields reach the drawing as any 32-bit value; the sanitizers abort
// on an overflow or a conversion out of range. The first byte chooses what is shown: the
// bearing pointer, the OBS arrow, the glide slope, north-up, and whether the target (course,
// distance, altitude, OBS course) is taken from the positions line of the input as the Go-To
// panel does.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GreatCircle.h"
#include "core/NavState.h"
#include "core/SentenceParser.h"
#include "hsi/HsiRenderer.h"
#include "platform/drawing/Surface.h"

using namespace marvenna;

namespace {

hsi::HsiLook Look() {
    hsi::HsiLook look;
    look.background = {0xFFFFFF};
    look.thinPen = {0x000000, 1};
    look.thickPen = {0x000000, 2};
    look.drawText = 0x000000;
    look.drawBack = 0xFFFFFF;
    look.onCentre = {0x00FF00};
    look.offCentre = {0x0000FF};
    look.centreLine = {0x00FF00, 1};
    look.usedSatellite = {0x0000FF};
    look.font = {"Tahoma", 18, true};
    return look;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    InitDegToRad();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const hsi::PointerOutline outline = hsi::BuildPointerOutline();
    static platform::Surface image(hsi::ImageSize, hsi::ImageSize);
    const uint8_t mode = data[0];
    navState = NavState{};
    navState.geoidSeparation = 48;

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        const SentenceCode code = ParseSentence(line.data());
        if (code == SentenceCode::Position && (mode & 16) != 0) {
            // As "Load GoTo" takes it: the positions line becomes the target.
            navState.targetColat = navState.posColat;
            navState.targetWest = navState.posWest;
            navState.targetAltitude = navState.posAltitude;
            navState.selectedObsCourse = navState.posObsCourse;
        }
        if (code == SentenceCode::Gga)
            ComputeCourseDistance();
    }

    hsi::InstrumentInputs in;
    in.look = Look();
    in.course = navState.courseOverGround;
    in.bearing = navState.targetCourse;
    in.targetDistance = navState.targetDistance;
    in.altitude = navState.altitude;
    in.targetAltitude = navState.targetAltitude;
    in.obsActive = (mode & 1) != 0;
    in.obsCourse = navState.selectedObsCourse;
    in.bearingActive = (mode & 2) != 0;
    in.pointerBrush = {0xFF0000};
    in.pointerOutline = &outline;
    in.glideSlopeActive = (mode & 4) != 0;
    in.glideSlopeTenths = 30;
    hsi::DrawInstrument(image, in);

    hsi::SkyInputs sky;
    sky.look = Look();
    sky.course = navState.courseOverGround;
    sky.northUp = (mode & 8) != 0;
    sky.satellites = navState.satellites;
    hsi::DrawSatelliteView(image, sky);
    return 0;
}
