/*
 * Turns the text of a screen-definition file into a cached screen entry and hands its field table
 * to the caller. setup_screen asks the cache first; on a miss load_screen opens the file, and a
 * ScreenLoader finds the screen's header and then fills the entry page by page. Lines come through
 * read_dsc_line and numbers through read_dsc_number, which share one line counter and one token
 * counter, so a message can name the exact place of a bad value. A failed step passes a nonzero
 * result up to load_screen, which discards the half-filled entry. Failed allocations travel as
 * ReaderOutOfMemory instead and end as -2.
 */
#include "screenlib/screenfile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dos/files.h"
#include "screenlib/convert.h"
#include "screenlib/libsettings.h"
#include "screenlib/messages.h"
#include "screenlib/screencache.h"

namespace scr {
namespace {

// A token never outgrows its line, so a token buffer of a line's size shows
// every token whole and its length can be judged.
using Token = char[DSC_LINE_MAX + 1];

void show(const char* message) { msg_continue(message, MSG_WAIT); }

// The text is cut at 127 characters by snprintf, so a long argument shortens the message and
// cannot overrun the buffer.
template <class... Args>
void show_format(const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    show(text);
}

// A quoted token of 2 to 80 characters, its quotes removed.
bool quoted_text(const char* token, std::string& out) {
    // The length limit counts the quotes, so at most 78 characters of text remain. For the token
    // "ABC" with its quotes n is 5 and 3 characters are copied from position 1. A pair of quotes
    // with nothing between them passes and gives an empty text.
    std::size_t n = std::strlen(token);
    if (n < 2 || n > static_cast<std::size_t>(DSC_TEXT_MAX) || token[0] != '"' || token[n - 1] != '"') return false;
    out.assign(token + 1, n - 2);
    return true;
}

// Judged by the first token of a line alone: whatever follows a leading asterisk is ignored.
bool is_comment_or_empty(const char* token) { return token[0] == '\0' || token[0] == '*'; }

// The result of a load step: go on, or end the load with this result.
constexpr int GO_ON = 0;

// Parser for one screen of one open file. find_header must succeed before load is called, because
// load goes on reading in the line where find_header stopped, just behind the screen number. The
// line methods depend on state left by earlier lines: the last field, the last choice window, the
// last choice and the last label.
class ScreenLoader {
public:
    ScreenLoader(std::FILE* file, int file_number, int screen_number)
        : file_(file), file_number_(file_number), screen_(screen_number) {}

    // Reads up to the screen's first header line, its screen number read:
    // 0, or -1 after a message. Other lines are passed over unread, but every
    // header line met has its screen number checked.
    int find_header() {
        Token first;
        for (;;) {
            int r = next_line(first);
            if (r == -1) return -1;
            if (r == DSC_EOF) {
                show_format("cannot find screen %-4d in file %03d", screen_, file_number_);
                return -1;
            }
            // Field, label and choice lines of other screens also pass through here, so errors in
            // them don't disturb the loading of this screen.
            if (std::strcmp(first, "H") != 0 && std::strcmp(first, "h") != 0) continue;
            token_ = 2;
            std::int16_t number = 0;
            if (read_short(number, 0, 32767) != 0) return -1;
            if (number == screen_) return 0;
        }
    }

    // Reads the pages into the entry from the header line found:
    // SCREEN_LOADED or -1.
    int load(screen_cache_entry& entry) {
        entry_ = &entry;
        // The screen number was token 2 and is already consumed; the page number comes next. For
        // later pages page_lines leaves the counter at 3 in the same way.
        token_ = 3;
        for (page_ = 0;; ++page_) {
            if (int r = read_header_rest(); r != GO_ON) return r;
            if (int r = first_field(); r != GO_ON) return r;
            bool next_page = false;
            if (int r = page_lines(next_page); r != GO_ON) return r;
            // Without a further page the screen is complete, whether the file ended or the header
            // of another screen was met.
            if (!next_page) return SCREEN_LOADED;
        }
    }

private:
    int value_error(int token) {
        dsc_value_error(file_number_, line_, token);
        return -1;
    }

    // Gives 0, DSC_EMPTY or -1. With required left true an empty token is an error, so any nonzero
    // result means failure and reads can be chained with ||. With required false the caller must
    // test for a negative result, as DSC_EMPTY is 7.
    int read_short(std::int16_t& v, int low, int high, bool required = true) {
        int r = read_dsc_short(cursor_, v, static_cast<std::int16_t>(low), static_cast<std::int16_t>(high),
                               file_number_, line_, token_, required ? 1 : 0);
        return r;
    }

