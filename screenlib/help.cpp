/*
 * Shows help files in a scrolling window and lends the terminal to a shell. The first show_help
 * builds two windows and a key table in one static HelpState, and later calls reuse them. A named
 * file is gone through twice, once to count its lines and width and once to read it into a memory
 * file of that size. default.hlp has a fixed size and is used when no name is given or the named
 * file cannot be opened. The shell part saves the screen, suspends the kit while the shell runs,
 * then puts both back.
 */
#include "screenlib/help.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/settings.h"
#include "dos/exec.h"
#include "dos/files.h"
#include "dos/names.h"
#include "screenlib/messages.h"

namespace scr {
namespace {

using namespace kit;

HelpState& state() {
    static HelpState s;
    return s;
}

// The last visible row and column of the event's window, window-relative:
// the text view's size when it shows a memory file, else the window's.
int last_visible_row(const KitWindow& w) { return w.view.mf ? w.view.rows - 1 : w.last_row - w.first_row; }
int last_visible_col(const KitWindow& w) { return w.view.mf ? w.view.cols - 1 : w.last_col - w.first_col; }

// The top window takes rows 1 to 11 and the bottom one starts at row 13; on a 25-row screen it
// gets 25 - 14 = 11 rows, down to row 23. The screen size is read here once, so a later change is
// not followed until reset_help_state.
void make_help_windows_and_keys(HelpState& s) {
    const int rows = kit_screen_rows();
    const int cols = kit_screen_cols();
    kit_window_define(s.top, 1, 0, 11, cols, kit::ATTR_LTXT, &KIT_BORDER_DOUBLE);
    kit_window_define(s.bottom, 13, 0, rows - 14, cols, kit::ATTR_LTXT, &KIT_BORDER_DOUBLE);
    for (KitWindow* w : {&s.top, &s.bottom}) {
        w->border_attr = kit::ATTR_LBDR;
        kit_window_set_options(*w, 1, 1);
    }

    // Ten keys are bound below and HELP_KEY_TABLE_SIZE is 10, so a further binding needs a larger
    // constant.
    KitKeyTable* table = kit_key_table_create(HELP_KEY_TABLE_SIZE);
    if (!table) {
        // Without a table of its own the help runs on whatever table was
        // current at this first call, for the rest of the run.
        s.keys = kit_key_table_current();
        s.own_keys = false;
    } else {
        kit_key_bind(table, KEY_LEFT, help_scroll_left);
        kit_key_bind(table, KEY_RIGHT, help_scroll_right);
        kit_key_bind(table, KEY_UP, help_scroll_up);
        kit_key_bind(table, KEY_DOWN, help_scroll_down);
        kit_key_bind(table, KEY_PGUP, kit_view_page_up);
        kit_key_bind(table, KEY_PGDN, kit_view_page_down);
        kit_key_bind(table, KEY_HOME, help_scroll_home);
        kit_key_bind(table, KEY_END, help_scroll_end);
        kit_key_bind(table, KEY_ESC, kit_key_escape);
        kit_key_bind(table, KIT_KEY_DEFAULT, kit_key_beep);
        s.keys = table;
        s.own_keys = true;
    }
    s.made = true;
}

// Reads the file into a memory file with long lines cut rather than refused
// (the kit's read-mode word off for the read).
int read_into(const std::string& path, KitMemFile* mf) {
    ScopedMfReadMode mode(0);
    return mf_rd(path.c_str(), mf);
}

// The memory file of the named help file, nullptr when none is to be shown.
// `opened` tells whether the file could be opened (else default.hlp follows).
KitMemFile* load_named(const std::string& path, bool& opened) {
    std::int32_t lines = 0;
    int width = 0;
    // Stopping at 16383 line feeds, one above the limit, is enough to tell a file that is too long
    // from one of exactly 16382.
    opened = count_text_lines(path.c_str(), lines, width, HELP_MAX_LINES + 1) != 0;
    if (!opened) return nullptr;
    if (lines >= 1 && lines <= HELP_MAX_LINES && width >= 1) {
        KitMemFile* mf = mf_def(lines, width);
        if (!mf) {
            msg_continue(MSG_HELP_NO_MEMORY, 1);
            return nullptr;
        }
        if (!read_into(path, mf)) {
            kit_mf_free(mf);
            msg_continue(MSG_HELP_NO_LOAD, 1);
            return nullptr;
        }
        return mf;
    }
    // Zero lines means no line feed was found, as in an empty file; width 0 means bare line feeds
    // with nothing before them. Both get the not-terminated message. opened is already true here,
    // so show_help does not go on to default.hlp.
    msg_continue(lines > HELP_MAX_LINES ? MSG_TOO_MANY_LINES : MSG_NOT_TERMINATED, 1);
    return nullptr;
}

// No count is made first: the memory file is 80 by 76 whatever the file holds. Failing to get the
// memory and failing to read it give the same message.
KitMemFile* load_default() {
    std::string path = state().help_dir + "default.hlp";
    KitMemFile* mf = mf_def(DEFAULT_HELP_ROWS, DEFAULT_HELP_COLS);
    if (mf && read_into(path, mf)) return mf;
    if (mf) kit_mf_free(mf);
    msg_continue(MSG_NO_HELP, 1);
    return nullptr;
}

}  // namespace

HelpState& help_state() { return state(); }

int help_scroll_down(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, last_visible_row(*ev.window), ev.window->cursor_col);
    kit_view_line_down(ev);
    return 1;
}

