// The cross-reference program's messages: the log file and the screen.
//
// A logged message goes to the log file with its closing LF written as LF CR,
// and to the screen (standard output) as it is. Messages of the start-up and
// the drawing scan go to the screen only.
#pragma once

#include <cstdio>
#include <string>

namespace qlx {

struct LogState {
    std::FILE* log = nullptr;  // binary, open for the whole run
    std::string name;
    bool failed = false;  // a write or the close failed: the run ends with exit code 1
};

LogState& log_state();

// Creates (or empties) the log file in binary mode, never through a link
// or into a FIFO, device or directory planted in its place; false when it
// cannot.
bool open_log(const std::string& dos_name);
// Closes the log: false when it could not be written whole (reported on the
// screen as "Error writing %s" when it happened).
bool close_log();

// Both: the log (closing LF as LF CR) and the screen.
void log_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The screen only (standard output, buffered like the console's writes).
void screen_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The log only, bytes exactly as formatted.
void log_raw(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Ends the run: flushes the screen and the log, then leaves through main.
[[noreturn]] void fatal_exit(int code);

}  // namespace qlx
