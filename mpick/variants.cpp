/*
 * Counts clock ticks from local midnight and builds the beep and its wait on them, beside the
 * library's set-up calls. Readings go through now_ns and sleeps through sleep_ns, which use the
 * clock given to set_tick_clock or else the system's. ticks_at and tick_start_ns must agree on
 * where a tick begins, because wait_ticks uses one to plan its sleep and the other to test for the
 * end.
 */
#include "mpick/variants.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "kit/kit.h"
#include "screenlib/colors.h"
#include "screenlib/help.h"
#include "screenlib/messages.h"
#include "screenlib/screenrun.h"
#include "screenlib/setup.h"

namespace mpick {
namespace {

// The BIOS clock: 1193180 / 65536 ticks a second.
constexpr int64_t kTickNumerator = 1193180;
constexpr int64_t kTickDenominator = 65536;
constexpr int64_t kNsPerSecond = 1000000000;

struct VariantState {
    TickClock clock;
};

VariantState& variant_state() {
    static VariantState state;
    return state;
}

int64_t system_now_ns() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    // Built from the local wall-clock fields, so a change of the system time moves the tick count
    // too.
    int64_t seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return seconds * kNsPerSecond + ts.tv_nsec;
}

int64_t now_ns() {
    const TickClock& c = variant_state().clock;
    return c.now_ns ? c.now_ns() : system_now_ns();
}

void sleep_ns(int64_t ns) {
    const TickClock& c = variant_state().clock;
    if (c.sleep_ns)
        c.sleep_ns(ns);
    else
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

}  // namespace

void use_library_variants() {
    scr::MessageState& s = scr::message_state();
    s.older_form = true;
    s.beep_routine = beep;
}

void scr_lib_init(const char* description_dir) {
    scr::run_screen(nullptr, 0, 0, 0);  // without a table its first call makes the base window
    scr::init_field_store();
    scr::init_start_dir();
    scr::init_desc_dir(description_dir, '\\', "\\desc\\");
    scr::init_help_dir();
}

const std::string& description_dir() { return scr::lib_settings().desc_dir; }

void beep() { sound_tone(250, 10); }

void sound_tone(int frequency, int duration) {
    if (frequency <= 0 || !scr::sound_enabled()) return;
    // The kit takes hundredths of a second: duration / 5 ticks of 1/18.2 s.
    int hundredths = static_cast<int>((duration / 5) * 100 * kTickDenominator / kTickNumerator);
    kit::kit_tone(frequency, hundredths);
    wait_ticks(duration);
}

uint32_t ticks_at(int64_t ns) {
    if (ns < 0) return 0;
    int64_t seconds = ns / kNsPerSecond, rest = ns % kNsPerSecond;
    // Seconds and remainder are scaled apart: a late hour's nanoseconds times 1193180 would
    // overflow 64 bits.
    return static_cast<uint32_t>((seconds * kTickNumerator + rest * kTickNumerator / kNsPerSecond) / kTickDenominator);
}

int64_t tick_start_ns(int64_t tick) {
    int64_t scaled = tick * kTickDenominator;
    int64_t seconds = scaled / kTickNumerator, rest = scaled % kTickNumerator;
    // Rounded up, so that ticks_at of the result is the tick itself: tick 1 begins at 54925494 ns,
    // and one nanosecond earlier still counts as 0.
    return seconds * kNsPerSecond + (rest * kNsPerSecond + kTickNumerator - 1) / kTickNumerator;
}

uint32_t read_tick_count() { return ticks_at(now_ns()); }

void wait_ticks(int duration) {
    const int64_t n = duration / 5;
    const int64_t start = read_tick_count();
    for (;;) {
        int64_t now = now_ns();
        int64_t count = ticks_at(now);
        // With duration 10 and a start in tick 100, the wait ends when tick 103 begins.
        if (count > start + n || count < start) return;
        int64_t left = tick_start_ns(start + n + 1) - now;
        sleep_ns(left > 0 ? left : 1);
    }
}

// A clock of the caller's own must move on when its sleep is called, or wait_ticks never ends.
void set_tick_clock(TickClock clock) { variant_state().clock = std::move(clock); }

}  // namespace mpick
