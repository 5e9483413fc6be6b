#include "kit/keydecode.h"

#include <cctype>
#include <cstdlib>

#include "kit/codepage.h"
#include "kit/kit.h"

namespace kit {
namespace {

Decoded key(int k, size_t used) { return {Decoded::KEY, k, used}; }
Decoded skip(size_t used) { return {Decoded::SKIP, 0, used}; }
Decoded need_more() { return {Decoded::NEED_MORE, 0, 0}; }

// The keys a sequence can name, and the modifiers a PC keyboard gives a code
// of its own. OTHER: any other mix (Ctrl-Shift, Meta...), which has none.
enum Base {
    NO_KEY,
    HOME,
    UP,
    PGUP,
    LEFT,
    RIGHT,
    END,
    DOWN,
    PGDN,
    INS,
    DEL,
    BACK_TAB,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12
};
enum Mod { PLAIN, SHIFT, CTRL, ALT, OTHER };

// The negated BIOS scan codes: plain, Shift, Ctrl, Alt; 0 where the BIOS
// gives that mix no code of its own (Shift on the grey keys reports the
// plain key's code, which would be another key here).
struct Codes {
    int plain, shift, ctrl, alt;
};
constexpr Codes kCodes[] = {
    {0, 0, 0, 0},  // NO_KEY
    {KEY_HOME, 0, KEY_CTRL_HOME, -151},
    {KEY_UP, 0, -141, -152},
    {KEY_PGUP, 0, -132, -153},
    {KEY_LEFT, 0, KEY_CTRL_LEFT, -155},
    {KEY_RIGHT, 0, KEY_CTRL_RIGHT, -157},
    {KEY_END, 0, KEY_CTRL_END, -159},
    {KEY_DOWN, 0, -145, -160},
    {KEY_PGDN, 0, -118, -161},
    {KEY_INS, 0, -146, -162},
    {KEY_DEL, 0, -147, -163},
    {KEY_SHIFT_TAB, 0, 0, 0},  // BACK_TAB: Shift-Tab itself
    {-59, -84, -94, -104},
    {-60, -85, -95, -105},
    {-61, -86, -96, -106},
    {-62, -87, -97, -107},
    {-63, -88, -98, -108},
    {-64, -89, -99, -109},
    {-65, -90, -100, -110},
    {-66, -91, -101, -111},
    {-67, -92, -102, -112},
    {-68, -93, -103, -113},
    {-133, -135, -137, -139},
    {-134, -136, -138, -140},
};

int code_of(Base b, Mod m) {
    const Codes& c = kCodes[b];
    switch (m) {
    case PLAIN: return c.plain;
    case SHIFT: return c.shift;
    case CTRL: return c.ctrl;
    case ALT: return c.alt;
    default: return 0;
    }
}

struct Named {
    Base base = NO_KEY;
    Mod mod = PLAIN;
};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
Mod xterm_mod(int param) {
    switch (param) {
    case 0:
    case 1: return PLAIN;
    case 2: return SHIFT;
    case 3: return ALT;
    case 5: return CTRL;
    default: return OTHER;
    }
}

Mod add_mod(Mod a, Mod b) {
    if (a == PLAIN) return b;
    if (b == PLAIN) return a;
    return OTHER;
}

// The key of ESC [ n ~ (and rxvt's n $, n ^, n @). Function keys past F12
// are the shifted ones: F13 to F20 (25 to 34) are Shift-F1 to F8 on the
// Linux console, while rxvt sends F11 to F20 (23 to 34) for Shift-F1 to F10
// and keeps n $ for Shift-F11 and F12.
Named tilde_key(int n, KeyDialect dialect) {
    switch (n) {
    case 1:
    case 7: return {HOME};
    case 2: return {INS};
    case 3: return {DEL};
    case 4:
    case 8: return {END};
    case 5: return {PGUP};
    case 6: return {PGDN};
    case 11: return {F1};
    case 12: return {F2};
    case 13: return {F3};
    case 14: return {F4};
    case 15: return {F5};
    case 17: return {F6};
    case 18: return {F7};
    case 19: return {F8};
    case 20: return {F9};
    case 21: return {F10};
    default: break;
    }
    static constexpr int kShifted[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    const int from = dialect == KeyDialect::rxvt ? 0 : 2;
    if (dialect != KeyDialect::rxvt && n == 23) return {F11};
    if (dialect != KeyDialect::rxvt && n == 24) return {F12};
    for (int i = from; i < 10; ++i)
        if (kShifted[i] == n) return {static_cast<Base>(F1 + i - from), SHIFT};
    return {};
}

// The key of a complete ESC [ or ESC O sequence: its parameters and final.
Named sequence_key(char intro, const std::string& params, char final, KeyDialect dialect) {
    int first = std::atoi(params.c_str());
    int mod_param = 1;
    if (auto semi = params.find(';'); semi != std::string::npos) {
        if (params.find(';', semi + 1) != std::string::npos) return {};
        mod_param = std::atoi(params.c_str() + semi + 1);
    } else if (intro == 'O' && !params.empty()) {
        mod_param = first;  // ESC O 2 P: the modifier alone
    }
    const Mod mod = xterm_mod(mod_param);
    Named k;
    switch (final) {
    case 'A': k = {UP}; break;
    case 'B': k = {DOWN}; break;
    case 'C': k = {RIGHT}; break;
    case 'D': k = {LEFT}; break;
    case 'H': k = {HOME}; break;
    case 'F': k = {END}; break;
    case 'P': k = {F1}; break;
    case 'Q': k = {F2}; break;
    case 'R': k = {F3}; break;
    case 'S': k = {F4}; break;
    case 'Z': k = {BACK_TAB}; break;
    // rxvt: Shift-arrows ESC [ a..d, Ctrl-arrows ESC O a..d.
    case 'a': k = {UP, intro == 'O' ? CTRL : SHIFT}; break;
    case 'b': k = {DOWN, intro == 'O' ? CTRL : SHIFT}; break;
    case 'c': k = {RIGHT, intro == 'O' ? CTRL : SHIFT}; break;
    case 'd': k = {LEFT, intro == 'O' ? CTRL : SHIFT}; break;
    case '~':
    case '$':
    case '^':
    case '@': {
        if (intro != '[') return {};
        k = tilde_key(first, final == '~' ? dialect : KeyDialect::standard);
        if (final == '$') k.mod = add_mod(k.mod, SHIFT);
        if (final == '^') k.mod = add_mod(k.mod, CTRL);
        if (final == '@') k.mod = OTHER;
        break;
    }
    default: return {};
    }
    k.mod = add_mod(k.mod, mod);
    return k;
}

// An escape sequence at the front of b (b[0] is ESC, b[1] is '[' or 'O').
// status KEY with used >= 3: a whole sequence, named in *named; KEY with a
// smaller used: the bytes are no sequence (the key is given).
Decoded decode_sequence(const std::string& b, bool more, KeyDialect dialect, Named* named) {
    char c1 = b[1];
    // The Linux console's F1 to F5: ESC [ [ A..E
    if (c1 == '[' && b.size() >= 3 && b[2] == '[') {
        if (b.size() == 3) return more ? need_more() : key(KEY_ESC, 1);
        char f = b[3];
        if (f >= 'A' && f <= 'E') *named = {static_cast<Base>(F1 + (f - 'A'))};
        return {Decoded::KEY, 0, 4};
    }
    size_t i = 2;
    std::string params;
    while (i < b.size() && (std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == ';')) params += b[i++];
    if (i >= b.size()) {
        if (more) return need_more();
        // An Alt-[ or Alt-O typed alone.
        if (b.size() == 2) return c1 == 'O' ? key(kit_alt_key('O'), 2) : key(KEY_ESC, 1);
        return key(KEY_ESC, 1);
    }
    auto final = static_cast<unsigned char>(b[i]);
    if ((final < 0x40 || final > 0x7E) && final != '$') return key(KEY_ESC, 1);
    *named = sequence_key(c1, params, b[i], dialect);
    return {Decoded::KEY, 0, i + 1};
}

Decoded named_key(const Named& n, size_t used) {
    int k = code_of(n.base, n.mod);
    return k ? key(k, used) : skip(used);
}

Decoded decode_escape(const std::string& b, bool more, KeyDialect dialect) {
    if (b.size() == 1) return more ? need_more() : key(KEY_ESC, 1);
    char c1 = b[1];
    if (c1 == '[' || c1 == 'O') {
        Named n;
        Decoded d = decode_sequence(b, more, dialect, &n);
        return d.status == Decoded::KEY && d.used >= 3 ? named_key(n, d.used) : d;
    }
    // ESC before a sequence: the key with Alt (rxvt, a Meta that sends Esc).
    if (c1 == '\x1b') {
        if (b.size() == 2) return more ? need_more() : key(KEY_ESC, 1);
        if (b[2] != '[' && b[2] != 'O') return key(KEY_ESC, 1);
        Named n;
        Decoded d = decode_sequence(b.substr(1), more, dialect, &n);
        if (d.status == Decoded::NEED_MORE) return d;
        if (d.status != Decoded::KEY || d.used < 3) return key(KEY_ESC, 1);
        n.mod = add_mod(n.mod, ALT);
        return named_key(n, d.used + 1);
    }
    if (int alt = kit_alt_key(c1)) return key(alt, 2);
    return key(KEY_ESC, 1);
}

}  // namespace

KeyDialect key_dialect_of(const std::string& term) {
    return term.compare(0, 4, "rxvt") == 0 ? KeyDialect::rxvt : KeyDialect::standard;
}

Decoded decode_key(const std::string& b, bool more, int code_page, KeyDialect dialect) {
    auto c = static_cast<unsigned char>(b[0]);
    if (c == 27) return decode_escape(b, more, dialect);
    if (c == 127 || c == 8) return key(KEY_BACKSPACE, 1);
    if (c < 0x80) return key(c, 1);
    char32_t ch;
    int n = decode_utf8(b, 0, ch);
    if (n == 0) return more ? need_more() : skip(b.size());
    if (n < 0) return skip(1);
    int cp = unicode_to_cp(ch, code_page);
    return cp < 0 ? skip(static_cast<size_t>(n)) : key(cp, static_cast<size_t>(n));
}

}  // namespace kit
