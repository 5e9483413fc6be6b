#include "savlint/acceptor.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) && !defined(QPT_SCALAR_CLASSIFY)
#include <emmintrin.h>
#endif

#include "dos/readahead.h"
#include "savlint/records.h"

namespace slv {
namespace {

constexpr int kWindow = 64;  // bytes classified at a line's start; a line must end inside
constexpr int kSlack = 8;    // bytes past the window that the word loads may touch
constexpr int kRoom = SLV_MAX_RECORD;

// One bit per byte of a window, for each kind of byte the rules care about.
// Stop bytes are those only the general road knows: control characters other
// than the line feed (a lone CR among them: text mode has made CR LF an LF),
// the apostrophe and the backslash.
struct Masks {
    uint64_t lf = 0, semi = 0, comma = 0, quote = 0, blank = 0, stop = 0;
};

#if defined(__SSE2__) && !defined(QPT_SCALAR_CLASSIFY)
// SSE2 where the build targets it (every x86-64); elsewhere, or with
// QPT_SCALAR_CLASSIFY defined, the scalar road below.
// Classifies 16-byte stretches from p until one holds a line feed or the
// window is done; the masks of the stretches not reached stay empty.
[[gnu::always_inline]] inline Masks classify(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n'), semi = _mm_set1_epi8(';'), comma = _mm_set1_epi8(',');
    const __m128i quote = _mm_set1_epi8('"'), blank = _mm_set1_epi8(' '), apostrophe = _mm_set1_epi8('\'');
    const __m128i backslash = _mm_set1_epi8('\\'), last_control = _mm_set1_epi8(0x1f);
    Masks m;
    // One stretch at a time, each with its own constant shift; true when it
    // held a line feed.
    auto stretch = [&](const int at) {
        auto bits = [at](__m128i v) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(v))} << at; };
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i is_lf = _mm_cmpeq_epi8(b, lf);
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(b, last_control), last_control);
        const __m128i stop = _mm_or_si128(_mm_andnot_si128(is_lf, control),
                                          _mm_or_si128(_mm_cmpeq_epi8(b, apostrophe), _mm_cmpeq_epi8(b, backslash)));
        m.lf |= bits(is_lf);
        m.semi |= bits(_mm_cmpeq_epi8(b, semi));
        m.comma |= bits(_mm_cmpeq_epi8(b, comma));
        m.quote |= bits(_mm_cmpeq_epi8(b, quote));
        m.blank |= bits(_mm_cmpeq_epi8(b, blank));
        m.stop |= bits(stop);
        return m.lf != 0;
    };
    static_assert(kWindow == 64);
    if (!stretch(0) && !stretch(16) && !stretch(32)) stretch(48);
    return m;
}
#else
// The same masks a byte at a time, up to the first line feed.
Masks classify(const char* p) {
    Masks m;
    for (int i = 0; i < kWindow && m.lf == 0; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        const uint64_t bit = uint64_t{1} << i;
        if (c == '\n')
            m.lf |= bit;
        else if (c < 32 || c == '\'' || c == '\\')
            m.stop |= bit;
        else if (c == ';')
            m.semi |= bit;
        else if (c == ',')
            m.comma |= bit;
        else if (c == '"')
            m.quote |= bit;
        else if (c == ' ')
            m.blank |= bit;
    }
    return m;
}
#endif

inline int first_bit(uint64_t x) { return __builtin_ctzll(x); }
inline int past_last_bit(uint64_t x) { return 64 - __builtin_clzll(x); }
// Bits from..to-1 (0 <= from <= to <= 63).
inline uint64_t span(int from, int to) { return (uint64_t{1} << to) - (uint64_t{1} << from); }

inline uint64_t load_word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;  // little-endian: the first byte is the lowest
}
inline uint64_t low_bytes(int n) { return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1; }

// Upper-cases the ASCII letters of up to eight bytes held in a word.
[[gnu::always_inline]] inline uint64_t upper_word(uint64_t x) {
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const uint64_t low7 = x & ~high;
    const uint64_t from_a = low7 + (0x80 - 'a') * ones;      // high bit: byte >= 'a'
    const uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;  // high bit: byte > 'z'
    const uint64_t lower = (from_a & ~past_z) & ~x & high;
    return x ^ (lower >> 2);
}

