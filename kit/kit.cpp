// Start-up and end, the backend, keys, the screen cursor and whole-screen
// operations.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "common/program_exit.h"
#include "common/settings.h"
#include "kit/attributes.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "kit/state.h"

namespace kit {
namespace {

// The single KitState sits in a function-local static, so it exists on first use whatever order
// the statics of other files are built in. The pointer starts out null; reset_state() fills it.
std::unique_ptr<KitState>& state_ptr() {
    static std::unique_ptr<KitState> s;
    return s;
}

void init_whole_screen(KitWindow& w) {
    kit_window_define(w, 0, 0, KIT_SCREEN_ROWS, KIT_SCREEN_COLS, 0, nullptr);
    w.shown = true;  // it is the screen itself
}

// Chooses the backend from the settings. An unreadable or malformed key script and an unknown
// backend name each print a message and end the program with status 1. Without a key file the
// script stays empty and still goes through the parser.
std::unique_ptr<Backend> backend_from_settings(int code_page) {
    const qpt::Settings& s = qpt::settings();
    if (s.backend == "headless") {
        std::string script;
        if (!s.keys.empty()) {
            std::string why;
            if (!read_key_script_file(s.keys, script, why)) {
                std::fprintf(stderr, "Cannot read the key script %s (QPT_KEYS): %s\n", s.keys.c_str(), why.c_str());
                qpt::end_program(1);
            }
        }
        std::vector<int> keys;
        std::string error;
        if (!parse_key_script(script, code_page, keys, error)) {
            std::fprintf(stderr, "Bad key script %s (QPT_KEYS): %s\n", s.keys.c_str(), error.c_str());
            qpt::end_program(1);
        }
        // A video mode setting other than "7", the empty one included, counts as mode 3.
        return make_headless_backend(std::move(keys), s.screen_log, nullptr, s.video_mode == "7" ? 7 : 3, code_page);
    }
    if (!s.backend.empty() && s.backend != "terminal") {
        std::fprintf(stderr, "Unknown screen backend %s (QPT_BACKEND: terminal or headless)\n", s.backend.c_str());
        qpt::end_program(1);
    }
    // Reached for "terminal" and also for an empty setting, which makes the terminal the default.
    return make_terminal_backend(code_page);
}

}  // namespace

// Builds the state on the first call, so callers need not run kit_start() first. reset_state()
// must work through state_ptr() until the new object is in place, or the two would call each other
// without end.
KitState& state() {
    if (!state_ptr()) reset_state();
    return *state_ptr();
}

// Ends a live backend, then replaces the whole state, so references taken from state() or
// backend() earlier are dead afterwards. No new backend is made here; the next backend() call does
// that.
void reset_state() {
    if (state_ptr() && state_ptr()->backend) state_ptr()->backend->end();
    state_ptr() = std::make_unique<KitState>();
    KitState& s = *state_ptr();
    s.attributes = default_attributes();
    // The attribute table has to be filled before this, because the blank screen uses its entry
    // for code 0.
    s.screen.clear(s.attributes[0]);
    init_whole_screen(s.whole);
}

// Creates the backend on first need, with the code page known by then. Later calls return the same
// object until reset_state() or install_backend() replaces it.
Backend& backend() {
    KitState& s = state();
    if (!s.backend) s.backend = backend_from_settings(s.code_page);
    return *s.backend;
}

void install_backend(std::unique_ptr<Backend> b) {
    KitState& s = state();
    if (s.backend) s.backend->end();
    s.backend = std::move(b);
}

void kit_start() {
    // The reset comes first because it discards the old code page along with the rest. The new one
    // must be set before the first backend() call, which hands it to the backend.
    reset_state();
    state().code_page = qpt::settings().language_index() == qpt::Settings::LANGUAGE_NO ? 865 : 437;
}

void kit_check_screen() { backend().check_ready(); }

void kit_close_files() {
    // Tests the pointer instead of calling backend(), which would start a backend only to flush
    // it.
    if (state().backend) state().backend->flush();
}

// The ended backend stays in the state, so a later reset_state() or install_backend() calls end()
// on it once more.
void kit_end() {
    if (state().backend) state().backend->end();
}

void kit_suspend() { backend().suspend(); }
bool kit_note_shell(const std::string& program) { return backend().note_shell(program); }

void kit_resume() { backend().resume(state().screen); }

void kit_refresh() { backend().present(state().screen); }

int kit_screen_rows() { return KIT_SCREEN_ROWS; }
int kit_screen_cols() { return KIT_SCREEN_COLS; }

int kit_get_video_mode() {
    // A mode stored by kit_set_video_mode() wins; 0 means none was stored, and the backend is
    // asked.
    if (state().video_mode) return state().video_mode;
    return backend().video_mode();
}

// Modes other than 3 and 7 are ignored. Only the state changes here, so the screen shows the
// difference when it is next presented.
void kit_set_video_mode(int mode) {
    if (mode == 3 || mode == 7) {
        state().video_mode = mode;
        state().screen.monochrome = mode == 7;
    }
}

void kit_tone(int frequency, int hundredths) {
    if (frequency < 40) frequency = 40;
    if (frequency > 20000) frequency = 20000;
    backend().tone(frequency, hundredths);
}

int kit_code_page() { return state().code_page; }

// An existing backend is told at once; one created later takes the code page from the state.
void kit_set_code_page(int cp) {
    if (cp != 437 && cp != 865) return;
    KitState& s = state();
    s.code_page = cp;
    if (s.backend) s.backend->set_code_page(cp);
}

int _wn_err() { return state().wn_err; }

// Scan codes run on without gaps along a keyboard row, so the key is the row's first code plus the
// position in it, negated: 'S' is second in the row that starts at 30, giving -31. Case doesn't
// matter, and a character that is no letter gives 0.
int kit_alt_key(char letter) {
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int first[] = {16, 30, 44};
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == up) return -(first[r] + i);
    return 0;
}

