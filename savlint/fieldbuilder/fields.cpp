// Splitting a record text into fields and converting each against its
// definition; the conversions, the tokenizer and the text routines.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "savlint/fieldbuilder/internal.h"

namespace fb {
namespace {

constexpr const char* kGetFields = "get_fields()";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A converted number above its high limit or below its low limit (both
// inclusive), compared in the field's own type.
template <typename T>
bool beyond(const fb_field& f, T v, T low, T high) {
    return ((f.flags & FB_HILIM) && v > high) || ((f.flags & FB_LOLIM) && v < low);
}

// The written form of a floating-point number: sign, digits with at most one
// point, an optional exponent no larger than max_exponent, then blanks and
// line feeds only.
bool floating_form(const char* text, int max_exponent) {
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0, points = 0;
    for (; is_digit(*p) || *p == '.'; ++p) {
        if (*p == '.') {
            if (++points > 1) return false;
        } else {
            ++digits;
        }
    }
    if (!digits) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        int exp_digits = 0;
        long exponent = 0;
        for (; is_digit(*p); ++p) {
            ++exp_digits;
            if (exponent <= max_exponent) exponent = exponent * 10 + (*p - '0');
        }
        if (!exp_digits || exponent > max_exponent) return false;
    }
    while (*p == ' ' || *p == '\n') ++p;
    return *p == '\0';
}

}  // namespace

// --- Conversions -----------------------------------------------------------

// The integer conversions work on a text of known length that holds no NUL
// (a field token in place in the record text); a terminated text is the
// same with its length.
namespace {

int convert_hex_n(const char* text, size_t len, uint32_t& value) {
    if (len < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
    const char* p = text + 2;
    const char* const end = text + len;
    if (p == end || *p == ' ') return 0;
    uint32_t acc = 0;
    int digits = 0;
    for (; p < end && *p != ' '; ++p) {
        int d = hex_digit(*p);
        if (d < 0) return 0;
        if (acc == 0 && d == 0) continue;  // leading zeros add nothing
        if (++digits > 8) return 0;        // more than 32 bits
        acc = (acc << 4) | static_cast<uint32_t>(d);
    }
    value = acc;
    return 1;
}

int convert_long_n(const char* text, size_t len, int32_t& value) {
    const char* p = text;
    const char* const end = text + len;
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        uint32_t u;
        if (!convert_hex_n(p, static_cast<size_t>(end - p), u)) return 0;
        value = static_cast<int32_t>(negative ? 0u - u : u);  // the 32-bit pattern
        return 1;
    }
    if (p == end || !is_digit(*p)) return 0;
    uint64_t acc = 0;
    for (; p < end && is_digit(*p); ++p)
        if (acc <= 2147483648ull) acc = acc * 10 + static_cast<uint64_t>(*p - '0');
    while (p < end && *p == ' ') ++p;
    if (p != end) return 0;
    if (acc > (negative ? 2147483648ull : 2147483647ull)) return 0;
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(acc) : static_cast<int64_t>(acc));
    return 1;
}

int convert_short_n(const char* text, size_t len, int16_t& value) {
    int32_t v;
    if (!convert_long_n(text, len, v) || v < -32767 || v > 32767) return 0;
    value = static_cast<int16_t>(v);
    return 1;
}

int convert_char_n(const char* text, size_t len, uint8_t& value) {
    int32_t v;
    if (convert_long_n(text, len, v)) {
        if (v < 0 || v > 255) return 0;
        value = static_cast<uint8_t>(v);
        return 1;
    }
    if (len < 1 || text[0] != '\'') return 0;
    if (len >= 2 && text[1] == '\\') {
        if (len < 4 || text[3] != '\'') return 0;
        value = static_cast<uint8_t>(text[2]);
        return 1;
    }
    if (len < 3 || text[2] != '\'') return 0;
    value = static_cast<uint8_t>(text[1]);
    return 1;
}

}  // namespace

