// The key script parser and the snapshot format of the headless backend.
#include "kit/headless.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kit/backend.h"
#include "kit/kit.h"
#include "tests/support/testutil.h"

using namespace kit;

TEST(Headless, ScriptTokens) {
    const std::string script =
        "; a comment line\n"
        "Esc Enter Tab ShiftTab Backspace Up Down Left Right\n"
        "PgUp PgDn Home End Ins Del CtrlLeft CtrlRight CtrlHome CtrlEnd CtrlEnter\n"
        "  ; indented comment\n"
        "F1 F10 ShiftF1 ShiftF4 AltH altx CtrlC \"P L\xc3\xa5\" #-68 #65\n";
    std::vector<int> keys;
    std::string error;
    ASSERT_TRUE(parse_key_script(script, 437, keys, error)) << error;
    // Enter is 13 and CtrlEnter 10. Alt names take either case: altx gives -45. Quoted text gives
    // one key per character, so the two UTF-8 bytes of the a ring become the single code 0x86 of
    // code page 437. #-68 is the same key as F10.
    const std::vector<int> expected = {
        27,   13,   9,  -15, 8,   -72, -80, -75, -77, -73,           -81, -71, -79, -82,  -83, -115, -116,
        -119, -117, 10, -59, -68, -84, -87, -35, -45, KIT_KEY_BREAK, 'P', ' ', 'L', 0x86, -68, 65,
    };
    EXPECT_EQ(keys, expected);
}

TEST(Headless, ScriptErrorsNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Lines count from 1, and a failure on a later line names that line even though the Esc before
    // it was good. Alt takes exactly one letter, so both AltHH and Alt1 are unknown.
    const Case cases[] = {
        {"Esc\nFoo", "line 2: unknown key Foo"},
        {"\"open", "line 1: text without its closing quote"},
        {"#x1", "line 1: bad key code #x1"},
        {"AltHH", "line 1: unknown key AltHH"},
        {"Alt1", "line 1: unknown key Alt1"},
        {"\"\xe2\x82\xac\"", "line 1: a character the code page does not have"},
    };
    for (const Case& c : cases) {
        std::vector<int> keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, 437, keys, error)) << c.script;
        EXPECT_EQ(error, c.message);
    }
}

TEST(Headless, SnapshotFormat) {
    Screen s;
    // The cells lie in the first and last corners, so a row or column that is off by one shows up.
    // The cursor position only has to reach the header.
    s.put(0, 0, 0xC9, 0x1F);
    s.put(0, 1, 'A', 0x4E);
    s.put(24, 79, 0x9B, 0x07);
    s.move_cursor(3, 12);
    std::string snap = format_snapshot(s, 7, 865);
    std::vector<std::string> lines;
    size_t pos = 0;
    // Takes only text that ends in a line feed; a last line without one would be missing from the
    // count below.
    for (size_t nl; (nl = snap.find('\n', pos)) != std::string::npos; pos = nl + 1)
        lines.push_back(snap.substr(pos, nl - pos));
    // One header, 25 rows of text and 25 rows of attributes: screen row r is lines[1 + r] as text
    // and lines[26 + r] as attributes.
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], "== screen 7 cursor 3,12 ==");
    EXPECT_EQ(lines[1],
              "\xE2\x95\x94"
              "A" +
                  std::string(78, ' '));
    EXPECT_EQ(lines[25], std::string(79, ' ') + "\xC3\xB8");  // o slash in 865
    // The third cell was never written and shows the attribute 07 of a fresh screen.
    EXPECT_EQ(lines[26].substr(0, 9), "1F 4E 07 ");
    // Two hex digits per cell with a blank between cells and none at the end: 80 * 3 - 1 = 239.
    EXPECT_EQ(lines[26].size(), 80u * 3 - 1);
    EXPECT_EQ(lines[50].substr(lines[50].size() - 2), "07");
}

TEST(Headless, LogFileGetsScreensAndTones) {
    testutil::TempDir tmp;
    std::string log = tmp / "screens.log";
    auto be = make_headless_backend({'a'}, log, nullptr, 3, 437);
    Screen s;
    EXPECT_TRUE(be->key_waiting());
    // Sounded before the key is read, so it must stand ahead of screen 1 in the log: a screen is
    // logged when a key is read.
    be->tone(250, 10);
    EXPECT_EQ(be->read_key(s), 'a');
    EXPECT_FALSE(be->key_waiting());
    be->end();
    std::string text = testutil::read_file(log);
    // Searching backwards from position 0 can only match at the very start, so nothing may come
    // before the tone.
    EXPECT_EQ(text.rfind("== tone ==\n== screen 1 cursor 0,0 ==\n", 0), 0u);
}

TEST(Headless, CodePageChangedLaterReachesTheLog) {
    kit_test_start("Esc Esc");
    // Written once and never again. The cell keeps byte 0x9B, and the code page in force at each
    // key read decides which letter the log shows.
    kit_window_write_at(kit_whole_screen(), 0, 0, "\x9B");
    kit_read_key();
    kit_set_code_page(865);
    kit_read_key();
    std::string log = kit_test_log();
    size_t second = log.find("== screen 2 ");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(log.find("\n\xC2\xA2 "), std::string::npos);          // cent sign in 437
    // The search starts at the second screen, as the change must not show in the first. The line
    // feed in the pattern ties the letter to column 0.
    EXPECT_NE(log.find("\n\xC3\xB8 ", second), std::string::npos);  // o slash in 865
}

// A key script is a regular file of at most 1 MiB: a device, a FIFO or a
// directory in its place is refused at once (never waited on or read
// without end).
TEST(Headless, KeyScriptFileMustBeASmallRegularFile) {
    testutil::TempDir tmp;
    testutil::write_file(tmp / "keys", "Esc\n");
    // One byte over the limit, and below it a file exactly at the limit, which must still be
    // accepted.
    testutil::write_file(tmp / "big", std::string(KIT_MAX_KEY_SCRIPT + 1, ' '));
    testutil::write_file(tmp / "edge", std::string(KIT_MAX_KEY_SCRIPT, ' '));
    // Nothing ever opens the other end, so an ordinary blocking open for reading would hang the
    // test here.
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {tmp / "keys", true, ""},
        {tmp / "edge", true, ""},
        {tmp / "big", false, "larger than 1 MiB"},
        {"/dev/zero", false, "not a regular file"},
        {tmp / "fifo", false, "not a regular file"},
        {tmp.path(), false, "not a regular file"},
        {tmp / "missing", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason from an earlier refusal can't pass for this one; an
        // accepted file must leave why empty.
        std::string script, why;
        EXPECT_EQ(read_key_script_file(c.path, script, why), c.ok) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    std::string script, why;
    ASSERT_TRUE(read_key_script_file(tmp / "keys", script, why));
    EXPECT_EQ(script, "Esc\n");
}

TEST(Headless, ConsoleKeyReadIsAnyKeyRead) {
    // Suspended or not, the headless console read takes the next scripted
    // key and logs the screen as it stands.
    kit::kit_test_start("\"q\" Esc");
    kit::kit_suspend();
    EXPECT_EQ(kit::kit_console_read_key(), 'q');
    kit::kit_resume();
    EXPECT_EQ(kit::kit_console_read_key(), kit::KEY_ESC);
    const std::string log = kit::kit_test_log();
    // The log must open with screen 1: neither the start nor the suspend logs a screen, only the
    // reads do.
    EXPECT_EQ(log.find("== screen 1 "), 0u);
    EXPECT_NE(log.find("== screen 2 "), std::string::npos);
}
