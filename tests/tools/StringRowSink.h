#pragma once
// The row writer's sink for the tools' tests: collects the blocks, and fails on request after a
// number of them.

#include <string>
#include <string_view>

#include "tools/NmeaRows.h"

namespace marvenna::nmea {

class StringSink final : public RowSink {
  public:
    void write(std::string_view block) override {
        ++blocks;
        if (failAfter >= 0 && blocks > failAfter) {
            failedNow = true;
            return;
        }
        text.append(block);
    }
    bool failed() const override { return failedNow; }

    std::string text;
    int blocks = 0;
    int failAfter = -1;
    bool failedNow = false;
};

}  // namespace marvenna::nmea
