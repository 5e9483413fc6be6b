#include "plotq/menu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/program_exit.h"
#include "dos/files.h"
#include "screenlib/keyline.h"
#include "screenlib/setup.h"
#include "tests/screenlib/help_fixture.h"

namespace {

using namespace helptest;

constexpr const char* DIR = "c:/D";
constexpr const char* PATH = "c:/D\\m_scr102.dsc";

// Attribute bytes of the menu codes with the kit's defaults.
constexpr int TEXT = 0x03;      // 43
constexpr int LETTER = 0x04;    // 44
constexpr int BORDER = 0x01;    // 42
constexpr int LIT = 0x1F;       // 52
constexpr int BLANK = 0x07;     // 0

class MenuTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        plotq::reset_menu_state();
        testutil::make_dirs(tmp / "D");
    }
    void TearDown() override {
        kit::kit_key_table_set(nullptr);
        plotq::reset_menu_state();
        HelpTest::TearDown();
    }
    void menu_file(const std::string& text) { testutil::write_file(tmp / "D/M_SCR102.DSC", testutil::crlf(text)); }

    // Loads (or shows) and expects the fatal end: the message on the bottom
    // row of the last screen, exit code 1.
    template <class F>
    std::string fatal_text(F&& call) {
        try {
            call();
        } catch (const qpt::ProgramExit& e) {
            EXPECT_EQ(e.code, 1);
            auto shots = screens(log());
            if (shots.empty()) return "(no screen)";
            std::string row = shots.back().rows[24];
            size_t esc = row.find("ESC to continue");
            return rtrim(row.substr(1, esc == std::string::npos ? std::string::npos : esc - 1));
        }
        return "(no fatal end)";
    }
    const plotq::menu_record* menu(int n) { return plotq::menu_state().menu_table[n].get(); }
};

TEST_F(MenuTest, FaultsInTheFileAreFatal) {
    const std::string hdr = "H,0,\"T\",0,5,10,6,30,7,12,\n";
    const std::string two = "O,\"one\"\nO,\"two\"\n";
    struct Case {
        const char* what;
        std::string file;   // none when null
        bool exists;
        std::string message;
    } cases[] = {
        {"no file", "", false, "Error Opening Menu File"},
        {"empty", "", true, std::string("Unexpected End of File - ") + PATH},
        {"comments and blanks only", "* one\n\n \t\n*two\n", true, std::string("Unexpected End of File - ") + PATH},
        {"H line last", "* c\n" + hdr, true, std::string("Unexpected EOF - Line 2 of ") + PATH},
        {"first line no header", "* c\nO,\"x\"\n", true, std::string("Err In Hdr Field - Line 2 File ") + PATH},
        {"O after L", hdr + two + "L,1,1,\"lab\"\nO,\"x\"\n", true,
         std::string("Err In Hdr Field - Line 5 File ") + PATH},
        {"6th field", "H,0,\"T\",0,5,X,6,30,7,12,\n" + two, true, std::string("Short Err (") + PATH + ") Line 1 Fld 6"},
        {"7th field", "H,0,\"T\",0,5,10,6x,30,7,12,\n" + two, true,
         std::string("Short Err (") + PATH + ") Line 1 Fld 7"},
        {"choice column last on the line", "H,0,\"T\",0,5,10,6,30,7,12\n" + two, true,
         std::string("Short Err (") + PATH + ") Line 1 Fld 10"},
        {"empty fields are not counted", "*\nH,,0,,\"T\",0,5,10,6,30,7,x,\n" + two, true,
         std::string("Short Err (") + PATH + ") Line 2 Fld 10"},
        {"menu number 50", "H,50,\"T\",0,5,10,6,30,7,12,\n" + two, true,
         std::string("Short Err (") + PATH + ") Line 1 Fld 2"},
        {"menu number -1", "H,-1,\"T\",0,5,10,6,30,7,12,\n" + two, true,
         std::string("Short Err (") + PATH + ") Line 1 Fld 2"},
        {"label row", hdr + two + "L,1x,1,\"lab\"\n", true, std::string("Short Err (") + PATH + ") Line 4 Fld 2"},
        // 255 characters are one line; the rest of a longer comment is a line of its own.
        {"long comment", "*" + std::string(299, 'c') + "\n" + hdr + two, true,
         std::string("Err In Hdr Field - Line 2 File ") + PATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.exists) menu_file(c.file);
        start("Esc");
        EXPECT_EQ(fatal_text([] { plotq::load_menu_file(DIR, 102); }), c.message);
    }
}

