// The print queue program: a plot set-up file from the menu, drawings from
// the file selector, the two option questions, then the queue and its run;
// started from the menu program ("#" first), it hands over to HUB at the end.
#pragma once

#include <array>

namespace plotq {

inline constexpr const char* DESC_DIR = "c:/QPT2";
constexpr int PLOTQ_SCREEN_FILE = 102;
constexpr int PLOTQ_MENU_FILE = 102;
constexpr std::size_t CWD_LIMIT = 59;  // characters of the current directory's DOS form

// The menu's choices A to D.
inline constexpr std::array<const char*, 4> setup_file_table = {"c:\\QPT\\std.150", "c:\\QPT\\std.300",
                                                                "c:\\QPT\\legal.150", "c:\\QPT\\legal.300"};

// The whole program; its exit code. A qpt::ProgramExit passes out (main
// catches it).
int plotq_main(int argc, char** argv, const char* build_stamp);

}  // namespace plotq
