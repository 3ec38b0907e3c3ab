// The scoped owner of a fan-out hook: what it leaves plugged when made, moved, reset and
// destroyed, heard through the fan-out's own dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/UpdateFanOut.h"

namespace {

using marvenna::SentenceCode;
using marvenna::gps::ScopedHook;
using marvenna::gps::ShareSlot;
using marvenna::gps::UpdateFanOut;
using marvenna::gps::UpdateHookSlot;

constexpr const char* Line = "$GPVTG,,T,,M,0.0,N,0.0,K*4E\r\n";

class ScopedHookTest : public ::testing::Test {
  public:
    ScopedHook update(UpdateHookSlot slot, std::string name) {
        return ScopedHook(fanOut, slot,
                          [this, name](SentenceCode, const char*) { heard.push_back(name); });
    }
    ScopedHook log(std::string name) {
        return ScopedHook(fanOut, [this, name](const char*, size_t) { heard.push_back(name); });
    }
    ScopedHook share(ShareSlot slot, std::string name) {
        return ScopedHook(fanOut, slot,
                          [this, name](SentenceCode, const char*, marvenna::gps::SentenceSource) {
                              heard.push_back(name);
                          });
    }
    std::vector<std::string> hear() {
        heard.clear();
        fanOut.dispatchLive(SentenceCode::Vtg, Line);
        fanOut.logRaw(Line, 1);
        return heard;
    }

    UpdateFanOut fanOut;
    UpdateFanOut otherFanOut;  // outlives the test's owners, as the program's fan-out does
    std::vector<std::string> heard;
};

TEST_F(ScopedHookTest, EachKindIsPluggedWhileItsOwnerLivesAndUnpluggedAfter) {
    struct Case {
        const char* kind;
        ScopedHook (*make)(ScopedHookTest&);
    };
    const Case cases[] = {
        {"update", [](ScopedHookTest& t) { return t.update(UpdateHookSlot::Map, "map"); }},
        {"log", [](ScopedHookTest& t) { return t.log("log"); }},
        {"share", [](ScopedHookTest& t) { return t.share(ShareSlot::Team, "team"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        {
            ScopedHook owner = c.make(*this);
            EXPECT_TRUE(owner.owns());
            EXPECT_EQ(hear().size(), 1u);
        }
        EXPECT_TRUE(hear().empty());
    }
}

TEST_F(ScopedHookTest, OnlyItsOwnSlotIsUnpluggedAndTheFixedOrderStays) {
    ScopedHook route = update(UpdateHookSlot::RoutePanel, "route");
    ScopedHook team = share(ShareSlot::Team, "team");
    ScopedHook output = share(ShareSlot::NmeaOutput, "output");
    ScopedHook logged = log("log");
    {
        ScopedHook navigate = update(UpdateHookSlot::Navigate, "navigate");
        ScopedHook setup = update(UpdateHookSlot::TraceSetup, "setup");
        EXPECT_EQ(hear(), (std::vector<std::string>{"navigate", "route", "setup", "output", "team",
                                                    "log"}));
    }
    EXPECT_EQ(hear(), (std::vector<std::string>{"route", "output", "team", "log"}));
    EXPECT_TRUE(fanOut.plugged(UpdateHookSlot::RoutePanel));
    EXPECT_FALSE(fanOut.plugged(UpdateHookSlot::Navigate));
}

TEST_F(ScopedHookTest, AnEmptyOwnerFilledLaterPlugsThenAndAMovedFromOneUnplugsNothing) {
    ScopedHook hsi;  // the screen's owner before the screen is set up
    EXPECT_FALSE(hsi.owns());
    EXPECT_TRUE(hear().empty());
    hsi = update(UpdateHookSlot::Hsi, "hsi");
    EXPECT_EQ(hear(), std::vector<std::string>{"hsi"});

    ScopedHook moved(std::move(hsi));
    EXPECT_FALSE(hsi.owns());
    hsi.reset();  // an empty owner's reset leaves the slot alone
    hsi = ScopedHook();
    EXPECT_EQ(hear(), std::vector<std::string>{"hsi"});
    moved.reset();
    EXPECT_FALSE(moved.owns());
    EXPECT_TRUE(hear().empty());
}

TEST_F(ScopedHookTest, AssigningAnOwnerKeepsTheNewHookAndEmptiesOnlyADifferentSlot) {
    // Plugged again into its own slot (a screen set up twice): the new hook stays.
    ScopedHook owner = update(UpdateHookSlot::Map, "old map");
    owner = update(UpdateHookSlot::Map, "new map");
    EXPECT_EQ(hear(), std::vector<std::string>{"new map"});
    // An owner of another slot, or of another kind, takes over: the old slot is emptied.
    owner = update(UpdateHookSlot::Hsi, "hsi");
    EXPECT_EQ(hear(), std::vector<std::string>{"hsi"});
    EXPECT_FALSE(fanOut.plugged(UpdateHookSlot::Map));
    owner = log("log");
    EXPECT_EQ(hear(), std::vector<std::string>{"log"});
    owner = share(ShareSlot::NmeaOutput, "output");
    EXPECT_EQ(hear(), std::vector<std::string>{"output"});
    // The same slot of another fan-out is another slot.
    ScopedHook elsewhere(otherFanOut, ShareSlot::NmeaOutput,
                         [](SentenceCode, const char*, marvenna::gps::SentenceSource) {});
    owner = std::move(elsewhere);
    EXPECT_TRUE(hear().empty());
    auto& self = owner;
    owner = std::move(self);  // self-assignment keeps the slot
    EXPECT_TRUE(owner.owns());
}

TEST_F(ScopedHookTest, AResetOwnerLeavesALaterOwnerOfItsSlotAlone) {
    ScopedHook first = update(UpdateHookSlot::TraceRecording, "first");
    first.reset();
    EXPECT_TRUE(hear().empty());
    ScopedHook second = update(UpdateHookSlot::TraceRecording, "second");
    first.reset();
    first = ScopedHook();
    EXPECT_EQ(hear(), std::vector<std::string>{"second"});
}

}  // namespace
