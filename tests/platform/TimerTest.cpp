// Screen timers through the virtual clock.

#include "tests/platform/ProbeScreen.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using ::testing::ElementsAre;

// A screen whose map has an entry for timer 151 alone, so that any other id has to fall through to
// defaultTimer.
class OneTimerScreen : public platform::Dialog {
  public:
    OneTimerScreen() : Dialog(ProbeLayout) {}
    std::vector<std::string> log;

  protected:
    const platform::MessageMapBase* messageMap() const override {
        // Static, so the map is built once and the pointer returned stays good after the call.
        static const platform::MessageMap<OneTimerScreen> map{
            platform::OnTimer(151, &OneTimerScreen::onTick)};
        return &map;
    }
    void defaultTimer(int id) override { log.push_back("default " + std::to_string(id)); }

  private:
    void onTick() { log.push_back("tick"); }
};

class TimerTest : public ScreenTest {
  protected:
    ProbeScreen screen;
};

// The first tick is due at 500 ms exactly. The last advance crosses 1000 and 1500 in one step, and
// both ticks arrive: missed periods are not merged.
TEST_F(TimerTest, APeriodicTimerFiresAtEachPeriodWithItsId) {
    screen.startTimer(152, 500);
    clock.advance(499);
    EXPECT_TRUE(screen.log.empty());
    clock.advance(1);
    clock.advance(1000);
    EXPECT_THAT(screen.log, ElementsAre("timer 152", "timer 152", "timer 152"));
}

// Timer 7 is due at 100, 200 and 300, timer 8 at 150 and 300. For 300, timer 8 was put back in
// line at 150 and timer 7 only at 200, so 8 goes first.
TEST_F(TimerTest, AnEntryForOneIdWinsOverTheEntryForAny) {
    screen.startTimer(7, 100);
    screen.startTimer(8, 150);
    clock.advance(300);
    EXPECT_THAT(screen.log, ElementsAre("timer 7 own", "timer 8", "timer 7 own", "timer 8",
                                        "timer 7 own"));  // at 300 ms: 8 was due first
}

// Restarted at 1 ms, the timer is next due at 501. The first advance stops at 500, one short, and
// the old period of 1 ms must not fire on the way.
TEST_F(TimerTest, RestartingAnIdTakesTheNewPeriodFromNow) {
    screen.startTimer(150, 1);
    clock.advance(1);
    screen.startTimer(150, 500);
    clock.advance(499);
    EXPECT_EQ(screen.log.size(), 1u);
    clock.advance(1);
    EXPECT_EQ(screen.log.size(), 2u);
}

TEST_F(TimerTest, AStoppedTimerFiresNoMore) {
    screen.startTimer(151, 100);
    clock.advance(100);
    screen.stopTimer(151);
    clock.advance(1000);
    EXPECT_THAT(screen.log, ElementsAre("timer 151"));
}

TEST_F(TimerTest, OtherIdsGoToTheDefaultHandler) {
    OneTimerScreen one;
    one.startTimer(151, 100);
    one.startTimer(99, 100);
    clock.advance(100);
    EXPECT_THAT(one.log, ElementsAre("tick", "default 99"));
}

TEST_F(TimerTest, DestroyingAScreenStopsItsTimers) {
    screen.startTimer(151, 100);
    screen.destroy();
    clock.advance(1000);
    EXPECT_TRUE(screen.log.empty());
    // The clock itself must have let go of the timer; an empty log alone could mean that the ticks
    // were dropped.
    EXPECT_EQ(clock.runningCount(), 0);
}

// The clock itself.
struct Recorder : platform::TimerClient {
    std::vector<std::pair<int64_t, int>> fired;
    // Must be set before the clock first advances: onTimerExpired reads the time through it.
    VirtualClock* clock = nullptr;
    void onTimerExpired(int id) override { fired.emplace_back(clock->nowMs(), id); }
};

// During a callback nowMs() is the time the timer was due, not the end of the advance. Both are
// due at 60, and timer 2 goes first because it was rescheduled at 30, timer 1 at 40.
TEST(VirtualClock, FiresInTimeOrderAndTiesInTheOrderTheyWereScheduled) {
    VirtualClock clock;
    Recorder r;
    r.clock = &clock;
    clock.start(r, 2, 30);
    clock.start(r, 1, 20);
    clock.advance(60);
    using P = std::pair<int64_t, int>;
    EXPECT_THAT(r.fired, ElementsAre(P{20, 1}, P{30, 2}, P{40, 1}, P{60, 2}, P{60, 1}));
    EXPECT_EQ(clock.nowMs(), 60);
}

}  // namespace
}  // namespace marvenna::testing
