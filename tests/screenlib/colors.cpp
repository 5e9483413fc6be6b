/*
 * Writes small colour setup files to a temporary directory that stands for drive C, loads them
 * with scr::load_colors and reads back the attribute bytes. The ten codes are compared as one map,
 * built from the defaults plus the changes a case expects, so a byte changed by mistake fails as
 * well. The fixture resets the kit, the library and the drives before a test, and the monochrome
 * test starts them again in video mode 7.
 */
#include "screenlib/colors.h"
#include "screenlib/state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dos/drives.h"
#include "kit/kit.h"
#include "tests/support/testutil.h"

namespace {

// Attribute bytes of the codes 42 to 51 as they are after a load.
using Bytes = std::map<int, int>;
// The high half of a byte is the background and the low half the foreground: "yellow ON red" is
// 0x4E, with 4 for red and E for yellow.
const Bytes DEFAULTS = {{42, 0x01}, {43, 0x03}, {44, 0x04}, {45, 0x0E}, {46, 0x02},
                        {47, 0x20}, {48, 0x0A}, {49, 0x2A}, {50, 0x30}, {51, 0x0B}};

Bytes current_bytes() {
    Bytes b;
    for (int code = 42; code <= 51; ++code) b[code] = kit::kit_attribute_byte(code);
    return b;
}

// Takes the base map by value, so DEFAULTS itself stays as it is.
Bytes with(Bytes b, const Bytes& changes) {
    for (auto [code, byte] : changes) b[code] = byte;
    return b;
}

class Colors : public ::testing::Test {
protected:
    void SetUp() override { start(false); }
    void start(bool mono) {
        kit::kit_test_start("");
        // The mode is set before the reset, so the library starts up in monochrome.
        if (mono) kit::kit_set_video_mode(7);
        scr::reset_library();
        dos::init_drives("C=" + tmp.path(), tmp.path());
    }
    // Loads the lines as C:\QPT\OL-SETUP.CFG (CR LF line ends).
    int load(const std::string& lines) {
        testutil::write_file(tmp / "QPT/OL-SETUP.CFG", testutil::crlf(lines));
        return scr::load_colors("ol-setup.cfg", "c:\\QPT");
    }
    testutil::TempDir tmp;
};

TEST_F(Colors, CurrentKeys) {
    struct Case {
        std::string lines;
        Bytes changes;
        int sound;
    };
    // An unknown colour name leaves its half of the byte alone. "Purple on White" keeps the
    // default foreground E and gives 0xFE; "Yellow on Purple" after "Red on Blue" keeps background
    // 1 and gives 0x1E. A line without both colours and the word "on" changes nothing.
    const Case cases[] = {
        {"", {}, 1},
        {"; only a comment\n;LMSG = Red on Blue\n", {}, 1},
        {"LMSG = yellow ON red\n", {{45, 0x4E}}, 1},
        {"LMSG = Red on Blue\nLMSG = Yellow on Purple\n", {{45, 0x1E}}, 1},
        {"lmsg = Purple on White\n", {{45, 0xFE}}, 1},
        {"LTXT = Red\n", {}, 1},
        {"LTXT = Red over Blue\n", {}, 1},
        {"LTXT Red on Blue\n", {}, 1},
        {"LCMD  =  White  on  Light-Blue  trailing words\n", {{44, 0x9F}}, 1},
        {"LBDR\t=\tGray\ton\tBrown\n", {{42, 0x67}}, 1},
        {"SOUND = on\n", {}, 1},
        {"SOUND = yes\n", {}, 0},
        {"SOUND = OFF\nSOUND = ON\n", {}, 1},
        {"NOSUCH = Red on Blue\n", {}, 1},
        // A line is read 79 characters at a time; the rest counts as a line.
        {";" + std::string(78, '-') + "LMSG = White on Blue\n", {{45, 0x1F}}, 1},
    };
    for (const Case& c : cases) {
        scr::reset_library();
        EXPECT_EQ(load(c.lines), 0) << c.lines;
        EXPECT_EQ(current_bytes(), with(DEFAULTS, c.changes)) << c.lines;
        EXPECT_EQ(scr::sound_enabled(), c.sound) << c.lines;
    }
}

TEST_F(Colors, OldKeysDeriveEveryCode) {
    struct Case {
        const char* lines;
        Bytes bytes;
        int sound;
    };
    // One old key is enough to have the codes worked out anew, which is why 49 goes from 0x2A to
    // 0x28 even for SOUNDFLG. Code 50 is 43 with its halves swapped, and 48 and 49 flip the bright
    // bit of the foregrounds of 46 and 47: Light-Green gives A in code 46 and 2 in code 48. Unlike
    // SOUND, SOUNDFLG leaves the sound on for an unknown word.
    const Case cases[] = {
        // F 3, H B, E E, O 1, C 4, P 2 from the defaults; I 0 and J 2 from code 47.
        {"BGCOLOR = Blue\n",
         {{43, 0x13},
          {50, 0x31},
          {51, 0x1B},
          {42, 0x11},
          {44, 0x14},
          {45, 0x1E},
          {46, 0x12},
          {47, 0x20},
          {48, 0x1A},
          {49, 0x28}},
         1},
        {"IPCOLOR = Light-Green\n", with(DEFAULTS, {{46, 0x0A}, {48, 0x02}, {49, 0x28}}), 1},
        {"SOUNDFLG = off\n", with(DEFAULTS, {{49, 0x28}}), 0},
        {"SOUNDFLG = whatever\n", with(DEFAULTS, {{49, 0x28}}), 1},
        // Unknown names: grey foreground, black background.
        {"FGCOLOR = Purple\nIBCOLOR = Purple\n", with(DEFAULTS, {{43, 0x07}, {50, 0x70}, {47, 0x00}, {49, 0x08}}), 1},
        // Old keys are applied after the file and override current ones.
        {"LMSG = White on Red\nERCOLOR = Green\n", with(DEFAULTS, {{45, 0x02}, {49, 0x28}}), 1},
    };
    for (const Case& c : cases) {
        scr::reset_library();
        EXPECT_EQ(load(c.lines), 0) << c.lines;
        EXPECT_EQ(current_bytes(), c.bytes) << c.lines;
        EXPECT_EQ(scr::sound_enabled(), c.sound) << c.lines;
    }
}

TEST_F(Colors, MonochromeScreen) {
    start(true);
    ASSERT_EQ(kit::kit_get_video_mode(), 7);
    const Bytes mono = {{42, 0x07}, {43, 0x07}, {44, 0x07}, {45, 0x0F}, {46, 0x07},
                        {47, 0x70}, {48, 0x0F}, {49, 0x78}, {50, 0x70}, {51, 0x0F}};
    EXPECT_EQ(scr::load_colors("NOFILE.CFG", "C:\\QPT"), 7);
    EXPECT_EQ(current_bytes(), mono);
    EXPECT_EQ(load("; comments only\n"), 0);
    EXPECT_EQ(current_bytes(), mono);
    // Blue as background comes out as 7 here, so normal text turns from 0x07 to 0x70 and bright
    // text from 0x0F to 0x78. Codes 47, 49 and 50 keep their bytes.
    EXPECT_EQ(load("BGCOLOR = Blue\n"), 0);
    EXPECT_EQ(current_bytes(),
              with(mono, {{43, 0x70}, {51, 0x78}, {42, 0x70}, {44, 0x70}, {45, 0x78}, {46, 0x70}, {48, 0x78}}));
}

TEST_F(Colors, MissingFileKeepsDefaults) {
    // A value no default has, to show that the defaults are put in even when the file cannot be
    // opened.
    kit::kit_set_attribute_byte(45, 0x77);
    EXPECT_EQ(scr::load_colors(nullptr, "C:\\NODIR"), 7);
    EXPECT_EQ(current_bytes(), DEFAULTS);
    EXPECT_EQ(scr::sound_enabled(), 1);
}

TEST_F(Colors, DefaultNameAndPathLimit) {
    testutil::write_file(tmp / "QPT/OL-SETUP.CFG", "LMSG = Red on Blue\r\n");
    EXPECT_EQ(scr::load_colors("", "C:\\QPT\\"), 0);
    EXPECT_EQ(kit::kit_attribute_byte(45), 0x14);

    // A directory of 86 characters and its backslash, then the 12 of the
    // name: 99 in all. One more character is a path that cannot be opened.
    std::string dir = "C:";
    std::string host = tmp.path();
    for (int i = 0; i < 9; ++i) {
        dir += "\\DDDDDDDD";
        host += "/DDDDDDDD";
    }
    for (const char* last : {"XX", "XXX"}) {
        std::string d = dir + "\\" + last;
        testutil::write_file(host + "/" + last + "/OL-SETUP.CFG", "LMSG = Red on Green\r\n");
        // The file exists in both directories, so the 7 for "XXX" comes from the path's length
        // alone.
        int expected = std::string(last) == "XX" ? 0 : 7;
        EXPECT_EQ(scr::load_colors("OL-SETUP.CFG", (d + "\\").c_str()), expected) << d.size();
        EXPECT_EQ(scr::load_colors("OL-SETUP.CFG", d.c_str()), expected) << d.size();
    }
}

TEST_F(Colors, ShippedFileHoldsTheDefaults) {
    dos::init_drives("", tmp.path());  // drive C: the shipped tree
    kit::kit_set_attribute_byte(43, 0x77);
    // A load that fails ends with the defaults too, so it is the 0 that proves the file was read.
    EXPECT_EQ(scr::load_colors("ol-setup.cfg", "c:\\QPT"), 0);
    EXPECT_EQ(current_bytes(), DEFAULTS);
    EXPECT_EQ(scr::sound_enabled(), 1);
}

TEST(ColorMapping, NamesAndVideoModes) {
    EXPECT_EQ(scr::color_name_value("light-cyan", false), 11);
    EXPECT_EQ(scr::color_name_value("Blue", true), 16);
    EXPECT_EQ(scr::color_name_value("Purple", false), 7);
    EXPECT_EQ(scr::color_name_value("Purple", true), 0);
    kit::kit_test_start("");
    // The red and blue bits change places: 12 is binary 1100 and becomes 1001, which is 9, while 7
    // has both set and stays.
    EXPECT_EQ(scr::map_color_for_mode(1), 4);
    EXPECT_EQ(scr::map_color_for_mode(12), 9);
    EXPECT_EQ(scr::map_color_for_mode(7), 7);
}

}  // namespace
