// The library routines this program runs in forms of its own: the library
// set-up, and a beep that sounds only when sound is switched on in
// OL-SETUP.CFG and lasts a number of clock ticks. The older message form and
// the beep are switched on in the library's message module by
// use_library_variants, so library code (the help's messages) runs them too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mpick {

// Switches the library's message line to its older form and its beep to
// mpick::beep. Called right after the kit's start-up.
void use_library_variants();

// The library set-up: the base window, the field-value store STRINGS.KVT in
// the current directory (a failure to create it is not reported), the start
// directory kept whole in scr::lib_settings(), and the description directory
// (null: "\desc\") with a backslash appended unless it ends in one, which is
// made the help directory too.
void scr_lib_init(const char* description_dir);

// The description directory of the last scr_lib_init.
const std::string& description_dir();

// sound_tone(250, 10).
void beep();

// The kit's tone at the frequency for about duration / 5 clock ticks, then
// the wait for those ticks; nothing at all while sound is switched off.
void sound_tone(int frequency, int duration);

// Waits until the tick count has passed its start by more than duration / 5
// ticks, or has fallen below its start (the count starts again at midnight).
// Sleeps between readings.
void wait_ticks(int duration);

// Clock ticks (1193180 / 65536 a second) since local midnight.
uint32_t read_tick_count();

// The clock behind the tick count; tests set their own. An empty member
// means the system's.
struct TickClock {
    std::function<int64_t()> now_ns;        // nanoseconds since local midnight
    std::function<void(int64_t)> sleep_ns;  // sleeps about that long
};
void set_tick_clock(TickClock clock);

// The tick at a time since midnight, and the first time of a tick.
uint32_t ticks_at(int64_t ns);
int64_t tick_start_ns(int64_t tick);

}  // namespace mpick
