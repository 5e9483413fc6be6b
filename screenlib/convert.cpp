/*
 * Converts field texts to numbers, shifts and cleans fixed-width buffers in place, and splits
 * description lines into fields. The number parsers store their result only after the last check,
 * so a caller's old value survives a refusal. No routine keeps data between calls: next_dsc_token
 * holds its place in the caller's cursor, and the one-argument is_field_char asks for the language
 * index anew each time.
 */
#include "screenlib/convert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "screenlib/lang.h"

namespace scr {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_blanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

bool only_blanks(const char* p) { return *skip_blanks(p) == '\0'; }

}  // namespace

// Digits gather in 64 bits and are checked against the limit one by one, so a long digit string is
// refused before the sum can overflow. "-2147483648" passes because the negative limit is one
// higher; "2147483648" is refused.
int text_to_long(const char* text, std::int32_t& out) {
    if (!text) return 0;
    const char* p = skip_blanks(text);
    if (*p == '\0') {
        out = 0;
        return 1;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
        // Without this test a lone sign would skip the digit loop and be accepted as 0.
        if (!is_digit(*p)) return 0;
    }
    // The magnitude may reach 2^31 for a negative value; anything beyond the
    // 32-bit range is refused rather than wrapped.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; *p != '\0' && *p != ' '; ++p) {
        if (!is_digit(*p)) return 0;
        value = value * 10 + (*p - '0');
        if (value > limit) return 0;
    }
    // The loop also stops at a blank, so "12 3" gets here with 12 and is refused for the 3.
    if (!only_blanks(p)) return 0;
    out = static_cast<std::int32_t>(negative ? -value : value);
    return 1;
}

int text_to_short(const char* text, std::int16_t& out) {
    std::int32_t value = 0;
    if (!text_to_long(text, value)) return 0;
    // The lower bound is -32767, so -32768 is refused although an int16_t could hold it.
    if (value < -32767 || value > 32767) return 0;
    out = static_cast<std::int16_t>(value);
    return 1;
}

int is_yes_no_text(char* text) {
    if (!text) return 0;
    char* p = text;
    while (*p == ' ') ++p;
    char c = *p;
    // An empty text must leave here, because the next test reads the character after this one.
    if (c != 'Y' && c != 'y' && c != 'N' && c != 'n') return 0;
    if (!only_blanks(p + 1)) return 0;
    if (c == 'y' || c == 'n') *p = static_cast<char>(c - 'a' + 'A');
    return 1;
}

// The loop checks the syntax of the token after the sign; strtod then converts the whole text,
// including blanks and sign. Checking first keeps out forms strtod would take, such as "inf" or
// hexadecimal.
int text_to_double(const char* text, double& out) {
    if (!text) return 0;
    const char* p = skip_blanks(text);
    if (*p == '+' || *p == '-') ++p;
    const char* token = p;
    const char* end = token;
    while (*end != '\0' && *end != ' ') ++end;
    if (!only_blanks(end)) return 0;

    enum class Part { integer, fraction, exponent } part = Part::integer;
    int mantissa_digits = 0;
    int exponent_digits = 0;
    long exponent_value = 0;
    for (const char* q = token; q < end; ++q) {
        char c = *q;
        if (is_digit(c)) {
            if (part == Part::exponent) {
                ++exponent_digits;
                // Growth stops once the value is past 308, so it never exceeds 3089 and cannot
                // overflow, however many digits follow.
                if (exponent_value <= 308) exponent_value = exponent_value * 10 + (c - '0');
            } else {
                ++mantissa_digits;
            }
        } else if (c == '.') {
            if (part != Part::integer) return 0;
            part = Part::fraction;
        } else if (c == 'E' || c == 'e') {
            if (part == Part::exponent) return 0;
            part = Part::exponent;
        } else if (c == '+' || c == '-') {
            // A sign is taken only between the E and its digits; the scan after it refuses a
            // second one, as in "1E+-5".
            if (part != Part::exponent || exponent_digits > 0) return 0;
            for (const char* r = q + 1; r < end; ++r)
                if (*r == '+' || *r == '-') return 0;
        } else {
            return 0;
        }
    }
    if (part == Part::exponent) {
        // The limit of 308 ignores the exponent's sign, so "1E-309" is refused as well. "E5" fails
        // for want of a mantissa digit.
        if (exponent_digits == 0 || exponent_value > 308 || mantissa_digits == 0) return 0;
    }
    double value = mantissa_digits == 0 ? 0.0 : std::strtod(text, nullptr);
    // 9E308 passes the digit rules but has no double; an infinite value would
    // poison every limit check after it.
    if (std::isinf(value)) return 0;
    out = value;
    return 1;
}

