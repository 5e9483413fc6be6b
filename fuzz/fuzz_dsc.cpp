// Screen-definition files, two ways from one input:
// - the input as a file: it loads or is refused with a message, a loaded
//   screen's records hold together (values within their fields, pages adding
//   up to the field count), a second call finds it cached, and two fresh
//   loads of one file agree. Its choice lists open, match and close.
// - the input as the choices of a model: a valid file written from a model
//   of a screen's pages, fields, labels and choice lists (with comments,
//   blank lines, blanks around tokens, escapes, optional tokens left out,
//   other screens around it), which loads into records equal to the model.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "kit/kit.h"
#include "screenlib/checks.h"
#include "screenlib/choices.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"

namespace {

// A long script of Esc keys, so that a message waiting for a key gets one. Running out of keys
// would end the run, which the entry reports as a failure.
std::string escapes() {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "Esc ";
    return s;
}

// Puts the library back to an empty state, so the next setup_screen reads the file and does not
// find the screen cached. The reset comes first, since the settings made after it would otherwise
// be lost to it. The key script is restarted too, so each load begins with the full supply of Esc
// keys.
void fresh() {
    scr::reset_library();
    scr::lib_settings().desc_dir = "Z:\\";
    static const std::string keys = escapes();
    kit::kit_test_start(keys);
}

// What one load gave, in a form that outlives the library's reset: the values are copied out, with
// no pointer into the table. The defaulted comparison covers all three members, so two refused
// loads also have to agree.
struct Loaded {
    int result = 0;
    int count = 0;
    std::string values;
    bool operator==(const Loaded&) const = default;
};

// Loads a screen of file 100 and checks its records against each other. It needs a fresh library,
// because a cached screen returns before the checks with only its result and count.
Loaded load(int screen) {
    Loaded out;
    scr::screen_field** table = nullptr;
    out.result = scr::setup_screen(100, screen, table, out.count);
    if (out.result != scr::SCREEN_LOADED) return out;
    const scr::screen_cache_entry* e = scr::find_screen_of_table(table);
    if (!e) qfuzz::property_failed("a loaded table has no owner");
    // Each field belongs to one page, so the pages' counts add up to the table's size. A first
    // slot of -1 marks a page without fields; another value has to index the table.
    int total = 0;
    for (int p = 0; p < scr::MAX_PAGES; ++p) {
        total += e->field_count[p];
        if (e->first_slot[p] != -1 && e->first_slot[p] >= out.count)
            qfuzz::property_failed("first slot past the fields");
    }
    if (total != out.count) qfuzz::property_failed("pages do not add up");
    for (int i = 0; i < out.count; ++i) {
        const scr::screen_field& f = *table[i];
        // The value's length is checked before the copy below.
        if (f.width < 1 || f.width > 80 || std::strlen(f.value) > static_cast<size_t>(f.width))
            qfuzz::property_failed("value outside its field");
        // The full width is copied, including what lies behind the NUL. Bytes left unset there
        // would differ between two loads and show up in the comparison.
        out.values.append(f.value, static_cast<size_t>(f.width));
    }
    return out;
}

// Relies on load() having just loaded the same screen with no reset between, so that this call has
// to answer SCREEN_CACHED. It changes edit texts and list state, which the next fresh() discards.
void exercise_lists(int screen) {
    scr::screen_field** table = nullptr;
    int count = 0;
    if (scr::setup_screen(100, screen, table, count) != scr::SCREEN_CACHED) qfuzz::property_failed("not cached");
    for (int i = 0; i < count; ++i) {
        scr::screen_field& f = *table[i];
        // Width plus one takes the terminator along. The value fits, as load() has checked it
        // against the width.
        std::memcpy(f.edit, f.value, static_cast<size_t>(f.width) + 1);
        scr::check_field(f, f.edit, 1);
        if (!f.choices) continue;
        scr::choice_list_state st;
        scr::open_choice_list(*f.choices, st);
        // Opening may leave the list closed, and drawing is only for an open one. Matching and
        // closing run either way, with st.open telling the close which case it is.
        if (st.open) scr::draw_choice_list(st.last_index, 0, *f.choices);
        scr::match_choice(f, f.choices.get(), st);
        scr::close_choice_list(st.open, *f.choices);
    }
}

// ---------------------------------------------------------------- the model

struct ModelChoice {
    std::string text;
    std::vector<std::string> data;  // the C line's first value, then the R lines'
};

// count is the number of entries the W line announces and may exceed the C lines that follow. With
// count 5 and two C lines, entries 2 to 4 have to load without text or data.
struct ModelList {
    int row = 0, col = 0, height = 1, width = 1, data_width = 0, reserved = 1, count = 0, free = 0;
    std::vector<ModelChoice> choices;  // the C lines, at most count
};

// The defaults describe a valid field. low and high are empty when the line gives no limit, which
// is different from a limit of 0: only a given one sets its option bit.
struct ModelField {
    int row = 0, col = 0, width = 1, type = 1;
    std::string default_text;
    std::optional<std::string> low, high;  // as written; converted by type
    std::string help;
    bool required = false, keep = false;
    std::optional<ModelList> list;
};

struct ModelLabel {
    int row = 0, col = 0;
    std::string text;
};

// A title that is absent and one that is empty are two cases: the first is written as an empty
// token, the second as a pair of quotes, and the loaded page has to keep them apart.
struct ModelPage {
    std::optional<std::string> title;
    int flag = 0, row = 0, col = 0, height = 1, width = 1;
    std::vector<ModelField> fields;
    std::vector<ModelLabel> labels;
};

// A text of 0 to max characters: printable ASCII (quotes, backslashes and
// commas included), tabs and some bytes above 127.
std::string model_text(qfuzz::Choices& c, int max) {
    std::string t;
    const int n = c.in(0, max);
    for (int i = 0; i < n; ++i) {
        // Of 100 values, 90 give a character from blank to tilde, 3 a tab and 7 a byte from 0x80
        // to 0xFF. NUL, CR and LF cannot come up, so a text never breaks its line or ends early as
        // a C string.
        const unsigned k = c.below(100);
        if (k < 90)
            t += static_cast<char>(' ' + c.below(95));
        else if (k < 93)
            t += '\t';
        else
            t += static_cast<char>(0x80 + c.below(128));
    }
    return t;
}

// Gives a number as text in the range of its type, so the expected limit can be had by converting
// the same text in check_field.
std::string model_number(qfuzz::Choices& c, int type) {
    std::string sign = c.chance(3) ? "-" : c.chance(8) ? "+" : "";
    if (type == scr::FIELD_LONG) {
        // Up to ten digits, which may pass the 32-bit range, so the value is capped: 9999999999
        // becomes 2147483647. No digits gives 0. With a minus sign the least value is -2147483647,
        // which still fits.
        const unsigned digits = c.below(11);
        long long v = 0;
        for (unsigned i = 0; i < digits; ++i) v = v * 10 + c.below(10);
        if (v > 2147483647LL) v = 2147483647LL;
        // Leading zeros have to be read as decimal: sign "-", "00" and 7 make "-007", which is -7.
        return sign + (c.chance(6) ? "00" : "") + std::to_string(v);
    }
    if (type == scr::FIELD_SHORT) return sign + std::to_string(c.below(32768));
    // Exact in binary, so the text and its double agree whatever the reading.
    std::string t = sign + std::to_string(c.below(1000000));
    const char* fractions[] = {"", ".5", ".25", ".75", ".0", ".125"};
    t += fractions[c.below(6)];
    if (c.chance(4)) {
        t += c.chance(2) ? "E" : "e";
        if (c.chance(2)) t += "+";
        // The exponent goes up to 299, so the largest number is just under 1E305 and stays below
        // the limit of a double, about 1.8E308.
        t += std::to_string(c.below(300));
    }
    return t;
}

// The alphabet has no comma, blank, quote or backslash, since the help name is written as a bare
// token. The size less one keeps the string's own NUL out of the draw.
std::string model_help(qfuzz::Choices& c) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-$abc";
    std::string h;
    const int n = c.chance(3) ? 0 : c.in(1, scr::HELP_NAME_MAX);
    for (int i = 0; i < n; ++i) h += alphabet[c.below(sizeof alphabet - 1)];
    return h;
}

