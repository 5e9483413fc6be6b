// The window kit: one virtual text screen of 25 x 80 cells (a code page byte
// and an attribute byte each), windows that paint straight into it, memory
// files with views, key tables that call routines back, pick menus, and the
// viewer loop. A backend (terminal or headless) shows the screen and gives
// the keys; see kit/backend.h.
//
// Conventions of this interface
// - Rows and columns count from 0. Window positions are relative to the
//   window's inner area (or its outer area after kit_window_coords(w, ..., -1)).
// - Attribute codes 0..255 are turned into attribute bytes (background in the
//   high nibble, foreground in the low nibble) through the kit's table when a
//   cell is written; kit_set_attribute_byte changes the table.
// - Keys are ASCII codes or negated BIOS scan codes (KEY_F10 = -68 ...).
// - Writes reach the screen whether or not the window is shown and whatever
//   covers the spot; they are clipped to the window and to the screen.
// - Routines that report success return 1, failure 0, unless said otherwise.
// - Texts are single code page bytes (code page 437, or 865 when the language
//   is "no"); the backends draw them as their Unicode characters.
//
// Interface history: first version; added since: kit_take_key,
// kit_cursor_visible, kit_cursor_current_shape, kit_window_release.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

constexpr int KIT_SCREEN_ROWS = 25;
constexpr int KIT_SCREEN_COLS = 80;

// ---------------------------------------------------------------- key codes
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_CTRL_ENTER = 10;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SHIFT_TAB = -15;
constexpr int KEY_F1 = -59;
constexpr int KEY_F2 = -60;
constexpr int KEY_F3 = -61;
constexpr int KEY_F4 = -62;
constexpr int KEY_F5 = -63;
constexpr int KEY_F6 = -64;
constexpr int KEY_F7 = -65;
constexpr int KEY_F8 = -66;
constexpr int KEY_F9 = -67;
constexpr int KEY_F10 = -68;
constexpr int KEY_HOME = -71;
constexpr int KEY_UP = -72;
constexpr int KEY_PGUP = -73;
constexpr int KEY_LEFT = -75;
constexpr int KEY_RIGHT = -77;
constexpr int KEY_END = -79;
constexpr int KEY_DOWN = -80;
constexpr int KEY_PGDN = -81;
constexpr int KEY_INS = -82;
constexpr int KEY_DEL = -83;
constexpr int KEY_SHIFT_F1 = -84;
constexpr int KEY_SHIFT_F2 = -85;
constexpr int KEY_SHIFT_F3 = -86;
constexpr int KEY_SHIFT_F4 = -87;
constexpr int KEY_CTRL_LEFT = -115;
constexpr int KEY_CTRL_RIGHT = -116;
constexpr int KEY_CTRL_END = -117;
constexpr int KEY_CTRL_HOME = -119;
constexpr int KEY_ALT_E = -18;
constexpr int KEY_ALT_R = -19;
constexpr int KEY_ALT_Y = -21;
constexpr int KEY_ALT_U = -22;
constexpr int KEY_ALT_O = -24;
constexpr int KEY_ALT_P = -25;
constexpr int KEY_ALT_S = -31;
constexpr int KEY_ALT_D = -32;
constexpr int KEY_ALT_F = -33;
constexpr int KEY_ALT_H = -35;
constexpr int KEY_ALT_K = -37;
constexpr int KEY_ALT_L = -38;
constexpr int KEY_ALT_X = -45;
constexpr int KEY_ALT_B = -48;

// The Alt key code of a letter (either case), or 0 when c is no letter.
int kit_alt_key(char letter);

// ---------------------------------------------------------------- start, end

// One-time start-up: fresh kit state (attribute table, whole-screen window,
// no current key table) and the backend chosen by QPT_BACKEND. The terminal
// is not touched until the first key is read or kit_refresh is called.
void kit_start();

// Closes the kit's files: flushes the headless screen log. The terminal
// stays as it is (kit_end restores it).
void kit_close_files();

// Gives the terminal back (also done at exit and by the signal handlers
// through the terminal restore hook). Harmless when never taken.
void kit_end();

