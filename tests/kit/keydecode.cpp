// The terminal's byte sequences turned into key codes.
#include "kit/keydecode.h"

#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;

TEST(KeyDecode, SequencesAndBytes) {
    struct Case {
        std::string bytes;
        int key;
        size_t used;
    };
    const Case cases[] = {
        {"\x1b[A", KEY_UP, 3},
        {"\x1bOB", KEY_DOWN, 3},
        {"\x1b[C", KEY_RIGHT, 3},
        {"\x1b[D", KEY_LEFT, 3},
        {"\x1b[H", KEY_HOME, 3},
        {"\x1b[F", KEY_END, 3},
        {"\x1b[1~", KEY_HOME, 4},
        {"\x1b[4~", KEY_END, 4},
        {"\x1b[2~", KEY_INS, 4},
        {"\x1b[3~", KEY_DEL, 4},
        {"\x1b[5~", KEY_PGUP, 4},
        {"\x1b[6~", KEY_PGDN, 4},
        {"\x1bOP", KEY_F1, 3},
        {"\x1bOS", KEY_F4, 3},
        {"\x1b[15~", KEY_F5, 5},
        {"\x1b[21~", KEY_F10, 5},
        {"\x1b[[A", KEY_F1, 4},
        {"\x1b[1;2P", KEY_SHIFT_F1, 6},
        {"\x1b[1;2S", KEY_SHIFT_F4, 6},
        {"\x1b[1;5D", KEY_CTRL_LEFT, 6},
        {"\x1b[1;5C", KEY_CTRL_RIGHT, 6},
        {"\x1b[1;5H", KEY_CTRL_HOME, 6},
        {"\x1b[1;5F", KEY_CTRL_END, 6},
        {"\x1b[Z", KEY_SHIFT_TAB, 3},
        {"\x1bh", KEY_ALT_H, 2},
        {"\x1bX", KEY_ALT_X, 2},
        {"\x1bk", KEY_ALT_K, 2},
        {"\r", KEY_ENTER, 1},
        {"\n", KEY_CTRL_ENTER, 1},
        {"\t", KEY_TAB, 1},
        {"\x7f", KEY_BACKSPACE, 1},
        {"\b", KEY_BACKSPACE, 1},
        {"ab", 'a', 1},
        {"\x1b[Ax", KEY_UP, 3},
        {"\xc3\xa5", 0x86, 2},
        {"\xc3\x85", 0x8F, 2},
        {"\xc3\xa6", 0x91, 2},
        {"\xc3\xb6", 0x94, 2},
        {"\x1b"
         "1",
         KEY_ESC, 1},
    };
    for (const Case& c : cases) {
        Decoded d = decode_key(c.bytes, true, 437);
        EXPECT_EQ(d.status, Decoded::KEY) << c.bytes;
        EXPECT_EQ(d.key, c.key) << c.bytes;
        EXPECT_EQ(d.used, c.used) << c.bytes;
    }
}

