/*
 * Checks what scr::check_field and scr::limit_text make of typed text, using the fields of one
 * small screen description that SetUp loads. A test picks a field by index, passes a writable
 * text, then compares the result, the number stored in the field, the text and the collected
 * messages. messages() hands over what has gathered since its last call, so its place among the
 * checks matters. The table test goes through the field types; the later ones change options,
 * limits or choices and look at single rules.
 */
#include "screenlib/checks.h"

#include <cstring>

#include "screen_fixture.h"

namespace {

using screentest::Load;

class FieldCheck : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The order of the F lines fixes the index used in l[n], so a line put in the middle
        // shifts the fields that the tests mean. The fifth value is the type; W and C lines belong
        // to the F line before them.
        dsc(100,
            "H,1,1,,0,2,1,10,78\n"
            "F,3,20,8,1,,1,99\n"                                                           // 0: 32-bit, 1 to 99
            "F,4,20,8,2,,,50\n"                                                            // 1: 16-bit, high 50
            "F,5,20,8,1\n"                                                                 // 2: 32-bit
            "F,6,20,8,2\n"                                                                 // 3: 16-bit
            "F,7,20,8,3,,,1E+10\n"                                                         // 4: double, high 1E+10
            "F,8,20,3,5\n"                                                                 // 5: Y/N
            "F,9,20,8,4\n"                                                                 // 6: text
            "F,10,20,8,3,,-1000,1000\n"                                                    // 7: double, both
            "F,11,20,8,4\nW,12,20,6,30,3,1,2,0\nC,\"Red\",\"01\"\nC,\"Green\",\"02\"\n");  // 8
        l = load(100, 1);
        // SCREEN_LOADED, not SCREEN_CACHED: the description was read again, so options or limits
        // changed by one test do not reach the next.
        ASSERT_EQ(l.result, scr::SCREEN_LOADED);
    }
    Load l;
};

struct Case {
    int field;
    const char* text;
    int result;
    const char* message;  // nullptr: none
    double number;        // the number left (by the field's type)
    const char* text_after;
};

double number_of(const scr::screen_field& f) {
    switch (f.type) {
    case 1: return f.number.as_long;
    case 2:
    case 5: return f.number.as_short;
    default: return f.number.as_double;
    }
}