int help_scroll_up(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, 0, ev.window->cursor_col);
    kit_view_line_up(ev);
    return 1;
}

int help_scroll_left(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, ev.window->cursor_row, 0);
    kit_view_column_left(ev);
    return 1;
}

int help_scroll_right(KitEvent& ev) {
    if (ev.window) kit_cursor_set(*ev.window, ev.window->cursor_row, last_visible_col(*ev.window));
    kit_view_column_right(ev);
    return 1;
}

// The home step works from where the three end steps left the view, so it has to come last.
int help_scroll_end(KitEvent& ev) {
    for (int i = 0; i < 3; ++i) kit_view_end_step(ev);
    kit_view_home_step(ev);
    return 1;
}

int help_scroll_home(KitEvent& ev) {
    for (int i = 0; i < 3; ++i) kit_view_home_step(ev);
    return 1;
}

// A borrowed key table is left alone. The directory goes back to its default too, and the next
// show_help builds everything anew. Must not run while show_help is active, which uses the same
// table and windows.
void reset_help_state() {
    HelpState& s = state();
    if (s.own_keys) kit_key_table_free(s.keys);
    s = HelpState{};
}

void set_help_dir(const char* dir) {
    std::string d = dir ? std::string(dir) : std::string();
    // The cut comes before the backslash is added, so a long name still ends in one.
    if (d.size() > HELP_DIR_MAX_TAKEN) d.resize(HELP_DIR_MAX_TAKEN);
    if (d.empty() || d.back() != '\\') d += '\\';
    state().help_dir = d;
}

const std::string& help_dir() { return state().help_dir; }

int count_text_lines(const char* file_name, std::int32_t& lines, int& width, std::int32_t stop_after) {
    // The callee closes the stream; a failed open arrives there as null and gives 0 with lines and
    // width untouched.
    return count_text_lines_in(dos::fopen(file_name ? file_name : "", "rb"), lines, width, stop_after);
}

int count_text_lines_in(std::FILE* f, std::int32_t& lines, int& width, std::int32_t stop_after) {
    if (!f) return 0;
    std::int32_t count = 0;
    long long widest = 0;
    long long column = 0;
    static constexpr std::size_t kBlock = 64 * 1024;
    std::unique_ptr<char[]> block(new char[kBlock]);
    std::size_t n;
    while (count < stop_after && (n = std::fread(block.get(), 1, kBlock, f)) > 0) {
        const char* p = block.get();
        const char* const end = p + n;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = lf ? lf : end;
            while (p < stop) {
                const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(stop - p)));
                if (!tab) {
                    column += stop - p;
                    break;
                }
                column += tab - p;
                // Example: "ab", a tab, "c" and a carriage return give 2, then 2 + 9 - 2 = 9, then
                // 10 and 11, so the line's width is 11.
                column = column + 9 - column % 8;
                p = tab + 1;
            }
            // The line may go on in the next block, so column is kept and nothing is counted yet.
            // At the end of the file this leaves an unterminated last line out.
            if (!lf) break;
            if (column > widest) widest = column;
            column = 0;
            p = lf + 1;
            if (++count >= stop_after) break;
        }
    }
    std::fclose(f);
    lines = count;
    width = widest > INT_MAX ? INT_MAX : static_cast<int>(widest);
    return 1;
}

