/*
 * Builds each message's text and, for all but the left-out drawings notice, passes it through one
 * routine that restores the terminal, prints and flushes; messages return to their caller, which
 * calls abort_program itself when it must stop.
 */
#include "mpick/messages.h"

#include "common/program_exit.h"
#include "common/terminal_restore.h"

namespace mpick {
namespace {

// "\n" + text on standard output, text alone on the log stream. The
// terminal is given back first, so the text stays after the screen is gone.
void say(std::FILE* log, const std::string& text) {
    qpt::restore_terminal_now();
    std::fputc('\n', stdout);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    // A null log leaves standard output as the only destination; a given stream is flushed as
    // well, in case the program ends next.
    if (log) {
        std::fputs(text.c_str(), log);
        std::fflush(log);
    }
}

}  // namespace

void msg_no_modules(std::FILE* log) { say(log, "No modules found\n"); }

void msg_aborted(std::FILE* log, const std::string& program) { say(log, program + " aborted by operator\n"); }

void msg_none_selected(std::FILE* log) { say(log, "No modules selected\n"); }

void msg_cant_open(std::FILE* log, const std::string& file_name) { say(log, "Can't open file " + file_name + "\n"); }

void msg_cant_write(std::FILE* log, const std::string& file_name) { say(log, "Can't write file " + file_name + "\n"); }

void msg_alloc_error(std::FILE* log, const std::string& routine) {
    say(log, "Internal Error - Memory Allocation Problem in the \"" + routine +
                 "\" routine.\n"
                 "Please report this problem\n");
}

void msg_cant_change_dir(std::FILE* log, const std::string& dos_dir) {
    say(log, "Cannot change to directory " + dos_dir + "\n");
}

// Prints directly instead of through say, so the line has no leading line feed and no log copy.
void msg_too_many_drawings(const std::string& module, int left_out) {
    qpt::restore_terminal_now();
    std::printf("Too many drawings for module %s: %d left out\n", module.c_str(), left_out);
    std::fflush(stdout);
}

void abort_program() {
    // Output still buffered in any open stream, a log included, goes out before the end.
    std::fflush(nullptr);
    qpt::end_program(255);
}

}  // namespace mpick