// ---------------------------------------------------------------- keys

int kit_read_key() {
    // A break key is not returned to the caller: it becomes SIGINT, and if the signal handler
    // returns, the loop waits for another key. The state is looked up again in each round, so a
    // reset in between leaves no stale reference.
    for (;;) {
        KitState& s = state();
        int key = backend().read_key(s.screen);
        if (key == KIT_KEY_BREAK) {
            std::raise(SIGINT);
            continue;
        }
        return key;
    }
}

int kit_read_key_count(int* count) {
    int key = kit_read_key();
    if (count) *count = 1;
    return key;
}

bool kit_key_waiting() { return backend().key_waiting(); }

int kit_console_read_key() {
    for (;;) {
        int key = backend().console_read_key(state().screen);
        if (key != KIT_KEY_BREAK) return key;
        std::raise(SIGINT);
    }
}

int kit_take_key() {
    for (;;) {
        int key = backend().take_key();
        if (key != KIT_KEY_BREAK) return key;
        std::raise(SIGINT);
    }
}

// ---------------------------------------------------------------- cursor and screen

void kit_screen_cursor_move(int row, int col) { state().screen.move_cursor(row, col); }

void kit_screen_cursor_get(int& row, int& col) {
    row = state().screen.cursor_row;
    col = state().screen.cursor_col;
}

void kit_cursor_hide() { state().screen.cursor_visible = false; }
void kit_cursor_show() { state().screen.cursor_visible = true; }
void kit_cursor_shape(int shape) { state().screen.cursor_shape = shape ? 1 : 0; }
bool kit_cursor_visible() { return state().screen.cursor_visible; }
int kit_cursor_current_shape() { return state().screen.cursor_shape; }

// The screen cursor and the whole-screen window's own cursor are separate positions, so both are
// sent home. Cursors of other windows keep their places.
void kit_clear_screen() {
    KitState& s = state();
    s.screen.clear(attr_byte(0));
    s.screen.move_cursor(0, 0);
    s.whole.cursor_row = 0;
    s.whole.cursor_col = 0;
}

// Copies the cells under the window and its border, clipped to the screen, plus the cursor
// position. With a border, rows 0 to 4 give top 0 and bottom 5, so 6 rows. A window wholly off the
// screen gives 0 rows or columns. The result is nullptr for an undefined window.
std::unique_ptr<KitScreenArea> kit_save_screen_area(const KitWindow& w) {
    if (!w.defined) return nullptr;
    auto area = std::make_unique<KitScreenArea>();
    int b = w.has_border ? 1 : 0;
    int top = std::max(0, w.first_row - b), bottom = std::min(KIT_SCREEN_ROWS - 1, w.last_row + b);
    int left = std::max(0, w.first_col - b), right = std::min(KIT_SCREEN_COLS - 1, w.last_col + b);
    area->top = top;
    area->left = left;
    area->rows = std::max(0, bottom - top + 1);
    area->cols = std::max(0, right - left + 1);
    const Screen& scr = state().screen;
    area->cursor_row = scr.cursor_row;
    area->cursor_col = scr.cursor_col;
    for (int r = 0; r < area->rows; ++r)
        for (int c = 0; c < area->cols; ++c) area->cells.push_back(scr.at(top + r, left + c));
    return area;
}

// Reads the cells row by row, the order in which they were saved. The cursor position comes back
// too, but not its shape or visibility.
void kit_restore_screen_area(const KitScreenArea& area) {
    Screen& scr = state().screen;
    for (int r = 0; r < area.rows; ++r)
        for (int c = 0; c < area.cols; ++c) {
            uint16_t cell = area.cells[static_cast<size_t>(r * area.cols + c)];
            scr.put(area.top + r, area.left + c, cell_char(cell), cell_attr(cell));
        }
    scr.move_cursor(area.cursor_row, area.cursor_col);
}

uint8_t kit_screen_char(int row, int col) {
    // Screen::at() does no range check, so the position is tested first; outside the screen the
    // result is 0.
    return Screen::inside(row, col) ? cell_char(state().screen.at(row, col)) : 0;
}

uint8_t kit_screen_attr(int row, int col) {
    return Screen::inside(row, col) ? cell_attr(state().screen.at(row, col)) : 0;
}

std::string kit_screen_row_text(int row) {
    if (row < 0 || row >= KIT_SCREEN_ROWS) return {};
    return state().screen.row_text(row);
}

KitWindow& kit_whole_screen() { return state().whole; }

// ---------------------------------------------------------------- tests

void kit_test_start(const std::string& key_script) {
    reset_state();
    KitState& s = state();
    std::vector<int> keys;
    std::string error;
    if (!parse_key_script(key_script, s.code_page, keys, error)) {
        std::fprintf(stderr, "kit_test_start: %s\n", error.c_str());
        std::abort();
    }
    // The backend writes to test_log inside the current state, so it must not be used after the
    // next reset_state(), which replaces both.
    install_backend(make_headless_backend(std::move(keys), "", &s.test_log, 3, s.code_page));
}

void kit_test_fail_shows(int n) { state().failing_shows = n; }

std::string kit_test_log() { return state().test_log; }

}  // namespace kit
