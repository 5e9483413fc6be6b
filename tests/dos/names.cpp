/*
 * Checks by table which names are valid 8.3 names and which names a DOS wildcard pattern matches;
 * both are plain string rules, so no drive or file is set up.
 */
#include "dos/names.h"

#include <gtest/gtest.h>

namespace {

// The base has one to eight characters and a dot must be followed by one to three, so NAME. fails
// while README passes. Either case is accepted.
TEST(Names, ValidEightThree) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"KEYS.HLP", true},  {"keys.hlp", true}, {"OL-SETUP.CFG", true}, {"I_SCR999.DSC", true},
        {"README", true},    {"A.B", true},      {"10501AB1.DBF", true}, {"", false},
        {".", false},        {"..", false},      {".hidden", false},     {"ABCDEFGHI.TXT", false},
        {"ABC.DEFG", false}, {"A.B.C", false},   {"A B.TXT", false},     {"NAME.", false},
        {"a+b.c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::is_valid_83(c.name), c.valid) << c.name;
}

TEST(Names, WildcardRule) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "ANYTHING.TXT", true},
        {"*.*", "NOEXT", true},
        {"*", "NOEXT", true},
        {"*", "FILE.TXT", false},
        {"*.DBF", "10501AB1.DBF", true},
        {"*.dbf", "10501ab1.DBF", true},
        {"*.DBF", "10501AB1.DBX", false},
        {"105?????.DBF", "105.DBF", true},
        {"105?????.DBF", "10501AB1.DBF", true},
        {"105?????.DBF", "10601AB1.DBF", false},
        {"1*XYZ.DBF", "1ABC.DBF", true},
        {"A?.T*", "AB.TXT", true},
        {"A?.T*", "ABC.TXT", false},
        {"*.?", "X.A", true},
        {"*.?", "X", true},
        {"*.?", "X.AB", false},
        {"P??", "P05", true},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::wild_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
