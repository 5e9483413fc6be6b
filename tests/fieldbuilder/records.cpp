/*
 * Checks how get_input_rec assembles records from a stream. In variable format it joins lines that
 * end in a comma until a semicolon ends the record; in fixed format one line is one record. The
 * Records tests read short inputs from memory and compare compact accounts of text, error code and
 * line number, including whether reading resumes at the right line after an error. The last two
 * tests go further: one compares whole files with recorded accounts, the other runs the reader
 * with fast_paths off and on. The state must be reset before definitions are built, and counters
 * and print settings follow.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/files.h"
#include "savlint/fieldbuilder/internal.h"
#include "tests/fieldbuilder/roads.h"
#include "tests/fieldbuilder/trace.h"
#include "tests/support/testutil.h"

namespace {

using namespace fb;

// One call of get_input_rec as the test sees it: "text@line" for a record,
// "E<code>@line" for an error.
class Records : public ::testing::Test {
protected:
    // Two definitions of one field each are enough here, since read_all passes one or the other to
    // get variable or fixed reading.
    void SetUp() override {
        fb_reset_state();
        fb_state().fb_print_errors = 0;
        const char* var[] = {"v,ascii,no,,80, ", nullptr};
        const char* fix[] = {"f,ascii,no,,10, ,1,1", nullptr};
        int n;
        ASSERT_TRUE(init_field_structs(var, variable, n, 1));
        ASSERT_TRUE(init_field_structs(fix, fixed, n, 1));
    }
    std::vector<std::string> read_all(const std::string& input, int maxlen = 80, bool fixed_format = false) {
        std::vector<std::string> out;
        fb_state().fb_line_no = 0;
        fb_state().fb_record_no = 0;
        // fmemopen wants a writable buffer that lasts as long as the stream, so the constant input
        // is copied.
        std::string data = input;
        std::FILE* f = ::fmemopen(data.data(), data.size(), "r");
        // fmemopen may refuse a size of zero, so an empty input is read from an empty temporary
        // file.
        if (data.empty()) f = std::tmpfile();
        std::vector<char> buf(static_cast<size_t>(maxlen) + 1);
        // Bounded so that a reader which never reports the end gives a failed comparison and not
        // an endless loop.
        for (int guard = 0; guard < 50; ++guard) {
            // The result is 1 for a record, 0 for an error and -1 at the end of the input.
            int r = get_input_rec(buf.data(), maxlen, fixed_format ? fixed : variable, f, 1);
            if (r == -1) break;
            std::string at = "@" + std::to_string(fb_state().fb_line_no);
            out.push_back(r == 1 ? std::string(buf.data()) + at : "E" + std::to_string(fb_state().fb_last_error) + at);
        }
        std::fclose(f);
        return out;
    }
    using V = std::vector<std::string>;
    fb_record_def variable, fixed;
};

TEST_F(Records, LinesAndContinuations) {
    // The line number is that of the last line read for the record, and the closing semicolon is
    // not stored.
    EXPECT_EQ(read_all("L,1,2,\n3,x;\n"), (V{"L,1,2,3,x@2"}));
    EXPECT_EQ(read_all("L,1,2,\n* note\n\n   \n3,x;\nD,1;\n"), (V{"L,1,2,3,x@5", "D,1@6"}));
    // Blanks and tabs behind the final comma are dropped, but blanks that start the continuation
    // line are kept.
    EXPECT_EQ(read_all("L,1,  \t\n  3;\n"), (V{"L,1,  3@2"}));
    EXPECT_EQ(read_all("L,1,2;  trailing text\n"), (V{"L,1,2@1"}));
    EXPECT_EQ(read_all("L,1\nD,2;\n"), (V{"E21@1", "D,2@2"}));  // not comma terminated
    EXPECT_EQ(read_all("\t\nD,2;\n"), (V{"E21@1", "D,2@2"}));   // a tab is not blank
    EXPECT_EQ(read_all("L,1,2,\n"), (V{"E20@1"}));              // end of file inside a record
    EXPECT_EQ(read_all("D,1;\nD,2"), (V{"D,1@1", "D,2@2"}));    // last line without ; or line feed
    EXPECT_EQ(read_all("D,\r1;\x01\n"), (V{"D,1@1"}));          // control characters dropped
    EXPECT_EQ(read_all(""), V{});
    EXPECT_EQ(read_all("* only\n\n"), V{});
}

TEST_F(Records, RecordLength) {
    // 79 characters with the semicolon, which fits a length of 80; without the semicolon 78
    // remain.
    std::string l79 = "L," + std::string(76, 'a') + ";";
    EXPECT_EQ(read_all(l79 + "\nD,1;\n"), (V{l79.substr(0, 78) + "@1", "D,1@2"}));
    // What follows the semicolon does not count towards the length, so a line of 94 characters is
    // still a good record.
    std::string semi_early = "D,5;" + std::string(90, 'z');
    EXPECT_EQ(read_all(semi_early + "\nD,6;\n"), (V{"D,5@1", "D,6@2"}));
    std::string l85 = "L," + std::string(82, 'a') + ";";
    // 85 characters do not fit. The rest of the line has to be skipped, or the next call would
    // start in the middle of it and not at D,1.
    EXPECT_EQ(read_all(l85 + "\nD,1;\n"), (V{"E22@1", "D,1@2"}));
    std::string long_comment = "*" + std::string(120, 'c');
    EXPECT_EQ(read_all(long_comment + "\nD,1;\n"), (V{"D,1@2"}));
    // Continuation lines share the room.
    EXPECT_EQ(read_all("L," + std::string(40, 'a') + ",\n" + std::string(40, 'b') + ";\nD,1;\n"),
              (V{"E22@2", "D,1@3"}));
}

TEST_F(Records, Strings) {
    // Neighbouring strings are merged into one: the quotes between them go, with any blanks or
    // line end there.
    EXPECT_EQ(read_all("V,\"ab\"\"cd\";\n"), (V{"V,\"abcd\"@1"}));
    EXPECT_EQ(read_all("V,\"ab\"  \"cd\";\n"), (V{"V,\"abcd\"@1"}));
    EXPECT_EQ(read_all("V,\"ab\"\n  \"cd\",1;\n"), (V{"V,\"abcd\",1@2"}));  // split over two lines
    EXPECT_EQ(read_all("V,\"ab\"\"\";\n"), (V{"V,\"ab\"@1"}));              // closing quote after the pair
    EXPECT_EQ(read_all("V,\"a;b\";\n"), (V{"V,\"a@1"}));                    // ; ends the record anywhere
    // An escaped semicolon does not end the record. Its backslash stays in the record text and is
    // removed later, when the fields are split.
    EXPECT_EQ(read_all("V,\"a\\;b\";\n"), (V{"V,\"a\\;b\"@1"}));
    EXPECT_EQ(read_all("V,\"a,b\" , 'c';\n"), (V{"V,\"a,b\" , 'c'@1"}));
    EXPECT_EQ(read_all("V,\"ab\"x;\nD,1;\n"), (V{"E24@1", "D,1@2"}));
    EXPECT_EQ(read_all("V,\"ab\"';\nD,1;\n"), (V{"E24@1", "D,1@2"}));
    EXPECT_EQ(read_all("V,\"ab\n\";\nD,1;\n"), (V{"E25@1", "\"@2", "D,1@3"}));
    EXPECT_EQ(read_all("V,'a\nD,1;\n"), (V{"E25@1", "D,1@2"}));
    // An escaped line end inside a string fails at its line and keeps the next record.
    EXPECT_EQ(read_all("V,\"ab\\\nD,1;\n"), (V{"E25@1", "D,1@2"}));
    EXPECT_EQ(read_all("V,'\\\nD,1;\n"), (V{"E25@1", "D,1@2"}));
    // The stray x is reported as E24 even though the line is also too long, and the remainder is
    // still skipped.
    std::string after_long = "V,\"ab\"x" + std::string(100, 'y');
    EXPECT_EQ(read_all(after_long + "\nD,1;\n"), (V{"E24@1", "D,1@2"}));
}

TEST_F(Records, ValueOfAnEscapedSemicolon) {
    const char* defs[] = {"v,ascii,yes,,1, ", "v,ascii,no,,10, ", nullptr};
    fb_record_def def;
    int n;
    ASSERT_TRUE(init_field_structs(defs, def, n, 1));
    std::vector<std::string> got = read_all("V,\"a\\;b\";\n");
    ASSERT_EQ(got.size(), 1u);
    // Cuts off the "@1" that read_all adds, leaving the bare record text.
    std::string text = got[0].substr(0, got[0].find('@'));
    ASSERT_TRUE(get_fields(text.c_str(), def, 2, 1));
    EXPECT_EQ(def[1]->text, "a;b");
}

TEST_F(Records, FixedFormat) {
    EXPECT_EQ(read_all("abc\n*skip\n\nde\tf\nxyz", 80, true), (V{"abc\n@1", "E26@4", "xyz@5"}));
    // With a length of 4 at most three characters are kept, and the rest of the line is dropped
    // instead of becoming the next record.
    EXPECT_EQ(read_all("abcdefgh\nxy\n", 4, true), (V{"abc@1", "xy\n@2"}));
}

TEST_F(Records, CountersKeepTrueLineNumbersPastThirtyTwoThousand) {
    std::string input;
    // 40000 lines go past 32767, the most a signed 16-bit counter can hold.
    for (int i = 0; i < 40000; ++i) input += "* comment\n";
    input += "L,1\n";
    std::string data = input;
    std::FILE* f = ::fmemopen(data.data(), data.size(), "r");
    char buf[81];
    EXPECT_EQ(get_input_rec(buf, 80, variable, f, 1), 0);
    EXPECT_EQ(fb_state().fb_line_no, 40001);
    std::fclose(f);
}

TEST_F(Records, FramedReportShowsTheTextReadSoFar) {
    fb_state().fb_print_errors = 1;
    std::string data = "\nL,1,\n2\nD,1;\n";
    std::FILE* f = ::fmemopen(data.data(), data.size(), "r");
    char buf[81];
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(get_input_rec(buf, 80, variable, f, 1), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Input file error detected in routine get_input_rec()!!!\n\n"
                       "Line in multiple line variable record not comma terminated!\n\n"
                       "Input file line # 3\nInput file record # 1\n\nL,1,2\n\n\n\n"),
              std::string::npos)
        << out;
    std::fclose(f);
}

// Whole files of every kind of record, reading error and line end (CR LF,
// LF, CR CR LF, lone CRs, control characters, NUL bytes, long comments),
// read through the DOS text mode against accounts recorded from an earlier
// build of the reader: records, counters, errors and the fields split from
// each record must come out exactly the same.
TEST(RecordsReplay, WholeFilesReadAsRecorded) {
    struct Case {
        const char* file;
        const char* mode;
        int maxlen;
        int print;
        const char* account;
    } cases[] = {
        {"small.slv", "v", 80, 1, "small-v80-print.out"},
        {"mixed.slv", "v", 80, 0, "mixed-v80.out"},
        {"mixed.slv", "v", 23, 0, "mixed-v23.out"},
        {"mixed.slv", "f", 80, 0, "mixed-f80.out"},
    };
    const std::string data = std::string(QPT_SOURCE_DIR) + "/tests/fieldbuilder/data/";
    for (const auto& c : cases) {
        fb_reset_state();
        fbtrace::TraceDefs defs;
        ASSERT_TRUE(defs.build());
        fb_state().fb_print_errors = static_cast<int16_t>(c.print);
        std::FILE* f = dos::fopen_host(data + c.file, "rt");
        ASSERT_NE(f, nullptr) << c.file;
        ::testing::internal::CaptureStdout();
        // Fields are split only in the variable runs; the fixed run passes a null pointer in place
        // of the field definitions.
        fbtrace::trace_file(f, c.mode[0] == 'v' ? defs.variable : defs.fixed, c.maxlen,
                            c.mode[0] == 'v' ? &defs.fields : nullptr);
        // Pushes out buffered output before the captured text is collected.
        std::fflush(stdout);
        std::string got = ::testing::internal::GetCapturedStdout();
        std::fclose(f);
        // A plain truth check keeps a mismatch from printing two whole files.
        EXPECT_TRUE(got == testutil::read_file(data + c.account)) << c.account;
    }
}

// The shortcuts for plain lines and plain fields against the general road,
// on random files read through the DOS text mode and from memory with
// several record lengths: each call's result, the counters, the last error,
// the whole buffer and the fields split from each record come out the same.
TEST(RecordsRoads, ShortcutsReadAsTheGeneralRoad) {
    testutil::TempDir tmp;
    const int lengths[] = {80, 23, 40, 200};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Seeds 1, 2, 3 and 4 get the lengths 23, 40, 200 and 80, so twelve seeds use each length
        // three times.
        const int maxlen = lengths[seed % 4];
        fbroads::LineMaker maker(seed, maxlen);
        const std::string data = maker.file(3000);
        testutil::write_file(tmp / "t.slv", data);
        for (bool text_mode : {true, false}) {
            std::vector<std::string> got[2];
            for (int fast = 0; fast < 2; ++fast) {
                fb_reset_state();
                fbtrace::TraceDefs reading;
                fbroads::SplitDefs split;
                ASSERT_TRUE(reading.build() && split.build());
                fb_state().fb_print_errors = 0;
                fb_state().fast_paths = fast == 1;
                // Each pass reads its own copy, which stays alive until the stream is closed.
                std::string bytes = data;
                std::FILE* f =
                    text_mode ? dos::fopen_host(tmp / "t.slv", "rt") : ::fmemopen(bytes.data(), bytes.size(), "r");
                ASSERT_NE(f, nullptr);
                // The known filler makes bytes the reader leaves alone comparable too. The buffer
                // is not refilled between calls, so leftovers of earlier records have to agree as
                // well.
                std::vector<char> buf(static_cast<size_t>(maxlen) + 1, 'U');
                for (int call = 0; call < 10000; ++call) {
                    int r = get_input_rec(buf.data(), maxlen, reading.variable, f, 1);
                    // Joins the result, the account of the state, whether fb_cur_text points at
                    // the buffer, and the entire buffer including what lies behind the terminator.
                    std::string line = std::to_string(r) + fbroads::account({}) +
                                       (fb_state().fb_cur_text == buf.data() ? "@" : "-") +
                                       std::string(buf.data(), buf.size());
                    if (r == 1) {
                        const int n = 1 + fb_state().fb_record_no % static_cast<int>(split.all.size());
                        line += std::to_string(get_fields(buf.data(), split.all, n, 1)) + fbroads::account(split.all);
                    }
                    // Stored before the check for the end, so the final call is compared like the
                    // others.
                    got[fast].push_back(line);
                    if (r == -1) break;
                }
                std::fclose(f);
            }
            // Must stop the test on a difference, because the loop below indexes both lists by the
            // size of the first.
            ASSERT_EQ(got[0].size(), got[1].size()) << "seed " << seed;
            for (size_t i = 0; i < got[0].size(); ++i)
                ASSERT_TRUE(got[0][i] == got[1][i])
                    << "seed " << seed << " text mode " << text_mode << " call " << i << "\n"
                    << got[0][i] << "\n"
                    << got[1][i];
        }
    }
}

}  // namespace
