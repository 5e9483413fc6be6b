// The terminal's byte sequences turned into key codes.
#include "kit/keydecode.h"

#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;

// decode_key looks at the front of the bytes received and reports a status, a key code and how
// many bytes belong to it. The second argument tells whether more bytes may still follow: while it
// is true an unfinished sequence asks for more, and when it is false the bytes at hand must be
// settled. The code page decides which byte a UTF-8 letter becomes, and whether it is a key at
// all.
TEST(KeyDecode, SequencesAndBytes) {
    struct Case { std::string bytes; int key; size_t used; };
    const Case cases[] = {
        {"\x1b[A", KEY_UP, 3},        {"\x1bOB", KEY_DOWN, 3},      {"\x1b[C", KEY_RIGHT, 3},
        {"\x1b[D", KEY_LEFT, 3},      {"\x1b[H", KEY_HOME, 3},      {"\x1b[F", KEY_END, 3},
        {"\x1b[1~", KEY_HOME, 4},     {"\x1b[4~", KEY_END, 4},      {"\x1b[2~", KEY_INS, 4},
        {"\x1b[3~", KEY_DEL, 4},      {"\x1b[5~", KEY_PGUP, 4},     {"\x1b[6~", KEY_PGDN, 4},
        {"\x1bOP", KEY_F1, 3},        {"\x1bOS", KEY_F4, 3},        {"\x1b[15~", KEY_F5, 5},
        {"\x1b[21~", KEY_F10, 5},     {"\x1b[[A", KEY_F1, 4},       {"\x1b[1;2P", KEY_SHIFT_F1, 6},
        {"\x1b[1;2S", KEY_SHIFT_F4, 6}, {"\x1b[1;5D", KEY_CTRL_LEFT, 6},
        {"\x1b[1;5C", KEY_CTRL_RIGHT, 6}, {"\x1b[1;5H", KEY_CTRL_HOME, 6},
        {"\x1b[1;5F", KEY_CTRL_END, 6}, {"\x1b[Z", KEY_SHIFT_TAB, 3},
        {"\x1bh", KEY_ALT_H, 2},      {"\x1bX", KEY_ALT_X, 2},      {"\x1bk", KEY_ALT_K, 2},
        {"\r", KEY_ENTER, 1},         {"\n", KEY_CTRL_ENTER, 1},    {"\t", KEY_TAB, 1},
        {"\x7f", KEY_BACKSPACE, 1},   {"\b", KEY_BACKSPACE, 1},     {"ab", 'a', 1},
        {"\x1b[Ax", KEY_UP, 3},       {"\xc3\xa5", 0x86, 2},        {"\xc3\x85", 0x8F, 2},
        {"\xc3\xa6", 0x91, 2},        {"\xc3\xb6", 0x94, 2},        {"\x1b" "1", KEY_ESC, 1},
    };
    for (const Case& c : cases) {
        Decoded d = decode_key(c.bytes, true, 437);
        EXPECT_EQ(d.status, Decoded::KEY) << c.bytes;
        EXPECT_EQ(d.key, c.key) << c.bytes;
        // Bytes after the key must be left for the next call: "ab" uses 1 and "\x1b[Ax" uses 3.
        // Esc followed by 1 is no Alt key, so it uses just the Esc, while Esc followed by h uses
        // both bytes as Alt-H.
        EXPECT_EQ(d.used, c.used) << c.bytes;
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
    EXPECT_EQ(decode_key("\xc3\xb8", true, 865).key, 155);   // o slash
    EXPECT_EQ(decode_key("\xc3\x98", true, 865).key, 157);   // O slash
    // Code 155 is another character in 437, so the letter is skipped rather than given a wrong
    // code.
    EXPECT_EQ(decode_key("\xc3\xb8", true, 437).status, Decoded::SKIP);
    EXPECT_EQ(decode_key("\xc2\xa2", true, 437).key, 155);   // cent sign in 437
}
