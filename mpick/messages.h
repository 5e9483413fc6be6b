// The module selection program's messages and its abort.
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

}  // namespace mpick