TEST_F(FieldCheck, ByType) {
    // The number is stored before the limits are compared: "100" breaks the high limit 99 yet
    // leaves 100, while "12a" fails to convert and leaves the starting 77. Blank text in a number
    // field counts as 0 and skips the limits, so "   " passes in field 0 where "0" is refused.
    const std::vector<Case> cases = {
        {0, "100", 0, " Low limit = 1 High limit = 99", 100, "100"},
        {0, "0", 0, " Low limit = 1 High limit = 99", 0, "0"},
        {0, "50", 1, nullptr, 50, "50"},
        {0, "   ", 1, nullptr, 0, "   "},
        {1, "60", 0, " High limit = 50", 60, "60"},
        {1, "-900", 1, nullptr, -900, "-900"},
        {2, "12a", 0, "Entry must be numeric", 77, "12a"},
        {2, "99999999999", 0, "Entry must be numeric", 77, "99999999999"},
        {3, "32768", 0, "Entry must be numeric", 77, "32768"},
        {3, "-32768", 0, "Entry must be numeric", 77, "-32768"},
        {3, "-32767", 1, nullptr, -32767, "-32767"},
        {4, "2E+10", 0, " High limit = 1E+10", 2E+10, "2E+10"},
        {4, "1.5", 1, nullptr, 1.5, "1.5"},
        {4, "", 1, nullptr, 0, ""},
        {5, "y", 1, nullptr, 1, "Y"},
        {5, " Y", 1, nullptr, 1, " Y"},
        {5, "n", 1, nullptr, 0, "N"},
        {5, "yes", 0, "Entry must be \"Y\" or \"N\"", 77, "yes"},
        {5, "  ", 1, nullptr, 77, "  "},
        {6, "abc1", 1, nullptr, 77, "abc1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text + "'");
        scr::screen_field& f = l[c.field];
        f.number.as_double = 0;
        // 77 marks a number the check did not touch. It goes into the member that fits the type,
        // the same one number_of reads back.
        if (f.type == 1)
            f.number.as_long = 77;
        else if (f.type == 2 || f.type == 5)
            f.number.as_short = 77;
        else if (f.type == 3)
            f.number.as_double = 77;
        char text[16] = {};
        std::strcpy(text, c.text);
        EXPECT_EQ(scr::check_field(f, text, 1), c.result);
        // The conditional keeps a null message from being made into a std::string, which is
        // undefined behaviour.
        EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        if (f.type != 4) {
            EXPECT_DOUBLE_EQ(number_of(f), c.number);
        }
        EXPECT_STREQ(text, c.text_after);
    }
}

TEST_F(FieldCheck, UpperCaseAndDisplayOnly) {
    char text[16] = "abc1";
    l[6].options |= scr::OPT_UPPER_CASE;
    EXPECT_EQ(scr::check_field(l[6], text, 1), 1);
    EXPECT_STREQ(text, "ABC1");
    // Display-only fields are never told about, and not changed.
    l[6].options |= scr::OPT_DISPLAY_ONLY;
    // Upper-casing is still switched on here, so the unchanged "abc" shows that display-only wins
    // over it.
    std::strcpy(text, "abc");
    EXPECT_EQ(scr::check_field(l[6], text, 1), 1);
    EXPECT_STREQ(text, "abc");
    l[2].options |= scr::OPT_DISPLAY_ONLY;
    // The text is still "abc", which is no number: a display-only field is refused too, just
    // without a message.
    EXPECT_EQ(scr::check_field(l[2], text, 1), 0);
    l[0].options |= scr::OPT_DISPLAY_ONLY;
    std::strcpy(text, "500");
    // 500 is above the limit 99 but accepted: display-only drops the limit test, not the
    // conversion, so the number is stored.
    EXPECT_EQ(scr::check_field(l[0], text, 1), 1);
    EXPECT_EQ(l[0].number.as_long, 500);
    l[5].options |= scr::OPT_DISPLAY_ONLY;
    std::strcpy(text, "x");
    EXPECT_EQ(scr::check_field(l[5], text, 1), 0);
    l[8].options |= scr::OPT_DISPLAY_ONLY;
    std::strcpy(text, "Blue");
    EXPECT_EQ(scr::check_field(l[8], text, 1), 1);
    EXPECT_TRUE(messages().empty());
}

// Refuses whatever it gets, so the result tells whether check_field called it; "ok" alone would
// pass.
int refuse(scr::screen_field&) { return 0; }

TEST_F(FieldCheck, ExtraCheckOnlyWithTheSwitch) {
    l[6].check = refuse;
    char text[16] = "ok";
    EXPECT_EQ(scr::check_field(l[6], text, 0), 1);
    EXPECT_EQ(scr::check_field(l[6], text, 1), 0);
}

TEST_F(FieldCheck, LimitTexts) {
    char buffer[scr::LIMIT_TEXT_SIZE];
    // The flags come as high, then low, the reverse of the printed order, and the type is the
    // argument's, not the field's. A double fills seven columns: "-1E+03" gets one blank on its
    // right, "1E+03" two.
    scr::limit_text(buffer, sizeof buffer, 1, 1, 3, l[7]);
    EXPECT_STREQ(buffer, " Low limit = -1E+03  High limit = 1E+03  ");
    scr::limit_text(buffer, sizeof buffer, 1, 0, 3, l[4]);
    EXPECT_STREQ(buffer, " High limit = 1E+10  ");
    scr::limit_text(buffer, sizeof buffer, 0, 1, 1, l[0]);
    EXPECT_STREQ(buffer, " Low limit = 1");
    scr::limit_text(buffer, sizeof buffer, 1, 1, 4, l[0]);
    EXPECT_STREQ(buffer, "");
    l[7].limits.d = {0.5, 123.0};
    scr::limit_text(buffer, sizeof buffer, 1, 1, 3, l[7]);
    EXPECT_STREQ(buffer, " Low limit = 0.5     High limit = 1.2E+02");
    l[0].limits.l = {-2147483647, 2147483647};
    scr::limit_text(buffer, sizeof buffer, 1, 1, 1, l[0]);
    EXPECT_STREQ(buffer, " Low limit = -2147483647 High limit = 2147483647");
    // Ten bytes hold nine characters and the closing NUL.
    char small[10];
    scr::limit_text(small, sizeof small, 1, 1, 1, l[0]);
    EXPECT_STREQ(small, " Low limi");
}

// The match inside the check works on the text being checked and takes down
// any list it opened; its verdict leaves the result alone.
TEST_F(FieldCheck, ChoiceMatchOfTheCheckedText) {
    scr::screen_field& f = l[8];
    for (int r = 0; r < 25; ++r) kit::kit_window_write_at(kit::kit_whole_screen(), r, 0, std::string(80, '.').c_str());
    std::strcpy(f.edit, "Green");  // an edit copy left from an earlier show
    char value[16] = "01";
    EXPECT_EQ(scr::check_field(f, value, 1), 1);
    EXPECT_EQ(f.choices->chosen, 0);
    EXPECT_STREQ(value, "01");
    EXPECT_STREQ(f.edit, "Green");
    EXPECT_TRUE(messages().empty());

    std::strcpy(value, "Blue");
    EXPECT_EQ(scr::check_field(f, value, 1), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Entry must exist in choice help list"});
    // The list covers rows 12 to 17 while it is open, and row 11 is the one above it.
    for (int r = 11; r <= 17; ++r) EXPECT_EQ(kit::kit_screen_row_text(r), std::string(80, '.')) << r;

    // On the editor's own copy the choice's text is left there.
    std::strcpy(f.edit, "02");
    EXPECT_EQ(scr::check_field(f, f.edit, 1), 1);
    EXPECT_STREQ(f.edit, "Green   ");
    EXPECT_EQ(f.choices->chosen, 1);

    // Refused, blank or free, the editor's copy keeps its bytes.
    const std::string nul_tail("Blue\0\0\0\0\0", 9);
    const std::string blank_nul("  \0\0\0\0\0\0\0", 9);
    for (const std::string& before : {nul_tail, blank_nul}) {
        for (std::uint8_t free : {0, 1}) {
            f.choices->free = free;
            std::memcpy(f.edit, before.data(), before.size());
            scr::check_field(f, f.edit, 1);
            messages();
            EXPECT_EQ(std::string(f.edit, 9), before) << int(free);
        }
    }
}

}  // namespace