    // The next token as a quoted text; false when it is none.
    bool read_text(std::string& out) {
        Token t;
        // The token counter is not advanced here; callers set or advance it themselves, and it
        // still names this token if they report an error.
        next_dsc_token(cursor_, ",", t, sizeof t);
        return quoted_text(t, out);
    }

    // Reads a line and its first token: 0, DSC_EOF, -1.
    int next_line(Token& first) {
        int r = read_dsc_line(line_buf_, file_, file_number_, line_, token_);
        if (r != 0) return r;
        // The cursor points into line_buf_, so the rest of a line must be consumed before the next
        // call overwrites the buffer.
        cursor_ = line_buf_;
        next_dsc_token(cursor_, ",", first, sizeof first);
        return 0;
    }

    // Tokens 3 to 9 of a header line.
    int read_header_rest() {
        std::int16_t number = 0;
        if (read_short(number, -32767, 32767) != 0) return -1;
        // Pages must come in order without gaps: with page_ at 1 the number has to be 2. The
        // second test ends a screen with more than MAX_PAGES pages before page_ is used as an
        // index into the entry's arrays.
        if (number != page_ + 1 || number > MAX_PAGES) return value_error(3);
        token_ = 4;
        Token t;
        next_dsc_token(cursor_, ",", t, sizeof t);
        std::optional<std::string> title;
        if (t[0] != '\0') {
            std::string text;
            if (!quoted_text(t, text)) return value_error(4);
            // The copy is made inside reader_alloc, so a lack of memory reaches load_screen as
            // ReaderOutOfMemory.
            title = reader_alloc([&] { return std::optional<std::string>(text); });
        }
        ++token_;
        page_geometry g;
        int rows = kit::kit_screen_rows(), cols = kit::kit_screen_cols();
        // The reads run left to right and stop at the first failure, so the order here is the
        // order of the tokens in the line. Row and column count from 0, height and width from 1.
        if (read_short(g.title_flag, 0, 1) || read_short(g.row, 0, rows - 1) || read_short(g.col, 0, cols - 1) ||
            read_short(g.height, 1, rows) || read_short(g.width, 1, cols))
            return -1;
        entry_->title[page_] = std::move(title);
        entry_->geometry[page_] = g;
        // Choice and label state belongs to one page. Without this reset a C line could add to a
        // window of the previous page, and a label would be chained behind that page's labels.
        has_choices_ = has_choice_line_ = false;
        label_tail_ = nullptr;
        return GO_ON;
    }

    // The first line after a header past comments must be an F line.
    int first_field() {
        Token first;
        for (;;) {
            int r = next_line(first);
            if (r == -1) return -1;
            if (r == DSC_EOF) break;
            if (is_comment_or_empty(first)) continue;
            // Requiring a field here gives each page a first slot and sets last_field_, which
            // label_line and choice_window_line use without a check of their own.
            if (std::strcmp(first, "F") == 0) {
                token_ = 2;
                return field_line();
            }
            break;
        }
        show_format("field must follow header at line %-4d", line_);
        return -1;
    }

    // The lines of a page after its first field, up to the end of the
    // screen or the next page's header.
    int page_lines(bool& next_page) {
        Token first;
        for (;;) {
            int r = next_line(first);
            if (r == -1) return -1;
            if (r == DSC_EOF) return GO_ON;
            if (is_comment_or_empty(first)) continue;
            // A first token of more than one character becomes '\0' and falls into the default
            // case, so "FX" is reported as bad token 1 and not taken for an F line.
            char c = first[1] == '\0' ? first[0] : '\0';
            token_ = 2;
            int step;
            switch (c) {
            case 'H': {
                std::int16_t number = 0;
                if (read_short(number, 0, 32767) != 0) return -1;
                // The same screen number means another page of this screen. Any other number
                // starts a different screen and ends this one; the rest of that line stays unread.
                next_page = number == screen_;
                return GO_ON;
            }
            case 'F': step = field_line(); break;
            case 'L': step = label_line(); break;
            case 'W': step = choice_window_line(); break;
            // C needs an earlier W line on the page, and R an earlier C line. Otherwise the letter
            // itself is reported as the bad token.
            case 'C': step = has_choices_ ? choice_line() : value_error(1); break;
            case 'R': step = has_choice_line_ ? data_line() : value_error(1); break;
            default: step = value_error(1); break;
            }
            if (step != GO_ON) return step;
        }
    }

