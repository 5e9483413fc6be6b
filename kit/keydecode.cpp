/*
 * Works out the first key in a buffer of terminal bytes and how many bytes it takes. decode_key
 * chooses by the first byte, decode_escape finds where a sequence ends, and csi_key maps a
 * complete one to a key. Nothing is remembered between calls: NEED_MORE takes no bytes, so the
 * caller must pass the same ones again with more behind them.
 */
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

// ESC [ <params> <final>: the key of a complete control sequence, or 0.
int csi_key(const std::string& params, char final) {
    // Missing parameters read as 0, and without a semicolon the modifier stays 1, plain. ESC [ 1 ;
    // 5 C gives modifier 5 and so KEY_CTRL_RIGHT.
    int first = std::atoi(params.c_str());
    int mod = 1;
    if (auto semi = params.find(';'); semi != std::string::npos)
        mod = std::atoi(params.c_str() + semi + 1);
    bool ctrl = mod == 5, shift = mod == 2;
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return ctrl ? KEY_CTRL_RIGHT : KEY_RIGHT;
    case 'D': return ctrl ? KEY_CTRL_LEFT : KEY_LEFT;
    case 'H': return ctrl ? KEY_CTRL_HOME : KEY_HOME;
    case 'F': return ctrl ? KEY_CTRL_END : KEY_END;
    case 'Z': return KEY_SHIFT_TAB;
    case 'P': return shift ? KEY_SHIFT_F1 : KEY_F1;
    case 'Q': return shift ? KEY_SHIFT_F2 : KEY_F2;
    case 'R': return shift ? KEY_SHIFT_F3 : KEY_F3;
    case 'S': return shift ? KEY_SHIFT_F4 : KEY_F4;
    case '~': break;
    default: return 0;
    }
    switch (first) {
    case 1: case 7: return ctrl ? KEY_CTRL_HOME : KEY_HOME;
    case 2: return KEY_INS;
    case 3: return KEY_DEL;
    case 4: case 8: return ctrl ? KEY_CTRL_END : KEY_END;
    case 5: return KEY_PGUP;
    case 6: return KEY_PGDN;
    case 11: return shift ? KEY_SHIFT_F1 : KEY_F1;
    case 12: return shift ? KEY_SHIFT_F2 : KEY_F2;
    case 13: return shift ? KEY_SHIFT_F3 : KEY_F3;
    case 14: return shift ? KEY_SHIFT_F4 : KEY_F4;
    case 15: return KEY_F5;
    case 17: return KEY_F6;
    case 18: return KEY_F7;
    case 19: return KEY_F8;
    case 20: return KEY_F9;
    case 21: return KEY_F10;
    case 25: return KEY_SHIFT_F1;   // the Linux console's Shift-F1 to F4
    case 26: return KEY_SHIFT_F2;
    case 28: return KEY_SHIFT_F3;
    case 29: return KEY_SHIFT_F4;
    default: return 0;
    }
}

Decoded decode_escape(const std::string& b, bool more) {
    if (b.size() == 1) return more ? need_more() : key(KEY_ESC, 1);
    char c1 = b[1];
    if (c1 == '[' || c1 == 'O') {
        // The Linux console's F1 to F5: ESC [ [ A..E
        if (c1 == '[' && b.size() >= 3 && b[2] == '[') {
            if (b.size() == 3) return more ? need_more() : key(KEY_ESC, 1);
            char f = b[3];
            // Function key codes fall as the number rises: C gives -59 - 2 = -61, KEY_F3.
            if (f >= 'A' && f <= 'E') return key(KEY_F1 - (f - 'A'), 4);
            return skip(4);
        }
        size_t i = 2;
        std::string params;
        while (i < b.size() && (std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == ';'))
            params += b[i++];
        if (i >= b.size()) {
            if (more) return need_more();
            // An Alt-[ or Alt-O typed alone.
            if (b.size() == 2) return c1 == 'O' ? key(kit_alt_key('O'), 2) : key(KEY_ESC, 1);
            // The delay has run out on an unfinished sequence: only the Esc is taken, and the rest
            // is decoded as ordinary keys by later calls.
            return key(KEY_ESC, 1);
        }
        char final = b[i];
        if (static_cast<unsigned char>(final) < 0x40 || static_cast<unsigned char>(final) > 0x7E)
            return key(KEY_ESC, 1);
        int k = csi_key(params, final);
        // An unknown but complete sequence is dropped whole, or its tail would turn up as typed
        // characters.
        return k ? key(k, i + 1) : skip(i + 1);
    }
    if (int alt = kit_alt_key(c1)) return key(alt, 2);
    return key(KEY_ESC, 1);
}

}  // namespace

Decoded decode_key(const std::string& b, bool more, int code_page) {
    auto c = static_cast<unsigned char>(b[0]);
    if (c == 27) return decode_escape(b, more);
    if (c == 127 || c == 8) return key(KEY_BACKSPACE, 1);
    if (c < 0x80) return key(c, 1);
    char32_t ch;
    int n = decode_utf8(b, 0, ch);
    // A character cut short waits for its other bytes; once none can come, the whole buffer is
    // dropped.
    if (n == 0) return more ? need_more() : skip(b.size());
    // Dropping a single byte lets decoding pick up again at the next valid character.
    if (n < 0) return skip(1);
    int cp = unicode_to_cp(ch, code_page);
    return cp < 0 ? skip(static_cast<size_t>(n)) : key(cp, static_cast<size_t>(n));
}

}  // namespace kit
