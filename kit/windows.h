// The kit's virtual screen and its windows: attribute codes, windows and
// their texts, the cursor, screen areas and small text routines. Part of the
// kit's interface (kit/kit.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

constexpr int KIT_SCREEN_ROWS = 25;
constexpr int KIT_SCREEN_COLS = 80;

// ---------------------------------------------------------------- attributes

// The attribute byte that code n is drawn with. Initial values:
//   42..51  the colour roles' defaults (kit/color_roles.h)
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
extern const KitBorder KIT_BORDER_SINGLE;  // C4 C4 B3 B3 DA BF D9 C0
extern const KitBorder KIT_BORDER_DOUBLE;  // CD CD BA BA C9 BB BC C8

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
constexpr unsigned KIT_WOPT_DEFAULT = KIT_WOPT_WRAP | KIT_WOPT_CLEAR_EOL | KIT_WOPT_ADVANCE | KIT_WOPT_SAVE_UNDER;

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
    bool draw_border = true;  // kit_window_set_options' first argument
    KitBorder border{};
    int attr = 0;         // attribute code of text and blanks
    int border_attr = 0;  // attribute code of the border
    unsigned options = KIT_WOPT_DEFAULT;
    bool outer = false;  // positions relative to the outer area
    int cursor_row = 0, cursor_col = 0;
    std::string title;  // centred in the top border when drawn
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
int kit_window_define(KitWindow& w, int row, int col, int height, int width, int attr, const KitBorder* border);

// draw_border: the border is drawn when the window is shown; wrap: sets or
// clears KIT_WOPT_WRAP. All callers pass (1, 1).
void kit_window_set_options(KitWindow& w, int draw_border, int wrap);

// Title centred in the top border when the border is drawn; null: none.
void kit_window_set_title(KitWindow& w, const char* title);

// A window on the heap (nullptr when memory runs out); free it with
// kit_window_free, which hides it first.
KitWindow* kit_window_new(int row, int col, int height, int width, int attr, const KitBorder* border);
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
int kit_window_printf(KitWindow& w, const char* format, ...) __attribute__((format(printf, 2, 3)));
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

}  // namespace kit
