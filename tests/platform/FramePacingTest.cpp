// The display's frame pacing on the virtual clock, through Qt's own repaint path: a widget of
// the window asks for repaints with update(), the event loop hands Qt's update requests to
// the window, and the widget's paint events are what reached the display.

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/widgets/DeviceWindow.h"
#include "tests/support/ScreenInput.h"

namespace marvenna::testing {
namespace {

using platform::DeviceWindow;

// A square that paints its value's grey and notes the clock's time and the value of each
// paint.
class Counter final : public QWidget {
  public:
    Counter(QWidget* parent, const platform::Timers& clock) : QWidget(parent), clock_(clock) {
        setGeometry(10, 40, 20, 20);
    }
    void set(int value) {
        value_ = value;
        update();
    }
    struct Paint {
        int64_t atMs;
        int value;
    };
    std::vector<Paint> paints;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(value_, value_, value_));
        paints.push_back({clock_.nowMs(), value_});
    }

  private:
    const platform::Timers& clock_;
    int value_ = 0;
};

class FramePacingTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window = &DeviceWindow::instance();
        window->setFramePacing(true);
        counter = new Counter(window, clock);
        counter->show();
        counter->raise();
        settle();
    }
    void TearDown() override {
        delete counter;
        window->setFramePacing(false);
        ScreenTest::TearDown();
    }
    // Whatever is pending painted, and a quiet time since.
    void settle() {
        QApplication::processEvents();
        clock.advance(DeviceWindow::MinFramePeriodMs);
        QApplication::processEvents();
        clock.advance(1000);
        counter->paints.clear();
    }

    DeviceWindow* window = nullptr;
    Counter* counter = nullptr;
};

TEST_F(FramePacingTest, ARepaintAfterAQuietTimeIsDoneInTheSamePass) {
    counter->set(7);
    QApplication::processEvents();
    ASSERT_EQ(counter->paints.size(), 1U);
    EXPECT_EQ(counter->paints[0].value, 7);
    EXPECT_FALSE(window->isFrameHeld());
    EXPECT_EQ(clock.runningCount(), 0);
}

TEST_F(FramePacingTest, RepaintsEveryTenMsArePaintedEveryFortyWithTheLatestState) {
    const int64_t start = clock.nowMs();
    constexpr int Steps = 30;  // 300 ms
    for (int i = 1; i <= Steps; ++i) {
        counter->set(i);
        QApplication::processEvents();
        clock.advance(10);
    }
    // Nothing asked for since the last request: the held frame comes when its time is due,
    // with the last value, and nothing is left to run.
    clock.advance(DeviceWindow::MinFramePeriodMs);
    QApplication::processEvents();
    const auto& paints = counter->paints;
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints.front().atMs, start) << "the first one at once";
    EXPECT_EQ(paints.front().value, 1);
    for (size_t i = 1; i < paints.size(); ++i) {
        EXPECT_GE(paints[i].atMs - paints[i - 1].atMs, DeviceWindow::MinFramePeriodMs)
            << "paint " << i;
        // Each frame shows the latest value at its time: value v was set at (v - 1) * 10 ms,
        // and a due frame is painted as the clock reaches its time, before that step's set.
        const int latest = static_cast<int>((paints[i].atMs - start) / 10);
        EXPECT_EQ(paints[i].value, std::min(latest, Steps)) << "paint " << i;
    }
    // At 0, then every 40 ms up to 320, the frame of the last two values held from 280.
    EXPECT_EQ(paints.size(), 9U);
    EXPECT_EQ(paints.back().atMs - start, 320);
    EXPECT_EQ(paints.back().value, Steps);
    EXPECT_FALSE(window->isFrameHeld());
    EXPECT_EQ(clock.runningCount(), 0);
}

TEST_F(FramePacingTest, AHeldFrameIsPaintedWhenAskedForOrWhenTheClockGoes) {
    counter->set(1);
    QApplication::processEvents();
    clock.advance(5);
    counter->set(2);
    QApplication::processEvents();
    ASSERT_TRUE(window->isFrameHeld());
    ASSERT_EQ(counter->paints.size(), 1U);
    // Before the display's pixels are read.
    window->paintHeldFrame();
    ASSERT_EQ(counter->paints.size(), 2U);
    EXPECT_EQ(counter->paints.back().value, 2);
    EXPECT_EQ(clock.runningCount(), 0);

    // The clock it waits on uninstalled: the frame is painted then, not lost (Qt asks for no
    // other repaint while widgets wait for one), and later repaints go on.
    clock.advance(5);
    counter->set(3);
    QApplication::processEvents();
    ASSERT_TRUE(window->isFrameHeld());
    platform::Services::uninstall();
    EXPECT_FALSE(window->isFrameHeld());
    ASSERT_EQ(counter->paints.size(), 3U);
    EXPECT_EQ(counter->paints.back().value, 3);
    counter->set(4);
    QApplication::processEvents();
    ASSERT_EQ(counter->paints.size(), 4U) << "without a clock every repaint is done at once";
    EXPECT_EQ(counter->paints.back().value, 4);

    // A new clock starts its own times: the first repaint on it is done at once.
    platform::Services::install(clock, prompts);
    counter->set(5);
    QApplication::processEvents();
    ASSERT_EQ(counter->paints.size(), 5U);
    EXPECT_EQ(counter->paints.back().value, 5);
}

}  // namespace
}  // namespace marvenna::testing
