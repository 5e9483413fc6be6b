// Reading the menu file: its faults, each fatal, and the fields as read.
#include "plotq/menufile.h"

#include "tests/plotq/menu_fixture.h"

namespace {

using namespace menutest;

TEST_F(MenuTest, FaultsInTheFileAreFatal) {
    // Ten fields, counted from the H as field 1, so the menu number is field 2, the title field 3
    // and the choice column field 10. The comma after 12 is needed: the case that drops it fails
    // at field 10.
    const std::string hdr = "H,0,\"T\",0,5,10,6,30,7,12,\n";
    const std::string two = "O,\"one\"\nO,\"two\"\n";
    struct Case {
        const char* what;
        std::string file;  // none when null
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
    // The case without a file has to come first, before menu_file has written one into the test's
    // drive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has called SetUp once already; calling it again clears the menu state, so
        // a load that broke off half way in one case can't colour the next.
        SetUp();
        if (c.exists) menu_file(c.file);
        // The Esc is there to answer the "ESC to continue" of the fatal message, whose text
        // fatal_text then cuts from the bottom row.
        start("Esc");
        EXPECT_EQ(fatal_text([] { plotq::load_menu_file(DIR, 102); }), c.message);
    }
}

// Three menus in one file, numbered 3, 4 and 5, so the fields of one can't pass for those of
// another.
TEST_F(MenuTest, FieldsAsRead) {
    menu_file(
        "* menus\n"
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
    // Choices and labels share one list, choices first in file order: two O lines and one L line
    // make three items, while choice_count stays 2.
    ASSERT_EQ(m->items.size(), 3u);
    EXPECT_EQ(m->items[0].text, "c:\\QPT\\one");
    // A choice's place is worked out, not read: the row is first_choice_row plus its index (7 + 0,
    // then 7 + 1 = 8), and the column is choice_col plus 2 (12 + 2 = 14). A label brings its own
    // row and column.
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
    // One choice and the unfinished last line's label.
    EXPECT_EQ(m->items.size(), 2u);

    EXPECT_EQ(menu(0), nullptr);
    auto& letters = plotq::menu_state().choice_letter_files;
    // The table is indexed by the number of choices less two: entry 0 has 2 rows and entry 18 has
    // 20, ending in T, the twentieth letter. It is filled although no menu in this file has 20
    // choices.
    ASSERT_NE(letters[18], nullptr);
    EXPECT_EQ(letters[18]->rows, 20);
    EXPECT_EQ(letters[18]->text[19], "T");
    EXPECT_EQ(letters[0]->rows, 2);
}

}  // namespace