// Each modified key the terminals send is its own key, or none where a PC
// keyboard gives that mix no code: never the plain key.
TEST(KeyDecode, ModifiedKeysAreTheirOwnKeys) {
    struct Case {
        const char* terminal;
        std::string bytes;
        int key;
    };  // key 0: no key
    const Case cases[] = {
        // xterm, and tmux, which sends xterm's forms: ESC [ 1 ; m X and ESC [ n ; m ~
        {"xterm", "\x1b[1;2P", -84},
        {"xterm", "\x1b[1;2S", -87},
        {"xterm", "\x1b[15;2~", -88},
        {"xterm", "\x1b[21;2~", -93},
        {"xterm", "\x1b[1;5P", -94},
        {"xterm", "\x1b[21;5~", -103},
        {"xterm", "\x1b[1;3P", -104},
        {"xterm", "\x1b[1;3S", -107},
        {"xterm", "\x1b[17;3~", -109},
        {"xterm", "\x1b[21;3~", -113},
        {"xterm", "\x1b[23~", -133},
        {"xterm", "\x1b[24;2~", -136},
        {"xterm", "\x1b[23;5~", -137},
        {"xterm", "\x1b[24;3~", -140},
        {"xterm", "\x1b[5;5~", -132},
        {"xterm", "\x1b[6;5~", -118},
        {"xterm", "\x1b[1;5H", -119},
        {"xterm", "\x1b[1;5F", -117},
        {"xterm", "\x1b[1;5D", -115},
        {"xterm", "\x1b[1;5C", -116},
        {"xterm", "\x1b[1;5A", -141},
        {"xterm", "\x1b[1;5B", -145},
        {"xterm", "\x1b[2;5~", -146},
        {"xterm", "\x1b[3;5~", -147},
        {"xterm", "\x1b[1;3A", -152},
        {"xterm", "\x1b[1;3B", -160},
        {"xterm", "\x1b[1;3C", -157},
        {"xterm", "\x1b[1;3D", -155},
        {"xterm", "\x1b[1;3H", -151},
        {"xterm", "\x1b[1;3F", -159},
        {"xterm", "\x1b[5;3~", -153},
        {"xterm", "\x1b[6;3~", -161},
        {"xterm", "\x1b[2;3~", -162},
        {"xterm", "\x1b[3;3~", -163},
        {"xterm", "\x1bO2P", -84},
        {"xterm", "\x1bO5A", -141},
        // mixes with no code of their own, and Shift on the grey keys
        {"xterm", "\x1b[1;2A", 0},
        {"xterm", "\x1b[1;2H", 0},
        {"xterm", "\x1b[6;2~", 0},
        {"xterm", "\x1b[3;2~", 0},
        {"xterm", "\x1b[1;6P", 0},
        {"xterm", "\x1b[1;7A", 0},
        {"xterm", "\x1b[21;6~", 0},
        {"xterm", "\x1b[1;9P", 0},
        {"xterm", "\x1b[1;4D", 0},
        {"xterm", "\x1b[1;5Z", 0},
        {"xterm", "\x1b[21;2;5~", 0},
        // the Linux console: F13 to F20 for Shift-F1 to F8
        {"linux", "\x1b[[A", -59},
        {"linux", "\x1b[[E", -63},
        {"linux", "\x1b[25~", -84},
        {"linux", "\x1b[29~", -87},
        {"linux", "\x1b[31~", -88},
        {"linux", "\x1b[34~", -91},
        {"linux", "\x1b[1~", -71},
        {"linux", "\x1b[4~", -79},
        // screen: its own Home and End, the rest passed on as the terminal sends them
        {"screen", "\x1b[1~", -71},
        {"screen", "\x1b[4~", -79},
        {"screen", "\x1bOP", -59},
        {"screen", "\x1b[21;2~", -93},
        // rxvt: n $ Shift, n ^ Ctrl, n @ Ctrl-Shift; Esc before a key for Alt
        {"rxvt", "\x1b[23~", -84},
        {"rxvt", "\x1b[24~", -85},
        {"rxvt", "\x1b[25~", -86},
        {"rxvt", "\x1b[34~", -93},
        {"rxvt", "\x1b[23$", -135},
        {"rxvt", "\x1b[24$", -136},
        {"rxvt", "\x1b[11^", -94},
        {"rxvt", "\x1b[21^", -103},
        {"rxvt", "\x1b[23^", -137},
        {"rxvt", "\x1b[5^", -132},
        {"rxvt", "\x1b[6^", -118},
        {"rxvt", "\x1b[7^", -119},
        {"rxvt", "\x1b[8^", -117},
        {"rxvt", "\x1b[7~", -71},
        {"rxvt", "\x1b[8~", -79},
        {"rxvt", "\x1bOa", -141},
        {"rxvt", "\x1bOb", -145},
        {"rxvt", "\x1bOc", -116},
        {"rxvt", "\x1bOd", -115},
        {"rxvt", "\x1b[a", 0},
        {"rxvt", "\x1b[d", 0},
        {"rxvt", "\x1b[7$", 0},
        {"rxvt", "\x1b[2$", 0},
        {"rxvt", "\x1b[23@", 0},
        {"rxvt", "\x1b[25^", 0},
        {"rxvt", "\x1b\x1b[11~", -104},
        {"rxvt", "\x1b\x1b[21~", -113},
        {"rxvt", "\x1b\x1b[A", -152},
        {"rxvt", "\x1b\x1b[6~", -161},
        {"rxvt", "\x1b\x1b[23~", 0},
        {"rxvt", "\x1b\x1bOa", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + " " + c.bytes.substr(1));
        Decoded d = decode_key(c.bytes + "x", true, 437, key_dialect_of(c.terminal));
        EXPECT_EQ(d.status, c.key ? Decoded::KEY : Decoded::SKIP);
        EXPECT_EQ(d.key, c.key);
        EXPECT_EQ(d.used, c.bytes.size());
    }
    EXPECT_EQ(key_dialect_of("rxvt-unicode-256color"), KeyDialect::rxvt);
    EXPECT_EQ(key_dialect_of("tmux-256color"), KeyDialect::standard);
}