// Console output while the screen is live: kit_suspend gives the terminal
// back with the modes it had before the kit touched it (a child program, the
// DOS shell, a banner), also when only a key check has put it in single-key
// mode; kit_resume takes it over again and repaints the whole screen.
void kit_suspend();
void kit_resume();
// The DOS shell is about to start PROGRAM: true on the headless backend,
// whose screen log gets the line "== shell PROGRAM ==" (the shell's input
// must then be /dev/null); false on the terminal.
bool kit_note_shell(const std::string& program);

// Brings the backend's picture up to date with the virtual screen. The kit
// does this itself before every key read; a program calls it only before a
// pause without keys.
void kit_refresh();

int kit_screen_rows();   // 25
int kit_screen_cols();   // 80

// BIOS video mode: 7 for a monochrome screen (a terminal without colour,
// NO_COLOR set, or QPT_VIDEO_MODE=7 on the headless backend), else 3.
int kit_get_video_mode();
// Records the mode asked for (3 or 7); the terminal itself is not switched.
// Mode 7 draws the screen with the monochrome mapping.
void kit_set_video_mode(int mode);

// A tone of the given frequency (kept within 40..20000 Hz) for the given
// hundredths of a second. The terminal rings its bell; the headless backend
// logs "== tone ==".
void kit_tone(int frequency, int hundredths);

// Code page of the texts: 437, or 865 (where 155 and 157 are the Danish and
// Norwegian o-slash letters). kit_start takes 865 when the language setting
// (QPT_LANG, else LANG) is "no" in any case.
int kit_code_page();
void kit_set_code_page(int cp);

// The kit's error number: 1 out of memory, 2 file cannot be opened,
// 3 read error or a line longer than a memory file's width, 4 bad argument.
// Set by the memory-file routines when they fail.
int _wn_err();

// ---------------------------------------------------------------- attributes

// The attribute byte that code n is drawn with. Initial values:
//   42..51  the colour defaults of the settings file
//           (42 0x01, 43 0x03, 44 0x04, 45 0x0E, 46 0x02, 47 0x20,
//            48 0x0A, 49 0x2A, 50 0x30, 51 0x0B)
//   0       0x07 (grey on black: blanked areas, cleared screen)
//   16      0x70 (black on grey: the highlighted data value of a choice
//           list, and the pick menu's highlight unless changed)
//   52      0x1F (white on blue: the menus' pick highlight)
//   others  the code itself (code n is byte n)
uint8_t kit_attribute_byte(int code);
void kit_set_attribute_byte(int code, uint8_t byte);

// ---------------------------------------------------------------- windows

// A border set in the order top, bottom, left, right, top-left, top-right,
// bottom-right, bottom-left (code page 437 bytes).
using KitBorder = std::array<uint8_t, 8>;
extern const KitBorder KIT_BORDER_SINGLE;   // C4 C4 B3 B3 DA BF D9 C0
extern const KitBorder KIT_BORDER_DOUBLE;   // CD CD BA BA C9 BB BC C8

// Window option word (KitWindow::options).
constexpr unsigned KIT_WOPT_WRAP = 0x0001;            // text at the right edge goes on in the next row
constexpr unsigned KIT_WOPT_CLEAR_EOL = 0x0002;       // puts/printf/put_char blank the rest of the row
                                                      // behind the text, and a line feed blanks the
                                                      // rest of its row
constexpr unsigned KIT_WOPT_ADVANCE = 0x0004;         // writing at the cursor moves the cursor on
constexpr unsigned KIT_WOPT_CURSOR_FOLLOWS = 0x0008;  // the screen cursor follows the write position
constexpr unsigned KIT_WOPT_SAVE_UNDER = 0x0010;      // show saves the cells under the window, hide
                                                      // puts them back (off: hide blanks the area
                                                      // in attribute code 0)
constexpr unsigned KIT_WOPT_DEFAULT =
    KIT_WOPT_WRAP | KIT_WOPT_CLEAR_EOL | KIT_WOPT_ADVANCE | KIT_WOPT_SAVE_UNDER;

struct KitMemFile;

// The view of a memory file in a window: the memory file's row and column
// at the window's top-left inner cell, and the visible rows and columns
// (the window's inner size, set by kit_window_attach_mf).
struct KitView {
    KitMemFile* mf = nullptr;
    int top = 0;
    int left = 0;
    int rows = 0;
    int cols = 0;
};

