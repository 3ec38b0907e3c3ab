#pragma once
// One report of the receiver as a trace holds it: GGA, GSA, three GSV and RMC, for the second
// `s` of 10:14, each sentence with its checksum.

#include <cstdio>
#include <string>

#include "tests/support/NmeaBuilder.h"

namespace marvenna::testing {

inline std::string ReceiverReport(int s) {
    char t[24];
    std::snprintf(t, sizeof t, "1014%02d.00", s);
    const std::string time = t;
    return test::NmeaSentence("GPGGA," + time +
                              ",4819.1041,N,01027.1620,E,1,10,0.9,516.3,M,47.9,M,,") +
           test::NmeaSentence("GPGSA,A,3,02,05,07,09,13,15,18,20,24,29,,,1.5,0.9,1.2") +
           test::NmeaSentence("GPGSV,3,1,10,02,63,048,49,05,38,121,39,07,71,283,49,09,22,205,33") +
           test::NmeaSentence("GPGSV,3,2,10,13,47,167,43,15,14,082,29,18,09,251,27,20,30,312,36") +
           test::NmeaSentence("GPGSV,3,3,10,24,55,229,47,29,18,140,31") +
           test::NmeaSentence("GPRMC," + time + ",A,4819.1041,N,01027.1620,E,0.0,258.0,140624,,,A");
}

}  // namespace marvenna::testing