TEST_F(MenuTest, FieldsAsRead) {
    menu_file("* menus\n"
              "H,3,\"A, B \\\"C\\\"\",1,5,10,6,30,7,12,  MENU.HLP  more\n"
              "O,\"c:\\\\QPT\\\\one\"\n"
              "O,two\n"
              "L,20,4,\"label\"\n"
              "\n"
              "H,,4,\"T\",0,,1,2,3,4,5,6,\n"
              "O,\"x\"\nO,\"y\"\nO,\"z\"\n"
              "H,5,\"\",0,1,2,3,4,5,6,MENU.HLP\n"
              "O,\"p\"\nL,1,2,\"q\"");
    start("");
    plotq::load_menu_file(DIR, 102);

    const plotq::menu_record* m = menu(3);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->has_title);
    EXPECT_EQ(m->title, "A, B \"C\"");
    EXPECT_EQ(m->flags, 1);
    EXPECT_EQ(m->top_row, 5);
    EXPECT_EQ(m->left_col, 10);
    EXPECT_EQ(m->height, 6);
    EXPECT_EQ(m->width, 30);
    EXPECT_EQ(m->first_choice_row, 7);
    EXPECT_EQ(m->choice_col, 12);
    EXPECT_EQ(m->help_name, "MENU.HLP");
    EXPECT_EQ(m->choice_count, 2);
    ASSERT_EQ(m->items.size(), 3u);
    EXPECT_EQ(m->items[0].text, "c:\\QPT\\one");
    EXPECT_EQ(m->items[0].row, 7);
    EXPECT_EQ(m->items[0].col, 14);
    EXPECT_EQ(m->items[1].text, "w") << "first and last characters are dropped, quotes or not";
    EXPECT_EQ(m->items[1].row, 8);
    EXPECT_EQ(m->items[2].text, "label");
    EXPECT_EQ(m->items[2].row, 20);
    EXPECT_EQ(m->items[2].col, 4);

    // Two commas in a row separate like one; a comma after the choice column
    // and only the line end: no help name.
    m = menu(4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->top_row, 1);
    EXPECT_EQ(m->choice_col, 6);
    EXPECT_FALSE(m->has_help_name);
    EXPECT_EQ(m->choice_count, 3);

    // An empty title is none; a help name last on its line is whole; the file
    // may end after an L line without a line end.
    m = menu(5);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->has_title);
    EXPECT_EQ(m->help_name, "MENU.HLP");
    EXPECT_EQ(m->items.size(), 2u);

    EXPECT_EQ(menu(0), nullptr);
    auto& letters = plotq::menu_state().choice_letter_files;
    ASSERT_NE(letters[18], nullptr);
    EXPECT_EQ(letters[18]->rows, 20);
    EXPECT_EQ(letters[18]->text[19], "T");
    EXPECT_EQ(letters[0]->rows, 2);
}

TEST_F(MenuTest, ShowRefusesBadMenus) {
    std::string ones = "H,0,\"T\",0,5,10,6,30,7,12,\nO,\"only\"\n";
    std::string many = "H,1,\"T\",0,0,10,25,30,1,12,\n";
    for (int i = 0; i < 21; ++i) many += "O,\"x\"\n";
    menu_file(ones + many + "H,2,\"T\",0,0,10,25,30,1,12,\nO,\"a\"\nO,\"b\"\n");
    struct Case {
        int number;
        const char* message;
    } cases[] = {
        {50, "Menu Number Out of Range"},
        {-1, "Menu Number Out of Range"},
        {7, "Menu Number Not Defined"},
        {0, "Menu Choice Count Out of Range"},
        {1, "Menu Choice Count Out of Range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        start("Esc");
        plotq::reset_menu_state();
        plotq::load_menu_file(DIR, 102);
        EXPECT_EQ(fatal_text([&] { plotq::show_menu(c.number, 0); }), c.message);
    }
}

// Twelve choices in a bordered window at rows 4..19, columns 20..49; the
// letters at column 23, the texts from column 25.
const std::string twelve = [] {
    std::string f = "H,0,\"CHOOSE\",0,4,20,16,30,6,23,MENU.HLP\n";
    for (int i = 0; i < 12; ++i) f += "O,\"choice " + std::string(1, char('a' + i)) + "\"\n";
    return f + "L,21,2,\"a label\"\nH,1,\"INSIDE\",1,4,20,5,10,5,23,\nO,\"p\"\nO,\"q\"\n";
}();

TEST_F(MenuTest, TwelveChoicesShownAndPicked) {
    menu_file(twelve);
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
    ASSERT_EQ(shots.size(), 2u);
    const LogEntry& s = shots[0];
    EXPECT_EQ(s.rows[3].substr(20), std::string(12, ' ') + "CHOOSE") << "title centred above the window";
    EXPECT_EQ(attr_at(s, 3, 32), TEXT);
    EXPECT_EQ(s.rows[4], std::string(20, ' ') + "\u250c" + repeat("\u2500", 28) + "\u2510");
    EXPECT_EQ(attr_at(s, 4, 20), BORDER);
    EXPECT_EQ(s.rows[6], std::string(20, ' ') + "\u2502  A choice a" + std::string(16, ' ') + "\u2502");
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
    EXPECT_EQ(kit::kit_screen_row_text(4).substr(19, 12), " A TITLE TO ");
    EXPECT_EQ(kit::kit_screen_attr(4, 20), TEXT);
    EXPECT_EQ(kit::kit_screen_row_text(5).substr(20, 10), "\xB3  A p   \xB3");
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
    kit::kit_close_files();

    std::vector<std::string> seen;
    for (const LogEntry& e : log()) {
        if (e.line.rfind("== shell ", 0) == 0) seen.push_back("shell");
        if (!e.is_screen()) continue;
        if (e.rows[14] == box_line("menu help")) seen.push_back("menu help");
        else if (e.rows[14] == box_line("key help")) seen.push_back("key help");
        else if (e.rows[6].find("A choice a") != std::string::npos) seen.push_back("menu");
        else seen.push_back("other");
    }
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
