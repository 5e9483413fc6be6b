// savlint '#' run as the menu program starts it, on the headless backend in a
// temporary project: the pick, the check, the viewer and every end.
#include <gtest/gtest.h>

#include <string>

#include "tests/savlint/swap.h"
#include "tests/screenlib/snapshot.h"
#include "tests/support/testutil.h"

namespace {

using testutil::read_file;
using testutil::write_file;

const std::string kSavlint = std::string(QPT_BIN_DIR) + "/savlint";

bool shows(const snapshot::Screen& s, const std::string& text) {
    for (const auto& row : s.text)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

class MenuRoad : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    std::string project() { return tmp / "proj"; }

    void SetUp() override { testutil::make_dirs(project()); }

    // The program with the key script; the screens it showed.
    testutil::RunResult run(const std::string& keys, std::map<std::string, std::string> env = {},
                            const std::string& shell_prefix = "") {
        write_file(tmp / "keys", keys + "\n");
        write_file(tmp / "log", "");
        testutil::RunOptions o;
        o.cwd = cwd.empty() ? project() : cwd;
        o.env = {{"QPT_BACKEND", "headless"}, {"QPT_KEYS", tmp / "keys"}, {"QPT_SCREEN_LOG", tmp / "log"}};
        for (auto& [k, v] : env) o.env[k] = v;
        o.unset = {"QPT_DRIVES", "QPT_INJECT_DISK_ERROR", "QPT_VIDEO_MODE", "QPT_LANG"};
        testutil::RunResult r = shell_prefix.empty()
                                    ? testutil::run({kSavlint, "#menu"}, o)
                                    : testutil::run({"/bin/sh", "-c", shell_prefix + " exec \"$0\" '#'", kSavlint}, o);
        log = snapshot::parse(o.env["QPT_SCREEN_LOG"] == "/dev/stdout" ? r.out : read_file(tmp / "log"));
        return r;
    }
    // SLV_ERRS as the command line writes it for the same file.
    std::string command_line_errs(const std::string& file) {
        testutil::TempDir other;
        write_file(other / "x.slv", read_file(file));
        testutil::RunOptions o;
        o.cwd = other.path();
        o.unset = {"QPT_DRIVES"};
        EXPECT_EQ(testutil::run({kSavlint, "x"}, o).exit_code, 0);
        return read_file(other / "SLV_ERRS");
    }
    snapshot::Log log;
    std::string cwd;  // where the program runs, when not the project
};

TEST_F(MenuRoad, PickCheckAndView) {
    write_file(project() + "/plant.slv", read_file(std::string(QPT_SOURCE_DIR) + "/examples/plant.slv"));
    write_file(project() + "/ZONE.SLV", "D,1;\n");
    // The list page opens on the two files (sorted); Enter selects PLANT.SLV.
    auto r = run("Enter F10 Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");  // no banner on this road
    ASSERT_EQ(log.screens.size(), 3u);
    EXPECT_TRUE(shows(log.screens[0], "Global Save/Load/Verify"));
    EXPECT_TRUE(shows(log.screens[0], "PLANT.SLV"));
    EXPECT_TRUE(shows(log.screens[0], "ZONE.SLV"));
    const snapshot::Screen& view = log.screens[2];
    EXPECT_ROW(view.text[1], " ┌7 Lines──────────────────Errors found in PLANT.SLV────────────────24 Columns┐");
    EXPECT_ROW(view.text[2], " │Line 15 contains errors" + std::string(53, ' ') + "│");
    EXPECT_EQ(read_file(project() + "/SLV_ERRS"), command_line_errs(project() + "/plant.slv"));
    EXPECT_FALSE(testutil::file_exists(project() + "/STRINGS.KVT"));
}

TEST_F(MenuRoad, LeavingWithoutAFile) {
    write_file(project() + "/A.SLV", "D,1;\n");
    write_file(project() + "/SLV_ERRS", "old list\r\n");
    struct Case {
        const char* what;
        const char* keys;
    } cases[] = {
        {"Esc in the selector", "Esc"},
        {"F10 with nothing selected, and yes to leaving", "F10 \"y\""},
    };
    for (const Case& c : cases) {
        auto r = run(c.keys);
        EXPECT_EQ(r.exit_code, 0) << c.what;
        EXPECT_EQ(read_file(project() + "/SLV_ERRS"), "old list\r\n") << c.what;
        EXPECT_FALSE(testutil::file_exists(project() + "/STRINGS.KVT")) << c.what;
    }
}

TEST_F(MenuRoad, FileInASubdirectory) {
    write_file(project() + "/SUB/deep.slv", "X,1;\nD,1;\n");
    // No .slv file here: screen 1 opens; the path SUB loads its files.
    auto r = run("\"SUB\" F10 Enter F10 Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(project() + "/SLV_ERRS"), command_line_errs(project() + "/SUB/deep.slv"));
    EXPECT_FALSE(testutil::file_exists(project() + "/SUB/SLV_ERRS"));
    EXPECT_TRUE(shows(log.screens.back(), "Errors found in DEEP.SLV"));
}

TEST_F(MenuRoad, ErrorFileFailures) {
    write_file(project() + "/A.SLV", "D,1;\n");
    testutil::make_dirs(project() + "/SLV_ERRS");
    auto r = run("Enter F10 Esc");
    EXPECT_EQ(r.exit_code, 1);
    ASSERT_FALSE(log.screens.empty());
    EXPECT_TRUE(shows(log.screens.back(), "Cannot create SLV_ERRS"));
    EXPECT_FALSE(testutil::file_exists(project() + "/STRINGS.KVT"));
    ::rmdir((project() + "/SLV_ERRS").c_str());

    // 60 faulty records need about 1.5 KB; the file size limit stops at 1 KB
    // (the screen log goes to a pipe, where the limit does not reach).
    std::string slv;
    for (int i = 0; i < 60; ++i) slv += "X,1;\n";
    write_file(project() + "/A.SLV", slv);
    r = run("Enter F10 Esc Esc", {{"QPT_SCREEN_LOG", "/dev/stdout"}}, "trap '' XFSZ; ulimit -f 2;");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    ASSERT_EQ(log.screens.size(), 4u);
    EXPECT_TRUE(shows(log.screens[2], "Error writing SLV_ERRS: the list is incomplete"));
    EXPECT_TRUE(shows(log.screens[3], "Errors found in A.SLV"));
    EXPECT_FALSE(testutil::file_exists(project() + "/STRINGS.KVT"));
}

// The viewer shows the list written, whatever stands under its name by then.
TEST_F(MenuRoad, ShowsTheListWrittenNotWhatTheNameNowNames) {
    write_file(project() + "/A.SLV", swaptest::slow_slv());
    swaptest::SwapOnCreate swap(project(), "SLV_ERRS", "SWAPPED\n");
    auto r = run("Enter F10 Esc");
    ASSERT_TRUE(swap.join());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(log.screens.empty());
    const snapshot::Screen& view = log.screens.back();
    EXPECT_TRUE(shows(view, "Errors found in A.SLV"));
    EXPECT_TRUE(shows(view, "Line 6291457 contains errors"));
    EXPECT_FALSE(shows(view, "SWAPPED"));
}

// A current directory whose DOS path the selector cannot hold (64
// characters) is said, with exit 1, before anything is listed.
TEST_F(MenuRoad, CurrentDirectoryTooDeepForTheSelector) {
    for (size_t length : {64u, 65u, 66u, 67u, 75u}) {
        SCOPED_TRACE(length);
        // D:\ABCDEFGH\ABCDEFGH... cut to the length, no element empty.
        std::string dos = "D:";
        while (dos.size() < length) {
            size_t left = length - dos.size() - 1;
            if (left > 8 && left < 10) left = 5;  // leaves room for one more element
            dos += "\\" + std::string("ABCDEFGH").substr(0, std::min<size_t>(left, 8));
        }
        ASSERT_EQ(dos.size(), length);
        std::string host = tmp / "d";
        for (char ch : dos.substr(2)) host += ch == '\\' ? '/' : ch;
        testutil::make_dirs(host);
        write_file(host + "/A.SLV", "D,1;\n");
        cwd = host;
        auto r = run("Esc", {{"QPT_DRIVES", "D=" + tmp / "d"}});
        ASSERT_FALSE(log.screens.empty());
        if (length == 64) {
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_TRUE(shows(log.screens[0], "A.SLV"));
        } else {
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_TRUE(shows(log.screens.back(), "Current directory too long - 64 character limit"));
        }
        EXPECT_FALSE(testutil::file_exists(host + "/STRINGS.KVT"));
        EXPECT_FALSE(testutil::file_exists(host + "/SLV_ERRS"));
    }
}

TEST_F(MenuRoad, DiskErrorThatCannotBeHandledEndsWith255) {
    write_file(project() + "/A.SLV", "D,1;\n");
    for (const char* inject : {"Z,2,4,*", "Z,2,4,1"}) {
        auto r = run("Esc", {{"QPT_INJECT_DISK_ERROR", inject}});
        EXPECT_EQ(r.exit_code, 255) << inject << r.err;
        EXPECT_FALSE(testutil::file_exists(project() + "/SLV_ERRS")) << inject;
        // Every end of the road shuts the library down.
        EXPECT_FALSE(testutil::file_exists(project() + "/STRINGS.KVT")) << inject;
    }
}

// The end comes from inside the selector after the operator took the
// starting list's first file out: the list the road holds has changed
// under it, and the program must still end with the code, not a crash.
TEST_F(MenuRoad, EndInsideTheSelectorAfterARemoval) {
    write_file(project() + "/A.SLV", "D,1;\n");
    write_file(project() + "/B.SLV", "D,1;\n");
    write_file(project() + "/SUB/C.SLV", "D,1;\n");
    const std::string keys = "F1 Tab \"A.SLV\" Tab \"R\" F10 F1 \"SUB\" Tab \"*.SLV\" Tab \"D\" F10 Esc";
    // The directory reads of the starting list and the removal go well; the
    // load of SUB fails in a way that cannot be handled.
    auto r = run(keys, {{"QPT_INJECT_DISK_ERROR", "Z,2,4,*,IAR,4"}});
    EXPECT_EQ(r.exit_code, 255) << r.err;
    // The key script running out there ends it the same way.
    r = run("F1 Tab \"A.SLV\" Tab \"R\" F10");
    EXPECT_EQ(r.exit_code, 99) << r.err;
}

}  // namespace
