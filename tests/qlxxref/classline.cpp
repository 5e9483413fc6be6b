/*
 * Checks class lines on their way from text to value: parsing a line into a record's slots,
 * evaluating a slot's expression for a given x, and fetching the constants of the class a drawing
 * record belongs to. The tests that look classes up by code build a fixture workspace first; the
 * others work on bare expressions or on records of their own. A bad expression comes back as value
 * 0 with an error code, whereas a bad line or an unknown class ends the run through ProgramExit.
 */
#include "qlxxref/classline.h"

#include <gtest/gtest.h>

#include "common/program_exit.h"
#include "tests/qlxxref/fixture_drawing.h"

namespace {

TEST(ClassLine, ExpressionValues) {
    struct Case {
        const char* expr;
        int x;
        int value;
        int error;
    };
    // Results wrap to signed 16 bits: 300*300 is 90000, less 65536 gives 24464, and the literal
    // 65537 becomes 1. Operators of equal rank go from left to right, so 2*3%4 is 6%4 = 2.
    // Division drops the fraction towards zero (0-7/2 is -3) and a remainder takes the sign of the
    // dividend (0-7%3 is -1). Dividing -32768 by -1 is a divide error like division by zero, since
    // 32768 does not fit.
    const Case cases[] = {
        {"(x-1)*10+2", 1, 2, 0},
        {"(x-1)*10+2", 2, 12, 0},
        {"(x-1)*10+2", 3, 22, 0},
        {"16+(x-1)*20", 1, 16, 0},
        {"16+(x-1)*20", 2, 36, 0},
        {"16+(x-1)*20", 3, 56, 0},
        {"7", 9, 7, 0},
        {"x", 12, 12, 0},
        {"12.7", 5, 12, 0},
        {".5", 1, 0, 0},
        {"(5", 1, 0, qlx::EXPR_MISSING_PAREN},
        {"*5", 1, 0, qlx::EXPR_UNEXPECTED_OPERATOR},
        {"", 1, 0, qlx::EXPR_END},
        {"5+", 1, 0, qlx::EXPR_END},
        {"5)", 1, 5, 0},
        {"2+3*4", 0, 14, 0},
        {"(2+3)*4", 0, 20, 0},
        {"10-3-2", 0, 5, 0},
        {"100/10/5", 0, 2, 0},
        {"2*3%4", 0, 2, 0},
        {"7/2", 0, 3, 0},
        {"0-7/2", 0, -3, 0},
        {"0-7%3", 0, -1, 0},
        {"7%(0-3)", 0, 1, 0},
        {"32767+1", 0, -32768, 0},
        {"300*300", 0, 24464, 0},
        {"65537", 0, 1, 0},
        {"5/0", 0, 0, qlx::EXPR_DIVIDE_ERROR},
        {"5%(x-1)", 1, 0, qlx::EXPR_DIVIDE_ERROR},
        {"(0-32767-1)/(0-1)", 0, 0, qlx::EXPR_DIVIDE_ERROR},
        {"(0-32767-1)%(0-1)", 0, 0, qlx::EXPR_DIVIDE_ERROR},
        {"(0-32767)/(0-1)", 0, 32767, 0},
        {"5 +3", 0, 5, 0},                                             // a blank ends the text
        {"1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17", 0, 153, 0},      // 41 characters
        {"x+x+x+x+x+x+x+x+x+x", 10000, 0, qlx::EXPR_TOO_LONG},         // 59 once substituted
        {"123456789012345678901234567890", 0, 0, qlx::EXPR_TOO_LONG},  // a 30-character token
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expr) + " x=" + std::to_string(c.x));
        // Starting from 99 shows that a successful evaluation also writes the error, as 0.
        int error = 99;
        EXPECT_EQ(qlx::eval_with_x(c.expr, c.x, &error), c.value);
        EXPECT_EQ(error, c.error);
    }
    // The token pushed back at the end of one evaluation is gone at the next.
    EXPECT_EQ(qlx::eval_with_x("5)", 1), 5);
    // A closing parenthesis left over from the call before would spoil this sum.
    EXPECT_EQ(qlx::eval_with_x("x+1", 1), 2);
}