int convert_hex(const char* text, uint32_t& value) { return convert_hex_n(text, std::strlen(text), value); }
int convert_long(const char* text, int32_t& value) { return convert_long_n(text, std::strlen(text), value); }
int convert_short(const char* text, int16_t& value) { return convert_short_n(text, std::strlen(text), value); }
int convert_char(const char* text, uint8_t& value) { return convert_char_n(text, std::strlen(text), value); }

int convert_double(const char* text, double& value) {
    if (!floating_form(text, 308)) return 0;
    double v = std::strtod(text, nullptr);
    if (std::isinf(v)) return 0;  // beyond the type's range
    value = v;
    return 1;
}

int convert_float(const char* text, float& value) {
    if (!floating_form(text, 38)) return 0;
    float v = std::strtof(text, nullptr);
    if (std::isinf(v)) return 0;
    value = v;
    return 1;
}

namespace {

// value.assign(text, len) without its general bookkeeping: a field's value
// keeps its room from record to record, so this seldom allocates. A text
// inside the value is no longer than the value, so resizing does not move it.
void store_text(std::string& value, const char* text, size_t len) {
    if (len > value.capacity()) {
        value.assign(text, len);
        return;
    }
    value.resize(len);
    std::memmove(value.data(), text, len);
}

int convert_ascii_n(const char* text, size_t len, int max_len, std::string& value, bool variable) {
    size_t max = max_len > 0 ? static_cast<size_t>(max_len) : 0;
    if (variable && len > 0 && text[0] == '"') {
        if (len < 2 || text[len - 1] != '"' || len - 2 > max) return 0;
        store_text(value, text + 1, len - 2);
        return 1;
    }
    if (len > max) return 0;
    store_text(value, text, len);
    return 1;
}

}  // namespace

int convert_ascii(const char* text, int max_len, std::string& value, bool variable) {
    return convert_ascii_n(text, std::strlen(text), max_len, value, variable);
}

int check_yes_no(char* text) {
    char* p = text;
    while (*p == ' ') ++p;
    if (*p != 'Y' && *p != 'N' && *p != 'y' && *p != 'n') return 0;
    if (*p == 'y' || *p == 'n') *p = static_cast<char>(*p - 'a' + 'A');
    for (++p; *p == ' '; ++p) {
    }
    return *p == '\0';
}

// --- Tokenizer -------------------------------------------------------------

namespace {

// Characters the tokenizer gives no meaning (the delimiter aside).
constexpr std::array<bool, 256> kTokenPlain = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (unsigned char c : {'\0', '\n', '\r', '\\', '"', ' ', '\t'}) plain[c] = false;
    return plain;
}();

bool is_token_plain(char c) { return kTokenPlain[static_cast<unsigned char>(c)]; }

}  // namespace

int fb_next_token(const char*& cursor, const char* delimiters, char* token, size_t capacity) {
    const char delimiter = delimiters ? delimiters[0] : '\0';
    const char* p = cursor;
    while (*p == ' ' || *p == '\t') ++p;
    bool quoting = *p == '"';
    size_t n = 0, kept = 0;
    bool at_delimiter = false;
    for (;;) {
        // A run of characters that are neither blanks nor special is copied
        // as a whole; every one of them is kept.
        if (is_token_plain(*p) && *p != delimiter) {
            do {
                if (n + 1 < capacity) token[n] = *p;
                ++n;
                ++p;
            } while (is_token_plain(*p) && *p != delimiter);
            kept = n;
            if (*p == '"') quoting = false;
            continue;
        }
        char c = *p;
        if (c == '\0' || c == '\n' || c == '\r') break;
        if (c == delimiter && !quoting) {
            at_delimiter = true;
            break;
        }
        if (c == '\\') {
            c = *++p;
            if (c == '\0') break;
        }
        if (n + 1 < capacity) token[n] = c;
        ++n;
        if (c != ' ' && c != '\t') kept = n;
        ++p;
        if (*p == '"') quoting = false;
    }
    if (capacity) token[std::min(kept, capacity - 1)] = '\0';
    cursor = at_delimiter ? p + 1 : p;
    return static_cast<int>(kept);
}

