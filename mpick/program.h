// The module selection program: its options, the start-up of the kit and the
// library, the scan, the selection screen and the writing of the lists.
#pragma once

#include <string>
#include <vector>

namespace mpick {

struct Options {
    int scan_cfg = 0;  // 1: module files are *.CFG, 0: *.MHD
    int no_lists = 0;  // 1: no module drawing lists
};

// The text of an option after its leading '/' or '-', or null for an
// argument that is no option.
const char* option_letters(const char* argument);

// In each option: a C anywhere sets the .CFG scan, then an M anywhere clears
// it, then an N sets no drawing lists. Other letters and arguments are ignored.
Options read_options(int argc, char** argv);

inline constexpr const char* PROGRAM_NAME = "MPICK";
inline constexpr const char* TITLE = "Quillon Module Selection Utility";
inline constexpr const char* MSG_SEARCHING = "Searching for all available modules .....";
inline constexpr const char* MSG_BUILDING = "Building .LST files .....";
inline constexpr const char* MSG_NO_BREAK_TRAP = "Could not set break trap\n";

// The whole run; the exit code (0, 1 or 255). A qpt::ProgramExit passes out
// (main catches it).
int mpick_main(int argc, char** argv, const char* build_stamp);

}  // namespace mpick
