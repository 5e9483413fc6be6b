/*
 * Checks how typed DOS paths and file names are accepted, completed or refused. normalize_path()
 * works in the caller's buffer and depends on the current drive and directory, so its tests first
 * map drives onto a temporary directory through start_in(). The other checks need no such setup:
 * they look at one name or pattern, or cut a path in place.
 */
#include "screenlib/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/drives.h"
#include "tests/support/testutil.h"

namespace {

struct Normalized {
    int code;
    std::string path;
    bool wild;
};

Normalized normalize(const std::string& typed) {
    // Zeroed, and filled to one byte less than its size, so it is always terminated. The extra 64
    // bytes let a test pass in a path that is over the limit.
    char buf[scr::PATH_BUFFER + 64] = {};
    std::strncpy(buf, typed.c_str(), sizeof buf - 1);
    // Starts as true so that a call which fails to clear the flag is noticed.
    bool wild = true;
    int code = scr::normalize_path(buf, wild);
    return {code, buf, wild};
}

class NormalizePath : public ::testing::Test {
protected:
    // Both drives lead to the same directory, and C is the current one. An empty name starts at
    // the root.
    void start_in(const std::string& sub) {
        testutil::make_dirs(tmp / "WORK");
        dos::init_drives("C=" + tmp.path() + ";D=" + tmp.path(), sub.empty() ? tmp.path() : tmp / sub);
    }
    testutil::TempDir tmp;
};

TEST_F(NormalizePath, InWorkDirectory) {
    start_in("WORK");
    ASSERT_EQ(dos::get_cwd(), "C:\\WORK");
    struct Case {
        const char* typed;
        int code;
        const char* result;  // the buffer afterwards
        bool wild;
    };
    const Case cases[] = {
        {"sub/x.dbf", 0, "C:\\WORK\\SUB\\X.DBF", false},
        {"sub/*.dbf", 0, "C:\\WORK\\SUB\\*.DBF", true},
        {"  sub\\x.dbf \t\r\n", 0, "C:\\WORK\\SUB\\X.DBF", false},
        {"..\\X", 0, "C:\\X", false},
        {".", 0, "C:\\WORK", false},
        {"..", 0, "C:", false},
        {".\\A\\.\\B\\..\\C", 0, "C:\\WORK\\A\\C", false},
        {"d:", 0, "D:\\", false},
        {"d:\\y\\*.?", 0, "D:\\Y\\*.?", true},
        {"\\", 0, "C:\\", false},
        {"\\top", 0, "C:\\TOP", false},
        {"sub\\", 0, "C:\\WORK\\SUB", false},
        {"d:x", -5, "d:x", true},
        {"1:\\x", -9, "1:\\x", true},
        {"*.dbf\\x", -5, "*.dbf\\x", true},
        {"*.dbf\\..", -5, "*.dbf\\..", true},
        {"a\\\\b", -5, "a\\\\b", true},
        {"\\\\a", -5, "\\\\a", true},
        {"a\\\\", -5, "a\\\\", true},
        {"abcdefghi", -7, "abcdefghi", true},
        {"a.b.c", -7, "a.b.c", true},
        {"...", -5, "...", true},
        {".x", -5, ".x", true},
        {"", -5, "", false},
        {"    ", -5, "    ", false},
        {"..\\..\\x", -5, "..\\..\\x", true},
    };
    for (const Case& c : cases) {
        Normalized n = normalize(c.typed);
        EXPECT_EQ(n.code, c.code) << c.typed;
        EXPECT_EQ(n.path, c.result) << c.typed;
        // A refusal always reports no wildcard, so the table's last column counts only where the
        // code is 0.
        EXPECT_EQ(n.wild, c.code == 0 && c.wild) << c.typed;
    }
}

TEST_F(NormalizePath, AtTheRoot) {
    start_in("");
    // At the root the current directory is C:, with nothing left to cut, so going up one more is
    // refused.
    EXPECT_EQ(normalize(".").path, "C:");
    EXPECT_EQ(normalize("..").code, -5);
    EXPECT_EQ(normalize("x").path, "C:\\X");
}

TEST_F(NormalizePath, LengthLimit) {
    start_in("WORK");
    // Six names of eight characters after C:\WORK make 61 characters; a
    // seventh makes 70.
    std::string six;
    for (int i = 0; i < 6; ++i) six += "ABCDEFGH\\";
    // Drops the last backslash, since the additions below bring their own and a doubled one would
    // be refused for another reason.
    six.pop_back();
    Normalized n = normalize(six);
    EXPECT_EQ(n.code, 0);
    EXPECT_EQ(n.path.size(), 61u);
    EXPECT_EQ(normalize(six + "\\ABCDEFGH").code, -5);
    EXPECT_EQ(normalize(six + "\\ABC").code, 0);     // 65
    EXPECT_EQ(normalize(six + "\\ABCDE").code, -5);  // 67
    // A typed path of more than 66 characters is refused whole.
    EXPECT_EQ(normalize(std::string(67, 'A')).code, -5);
}

TEST(CheckFilePattern, Codes) {
    struct Case {
        const char* name;
        int code;
        bool wild;
    };
    // -6 means empty, -7 a bad name part and -8 a bad extension. Blanks around the pattern are
    // ignored, but one inside is not, and blanks alone count as a bad name. A point must have
    // something on both sides: .abc gives -7, abc. gives -8.
    const Case cases[] = {
        {"x.dbf", 0, false},
        {"  abcdefgh.slv  ", 0, false},
        {"*.*", 0, true},
        {"A?C", 0, true},
        {"", -6, false},
        {"   ", -7, false},
        {"abc.", -8, false},
        {"abc.defg", -8, false},
        {"ABCDEFGH.SLVX", -8, false},
        {".abc", -7, false},
        {"abcdefghi", -7, false},
        {"a b", -7, false},
        {"a+b.c", -7, false},
        {"ab.c;", -8, false},
        {"a\x80.b", -7, false},
    };
    for (const Case& c : cases) {
        bool wild = true;
        EXPECT_EQ(scr::check_file_pattern(c.name, wild), c.code) << c.name;
        EXPECT_EQ(wild, c.code == 0 && c.wild) << c.name;
    }
}

// Here 1 means valid and 0 invalid, the reverse of the code-returning checks. The second argument
// is the greatest length, and wildcards pass.
TEST(CheckDosName, CharactersAndLength) {
    EXPECT_EQ(scr::check_dos_name("ABC", 3), 1);
    EXPECT_EQ(scr::check_dos_name("ABCD", 3), 0);
    EXPECT_EQ(scr::check_dos_name("", 3), 0);
    EXPECT_EQ(scr::check_dos_name(nullptr, 3), 0);
    EXPECT_EQ(scr::check_dos_name("A*?", 3), 1);
    EXPECT_EQ(scr::check_dos_name("~!#", 3), 1);
    // Each character is tried alone, well within the length, so only the character itself can
    // cause the refusal. Its number is printed because some are not visible.
    for (char bad : std::string(".\"/\\[]:|<>+=;, \x1f"))
        EXPECT_EQ(scr::check_dos_name(std::string(1, bad).c_str(), 3), 0) << int(bad);
}

TEST(CutLastPathPart, CutsOrLeaves) {
    char a[] = "C:\\WORK\\SUB";
    EXPECT_EQ(scr::cut_last_path_part(a), 0);
    EXPECT_STREQ(a, "C:\\WORK");
    // A backslash at the end does not count as a part: WORK goes with it.
    char b[] = "C:\\WORK\\";
    EXPECT_EQ(scr::cut_last_path_part(b), 0);
    EXPECT_STREQ(b, "C:");
    // With only the root left there is nothing to cut, and the text stays untouched.
    char c[] = "C:\\";
    EXPECT_EQ(scr::cut_last_path_part(c), -1);
    EXPECT_STREQ(c, "C:\\");
}

}  // namespace
