/*
 * Checks the help side of the screen library: measuring text files, setting the help directory,
 * showing a help file in a window and running a shell from the program. Window tests write files
 * into the temporary C:\HLP, give the kit a key script, call the library and then read the screen
 * log, which gains one screen for each key read. So shot 0 shows the state before the first key
 * acts, and shot n the state after n keys. Shell tests use start_logged instead, with script and
 * log as real files, and put small shell scripts in place of the shell. The plain TEST cases set
 * up drive C or the library state themselves.
 */
#include "screenlib/help.h"
#include "screenlib/state.h"

#include <cstdlib>
#include <sys/stat.h>

#include "tests/screenlib/help_fixture.h"

namespace {

using namespace helptest;

// Width is counted in columns with the CR included and the line feed left out, and a line counts
// only once its line feed is read. A tab at column w moves to w + 9 - w % 8. For "A\tB\r\n" the A
// gives 1, the tab 1 + 9 - 1 = 9, B 10 and the CR 11. With "ab\r\nmuch longer text" only the first
// line counts, so the width is 3.
TEST(CountTextLines, LinesAndWidth) {
    testutil::TempDir t;
    dos::init_drives("C=" + t.path(), t.path());
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t lines;
        int width;
    } cases[] = {
        {"tab after one character", "A\tB\r\n", 1, 11},
        {"tab at column 0 goes to 9", "\tX\n", 1, 10},
        {"tab at column 8 goes to 17", "12345678\t\n", 1, 17},
        {"widest line wins", "ab\r\nabcdef\r\nabc\r\n", 3, 7},
        {"last line without line feed not measured", "ab\r\nmuch longer text", 1, 3},
        {"no line feed at all", "some text", 0, 0},
        {"empty file", "", 0, 0},
        {"blank lines", "\n\n\n", 3, 0},
        {"CR only lines count the CR", "\r\n\r\n", 2, 1},
        {"Ctrl-Z is an ordinary byte", "a\x1a\x62\r\n", 1, 4},
    };
    for (const Case& c : cases) {
        testutil::write_file(t / "F.TXT", c.bytes);
        // Starting from -1 proves that the function itself stores the zeros expected for an empty
        // file.
        std::int32_t lines = -1;
        int width = -1;
        EXPECT_EQ(scr::count_text_lines("C:\\F.TXT", lines, width), 1) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
    }
    // A file that does not exist and a null name both return 0, where a file that was read returns
    // 1 even when it is empty.
    std::int32_t lines = 7;
    int width = 7;
    EXPECT_EQ(scr::count_text_lines("C:\\NONE.TXT", lines, width), 0);
    EXPECT_EQ(scr::count_text_lines(nullptr, lines, width), 0);
}

// The stored directory holds at most 64 characters, the last being the backslash. long_dir has 3 +
// 70 = 73 characters, so it is cut to 63 and the backslash makes 64. The last case is 62
// characters plus its own backslash, which fits and gets no second one. An empty name still
// becomes a lone backslash.
TEST(SetHelpDir, AppendsBackslashWithinLimit) {
    scr::reset_library();
    EXPECT_EQ(scr::help_dir(), "\\desc\\");
    std::string long_dir = "C:\\" + std::string(70, 'D');
    struct Case {
        std::string dir, want;
    } cases[] = {
        {"C:\\QPT2", "C:\\QPT2\\"},
        {"C:\\QPT2\\", "C:\\QPT2\\"},
        {"c:/QPT2/", "c:/QPT2/\\"},  // a slash gets the backslash too
        {"", "\\"},
        {long_dir, long_dir.substr(0, 63) + "\\"},
        {long_dir.substr(0, 62) + "\\", long_dir.substr(0, 62) + "\\"},
    };
    for (const Case& c : cases) {
        scr::set_help_dir(c.dir.c_str());
        EXPECT_EQ(scr::help_dir(), c.want) << c.dir;
    }
}

