/*
 * Checks two text helpers of the selector: one puts a string into a screen field and reports
 * whether it fitted, the other decides whether a file name's extension agrees with a default
 * pattern, case included.
 */
#include "screenlib/selector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>


namespace {

TEST(SelectorTexts, SetWindowText) {
    char value[9];
    scr::screen_field f;
    f.width = 8;
    f.value = value;
    // With no NUL left in the buffer, the string comparison passes only if the call writes its own
    // terminator after the text.
    std::memset(value, 'x', sizeof value);
    EXPECT_EQ(scr::set_window_text(f, "*.*"), 0);
    EXPECT_STREQ(value, "*.*");   // no trailing blanks
    EXPECT_EQ(scr::set_window_text(f, "12345678"), 0);
    EXPECT_STREQ(value, "12345678");
    EXPECT_EQ(scr::set_window_text(f, "123456789"), -1);
    EXPECT_STREQ(value, "********");
    EXPECT_EQ(scr::set_window_text(f, ""), 0);
    EXPECT_STREQ(value, "");
}

TEST(SelectorTexts, ExtensionTest) {
    struct Case { const char* name; const char* def; bool match; } cases[] = {
        {"A.DBF", "*.DBF", true},  {"A.DBF", "", true},     {"A", "", true},
        {"A", "*.DBF", false},     {"A.DB", "*.DBF", false}, {"A.dbf", "*.DBF", false},
        {"*.DBF", "*.DBF", true},  {"*.*", "*.DBF", false},  {"A.DBFX", "*.DBF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scr::extension_matches(c.name, c.def), c.match) << c.name << " " << c.def;
}

}  // namespace
