#include "plotq/menufile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/program_exit.h"
#include "dos/files.h"
#include "screenlib/convert.h"
#include "screenlib/messages.h"

namespace plotq {
namespace {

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
            menu_fatal("Short Err (%s) Line %d Fld %d", path_.c_str(), line_number_, field_);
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

menu_record* read_header(MenuFile& file, const std::string& path, MenuTable& table) {
    auto record = std::unique_ptr<menu_record>(new (std::nothrow) menu_record);
    if (!record) menu_fatal("Memory Allocation Error");
    file.skip_kind();
    std::int16_t number = file.number();
    // The table has 50 entries: a number outside it is refused like a bad number.
    if (number < 0 || number >= MENU_TABLE_SIZE)
        menu_fatal("Short Err (%s) Line %d Fld %d", path.c_str(), file.line_number(), file.field());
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
    auto& slot = table[static_cast<size_t>(number)];
    slot = std::move(record);
    return slot.get();
}

void append_item(menu_record& menu, menu_item item) {
    try {
        menu.items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        menu_fatal("Memory Allocation Error");
    }
}

// Reads the menus to the end of the file, which may come only after an O or
// an L line.
void read_menus(MenuFile& file, const std::string& path, MenuTable& table) {
    for (;;) {
        if (!file.kind_is('H')) menu_fatal("Err In Hdr Field - Line %d File %s", file.line_number(), path.c_str());
        menu_record& menu = *read_header(file, path, table);
        if (!file.next()) menu_fatal("Unexpected EOF - Line %d of %s", file.line_number(), path.c_str());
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

}  // namespace

void menu_fatal(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    scr::msg_continue(text, scr::MSG_FATAL);
    qpt::end_program(1);  // not reached: the fatal kind ends the program
}

void read_menu_file(const char* dir, int file_number, MenuTable& table) {
    char path[256];
    std::snprintf(path, sizeof path, "%s\\m_scr%.3d.dsc", dir, file_number);
    std::FILE* f = dos::fopen(path, "r");
    if (!f) menu_fatal("Error Opening Menu File");
    MenuFile file(f, path);
    if (!file.next()) menu_fatal("Unexpected End of File - %s", path);
    read_menus(file, path, table);
}

}  // namespace plotq
