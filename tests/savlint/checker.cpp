/*
 * Judges single records given as text, looks words up in the checker's tables and reads a small
 * stream to its end. The record tests depend on global checker state, so the fixture resets it and
 * builds the definitions before anything is parsed. The table lookups run outside the fixture,
 * without that set-up. The stream test alone covers the ';', line counting and the end of input;
 * the others pass a bare record.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "savlint/checker.h"

namespace {

using namespace slv;

class Checker : public ::testing::Test {
protected:
    void SetUp() override {
        reset_checker_state();
        // A fatal failure here makes gtest skip the test body, so no record is judged against
        // definitions that did not build.
        ASSERT_EQ(build_slv_definitions(), 0);
        EXPECT_EQ(fb::fb_state().fb_print_errors, 0);
    }
};

TEST_F(Checker, JudgesRecords) {
    struct Case {
        const char* text;
        int ok;
    } cases[] = {
        {"l,1,2,3,cfg,zqt01,pump", 1},
        {"L,1,2,3,nbs,ZQT01,pump", 0},
        {"S,1,2,3,nbs,ZQT01,pump", 1},
        {"S,1,2,3,both,ZQT01,pump", 1},
        {"S,1,2,3,all,ZQT01,pump", 0},
        {"L,1,2,3,C_PROG,ZYK01,pump", 1},
        {"V,1,2,3,,ZQT01,pump", 1},
        {"V,1,2,3,xyz,ZQT01,pump", 1},
        {"L,1,2,3,,ZQT01,pump", 0},
        {"L,251,2,3,cfg,ZQT01,pump", 0},
        {"L,1,2,32,cfg,ZQT01,pump", 0},
        {"L,1,2,-2,cfg,ZQT01,pump", 0},
        {"L,1,2,-1,cfg,ZQT01,pump", 1},
        {"L,1,2,3,cfg,ZQT01,9pump", 0},
        {"L,1,2,3,cfg,ZQT09,pump", 0},
        {"L,1,2,3,cfg,ZQT01", 0},
        {"L,1,2,3,cfg,ZQT01,pump,x", 0},
        {"L,1,2,3,cfg,ZQT01,\"  pump\"", 1},
        {"\"L\",1,2,3,\"cfg\",\"ZQT01\",\"pump\"", 1},
        {"  s,0,0,0,CFG,zrv02a,a", 1},
        {"L,1,2,3,cfg,ZQT01,abcdefghijklmnopqrstu", 0},
        {"D,7200", 1},
        {"D,0", 1},
        {"D,7201", 0},
        {"D,-1", 0},
        {"D,1,2", 0},
        {"X,1", 0},
        {"", 0},
        // A PCU number that wraps to a valid one in 32 bits is still out of range.
        {"L,4294967297,2,3,cfg,ZQT01,pump", 0},
        {"L,0x100000001,2,3,cfg,ZQT01,pump", 0},
    };
    for (const auto& c : cases) {
        slv_record r;
        EXPECT_EQ(parse_slv_record(r, c.text), c.ok) << c.text;
    }
}

TEST_F(Checker, FillsTheParsedRecord) {
    slv_record r;
    ASSERT_EQ(parse_slv_record(r, "l,10,20,-1,c_prog, zhy03 ,\" pump\""), 1);
    EXPECT_EQ(r.letter, 'L');
    EXPECT_EQ(r.numbers[0], 10);
    EXPECT_EQ(r.numbers[1], 20);
    EXPECT_EQ(r.numbers[2], -1);
    EXPECT_EQ(r.option, 4);
    // The model loses the blanks around it but keeps its case, unlike the letter, which is stored
    // as a capital.
    EXPECT_STREQ(r.model, "zhy03");
    EXPECT_EQ(r.subset, 2);
    EXPECT_EQ(r.name_first, 'p');
    ASSERT_EQ(parse_slv_record(r, "D,99"), 1);
    EXPECT_EQ(r.numbers[0], 99);
}

TEST(CheckerLookups, TablesAndTrim) {
    EXPECT_EQ(is_known_model(" zrv02b\t"), 1);
    EXPECT_EQ(is_known_model("ZRV02"), 0);
    EXPECT_EQ(subset_model_index("ZHY05"), 4);
    // ZQT01 is accepted as a model in the records above, yet has no index here: the subset does
    // not hold every model.
    EXPECT_EQ(subset_model_index("ZQT01"), -1);
    EXPECT_EQ(option_keyword_value("All", 'L'), 7);
    EXPECT_EQ(option_keyword_value("both", 'L'), -1);
    EXPECT_EQ(option_keyword_value("cfg", 'V'), -1);
    EXPECT_EQ(trim_copy(" \t\r\n\v\f"), "");
    EXPECT_EQ(trim_copy("  a b \n"), "a b");
}

TEST_F(Checker, EndOfFileResetsTheCounters) {
    std::string data = "D,1;\n\nD,x;\n";
    // The stream reads from data's own buffer, so the string must outlive f.
    std::FILE* f = ::fmemopen(data.data(), data.size(), "r");
    slv_record r;
    slv_check_result res;
    EXPECT_EQ(check_slv_record(f, r, res), 0);
    EXPECT_EQ(res.line_no, 1);
    EXPECT_EQ(res.ok, 1);
    EXPECT_EQ(check_slv_record(f, r, res), 0);
    EXPECT_EQ(res.line_no, 3);
    EXPECT_EQ(res.ok, 0);
    EXPECT_EQ(check_slv_record(f, r, res), -1);
    EXPECT_EQ(fb::fb_state().fb_line_no, 0);
    EXPECT_EQ(fb::fb_state().fb_record_no, 0);
    std::fclose(f);
}

}  // namespace
