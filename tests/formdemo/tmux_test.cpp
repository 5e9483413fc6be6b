// formdemo on the real terminal in a tmux pane, with the Norwegian letters:
// letters typed as UTF-8 and shown, a limit message after Tab, Alt-B, F8,
// Down and Enter into the choice list, PgDn to page 2 and its title, F10;
// the values on standard output and the terminal's modes as before.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/testutil.h"
#include "tests/support/tmux.h"

namespace {

TEST(FormDemoTerminal, FormFilledInATerminal) {
    if (testutil::Tmux::missing()) GTEST_SKIP() << "tmux is not installed";
    testutil::TempDir t;
    testutil::Tmux tm(t / "tmux.sock");
    const std::string demo = std::string(QPT_BIN_DIR) + "/formdemo";
    auto started = tm.start(
        "demo", 80, 25, t.path(),
        {"/bin/sh", "-c",
         "stty -g > modes.before; \"$@\" 'D:\\' > out; echo \"EXITED $?\" >> out; "
         "stty -g > modes.after; sleep 30",
         "sh", "env", "QPT_BACKEND=terminal", "QPT_LANG=no", std::string("QPT_DRIVES=D=") + FORMDEMO_DIR, demo});
    ASSERT_EQ(started.exit_code, 0) << started.err;

    std::string seen;
    // The pane may be caught while the page is still being drawn: wait for
    // both its title and its label.
    ASSERT_TRUE(tm.wait_for("Form demo - page 1", seen)) << seen;
    ASSERT_TRUE(tm.wait_for("Count (1-99, Alt-H)", seen)) << seen;

    tm.text("\u00e6\u00f8\u00e5");
    ASSERT_TRUE(tm.wait_for("\u00e6\u00f8\u00e5", seen)) << seen;
    tm.keys({"Tab"});
    tm.text("500");
    tm.keys({"Tab"});
    ASSERT_TRUE(tm.wait_for("Low limit = 1 High limit = 99", seen)) << seen;
    tm.keys({"Escape"});
    ASSERT_TRUE(tm.wait_for("Alt-H Help", seen)) << seen;
    tm.keys({"M-b"});
    tm.text("42");
    tm.keys({"Tab"});
    tm.keys({"Tab"});
    ASSERT_TRUE(tm.wait_for("F8 Choice Help", seen)) << seen;
    tm.keys({"F8"});
    ASSERT_TRUE(tm.wait_for("White", seen)) << seen;
    tm.keys({"Down"});
    tm.keys({"Enter"});
    ASSERT_TRUE(tm.wait_for("Green     ", seen)) << seen;
    EXPECT_EQ(seen.find("White"), std::string::npos) << "the list is taken down\n" << seen;
    tm.keys({"PageDown"});
    ASSERT_TRUE(tm.wait_for("Form demo - page 2", seen)) << seen;
    EXPECT_NE(seen.find("Tag (required)"), std::string::npos) << seen;
    tm.text("T1");
    tm.keys({"F10"});
    ASSERT_TRUE(testutil::wait_for_file_text(t / "out", "EXITED")) << tm.pane();
    ASSERT_TRUE(testutil::wait_for_file_text(t / "modes.after", "\n")) << tm.pane();

    EXPECT_EQ(testutil::read_file(t / "out"),
              "key=-68\n"
              "field 0=\u00e6\u00f8\u00e5\n"
              "field 1=42\n"
              "field 2=Y\n"
              "field 3=Green\n"
              "field 4=T1\n"
              "field 5=2.5\n"
              "field 6=1.0\n"
              "EXITED 0\n");
    EXPECT_EQ(testutil::read_file(t / "modes.after"), testutil::read_file(t / "modes.before"));
    EXPECT_FALSE(testutil::file_exists(t / "STRINGS.KVT"));
}

}  // namespace