// Position 1 puts the box on screen rows 13 to 23, counted from 0, which leaves rows 14 to 22 for
// nine lines of text. The two marker texts are written before the rows are saved in before, one
// where the box will cover it and one outside, so the final loop proves that the covered text
// comes back.
TEST_F(HelpTest, NamedFileInBottomWindowThenScreenRestored) {
    help_file("FOO.HLP", "First line\tof help\r\nSecond line\r\n");
    start("Esc");
    kit::kit_window_write_at(kit::kit_whole_screen(), 14, 0, "under the help");
    kit::kit_window_write_at(kit::kit_whole_screen(), 3, 0, "above the help");
    std::string before[25];
    for (int r = 0; r < 25; ++r) before[r] = kit::kit_screen_row_text(r);

    scr::show_help("FOO.HLP", 1);

    auto shots = screens(log());
    ASSERT_EQ(shots.size(), 1u);
    const LogEntry& s = shots[0];
    EXPECT_EQ(s.rows[12], "");
    EXPECT_EQ(s.rows[13], box_top());
    // In the window the tab after ten characters fills up to column 16, which makes six blanks.
    // That is one column less than count_text_lines measures for the same tab, 10 + 9 - 2 = 17.
    EXPECT_EQ(s.rows[14], box_line("First line      of help"));
    EXPECT_EQ(s.rows[15], box_line("Second line"));
    EXPECT_EQ(s.rows[16], box_line(""));
    EXPECT_EQ(s.rows[23], box_bottom());
    EXPECT_EQ(s.rows[3], "above the help");
    // The border is drawn with attribute code 42 and the inside with code 43, blank cells
    // included, as the cell at row 20 shows.
    EXPECT_EQ(attr_at(s, 13, 0), kit::kit_attribute_byte(42));
    EXPECT_EQ(attr_at(s, 14, 0), kit::kit_attribute_byte(42));
    EXPECT_EQ(attr_at(s, 14, 1), kit::kit_attribute_byte(43));
    EXPECT_EQ(attr_at(s, 20, 40), kit::kit_attribute_byte(43));

    for (int r = 0; r < 25; ++r) EXPECT_EQ(kit::kit_screen_row_text(r), before[r]) << "row " << r;
}

TEST_F(HelpTest, TopWindowAndScrolling) {
    help_file("LONG.HLP", numbered_lines(30));
    // Down twice, End, Home, PgDn, Up at the top of a page, Esc.
    start("Down Down End Home PgDn Up Esc");
    scr::show_help("LONG.HLP", 0);

    auto shots = screens(log());
    ASSERT_EQ(shots.size(), 7u);
    auto first_shown = [&](int i) { return shots[i].rows[2]; };  // top window: rows 1..11
    EXPECT_EQ(shots[0].rows[1], box_top());
    EXPECT_EQ(shots[0].rows[11], box_bottom());
    EXPECT_EQ(first_shown(0), box_line("line 01"));
    EXPECT_EQ(first_shown(1), box_line("line 02"));
    EXPECT_EQ(first_shown(2), box_line("line 03"));
    // End: the last lines of the text, cursor at the first column.
    bool last_seen = false;
    for (int r = 2; r <= 10; ++r) last_seen |= shots[3].rows[r] == box_line("line 30");
    EXPECT_TRUE(last_seen);
    EXPECT_EQ(shots[3].cursor_col, 1);
    // Home: the first lines from the first column.
    EXPECT_EQ(first_shown(4), box_line("line 01"));
    EXPECT_EQ(shots[4].cursor_row, 2);
    EXPECT_EQ(shots[4].cursor_col, 1);
    // PgDn moves the view a window down; Up then scrolls back one line.
    EXPECT_EQ(first_shown(5), box_line("line 10"));
    EXPECT_EQ(first_shown(6), box_line("line 09"));
}

// Three keys that mean nothing to the help window give three tones, and the window stays open
// until Esc. Four keys are read, hence four screens, each still showing the text.
TEST_F(HelpTest, OtherKeysOnlyBeep) {
    help_file("FOO.HLP", "text\r\n");
    start("\"x\" F1 Enter Esc");
    scr::show_help("FOO.HLP", 1);

    auto entries = log();
    int tones = 0, shots = 0;
    for (const LogEntry& e : entries) {
        if (e.line == "== tone ==") ++tones;
        if (e.is_screen()) {
            ++shots;
            EXPECT_EQ(e.rows[14], box_line("text"));
        }
    }
    EXPECT_EQ(tones, 3);
    EXPECT_EQ(shots, 4);
}

