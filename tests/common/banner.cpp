#include "common/banner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace qpt;

const char* kStamp = "Mon Jan  6 10:20:30 1992";

TEST(Banner, EachProgramsLines) {
    EXPECT_EQ(format_banner(kSavlintBanner, " SAVLINT ", kStamp),
              " SAVLINT  -- Version 1.0.074" + std::string(28, ' ') + kStamp +
                  "\n\n       Copyright (C) Vandrel 1990, 1991, 1992.\n" + std::string(30, ' ') +
                  "All rights reserved.\n");
    EXPECT_EQ(format_banner(kPlotqBanner, "PLOTQ", kStamp),
              "PLOTQ    -- Version 1.0.091" + std::string(28, ' ') + kStamp +
                  "\n       Copyright (C) Vandrel 1990, 1991, 1992.\n" + std::string(30, ' ') +
                  "All rights reserved.\n");
    EXPECT_EQ(format_banner(kMpickBanner, " MPICK  ", kStamp).substr(0, 55 + 24),
              " MPICK   -- Version 2.1.071" + std::string(28, ' ') + kStamp);
    EXPECT_EQ(format_banner(kQlxxrefBanner, "QLXXREF ", kStamp),
              std::string("QLXXREF  -- Version 1.5\t\t\t") + kStamp +
                  "\n\t Copyright (C) Vandrel 1991, 1992.\n\t\t\tAll rights reserved.\n");
}

TEST(Banner, EmptyNameHandsBackTheVersion) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(show_version_banner(kSavlintBanner, "", kStamp), "1.0.074");
    EXPECT_EQ(show_version_banner(kQlxxrefBanner, "", kStamp), " 1.5 ");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Banner, BuildStamp) {
    EXPECT_STREQ(make_build_stamp("Jan  6 1992", "10:20:30").data(), "Mon Jan  6 10:20:30 1992");
    EXPECT_STREQ(make_build_stamp("Feb 29 2024", "23:59:59").data(), "Thu Feb 29 23:59:59 2024");
    EXPECT_STREQ(make_build_stamp("Dec 31 1999", "00:00:00").data(), "Fri Dec 31 00:00:00 1999");
}

// A key source that reports a key after a number of probes.
struct FakeKeys {
    static inline int calls = 0, key_after = 0, waited_ms = 0;
    static inline bool took = false;
    static bool probe(int wait_ms, bool take) {
        ++calls;
        if (calls >= key_after) {
            took = take;
            return true;
        }
        waited_ms += wait_ms;
        return false;
    }
};

TEST(Banner, KeyEndsThePauseAndIsTakenOnlyWhenAsked) {
    set_key_probe(FakeKeys::probe);
    for (bool take : {true, false}) {
        FakeKeys::calls = 0;
        FakeKeys::key_after = 1;
        FakeKeys::took = !take;
        auto start = std::chrono::steady_clock::now();
        pause_ticks(36, take);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_EQ(FakeKeys::calls, 1);
        EXPECT_EQ(FakeKeys::took, take);
    }
    set_key_probe(nullptr);
}

TEST(Banner, TickPauseLastsThirtySevenTicks) {
    // A probe that sleeps as asked and never sees a key.
    set_key_probe([](int wait_ms, bool) {
        timespec t{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
        nanosleep(&t, nullptr);
        return false;
    });
    auto start = std::chrono::steady_clock::now();
    pause_ticks(36, true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    set_key_probe(nullptr);
    EXPECT_GE(seconds, 37 * 65536.0 / 1193180.0);
    EXPECT_LT(seconds, 2.5);
}

}  // namespace
