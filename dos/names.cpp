/*
 * Checks names against the 8.3 rule and matches them with wildcards. Both sides of a match are
 * first turned into the same 11-character upper-case form, so they compare position by position
 * with no point or case left to handle. The functions keep no state, work on single bytes and fold
 * ASCII letters only.
 */
#include "dos/names.h"

#include <cstring>

namespace dos {
namespace {

char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool valid_char(unsigned char c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the string's closing zero, so a zero byte has to be ruled out separately.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// Splits a name at its first point into the two FCB fields.
std::string fcb_of(std::string_view text, bool pattern) {
    std::string fcb(11, ' ');
    size_t dot = text.find('.');
    std::string_view parts[2] = {text.substr(0, dot),
                                 dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1)};
    // Cut at the first point, ".." would leave an empty base, so both dot names go whole into the
    // first field.
    if (text == "." || text == "..") {
        parts[0] = text;
        parts[1] = {};
    }
    const size_t width[2] = {8, 3};
    const size_t start[2] = {0, 8};
    for (int p = 0; p < 2; ++p) {
        size_t n = 0;
        for (char c : parts[p]) {
            if (n >= width[p]) break;
            if (pattern && c == '*') {
                while (n < width[p]) fcb[start[p] + n++] = '?';
                break;
            }
            fcb[start[p] + n++] = upper_char(c);
        }
    }
    return fcb;
}

}  // namespace

bool is_valid_83(std::string_view name) {
    if (name.empty() || name.size() > 12) return false;
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    // A second point falls into the extension, where valid_char refuses it; "A." fails for its
    // empty extension.
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (char c : base)
        if (!valid_char(static_cast<unsigned char>(c))) return false;
    for (char c : ext)
        if (!valid_char(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string to_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper_char(c);
    return out;
}

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_char(a[i]) != upper_char(b[i])) return false;
    return true;
}

std::string pattern_to_fcb(std::string_view pattern) { return fcb_of(pattern, true); }
std::string name_to_fcb(std::string_view name) { return fcb_of(name, false); }

bool wild_match(std::string_view pattern, std::string_view name) {
    std::string p = pattern_to_fcb(pattern);
    std::string n = name_to_fcb(name);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

std::string_view file_name_part(std::string_view path) {
    // "C:\A\B.C" and "C:B.C" both give "B.C"; a path ending in '\' gives an empty name.
    size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos) cut = path.rfind(':');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace dos