// A name without a file and a null name lead to the same default text. Only the position differs:
// 1 shows the first text line on row 14, 0 on row 2.
TEST_F(HelpTest, MissingFileFallsBackToDefault) {
    help_file("DEFAULT.HLP", "The default help\r\n");
    start("Esc Esc");
    scr::show_help("NONE.HLP", 1);
    scr::show_help(nullptr, 0);

    auto shots = screens(log());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].rows[14], box_line("The default help"));
    EXPECT_EQ(shots[1].rows[2], box_line("The default help"));
}

TEST_F(HelpTest, DefaultIsCutToItsMemoryFile) {
    help_file("DEFAULT.HLP", std::string(100, 'W') + "\r\n" + numbered_lines(90));
    start("End Esc");
    scr::show_help(nullptr, 1);

    auto shots = screens(log());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].rows[14], box_line(std::string(76, 'W')));
    // 80 rows: the file's line 79 is the last one there is.
    bool seen79 = false, seen80 = false;
    for (int r = 14; r <= 22; ++r) {
        seen79 |= shots[1].rows[r] == box_line("line 79");
        seen80 |= shots[1].rows[r] == box_line("line 80");
    }
    EXPECT_TRUE(seen79);
    EXPECT_FALSE(seen80);
}

// The message a help file gives instead of a window, from its snapshot.
struct MessageCase {
    const char* what;
    std::string name;   // "" : null name
    std::string bytes;  // written as NAME unless "-"
    bool with_default;
    std::string message;  // "" : the file is shown
};

// The default help replaces only a file that is not there. One that exists but is refused gives
// its message even with a default present. No line feed gives a line count of 0 and "\n\n" a width
// of 0, and both lead to the CR/LF message. The line limit lies between 16382, which is shown, and
// 16383, which is refused.
TEST_F(HelpTest, RefusedFilesGiveTheirMessage) {
    const MessageCase cases[] = {
        {"no help file, no default", "NONE.HLP", "-", false, "No help available "},
        {"no name, no default", "", "-", false, "No help available "},
        {"16383 lines", "BIG.HLP", numbered_lines(16383), true, "Too many lines in memory file"},
        {"no line feed", "BAD.HLP", "text without end", true, "File not properly terminated with CR/LF"},
        {"only empty lines", "BAD.HLP", "\n\n", true, "File not properly terminated with CR/LF"},
        {"empty file", "BAD.HLP", "", true, "File not properly terminated with CR/LF"},
        {"16382 lines", "MAX.HLP", numbered_lines(16382), true, ""},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset puts the help directory back to \desc\, so it must be set again for each case.
        // The folder itself is shared by the cases, which is why a default file left by an earlier
        // one is removed.
        scr::reset_library();
        scr::set_help_dir("C:\\HLP");
        std::remove((tmp / "HLP/DEFAULT.HLP").c_str());
        if (c.with_default) help_file("DEFAULT.HLP", "default\r\n");
        if (c.bytes != "-") help_file(c.name, c.bytes);
        start("Esc");
        scr::show_help(c.name.empty() ? nullptr : c.name.c_str(), 1);

        auto shots = screens(log());
        ASSERT_EQ(shots.size(), 1u);
        if (c.message.empty()) {
            EXPECT_EQ(shots[0].rows[14], box_line("line 01"));
            continue;
        }
        EXPECT_EQ(shots[0].rows[24].substr(1, c.message.size()), c.message);
        // The message starts at column 1 and is padded to 61 characters, so "ESC to continue"
        // begins at column 62 whatever the message's length.
        EXPECT_ROW(shots[0].rows[24], " " + c.message + std::string(61 - c.message.size(), ' ') + "ESC to continue");
        EXPECT_EQ(shots[0].rows[14], "");  // no window was opened
    }
}