TEST(ClassLine, BuiltInLines) {
    fixture::Workspace ws;
    const auto& classes = qlx::class_state().classes;
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes.front().code, 8);
    EXPECT_EQ(classes.back().code, 7);
    const qlx::ClassRecord* c7 = qlx::find_class(7);
    const qlx::ClassRecord* c8 = qlx::find_class(8);
    ASSERT_TRUE(c7 && c8);
    const char* names7[] = {"COUNT_OFFSET", "XREF_LOC", "XREF_LOC_QB", "DESC", "CONE", "CTWO", "H", "L"};
    // Names are compared by position because the SLOT_ constants index this same array; a slot
    // moved in the built-in line would make them pick the wrong expression.
    for (int i = 0; i < qlx::MAX_CLASS_SLOTS; ++i) EXPECT_EQ(c7->slots[i].name, names7[i]);
    EXPECT_EQ(c8->slots[0].name, "NULL_OFFSET");
    EXPECT_EQ(c7->slots[qlx::SLOT_XREF_LOC_QB].expr, "16+(x-1)*20");
    struct Worked {
        int x, xref_loc, xref_loc_qb, desc;
    };
    // From x = 1 to x = 3 the QB location goes from 16 to 16+(3-1)*20 = 56. The description moves
    // by the same 20 for each step of x, the plain location by 10.
    for (Worked w : {Worked{1, 2, 16, 20}, Worked{3, 22, 56, 60}}) {
        EXPECT_EQ(qlx::eval_slot(*c7, qlx::SLOT_XREF_LOC, w.x), w.xref_loc);
        EXPECT_EQ(qlx::eval_slot(*c7, qlx::SLOT_XREF_LOC_QB, w.x), w.xref_loc_qb);
        EXPECT_EQ(qlx::eval_slot(*c7, qlx::SLOT_DESC, w.x), w.desc);
    }
    // Class 8 gives the same places whatever x is tried here, unlike class 7.
    for (int x : {1, 2, 7}) {
        EXPECT_EQ(qlx::eval_slot(*c8, qlx::SLOT_XREF_LOC, x), 0);
        EXPECT_EQ(qlx::eval_slot(*c8, qlx::SLOT_XREF_LOC_QB, x), 30);
        EXPECT_EQ(qlx::eval_slot(*c8, qlx::SLOT_DESC, x), 14);
    }
    EXPECT_EQ(qlx::is_known_class(7), 1);
    EXPECT_EQ(qlx::is_known_class(8), 1);
    EXPECT_EQ(qlx::is_known_class(5), 0);
}

// Values are kept between calls, but never past a change of the expression.
TEST(ClassLine, SlotValueFollowsItsExpression) {
    qlx::ClassRecord r;
    r.code = 8;
    r.slots[qlx::SLOT_DESC].expr = "20+x*2";
    EXPECT_EQ(qlx::eval_slot(r, qlx::SLOT_DESC, 1), 22);
    EXPECT_EQ(qlx::eval_slot(r, qlx::SLOT_DESC, 3), 26);
    // The text is replaced in place and nothing tells the evaluator. A value kept for this slot
    // and x = 1 alone would still answer 22 instead of 20+1*3 = 23.
    r.slots[qlx::SLOT_DESC].expr = "20+x*3";
    EXPECT_EQ(qlx::eval_slot(r, qlx::SLOT_DESC, 1), 23);
    // The copy is taken after r has been evaluated, so it must not answer with r's value: its own
    // expression gives 1-1 = 0. Evaluating it must not disturb r either, which still gives 23.
    qlx::ClassRecord other = r;
    other.slots[qlx::SLOT_DESC].expr = "x-1";
    EXPECT_EQ(qlx::eval_slot(other, qlx::SLOT_DESC, 1), 0);
    EXPECT_EQ(qlx::eval_slot(r, qlx::SLOT_DESC, 1), 23);
}

