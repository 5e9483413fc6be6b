// The checker program: its command line and its two roads (the interactive
// one is interactive.h); both write the error file through errorfile.h.
#pragma once

#include <string_view>

#include "savlint/errorfile.h"

namespace slv {

// The whole program; returns the exit code. A qpt::ProgramExit passes out
// (main catches it).
int savlint_main(int argc, char** argv, std::string_view build_stamp);

// The command-line road after the banner: writes SLV_ERRS and shows it on
// standard output. Returns the exit code.
int check_file(std::string_view name);

}  // namespace slv