// A window record. The library reads the geometry and cursor and may store
// into attr, cursor_row/cursor_col, options, border_attr and the inner
// geometry directly, as the original programs did with the record.
struct KitWindow {
    bool defined = false;
    bool shown = false;
    // Inner area in screen coordinates (inclusive); the border, when the
    // window has one, lies one cell outside it.
    int first_row = 0, last_row = -1;
    int first_col = 0, last_col = -1;
    bool has_border = false;
    bool draw_border = true;        // kit_window_set_options' first argument
    KitBorder border{};
    int attr = 0;                   // attribute code of text and blanks
    int border_attr = 0;            // attribute code of the border
    unsigned options = KIT_WOPT_DEFAULT;
    bool outer = false;             // positions relative to the outer area
    int cursor_row = 0, cursor_col = 0;
    std::string title;              // centred in the top border when drawn
    KitView view;
    // Cells under the window while it is shown with KIT_WOPT_SAVE_UNDER.
    std::vector<uint16_t> saved;
    int saved_top = 0, saved_left = 0, saved_rows = 0, saved_cols = 0;
};

// The kit's window of the whole screen (rows 0..24, columns 0..79, no
// border, attribute code 0, cursor at 0,0 after kit_start).
KitWindow& kit_whole_screen();

// Defines a window with its outer rectangle (the border included); the part
// outside the screen is clipped away. The border is none when null. The
// border attribute starts as attr; the options are KIT_WOPT_DEFAULT; the
// cursor is at 0,0; no title. A shown window is hidden first (let go of it
// with kit_window_release to leave its place as it is). 0 when the
// window has no inner cell on the screen.
int kit_window_define(KitWindow& w, int row, int col, int height, int width, int attr,
                      const KitBorder* border);

// draw_border: the border is drawn when the window is shown; wrap: sets or
// clears KIT_WOPT_WRAP. All callers pass (1, 1).
void kit_window_set_options(KitWindow& w, int draw_border, int wrap);

// Title centred in the top border when the border is drawn; null: none.
void kit_window_set_title(KitWindow& w, const char* title);

// A window on the heap (nullptr when memory runs out); free it with
// kit_window_free, which hides it first.
KitWindow* kit_window_new(int row, int col, int height, int width, int attr,
                          const KitBorder* border);
void kit_window_free(KitWindow* w);

// Shows the window: saves the cells under it (KIT_WOPT_SAVE_UNDER), clears
// its inside in its attribute and draws its border and title. The cursor is
// left where it was. A window already shown is left as it is (1). 0 when the
// window is not defined or the save-under copy cannot be made.
int kit_window_show(KitWindow& w);

// Takes the window off: puts back the saved cells, or blanks the outer area
// in attribute code 0 when nothing was saved. 0 when it was not shown.
int kit_window_hide(KitWindow& w);

// Lets go of a shown window without painting: its place keeps what is on
// the screen now (another page may be drawn there). The record is then not
// shown; its saved-under copy is held through a kit_window_define, and the
// next show over exactly the same outer rectangle takes it as its own (so a
// window redrawn in its place and hidden later still puts back what lay
// under it first); a show anywhere else drops it and saves afresh. For a
// window record about to be defined again or freed.
void kit_window_release(KitWindow& w);

// Blanks the inside in the window's attribute and puts the cursor at 0,0.
void kit_window_clear(KitWindow& w);

// Redraws the border with the given set (stored for later shows).
void kit_draw_border(KitWindow& w, const KitBorder& border);

// mask 0xFF7F with value -1: positions and the first/last geometry used by
// the writes become relative to the outer area (row 0 is the top border
// row); mask 0x80 with value 0: back to the inner area. The kit looks only
// at whether value is non-zero.
void kit_window_coords(KitWindow& w, unsigned mask, int value);

// Moves the window's outer top-left to (row, col), keeping its size.
// A shown window is hidden at the old place and shown at the new one.
void kit_window_goto(KitWindow& w, int row, int col);

// Moves and resizes the window: outer rectangle (row, col, height, width).
// A shown window is hidden first and shown again at the new place.
void kit_window_place(KitWindow& w, int row, int col, int height, int width);

// Scrolls the inside by n rows; direction 2 moves the contents down, 3 up
// (0 left, 1 right by n columns). Uncovered cells are blanked in the window's
// attribute.
void kit_window_scroll(KitWindow& w, int n, int direction);

