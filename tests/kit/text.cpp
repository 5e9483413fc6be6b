// The kit's text routines.
#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;

TEST(Text, UpperCaseWithTheNationalTable) {
    kit_test_start();
    char s[] = "psq \x86\x91\x84\x94\x81\x9b z";
    kit_upper_case(s);
    EXPECT_STREQ(s, "PSQ \x8F\x92\x8E\x99\x9A\x9b Z");  // 155 is the cent sign in 437
    // Code page 865 has a letter at 9B whose capital is 9D, so the byte left alone above now
    // changes.
    kit_set_code_page(865);
    char n[] = "\x9b";
    kit_upper_case(n);
    EXPECT_STREQ(n, "\x9d");
}

TEST(Text, BlanksAndLineEnds) {
    kit_test_start();
    EXPECT_STREQ(kit_blank_string(3), "   ");
    EXPECT_STREQ(kit_blank_string(0), "");
    // Zero gives an empty string; only counts outside 0 to KIT_MAX_BLANKS give a null pointer.
    EXPECT_EQ(kit_blank_string(-1), nullptr);
    EXPECT_EQ(kit_blank_string(KIT_MAX_BLANKS + 1), nullptr);
    EXPECT_STREQ(kit_skip_blanks(" \t x y"), "x y");
    char line[] = "Alt-H,Help \t\r\n";
    EXPECT_STREQ(kit_cut_line_end(line), "Alt-H,Help");
}

TEST(Text, AltKeysOfLetters) {
    // A letter's key is its keyboard scan code negated, so h (scan code 35) gives -35; the digit
    // gives 0.
    const std::pair<char, int> cases[] = {{'h', -35}, {'K', -37}, {'x', -45}, {'E', -18},
                                          {'b', -48}, {'q', -16}, {'m', -50}, {'1', 0}};
    for (auto [letter, key] : cases) EXPECT_EQ(kit_alt_key(letter), key) << letter;
}
