// The program's forms of library routines: the tone gated by the sound
// setting, the tick wait on a test clock, and the library set-up's
// directories.
#include "mpick/variants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/colors.h"
#include "screenlib/help.h"
#include "screenlib/messages.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "tests/mpick/harness.h"
#include "tests/screenlib/snapshot.h"

namespace {

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kDay = 86400 * kSecond;

// A clock that moves only when slept on, and starts again at midnight.
struct TestClock {
    // Runs on past kDay while the installed clock reports it modulo kDay, so a test can tell that
    // midnight went by although the code under test sees the time fall back to 0.
    static inline int64_t now = 0;
    static inline std::vector<int64_t> sleeps;
    static void install(int64_t at) {
        now = at;
        sleeps.clear();
        mpick::set_tick_clock({[] { return now % kDay; },
                               [](int64_t ns) {
                                   sleeps.push_back(ns);
                                   now += ns;
                               }});
    }
};

class Ticks : public ::testing::Test {
protected:
    // The clock is shared by the whole program, so an empty one is set after each test to keep the
    // test clock from reaching later tests.
    void TearDown() override { mpick::set_tick_clock({}); }
};

TEST_F(Ticks, CountFollowsTheClockSinceMidnight) {
    for (int64_t ns : std::vector<int64_t>{0, kSecond, 3600 * kSecond, 12345678901LL, kDay - 1}) {
        TestClock::install(ns);
        uint32_t t = mpick::read_tick_count();
        EXPECT_EQ(t, mpick::ticks_at(ns));
        // Together these bound the tick: it began at or before ns and the next begins after it, so
        // a count rounded up instead of down fails.
        EXPECT_LE(mpick::tick_start_ns(t), ns) << ns;
        EXPECT_GT(mpick::tick_start_ns(t + 1), ns) << ns;
    }
    // At about 18.2065 ticks a second, one second gives 18 and an hour 65543: fractions are
    // dropped.
    EXPECT_EQ(mpick::ticks_at(kSecond), 18u);
    EXPECT_EQ(mpick::ticks_at(3600 * kSecond), 65543u);
    EXPECT_EQ(mpick::ticks_at(kDay - 1), 1573040u) << "the BIOS count at which midnight resets it";
    mpick::set_tick_clock({});
    EXPECT_LE(mpick::read_tick_count(), 1573040u);
}

TEST_F(Ticks, WaitSleepsPastItsTicks) {
    struct Case {
        int duration;
        int64_t ticks;  // whole ticks waited from the start of a tick
    };
    // The duration is not a tick count: 10 waits 3 ticks, 25 waits 6, and 0 still waits one, the
    // same as 4.
    for (Case c : {Case{10, 3}, Case{4, 1}, Case{0, 1}, Case{25, 6}}) {
        int64_t start = mpick::tick_start_ns(1000);
        TestClock::install(start);
        mpick::wait_ticks(c.duration);
        // Time moves only by sleeping, so the end can be compared exactly: from tick 1000,
        // duration 10 must stop right where 1003 begins.
        EXPECT_EQ(TestClock::now, mpick::tick_start_ns(1000 + c.ticks)) << c.duration;
        EXPECT_EQ(TestClock::sleeps.size(), 1u) << "slept, not spun";
    }
    // From the middle of a tick the wait is shorter by what had passed.
    TestClock::install(mpick::tick_start_ns(1000) + 20000000);
    mpick::wait_ticks(10);
    EXPECT_EQ(TestClock::now, mpick::tick_start_ns(1003));
}

TEST_F(Ticks, WaitEndsAtMidnight) {
    // Started a tick before midnight: the count starts again at 0, which ends the wait.
    int64_t start = mpick::tick_start_ns(mpick::ticks_at(kDay - 1));
    TestClock::install(start);
    mpick::wait_ticks(10);
    // now is not wrapped here. The wait starts at tick 1573040, so a target of 1573043 could never
    // be met once the count restarts; the upper limit allows less than three ticks past midnight.
    EXPECT_GE(TestClock::now, kDay);
    EXPECT_LT(TestClock::now, kDay + mpick::tick_start_ns(3));
}

TEST_F(Ticks, ToneSoundsAndWaitsOnlyWithSoundOn) {
    struct Case {
        int sound;
        int frequency;
        int tones;
    };
    // Tone and sleep go together: frequency 0 gives neither, even with sound on, while 30000 still
    // gives both.
    for (Case c : {Case{1, 250, 1}, Case{0, 250, 0}, Case{1, 0, 0}, Case{1, 30000, 1}}) {
        kit::kit_test_start("");
        scr::color_state().sound = c.sound;
        TestClock::install(mpick::tick_start_ns(500));
        mpick::sound_tone(c.frequency, 10);
        EXPECT_EQ(snapshot::parse(kit::kit_test_log()).tones, c.tones) << c.sound << " " << c.frequency;
        EXPECT_EQ(TestClock::sleeps.empty(), c.tones == 0);
    }
    // The library's beep goes through the tone once the variants are on.
    kit::kit_test_start("");
    scr::reset_library();
    scr::color_state().sound = 0;
    mpick::use_library_variants();
    scr::beep();
    // The log is not started again between the two beeps, so the later count of 1 comes from the
    // second beep alone.
    EXPECT_EQ(snapshot::parse(kit::kit_test_log()).tones, 0);
    scr::color_state().sound = 1;
    scr::beep();
    EXPECT_EQ(snapshot::parse(kit::kit_test_log()).tones, 1);
    scr::reset_library();
}

class LibInit : public mpick_test::ProjectTest {};

TEST_F(LibInit, DescriptionAndHelpDirectories) {
    start();
    struct Case {
        const char* argument;
        const char* directory;
    };
    // A backslash is added only where the argument lacks one, and a null argument falls back to
    // \desc\.
    for (Case c : {Case{"C:\\QPT2", "C:\\QPT2\\"}, Case{"X\\", "X\\"}, Case{nullptr, "\\desc\\"}}) {
        kit::kit_test_start("");
        scr::reset_library();
        // Removed each time so that the 640 bytes read below come from this call and not from an
        // earlier pass.
        std::remove(proj("STRINGS.KVT").c_str());
        mpick::scr_lib_init(c.argument);
        EXPECT_EQ(testutil::read_file(proj("STRINGS.KVT")), std::string(640, '\xFF'));
        EXPECT_TRUE(kit::kit_whole_screen().shown);
        EXPECT_EQ(kit::kit_screen_attr(12, 40), kit::kit_attribute_byte(43)) << "the base window is up";
        EXPECT_EQ(mpick::description_dir(), c.directory);
        EXPECT_EQ(scr::help_dir(), c.directory);
        EXPECT_EQ(scr::lib_settings().start_dir, "D:\\PROJ");
    }
}

TEST_F(LibInit, LongStartDirectoryIsKeptWhole) {
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH";
    testutil::make_dirs(proj(deep));
    start(deep);
    scr::reset_library();
    mpick::scr_lib_init("C:\\QPT2");
    std::string expected = "D:\\PROJ\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH";
    // Guards the test's own input: 7 characters for D:\PROJ plus eight times 9 make 79.
    EXPECT_GT(expected.size(), 66u);
    EXPECT_EQ(scr::lib_settings().start_dir, expected);
}

}  // namespace