    int field_line() {
        ++entry_->field_count[page_];
        // The limit covers all pages together, and it is tested before a slot is taken, so the
        // index below stays inside the entry's table.
        if (entry_->total_fields >= MAX_SCREEN_FIELDS) {
            show("Too many fields for one screen");
            return -1;
        }
        screen_field* f = cache_take_slot();
        if (!f) throw ReaderOutOfMemory{};
        int index = entry_->total_fields++;
        // The slot is entered in the table before the line is parsed, so an entry discarded after
        // a bad token already refers to it.
        entry_->fields[index] = f;
        // A value of -1 marks a page without fields so far; just the first F line of the page sets
        // it. If page 1 has 5 fields, page 2 starts at slot 5.
        if (entry_->first_slot[page_] == -1) entry_->first_slot[page_] = static_cast<std::int16_t>(index);
        // Everything an earlier use of the slot may have left is reset here, before the tokens are
        // read, because the option and limit bits below are added with |= and the lists are built
        // up by later lines.
        f->options = 0;
        f->state = 0;
        f->number = {};
        f->limits = {};
        f->labels.reset();
        f->choices.reset();
        f->check = nullptr;
        f->message = nullptr;

        int rows = kit::kit_screen_rows(), cols = kit::kit_screen_cols();
        std::int16_t row = 0, col = 0, width = 0, type = 0;
        if (read_short(row, 0, rows - 1) || read_short(col, 0, cols - 1) || read_short(width, 1, cols) ||
            read_short(type, FIELD_LONG, FIELD_YES_NO))
            return -1;
        Token t;
        next_dsc_token(cursor_, ",", t, sizeof t);
        std::string default_text;
        // An empty token means no default, while a token that is present must be quoted.
        if (t[0] != '\0' && !quoted_text(t, default_text)) return value_error(token_);
        ++token_;
        if (int r = limits(*f, type); r != GO_ON) return r;
        next_dsc_token(cursor_, ",", t, sizeof t);
        if (std::strlen(t) > static_cast<std::size_t>(HELP_NAME_MAX)) return value_error(token_);
        std::string help = t;
        ++token_;
        std::int16_t required = 0, keep = 0;
        // Both flags may be left out. DSC_EMPTY then leaves the variable at 0 and the option bit
        // unset.
        if (read_short(required, 0, 1, false) < 0 || read_short(keep, 0, 1, false) < 0) return -1;
        if (required == 1) f->options |= OPT_REQUIRED;
        if (keep == 1) f->options |= OPT_KEEP_ON_TYPING;

        // A field past the last column is cut to the screen, so that its
        // window, texts, stored value and editing all agree.
        if (col + width > cols) width = static_cast<std::int16_t>(cols - col);
        // On an 80-column screen column 70 with width 20 gives a width of 10. The type and width
        // are stored before set_texts, which takes its buffer sizes from the width.
        f->type = type;
        f->width = width;
        set_texts(*f, default_text, help);
        // The window is released before it is defined again, since the slot may still hold the
        // window of an earlier screen.
        kit::kit_window_release(f->window);
        kit::kit_window_define(f->window, row, col, 1, width, kit::ATTR_LDYNI, nullptr);
        f->window.options &= ~(kit::KIT_WOPT_CLEAR_EOL | kit::KIT_WOPT_ADVANCE | kit::KIT_WOPT_SAVE_UNDER);
        last_field_ = f;
        return GO_ON;
    }

    // Reads the two limit tokens in the form the field type needs. Either may be empty, which
    // leaves that side unbounded; the bits set by set_limit_bits record which limits count, so a
    // stored 0 is not mistaken for a limit of 0.
    int limits(screen_field& f, int type) {
        switch (type) {
        case FIELD_LONG: {
            int lo = read_dsc_long(cursor_, f.limits.l.low, -2147483647, 2147483647, file_number_, line_, token_, 0);
            if (lo < 0) return -1;
            int hi = read_dsc_long(cursor_, f.limits.l.high, -2147483647, 2147483647, file_number_, line_, token_, 0);
            if (hi < 0) return -1;
            set_limit_bits(f, lo, hi);
            return GO_ON;
        }
        case FIELD_SHORT: {
            int lo = read_short(f.limits.s.low, -32767, 32767, false);
            if (lo < 0) return -1;
            int hi = read_short(f.limits.s.high, -32767, 32767, false);
            if (hi < 0) return -1;
            set_limit_bits(f, lo, hi);
            return GO_ON;
        }
        case FIELD_DOUBLE: {
            int lo = read_dsc_double(cursor_, f.limits.d.low, -1E306, 1E306, file_number_, line_, token_, 0);
            if (lo < 0) return -1;
            int hi = read_dsc_double(cursor_, f.limits.d.high, -1E306, 1E306, file_number_, line_, token_, 0);
            if (hi < 0) return -1;
            set_limit_bits(f, lo, hi);
            return GO_ON;
        }
        default: {
            Token t;
            // The other types have no limits, yet both tokens are skipped so that the help name is
            // read from its proper place and counted correctly.
            for (int i = 0; i < 2; ++i, ++token_) next_dsc_token(cursor_, ",", t, sizeof t);
            return GO_ON;
        }
        }
    }