// Writes at the window cursor in the window's attribute. A line feed goes to
// column 0 of the next row; text beyond the right edge continues in the next
// row with KIT_WOPT_WRAP, else it is dropped; nothing is written below the
// last row (no scrolling). The cursor moves on with KIT_WOPT_ADVANCE.
// Result: 1, or 0 when the window is not defined.
int kit_window_puts(KitWindow& w, const char* text);
int kit_window_printf(KitWindow& w, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int kit_put_char(KitWindow& w, int ch);
int kit_put_chars(KitWindow& w, int ch, int count);

// Writes the text at (row, col) in the window's attribute. The cursor does
// not move and the rest of the row is not blanked.
int kit_window_write_at(KitWindow& w, int row, int col, const char* text);

// Fills count cells of the row from col (count -1: to the row's end) with
// the character and/or attribute code: kind 4 the characters only, 2 the
// attributes only, 6 both. The window's attribute is not changed.
int kit_fill_row(KitWindow& w, int row, int col, int ch, int attr, int count, int kind);
// The same down a column (count -1: to the window's last row).
int kit_fill_column(KitWindow& w, int row, int col, int ch, int attr, int count, int kind);

// Paints the attribute code over cells from the window cursor, the
// characters kept: count > 0 that many cells (going on in the next rows),
// -1 to the end of the cursor's row, -2 to the end of the cursor's column,
// -3 to the end of the window. Works on a window that was never shown.
// 0 when the window is not defined or the count is none of these.
int kit_paint_attribute(KitWindow& w, int attr, int count);

// ---------------------------------------------------------------- cursor

// Sets the window cursor (clipped to the window) and puts the screen cursor
// there.
void kit_cursor_set(KitWindow& w, int row, int col);
// Puts the screen cursor at the window's cursor.
void kit_cursor_restore(KitWindow& w);
// The screen cursor itself, in screen coordinates.
void kit_screen_cursor_move(int row, int col);
void kit_screen_cursor_get(int& row, int& col);
void kit_cursor_hide();
void kit_cursor_show();
// 0 normal (underline), 1 insert (block).
void kit_cursor_shape(int shape);
// What the cursor calls above left: whether it is shown, and its shape.
bool kit_cursor_visible();
int kit_cursor_current_shape();

// ---------------------------------------------------------------- screen

// Blanks the whole screen in attribute code 0 and puts the screen cursor and
// the whole-screen window's cursor at 0,0. Windows keep their shown state.
void kit_clear_screen();

// A copy of the cells of a window's outer area (nullptr when memory runs
// out); restore puts them back where they were taken.
struct KitScreenArea {
    int top = 0, left = 0, rows = 0, cols = 0;
    int cursor_row = 0, cursor_col = 0;
    std::vector<uint16_t> cells;
};
std::unique_ptr<KitScreenArea> kit_save_screen_area(const KitWindow& w);
void kit_restore_screen_area(const KitScreenArea& area);

// The cell at (row, col) of the virtual screen: character byte and
// attribute byte (for tests and the backends).
uint8_t kit_screen_char(int row, int col);
uint8_t kit_screen_attr(int row, int col);
// A screen row as code page bytes.
std::string kit_screen_row_text(int row);

// ---------------------------------------------------------------- texts

// Upper-cases the text in place with the national case table of the code
// page (a..z and the accented letters that have a capital).
void kit_upper_case(char* text);
int kit_upper_char(int ch);
// The first character that is not a blank or tab.
const char* kit_skip_blanks(const char* text);
// Cuts trailing blanks, tabs, CR and LF in place; returns the text.
char* kit_cut_line_end(char* text);
// count blanks and a terminator in a kit buffer (valid until the next call),
// or nullptr when count is below 0 or above KIT_MAX_BLANKS.
constexpr int KIT_MAX_BLANKS = 256;
const char* kit_blank_string(int count);

// ---------------------------------------------------------------- keys

// Waits for a key and returns its code. Before it waits the backend shows
// the screen (the headless backend logs it). Ctrl-C raises SIGINT, the
// programs' break, and is not returned.
int kit_read_key();
// The same; the repeat count is always 1.
int kit_read_key_count(int* count);
// Whether a key is waiting, without taking it. Never takes the terminal over
// (it may put it in single-key mode) and is false without a terminal.
bool kit_key_waiting();
// Takes a key that is waiting without showing the screen (the banner pause);
// 0 when none is waiting.
int kit_take_key();

// ---------------------------------------------------------------- memory files

constexpr unsigned KIT_MF_SCROLL_PAST_END = 0x0001;   // a view may scroll one row past the last row

// Rows of text, at most `cols` characters each.
struct KitMemFile {
    int rows = 0;                  // rows defined
    int cols = 0;                  // width of a row
    int filled = 0;                // rows read or replaced so far (highest + 1)
    unsigned options = 0;
    std::vector<std::string> text; // one entry a row, never longer than cols
};

// A memory file of rows x cols, all rows empty; nullptr (with _wn_err 1 for
// memory, 4 for a size below 1) on failure.
KitMemFile* mf_def(int rows, int cols);
// Reads a text file (DOS path, text mode) into the rows from 0: one line a
// row, tabs to the next multiple of 8, CR and LF dropped. Stops when the
// rows are full. 1 on success; 0 with _wn_err 2 when the file cannot be
// opened, 3 on a read error or, while bit 0x0001 of kit_mf_read_mode() is
// set, a line longer than the width (else long lines are cut).
int mf_rd(const char* dos_path, KitMemFile* mf);
// Replaces row `row` by the text (cut to the width); 1, or 0 with _wn_err 4
// when the row is outside the memory file.
int mf_rowrpl(KitMemFile* mf, int row, const char* text);
// Empties every row; 1, or 0 with _wn_err 4 for a null memory file.
int mf_clr(KitMemFile* mf);
void kit_mf_free(KitMemFile* mf);
// The kit's read-mode word that mf_rd looks at (initially 1).
unsigned& kit_mf_read_mode();

// Sets the read-mode word for a scope and puts back what it was on every end
// of the scope, so nested readers each get their own mode back.
class ScopedMfReadMode {
public:
    explicit ScopedMfReadMode(unsigned mode) : kept_(kit_mf_read_mode()) { kit_mf_read_mode() = mode; }
    ~ScopedMfReadMode() { kit_mf_read_mode() = kept_; }
    ScopedMfReadMode(const ScopedMfReadMode&) = delete;
    ScopedMfReadMode& operator=(const ScopedMfReadMode&) = delete;

private:
    unsigned kept_;
};

// Attaches the memory file to the window: the view starts at 0,0 and sees
// the window's inner rows and columns.
void kit_window_attach_mf(KitWindow& w, KitMemFile* mf);
// Sets the view's first row and column.
void kit_window_mf_origin(KitWindow& w, int top, int left);
// Draws the visible part of the attached memory file from (top, left) and
// makes that the view's origin. 0 without a memory file.
int kit_mf_show(KitWindow& w, int top, int left);

// ---------------------------------------------------------------- key tables

constexpr int KIT_KEY_DEFAULT = 0x1002;     // binding for every key not bound otherwise
constexpr int KIT_EVENT_SELECT = 32001;     // a run ended with a choice (Enter)
constexpr int KIT_EVENT_ESC = 32002;        // a run ended with Esc

struct KitPickMenu;

// What a key routine gets: the key, the window the key was pressed on, the
// pick menu when the run is one, and the code that ends the run.
struct KitEvent {
    int key = 0;
    KitWindow* window = nullptr;
    KitPickMenu* menu = nullptr;
    int code = 0;       // set by a routine that ends the run
};

// A key routine returns 1 to go on reading keys, 0 to end the run (with
// event.code saying why).
using KitKeyAction = int (*)(KitEvent&);

struct KitKeyBinding {
    int key = 0;
    KitKeyAction action = nullptr;
};
struct KitKeyTable {
    int size = 0;                          // entries it can hold
    std::vector<KitKeyBinding> bindings;
};

// A table of `size` entries (nullptr when size < 1 or memory runs out).
KitKeyTable* kit_key_table_create(int size);
// Binds the key (or KIT_KEY_DEFAULT) to the routine; binding a key again
// replaces its routine. 0 when the table is full or null.
int kit_key_bind(KitKeyTable* table, int key, KitKeyAction action);
void kit_key_table_free(KitKeyTable* table);
// The kit's current key table, which the viewer and pick menus run on.
KitKeyTable* kit_key_table_current();
void kit_key_table_set(KitKeyTable* table);

// Makes a table current for a scope and puts back the table that was current
// on every end of the scope (a throw included), so a run inside a run (help
// inside a menu inside a form) leaves the outer run's keys in place.
class ScopedKeyTable {
public:
    explicit ScopedKeyTable(KitKeyTable* table) : kept_(kit_key_table_current()) { kit_key_table_set(table); }
    ~ScopedKeyTable() { kit_key_table_set(kept_); }
    ScopedKeyTable(const ScopedKeyTable&) = delete;
    ScopedKeyTable& operator=(const ScopedKeyTable&) = delete;

private:
    KitKeyTable* kept_;
};
// The routine bound to the key in the table (its default when the key is not
// bound), or nullptr.
KitKeyAction kit_key_lookup(const KitKeyTable* table, int key);

// Kit routines to bind. Views: they move the window cursor and scroll the
// window's view (or move a pick menu's choice).
int kit_view_line_up(KitEvent& ev);      // cursor up a row; at the top row the view scrolls
int kit_view_line_down(KitEvent& ev);    // cursor down; at the last visible row it scrolls
int kit_view_column_left(KitEvent& ev);  // the same sideways
int kit_view_column_right(KitEvent& ev);
int kit_view_page_up(KitEvent& ev);      // the view up by its rows (not above row 0)
int kit_view_page_down(KitEvent& ev);    // the view down by its rows (not past the end)
// Home and End go one step further at each call, taking the first step that
// changes something: first (last) column, then top (bottom) row of the window,
// then top (end) of the text.
int kit_view_home_step(KitEvent& ev);
int kit_view_end_step(KitEvent& ev);
int kit_key_escape(KitEvent& ev);        // ends the run with KIT_EVENT_ESC
int kit_key_select(KitEvent& ev);        // ends the run with KIT_EVENT_SELECT
int kit_key_beep(KitEvent& ev);          // a short tone; goes on
// In a pick menu with KIT_PICK_LETTERS it moves the choice to the row whose
// first non-blank character is the key (any case); otherwise nothing. Goes on.
int kit_key_default_action(KitEvent& ev);

// Runs the kit's viewer on a window with an attached memory file: shows the
// window if it is not shown, draws the view, then reads keys and calls the
// current key table's routines until one ends the run; hides the window and
// returns the event code (KIT_EVENT_ESC ...). Without a key table, Esc ends.
int kit_run_viewer(KitWindow& w);

// ---------------------------------------------------------------- pick menus

constexpr unsigned KIT_PICK_HIGHLIGHT = 0x0001;  // the current row is drawn in the highlight attribute
constexpr unsigned KIT_PICK_LETTERS = 0x0004;    // a key equal to a row's first non-blank character
                                                 // (any case) moves the choice there

// A pick menu: a window of one row a choice showing the rows of a memory
// file (each row drawn as a blank and the row's text), with the current
// choice highlighted.
struct KitPickMenu {
    KitWindow window;
    KitMemFile* mf = nullptr;      // not owned
    int count = 0;                 // number of choices
    int current = 0;               // row of the current choice (0 = first)
    int highlight_attr = 16;
    unsigned options = 0;
};

// A pick menu at (row, col) with `count` rows and `width` columns, the given
// border and title (either may be null), its rows from the memory file. The
// window has attribute code 0 until the caller stores one. nullptr when
// memory runs out or the arguments are bad.
KitPickMenu* kit_pick_menu_define(int row, int col, int count, int width,
                                  const KitBorder* border, const char* title, KitMemFile* mf);
// Shows the menu's window and draws its rows.
int kit_pick_menu_show(KitPickMenu* pm);
// Shows it if needed, makes `start` the current row and reads keys through
// the current key table until a routine ends the run; returns the event code
// (KIT_EVENT_SELECT, KIT_EVENT_ESC). The menu stays on the screen.
int kit_pick_menu_run(KitPickMenu* pm, int start);
int kit_pick_menu_hide(KitPickMenu* pm);
void kit_pick_menu_free(KitPickMenu* pm);

// ---------------------------------------------------------------- tests

// Starts again from a fresh kit state on the headless backend with the given
// keys already queued (the script syntax of QPT_KEYS), logging nothing.
// For the kit's and the library's own tests.
void kit_test_start(const std::string& key_script = "");
// The next n shows of windows with KIT_WOPT_SAVE_UNDER fail as if the copy of
// the cells under them could not be made.
void kit_test_fail_shows(int n);
// Screen snapshots and tones the headless backend has produced, in the
// QPT_SCREEN_LOG format.
std::string kit_test_log();

}  // namespace kit