namespace {

// The help's memory file and the window it is attached to, let go of also
// when the program ends from inside the viewer.
struct HeldHelpFile {
    KitMemFile* mf = nullptr;
    KitWindow* window = nullptr;
    HeldHelpFile() = default;
    HeldHelpFile(const HeldHelpFile&) = delete;
    HeldHelpFile& operator=(const HeldHelpFile&) = delete;
    // The help windows outlive the memory file, so the view is cleared before the file is freed;
    // otherwise view.mf would dangle.
    ~HeldHelpFile() {
        if (window) window->view = KitView{};  // the memory file is gone
        if (mf) kit_mf_free(mf);
    }
};

}  // namespace

void show_help(const char* name, int bottom) {
    HelpState& s = state();
    if (!s.made) make_help_windows_and_keys(s);
    ScopedKeyTable keys(s.keys);

    HeldHelpFile held;
    bool opened = false;
    // opened stays false for a null name, which leads to the default file. A file that opened but
    // was refused has already had its message, so held.mf stays null and no window appears.
    if (name) held.mf = load_named(s.help_dir + name, opened);
    if (!opened) held.mf = load_default();

    if (held.mf) {
        KitWindow& w = bottom ? s.bottom : s.top;
        held.mf->options |= KIT_MF_SCROLL_PAST_END;
        kit_window_attach_mf(w, held.mf);
        held.window = &w;
        kit_window_mf_origin(w, 0, 0);
        kit_run_viewer(w);
    }
}

std::string dos_shell_program() {
    const qpt::Settings& s = qpt::settings();
    if (!s.shell.empty()) return s.shell;
    if (!s.shell_env.empty()) return s.shell_env;
    return "/bin/sh";
}

// ~/.bashrc may set PS1, so the assignment comes after it. The single quotes keep ${PWD}
// unexpanded until bash shows the prompt; SHELL_PS1 must therefore hold no single quote.
std::string bash_start_file() {
    return std::string(
               "# The user's own start-up file, then the DOS shell's prompt.\n"
               "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
               "PS1='") +
           SHELL_PS1 + "'\n";
}

void run_dos_shell(KitWindow* window) {
    std::unique_ptr<KitScreenArea> saved = kit_save_screen_area(kit_whole_screen());
    if (!saved) {
        msg_continue(MSG_SHELL_NO_MEMORY, 1);
        return;
    }
    kit_clear_screen();

    std::string program = dos_shell_program();
    dos::ExecOptions options;  // the shell gets the default signal handling
    options.set_env = {std::string("PROMPT=") + SHELL_PROMPT, std::string("PS1=") + SHELL_PS1};
    std::vector<std::string> argv{program};
    // bash's start-up file sets PS1 anew: it gets one that runs the user's
    // own file and then sets the prompt.
    std::optional<dos::TempFile> start_file;
    if (dos::file_name_part(program) == "bash" || program.ends_with("/bash")) {
        start_file.emplace("qpt-bashrc-", bash_start_file());
        // With an empty path bash starts plainly, with PS1 from the environment alone. start_file
        // is declared outside this block so that it lives until the shell has ended.
        if (!start_file->path().empty()) argv = {program, "--rcfile", start_file->path()};
    }
    std::string found = dos::find_program(program);
    if (kit_note_shell(found.empty() ? program : found)) options.input = dos::ChildInput::null_device;
    kit_suspend();
    int rc = dos::run_program(argv, options);
    kit_resume();
    // Comes after kit_resume, when the kit has the terminal again, and before the saved screen is
    // put back. A non-negative result is ignored.
    if (rc < 0) msg_continue(MSG_SHELL_NOT_STARTED, 1);

    kit_restore_screen_area(*saved);
    if (window) kit_cursor_restore(*window);
}

}  // namespace scr