    static void set_limit_bits(screen_field& f, int low_result, int high_result) {
        // Just a result of 0 means that a number was read; DSC_EMPTY sets no bit.
        if (low_result == 0) f.options |= OPT_HAS_LOW;
        if (high_result == 0) f.options |= OPT_HAS_HIGH;
    }

    // The five texts and the help name in one block: the value is the
    // default cut to the width, the default text the same padded with blanks.
    void set_texts(screen_field& f, const std::string& default_text, const std::string& help) {
        std::size_t w = static_cast<std::size_t>(f.width);
        // Five buffers of width + 1 bytes and the help name with its end. Width 10 and a help name
        // of 8 characters give 5 * 11 + 9 = 64 bytes, with the buffers at 0, 11, 22, 33 and 44 and
        // the help name at 55.
        std::size_t size = 5 * (w + 1) + help.size() + 1;
        // make_unique clears the block, and the code relies on it: value ends right after the
        // copied default, and edit and original start as empty texts. The pointers set below are
        // valid as long as text_block is kept.
        f.text_block = reader_alloc([&] { return std::make_unique<char[]>(size); });
        char* p = f.text_block.get();
        f.value = p;
        f.edit = p + (w + 1);
        f.default_text = p + 2 * (w + 1);
        f.original = p + 3 * (w + 1);
        f.spare = p + 4 * (w + 1);
        f.help_name = p + 5 * (w + 1);
        std::size_t n = std::min(default_text.size(), w);
        // With width 5 and default "AB" value holds "AB" while default_text holds "AB" and three
        // blanks.
        std::memcpy(f.value, default_text.data(), n);
        fill_with_blanks(f.default_text, static_cast<int>(w));
        std::memcpy(f.default_text, default_text.data(), n);
        fill_with_blanks(f.spare, static_cast<int>(w));
        std::memcpy(f.help_name, help.c_str(), help.size() + 1);
    }

    // Appends a label to the page's list, which is owned by the page's first field, whichever
    // field the label line follows. The tail pointer keeps the labels in file order without
    // walking the list.
    int label_line() {
        int rows = kit::kit_screen_rows(), cols = kit::kit_screen_cols();
        std::int16_t row = 0, col = 0;
        if (read_short(row, 0, rows - 1) || read_short(col, 0, cols - 1)) return -1;
        std::string text;
        if (!read_text(text)) return value_error(token_);
        auto label = reader_alloc([&] {
            auto l = std::make_unique<field_label>();
            l->text = text;
            return l;
        });
        label->row = row;
        label->col = col;
        field_label* added = label.get();
        if (label_tail_) {
            label_tail_->next = std::move(label);
        } else {
            screen_field* first = entry_->fields[entry_->first_slot[page_]];
            first->labels = std::move(label);
        }
        label_tail_ = added;
        return GO_ON;
    }

