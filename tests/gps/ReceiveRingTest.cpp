#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gps/ReceiveRing.h"

using marvenna::gps::ReceiveRing;
using marvenna::gps::RingSize;

namespace {

uint8_t PatternByte(int i) {
    return static_cast<uint8_t>(i % 251);
}

void Put(ReceiveRing& ring, int count, int firstIndex = 0) {
    for (int i = 0; i < count; ++i) ring.put(PatternByte(firstIndex + i));
}

// Takes `count` bytes and checks they continue the pattern at `firstIndex`, none after a gap.
void TakeExpectingPattern(ReceiveRing& ring, int count, int firstIndex) {
    for (int i = 0; i < count; ++i) {
        uint8_t byte = 0;
        bool gap = true;
        ASSERT_TRUE(ring.take(byte, gap)) << "byte " << i;
        ASSERT_EQ(byte, PatternByte(firstIndex + i)) << "byte " << i;
        ASSERT_FALSE(gap) << "byte " << i;
    }
}

TEST(ReceiveRing, WrapsFromTheLastIndexToZeroOnBothSides) {
    ReceiveRing ring;
    const int32_t first = RingSize - 192;
    Put(ring, first);
    TakeExpectingPattern(ring, first, 0);
    EXPECT_EQ(ring.readPos(), first);
    EXPECT_EQ(ring.writePos(), first);

    Put(ring, 500, first);  // the last 192 indices, then 0..307
    EXPECT_EQ(ring.writePos(), 308);
    EXPECT_EQ(ring.unreadCount(), 500);
    TakeExpectingPattern(ring, 500, first);
    EXPECT_EQ(ring.readPos(), 308);
    EXPECT_EQ(ring.unreadCount(), 0);
    uint8_t byte = 0;
    bool gap = false;
    EXPECT_FALSE(ring.take(byte, gap));
}

TEST(ReceiveRing, AFullRingDropsTheNewestBytesAndMarksWhereTheyWere) {
    ReceiveRing ring;
    Put(ring, RingSize);
    for (int i = 0; i < 10; ++i) ring.put('X');
    EXPECT_EQ(ring.unreadCount(), RingSize);
    EXPECT_EQ(ring.droppedBytes(), 10u);

    TakeExpectingPattern(ring, RingSize, 0);  // the old bytes are all there, in order
    ring.put('Y');
    uint8_t byte = 0;
    bool gap = false;
    ASSERT_TRUE(ring.take(byte, gap));
    EXPECT_EQ(byte, 'Y');
    EXPECT_TRUE(gap);
    ring.put('Z');
    ASSERT_TRUE(ring.take(byte, gap));
    EXPECT_EQ(byte, 'Z');
    EXPECT_FALSE(gap);  // the mark is reported once
}

TEST(ReceiveRing, FillingAgainBeforeTheGapIsReachedWidensTheOneGap) {
    ReceiveRing ring;
    Put(ring, RingSize);  // old bytes
    ring.put('X');        // lost: the gap
    TakeExpectingPattern(ring, 100, 0);
    for (int i = 0; i < 100; ++i) ring.put('B');  // stored after the gap
    ring.put('C');  // full again: the B stretch and C are lost as well
    EXPECT_EQ(ring.droppedBytes(), 1u + 100u + 1u);
    EXPECT_EQ(ring.unreadCount(), RingSize - 100);

    ring.put('D');
    TakeExpectingPattern(ring, RingSize - 100, 100);
    uint8_t byte = 0;
    bool gap = false;
    ASSERT_TRUE(ring.take(byte, gap));
    EXPECT_EQ(byte, 'D');
    EXPECT_TRUE(gap);
    EXPECT_EQ(ring.unreadCount(), 0);
}

TEST(ReceiveRing, ResetEmptiesTheRingAndForgetsAGap) {
    ReceiveRing ring;
    Put(ring, RingSize + 3);
    bool alsoRan = false;
    ring.reset([&] { alsoRan = true; });
    EXPECT_TRUE(alsoRan);
    EXPECT_EQ(ring.unreadCount(), 0);
    EXPECT_EQ(ring.readPos(), 0);
    EXPECT_EQ(ring.writePos(), 0);
    ring.put('A');
    uint8_t byte = 0;
    bool gap = true;
    ASSERT_TRUE(ring.take(byte, gap));
    EXPECT_EQ(byte, 'A');
    EXPECT_FALSE(gap);
    EXPECT_EQ(ring.droppedBytes(), 3u);  // the count is for the whole run
}

// One writer thread, one reader: every byte arrives once and in order, or is counted as
// lost, and nothing arrives that was not written.
TEST(ReceiveRing, AWriterAndAReaderThreadKeepTheStreamInOrder) {
    ReceiveRing ring;
    constexpr int Total = 200000;
    std::thread writer([&] {
        for (int i = 0; i < Total; ++i) ring.put(PatternByte(i));
    });
    std::vector<uint8_t> got;
    got.reserve(Total);
    int gaps = 0;
    auto drainOnce = [&] {
        uint8_t byte = 0;
        bool gap = false;
        while (ring.take(byte, gap)) {
            gaps += gap ? 1 : 0;
            got.push_back(byte);
        }
    };
    while (got.size() + ring.droppedBytes() < static_cast<size_t>(Total)) drainOnce();
    writer.join();
    drainOnce();
    EXPECT_EQ(got.size() + ring.droppedBytes(), static_cast<size_t>(Total));
    if (ring.droppedBytes() == 0) {
        EXPECT_EQ(gaps, 0);
        for (int i = 0; i < Total; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], PatternByte(i));
    }
}

}  // namespace
