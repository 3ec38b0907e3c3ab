/*
 * Registers the program's own fonts with fontconfig and builds the QFonts that dialogs and drawing
 * use. LoadProgramFonts puts a configuration in force for the process and records its path, which
 * ProgramFontsFile returns. DialogQFont sizes a font from points, while ToQFont works from a cell
 * height in pixels and measures candidates with CellHeight.
 */
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QRawFont>
#include <cmath>
#include <climits>
#include <string>
#include <vector>

#include "platform/drawing/QtFont.h"
#include "platform/widgets/Shell.h"

namespace marvenna::platform {

namespace {

std::string g_fontsFile;

std::string ExecutableDir() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    // readlink() adds no terminating zero, so the string is built from the returned length.
    std::string exe(path, static_cast<size_t>(length));
    return exe.substr(0, exe.rfind('/'));
}

uint16_t BigEndian16(const QByteArray& table, int offset) {
    return static_cast<uint16_t>((static_cast<uint8_t>(table[offset]) << 8) |
                                 static_cast<uint8_t>(table[offset + 1]));
}

}  // namespace

// Ascent and descent are rounded separately: at 10 px with 1000 units per em, 960 and 260 give 10
// + 3 = 13, where rounding the sum would give 12. A font without usable tables falls back to Qt's
// metrics.
int CellHeight(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    constexpr int WinAscentAt = 74, WinDescentAt = 76, UnitsPerEmAt = 18;
    if (raw.isValid() && os2.size() >= WinDescentAt + 2 && head.size() >= UnitsPerEmAt + 2) {
        const double unitsPerEm = BigEndian16(head, UnitsPerEmAt);
        if (unitsPerEm > 0) {
            const double scale = raw.pixelSize() / unitsPerEm;
            return static_cast<int>(std::lround(BigEndian16(os2, WinAscentAt) * scale) +
                                    std::lround(BigEndian16(os2, WinDescentAt) * scale));
        }
    }
    return QFontMetrics(font).height();
}

bool LoadProgramFonts() {
    const std::string name = "marvenna-fonts.conf";
    std::vector<std::string> places;
    const std::string dir = ExecutableDir();
    if (!dir.empty()) places.push_back(dir + "/../share/marvenna/fonts/" + name);
    places.push_back(std::string(MARVENNA_FONTS_INSTALL_DIR) + "/" + name);
    places.push_back(std::string(MARVENNA_FONTS_SOURCE_DIR) + "/" + name);
    // The first readable place that also loads wins. Each attempt starts from a fresh system
    // configuration, so a failed one leaves nothing behind for the next.
    for (const std::string& place : places) {
        if (access(place.c_str(), R_OK) != 0) continue;
        FcConfig* config = FcInitLoadConfig();  // the system's configuration
        if (config == nullptr) return false;
        if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(place.c_str()),
                                  FcTrue) ||
            !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
            FcConfigDestroy(config);
            continue;
        }
        FcConfigDestroy(config);  // the current configuration holds its own reference
        g_fontsFile = place;
        return true;
    }
    return false;
}

std::string ProgramFontsFile() { return g_fontsFile; }

QFont DialogQFont(const resources::FontSpec& spec) {
    QFont font(QString::fromUtf8(spec.face));
    // The handheld's MulDiv(points, dpi, 72), rounded to nearest.
    font.setPixelSize(std::max(1, (spec.pointSize * DeviceDpi + 36) / 72));
    font.setBold(spec.bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont ToQFont(const Font& spec) {
    QFont font(QString::fromUtf8(spec.face));
    font.setBold(spec.bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    int size = std::max(1, spec.pixelHeight);
    // Shrinks the em size until the whole cell fits. With the metrics of the CellHeight example
    // and a height of 16, sizes 16, 15 and 14 give cells of 19, 18 and 17, and 13 gives 15, so 13
    // is taken.
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (CellHeight(font) <= spec.pixelHeight) break;
    }
    // Needed when the loop runs down to 1, a size it never sets itself.
    font.setPixelSize(size);
    return font;
}

QFont WithoutAntialias(QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace marvenna::platform