// The place and size are drawn apart, so a list may reach past the screen's edge. Such a list
// still has to load, but check_field compares the window only for one that fits.
ModelList model_list(qfuzz::Choices& c) {
    ModelList l;
    l.row = c.in(0, 24);
    l.col = c.in(0, 79);
    l.height = c.in(1, 25);
    l.width = c.in(1, 80);
    l.data_width = c.chance(2) ? 0 : c.in(1, scr::MAX_DATA_WIDTH);
    l.reserved = c.in(1, scr::MAX_DATA_WIDTH);
    l.count = c.chance(16) ? c.in(0, scr::MAX_CHOICES) : c.in(0, 6);
    l.free = static_cast<int>(c.below(2));
    // No more C lines than entries, and at most six even when count is large, so the file stays
    // short while the tables are still built at full size.
    const int lines = std::min(l.count, c.in(0, 6));
    for (int i = 0; i < lines; ++i) {
        ModelChoice ch;
        ch.text = model_text(c, 78);
        // Data values exist only when the list has a data width: one from the C line, then up to
        // two from R lines. write_model relies on this when it takes data[0].
        if (l.data_width) {
            ch.data.push_back(model_text(c, 20));
            for (int n = c.in(0, 2); n > 0; --n) ch.data.push_back(model_text(c, 20));
        }
        l.choices.push_back(std::move(ch));
    }
    return l;
}

