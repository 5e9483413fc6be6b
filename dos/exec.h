// Running outside programs: an argument vector, never a shell string.
//
// A bare program name is looked for along PATH only, in its absolute entries;
// empty and relative entries (which would mean the current directory) are
// skipped, so a program file planted in a project directory never runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum class ChildInput {
    inherit,     // the child reads the program's standard input
    null_device  // the child reads /dev/null
};

struct ExecOptions {
    // The child starts with every signal at its default handling and none
    // blocked, whatever the program ignores or blocks.
    bool default_signals = true;
    ChildInput input = ChildInput::inherit;
    // The program ignores SIGINT and SIGQUIT until the child has ended, so a
    // Ctrl-C typed for the child does not end the program too.
    bool ignore_interrupts = true;
    // The child gets no descriptor of the program's but 0, 1 and 2.
    bool only_standard_streams = false;
    // Variables set in the child's environment only ("NAME=value"; a name
    // given again replaces the program's own). The program's environment
    // stays as it is.
    std::vector<std::string> set_env;
};

// The file a program name stands for: a name holding a '/' as it is, a bare
// name the first executable regular file of that name along `path_list`
// (PATH's form, ':'-separated). "" when there is none.
std::string find_program(std::string_view name, std::string_view path_list);

// find_program along the environment's PATH (the system's default path when
// PATH is not set).
std::string find_program(std::string_view name);

// Starts argv[0] (found by find_program) with the argument vector and the
// program's environment, and waits for it. Returns its exit status, 128 plus
// the signal when a signal ended it, or -1 with errno set when it could not be
// started (ENOENT: no such program).
int run_program(const std::vector<std::string>& argv, const ExecOptions& options = {});

// Starts the program file at a host path, not looked up anywhere, with the
// argument vector as given (argv[0] may be any name), and waits for it.
// Results as run_program; -1 with ENOENT when argv is empty.
// With end_signal given, it is set to the signal that ended the program, or
// 0 when it exited (or did not start).
int run_program_file(const std::string& file, const std::vector<std::string>& argv, const ExecOptions& options = {},
                     int* end_signal = nullptr);

// Replaces the process with the program file at a host path (execv), the
// argument vector as given. The new program starts with every signal at its
// default handling and none blocked, and with no descriptor open but 0, 1
// and 2. Returns only when it could not be started: -1 with errno set, the
// process as it was.
int replace_program(const std::string& file, const std::vector<std::string>& argv);

// A child that reads what the program writes into `input`, the write end of
// a pipe on its standard input (close-on-exec, so later children do not hold
// it open). Its standard output and error go to /dev/null: it runs while the
// screen is live.
struct PipedChild {
    int pid = -1;
    int input = -1;
};

// Starts argv[0] (found by find_program) with every signal at its default
// handling and does not wait. 0, or -1 with errno set (ENOENT: no such
// program); then nothing is left open.
int start_program_with_pipe(const std::vector<std::string>& argv, PipedChild& child);

// Closes the pipe (the child sees the end of its input) and waits for the
// child: its exit status, 128 plus the signal, or -1.
int finish_program(PipedChild& child);

}  // namespace dos
