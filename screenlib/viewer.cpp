/*
 * Loads a text file into a memory file and scrolls a window over it until F10 or Esc. The two
 * public functions differ only in the Opener they hand to show_text, which opens the text once to
 * count it and again to load it; printing opens it once more. show_text settles the window's size
 * and the bars, then Viewer keeps the scroll position, draws and reads keys. The bars live in
 * viewer_state(), which outlasts the call, so ThumbsMade clears them at its end.
 */
#include "screenlib/viewer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "dos/files.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/messages.h"
#include "screenlib/print.h"

namespace scr {
namespace {

using namespace kit;

constexpr int TITLE_TAKEN = 79;

struct MemFileFree {
    void operator()(KitMemFile* mf) const { kit_mf_free(mf); }
};
using MemFilePtr = std::unique_ptr<KitMemFile, MemFileFree>;

// The thumb windows this call made: freed, and forgotten, at every end.
class ThumbsMade {
public:
    explicit ThumbsMade(ViewerState& s) : s_(s) {}
    ~ThumbsMade() { done(); }
    // Frees the thumbs and takes the frames off.
    void done() {
        // Safe to repeat: show_text calls done() itself and the destructor calls it again, when
        // the null thumbs and hidden frames leave nothing to do.
        for (ScrollBar* b : {&s_.horizontal, &s_.vertical}) {
            if (b->thumb) kit_window_free(b->thumb);
            // The state outlives the call, so a pointer left here would refer to a freed window.
            b->thumb = nullptr;
            b->active = false;
            if (b->frame.shown) kit_window_hide(b->frame);
        }
    }
    ThumbsMade(const ThumbsMade&) = delete;
    ThumbsMade& operator=(const ThumbsMade&) = delete;

private:
    ViewerState& s_;
};

struct Geometry {
    int row, col, height, width;
};

// Opens the shown file anew as a stream of a DOS mode ("rb", "r").
using Opener = std::function<std::FILE*(const char* mode)>;

// Keeps the file name, opener and state by pointer or reference, so it must not outlive the call
// that made it. The title is copied. top_ and left_ are the first text row and column in view, and
// run() keeps them between 0 and the last useful position.
class Viewer {
public:
    Viewer(const char* file_name, const Opener& open, const char* title, std::int32_t lines, int columns,
           const Geometry& g, ViewerState& s)
        : file_(file_name), open_(open), lines_(lines), columns_(columns), g_(g), s_(s) {
        // Cut first and trimmed after, so blanks that the cut leaves at the end go too.
        std::string t = title ? std::string(title).substr(0, TITLE_TAKEN) : std::string();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        title_ = t;
    }

    // show_text defines it and attaches the memory file before draw() or run(), which take the
    // visible rows and columns from its view.
    KitWindow window;

    // With the window at row 2, the horizontal track is row 1 and its frame covers rows 0 to 2,
    // sharing row 2 with the window. The vertical frame shares a column in the same way. The bars
    // are therefore set up before draw() shows the window over them.
    void set_up_bars(bool horizontal, bool vertical) {
        set_up_bar(s_.horizontal, horizontal, {g_.row - 1, g_.col + 1, 1, g_.width - 2},
                   {g_.row - 2, g_.col, 3, g_.width});
        set_up_bar(s_.vertical, vertical, {g_.row + 1, g_.col - 2, g_.height - 2, 2},
                   {g_.row, g_.col - 3, g_.height, 4});
    }