// Column and width are drawn apart, so a field may run past column 79, and the default may be
// longer than the field. Both are meant to load with a cut, which check_field works out.
ModelField model_field(qfuzz::Choices& c) {
    ModelField f;
    f.row = c.in(0, 24);
    f.col = c.in(0, 79);
    f.width = c.chance(4) ? c.in(1, 80) : c.in(1, 12);
    f.type = c.in(1, 5);
    f.default_text = model_text(c, c.chance(4) ? 78 : 16);
    // Only the types up to FIELD_DOUBLE have limits. low and high are drawn apart, so low may be
    // above high, and such a field still has to load.
    if (f.type <= scr::FIELD_DOUBLE) {
        if (!c.chance(3)) f.low = model_number(c, f.type);
        if (!c.chance(3)) f.high = model_number(c, f.type);
    }
    f.help = model_help(c);
    f.required = c.chance(2);
    f.keep = c.chance(3);
    if (c.chance(2)) f.list = model_list(c);
    return f;
}

// Writes the model as a file: the wanted screen between screens of other
// numbers, with comments and blank lines anywhere.
class Writer {
public:
    explicit Writer(qfuzz::Choices& c) : c_(c) {}
    std::string text;

    // Joins the tokens with commas and puts blanks only outside them. A quoted text arrives with
    // its quotes on, so its own blanks stay part of it.
    void line(const std::vector<std::string>& tokens) {
        std::string out;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (i) out += ',';
            out += pad();
            out += tokens[i];
            out += pad();
        }
        end(out);
    }
    // Lines the reader has to pass over: empty ones, ones of blanks and comments. The last kind
    // holds what looks like a page header behind a star, with blanks before it at times.
    void noise() {
        while (c_.chance(4)) {
            switch (c_.below(4)) {
            case 0: end(""); break;
            case 1: end(" \t "); break;
            case 2: end("*" + printable(c_.in(0, 30))); break;
            default: {
                // Drawn in a statement of its own: the operands of + have no fixed order of
                // evaluation, and both would draw from the same choices, so one input could give
                // different files.
                const std::string lead = pad();
                end(lead + "** H,1,1 " + printable(c_.in(0, 10)));
                break;
            }
            }
        }
    }
    // A quoted text; characters the tokenizer would take otherwise are
    // written with a backslash before them.
    std::string quoted(const std::string& t) {
        std::string q = "\"";
        for (char ch : t) {
            // Quotes and backslashes need the escape. Now and then another character gets one too,
            // and has to read back as itself: both ab and a\b give ab.
            if (ch == '"' || ch == '\\' || c_.chance(40)) q += '\\';
            q += ch;
        }
        return q + "\"";
    }

