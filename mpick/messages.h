// The module selection program's messages, its Ctrl-C trap and its abort.
//
// Every message goes to standard output with a leading line feed and, when a
// log stream is given, to that stream without it. Each message first gives
// the terminal back (the shared restore hook), so what it prints outlives the
// screen, and standard output is flushed after it so the text is out before
// any end of the program.
#pragma once

#include <cstdio>
#include <string>

namespace mpick {

void msg_no_modules(std::FILE* log);
void msg_aborted(std::FILE* log, const std::string& program);
void msg_none_selected(std::FILE* log);
void msg_cant_open(std::FILE* log, const std::string& file_name);
// A list file that was opened but could not be written whole (a full disk).
void msg_cant_write(std::FILE* log, const std::string& file_name);
void msg_alloc_error(std::FILE* log, const std::string& routine);
void msg_cant_change_dir(std::FILE* log, const std::string& dos_dir);
// Standard output only: the drawing stems a module drawing list had no room for.
void msg_too_many_drawings(const std::string& module, int left_out);

// Flushes every open stream and ends the program with exit code 255.
[[noreturn]] void abort_program();

// State of the Ctrl-C trap, filled before the handler is installed so the
// handler only reads it.
struct BreakTrap {
    static constexpr size_t kHostMax = 4096;
    char start_host[kHostMax + 1] = {};   // host path of the start directory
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