// Esc typed before a sequence or a letter that makes no Alt key stays Esc.
TEST(KeyDecode, EscBeforeAnEscapeIsAltOnlyBeforeASequence) {
    EXPECT_EQ(decode_key("\x1b\x1b", true, 437).status, Decoded::NEED_MORE);
    EXPECT_EQ(decode_key("\x1b\x1b[1;", true, 437).status, Decoded::NEED_MORE);
    for (const char* b : {"\x1b\x1b", "\x1b\x1bh", "\x1b\x1b[", "\x1b\x1bO", "\x1b\x1b[1;"}) {
        SCOPED_TRACE(b + 1);
        Decoded d = decode_key(b, false, 437);
        EXPECT_EQ(d.key, KEY_ESC);
        EXPECT_EQ(d.used, 1u);
    }
}

TEST(KeyDecode, EscTiming) {
    // A lone Esc or a sequence cut short waits for more while the delay runs...
    for (const char* part : {"\x1b", "\x1b[", "\x1b[1;", "\x1b[[", "\xc3"}) {
        EXPECT_EQ(decode_key(part, true, 437).status, Decoded::NEED_MORE) << part;
    }
    // ...and when it has run out the Esc stands alone.
    Decoded esc = decode_key("\x1b", false, 437);
    EXPECT_EQ(esc.key, KEY_ESC);
    EXPECT_EQ(esc.used, 1u);
    Decoded cut = decode_key("\x1b[1;", false, 437);
    EXPECT_EQ(cut.key, KEY_ESC);
    // The bytes "[1;" after the Esc are not used up.
    EXPECT_EQ(cut.used, 1u);
    // Esc O also begins sequences such as "\x1bOB" for Down, so it can be taken as Alt-O only once
    // nothing more is coming.
    EXPECT_EQ(decode_key("\x1bO", false, 437).key, kit_alt_key('O'));
    // Half a UTF-8 letter holds no Esc to fall back on, so it is dropped.
    EXPECT_EQ(decode_key("\xc3", false, 437).status, Decoded::SKIP);
}

TEST(KeyDecode, UnknownAndForeignInputIsSkipped) {
    Decoded d = decode_key("\x1b[99~x", true, 437);
    EXPECT_EQ(d.status, Decoded::SKIP);
    // The whole unknown sequence goes, up to and including the ~, so that its digits are not taken
    // as typed text; the x remains.
    EXPECT_EQ(d.used, 5u);
    EXPECT_EQ(decode_key("\xe2\x82\xac", true, 437).status, Decoded::SKIP);  // euro sign
    EXPECT_EQ(decode_key("\xff", true, 437).status, Decoded::SKIP);
}

TEST(KeyDecode, NationalLettersFollowTheCodePage) {
    EXPECT_EQ(decode_key("\xc3\xb8", true, 865).key, 155);  // o slash
    EXPECT_EQ(decode_key("\xc3\x98", true, 865).key, 157);  // O slash
    EXPECT_EQ(decode_key("\xc3\xb8", true, 437).status, Decoded::SKIP);
    EXPECT_EQ(decode_key("\xc2\xa2", true, 437).key, 155);  // cent sign in 437
}
