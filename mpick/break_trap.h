// The module selection program's Ctrl-C trap: an interrupted run goes back
// to the start directory, gives the terminal back (the shared restore hook),
// says so on standard output and ends with exit code 255. It is installed
// before the kit's start, so it stays the interrupt's handler while the
// screen is up (the kit's own handlers leave a program's trap alone).
#pragma once

#include <cstddef>
#include <string>

namespace mpick {

// State of the Ctrl-C trap, filled before the handler is installed so the
// handler only reads it.
struct BreakTrap {
    static constexpr size_t kHostMax = 4096;
    char start_host[kHostMax + 1] = {};  // host path of the start directory
    bool installed = false;
};

BreakTrap& break_trap();

// Keeps the start directory (a DOS path) for the trap and installs the
// handler of the interrupt signal. 0, or non-zero when the directory cannot
// be found on the host or the handler cannot be installed.
int set_break_trap(const std::string& start_dir);

// The handler: back to the start directory, the terminal restored, the
// message written, exit code 255. Async-signal-safe only.
void on_control_c(int signal_number);

}  // namespace mpick
