/*
 * Judges one record per call: the plain-record acceptor gets the first try, and what it leaves is
 * read by the field builder and converted in parse_slv_record. Both roads rest on the definitions
 * that build_slv_definitions makes from slv_def_strings, so these must be built before
 * parse_slv_record runs; check_slv_record sees to that. Model names and option keywords go through
 * hash indexes whose answer is a row of the source table. Definitions, record buffer and acceptor
 * rules share one CheckerState, while the line and record counters live in the builder's state.
 */
#include "savlint/checker.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dos/files.h"
#include "savlint/acceptor.h"

namespace slv {
namespace {

// '\0' is not white, which is what stops the skipping loop in parse_slv_record at the end of its
// text.
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The names of one table, upper-cased, in a small hash table built once, for
// lookups that ignore the case of letters. A name of up to eight characters
// is held as one number (its bytes, zero-padded) beside its length,
// so a lookup hashes and compares numbers. find gives the name's row in the
// table, or -1.
class CaseBlindIndex {
public:
    // The table reaches its full size before the first name goes in, so no slot ever has to move.
    // For 35 names it doubles from 8 to 256 slots, the first power of two not below 140, and
    // slot_bits_ rises from 3 to 8 along with it.
    explicit CaseBlindIndex(const std::vector<std::string_view>& names) {
        while (slots_.size() < 4 * names.size()) {
            slots_.resize(slots_.size() * 2);
            ++slot_bits_;
        }
        for (size_t row = 0; row < names.size(); ++row) {
            size_t at = slot_of(key_of(names[row]));
            // Of names equal but for case, the first row stays.
            if (slots_[at].row < 0) slots_[at] = {key_of(names[row]), static_cast<int>(row)};
        }
    }

    int find(std::string_view name) const {
        // key_of cuts a name to eight characters, so without this test a longer name could match
        // an eight-character one by its beginning.
        if (name.size() > kLongest) return -1;
        return slots_[slot_of(key_of(name))].row;
    }

private:
    static constexpr size_t kLongest = 8;  // no name of the tables is longer

    struct Key {
        uint64_t bytes = 0;
        size_t size = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        int row = -1;  // -1: empty
    };

    // The first character lands in the lowest byte: "cfg" becomes 0x474643 with size 3. The cast
    // to unsigned char keeps a character above 127 from spreading sign bits over the bytes after
    // it.
    static Key key_of(std::string_view name) {
        Key k;
        k.size = std::min(name.size(), kLongest);
        for (size_t i = 0; i < k.size; ++i) k.bytes |= uint64_t{static_cast<unsigned char>(upper(name[i]))} << (8 * i);
        return k;
    }

    // The slot that holds the key, or the empty slot where it would stand
    // (open addressing with linear probing on a multiplicative hash).
    size_t slot_of(const Key& k) const {
        const size_t mask = slots_.size() - 1;
        // The shift keeps the top slot_bits_ bits of the product, which is a valid index only
        // while slots_.size() is 2 to the power slot_bits_. The probing below ends because empty
        // slots always remain.
        size_t at = static_cast<size_t>(((k.bytes ^ k.size) * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits_));
        while (slots_[at].row >= 0 && !(slots_[at].key == k)) at = (at + 1) & mask;
        return at;
    }