private:
    std::string pad() {
        if (!c_.chance(5)) return "";
        return c_.chance(2) ? " " : "\t ";
    }
    std::string printable(int n) {
        std::string t;
        // From '!' to '~', without the blank.
        for (int i = 0; i < n; ++i) t += static_cast<char>('!' + c_.below(94));
        return t;
    }
    void end(const std::string& l) {
        // A line with its line end stays under the reader's 256 characters.
        std::string body = l.size() > 250 ? l.substr(0, 250) : l;
        text += body + (c_.chance(2) ? "\r\n" : "\n");
    }
    qfuzz::Choices& c_;
};

// An absent limit becomes an empty token, which has to load as no limit and not as 0.
std::string number_token(const std::optional<std::string>& v) { return v ? *v : ""; }

// A screen of another number, its lines passed over unread. One after the
// wanted screen ends it, and only a capital H may do that.
void other_screen(Writer& w, qfuzz::Choices& c, int wanted, bool after) {
    int number = c.in(0, 32767);
    // Moves off the wanted number and wraps within 0 to 32767: with 32767 wanted, the screen gets
    // number 0.
    if (number == wanted) number = (number + 1) % 32768;
    w.line({!after && c.chance(2) ? "h" : "H", std::to_string(number), "1", "\"Other\"", "0", "1", "1", "5", "5"});
    for (int n = c.in(0, 3); n > 0; --n) {
        w.noise();
        // Not a valid field line, so the load succeeds only if the reader skips the lines of other
        // screens without converting them.
        w.line({"F", "x,y", "\"not read\"", "999"});
    }
}