// A name of up to eight bytes as the word of its upper-cased bytes, zero
// padded (the names hold no NUL, so the word tells the length too).
[[gnu::always_inline]] inline uint64_t name_key(const char* p, int n) {
    return upper_word(load_word(p) & low_bytes(n));
}

// Names upper-cased as keys, each with its row, in a small open-addressed
// table: a lookup is a multiply, a shift and a compare or two.
class KeyTable {
public:
    template <typename NameAt>
    KeyTable(int count, NameAt name_at) {
        for (int row = 0; row < count; ++row) {
            const std::string_view name = name_at(row);
            if (name.size() > 8) continue;  // no key stands for it: never accepted
            char word[8] = {};              // a table name may end before a word would
            name.copy(word, sizeof word);
            const uint64_t key = name_key(word, static_cast<int>(name.size()));
            int at = slot(key);
            while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) & (kSlots - 1);
            if (keys_[at] == 0) {
                keys_[at] = key;
                rows_[at] = row;
            }
        }
    }
    [[gnu::always_inline]] int find(uint64_t key) const {
        for (int at = slot(key);; at = (at + 1) & (kSlots - 1)) {
            if (keys_[at] == key) return rows_[at];
            if (keys_[at] == 0) return -1;
        }
    }

private:
    static constexpr int kSlots = 128;  // a power of two, well above the 35 models
    static int slot(uint64_t key) { return static_cast<int>((key * 0x9E3779B97F4A7C15ull) >> 57); }
    uint64_t keys_[kSlots] = {};
    int rows_[kSlots] = {};
};

// The names of the checker's tables, loaded into key tables; every table
// name is at most eight bytes, so keys stand for them exactly.
struct Tables {
    KeyTable models{SLV_MODEL_COUNT, [](int row) { return std::string_view(module_model_table[row]); }};
    KeyTable save{3, [](int row) { return std::string_view(save_option_table[row].keyword); }};
    KeyTable load{4, [](int row) { return std::string_view(load_option_table[row].keyword); }};
    int16_t subset[SLV_MODEL_COUNT];
    Tables() {
        for (int row = 0; row < SLV_MODEL_COUNT; ++row)
            subset[row] = static_cast<int16_t>(subset_model_index(module_model_table[row]));
    }
};

const Tables kTables;

// A plain decimal of at most four digits after an optional sign; false for
// any other text.
[[gnu::always_inline]] inline bool small_decimal(const char* p, int n, int& value) {
    bool negative = false;
    if (n > 0 && static_cast<unsigned char>(*p) < '0') {  // digits come first nearly always
        if (*p != '-' && *p != '+') return false;
        negative = *p == '-';
        ++p;
        --n;
    }
    // All four places at once, with no branch on the count of digits (no
    // pattern a branch can learn): the digits moved to the word's top
    // bytes (little-endian, so the last digit is the highest byte), each
    // byte tested to be one, then the places combined in pairs. The bytes
    // past the number lie in the line.
    if (n < 1 || n > 4) return false;
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    const int shift = 8 * (4 - n);
    const uint32_t x = word << shift;
    const uint32_t zeros = 0x30303030u << shift;  // a '0' in each digit's byte
    constexpr uint32_t high = 0xF0F0F0F0u;
    if ((x & high) != zeros || ((x + 0x06060606u) & high) != zeros) return false;
    const uint32_t digits = x - zeros;
    const uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;
    const unsigned v = (pairs * 100 + (pairs >> 16)) & 0xFFFFu;
    value = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return true;
}

// One line's text and the masks of its window. A window that would reach
// past the held bytes is copied first, padded with NULs (stop bytes).
struct Line {
    const char* text = nullptr;
    Masks m;
    int end = 0;  // position of the line feed
    char pad[kWindow + kSlack];

    [[gnu::always_inline]] bool load(const char* at, size_t avail) {
        if (avail >= kWindow + kSlack) {
            text = at;
        } else {
            std::memset(pad, 0, sizeof pad);
            std::memcpy(pad, at, avail);
            text = pad;
        }
        m = classify(text);
        if (avail < kWindow) m.lf &= (uint64_t{1} << avail) - 1;
        if (m.lf == 0) return false;
        end = first_bit(m.lf);
        return (m.stop & span(0, end)) == 0;
    }
    bool blank_only() const { return (m.blank & span(0, end)) == span(0, end); }
};

