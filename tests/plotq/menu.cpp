/*
 * Drives plotq's menus with scripted keys and checks the choice returned, what was drawn, and the
 * messages for menus that are refused. The keys are queued and the menu file loaded before
 * show_menu is called, which then uses the keys up. Screens shown while a menu waited are read
 * back from the log; what it leaves behind is read from the live screen. Loaded menus stay between
 * calls, so reset_menu_state goes before another load in the same test.
 */
#include "plotq/menu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dos/files.h"
#include "tests/plotq/menu_fixture.h"

namespace {

using namespace menutest;

TEST_F(MenuTest, ShowRefusesBadMenus) {
    // Menu 0 has one choice and menu 1 has 21; both load without complaint and are refused only
    // when shown.
    std::string ones = "H,0,\"T\",0,5,10,6,30,7,12,\nO,\"only\"\n";
    std::string many = "H,1,\"T\",0,0,10,25,30,1,12,\n";
    for (int i = 0; i < 21; ++i) many += "O,\"x\"\n";
    menu_file(ones + many + "H,2,\"T\",0,0,10,25,30,1,12,\nO,\"a\"\nO,\"b\"\n");
    struct Case {
        int number;
        const char* message;
    } cases[] = {
        {50, "Menu Number Out of Range"},      {-1, "Menu Number Out of Range"},      {7, "Menu Number Not Defined"},
        {0, "Menu Choice Count Out of Range"}, {1, "Menu Choice Count Out of Range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Esc is queued so that a menu wrongly accepted would end instead of waiting for a key.
        start("Esc");
        plotq::reset_menu_state();
        plotq::load_menu_file(DIR, 102);
        EXPECT_EQ(fatal_text([&] { plotq::show_menu(c.number, 0); }), c.message);
    }
}

// Twelve choices in a bordered window at rows 4..19, columns 20..49; the
// letters at column 23, the texts from column 25.
const std::string twelve = [] {
    // The H line gives the window as row 4, column 20, 16 rows by 30 columns, then the first
    // letter at row 6, column 23; the twelfth choice therefore lands on row 17.
    std::string f = "H,0,\"CHOOSE\",0,4,20,16,30,6,23,MENU.HLP\n";
    for (int i = 0; i < 12; ++i) f += "O,\"choice " + std::string(1, char('a' + i)) + "\"\n";
    return f + "L,21,2,\"a label\"\nH,1,\"INSIDE\",1,4,20,5,10,5,23,\nO,\"p\"\nO,\"q\"\n";
}();

TEST_F(MenuTest, TwelveChoicesShownAndPicked) {
    menu_file(twelve);
    // A letter only moves the highlight: k goes to K, Up to J, and Enter then returns J. Esc
    // returns 27 wherever the highlight is.
    struct Case {
        const char* keys;
        int result;
    } cases[] = {
        {"Down Down Down Down Enter", 'E'},
        {"End Enter", 'L'},
        {"\"k\" Up Enter", 'J'},
        {"Down Esc", 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        start(c.keys);
        plotq::reset_menu_state();
        plotq::load_menu_file(DIR, 102);
        EXPECT_EQ(plotq::show_menu(0, 0), c.result);
    }

    start("Down Enter");
    plotq::reset_menu_state();
    plotq::load_menu_file(DIR, 102);
    kit::KitKeyTable* before = kit::kit_key_table_current();
    EXPECT_EQ(plotq::show_menu(0, 0), 'B');
    EXPECT_EQ(kit::kit_key_table_current(), before);
    auto shots = screens(log());
    // One screen is logged for each key waited for: the opening one before Down, and the moved
    // highlight before Enter.
    ASSERT_EQ(shots.size(), 2u);
    const LogEntry& s = shots[0];
    // (30 - 6) / 2 leaves 12 blanks before the title, so it starts at column 32.
    EXPECT_EQ(s.rows[3].substr(20), std::string(12, ' ') + "CHOOSE") << "title centred above the window";
    EXPECT_EQ(attr_at(s, 3, 32), TEXT);
    EXPECT_EQ(s.rows[4], std::string(20, ' ') + "\u250c" + repeat("\u2500", 28) + "\u2510");
    EXPECT_EQ(attr_at(s, 4, 20), BORDER);
    EXPECT_EQ(s.rows[6], std::string(20, ' ') + "\u2502  A choice a" + std::string(16, ' ') + "\u2502");
    // substr counts bytes; 20 is still the column because only blanks come before the first border
    // character.
    EXPECT_EQ(s.rows[17].substr(20), "\u2502  L choice l" + std::string(16, ' ') + "\u2502");
    EXPECT_EQ(attr_at(s, 6, 22), LIT);
    EXPECT_EQ(attr_at(s, 6, 23), LIT);
    EXPECT_EQ(attr_at(s, 7, 23), LETTER);
    EXPECT_EQ(attr_at(s, 7, 25), TEXT);
    EXPECT_EQ(s.rows[21], "  a label");
    EXPECT_EQ(s.rows[24], "Alt-H Help") << "the key line of a menu with a help name";
    EXPECT_EQ(attr_at(shots[1], 7, 23), LIT) << "Down moved the highlight";

    // Without MENU_KEEP the window and the title are gone afterwards; the texts stay.
    EXPECT_EQ(kit::kit_screen_row_text(3), std::string(80, ' '));
    EXPECT_EQ(kit::kit_screen_attr(3, 32), BLANK);
    EXPECT_EQ(kit::kit_screen_row_text(6).substr(20, 5), "     ");
    EXPECT_EQ(kit::kit_screen_attr(6, 20), BLANK);
    EXPECT_EQ(kit::kit_screen_row_text(21).substr(0, 9), "  a label");
    EXPECT_EQ(scr::current_help_name(), std::string("MENU.HLP"));
}

TEST_F(MenuTest, KeptMenuStaysTitleInsideAndCut) {
    menu_file(twelve);
    start("Down Enter");
    plotq::load_menu_file(DIR, 102);
    EXPECT_EQ(plotq::show_menu(0, plotq::MENU_KEEP), 'B');
    EXPECT_EQ(kit::kit_screen_row_text(3).substr(32, 6), "CHOOSE");
    // The live screen holds code page 437 bytes, where 0xB3 is the upright line that the log gives
    // as UTF-8.
    EXPECT_EQ(kit::kit_screen_row_text(7).substr(20, 13), "\xB3  B choice b");
    EXPECT_EQ(kit::kit_screen_attr(7, 23), LIT);
    EXPECT_EQ(kit::kit_screen_attr(6, 23), LETTER);

    // A title inside the window and wider than it: cut to the width and
    // written from the menu's left column over the top border.
    start("Enter");
    plotq::show_menu(1, plotq::MENU_KEEP | plotq::MENU_NOBORDER);
    EXPECT_EQ(kit::kit_screen_row_text(4).substr(20, 10), "  INSIDE  ") << "no border drawn";
    start("Enter");
    plotq::reset_menu_state();
    menu_file("H,0,\"A TITLE TOO WIDE FOR IT\",1,4,20,5,10,5,23,\nO,\"p\"\nO,\"q\"\n");
    plotq::load_menu_file(DIR, 102);
    plotq::show_menu(0, plotq::MENU_KEEP);
    // The ten columns from 20 hold "A TITLE TO"; reading from column 19 also shows the blank on
    // each side.
    EXPECT_EQ(kit::kit_screen_row_text(4).substr(19, 12), " A TITLE TO ");
    EXPECT_EQ(kit::kit_screen_attr(4, 20), TEXT);
    EXPECT_EQ(kit::kit_screen_row_text(5).substr(20, 10), "\xB3  A p   \xB3");
    // The empty last field of the H line means no help name, and the current name is then null.
    EXPECT_EQ(scr::current_help_name(), nullptr);
}

TEST_F(MenuTest, HelpKeyHelpAndShellKeys) {
    // The menu file's directory is the help directory.
    testutil::write_file(tmp / "D/MENU.HLP", "menu help\r\n");
    testutil::write_file(tmp / "D/KEYS.HLP", "key help\r\n");
    testutil::write_file(tmp / "shell.sh", "#!/bin/sh\n: > '" + tmp / "shell-ran" + "'\n");
    ::chmod((tmp / "shell.sh").c_str(), 0755);
    use_shell(tmp / "shell.sh");
    menu_file(twelve);
    start_logged("AltH Esc AltK Esc AltX Down Enter");
    plotq::load_menu_file(DIR, 102);
    EXPECT_EQ(plotq::show_menu(0, 0), 'B');
    // The files are closed before the log is read, so that nothing written is still held in a
    // buffer.
    kit::kit_close_files();

    std::vector<std::string> seen;
    for (const LogEntry& e : log()) {
        if (e.line.rfind("== shell ", 0) == 0) seen.push_back("shell");
        if (!e.is_screen()) continue;
        // Help is looked for first, since row 6 of the menu may still show around a help window.
        if (e.rows[14] == box_line("menu help"))
            seen.push_back("menu help");
        else if (e.rows[14] == box_line("key help"))
            seen.push_back("key help");
        else if (e.rows[6].find("A choice a") != std::string::npos)
            seen.push_back("menu");
        else
            seen.push_back("other");
    }
    // The last two menus are the screen after the shell and the one after Down; Enter closes the
    // menu without another.
    std::vector<std::string> want = {"menu", "menu help", "menu", "key help", "menu", "shell", "menu", "menu"};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(testutil::file_exists(tmp / "shell-ran"));
}

TEST_F(MenuTest, ShippedMenuFile) {
    dos::init_drives(std::string("C=") + QPT_SOURCE_DIR + "/data/c", tmp.path());
    start("\"e\" Enter");
    plotq::load_menu_file("c:/QPT2", 102);
    const plotq::menu_record* m = menu(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->choice_count, 5);
    EXPECT_EQ(m->items[0].text.substr(13), "c:\\QPT\\STD.150");
    ASSERT_TRUE(m->has_help_name);
    EXPECT_TRUE(dos::exists("c:/QPT2\\" + m->help_name));
    EXPECT_EQ(plotq::show_menu(0, plotq::MENU_KEEP), 'E');
}

}  // namespace