    void draw() {
        if (!window.shown) kit_window_show(window);
        kit_mf_show(window, top_, left_);
        char lines_text[24], columns_text[24];
        std::snprintf(lines_text, sizeof lines_text, "%d Lines", static_cast<int>(lines_));
        std::snprintf(columns_text, sizeof columns_text, "%d Columns", columns_);
        const int lines_len = static_cast<int>(std::string(lines_text).size());
        const int columns_len = static_cast<int>(std::string(columns_text).size());
        kit_window_coords(window, 0xFF7F, -1);
        kit_window_write_at(window, 0, 1, lines_text);
        kit_window_write_at(window, 0, g_.width - 1 - columns_len, columns_text);
        kit_window_coords(window, 0x80, 0);
        // Cut so that, centred, the title stays clear of both counts.
        const int room = g_.width - 2 * (std::max(lines_len, columns_len) + 2);
        // In a window 78 wide, "200 Lines" and "80 Columns" give room 78 - 2 * (10 + 2) = 54. In a
        // very narrow window room can be negative, and the title is then cut to nothing.
        std::string title = title_;
        if (static_cast<int>(title.size()) > std::max(room, 0))
            title.resize(static_cast<std::size_t>(std::max(room, 0)));
        center_in_border(title.c_str(), window);
        kit_cursor_restore(window);
    }

    void update_vertical() { update_thumb(s_.vertical, true, top_, visible_rows(), lines_); }
    void update_horizontal() { update_thumb(s_.horizontal, false, left_, visible_cols(), columns_); }

    // Reads keys until F10 or Esc and returns it.
    int run() {
        for (;;) {
            int count = 0;
            const int key = kit_read_key_count(&count);
            const int top = top_, left = left_;
            // The last position that still fills the window: 100 lines with 20 rows visible give
            // 80. A text that fits gives 0 and cannot scroll.
            const int last_top = std::max(0, static_cast<int>(lines_) - visible_rows());
            const int last_left = std::max(0, columns_ - visible_cols());
            // About a third of the width: 76 visible columns give a step of 25.
            const int side_step = (visible_cols() - 1) / 3;
            switch (key) {
            case KEY_UP: top_ = std::max(0, top_ - 1); break;
            case KEY_DOWN: top_ = std::min(last_top, top_ + 1); break;
            // A page is one row less than the window shows, so one line of the old page stays in
            // view.
            case KEY_PGUP: top_ = std::max(0, top_ - (visible_rows() - 1)); break;
            case KEY_PGDN: top_ = std::min(last_top, top_ + (visible_rows() - 1)); break;
            case KEY_HOME:
                top_ = 0;
                left_ = 0;
                break;
            case KEY_END:
                top_ = last_top;
                left_ = 0;
                break;
            case KEY_LEFT: left_ = std::max(0, left_ - 1); break;
            case KEY_RIGHT: left_ = std::min(last_left, left_ + 1); break;
            case KEY_F1: left_ = std::max(0, left_ - side_step); break;
            case KEY_F2: left_ = std::min(last_left, left_ + side_step); break;
            case KEY_F3: left_ = 0; break;
            case KEY_F4: left_ = last_left; break;
            case KEY_ALT_H:
                show_help(VIEWER_HELP_FILE, 1);
                kit_cursor_restore(window);
                break;
            case KEY_ALT_P: print(); break;
            case KEY_ALT_X: run_dos_shell(&window); break;
            case KEY_F10:
            case KEY_ESC: return key;
            default: break;
            }
            // A key that does not scroll, or that meets an edge, leaves both values alone and
            // causes no redraw.
            if (top_ != top || left_ != left) draw();
            // Home and End can change row and column together, so both thumbs are placed; the
            // other keys move along one axis only.
            if (key == KEY_HOME || key == KEY_END) {
                update_vertical();
                update_horizontal();
            } else if (top_ != top) {
                update_vertical();
            } else if (left_ != left) {
                update_horizontal();
            }
        }
    }

private:
    int visible_rows() const { return window.view.rows; }
    int visible_cols() const { return window.view.cols; }

    // Track and frame are defined anew even for an unwanted bar, which replaces the places of an
    // earlier call. An unwanted bar is never shown or made active.
    void set_up_bar(ScrollBar& b, bool wanted, const Geometry& track, const Geometry& frame) {
        kit_window_define(b.track, track.row, track.col, track.height, track.width, kit::ATTR_LDYNI, nullptr);
        kit_window_define(b.frame, frame.row, frame.col, frame.height, frame.width, kit::ATTR_LDYNI,
                          &KIT_BORDER_SINGLE);
        b.frame.border_attr = kit::ATTR_LBDR;
        if (!wanted) return;
        kit_window_show(b.frame);
        // The single cell is a placeholder: update_thumb gives the thumb its place and size before
        // it is first shown. Without a thumb the bar stays inactive and the viewer still runs.
        b.thumb = kit_window_new(1, 1, 1, 1, kit::ATTR_LDYNI, nullptr);
        b.active = b.thumb != nullptr;
    }

