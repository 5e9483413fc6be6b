#include "plotq/menu.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/program_exit.h"
#include "dos/files.h"
#include "screenlib/convert.h"
#include "screenlib/help.h"
#include "screenlib/keyline.h"
#include "screenlib/keyroutines.h"
#include "screenlib/messages.h"

namespace plotq {
namespace {

[[noreturn]] void fatal(const char* message) {
    scr::msg_continue(message, scr::MSG_FATAL);
    qpt::end_program(1);   // not reached: the fatal kind ends the program
}

template <class... Args>
[[noreturn]] void fatalf(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    fatal(text);
}

bool blank_line(const char* line) {
    for (; *line; ++line)
        if (*line != ' ' && *line != '\t' && *line != '\r' && *line != '\n') return false;
    return true;
}

// The menu file, read a line at a time; every line read counts, comments and
// blank lines included.
class MenuFile {
public:
    MenuFile(std::FILE* f, const std::string& path) : f_(f), path_(path) {}
    ~MenuFile() { std::fclose(f_); }
    MenuFile(const MenuFile&) = delete;
    MenuFile& operator=(const MenuFile&) = delete;

    // The next line that is neither a comment nor blank; false at the end.
    bool next() {
        while (std::fgets(line_, sizeof line_, f_)) {
            ++line_number_;
            if (line_[0] == '*' || blank_line(line_)) continue;
            cursor_ = line_;
            field_ = 0;
            return true;
        }
        return false;
    }

    // Field 1: the text up to the first comma. Whether it names the kind.
    bool kind_is(char letter) const {
        const char* end = std::strchr(line_, ',');
        size_t len = end ? static_cast<size_t>(end - line_) : std::strlen(line_);
        return std::memchr(line_, letter, len) != nullptr;
    }
    void skip_kind() {
        cursor_ = line_;
        field_ = 0;
        raw_field();
    }

    // A number field: split off at a comma or a carriage return only, so a
    // number last on its line keeps the line feed and is refused. A field
    // missing at the end of the line is 0.
    std::int16_t number() {
        std::string text = raw_field();
        std::int16_t value = 0;
        if (!scr::text_to_short(text.c_str(), value))
            fatalf("Short Err (%s) Line %d Fld %d", path_.c_str(), line_number_, field_);
        return value;
    }

    // A quoted field without its two quotes; a backslash makes the next
    // character plain and a comma inside the quotes belongs to the text.
    std::string quoted() {
        skip_empty_fields();
        ++field_;
        char token[MENU_LINE_MAX + 1];
        int len = scr::next_dsc_token(cursor_, ",", token, sizeof token);
        if (len < 2) return {};
        return std::string(token + 1, static_cast<size_t>(len - 2));
    }