// The caller's key table must be current again after a normal help and after a refused one.
TEST_F(HelpTest, KeyTableSwappedOnlyForTheHelp) {
    help_file("FOO.HLP", "text\r\n");
    kit::KitKeyTable* mine = kit::kit_key_table_create(2);
    start("Esc Esc");
    kit::kit_key_table_set(mine);
    scr::show_help("FOO.HLP", 1);
    EXPECT_EQ(kit::kit_key_table_current(), mine);
    // A refused file too puts the table back.
    scr::show_help("NONE.HLP", 1);
    EXPECT_EQ(kit::kit_key_table_current(), mine);
    // The table is taken out of use before it is freed, so the kit does not keep a pointer to
    // freed memory.
    kit::kit_key_table_set(nullptr);
    kit::kit_key_table_free(mine);
}

// A stand-in shell that records its arguments and prompt settings.
void write_stand_in(const std::string& path, const std::string& record) {
    // The record is one line: argument count, PROMPT and PS1, parted by bars. The script ends with
    // exit code 5, so the test using it also shows that a shell ending with an error still gets
    // the screen restored. The path stands in single quotes and must not contain one.
    testutil::write_file(path,
                         "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$PROMPT\" \"$PS1\" > '" + record + "'\nexit 5\n");
    ::chmod(path.c_str(), 0755);
}

using ShellTest = HelpTest;

TEST_F(ShellTest, RunsTheShellAndRestoresTheScreen) {
    write_stand_in(tmp / "shell.sh", tmp / "record");
    use_shell(tmp / "shell.sh");
    start_logged("Esc");
    kit::KitWindow w;
    kit::kit_window_define(w, 5, 10, 3, 30, 43, &kit::KIT_BORDER_SINGLE);
    kit::kit_window_show(w);
    kit::kit_window_puts(w, "caller");
    kit::kit_cursor_set(w, 0, 4);
    std::string before[25];
    for (int r = 0; r < 25; ++r) before[r] = kit::kit_screen_row_text(r);
    // The cursor is moved away first, so that its later place can only come from the window passed
    // in. The window starts at row 5, column 10, and its border takes one cell, so inner position
    // 0, 4 is screen row 6, column 15.
    kit::kit_screen_cursor_move(20, 20);

    scr::run_dos_shell(&w);

    for (int r = 0; r < 25; ++r) EXPECT_EQ(kit::kit_screen_row_text(r), before[r]) << "row " << r;
    int row = -1, col = -1;
    kit::kit_screen_cursor_get(row, col);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(col, 15);
    // Run with its name alone; the prompt settings are the child's only.
    EXPECT_EQ(testutil::read_file(tmp / "record"), "0|DOS Shell $p$g|DOS Shell ${PWD}>\n");
    EXPECT_EQ(std::getenv("PROMPT"), nullptr);
    EXPECT_EQ(std::getenv("PS1"), nullptr);
    auto entries = log();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].line, "== shell " + tmp / "shell.sh" + " ==");
}

// bash gets a start-up file that runs the user's own and then sets the
// prompt; the file is gone after the shell.
TEST_F(ShellTest, BashGetsAStartFileThatSetsThePrompt) {
    // The script must be named bash, since the start-up file depends on the shell's name. It
    // records its argument count and first argument, then copies the file named by the second,
    // because that file is gone once the shell returns. The path itself goes to rcpath.
    testutil::make_dirs(tmp / "bin");
    testutil::write_file(tmp / "bin/bash", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" + tmp / "record" +
                                               "'\ncat \"$2\" >> '" + tmp / "record" + "'\necho \"$2\" > '" +
                                               tmp / "rcpath" + "'\n");
    ::chmod((tmp / "bin/bash").c_str(), 0755);
    use_shell(tmp / "bin/bash");
    start_logged("Esc");
    scr::run_dos_shell(nullptr);
    EXPECT_EQ(testutil::read_file(tmp / "record"),
              "2|--rcfile\n"
              "# The user's own start-up file, then the DOS shell's prompt.\n"
              "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
              "PS1='DOS Shell ${PWD}>'\n");
    std::string rc = testutil::read_file(tmp / "rcpath");
    ASSERT_FALSE(rc.empty());
    // echo ended the path with a line feed. Left in place, it would name a file that never existed
    // and the check below would pass for the wrong reason.
    rc.pop_back();
    EXPECT_FALSE(testutil::file_exists(rc));
}

