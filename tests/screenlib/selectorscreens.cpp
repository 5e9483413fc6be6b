/*
 * Checks that set_window_text ends the text itself, without padding, and refuses text wider than
 * the field.
 */
#include "screenlib/selectorscreens.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SelectorTexts, SetWindowText) {
    char value[9];
    scr::screen_field f;
    f.width = 8;
    f.value = value;
    std::memset(value, 'x', sizeof value);
    EXPECT_EQ(scr::set_window_text(f, "*.*"), 0);
    EXPECT_STREQ(value, "*.*");  // no trailing blanks
    EXPECT_EQ(scr::set_window_text(f, "12345678"), 0);
    EXPECT_STREQ(value, "12345678");
    // Nine characters against a width of 8: eight asterisks replace the old text.
    EXPECT_EQ(scr::set_window_text(f, "123456789"), -1);
    EXPECT_STREQ(value, "********");
    EXPECT_EQ(scr::set_window_text(f, ""), 0);
    EXPECT_STREQ(value, "");
}

}  // namespace
