#include <gtest/gtest.h>

#include "screenbase/ScreenStack.h"

using namespace marvenna;

TEST(ScreenStack, ElevenPushesKeepTheFirstTen) {
    ScreenStack stack;
    // The stack only stores the pointers; distinct addresses stand for ten screens.
    char places[11];
    auto screen = [&](int i) { return reinterpret_cast<platform::Dialog*>(&places[i]); };
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(stack.push(screen(i)));
    EXPECT_FALSE(stack.push(screen(10)));
    EXPECT_EQ(stack.count(), 10);
    for (int i = 9; i >= 0; --i) EXPECT_EQ(stack.pop(), screen(i));
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.count(), 0);
}
