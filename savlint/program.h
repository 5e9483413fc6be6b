// The checker program: its command line, the record loop and the error file.
#pragma once

#include <string_view>

namespace slv {

// The whole program; returns the exit code.
int savlint_main(int argc, char** argv, std::string_view build_stamp);

// Checks one file into SLV_ERRS in the current directory and shows it on
// standard output. Returns the exit code.
int check_file(std::string_view name);

}  // namespace slv
