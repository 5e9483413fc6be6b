#include "screenlib/keyroutines.h"

#include <sys/stat.h>

#include "tests/screenlib/help_fixture.h"

namespace {

using namespace helptest;

class KeyRoutineTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        help_file("KEYS.HLP", "key help\r\n");
        help_file("DEFAULT.HLP", "default help\r\n");
        help_file("MENU.HLP", "menu help\r\n");
    }
    // Where a help text was shown: "top", "bottom" or "none".
    static std::string placement(const LogEntry& s, const std::string& text) {
        // Rows 2 and 14 are the first text rows inside the upper and lower help windows. The whole
        // 80-column row is compared, so a box of another width or a shifted text gives "none".
        if (s.rows[2] == box_line(text)) return "top";
        if (s.rows[14] == box_line(text)) return "bottom";
        return "none";
    }
    // QPT_SHELL: a stand-in that leaves a mark and ends at once.
    void write_stand_in_shell() {
        // The script creates the file shell-ran by redirecting an empty command into it, so its
        // existence proves that the shell was really started. The file needs its execute bit
        // before it can be run.
        testutil::write_file(tmp / "shell.sh", "#!/bin/sh\n: > '" + tmp / "shell-ran" + "'\n");
        ::chmod((tmp / "shell.sh").c_str(), 0755);
        use_shell(tmp / "shell.sh");
    }
};

TEST_F(KeyRoutineTest, HelpKeysChooseWindowByCursorRow) {
    // Rows 12 and 13 are the two sides of the switch: from 13 on the help opens at the top, up to
    // 12 at the bottom, which keeps it off the cursor's row. The third case shows that the key
    // help ignores the current help name.
    struct Press {
        const char* what;
        int (*routine)(kit::KitEvent&);
        int cursor_row;
        const char* help_name;
        std::string shown;
        std::string where;
    } presses[] = {
        {"key help, row 13", scr::key_help_key, 13, nullptr, "key help", "top"},
        {"key help, row 12", scr::key_help_key, 12, nullptr, "key help", "bottom"},
        {"key help, row 0", scr::key_help_key, 0, "MENU.HLP", "key help", "bottom"},
        {"menu help", scr::field_help_key, 20, "MENU.HLP", "menu help", "top"},
        {"no help name: default", scr::field_help_key, 5, nullptr, "default help", "bottom"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        // The kit is started anew for each case, so the log holds just this case's screen and the
        // single Esc closes its help.
        start("Esc");
        kit::KitWindow w;
        kit::kit_window_define(w, 0, 0, 25, 80, 43, nullptr);
        w.cursor_row = p.cursor_row;
        scr::set_current_help_name(p.help_name);
        kit::KitEvent ev;
        ev.window = &w;
        EXPECT_EQ(p.routine(ev), 1);
        auto shots = screens(log());
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(placement(shots[0], p.shown), p.where);
    }
}

TEST_F(KeyRoutineTest, BoundInAKeyTable) {
    // A viewer run on the caller's own table: Alt-K opens the key help, whose
    // Esc closes only the help; the caller's q then ends the caller's run.
    write_stand_in_shell();
    kit::KitKeyTable* table = kit::kit_key_table_create(5);
    kit::kit_key_bind(table, 'q', kit::kit_key_escape);
    kit::kit_key_bind(table, kit::KEY_ALT_K, scr::key_help_key);
    kit::kit_key_bind(table, kit::KEY_ALT_H, scr::field_help_key);
    kit::kit_key_bind(table, kit::KEY_ALT_X, scr::shell_key_action);
    kit::kit_key_bind(table, kit::KIT_KEY_DEFAULT, kit::kit_key_default_action);
    start_logged("AltK Esc AltH Esc AltX \"q\"");
    scr::set_current_help_name("MENU.HLP");
    kit::kit_key_table_set(table);

    kit::KitMemFile* mf = kit::mf_def(3, 20);
    kit::mf_rowrpl(mf, 0, "caller text");
    kit::KitWindow w;
    kit::kit_window_define(w, 2, 5, 5, 30, 43, &kit::KIT_BORDER_SINGLE);
    kit::kit_window_attach_mf(w, mf);
    EXPECT_EQ(kit::kit_run_viewer(w), kit::KIT_EVENT_ESC);
    EXPECT_EQ(kit::kit_key_table_current(), table);

    auto entries = log();
    std::vector<std::string> seen;
    for (const LogEntry& e : entries) {
        if (e.line.rfind("== shell ", 0) == 0) seen.push_back("shell");
        if (!e.is_screen()) continue;
        if (placement(e, "key help") != "none")
            seen.push_back("key help " + placement(e, "key help"));
        else if (placement(e, "menu help") != "none")
            seen.push_back("menu help " + placement(e, "menu help"));
        else if (e.rows[3].find("caller text") != std::string::npos)
            seen.push_back("caller");
        else
            seen.push_back("other");
    }
    // The caller's window cursor is on row 0: both helps go to the bottom.
    std::vector<std::string> want = {"caller", "key help bottom", "caller", "menu help bottom",
                                     "caller", "shell",           "caller"};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(testutil::file_exists(tmp / "shell-ran"));

    kit::kit_key_table_set(nullptr);
    kit::kit_key_table_free(table);
    kit::kit_mf_free(mf);
}

TEST_F(KeyRoutineTest, SidewaysScrolling) {
    // Ten groups of ten make a line of 100 characters, wider than the 78 inside the box. The digit
    // opening each group makes every shift by one column visible.
    std::string wide;
    for (int i = 0; i < 10; ++i) wide += std::string(1, char('0' + i)) + "abcdefghi";
    help_file("WIDE.HLP", wide + "\r\nshort\r\n");
    start("Right Right Left End Home Esc");
    scr::show_help("WIDE.HLP", 1);

    auto shots = screens(log());
    // One screen is logged before each of the six keys is read, so shots[0] is the untouched text
    // and shots[i] shows the effect of key i, counted from 1.
    ASSERT_EQ(shots.size(), 6u);
    auto row_of = [&](int i) { return shots[i].rows[14]; };
    EXPECT_EQ(row_of(0), box_line(wide.substr(0, 78)));
    // Right: the cursor goes to the last visible column and the text moves left.
    EXPECT_EQ(row_of(1), box_line(wide.substr(1, 78)));
    // The box takes columns 0 and 79, so 1 and 78 are the first and last text columns.
    EXPECT_EQ(shots[1].cursor_col, 78);
    EXPECT_EQ(row_of(2), box_line(wide.substr(2, 78)));
    // Left: the cursor to the first column, the text one back.
    EXPECT_EQ(row_of(3), box_line(wide.substr(1, 78)));
    EXPECT_EQ(shots[3].cursor_col, 1);
    // End ends at the first column; Home is back at the start.
    EXPECT_EQ(shots[4].cursor_col, 1);
    EXPECT_EQ(row_of(5), box_line(wide.substr(0, 78)));
    EXPECT_EQ(shots[5].cursor_row, 14);
    EXPECT_EQ(shots[5].cursor_col, 1);
}

}  // namespace