    void update_thumb(ScrollBar& b, bool vertical, std::int64_t position, std::int64_t visible, std::int64_t total) {
        if (!b.active) return;
        const int track_row = b.track.first_row, track_col = b.track.first_col;
        const int length = vertical ? b.track.last_row - track_row + 1 : b.track.last_col - track_col + 1;
        const ThumbPlace place = thumb_place(position, visible, total, length);
        KitWindow& thumb = *b.thumb;
        // Hidden at its old place before it is moved, so that the cells it covered there come
        // back.
        if (thumb.shown) kit_window_hide(thumb);
        if (vertical)
            kit_window_place(thumb, track_row + place.start, track_col, place.length, 2);
        else
            kit_window_place(thumb, track_row, track_col + place.start, 1, place.length);
        kit_window_show(thumb);
        if (vertical) {
            kit_fill_column(thumb, 0, 0, THUMB_CHAR, kit::ATTR_LDYNA, -1, 6);
            kit_fill_column(thumb, 0, 1, THUMB_CHAR, kit::ATTR_LDYNA, -1, 6);
        } else {
            kit_fill_row(thumb, 0, 0, THUMB_CHAR, kit::ATTR_LDYNA, -1, 6);
        }
        kit_cursor_restore(window);
    }

    void print() {
        show_status(MSG_PRINTING);
        // Prints from a newly opened stream, not from the memory file, where long lines are cut.
        const int result = print_text_stream([this] { return open_("r"); }, file_, VIEWER_PAGE_LINES);
        hide_status();
        // The operator's own N (RESULT_PRINTER_DECLINED) needs no word.
        if (result == -1) msg_continue(MSG_NOT_PRINTED, MSG_WAIT);
        kit_cursor_restore(window);
    }

