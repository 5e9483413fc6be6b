// The checker's interactive road, taken when the menu program starts it with
// "#": the library set up, one .slv file picked in the file selector, checked
// as on the command line into SLV_ERRS, and SLV_ERRS shown in the viewer.
#pragma once

#include <string>

namespace slv {

inline constexpr const char* kDescriptionDir = "c:\\QPT2";
inline constexpr const char* kColorFile = "ol-setup.cfg";
inline constexpr const char* kColorDir = "c:\\QPT";
inline constexpr const char* kSelectorTitle = "Global Save/Load/Verify";
inline constexpr const char* kViewerTitle = "Errors found in %s";

inline constexpr const char* MSG_CANNOT_CREATE = "Cannot create SLV_ERRS";
inline constexpr const char* MSG_DIR_TOO_LONG = "Current directory too long - 64 character limit";
inline constexpr const char* MSG_LIST_NO_MEMORY = "Out of memory - cannot list the .slv files";
inline constexpr const char* MSG_CANNOT_READ_DIR = "Cannot read the current directory";
inline constexpr const char* MSG_INCOMPLETE = "Error writing SLV_ERRS: the list is incomplete";
inline constexpr const char* MSG_VIEW_NO_MEMORY = "Out of memory - cannot display error file";
inline constexpr const char* MSG_VIEW_PROBLEM = "Problems displaying error file (SLV_ERRS)";

constexpr int kMonochromeMode = 7;
constexpr int kColorTextMode = 3;

// The video mode found; a mode other than monochrome text becomes colour
// text (80 by 25).
int ensure_text_mode();

// The road after the pick: checks the file (its full DOS name) into SLV_ERRS
// and shows SLV_ERRS under "Errors found in <name>". The library must be set
// up; it is shut down before this returns the exit code (0, or 1 when
// SLV_ERRS cannot be created or written whole). The viewer's failures end
// the program through fatal messages.
int check_and_show(const std::string& file, const std::string& name);

// The whole road; returns the exit code. The library is shut down at every
// end, a qpt::ProgramExit passing out included.
int run_interactive();

}  // namespace slv