TEST(ClassLine, FetchConstant) {
    fixture::Workspace ws;
    // Both built-in classes carry the same four constants, so one set of expected values serves
    // for both.
    for (int cls : {7, 8}) {
        fixture::Words block = fixture::block_record(cls, "ANY", 0, 0, 40);
        qlx::ClassConstants c = qlx::fetch_constant(block.data());
        EXPECT_EQ(c.cone, 130);
        EXPECT_EQ(c.ctwo, 35);
        EXPECT_EQ(c.h, 14);
        EXPECT_EQ(c.l, 120);
    }
    fixture::Words text = fixture::text_record(0);
    ws.start_screen();
    // The text record's class is 5, which has no class line. The message goes to the screen and to
    // the log before the exit is thrown, and the log's copy has a carriage return after its line
    // feed.
    EXPECT_THROW(qlx::fetch_constant(text.data()), qpt::ProgramExit);
    EXPECT_EQ(ws.screen(), "Error in routine fetch_constant can not find class 5 \n");
    EXPECT_EQ(ws.log(), "Error in routine fetch_constant can not find class 5 \n\r");
}

TEST(ClassLine, ParsesLinesWithinTheRecordsLimits) {
    qlx::ClassRecord r;
    // White space before the code is skipped, a tab parts the code from the slots, a colon parts
    // name from expression, and a semicolon ends a slot.
    qlx::parse_class_line(" \t\n 12\tA_1:x*2;B:(x);\n", r);
    EXPECT_EQ(r.code, 12);
    EXPECT_EQ(r.slots[0].name, "A_1");
    EXPECT_EQ(r.slots[0].expr, "x*2");
    EXPECT_EQ(r.slots[1].expr, "(x)");
    EXPECT_EQ(r.slots[2].name, "");  // slots not given stay empty and evaluate to 0
    EXPECT_EQ(qlx::eval_slot(r, 2, 1), 0);

    // Names of 15 and expressions of 34 characters fit, and a last
    // expression may end at the line feed.
    std::string name(15, 'N'), expr = "1" + std::string(33, '0');
    qlx::ClassRecord full;
    // All eight slots are filled here; the syntax errors below try one character more in a name or
    // an expression, and a ninth slot. The long number is only stored, never evaluated.
    qlx::parse_class_line("9\t" + name + ":" + expr + ";S2:1;S3:1;S4:1;S5:1;S6:1;S7:1;LAST:4\n", full);
    EXPECT_EQ(full.slots[0].name, name);
    EXPECT_EQ(full.slots[0].expr, expr);
    EXPECT_EQ(full.slots[7].name, "LAST");
    EXPECT_EQ(full.slots[7].expr, "4");
}

TEST(ClassLine, SyntaxErrorsEndTheRun) {
    struct Case {
        std::string line;
        const char* message;
    };
    // This one message covers a missing tab or code, a name of 16 or an expression of 35
    // characters, a ninth slot even when its name is empty, and the code 32768, one past the
    // signed 16-bit range.
    const char* format = "Error: illegal format in initfile\n";
    const Case cases[] = {
        {"7 COUNT:0;\n", format},
        {"x\tA:0;\n", format},
        {"7\tA-B:0;\n", "Error: illegal character in variable\n"},
        {"7\tA:0;", "Error: illegal character in variable\n"},  // no line feed
        {"7\tA:y;\n", "Illegal character in expression\n"},
        {"7\tA:1 + 2;\n", "Illegal character in expression\n"},
        {"7\t" + std::string(16, 'N') + ":0;\n", format},
        {"7\tA:" + std::string(35, '1') + ";\n", format},
        {"7\tA:1;B:1;C:1;D:1;E:1;F:1;G:1;H:1;NINTH:1;\n", format},
        {"7\tA:1;B:1;C:1;D:1;E:1;F:1;G:1;H:1;:1;\n", format},
        {"32768\tA:1;\n", format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qlx::ClassRecord r;
        testing::internal::CaptureStdout();
        // Stays -1 if the parser returns normally, so a line wrongly accepted fails the check for
        // 1.
        int code = -1;
        try {
            qlx::parse_class_line(c.line, r);
        } catch (const qpt::ProgramExit& e) {
            // Catching inside the loop lets the capture be ended for this case before the next one
            // starts its own.
            code = e.code;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(code, 1);
    }
}

}  // namespace