struct FieldText {
    int begin, end;  // the value: a string's inside, else the token without its blanks
    bool quoted;
};

// What the record's fields give, gathered while they are taken.
struct Gathered {
    char letter = 0;
    int kind = 0;   // row of the rules: 0 L/S, 1 V, 2 D
    int count = 0;  // fields of the definition
    int numbers[3] = {0, 0, 0};
    int option = 0;
    int model_row = -1;
    char model[8] = {};  // the model as written, NUL-filled: a word, stored at once
    char name_first = 0;
};

// A field proven valid against its rule, and what the checker asks of it.
// Bare: the caller knows the value holds no blank.
template <bool Bare = false>
[[gnu::always_inline]] inline bool take_field(const Line& line, FieldText v, int index, const PlainRules& rules,
                                              const Tables& t, Gathered& g) {
    const PlainFieldRule& rule = rules.field[g.kind][index];
    const int length = v.end - v.begin;
    if (!v.quoted && length == 0) return !rule.required && index + 1 < g.count;  // blank: the default
    if (index >= 1 && index <= 3) {                                              // the numbers
        int value;
        if (v.quoted || !small_decimal(line.text + v.begin, length, value)) return false;
        if (value > rule.high || value < rule.low) return false;
        g.numbers[index - 1] = value;
        return true;
    }
    if (length > rule.max_len) return false;
    if (index < 4 || (index == 4 && g.letter == 'V')) return true;
    // The checker trims a text's blanks before it looks at it.
    int from = v.begin, n = length;
    if (!Bare) {
        const uint64_t kept = ~line.m.blank & span(v.begin, v.end);
        from = kept ? first_bit(kept) : v.begin;
        n = kept ? past_last_bit(kept) - from : 0;
    }
    const char* const p = line.text + from;
    switch (index) {
    case 4: {
        if (n > 8) return false;
        const uint64_t key = name_key(p, n);
        const int row = g.letter == 'S' ? t.save.find(key) : t.load.find(key);
        if (row < 0) return false;
        g.option = g.letter == 'S' ? save_option_table[row].value : load_option_table[row].value;
        return true;
    }
    case 5:
        if (n > 6 || (g.model_row = t.models.find(name_key(p, n))) < 0) return false;
        {
            const uint64_t written = load_word(p) & low_bytes(n);
            std::memcpy(g.model, &written, sizeof written);
        }
        return true;
    default: {
        const char c = n > 0 ? *p : '\0';
        g.name_first = c;
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    }
}

// The record kind from its first field, as parse_slv_record reads it.
[[gnu::always_inline]] inline bool take_letter(const Line& line, FieldText v, const PlainRules& rules, Gathered& g) {
    if (v.end - v.begin != 1) return false;
    char c = line.text[v.begin];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
    case 'L':
    case 'S': g.kind = 0; break;
    case 'V': g.kind = 1; break;
    case 'D': g.kind = 2; break;
    default: return false;
    }
    g.count = rules.count[g.kind];
    g.letter = c;
    return true;
}

