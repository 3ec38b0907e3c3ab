#pragma once
// The sentences the program sends to other programs and autopilots while it steers (RMB, APB,
// XTE), built from the same numbers the HSI shows: the distance and course to the target that
// the Navigate hook computes on every GGA, the selected OBS course, and the route's arrival
// radius. Each ends with its real checksum and CR LF (unlike the program's own file lines,
// whose "*12" is a constant). Free functions of a snapshot, no globals; no Qt.
//
//   $GPRMB,A,0.12,R,ORIGIN,DEST,4807.0380,N,01131.0000,E,1.3,258.0,95.5,V,A*hh
//   $GPAPB,A,A,0.12,R,N,V,V,258.0,T,DEST,258.0,T,258.0,T,A*hh
//   $GPXTE,A,A,0.12,R,N,A*hh

#include <cstdint>
#include <string>
#include <string_view>

#include "core/NavState.h"

namespace marvenna::gps {

// What the steering sentences are made of, read from navState and the navigation modes.
struct SteeringSnapshot {
    double targetColat = 0.0;      // [deg]
    double targetWest = 0.0;       // [deg]
    int32_t targetDistance = 0;    // [m], as the HSI shows it
    int32_t targetCourse = 0;      // [deg] bearing from the fix to the target
    int32_t courseOverGround = 0;  // [deg]
    int32_t speedKmh = 0;          // [km/h]
    bool obsActive = false;        // a course is selected: the cross-track error follows it
    int32_t obsCourse = 0;         // [deg]
    int32_t arrivalRadius = -1;    // [m]; below 0 no arrival circle (no route radius)
    std::string originName;        // the waypoint we come from, may be empty
    std::string destinationName;   // the target's title
};

// The cross-track error [m] and the side to steer: the target's distance times the sine of
// the angle between the bearing and the selected course, the angle brought into -180..180 as
// the HSI's deviation arrow takes it. 0 without a selected course. Positive: the course line
// lies to the right, steer right.
double CrossTrackMetres(const SteeringSnapshot& s);

// "$GPRMB,...*hh\r\n" and so on. Names are made safe for a field: characters that would end
// or break one (",", "*", "$", "!", "\\", "^", "~", control bytes and bytes above 126) become
// "_", and a name is cut to 20 characters.
std::string RmbSentence(const SteeringSnapshot& s);
std::string ApbSentence(const SteeringSnapshot& s);
std::string XteSentence(const SteeringSnapshot& s);

// The checksum of a sentence's text between "$" (or "!") and "*" (exclusive), the XOR of its
// bytes.
uint8_t SentenceChecksum(std::string_view body);

// `line` with its checksum made right: the text from "$" up to "*" (or the line end) gets
// "*hh\r\n". A line without "$" or "!" at its start comes back empty (nothing to send).
std::string WithChecksum(std::string_view line);

}  // namespace marvenna::gps