    int slot_bits_ = 3;
    std::vector<Slot> slots_ = std::vector<Slot>(8);  // a power of two, at most a quarter full
};

// The count is separate from N so that a table's closing null stays out; a string_view cannot be
// made from a null pointer.
template <size_t N>
CaseBlindIndex index_of(const char* const (&table)[N], size_t count) {
    return CaseBlindIndex(std::vector<std::string_view>(table, table + count));
}

template <size_t N>
CaseBlindIndex index_of(const OptionRow (&rows)[N]) {
    std::vector<std::string_view> names;
    for (const OptionRow& r : rows) names.push_back(r.keyword);
    return CaseBlindIndex(names);
}

// The result is a view into the caller's characters and lives no longer than they do. Text that is
// all white gives an empty view.
std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_white(s[b])) ++b;
    while (e > b && is_white(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Three lists, each closed by a null: slots 0 to 6 for L/S, 8 to 14 for V, 16 and 17 for D. Their
// order fixes the index in slv_rec_defs, and the order of rows within a list fixes the field
// numbers f[1] to f[6] that parse_slv_record uses.
const char* const slv_def_strings[SLV_DEF_SLOTS] = {
    "       v,      ascii,       yes,    ,      1,       ",
    "       v,      short,       yes,   0,    250,       ",
    "       v,      short,       yes,   0,    250,       ",
    "       v,      short,       yes,  -1,     31,       ",
    "       v,      ascii,       yes,    ,     20,       ",
    "       v,      ascii,       yes,    ,     20,       ",
    "       v,      ascii,       yes,    ,     20,       ",
    nullptr,
    "       v,      ascii,       yes,    ,      1,       ",
    "       v,      short,       yes,   0,    250,       ",
    "       v,      short,       yes,   0,    250,       ",
    "       v,      short,       yes,  -1,     31,       ",
    "       v,      ascii,        no,    ,     20,       ",
    "       v,      ascii,       yes,    ,     20,       ",
    "       v,      ascii,       yes,    ,     20,       ",
    nullptr,
    "       v,      ascii,       yes,    ,      1,     ",
    "       v,      short,       yes,   0,   7200,     ",
    nullptr,
};

const char* const module_model_table[SLV_MODEL_COUNT + 1] = {
    "ZQT01",  "ZQT02", "ZRV02A", "ZRV03", "ZRV04", "ZRV02B", "ZRV03A", "ZRV04A", "ZKW01", "ZKW02", "ZHY01", "ZHY02",
    "ZKW01A", "ZJX01", "ZHY03",  "ZNQ01", "ZPW01", "ZDX01",  "ZHY04",  "ZQT03",  "ZHV01", "ZHV02", "ZKY01", "ZQW01",
    "ZQT02A", "ZHY05", "ZHV03",  "ZHV04", "ZPW02", "ZVK01",  "ZRX01",  "ZRX02",  "ZRX03", "ZWQ02", "ZYK01", nullptr,
};

// The position is the subset number stored in a record, so "ZHY03" gives 2; reordering the names
// changes those numbers.
const char* const subset_model_table[SLV_SUBSET_COUNT] = {"ZHY01", "ZHY02", "ZHY03", "ZHY04", "ZHY05"};

// The values are bit sets: "both" is 1 + 2 here, and "all" is 1 + 2 + 4 in the load table. The
// same value means different keywords in the two tables, so it can be read only together with the
// record's letter.
const OptionRow save_option_table[3] = {{"cfg", 1}, {"nbs", 2}, {"both", 3}};
const OptionRow load_option_table[4] = {{"cfg", 1}, {"b_prog", 2}, {"c_prog", 4}, {"all", 7}};

namespace {
// At namespace scope: a function's static would check its guard on each
// record.
constinit CheckerState the_checker_state;
}  // namespace

CheckerState& checker_state() { return the_checker_state; }

// Clears built as well, so the next check_slv_record builds the definitions anew. The name indexes
// stay, as they depend on constant tables only.
void reset_checker_state() {
    checker_state() = CheckerState{};
    fb::fb_reset_state();
}

std::string trim_copy(std::string_view s) { return std::string(trimmed(s)); }

namespace {

const CaseBlindIndex& subset_index() {
    static const CaseBlindIndex subsets = index_of(subset_model_table, SLV_SUBSET_COUNT);
    return subsets;
}

// The module models with, for each row, the subset index of its name: a
// name that matches a model matches a subset exactly when that model does.
struct ModelIndex {
    CaseBlindIndex names = index_of(module_model_table, SLV_MODEL_COUNT);
    // -1 for a model outside the subset table: row 10, "ZHY01", holds 0, while row 0, "ZQT01",
    // holds -1.
    int subset[SLV_MODEL_COUNT];
    ModelIndex() {
        for (int row = 0; row < SLV_MODEL_COUNT; ++row) subset[row] = subset_index().find(module_model_table[row]);
    }
};

const ModelIndex& model_index() {
    static const ModelIndex models;
    return models;
}

}  // namespace

int is_known_model(std::string_view name) { return model_index().names.find(trimmed(name)) >= 0 ? 1 : 0; }

int subset_model_index(std::string_view name) { return subset_index().find(trimmed(name)); }

// The letter must already be upper case; any letter but S and L gives -1. " Both " with S is
// trimmed, found at row 2 and gives 3, but with L it gives -1. No table value is negative, so -1
// is unambiguous.
int option_keyword_value(std::string_view keyword, char letter) {
    static const CaseBlindIndex save_options = index_of(save_option_table);
    static const CaseBlindIndex load_options = index_of(load_option_table);
    int row = -1;
    if (letter == 'S' && (row = save_options.find(trimmed(keyword))) >= 0) return save_option_table[row].value;
    if (letter == 'L' && (row = load_options.find(trimmed(keyword))) >= 0) return load_option_table[row].value;
    return -1;
}

std::FILE* fopen_default_ext(std::string_view name, std::string_view extension, const char* mode) {
    bool has_drive = name.size() >= 2 && name[1] == ':' && is_letter(name[0]);
    size_t last = name.find_last_of("\\/");
    // Start of the name's last part, so that a dot in a directory is not taken for an extension:
    // "c:\dir.x\job" has its last part at 9 and gets one added. A name that ends in a dot counts
    // as having an extension.
    size_t part = last == std::string_view::npos ? (has_drive ? 2 : 0) : last + 1;
    std::string full(name);
    if (name.find('.', part) == std::string_view::npos) full.append(".").append(extension);
    bool dos_name = has_drive || name.find('\\') != std::string_view::npos;
    return dos_name ? dos::fopen(full, mode) : dos::fopen_host(full, mode);
}

int build_slv_definitions() {
    CheckerState& st = checker_state();
    int result = 0;
    int list = 0;
    // Each pass starts at the first row of a list, at slots 0, 8 and 16, and the first list that
    // fails ends the loop.
    for (int start = 0; start < SLV_DEF_SLOTS && list < 3 && result == 0;) {
        RecordDefinition& rd = st.slv_rec_defs[list++];
        if (!fb::init_field_structs(&slv_def_strings[start], rd.def, rd.count, 1)) result = -2;
        while (start < SLV_DEF_SLOTS && slv_def_strings[start]) ++start;
        ++start;  // past the null slot that ends this list
    }
    fb::fb_state().fb_print_errors = 0;
    // After a failure the default rules, with usable false, replace any earlier ones, so the
    // acceptor is not tried with them.
    st.plain = result == 0 ? plain_rules(st.slv_rec_defs) : PlainRules{};
    return result;
}

int parse_slv_record(slv_record& record, const char* text) {
    const CheckerState& st = checker_state();
    const char* p = text;
    while (is_white(*p)) ++p;
    // The letter may be a quoted field; only a single opening quote is skipped. get_fields below
    // still gets the whole text, not p.
    if (*p == '"') ++p;
    char letter = *p;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    record.letter = letter;

    const RecordDefinition* rd = nullptr;
    switch (letter) {
    case 'D': rd = &st.slv_rec_defs[2]; break;
    case 'L':
    case 'S': rd = &st.slv_rec_defs[0]; break;
    case 'V': rd = &st.slv_rec_defs[1]; break;
    default: return 0;
    }
    if (!fb::get_fields(text, rd->def, rd->count, 1)) return 0;
    const fb::fb_record_def& f = rd->def;
    // A D record fills only letter and numbers[0]; the other members keep what the caller had in
    // them.
    if (letter == 'D') {
        fb::put_field(&record.numbers[0], *f[1]);
        return 1;
    }
    const std::string_view model = trimmed(f[5]->text);
    const int model_row = model_index().names.find(model);  // is_known_model
    if (model_row < 0) return 0;
    // A V record's option field is not looked up, and record.option is left as it was.
    if (letter != 'V') {
        int value = option_keyword_value(f[4]->text, letter);
        if (value < 0) return 0;
        record.option = static_cast<uint16_t>(value);
    }
    for (int i = 0; i < 3; ++i) fb::put_field(&record.numbers[i], *f[1 + i]);
    // copy writes no terminator, so the next line sets it after the characters copied, at most at
    // the last byte of the array.
    model.copy(record.model, sizeof record.model - 1);
    record.model[std::min(model.size(), sizeof record.model - 1)] = '\0';
    record.subset = static_cast<int16_t>(model_index().subset[model_row]);  // subset_model_index
    std::string_view name = trimmed(f[6]->text);
    record.name_first = name.empty() ? '\0' : name[0];
    // An empty name gives '\0', which is no letter, so the record is faulty. By now the other
    // members are filled, so only the return value tells whether they count.
    return is_letter(record.name_first) ? 1 : 0;
}

// The return value says whether a record was read, and result.ok whether it is valid: a faulty
// record returns 0 with ok 0.
int check_slv_record(std::FILE* file, slv_record& record, slv_check_result& result) {
    CheckerState& st = checker_state();
    fb::FbState& fbs = fb::fb_state();
    // built stays false when the build fails, so each call tries again and then ends in -2 without
    // reading the file.
    if (!st.built && build_slv_definitions() == 0) st.built = true;
    if (st.built && fbs.fast_paths && st.plain.usable && accept_plain_record(file, st.plain, record)) {
        ++st.accepted;
        result.line_no = fbs.fb_line_no;
        result.ok = 1;
        return 0;
    }
    int r = 0;
    if (st.built) r = fb::get_input_rec(st.record, SLV_MAX_RECORD, st.slv_rec_defs[0].def, file, 1);
    if (st.built && r == -1) {
        // The counters belong to the builder, not to the file, so they are zeroed here for the
        // next file to count from the start. result is left untouched at the end of the file.
        fbs.fb_line_no = 0;
        fbs.fb_record_no = 0;
        return -1;
    }
    result.line_no = fbs.fb_line_no;
    if (!st.built || r == 0) {
        result.ok = 0;
        return -2;
    }
    result.ok = static_cast<int16_t>(parse_slv_record(record, st.record));
    return 0;
}

}  // namespace slv