namespace {

// What each character is to the tokenizer cutting a token out in place:
// part of the token, a blank or tab (kept only when more of the token
// follows), the end of the token (the terminator and the delimiter ','), or
// a character that needs the general tokenizer's rules (a quote past the
// token's first character, a backslash, a line end).
enum : uint8_t { TOKEN_PLAIN, TOKEN_BLANK, TOKEN_END, TOKEN_GENERAL };
constexpr std::array<uint8_t, 256> kInPlaceClass = [] {
    std::array<uint8_t, 256> cls{};
    cls[' '] = cls['\t'] = TOKEN_BLANK;
    cls['\0'] = cls[','] = TOKEN_END;
    for (unsigned char c : {'"', '\\', '\n', '\r'}) cls[c] = TOKEN_GENERAL;
    return cls;
}();

// Inside a quoted token's opening string only the closing quote, the
// terminator, a line end and a backslash mean anything.
constexpr std::array<bool, 256> kInQuoteStop = [] {
    std::array<bool, 256> stop{};
    for (unsigned char c : {'\0', '"', '\\', '\n', '\r'}) stop[c] = true;
    return stop;
}();

// fb_next_token with the delimiter ',' for a token that the tokenizer would
// copy unchanged: the token is handed out as a span of the text itself and
// the cursor moved as fb_next_token moves it. Such a token is blanks and
// tabs, then either plain characters or a string in quotes holding no
// backslash or line end followed by plain characters, then the ',' or the
// end; its length leaves out trailing blanks and tabs. False, with nothing
// moved, for any other token.
bool next_token_in_place(const char*& cursor, const char*& token, size_t& length) {
    const char* p = cursor;
    while (*p == ' ' || *p == '\t') ++p;
    const char* const start = p;
    if (*p == '"') {
        ++p;
        while (!kInQuoteStop[static_cast<unsigned char>(*p)]) ++p;
        if (*p != '"') return false;
        ++p;
    }
    const char* kept = p;  // past the last character that is not a blank or tab
    for (;;) {
        uint8_t cls;
        while ((cls = kInPlaceClass[static_cast<unsigned char>(*p)]) == TOKEN_PLAIN) kept = ++p;
        if (cls == TOKEN_END) break;
        if (cls == TOKEN_GENERAL) return false;
        ++p;  // a blank or tab
    }
    token = start;
    length = static_cast<size_t>(kept - start);
    cursor = *p == ',' ? p + 1 : p;
    return true;
}

// The form nearly every number field holds: an optional sign and one to
// nine digits, nothing else. Converted in one walk, with no overflow
// possible, to what convert_long_n gives; false for any other text, which
// takes the general conversion.
bool plain_decimal(const char* text, size_t len, int32_t& value) {
    const char* p = text;
    const char* const end = text + len;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || end - p > 9) return false;
    int32_t acc = 0;
    for (; p < end; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (d > 9) return false;
        acc = acc * 10 + static_cast<int32_t>(d);
    }
    value = negative ? -acc : acc;
    return true;
}

int convert_floating(fb_field& f, const char* text, size_t len) {
    const std::string terminated(text, len);
    return f.type == FB_DOUBLE ? convert_double(terminated.c_str(), f.value.d)
                               : convert_float(terminated.c_str(), f.value.f);
}

bool is_blank_n(const char* text, size_t len) {
    for (size_t i = 0; i < len; ++i)
        if (text[i] != ' ' && text[i] != '\n') return false;
    return true;
}