// The common shape read straight, with no walk token by token: one line,
// the record's fields each delimited by one comma, no blank or quote before
// the last field, which is plain or a whole string ended by the ';'. False
// when the record is not of this shape or not valid: the general walk then
// decides.
[[gnu::always_inline]] inline bool take_simple_line(const Line& line, const PlainRules& rules, const Tables& t,
                                                    Gathered& g) {
    const uint64_t semi = line.m.semi & span(0, line.end);
    const uint64_t odd = line.m.blank | line.m.quote;
    if (semi == 0 || (odd & 1)) return false;
    const int stop = first_bit(semi);
    uint64_t delims = (line.m.comma | semi) & span(0, stop + 1);
    if (first_bit(delims) != 1 || !take_letter(line, {0, 1, false}, rules, g)) return false;
    delims &= delims - 1;
    int bounds[8];  // bounds[i]: the delimiter before field i
    bounds[1] = 1;
    // A sentinel bit past every delimiter (the ';' is before the line feed,
    // at 62 at most), put back after each one taken, keeps the scan from
    // running dry: too few delimiters show as the sentinel taken.
    constexpr int kSentinel = 63;
    constexpr uint64_t sentinel = uint64_t{1} << kSentinel;
    delims |= sentinel;
    auto split = [&](const int count) {
#pragma GCC unroll 8
        for (int i = 2; i <= count; ++i) {
            bounds[i] = first_bit(delims);
            delims = (delims & (delims - 1)) | sentinel;
        }
        return bounds[count] != kSentinel && delims == sentinel;
    };
    if (!(g.count == 7 ? split(7) : split(g.count))) return false;  // fewer or more fields than the definition has
    const int last = bounds[g.count - 1] + 1;
    if (odd & span(0, last)) return false;
    FieldText tail{last, stop, false};
    const bool quoted = odd & span(last, stop);
    if (quoted) {
        // A string: its quotes first and last, blanks only inside.
        if (stop - last < 2 ||
            (line.m.quote & span(last, stop)) != ((uint64_t{1} << last) | (uint64_t{1} << (stop - 1))))
            return false;
        tail = {last + 1, stop - 1, true};
    }
    if (!take_field<true>(line, {0, 1, false}, 0, rules, t, g)) return false;
    if (g.letter == 'D') return take_field(line, tail, 1, rules, t, g);
    if (!(take_field<true>(line, {2, bounds[2], false}, 1, rules, t, g) &&
          take_field<true>(line, {bounds[2] + 1, bounds[3], false}, 2, rules, t, g) &&
          take_field<true>(line, {bounds[3] + 1, bounds[4], false}, 3, rules, t, g) &&
          take_field<true>(line, {bounds[4] + 1, bounds[5], false}, 4, rules, t, g) &&
          take_field<true>(line, {bounds[5] + 1, bounds[6], false}, 5, rules, t, g)))
        return false;
    return quoted ? take_field(line, tail, 6, rules, t, g) : take_field<true>(line, tail, 6, rules, t, g);
}

enum class LineResult { FAILED, CONTINUED, ENDED };

// The fields of one record line, from field number `field` on. `joined` is
// where the line starts in the record text (the lines before it joined after
// their last comma); on CONTINUED it becomes where the next line starts.
[[gnu::always_inline]] inline LineResult take_line(const Line& line, const PlainRules& rules, const Tables& t,
                                                   int& field, int& joined, Gathered& g) {
    // The masks in locals: stores through the record's char pointers must
    // not make the compiler read them again.
    const uint64_t quote = line.m.quote, semi = line.m.semi;
    const uint64_t kept = ~line.m.blank;  // the line feed is kept, so a scan for it always ends
    const uint64_t ends = line.m.comma | semi | line.m.lf;
    const int end = line.end;
    int after_comma = -1;
    for (int i = 0;;) {
        i += first_bit(kept >> i);
        FieldText v;
        int at;  // the delimiter's position
        if ((quote >> i) & 1) {
            const uint64_t closing = quote & ~span(0, i + 1);
            if (closing == 0) return LineResult::FAILED;
            const int j = first_bit(closing);
            if (j >= end || (semi & span(i, j))) return LineResult::FAILED;
            v = {i + 1, j, true};
            at = j + 1 + first_bit(kept >> (j + 1));
            if (!(((ends & ~line.m.lf) >> at) & 1)) return LineResult::FAILED;
        } else {
            at = i + first_bit(ends >> i);
            if (quote & span(i, at)) return LineResult::FAILED;
            const uint64_t text = kept & span(i, at);
            v = {i, text ? past_last_bit(text) : i, false};
        }
        const char delimiter = line.text[at];
        if (delimiter == '\n') {
            // Only blanks since the last comma (or a blank line): the record
            // goes on at the next line.
            if (v.end > v.begin) return LineResult::FAILED;
            if (after_comma >= 0) joined += after_comma;
            return LineResult::CONTINUED;
        }
        if (field == 0 && !take_letter(line, v, rules, g)) return LineResult::FAILED;
        if (field < g.count) {
            if (!take_field(line, v, field, rules, t, g)) return LineResult::FAILED;
        } else if (v.quoted || v.end > v.begin || delimiter != ';') {
            return LineResult::FAILED;  // more fields than the definition has
        }
        ++field;
        if (delimiter == ';') return field >= g.count ? LineResult::ENDED : LineResult::FAILED;
        after_comma = at + 1;
        i = at + 1;
    }
}

