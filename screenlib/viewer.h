// The full-screen text viewer: a text file read once into a memory file and
// shown in a bordered window that fills the screen, scrolled by line, page
// and column, with optional scroll bars, help, the DOS shell and printing.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace scr {

// Scroll-bar flags of show_text_file; a bar is shown only when the text
// needs it.
constexpr int VIEWER_HORIZONTAL_BAR = 1;
constexpr int VIEWER_VERTICAL_BAR = 2;

constexpr std::int32_t VIEWER_MAX_LINES = 16382;
constexpr int VIEWER_MAX_COLUMNS = 32767;  // the kit's widest memory-file row
constexpr int VIEWER_RESERVE = 500;        // heap kept back while the viewer runs
constexpr int VIEWER_PAGE_LINES = 58;      // lines a printed page

// The viewer window is drawn in kit::ATTR_LTXT with its border in
// kit::ATTR_LBDR; the scroll bar in kit::ATTR_LDYNI, its thumb in
// kit::ATTR_LDYNA.
constexpr int THUMB_CHAR = 177;  // code page 437 medium shade

constexpr int VIEWER_NO_MEMORY = -2;  // the result code for "out of memory"

inline constexpr const char* VIEWER_HELP_FILE = "dispfile.hlp";
inline constexpr const char* MSG_VIEWER_NO_MEMORY = "Out of Memory";
inline constexpr const char* MSG_READING_FILE = "Reading file into memory . . .";
inline constexpr const char* MSG_PRINTING = "Printing . . .";
inline constexpr const char* MSG_CLEAR_ERROR = "Clear error!";
inline constexpr const char* MSG_NOT_PRINTED = "The file could not be printed";

// One scroll bar: the frame around it (shown while the viewer runs), the
// track inside (never shown, its place only) and the thumb on the track.
struct ScrollBar {
    kit::KitWindow track;
    kit::KitWindow frame;
    kit::KitWindow* thumb = nullptr;  // made by the call that shows the bar
    bool active = false;
};

struct ViewerState {
    ScrollBar horizontal;
    ScrollBar vertical;
};

// The module's state (the bars' windows, redefined at every call), so a test
// can start from a fresh one.
ViewerState& viewer_state();

// Where a thumb stands on a track of `track` cells: its first cell and its
// length, for the part [position, position + visible) of `total`.
struct ThumbPlace {
    int start = 0;
    int length = 0;
};
ThumbPlace thumb_place(std::int64_t position, std::int64_t visible, std::int64_t total, int track);

// Shows the text file (DOS path) under the title until F10 or Esc, and
// returns that key. -1 when the file cannot be shown (it cannot be opened,
// holds no line feed or only empty lines, or fewer lines could be read than
// were counted); VIEWER_NO_MEMORY (-2) when memory runs out or the file has more
// than VIEWER_MAX_LINES lines. Lines wider than VIEWER_MAX_COLUMNS are cut
// there.
int show_text_file(const char* file_name, const char* title, int bars);

// The same for a file the program holds open (a list it wrote): every read,
// the print included, goes through copies of the descriptor, never through
// the name, which another user may have swapped meanwhile. The name is the
// print's title.
int show_text_descriptor(int fd, const char* file_name, const char* title, int bars);

}  // namespace scr
