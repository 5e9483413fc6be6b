/*
 * Runs scr::extension_matches over a table of file names and patterns and names the pair that
 * fails.
 */
#include "screenlib/worklist.h"

#include <gtest/gtest.h>

namespace {

// Case and the whole extension count: A.dbf, A.DB and A.DBFX do not match *.DBF.
TEST(SelectorTexts, ExtensionTest) {
    struct Case {
        const char* name;
        const char* def;
        bool match;
    } cases[] = {
        {"A.DBF", "*.DBF", true}, {"A.DBF", "", true},      {"A", "", true},
        {"A", "*.DBF", false},    {"A.DB", "*.DBF", false}, {"A.dbf", "*.DBF", false},
        {"*.DBF", "*.DBF", true}, {"*.*", "*.DBF", false},  {"A.DBFX", "*.DBF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scr::extension_matches(c.name, c.def), c.match) << c.name << " " << c.def;
}

}  // namespace
