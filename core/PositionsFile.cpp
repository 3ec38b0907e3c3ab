#include "core/PositionsFile.h"

#include <cmath>
#include <cstdio>

#include "core/Coordinates.h"
#include "core/NavState.h"

namespace marvenna {

bool ReadPositionsFile(LineFile& file, PositionsRecord& out) {
    char line[PositionsLineRoom];
    if (!ReadLine(file, line, sizeof line) || line[0] == '\0')
        return false;
    out.code = ParseSentence(line);
    out.colat = navState.posColat;
    out.west = navState.posWest;
    out.altitude = navState.posAltitude;
    out.obsFlag = navState.posObsFlag;
    out.obsCourse = navState.posObsCourse;
    SentenceFields fields;
    SplitSentence(line, fields);
    out.coordinatesGiven =
        out.code == SentenceCode::Position && !fields.field[1].empty() && !fields.field[3].empty();
    return true;
}

bool IsReadablePosition(const PositionsRecord& record) {
    return record.coordinatesGiven && std::isfinite(record.colat) && std::isfinite(record.west) &&
           record.colat >= 0.0 && record.colat <= 180.0 && std::fabs(record.west) <= 180.0;
}

std::string CapturedPositionsLine(std::string_view lonText, std::string_view latText,
                                  std::string_view altText, std::string_view sepText) {
    std::string line = "$GPHOM,";
    line.append(lonText).append(",").append(latText).append(",").append(altText);
    line.append(",").append(sepText).append(",0,").append(",0,").append("*12\r\n");
    return line;
}

std::string TypedPositionsLine(double colat, double west, int32_t altitude, bool withObs,
                               int32_t obsCourse) {
    char lon[SentenceLonRoom];
    char lat[SentenceLatRoom];
    FormatSentenceLon(west, lon, sizeof lon);
    FormatSentenceLat(colat, lat, sizeof lat);
    char tail[48];
    // Two numbers of 11 characters make a tail of 33, so 48 bytes are enough.
    std::snprintf(tail, sizeof tail, ",%d,0,%d,%d*12\r\n", static_cast<int>(altitude),
                  withObs ? 1 : 0, static_cast<int>(obsCourse));
    std::string line = "$GPHOM,";
    line.append(lon).append(",").append(lat).append(tail);
    return line;
}

}  // namespace marvenna
