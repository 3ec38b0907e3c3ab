#pragma once
// Positions files (".pos"): one line in the program's own sentence form,
//   $GPHOM,<lon>,<E|W>,<lat>,<N|S>,<altitude>,<separation>,<obs flag>,<obs course>...*12\r\n
// read by the Go-To panel, the Trace screen and the route's waypoints, written by the Trace
// screen in two variants. No Qt; user-interface thread only (the reader goes through the
// sentence parser, which writes navState).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/LineFile.h"
#include "core/SentenceParser.h"

namespace marvenna {

// Room for a positions file's first line, line feed and terminating zero included. Both
// written variants stay well under it; a longer first line is no positions line and reads as
// no line at all.
inline constexpr size_t PositionsLineRoom = 100;

// What the first line of a positions file carried: the position-file fields of navState after
// the line went through the sentence parser (for a line that is not "$GPHOM" they are the
// values the fields already held).
struct PositionsRecord {
    SentenceCode code = SentenceCode::Other;  // Position for a "$GPHOM" line
    double colat = 0.0;                       // [deg] posColat
    double west = 0.0;                        // [deg] posWest
    int32_t altitude = 0;                     // [m] posAltitude, separation applied
    bool obsFlag = false;                     // posObsFlag
    int32_t obsCourse = 0;                    // [deg] posObsCourse
    bool coordinatesGiven = false;            // a "$GPHOM" line with both coordinate fields
};

// Whether `record` holds a position a target may be made of: a "$GPHOM" line that gave both
// coordinates, each a finite angle in its range (colatitude 0 to 180, longitude -180 to
// 180). A line of another sentence leaves the former values in the record, and a field that
// overflows (a huge or "nan" minutes field) gives no place on the earth.
bool IsReadablePosition(const PositionsRecord& record);

// Reads the first line of `file` and hands it to the sentence parser, whatever sentence it is.
// False, with nothing parsed, when the file has no line (empty, no line feed) or its first
// line does not fit PositionsLineRoom.
bool ReadPositionsFile(LineFile& file, PositionsRecord& out);

// The captured variant from the GGA texts as received: longitude and latitude each with their
// hemisphere ("01131.0000,E", "4807.0380,N"), altitude and geoidal separation in metres.
std::string CapturedPositionsLine(std::string_view lonText, std::string_view latText,
                                  std::string_view altText, std::string_view sepText);

// The typed variant: position in the internal forms, altitude in whole metres (separation
// already applied, so the separation field is "0"), the OBS flag and course (written in both
// cases).
std::string TypedPositionsLine(double colat, double west, int32_t altitude, bool withObs,
                               int32_t obsCourse);

}  // namespace marvenna