// Draws the model and writes it in one pass, and returns the pages as check_model is to find them
// loaded. Each page goes out as its H line, then each field with its list and labels.
std::vector<ModelPage> write_model(Writer& w, qfuzz::Choices& c, int wanted) {
    std::vector<ModelPage> pages(static_cast<size_t>(c.in(1, scr::MAX_PAGES)));
    for (int n = c.in(0, 2); n > 0; --n) other_screen(w, c, wanted, false);
    int fields = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        ModelPage& page = pages[p];
        if (!c.chance(3)) page.title = model_text(c, 78);
        page.flag = static_cast<int>(c.below(2));
        page.row = c.in(0, 24);
        page.col = c.in(0, 79);
        page.height = c.in(1, 25);
        page.width = c.in(1, 80);
        w.noise();
        // A small h is used only for the first page, where no wanted page is open yet. Page
        // numbers in the file start at 1, the vector's at 0.
        w.line({p == 0 && c.chance(3) ? "h" : "H", std::to_string(wanted), std::to_string(p + 1),
                page.title ? w.quoted(*page.title) : "", std::to_string(page.flag), std::to_string(page.row),
                std::to_string(page.col), std::to_string(page.height), std::to_string(page.width)});
        // The library's limit on fields may cut the count, but never to 0, because the loop ends
        // as soon as the limit is reached. So every page kept has at least one field.
        const int count = std::min(c.in(1, 4), scr::MAX_SCREEN_FIELDS - fields);
        for (int i = 0; i < count; ++i, ++fields) {
            ModelField f = model_field(c);
            w.noise();
            std::vector<std::string> t = {"F",
                                          std::to_string(f.row),
                                          std::to_string(f.col),
                                          std::to_string(f.width),
                                          std::to_string(f.type),
                                          f.default_text.empty() && c.chance(2) ? "" : w.quoted(f.default_text)};
            if (f.type <= scr::FIELD_DOUBLE) {
                t.push_back(number_token(f.low));
                t.push_back(number_token(f.high));
            } else {  // not read for these types
                // Text that is no number has to be ignored here. The model has no limits for these
                // types, so check_field expects neither limit bit.
                t.push_back(c.chance(2) ? "abc" : "");
                t.push_back(c.chance(2) ? "xyz" : "");
            }
            t.push_back(f.help);
            t.push_back(f.required ? "1" : c.chance(2) ? "0" : "");
            t.push_back(f.keep ? "1" : c.chance(2) ? "0" : "");
            // Optional tokens at the end may be left out when empty.
            while (t.size() > 6 && t.back().empty() && c.chance(2)) t.pop_back();
            w.line(t);
            // A list given and then replaced by a second W line.
            if (f.list && c.chance(6)) {
                // Not kept in the model: the second W line has to replace this list's values in
                // full.
                ModelList first = model_list(c);
                w.line({"W", std::to_string(first.row), std::to_string(first.col), std::to_string(first.height),
                        std::to_string(first.width), std::to_string(first.data_width), std::to_string(first.reserved),
                        std::to_string(first.count), std::to_string(first.free)});
            }
            if (f.list) {
                const ModelList& l = *f.list;
                w.line({"W", std::to_string(l.row), std::to_string(l.col), std::to_string(l.height),
                        std::to_string(l.width), std::to_string(l.data_width), std::to_string(l.reserved),
                        std::to_string(l.count), std::to_string(l.free)});
                for (const ModelChoice& ch : l.choices) {
                    w.noise();
                    if (l.data_width) {
                        w.line({"C", w.quoted(ch.text), w.quoted(ch.data[0])});
                        for (size_t k = 1; k < ch.data.size(); ++k) w.line({"R", w.quoted(ch.data[k])});
                    } else {
                        // The rest of the line is not read.
                        std::vector<std::string> t2 = {"C", w.quoted(ch.text)};
                        if (c.chance(3)) t2.push_back("not,read");
                        w.line(t2);
                    }
                }
            }
            // Labels may follow any field of the page, but the model collects them for the page,
            // in file order, as the loaded page holds them on its first field.
            for (int n = c.chance(2) ? 0 : c.in(1, 2); n > 0; --n) {
                // The braces fix the order of the three draws from left to right.
                ModelLabel lb{c.in(0, 24), c.in(0, 79), model_text(c, 78)};
                w.noise();
                w.line({"L", std::to_string(lb.row), std::to_string(lb.col), w.quoted(lb.text)});
                page.labels.push_back(std::move(lb));
            }
            page.fields.push_back(std::move(f));
        }
        if (fields == scr::MAX_SCREEN_FIELDS) {
            // Drops the pages that were never written, so check_model expects them to be empty in
            // the loaded screen.
            pages.resize(p + 1);
            break;
        }
    }
    w.noise();
    if (c.chance(2)) other_screen(w, c, wanted, true);
    return pages;
}