// convert_field for a text of known length holding no NUL.
int convert_field_n(fb_field& f, const char* text, size_t len) {
    f.flags &= ~(FB_VALID | FB_PRESENT);
    FbState& st = fb_state();
    if (is_blank_n(text, len)) {
        if (f.flags & FB_REQ) {
            st.fb_last_error = FB_REQUIRED;
            return 0;
        }
        if (f.type >= FB_LONG && f.type <= FB_FLOAT) {
            f.value = (f.flags & FB_DFLT) ? f.dflt : FbNumber{};
        } else if (f.type == FB_ASCII) {
            if (f.flags & FB_DFLT)
                f.text = f.dflt_text;
            else
                f.text.assign(static_cast<size_t>(std::max<int>(f.max_len, 0)), ' ');
        }
        f.flags |= FB_VALID;
        return 1;
    }
    auto fail = [&st](int16_t error) {
        st.fb_last_error = error;
        return 0;
    };
    // Each type converts and then holds its value to the limits, compared in
    // the type itself.
    switch (f.type) {
    case FB_LONG:
        if (!(st.fast_paths && plain_decimal(text, len, f.value.l)) && !convert_long_n(text, len, f.value.l))
            return fail(FB_BADLONG);
        if (beyond(f, f.value.l, f.low.l, f.high.l)) return fail(FB_LIMIT);
        break;
    case FB_SHORT: {
        int32_t v;
        if (st.fast_paths && plain_decimal(text, len, v)) {
            if (v < -32767 || v > 32767) return fail(FB_BADSHORT);
            f.value.s = static_cast<int16_t>(v);
        } else if (!convert_short_n(text, len, f.value.s)) {
            return fail(FB_BADSHORT);
        }
        if (beyond(f, f.value.s, f.low.s, f.high.s)) return fail(FB_LIMIT);
        break;
    }
    case FB_CHAR:
        if (!convert_char_n(text, len, f.value.c)) return fail(FB_BADCHAR);
        if (beyond(f, f.value.c, f.low.c, f.high.c)) return fail(FB_LIMIT);
        break;
    case FB_DOUBLE:
        if (!convert_floating(f, text, len)) return fail(FB_BADDOUBLE);
        if (beyond(f, f.value.d, f.low.d, f.high.d)) return fail(FB_LIMIT);
        break;
    case FB_FLOAT:
        if (!convert_floating(f, text, len)) return fail(FB_BADFLOAT);
        if (beyond(f, f.value.f, f.low.f, f.high.f)) return fail(FB_LIMIT);
        break;
    case FB_ASCII:
        if (!convert_ascii_n(text, len, f.max_len, f.text, !(f.flags & FB_FIX))) return fail(FB_STRLONG);
        break;
    case FB_ANYTEXT: break;
    default: return fail(FB_BADTYPE);
    }
    f.flags |= FB_VALID | FB_PRESENT;
    return 1;
}

// collect_field, kept in this file so that get_fields runs it inline. A
// variable-format token is taken in place when the in-place rules give the
// general tokenizer's result.
inline int collect(const char*& cursor, fb_field& f) {
    char text[FB_MAXCOL + 2];
    FbState& st = fb_state();
    f.flags &= ~FB_VALID;
    size_t length;
    const char* field_text = text;
    if (f.flags & FB_FIX) {
        int start = f.start_col - 1;
        if (start < 0 || f.length < 1 ||
            std::strlen(cursor) < static_cast<size_t>(start) + static_cast<size_t>(f.length)) {
            st.fb_last_error = FB_FIXEND;
            return 0;
        }
        if (f.length > FB_MAXCOL) {
            st.fb_last_error = FB_FLDLONG;
            return 0;
        }
        copy_columns_trimmed(cursor, start, f.length, text);
        length = std::strlen(text);
    } else {
        if (*cursor == '\0') {
            st.fb_last_error = (f.flags & FB_REQ) ? FB_REQUIRED : FB_MOREFLDS;
            return 0;
        }
        if (!st.fast_paths || !next_token_in_place(cursor, field_text, length)) {
            length = static_cast<size_t>(fb_next_token(cursor, ",", text, sizeof text));
            field_text = text;
        }
        if (length > FB_MAXCOL) {
            st.fb_last_error = FB_FLDLONG;
            return 0;
        }
    }
    if (!convert_field_n(f, field_text, length)) return 0;
    return f.validate ? f.validate(f) : 1;
}

}  // namespace