    int choice_window_line() {
        std::int16_t row, col, height, width, data_width, reserved, count, free;
        if (read_short(row, 0, 24) || read_short(col, 0, 79) || read_short(height, 1, 25) || read_short(width, 1, 80) ||
            read_short(data_width, 0, MAX_DATA_WIDTH) || read_short(reserved, 1, MAX_DATA_WIDTH) ||
            read_short(count, 0, MAX_CHOICES) || read_short(free, 0, 1))
            return -1;
        // Both vectors get their full size at once, so choice_line can store by index. A count of
        // 0 is allowed, and then each C line is refused.
        auto cw = reader_alloc([&] {
            auto w = std::make_unique<choice_window>();
            w->texts.resize(static_cast<std::size_t>(count));
            w->data.resize(static_cast<std::size_t>(count));
            return w;
        });
        cw->data_width = data_width;
        cw->reserved_width = reserved;
        cw->count = count;
        cw->free = static_cast<std::uint8_t>(free);
        cw->chosen = -1;
        kit::kit_window_define(cw->window, row, col, height, width, kit::ATTR_LTXT, &kit::KIT_BORDER_DOUBLE);
        kit::kit_window_set_options(cw->window, 1, 1);
        cw->window.border_attr = kit::ATTR_LBDR;
        cw->window.options &= ~kit::KIT_WOPT_CLEAR_EOL;
        // A second W line for the field replaces its list; the first is
        // given back at once.
        if (last_field_->choices) kit::kit_window_release(last_field_->choices->window);
        last_field_->choices = std::move(cw);
        // This pointer does not own the window; the field does. Resetting choice_ and data_tail_
        // makes the next C line fill index 0 and has an R line refused until then, even if the
        // page had a C line before.
        choices_ = last_field_->choices.get();
        choice_ = -1;
        data_tail_ = nullptr;
        has_choices_ = true;
        return GO_ON;
    }

    int choice_line() {
        // With a count of 3 the indexes 0 to 2 are accepted and a fourth C line is reported as a
        // bad token 2.
        if (choice_ + 1 >= choices_->count) return value_error(2);
        ++choice_;
        choices_->filled = 1;
        std::string text;
        if (!read_text(text)) return value_error(2);
        token_ = 3;
        std::unique_ptr<data_value> first;
        // A data width of 0 means choices without data: no third token is read, data_tail_ becomes
        // null, and a following R line is refused.
        if (choices_->data_width != 0) {
            std::string value;
            if (!read_text(value)) return value_error(3);
            first = reader_alloc([&] {
                auto d = std::make_unique<data_value>();
                d->text = value;
                return d;
            });
        }
        choices_->texts[choice_] = reader_alloc([&] { return std::optional<std::string>(text); });
        data_tail_ = first.get();
        // Moving the unique_ptr leaves the object where it is, so data_tail_ stays valid.
        choices_->data[choice_] = std::move(first);
        has_choice_line_ = true;
        return GO_ON;
    }

    // Adds a further data value to the last choice. The chain starts with the value of the C line
    // itself, so the R lines follow it in file order.
    int data_line() {
        if (choices_->data_width == 0 || choice_ < 0 || !data_tail_) return value_error(2);
        std::string text;
        if (!read_text(text)) return value_error(2);
        auto d = reader_alloc([&] {
            auto v = std::make_unique<data_value>();
            v->text = text;
            return v;
        });
        data_value* added = d.get();
        data_tail_->next = std::move(d);
        data_tail_ = added;
        return GO_ON;
    }

