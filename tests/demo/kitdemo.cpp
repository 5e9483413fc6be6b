// The kit's demo program as a user runs it: on the headless backend from
// the environment, and with no terminal.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/screenlog.h"
#include "tests/support/testutil.h"

namespace {

// The 25 text rows and 25 attribute rows of screen `number` as logged.
std::vector<std::string> snapshot_rows(const std::string& log, int number) {
    std::vector<std::string> rows;
    for (const screenlog::Screen& s : screenlog::parse(log).screens()) {
        if (s.number != number) continue;
        rows = s.rows;
        for (const std::vector<int>& attrs : s.attrs) {
            std::string line;
            char hex[4];
            for (int a : attrs) {
                std::snprintf(hex, sizeof hex, "%s%02X", line.empty() ? "" : " ", a);
                line += hex;
            }
            rows.push_back(line);
        }
        break;
    }
    return rows;
}

}  // namespace

TEST(Kit, DemoOnTheHeadlessBackend) {
    testutil::TempDir tmp;
    testutil::write_file(tmp / "keys",
                         "; the message (a key that beeps, then Esc), the question (a key it\n"
                         "; ignores, then its answer) and the key line's wait\n"
                         "\"x\" Esc\n\"q\" \"n\"\nEsc\n");
    testutil::RunOptions opt;
    opt.env = {{"QPT_BACKEND", "headless"},
               {"QPT_KEYS", tmp / "keys"},
               {"QPT_SCREEN_LOG", tmp / "screens"},
               {"QPT_DRIVES", "D=" + std::string(QPT_SOURCE_DIR) + "/tests/demo"}};
    auto r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo", "D:\\"}, opt);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "answer=N\n");
    std::string log = testutil::read_file(tmp / "screens");
    // The message beeps as it comes up and at the key that is not Esc.
    EXPECT_EQ(log.rfind("== tone ==\n== screen 1 cursor 24,77 ==\n", 0), 0u) << log.substr(0, 80);
    EXPECT_NE(log.find("== tone ==\n== screen 2 "), std::string::npos);
    auto first = snapshot_rows(log, 1);
    ASSERT_EQ(first.size(), 50u);
    std::string rule;
    for (int i = 0; i < 24; ++i) rule += "═";
    EXPECT_EQ(first[4].substr(10), "╔" + rule + " Kit demo " + rule + "╗" + std::string(10, ' '));
    EXPECT_EQ(first[24], " Press Esc for the question" + std::string(35, ' ') + "ESC to continue   ");
    // The border in the file's colours (yellow on blue), the message line in
    // black on cyan with "ESC" in the command colour (light red on blue).
    EXPECT_EQ(first[25 + 4].substr(30, 5), "1E 1E");
    EXPECT_EQ(first[25 + 24].substr(3, 5), "30 30");
    EXPECT_EQ(first[25 + 24].substr(62 * 3, 8), "1C 1C 1C");

    auto question = snapshot_rows(log, 3);
    ASSERT_EQ(question.size(), 50u);
    EXPECT_EQ(question[24], " Do you like it? (Y/N) " + std::string(57, ' '));

    auto last = snapshot_rows(log, 5);
    ASSERT_EQ(last.size(), 50u);
    EXPECT_ROW(last[13], std::string(10, ' ') + "║  You answered N" + std::string(42, ' ') + "║");
    EXPECT_EQ(last[24], "Esc End the demo  Y Was yes  N Was no" + std::string(43, ' '));
    EXPECT_EQ(last[25 + 24].substr(0, 14), "1C 1C 1C 1C 1F");  // key and the cell after it
    EXPECT_EQ(log.find("== screen 6"), std::string::npos);
}

TEST(Kit, ScriptRunningOutEndsTheDemoWith99) {
    testutil::TempDir tmp;
    testutil::write_file(tmp / "keys", "\"x\" \"q\"");
    testutil::RunOptions opt;
    opt.env = {{"QPT_BACKEND", "headless"}, {"QPT_KEYS", tmp / "keys"}, {"QPT_SCREEN_LOG", tmp / "screens"}};
    auto r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo"}, opt);
    EXPECT_EQ(r.exit_code, 99);
    std::string log = testutil::read_file(tmp / "screens");
    EXPECT_NE(log.find("== screen 3 "), std::string::npos);  // the last wait is logged
}

TEST(Kit, NoTerminalAndNoSettingSaysSoAndEnds) {
    testutil::RunOptions opt;
    opt.unset = {"QPT_BACKEND"};
    auto r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo"}, opt);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("No terminal for the screen"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    testutil::TempDir tmp;
    testutil::write_file(tmp / "keys", "Bogus");
    opt.env = {{"QPT_BACKEND", "headless"}, {"QPT_KEYS", tmp / "keys"}};
    r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo"}, opt);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("line 1: unknown key Bogus"), std::string::npos) << r.err;
}

// A key script that is not a small regular file and a screen log that
// cannot be written end the program with a message and exit 1, never a
// hang, a run without end or a silent exit 0 without its log.
TEST(Kit, UnusableKeyScriptOrScreenLogEndsWithOne) {
    testutil::TempDir tmp;
    testutil::write_file(tmp / "keys", "\"x\" Esc \"n\" Esc");
    testutil::RunOptions opt;
    opt.timeout_seconds = 20;
    opt.env = {{"QPT_BACKEND", "headless"}, {"QPT_KEYS", "/dev/zero"}};
    auto r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo"}, opt);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Cannot read the key script /dev/zero (QPT_KEYS): not a regular file"), std::string::npos)
        << r.err;

    opt.env = {{"QPT_BACKEND", "headless"}, {"QPT_KEYS", tmp.path()}};
    r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo"}, opt);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;

    opt.env = {{"QPT_BACKEND", "headless"}, {"QPT_KEYS", tmp / "keys"}, {"QPT_SCREEN_LOG", "/dev/full"}};
    r = testutil::run({std::string(QPT_BIN_DIR) + "/kitdemo"}, opt);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Cannot write the screen log /dev/full (QPT_SCREEN_LOG)"), std::string::npos) << r.err;
}