// The start of the shell is logged before it is tried, so the log holds that line first and then
// the screen with the message, which waits for the scripted Esc.
TEST_F(ShellTest, ShellThatCannotStart) {
    use_shell(tmp / "missing-shell");
    start_logged("Esc");
    kit::kit_window_write_at(kit::kit_whole_screen(), 2, 0, "before the shell");
    scr::run_dos_shell(&kit::kit_whole_screen());

    auto entries = log();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].line, "== shell " + tmp / "missing-shell" + " ==");
    auto shots = screens(entries);
    ASSERT_EQ(shots.size(), 1u);
    // The message stands on the cleared screen; the screen comes back after.
    EXPECT_EQ(shots[0].rows[24].substr(1, 26), "Unable to create DOS shell");
    EXPECT_EQ(shots[0].rows[2], "");
    EXPECT_EQ(kit::kit_screen_row_text(2).substr(0, 16), "before the shell");
}

// QPT_SHELL comes first, then SHELL, then /bin/sh, and an empty SHELL counts as none.
TEST_F(ShellTest, ShellProgramChoice) {
    const char* old_shell = std::getenv("SHELL");
    // The value is copied because the setenv calls below may overwrite the text getenv pointed to.
    // Afterwards old_shell only tells whether the variable was set.
    std::string kept = old_shell ? old_shell : "";
    struct Case {
        const char* qpt_shell;
        const char* shell;
        const char* want;
    } cases[] = {
        {"/opt/x/mysh", "/bin/bash", "/opt/x/mysh"},
        {nullptr, "/bin/bash", "/bin/bash"},
        {nullptr, "", "/bin/sh"},
        {nullptr, nullptr, "/bin/sh"},
    };
    // A case without QPT_SHELL must stay last. TearDown removes that variable only after
    // start_logged, which this test does not call.
    for (const Case& c : cases) {
        if (c.qpt_shell)
            ::setenv("QPT_SHELL", c.qpt_shell, 1);
        else
            ::unsetenv("QPT_SHELL");
        if (c.shell)
            ::setenv("SHELL", c.shell, 1);
        else
            ::unsetenv("SHELL");
        qpt::reload_settings();
        EXPECT_EQ(scr::dos_shell_program(), c.want);
    }
    if (old_shell)
        ::setenv("SHELL", kept.c_str(), 1);
    else
        ::unsetenv("SHELL");
}

}  // namespace

TEST(CountTextLines, BlocksAndTheStop) {
    testutil::TempDir t;
    dos::init_drives("C=" + t.path(), t.path());
    // A line longer than a read block, a tab right at a block's end.
    std::string long_line(65535, 'x');
    long_line += '\t';
    long_line += "yz\r\n";
    testutil::write_file(t / "F.TXT", "ab\n" + long_line + "c\n");
    std::int32_t lines = 0;
    int width = 0;
    ASSERT_EQ(scr::count_text_lines("C:\\F.TXT", lines, width), 1);
    EXPECT_EQ(lines, 3);
    // The tab starts at column 65535. As 65535 % 8 is 7, it moves to 65535 + 9 - 7 = 65537, and y,
    // z and the CR make 65540.
    EXPECT_EQ(width, 65535 + 9 - 65535 % 8 + 3);

    testutil::write_file(t / "F.TXT", std::string(20000, '\n'));
    // The fourth argument stops the count: of 20000 line feeds only 16383 are counted, the
    // smallest number that show_help refuses as too many.
    ASSERT_EQ(scr::count_text_lines("C:\\F.TXT", lines, width, 16383), 1);
    EXPECT_EQ(lines, 16383);
}