// The record's lines walked field by field, from its first line (loaded in
// line) on: true with pos and lines past the record, false with them where
// they were. Apart from the straight reading, so that the common road keeps
// its registers to itself.
[[gnu::noinline]] bool take_record_lines(const char* data, size_t size, size_t& pos, int32_t& lines, Line& line,
                                         const PlainRules& rules, const Tables& t, Gathered& g) {
    size_t at = pos;
    int32_t taken = lines;
    int field = 0, joined = 0;
    for (bool first = true;; first = false) {
        if (!first && (at == size || data[at] == '*' || !line.load(data + at, size - at))) return false;
        if (line.end + 1 > kRoom - joined) return false;
        const LineResult r = take_line(line, rules, t, field, joined, g);
        if (r == LineResult::FAILED) return false;
        at += static_cast<size_t>(line.end) + 1;
        ++taken;
        if (r == LineResult::ENDED) {
            pos = at;
            lines = taken;
            return true;
        }
    }
}

}  // namespace

PlainRules plain_rules(const RecordDefinition (&defs)[3]) {
    PlainRules rules;
    const int wanted[3] = {7, 7, 2};
    for (int k = 0; k < 3; ++k) {
        const fb::fb_record_def& def = defs[k].def;
        if (defs[k].count != wanted[k] || def.size() != static_cast<size_t>(wanted[k])) return PlainRules{};
        rules.count[k] = wanted[k];
        for (int i = 0; i < wanted[k]; ++i) {
            const fb::fb_field& f = *def[static_cast<size_t>(i)];
            PlainFieldRule& r = rules.field[k][i];
            if (!(f.flags & fb::FB_VAR) || (f.type != fb::FB_SHORT && f.type != fb::FB_ASCII)) return PlainRules{};
            // The checker's own reading: a letter, three numbers, then texts.
            if ((f.type == fb::FB_SHORT) != (i >= 1 && i <= 3)) return PlainRules{};
            r.required = f.flags & fb::FB_REQ;
            if (f.flags & fb::FB_LOLIM) r.low = f.low.s;
            if (f.flags & fb::FB_HILIM) r.high = f.high.s;
            r.max_len = f.max_len;
        }
        if (!rules.field[k][wanted[k] - 1].required) return PlainRules{};
    }
    rules.usable = true;
    return rules;
}

bool accept_plain_record(std::FILE* file, const PlainRules& rules, slv_record& record) {
    fb::FbState& fbs = fb::fb_state();
    const Tables& t = kTables;
    const std::string_view held = dos::held_input(file);
    const char* const data = held.data();
    const size_t size = held.size();
    size_t pos = 0;
    int32_t lines = 0;
    Line line;
    // Comment and blank lines before the record are taken whatever follows.
    auto leave = [&] {
        dos::consume_input(file, pos);
        fbs.fb_line_no += lines;
        return false;
    };
    for (;;) {
        if (pos == size) return leave();
        if (data[pos] == '*') {
            const void* lf = std::memchr(data + pos, '\n', size - pos);
            if (!lf) return leave();
            pos = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
            ++lines;
            continue;
        }
        if (!line.load(data + pos, size - pos)) return leave();
        if (!line.blank_only()) break;
        if (line.end + 1 > kRoom) return leave();
        pos += static_cast<size_t>(line.end) + 1;
        ++lines;
    }
    Gathered g;
    if (line.end + 1 <= kRoom && take_simple_line(line, rules, t, g)) {
        pos += static_cast<size_t>(line.end) + 1;
        ++lines;
    } else {
        g = Gathered{};  // what the straight reading gathered
        if (!take_record_lines(data, size, pos, lines, line, rules, t, g)) return leave();
    }
    // Proven: the record as parse_slv_record leaves a valid one.
    record.letter = g.letter;
    record.numbers[0] = static_cast<int16_t>(g.numbers[0]);
    if (g.letter != 'D') {
        if (g.letter != 'V') record.option = static_cast<uint16_t>(g.option);
        record.numbers[1] = static_cast<int16_t>(g.numbers[1]);
        record.numbers[2] = static_cast<int16_t>(g.numbers[2]);
        std::memcpy(record.model, g.model, sizeof record.model);
        record.subset = t.subset[g.model_row];
        record.name_first = g.name_first;
    }
    dos::consume_input(file, pos);
    fbs.fb_line_no += lines;
    ++fbs.fb_record_no;
    fbs.fb_field_no = 0;
    return true;
}

}  // namespace slv
