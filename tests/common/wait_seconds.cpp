/*
 * Times qpt::wait_seconds on the steady clock and checks that it ends by whole realtime seconds,
 * not by elapsed time.
 */
#include "common/wait_seconds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

double timed(int16_t seconds) {
    auto start = std::chrono::steady_clock::now();
    qpt::wait_seconds(seconds);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(WaitSeconds, ZeroOrLessReturnsAtOnce) {
    EXPECT_LT(timed(0), 0.05);
    EXPECT_LT(timed(-5), 0.05);
}

TEST(WaitSeconds, EndsAtTheClockSecond) {
    timespec before{}, after{};
    clock_gettime(CLOCK_REALTIME, &before);
    double seconds = timed(2);
    clock_gettime(CLOCK_REALTIME, &after);
    // Begun at 10.9, a wait of 2 may end at 12.0, after only 1.1 seconds.
    EXPECT_GT(seconds, 0.95);
    EXPECT_LE(seconds, 2.1);
    EXPECT_EQ(after.tv_sec, before.tv_sec + 2);
}

}  // namespace
