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

}  // namespace dos
