// Small text routines with the code page's national case table.
#include <cstring>

#include "kit/kit.h"
#include "kit/state.h"

namespace kit {

// Only the low byte counts, so a negative char value works too. Codes without a capital in the
// table come back unchanged.
int kit_upper_char(int ch) {
    ch &= 0xFF;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    switch (ch) {
    case 0x81: return 0x9A;                                // u diaeresis
    case 0x82: return 0x90;                                // e acute
    case 0x84: return 0x8E;                                // a diaeresis
    case 0x86: return 0x8F;                                // a ring
    case 0x87: return 0x80;                                // c cedilla
    case 0x91: return 0x92;                                // ae
    case 0x94: return 0x99;                                // o diaeresis
    case 0xA4: return 0xA5;                                // n tilde
    // Under 865, 155 becomes 157; under 437 these codes are not a letter pair, so 155 stays.
    case 0x9B: return kit_code_page() == 865 ? 0x9D : ch;  // o slash
    default: return ch;
    }
}

void kit_upper_case(char* text) {
    if (!text) return;
    for (; *text; ++text) *text = static_cast<char>(kit_upper_char(static_cast<uint8_t>(*text)));
}

const char* kit_skip_blanks(const char* text) {
    if (!text) return text;
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

char* kit_cut_line_end(char* text) {
    if (!text) return text;
    // "ab \r\n" shrinks from 5 to 2 characters; text of nothing but blanks ends up empty.
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
    text[n] = '\0';
    return text;
}

const char* kit_blank_string(int count) {
    if (count < 0 || count > KIT_MAX_BLANKS) return nullptr;
    // The result points into one buffer in the kit state: the next call overwrites it and
    // reset_state ends it, so a caller must copy what it keeps. A count of 0 gives an empty
    // string, not null.
    std::string& b = state().blanks;
    b.assign(static_cast<size_t>(count), ' ');
    return b.c_str();
}

}  // namespace kit