    // Borrowed from load_screen, which keeps the file open while the loader works.
    std::FILE* file_;
    int file_number_;
    int screen_;
    screen_cache_entry* entry_ = nullptr;
    char line_buf_[DSC_LINE_MAX + 1] = {};
    const char* cursor_ = nullptr;
    int line_ = 0;
    int token_ = 1;
    int page_ = 0;
    // Not owned, and it lasts beyond a page; the F line that must open each page sets it anew.
    screen_field* last_field_ = nullptr;
    choice_window* choices_ = nullptr;   // of the last W line
    int choice_ = -1;                    // of its last C line
    data_value* data_tail_ = nullptr;    // the last value of that choice
    field_label* label_tail_ = nullptr;  // the page's last label
    bool has_choices_ = false;           // a W line on this page
    bool has_choice_line_ = false;       // a C line on this page
};

int load_screen(int file_number, int screen, screen_cache_entry*& loaded) {
    // The range also keeps the file number at three digits, so the name takes 12 characters and
    // its end. File 7 becomes i_scr007.dsc.
    if (file_number < 0 || file_number > 999) {
        show("file number out of range in setup_screen");
        return -1;
    }
    char name[16];
    std::snprintf(name, sizeof name, "i_scr%03d.dsc", file_number);
    dos::File f(dos::fopen(lib_settings().desc_dir + name, "r"));
    if (!f) {
        show_format("cannot open file %s", name);
        return -1;
    }
    ScreenLoader loader(f.get(), file_number, screen);
    // The header is looked for before a cache entry is taken, so a missing screen doesn't touch
    // the cache.
    if (loader.find_header() != 0) return -1;

    screen_cache_entry* e = nullptr;
    try {
        e = cache_take_entry(file_number, screen);
        // No entry to be had counts as lack of memory and gives -2 without a message, just as
        // ReaderOutOfMemory does.
        if (!e) return -2;
        int r = loader.load(*e);
        if (r != SCREEN_LOADED) {
            cache_discard(e);
            return r;
        }
    } catch (const ReaderOutOfMemory&) {
        if (e) cache_discard(e);
        return -2;
    } catch (...) {
        // Other exceptions are passed on, but the unfinished entry is discarded first so that no
        // later lookup finds it.
        if (e) cache_discard(e);
        throw;
    }
    loaded = e;
    return SCREEN_LOADED;
}

}  // namespace

// The table belongs to the cache entry, and the caller gets a pointer into it. The outputs are set
// on success alone; after a negative result table and count are unchanged.
int setup_screen(int file, int screen, screen_field**& table, int& count) {
    ensure_cache_ready();
    screen_cache_entry* e = cache_lookup_to_head(file, screen);
    int result = SCREEN_CACHED;
    if (!e) {
        result = load_screen(file, screen, e);
        if (result != SCREEN_LOADED) return result;
    }
    table = e->fields.data();
    count = e->total_fields;
    for (int i = 0; i < count; ++i) e->fields[i]->state &= ~(ST_CHANGED | ST_PAGE_DRAWN);
    // Done for a fresh load alone: a screen found in the cache keeps the values its fields already
    // hold.
    if (result == SCREEN_LOADED) read_back_values(*e);
    return result;
}

int read_dsc_line(char* line, std::FILE* file, int file_number, int& line_number, int& token_number) {
    ++line_number;
    token_number = 1;
    int n = 0;
    bool ended = false;
    while (n < DSC_LINE_MAX) {
        int c = std::getc(file);
        if (c == EOF) break;
        line[n++] = static_cast<char>(c);
        if (c == '\n') {
            ended = true;
            break;
        }
    }
    line[n] = '\0';
    // The line end counts, so 254 characters and a newline are the longest line accepted. A count
    // of 256 is refused even if the last byte read was the newline.
    if (n >= DSC_LINE_MAX) {
        show_format("line %04d too long in file i_scr%03d.dsc", line_number, file_number);
        return -1;
    }
    if (!ended && std::ferror(file)) {
        show_format("file read error at line %04d", line_number);
        return -1;
    }
    // A last line without a newline is returned as an ordinary line, and the call after it reports
    // DSC_EOF.
    return n == 0 ? DSC_EOF : 0;
}

namespace {

// The common road of the three number readers.
template <class T, class Convert>
int read_dsc_number(const char*& cursor, T& value, T low, T high, int file_number, int line_number, int& token_number,
                    int required, Convert convert) {
    char token[DSC_LINE_MAX + 1];
    next_dsc_token(cursor, ",", token, sizeof token);
    if (token[0] == '\0' && !required) {
        ++token_number;
        return DSC_EMPTY;
    }
    T v{};
    // The value is converted into a local variable and stored once it has passed the range, so the
    // caller's variable is unchanged on failure. The token counter stays too, so the message names
    // the token that failed.
    if (token[0] != '\0' && convert(token, v) && !(v < low) && !(v > high)) {
        value = v;
        ++token_number;
        return 0;
    }
    dsc_value_error(file_number, line_number, token_number);
    return -1;
}

}  // namespace

int read_dsc_long(const char*& cursor, std::int32_t& value, std::int32_t low, std::int32_t high, int file_number,
                  int line_number, int& token_number, int required) {
    return read_dsc_number(cursor, value, low, high, file_number, line_number, token_number, required,
                           [](const char* t, std::int32_t& v) { return text_to_long(t, v); });
}

int read_dsc_short(const char*& cursor, std::int16_t& value, std::int16_t low, std::int16_t high, int file_number,
                   int line_number, int& token_number, int required) {
    return read_dsc_number(cursor, value, low, high, file_number, line_number, token_number, required,
                           [](const char* t, std::int16_t& v) { return text_to_short(t, v); });
}

int read_dsc_double(const char*& cursor, double& value, double low, double high, int file_number, int line_number,
                    int& token_number, int required) {
    return read_dsc_number(cursor, value, low, high, file_number, line_number, token_number, required,
                           [](const char* t, double& v) { return text_to_double(t, v); });
}

void dsc_value_error(int file_number, int line_number, int token_number) {
    show_format("field %-4d bad at line %-4d in file %03d", token_number, line_number, file_number);
}

}  // namespace scr