// Compares a loaded field with its model. The width used throughout is the one cut at column 79:
// column 75 with width 12 leaves 5, so the window ends at column 79.
void check_field(const scr::screen_field& f, const ModelField& m) {
    // A field past the last column is cut to the screen.
    const int width = std::min(m.width, 80 - m.col);
    if (f.type != m.type || f.width != width) qfuzz::property_failed("a field's type or width is not its line's");
    if (f.window.first_row != m.row || f.window.first_col != m.col || f.window.last_row != m.row ||
        f.window.last_col != m.col + width - 1)
        qfuzz::property_failed("a field's window is not its line's place");
    // The expected bits are built from the model and compared as a whole, so a bit set without
    // cause fails as well as a missing one.
    std::uint16_t options = 0;
    if (m.required) options |= scr::OPT_REQUIRED;
    if (m.low) options |= scr::OPT_HAS_LOW;
    if (m.high) options |= scr::OPT_HAS_HIGH;
    if (m.keep) options |= scr::OPT_KEEP_ON_TYPING;
    if (f.options != options || f.state != 0) qfuzz::property_failed("a field's option or state bits");
    // With width 5, "abcdefg" gives the value "abcde", and "ab" gives the value "ab" but the
    // default text "ab" with three blanks.
    const std::string cut = m.default_text.substr(0, static_cast<size_t>(width));
    if (std::string(f.value) != cut) qfuzz::property_failed("a field's value is not its default cut to the width");
    const std::string padded = cut + std::string(static_cast<size_t>(width) - cut.size(), ' ');
    if (std::string(f.default_text) != padded)
        qfuzz::property_failed("a field's default text is not padded to the width");
    if (std::string(f.spare) != std::string(static_cast<size_t>(width), ' ')) qfuzz::property_failed("spare text");
    if (std::string(f.help_name) != m.help) qfuzz::property_failed("a field's help name");
    // Converts the model's own text and compares it with the limit stored for the type. An absent
    // limit is passed, as its option bit has been checked above.
    auto wrong_limit = [&](const std::optional<std::string>& text, bool low) {
        if (!text) return false;
        switch (m.type) {
        case scr::FIELD_LONG:
            return (low ? f.limits.l.low : f.limits.l.high) != std::strtol(text->c_str(), nullptr, 10);
        case scr::FIELD_SHORT:
            return (low ? f.limits.s.low : f.limits.s.high) != std::strtol(text->c_str(), nullptr, 10);
        default: return (low ? f.limits.d.low : f.limits.d.high) != std::strtod(text->c_str(), nullptr);
        }
    };
    if (wrong_limit(m.low, true) || wrong_limit(m.high, false)) qfuzz::property_failed("a field's limit");
    if (f.check) qfuzz::property_failed("a check routine set by the reader");

    if (!m.list) {
        if (f.choices) qfuzz::property_failed("a choice list without a W line");
        return;
    }
    if (!f.choices) qfuzz::property_failed("a W line without its choice list");
    const scr::choice_window& cw = *f.choices;
    const ModelList& l = *m.list;
    // A list just loaded has nothing chosen, and counts as filled once it has a C line.
    if (cw.data_width != l.data_width || cw.reserved_width != l.reserved || cw.count != l.count || cw.free != l.free ||
        cw.chosen != -1 || cw.filled != (l.choices.empty() ? 0 : 1))
        qfuzz::property_failed("a choice list's values are not its W line's");
    // The W line gives the outer box and the window is the area inside its border. Row 11 and
    // height 6 give rows 12 to 15. Boxes under 3 by 3 or past the 25 by 80 screen are left out.
    if (l.height >= 3 && l.width >= 3 && l.row + l.height <= 25 && l.col + l.width <= 80 &&
        (cw.window.first_row != l.row + 1 || cw.window.first_col != l.col + 1 ||
         cw.window.last_row != l.row + l.height - 2 || cw.window.last_col != l.col + l.width - 2))
        qfuzz::property_failed("a choice list's window is not its W line's");
    if (cw.texts.size() != static_cast<size_t>(l.count) || cw.data.size() != static_cast<size_t>(l.count))
        qfuzz::property_failed("a choice list's tables are not its count");
    for (int i = 0; i < l.count; ++i) {
        const bool given = i < static_cast<int>(l.choices.size());
        const char* text = scr::choice_text(cw, i);
        // The first test settles whether a text is there, so the comparison after it never meets a
        // null pointer.
        if (given != (text != nullptr) || (given && l.choices[static_cast<size_t>(i)].text != text))
            qfuzz::property_failed("a choice text is not its C line's");
        std::vector<std::string> values;
        for (const scr::data_value* d = cw.data[static_cast<size_t>(i)].get(); d; d = d->next.get())
            values.push_back(d->text);
        // The chain has to hold the C line's value first and the R lines' in file order. An entry
        // without a C line has an empty chain.
        if (values != (given ? l.choices[static_cast<size_t>(i)].data : std::vector<std::string>{}))
            qfuzz::property_failed("a choice's data values are not its C and R lines'");
    }
}

