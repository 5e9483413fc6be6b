// The kit's hooks for tests: a fresh headless kit with queued keys, failing
// shows, and the screen log. Part of the kit's interface (kit/kit.h).
#pragma once

#include <string>

namespace kit {

// ---------------------------------------------------------------- tests

// Starts again from a fresh kit state on the headless backend with the given
// keys already queued (the script syntax of QPT_KEYS), logging nothing.
// For the kit's and the library's own tests.
void kit_test_start(const std::string& key_script = "");
// The next n shows of windows with KIT_WOPT_SAVE_UNDER fail as if the copy of
// the cells under them could not be made.
void kit_test_fail_shows(int n);
// Screen snapshots and tones the headless backend has produced, in the
// QPT_SCREEN_LOG format.
std::string kit_test_log();

}  // namespace kit