int convert_field(fb_field& f, const char* text) { return convert_field_n(f, text, std::strlen(text)); }

int collect_field(const char*& cursor, fb_field& f) { return collect(cursor, f); }

int get_fields(const char* text, const fb_record_def& def, int n, int report) {
    FbState& st = fb_state();
    const char* cursor = text;
    int i = 0;
    for (; i < n && i < static_cast<int>(def.size()); ++i) {
        fb_field& f = *def[i];
        st.fb_field_no = static_cast<int16_t>(i + 1);
        if (i + 1 == n && !(f.flags & FB_REQ) && *cursor == '\0') cursor = " ";
        if (!collect(cursor, f)) return fb_error(st.fb_last_error, kGetFields, &f, report);
    }
    if (i < n) return fb_error(FB_MOREFLDS, kGetFields, nullptr, report);
    if (!def.empty() && (def[0]->flags & FB_VAR) && !fb_is_blank(cursor))
        return fb_error(FB_LESSFLDS, kGetFields, nullptr, report);
    st.fb_field_no = 0;
    return 1;
}

void put_field(void* dest, const fb_field& f) {
    if (!(f.flags & FB_VALID) && fb_state().fb_print_errors) {
        std::printf("WARNING:  put_field() called before get_fields() for\n");
        std::printf("          a field, which means that the field does\n");
        std::printf("          not contain a valid value!!!\n");
    }
    switch (f.type) {
    case FB_LONG: std::memcpy(dest, &f.value.l, 4); break;
    case FB_SHORT: std::memcpy(dest, &f.value.s, 2); break;
    case FB_CHAR: std::memcpy(dest, &f.value.c, 1); break;
    case FB_DOUBLE: std::memcpy(dest, &f.value.d, 8); break;
    case FB_FLOAT: std::memcpy(dest, &f.value.f, 4); break;
    case FB_ASCII: {
        size_t width = static_cast<size_t>(std::max<int>(f.max_len, 0));
        std::memset(dest, ' ', width);
        std::memcpy(dest, f.text.data(), std::min(width, f.text.size()));
        break;
    }
    default: break;
    }
}

// --- Text routines ---------------------------------------------------------

int fb_is_blank(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\n') return 0;
    return 1;
}

void upper_case(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

void upper_case(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void blank_fill(char* buffer, int n) {
    std::memset(buffer, ' ', static_cast<size_t>(std::max(n, 0)));
    buffer[std::max(n, 0)] = '\0';
}

void copy_columns_trimmed(const char* record, int column, int n, char* buffer) {
    std::memcpy(buffer, record + column, static_cast<size_t>(n));
    buffer[n] = '\0';
    cut_trailing_blanks(buffer, n);
}

void replace_trailing_chars(int n, char* buffer, char c, char r) {
    for (int i = n - 1; i >= 0 && buffer[i] == c; --i) buffer[i] = r;
}

int contains_char(const char* buffer, int n, char c) {
    return std::memchr(buffer, c, static_cast<size_t>(std::max(n, 0))) != nullptr;
}

void copy_chars(char* dest, const char* source) { std::memcpy(dest, source, std::strlen(source)); }

void cut_trailing_blanks(char* text, int n) { replace_trailing_chars(n, text, ' ', '\0'); }

void left_justify_value(fb_field& field) {
    if (field.type != FB_ASCII) return;
    size_t lead = field.text.find_first_not_of(' ');
    if (lead == std::string::npos || lead == 0) return;
    field.text.erase(0, lead);
    field.text.append(lead, ' ');
}

int justify_field(char* buffer, int column, int width, const char* text) {
    size_t slot = static_cast<size_t>(width < 0 ? -width : width);
    size_t len = std::strlen(text);
    char* at = buffer + column;
    if (len > slot) {
        std::memset(at, '*', slot);
        return 0;
    }
    std::memcpy(width > 0 ? at + (slot - len) : at, text, len);
    return 1;
}

}  // namespace fb