// Takes the input as choices, writes the file, loads it and compares. It uses file number 101,
// apart from the raw input in file 100.
void check_model(const uint8_t* data, size_t size) {
    qfuzz::Choices c(data, size);
    const int wanted = c.in(0, 32767);
    Writer w(c);
    const std::vector<ModelPage> pages = write_model(w, c, wanted);
    qfuzz::write_file("I_SCR101.DSC", w.text);

    // The cache is emptied after the file is written, so the load has to read this file and not
    // return a screen kept from before.
    fresh();
    scr::screen_field** table = nullptr;
    int count = 0;
    if (scr::setup_screen(101, wanted, table, count) != scr::SCREEN_LOADED)
        qfuzz::property_failed("a file written from the model is refused");
    const scr::screen_cache_entry* e = scr::find_screen_of_table(table);
    if (!e) qfuzz::property_failed("a loaded table has no owner");
    // Runs on across the pages, since the fields of all pages lie one after the other in the table
    // in file order.
    int slot = 0;
    for (int p = 0; p < scr::MAX_PAGES; ++p) {
        if (p >= static_cast<int>(pages.size())) {
            if (e->first_slot[p] != -1 || e->field_count[p] != 0)
                qfuzz::property_failed("a page the screen does not have");
            continue;
        }
        const ModelPage& m = pages[static_cast<size_t>(p)];
        if (e->first_slot[p] != slot || e->field_count[p] != static_cast<int>(m.fields.size()))
            qfuzz::property_failed("a page's fields are not its lines'");
        if (e->title[p] != m.title) qfuzz::property_failed("a page's title is not its header's");
        const scr::page_geometry& g = e->geometry[p];
        if (g.title_flag != m.flag || g.row != m.row || g.col != m.col || g.height != m.height || g.width != m.width)
            qfuzz::property_failed("a page's geometry is not its header's");
        std::vector<std::string> labels;
        // table[slot] is the page's first field here, which carries the labels of the whole page.
        // It exists because write_model gives each page a field.
        for (const scr::field_label* l = table[slot]->labels.get(); l; l = l->next.get())
            labels.push_back(std::to_string(l->row) + "," + std::to_string(l->col) + "," + l->text);
        std::vector<std::string> want;
        for (const ModelLabel& l : m.labels)
            want.push_back(std::to_string(l.row) + "," + std::to_string(l.col) + "," + l.text);
        if (labels != want) qfuzz::property_failed("a page's labels are not its L lines");
        for (size_t i = 0; i < m.fields.size(); ++i, ++slot) {
            if (i > 0 && table[slot]->labels) qfuzz::property_failed("labels on a field not first on its page");
            check_field(*table[slot], m.fields[i]);
        }
    }
    if (count != slot) qfuzz::property_failed("the field count is not the F lines'");
    if (scr::setup_screen(101, wanted, table, count) != scr::SCREEN_CACHED) qfuzz::property_failed("not cached");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    dos::init_drives("", qfuzz::workspace());
    qfuzz::write_file("I_SCR100.DSC", qfuzz::as_text(data, size));
    for (int screen : {1, 2}) {
        // Declared outside the guarded call, so the results can be compared after it.
        Loaded first, second;
        int code = qfuzz::run_guarded([&] {
            fresh();
            first = load(screen);
            // Comes before the second fresh(), as it needs the screen still cached. The second
            // load then has to match the first in spite of the edits made here.
            if (first.result == scr::SCREEN_LOADED) exercise_lists(screen);
            fresh();
            second = load(screen);
        });
        // -1000 means the guarded code returned by itself. Even an unreadable file has to be
        // refused through the result, -1, and not by ending the program.
        if (code != -1000) qfuzz::property_failed("the program ended");
        if (!(first == second)) qfuzz::property_failed("two loads of one file differ");
        if (first.result != -1 && first.result != scr::SCREEN_LOADED) qfuzz::property_failed("unexpected result");
    }
    const int code = qfuzz::run_guarded([&] { check_model(data, size); });
    if (code != -1000) qfuzz::property_failed("the program ended");
    // Leaves no screen of this input in the library for the next one.
    fresh();
    return 0;
}