void trim_leading_blanks(char* text) {
    if (!text || text[0] != ' ') return;
    std::size_t n = std::strlen(text);
    std::size_t lead = 0;
    while (lead < n && text[lead] == ' ') ++lead;
    // The ranges can overlap, hence memmove. "  AB" has n 4 and lead 2: AB moves to the front and
    // two blanks fill the end. A text of blanks moves nothing and is refilled with blanks.
    std::memmove(text, text + lead, n - lead);
    std::memset(text + (n - lead), ' ', lead);
}

void right_justify(char* text) {
    if (!text) return;
    std::size_t n = std::strlen(text);
    if (n <= 1 || text[n - 1] != ' ') return;
    std::size_t used = n;
    while (used > 0 && text[used - 1] == ' ') --used;
    // A text of blanks only has nothing to shift and stays as it is.
    if (used == 0) return;
    // With "AB  ", n is 4 and used is 2, so AB moves to offset 2 and the first two bytes become
    // blanks.
    std::memmove(text + (n - used), text, used);
    std::memset(text, ' ', n - used);
}

void copy_no_nul(char* dest, const char* source, std::size_t capacity) {
    if (!dest || !source) return;
    for (std::size_t i = 0; i < capacity && source[i] != '\0'; ++i) dest[i] = source[i];
}

int is_blank_text(const char* text) { return !text || only_blanks(text) ? 1 : 0; }

int is_field_char(int key, int lang) {
    if (key >= 32 && key <= 126) return 1;
    static constexpr int norwegian[] = {134, 143, 145, 146, 155, 157};
    static constexpr int swedish[] = {132, 134, 142, 143, 148, 153};
    const int* set = lang == 1 ? norwegian : lang == 3 ? swedish : nullptr;
    if (!set) return 0;
    // The bound 6 is the length of both tables; a letter added to one needs the bound and the
    // other table changed too.
    for (int i = 0; i < 6; ++i)
        if (set[i] == key) return 1;
    return 0;
}

int is_field_char(int key) { return is_field_char(key, get_lang_index()); }

// Cuts one field and trims blanks and tabs around it. Only the first character of delimiters
// counts; with none, the field runs to the line end. A result of 0 can mean an empty field between
// two delimiters as well as the end of the line, so callers tell them apart by the cursor.
int next_dsc_token(const char*& cursor, const char* delimiters, char* token, std::size_t capacity) {
    if (!token || capacity == 0) return 0;
    token[0] = '\0';
    if (!cursor) return 0;
    const char delimiter = delimiters ? delimiters[0] : '\0';
    const char* p = cursor;
    while (*p == ' ' || *p == '\t') ++p;

    std::size_t len = 0;
    auto put = [&](char c) {
        if (len + 1 < capacity) token[len] = c;
        ++len;  // counts on past the buffer so the field is still read whole
    };
    bool in_quote = false;
    bool at_delimiter = false;
    bool started = false;
    for (;;) {
        char c = *p;
        if (c == '\0' || c == '\n' || c == '\r') break;
        if (delimiter != '\0' && c == delimiter && !in_quote) {
            at_delimiter = true;
            break;
        }
        if (c == '\\') {
            // Taking a pair here would step over the terminator, so a backslash at the very end
            // closes the field.
            if (p[1] == '\0') break;
            put(p[1]);
            p += 2;
        } else {
            if (c == '"') {
                // Only a quote that is the field's first character opens quoting. The next
                // unescaped quote closes it, and later ones are plain text, so a delimiter after
                // them ends the field.
                if (!started)
                    in_quote = true;
                else if (in_quote)
                    in_quote = false;
            }
            put(c);
            ++p;
        }
        started = true;
    }
    // len may have counted past the buffer; it is cut back before it is used as an index. With
    // capacity 5 and a field of 9 characters, 4 are kept.
    if (len >= capacity) len = capacity - 1;
    while (len > 0 && (token[len - 1] == ' ' || token[len - 1] == '\t')) --len;
    token[len] = '\0';
    cursor = at_delimiter ? p + 1 : p;
    return static_cast<int>(len);
}

void upper_case_in_place(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

int trailing_blanks_to_nul(char* buffer, int length) {
    if (!buffer) return 0;
    // Stops at the first byte from the end that is not a blank, so blanks inside the text stay. A
    // length of 0 or less changes nothing.
    for (int i = length - 1; i >= 0 && buffer[i] == ' '; --i) buffer[i] = '\0';
    return 0;
}

int find_char(const char* buffer, int count, char c) {
    if (!buffer) return 0;
    // The count alone bounds the scan; a NUL does not end it and can itself be searched for.
    for (int i = 0; i < count; ++i)
        if (buffer[i] == c) return 1;
    return 0;
}

}  // namespace scr