    const char* file_;
    const Opener& open_;
    std::string title_;
    std::int32_t lines_;
    int columns_;
    Geometry g_;
    ViewerState& s_;
    int top_ = 0;
    int left_ = 0;
};

}  // namespace

ViewerState& viewer_state() {
    static ViewerState state;
    return state;
}

// The thumb ends where the visible part ends, scaled to the track. For position 40, visible 20,
// total 100 and track 18, end is 60 * 18 / 100 = 10 and size is 3, so the thumb starts at 6 with
// length 4 and fills cells 6 to 9. At position 80, end is 18 and the thumb fills cells 14 to 17,
// the last of the track.
ThumbPlace thumb_place(std::int64_t position, std::int64_t visible, std::int64_t total, int track) {
    const std::int64_t t = track;
    std::int64_t end;
    if (position + visible <= 0)
        end = 1;
    else if (position + visible >= total)
        end = t;
    else
        end = (position + visible) * t / total;
    // A total of 0 or less fills the track; the branches above have also kept it out of their
    // division.
    const std::int64_t size = total > 0 ? visible * t / total : t;
    ThumbPlace p;
    p.start = static_cast<int>(std::max<std::int64_t>(0, end - size - 1));
    // The extra cell keeps the thumb visible in a long text, where size can round down to 0; the
    // minimum keeps it within the track.
    p.length = static_cast<int>(std::min<std::int64_t>(size + 1, t));
    return p;
}

namespace {

int show_text(const char* file_name, const Opener& open, const char* title, int bars) {
    // Claimed first, so a lack of heap shows before the file is opened, and held until the
    // function returns.
    std::unique_ptr<char[]> reserve(new (std::nothrow) char[VIEWER_RESERVE]);
    if (!reserve) {
        msg_continue(MSG_VIEWER_NO_MEMORY, MSG_WAIT);
        return VIEWER_NO_MEMORY;
    }
    show_status(MSG_READING_FILE);
    // Takes the status text off on the early returns; the normal path has already done so before
    // it clears the screen.
    struct StatusOff {
        ~StatusOff() { hide_status(); }
    } status_off;

    std::int32_t lines = 0;
    int columns = 0;
    // The limit is one above the maximum, so a file that is too long can be told from one of
    // exactly VIEWER_MAX_LINES lines.
    if (!count_text_lines_in(open("rb"), lines, columns, VIEWER_MAX_LINES + 1)) return -1;
    if (lines < 1 || lines > VIEWER_MAX_LINES || columns < 1) return lines > VIEWER_MAX_LINES ? VIEWER_NO_MEMORY : -1;
    columns = std::min(columns, VIEWER_MAX_COLUMNS);

    Geometry g{1, 1, kit_screen_rows() - 2, kit_screen_cols() - 2};
    bool vertical = bars & VIEWER_VERTICAL_BAR;
    bool horizontal = bars & VIEWER_HORIZONTAL_BAR;
    // The vertical bar is settled first because it narrows the window for the horizontal test. On
    // a screen of 25 by 80 the window is 23 by 78: more than 21 lines bring the vertical bar, the
    // width drops to 76, and more than 72 columns then bring the horizontal one.
    if (vertical && lines <= g.height - 2) vertical = false;
    if (vertical) {
        g.width -= 2;
        g.col = 3;
    }
    if (horizontal && columns <= g.width - 4) horizontal = false;
    if (horizontal) {
        g.row = 2;
        g.height -= 1;
    }

    MemFilePtr mf(mf_def(lines, columns));
    if (!mf) return VIEWER_NO_MEMORY;
    ViewerState& s = viewer_state();
    Viewer v(file_name, open, title, lines, columns, g, s);
    kit_window_define(v.window, g.row, g.col, g.height, g.width, kit::ATTR_LTXT, &KIT_BORDER_SINGLE);
    kit_window_set_options(v.window, 1, 1);
    v.window.border_attr = kit::ATTR_LBDR;
    kit_window_attach_mf(v.window, mf.get());
    int read_ok;
    {
        ScopedMfReadMode cut(0);  // long lines are cut, not refused
        read_ok = mf_rd_stream(open("r"), mf.get());
    }
    // Only this error is reported as lack of memory; after another failed read, the count of
    // filled rows below decides.
    if (!read_ok && _wn_err() == 1) {
        mf_clr(mf.get());
        return VIEWER_NO_MEMORY;
    }
    if (mf->filled < lines) {
        mf_clr(mf.get());
        return -1;
    }

    // The status text goes before the screen is cleared, so that taking it
    // off later cannot put back a row of an earlier screen.
    hide_status();
    kit_clear_screen();
    // Made before the bars, so a thumb is freed even if a later step throws.
    ThumbsMade thumbs(s);
    v.set_up_bars(horizontal, vertical);
    v.draw();
    v.update_vertical();
    v.update_horizontal();
    const int key = v.run();

    if (!mf_clr(mf.get())) msg_continue(MSG_CLEAR_ERROR, MSG_WAIT);
    mf.reset();
    // The memory file is gone, so the window drops its view before it is used again for hiding.
    v.window.view = KitView{};
    // Off in the reverse order of showing, so that nothing an earlier window
    // covered comes back; then a clear screen.
    kit_window_hide(v.window);
    thumbs.done();
    kit_clear_screen();
    return key;
}

}  // namespace

int show_text_file(const char* file_name, const char* title, int bars) {
    const Opener by_name = [file_name](const char* mode) { return dos::fopen(file_name ? file_name : "", mode); };
    return show_text(file_name, by_name, title, bars);
}

int show_text_descriptor(int fd, const char* file_name, const char* title, int bars) {
    const Opener from_descriptor = [fd](const char* mode) { return dos::fopen_descriptor(fd, mode); };
    return show_text(file_name, from_descriptor, title, bars);
}

}  // namespace scr