    // The first word of a field: it ends at a blank, tab, carriage return or
    // line feed, so a name last on its line is whole and a field holding only
    // the line end gives none.
    std::string word() {
        std::string text = raw_field();
        size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos) return {};
        size_t end = text.find_first_of(" \t\r\n", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    int line_number() const { return line_number_; }
    int field() const { return field_; }

private:
    void skip_empty_fields() {
        while (*cursor_ == ',') ++cursor_;
    }
    std::string raw_field() {
        skip_empty_fields();
        ++field_;
        const char* start = cursor_;
        while (*cursor_ && *cursor_ != ',' && *cursor_ != '\r') ++cursor_;
        std::string text(start, static_cast<size_t>(cursor_ - start));
        if (*cursor_) ++cursor_;
        return text;
    }

    std::FILE* f_;
    std::string path_;
    char line_[MENU_LINE_MAX + 1] = {};
    const char* cursor_ = line_;
    int line_number_ = 0;
    int field_ = 0;
};

menu_record* read_header(MenuFile& file, const std::string& path) {
    auto record = std::unique_ptr<menu_record>(new (std::nothrow) menu_record);
    if (!record) fatal("Memory Allocation Error");
    file.skip_kind();
    std::int16_t number = file.number();
    // The table has 50 entries: a number outside it is refused like a bad number.
    if (number < 0 || number >= MENU_TABLE_SIZE)
        fatalf("Short Err (%s) Line %d Fld %d", path.c_str(), file.line_number(), file.field());
    record->title = file.quoted();
    record->has_title = !record->title.empty();
    record->flags = static_cast<std::uint16_t>(file.number());
    record->top_row = file.number();
    record->left_col = file.number();
    record->height = file.number();
    record->width = file.number();
    record->first_choice_row = file.number();
    record->choice_col = file.number();
    record->help_name = file.word();
    record->has_help_name = !record->help_name.empty();
    auto& slot = menu_state().menu_table[static_cast<size_t>(number)];
    slot = std::move(record);
    return slot.get();
}

void append_item(menu_record& menu, menu_item item) {
    try {
        menu.items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        fatal("Memory Allocation Error");
    }
}

// Reads the menus to the end of the file, which may come only after an O or
// an L line.
void read_menus(MenuFile& file, const std::string& path) {
    for (;;) {
        if (!file.kind_is('H'))
            fatalf("Err In Hdr Field - Line %d File %s", file.line_number(), path.c_str());
        menu_record& menu = *read_header(file, path);
        if (!file.next()) fatalf("Unexpected EOF - Line %d of %s", file.line_number(), path.c_str());
        while (file.kind_is('O')) {
            ++menu.choice_count;
            file.skip_kind();
            menu_item item;
            item.text = file.quoted();
            item.row = static_cast<std::int16_t>(menu.first_choice_row + menu.choice_count - 1);
            item.col = static_cast<std::int16_t>(menu.choice_col + 2);
            append_item(menu, std::move(item));
            if (!file.next()) return;
        }
        while (file.kind_is('L')) {
            file.skip_kind();
            menu_item item;
            item.row = file.number();
            item.col = file.number();
            item.text = file.quoted();
            append_item(menu, std::move(item));
            if (!file.next()) return;
        }
    }
}

void make_letter_files() {
    MenuState& s = menu_state();
    for (int n = MENU_MIN_CHOICES; n <= MENU_MAX_CHOICES; ++n) {
        kit::KitMemFile* mf = kit::mf_def(n, 1);
        if (!mf) fatalf("(1) mf_def error _wn_err=%d", kit::_wn_err());
        s.choice_letter_files[static_cast<size_t>(n - MENU_MIN_CHOICES)] = mf;
        for (int k = 0; k < n; ++k) {
            const char letter[2] = {static_cast<char>('A' + k), '\0'};
            if (kit::mf_rowrpl(mf, k, letter) != 1) fatalf("(1) mf_rwrpl error _wn_err=%d", kit::_wn_err());
        }
    }
}

void write_on_background(int row, int col, const std::string& text) {
    kit::KitWindow& bg = menu_state().background;
    kit::kit_cursor_set(bg, row, col);
    kit::kit_window_printf(bg, "%s", text.c_str());
}

// The row above a menu whose title stands outside it, blanked over its width.
void blank_title_row(const menu_record& menu) {
    kit::kit_fill_row(menu_state().background, menu.top_row - 1, menu.left_col, ' ', 0, menu.width, 6);
}

// The help windows leave the screen cursor where they were: put it back on
// the highlighted choice.
int menu_help_key(kit::KitEvent& ev) {
    scr::field_help_key(ev);
    kit::kit_cursor_restore(*ev.window);
    return 1;
}

int menu_key_help_key(kit::KitEvent& ev) {
    scr::key_help_key(ev);
    kit::kit_cursor_restore(*ev.window);
    return 1;
}

void build_key_table() {
    MenuState& s = menu_state();
    s.key_table_built = true;
    kit::KitKeyTable* t = kit::kit_key_table_create(MENU_KEY_TABLE_SIZE);
    if (!t) {
        s.menu_key_table = kit::kit_key_table_current();
        return;
    }
    s.own_key_table = true;
    s.menu_key_table = t;
    kit::kit_key_bind(t, kit::KEY_UP, kit::kit_view_line_up);
    kit::kit_key_bind(t, kit::KEY_DOWN, kit::kit_view_line_down);
    kit::kit_key_bind(t, kit::KEY_HOME, kit::kit_view_home_step);
    kit::kit_key_bind(t, kit::KEY_END, kit::kit_view_end_step);
    kit::kit_key_bind(t, kit::KEY_ENTER, kit::kit_key_select);
    kit::kit_key_bind(t, kit::KEY_ESC, kit::kit_key_escape);
    kit::kit_key_bind(t, kit::KEY_ALT_K, menu_key_help_key);
    kit::kit_key_bind(t, kit::KEY_ALT_X, scr::shell_key_action);
    kit::kit_key_bind(t, kit::KEY_ALT_H, menu_help_key);
    kit::kit_key_bind(t, kit::KIT_KEY_DEFAULT, kit::kit_key_default_action);
}

struct PickMenuFree {
    void operator()(kit::KitPickMenu* pm) const { kit::kit_pick_menu_free(pm); }
};

}  // namespace

MenuState& menu_state() {
    static MenuState state;
    return state;
}

void reset_menu_state() {
    MenuState& s = menu_state();
    for (kit::KitMemFile*& mf : s.choice_letter_files) kit::kit_mf_free(mf);
    if (s.own_key_table) kit::kit_key_table_free(s.menu_key_table);
    s = MenuState{};
}

void load_menu_file(const char* dir, int file_number) {
    MenuState& s = menu_state();
    scr::set_help_dir(dir);

    kit::KitWindow& bg = s.background;
    kit::kit_window_define(bg, 0, 0, kit::kit_screen_rows(), kit::kit_screen_cols(), MENU_ATTR, nullptr);
    bg.options &= ~(kit::KIT_WOPT_SAVE_UNDER | kit::KIT_WOPT_CLEAR_EOL);
    kit::kit_window_show(bg);

    for (auto& m : s.menu_table) m.reset();

    char path[256];
    std::snprintf(path, sizeof path, "%s\\m_scr%.3d.dsc", dir, file_number);
    std::FILE* f = dos::fopen(path, "r");
    if (!f) fatal("Error Opening Menu File");
    {
        MenuFile file(f, path);
        if (!file.next()) fatalf("Unexpected End of File - %s", path);
        read_menus(file, path);
    }
    make_letter_files();
}

void show_menu_window() { kit::kit_window_show(menu_state().menu_window); }

int show_menu(int menu_number, unsigned flags) {
    MenuState& s = menu_state();
    if (!s.key_table_built) build_key_table();
    if (menu_number < 0 || menu_number >= MENU_TABLE_SIZE) fatal("Menu Number Out of Range");
    const menu_record* found = s.menu_table[static_cast<size_t>(menu_number)].get();
    if (!found) fatal("Menu Number Not Defined");
    const menu_record& menu = *found;
    // Letter files exist for 2 to 20 choices only.
    if (menu.choice_count < MENU_MIN_CHOICES || menu.choice_count > MENU_MAX_CHOICES)
        fatal("Menu Choice Count Out of Range");

    kit::KitWindow& w = s.menu_window;
    // A menu kept from the last call is drawn over, not blanked first.
    kit::kit_window_release(w);
    kit::kit_window_define(w, menu.top_row, menu.left_col, menu.height, menu.width, MENU_ATTR,
                           (flags & MENU_NOBORDER) ? nullptr : &kit::KIT_BORDER_SINGLE);
    w.border_attr = MENU_BORDER_ATTR;
    w.options &= ~(kit::KIT_WOPT_SAVE_UNDER | kit::KIT_WOPT_CLEAR_EOL);
    kit::kit_window_set_options(w, 1, 1);
    kit::kit_window_clear(w);
    show_menu_window();

    const bool title_above = menu.has_title && !(menu.flags & MENU_TITLE_INSIDE);
    if (menu.has_title) {
        if (title_above) blank_title_row(menu);
        // A title wider than the menu is cut to its width and starts at its left column.
        std::string title = menu.title;
        int width = menu.width > 0 ? menu.width : 0;
        if (static_cast<int>(title.size()) > width) title.resize(static_cast<size_t>(width));
        int col = menu.left_col + (width - static_cast<int>(title.size())) / 2;
        write_on_background(title_above ? menu.top_row - 1 : menu.top_row, col, title);
    }

    std::unique_ptr<kit::KitPickMenu, PickMenuFree> pm(kit::kit_pick_menu_define(
        menu.first_choice_row, menu.choice_col - 1, menu.choice_count, 3, nullptr, nullptr,
        s.choice_letter_files[static_cast<size_t>(menu.choice_count - MENU_MIN_CHOICES)]));
    if (!pm) fatal("Out of memory in menu definition");
    pm->window.attr = MENU_LETTER_ATTR;
    pm->highlight_attr = MENU_HIGHLIGHT_ATTR;
    pm->options |= kit::KIT_PICK_HIGHLIGHT | kit::KIT_PICK_LETTERS;

    for (const menu_item& item : menu.items) write_on_background(item.row, item.col, item.text);

    if (menu.has_help_name) scr::key_help_line("Alt-H,Help");
    scr::set_current_help_name(menu.has_help_name ? menu.help_name.c_str() : nullptr);

    int code;
    {
        kit::ScopedKeyTable keys(s.menu_key_table);
        code = kit::kit_pick_menu_run(pm.get(), 0);
    }

    if (flags & MENU_KEEP) {
        // Freed below without taking the letters off the screen.
        kit::kit_window_release(pm->window);
    } else {
        kit::kit_pick_menu_hide(pm.get());
        kit::kit_window_hide(w);
        if (title_above) blank_title_row(menu);
    }
    return code == kit::KIT_EVENT_ESC ? kit::KEY_ESC : 'A' + pm->current;
}

}  // namespace plotq
