#pragma once
// The receiver's side of a rate test: an endless stream of whole sentences (GGA, GSV, RMC,
// each with its own time and a right checksum), handed out in chunks of any size, as the
// bytes of one 100 ms tick at a given rate. It counts what it handed out, so a test can tell
// whether every byte and every sentence got through.

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/NmeaBuilder.h"

namespace marvenna::testing {

class SentenceStream {
  public:
    // The next `count` bytes of the stream.
    std::string next(size_t count) {
        std::string out;
        while (out.size() < count) {
            if (at_ == current_.size())
                nextSentence();
            const size_t take = std::min(count - out.size(), current_.size() - at_);
            out.append(current_, at_, take);
            at_ += take;
            if (at_ == current_.size()) {
                ++complete_;
                lastComplete_ = current_;
            }
        }
        sent_ += out.size();
        return out;
    }

    size_t sentBytes() const { return sent_; }
    // Sentences handed out through their line feed, and the last of them.
    size_t completeSentences() const { return complete_; }
    const std::string& lastComplete() const { return lastComplete_; }

  private:
    void nextSentence() {
        const unsigned second = serial_ % 86400;
        char time[16];
        std::snprintf(time, sizeof time, "%02u%02u%02u", second / 3600, second / 60 % 60,
                      second % 60);
        switch (serial_ % 3) {
            case 0:
                current_ = test::NmeaSentence(std::string("GPGGA,") + time +
                                              ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
                break;
            case 1:
                current_ = test::NmeaSentence(
                    "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,"
                    "292,00");
                break;
            default:
                current_ =
                    test::NmeaSentence(std::string("GPRMC,") + time +
                                       ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
                break;
        }
        ++serial_;
        at_ = 0;
    }

    std::string current_;
    size_t at_ = 0;
    unsigned serial_ = 0;
    size_t sent_ = 0;
    size_t complete_ = 0;
    std::string lastComplete_;
};

}  // namespace marvenna::testing
