/*
 * Checks how definition strings become field structures, and how faults in those strings are coded
 * and reported. A string holds comma-separated items: format, type, required, low limit, high
 * limit and default, with start column and length added for fixed format. The fixture's build
 * passes a list of strings to init_field_structs and turns the outcome into one error code.
 * Printing, cleanup, counters and the last error sit in a state shared by the tests, so it is
 * reset before each one. Reports are captured from standard output and compared as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "savlint/fieldbuilder/internal.h"

namespace {

using namespace fb;

class Definitions : public ::testing::Test {
protected:
    // A reset also leaves error printing on, which is why tests that want silence turn it off
    // afterwards.
    void SetUp() override { fb_reset_state(); }
    // Builds one definition from the strings; the code of the last error, 0 on success.
    int build(std::vector<const char*> strings, int report = 1) {
        // The list of strings ends at a null pointer; the count is not passed in but comes back
        // through count.
        strings.push_back(nullptr);
        int before = fb_state().fb_last_error;
        // Cleared so that a code from an earlier call cannot be taken for this one's. After
        // success the earlier value is put back; after a failure the new code stays in the state.
        fb_state().fb_last_error = FB_NOERR;
        int ok = init_field_structs(strings.data(), def, count, report);
        int code = ok ? int(FB_NOERR) : int(fb_state().fb_last_error);
        if (ok) fb_state().fb_last_error = static_cast<int16_t>(before);
        return code;
    }
    fb_record_def def;
    int count = 0;
};

TEST_F(Definitions, StringsBuildTheirFields) {
    fb_state().fb_print_errors = 0;
    ASSERT_EQ(build({"v, short, yes, 0, 250, ", "V,SHORT,NO,0,250,5", "v,ascii,no,,4, ", "v,ascii,no,x,3,\"ab\"",
                     "v, char, no, 'a', 'z', 'q'", "v, double, no, -1.5, 2e3, "}),
              FB_NOERR);
    ASSERT_EQ(count, 6);
    ASSERT_EQ(def.size(), 6u);
    const fb_field& s = *def[0];
    EXPECT_EQ(s.type, FB_SHORT);
    // The blank last item still sets FB_DFLT, with the value 0. In the next string the upper-case
    // letters are accepted and NO leaves FB_REQ out.
    EXPECT_EQ(s.flags, FB_VAR | FB_REQ | FB_LOLIM | FB_HILIM | FB_DFLT);
    EXPECT_EQ(s.low.s, 0);
    EXPECT_EQ(s.high.s, 250);
    EXPECT_EQ(s.dflt.s, 0);
    EXPECT_EQ(def[1]->flags, FB_VAR | FB_LOLIM | FB_HILIM | FB_DFLT);
    EXPECT_EQ(def[1]->dflt.s, 5);
    EXPECT_EQ(def[2]->type, FB_ASCII);
    // For ascii the high limit serves as the maximum length, and the low item is not judged: the
    // fourth string has "x" there and still builds. A blank default becomes as many blanks as the
    // length, here four.
    EXPECT_EQ(def[2]->max_len, 4);
    EXPECT_EQ(def[2]->dflt_text, "    ");
    EXPECT_EQ(def[3]->dflt_text, "ab");
    EXPECT_EQ(def[4]->low.c, 'a');
    EXPECT_EQ(def[4]->dflt.c, 'q');
    EXPECT_DOUBLE_EQ(def[5]->low.d, -1.5);
    EXPECT_DOUBLE_EQ(def[5]->high.d, 2000);
}

TEST_F(Definitions, FaultyStringsGiveTheirCodes) {
    fb_state().fb_print_errors = 0;
    // The item after the fifth comma must exist, if only as one blank, hence FB_MOREFLDS for the
    // first row. 4294967297 is 2^32 + 1 and would wrap to 1 if it were not refused. The char
    // limits 200 and 100 conflict only when compared as unsigned, since 200 as a signed char is
    // -56.
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"v, short, yes, 0, 250,", FB_MOREFLDS},  // ends at its fifth comma
        {"v, short, yes, 0, 250", FB_MOREFLDS},
        {"v, short, yes", FB_MOREFLDS},
        {"", FB_REQUIRED},
        {"v,", FB_REQUIRED},
        {"v, , yes, 0, 1, ", FB_REQUIRED},
        {"v, short, , 0, 1, ", FB_REQUIRED},
        {"x, short, yes, 0, 1, ", FB_BADFMT},
        {"vf, short, yes, 0, 1, ", FB_STRLONG},
        {"v, text, yes, 0, 1, ", FB_BADTYPE},
        {"v, short, y, 0, 1, ", FB_BADREQ},
        {"v, short, yess, 0, 1, ", FB_STRLONG},
        {"v, short, yes, 10, 5, ", FB_LIMCONF},
        {"v, char, no, 200, 100, ", FB_LIMCONF},
        {"v, ascii, no, , 0, ", FB_ZEROLEN},
        {"v, ascii, no, , , ", FB_REQUIRED},
        {"v, ascii, no, , 3, abcd", FB_STRLONG},
        {"v, short, yes, , , 5", FB_DFLTREQ},
        {"v, short, no, 0, 250, 300", FB_LIMIT},
        {"v, short, no, 0, 40000, ", FB_BADSHORT},
        {"v, long, no, 4294967297, , ", FB_BADLONG},
        {"v, char, no, 256, , ", FB_BADCHAR},
        {"v, float, no, 1e39, , ", FB_BADFLOAT},
        {"v, double, no, , 1e309, ", FB_BADDOUBLE},
        {"f, short, yes, , , ", FB_REQUIRED},   // fixed format needs a start column
        {"f, short, yes, , , ,1,0", FB_LIMIT},  // length at least 1
    };
    for (const auto& c : cases) {
        fb_reset_state();
        // Has to follow the reset, which turns printing back on.
        fb_state().fb_print_errors = 0;
        EXPECT_EQ(build({c.text}), c.code) << c.text;
    }
}

TEST_F(Definitions, FixedFormatColumnsFollowOneAnother) {
    fb_state().fb_print_errors = 0;
    // The first field covers columns 1 to 5, so the second may start at 6. Starting it at 5, as in
    // the last build, overlaps and gives FB_LIMIT.
    ASSERT_EQ(build({"f, long, yes, , , , 1, 5", "f, ascii, no, , 3, , 6, 3"}), FB_NOERR);
    EXPECT_EQ(def[0]->flags & (FB_FIX | FB_VAR), FB_FIX);
    EXPECT_EQ(def[1]->start_col, 6);
    EXPECT_EQ(def[1]->length, 3);
    EXPECT_EQ(build({"f, long, yes, , , , 1, 5", "f, ascii, no, , 3, , 5, 3"}), FB_LIMIT);
}

TEST_F(Definitions, PoolHoldsFiveHundredFields) {
    fb_state().fb_print_errors = 0;
    // The pool is shared by successive builds: 300 and then 200 fields fill it, although the
    // second build reuses the same def. One more field is then too many.
    std::vector<const char*> many(300, "v, short, no, , , ");
    ASSERT_EQ(build(many), FB_NOERR);
    many.resize(200);
    ASSERT_EQ(build(many), FB_NOERR);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(build({"v, short, no, , , "}), FB_TOOMANY);
}

TEST_F(Definitions, FramedReportOfAFaultyString) {
    const char* text = "v, short, yes, 10, 5, ";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(build({text}), FB_LIMCONF);
    std::string stars(76, '*');
    // The title line is as wide as the stars: 35 blanks, 5 letters and 36 blanks make 76. The
    // report names item 5 because the conflict is noticed at the high limit.
    std::string frame = stars + "\n" + std::string(35, ' ') + "ERROR" + std::string(36, ' ') + "\n" + stars + "\n";
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\n\n" + frame + "\n\n" +
                  "Program coding error detected in routine init_field_structs()!!!\n\n"
                  "Low limit and high limit conflict: Low limit = 10  High limit = 5!\n\n"
                  "Field definition string field # 5\n\n" +
                  text + "\n\n\n" + frame + "\n\n");
}

TEST_F(Definitions, MessageLinesOfTheExtraPrinters) {
    // The line after the class line, for each kind of report.
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"v, text, yes, 0, 1, ", "Invalid data type: must be one of LONG SHORT CHAR DOUBLE FLOAT ASCII!"},
        {"vf, short, yes, 0, 1, ", "String longer than the specified maximum length of 1 characters!"},
        {"v, short, yess, 0, 1, ", "String longer than the specified maximum length of 3 characters!"},
        {"v, ascii, no, , 3, abcd", "String longer than the specified maximum length of 3 characters!"},
        {"v, short, y, 0, 1, ", "Invalid value for required field: must be \"Y\" or \"N\"!"},
        {"v, float, no, 1.5, 0.5, ", "Low limit and high limit conflict: Low limit = 1.5  High limit = 0.5!"},
    };
    for (const auto& c : cases) {
        fb_reset_state();
        ::testing::internal::CaptureStdout();
        build({c.text});
        std::string out = ::testing::internal::GetCapturedStdout();
        // The marker is five characters long, so the wanted line starts at at + 5 and runs to the
        // next line feed.
        size_t at = out.find("!!!\n\n");
        ASSERT_NE(at, std::string::npos) << c.text;
        EXPECT_EQ(out.substr(at + 5, out.find('\n', at + 5) - at - 5), c.line) << c.text;
    }
}

TEST_F(Definitions, ErrorsWithoutPositionAndShortReport) {
    fb_state().fb_line_no = 7;
    fb_state().fb_record_no = 2;
    fb_state().fb_field_no = 3;
    fb_state().fb_cur_text = "L,1,2";
    ::testing::internal::CaptureStdout();
    // A coding error has no place in the input, so the line and record numbers set above must stay
    // out of the report.
    EXPECT_EQ(fb_error(FB_TOOMANY, nullptr, nullptr, 1), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Program coding error detected!!!\n\n"
                       "Too many fields for a single builder - only 500 allowed!\nSee FB_MAXFLDS in FBLDR.H\n\n\n\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Input file"), std::string::npos);
    ::testing::internal::CaptureStdout();
    // With FB_NOERR the call returns 1 and prints just the position and the current text, without
    // a frame; the "x" does not appear.
    EXPECT_EQ(fb_error(FB_NOERR, "x", nullptr, 1), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Input file line # 7\nRecord # 2, field # 3\n\nL,1,2\n");
    fb_state().fb_cur_text = nullptr;
}

TEST_F(Definitions, PrintingOffIsSilentAndReportZeroEndsTheProgram) {
    // Static so that the lambda below can reach it without a capture.
    static int cleaned = 0;
    fb_state().fb_print_errors = 0;
    fb_state().fb_cleanup = [] { ++cleaned; };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(build({"x, short, yes, 0, 1, "}), FB_BADFMT);
    EXPECT_EQ(cleaned, 0);
    try {
        // Report 0 makes the error final: the cleanup function runs once and ProgramExit is thrown
        // with code 1. The call before it, with report 1, returned its code and ran no cleanup.
        build({"v, text, yes, 0, 1, "}, 0);
        ADD_FAILURE() << "the program did not end";
    } catch (const qpt::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(cleaned, 1);
}

}  // namespace
