/*
 * Checks the way from a record's text to typed field values. The first tests cover the parts
 * alone: conversions of numbers, characters and strings, and the tokenizer that cuts text at
 * delimiters. The Fields tests build definitions with init_field_structs, split texts with
 * get_fields and copy results out with put_field. The last tests run the same texts with
 * fast_paths off and on and demand equal results, since the shortcuts must not change any outcome.
 * State is shared, so it is reset before definitions are built, and settings such as
 * fb_print_errors are made after that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "savlint/fieldbuilder/internal.h"
#include "tests/fieldbuilder/roads.h"

namespace {

using namespace fb;

TEST(Conversions, Long) {
    // Hex and decimal differ in two ways. Text after a blank is ignored for hex ("0x1F zz" gives
    // 31) but refused for decimal ("12 34"). Hex may also use all 32 bits as a pattern, so
    // 0xFFFFFFFF gives -1, while 0x100000000 needs a 33rd bit and is refused.
    struct Case {
        const char* text;
        int ok;
        int32_t value;
    } cases[] = {
        {"0x1F", 1, 31},
        {"-0x10", 1, -16},
        {"+0x10", 1, 16},
        {"  42  ", 1, 42},
        {"0x1F zz", 1, 31},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, INT32_MIN},
        {"0xFFFFFFFF", 1, -1},
        {"0x000000001", 1, 1},
        {"12 34", 0, 0},
        {"+", 0, 0},
        {"-", 0, 0},
        {"0x", 0, 0},
        {"0xG", 0, 0},
        {"12a", 0, 0},
        {"", 0, 0},
        // Values beyond 32 bits are refused rather than wrapped.
        {"2147483648", 0, 0},
        {"-2147483649", 0, 0},
        {"4294967297", 0, 0},
        {"99999999999999999999", 0, 0},
        {"0x100000000", 0, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(convert_long(c.text, v), c.ok) << c.text;
        // The value is compared only after a success; what a refusal leaves in it is not laid down
        // here.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Conversions, ShortAndChar) {
    int16_t s = 0;
    EXPECT_TRUE(convert_short("-32767", s));
    EXPECT_EQ(s, -32767);
    // The accepted range is symmetric, so -32768 is refused although an int16_t could hold it.
    EXPECT_FALSE(convert_short("-32768", s));
    EXPECT_FALSE(convert_short("32768", s));
    // A char is either one quoted character or a number from 0 to 255. A backslash just makes the
    // next character literal, so '\n' in the text gives the letter n, not a line feed. Text after
    // the closing quote is ignored, but a blank before the opening quote is refused.
    struct Case {
        const char* text;
        int ok;
        int value;
    } cases[] = {
        {"'a'", 1, 97}, {"'\\''", 1, '\''}, {"'\\n'", 1, 'n'}, {"255", 1, 255}, {"0x41", 1, 65}, {"'a'xyz", 1, 97},
        {"256", 0, 0},  {"-1", 0, 0},       {"'ab'", 0, 0},    {"''", 0, 0},    {" 'a'", 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t v = 0;
        EXPECT_EQ(convert_char(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Conversions, DoubleAndFloat) {
    // Stricter than strtod: "nan" and hex floats are refused, and so is 1e-400, which is too small
    // for a double. A digit on one side of the point is enough, but an exponent mark needs digits
    // after it.
    struct Case {
        const char* text;
        int ok;
    } doubles[] = {
        {"1.5e308", 1}, {"1e309", 0}, {"1.5e+10", 1}, {"1e+-5", 0}, {".", 0},     {"-", 0},
        {"5.", 1},      {".5", 1},    {"1.2.3", 0},   {"1e", 0},    {"e5", 0},    {" -2.5e-3 \n", 1},
        {"1e5e3", 0},   {"9e308", 0}, {"1e-400", 0},  {"nan", 0},   {"0x1p3", 0},
    };
    for (const auto& c : doubles) {
        double v = 0;
        EXPECT_EQ(convert_double(c.text, v), c.ok) << c.text;
    }
    float f = 0;
    EXPECT_TRUE(convert_float("1e38", f));
    EXPECT_FALSE(convert_float("1e39", f));
    EXPECT_FALSE(convert_float("9e38", f));  // admissible form, beyond the type's range
    EXPECT_TRUE(convert_float("-2.5", f));
    EXPECT_FLOAT_EQ(f, -2.5f);
}

TEST(Conversions, AsciiAndYesNo) {
    // The maximum length is 5 and surrounding quotes do not count towards it: the quoted hello
    // passes with seven characters in all, while six letters fail with or without quotes.
    struct Case {
        const char* text;
        int ok;
        const char* value;
    } cases[] = {
        {"\"hello\"", 1, "hello"}, {"\"hello", 0, ""}, {"\"", 0, ""},         {"abcdef", 0, ""},
        {"abcde", 1, "abcde"},     {"\"\"", 1, ""},    {"\"abcdef\"", 0, ""},
    };
    for (const auto& c : cases) {
        std::string v;
        EXPECT_EQ(convert_ascii(c.text, 5, v, true), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    std::string v;
    EXPECT_TRUE(convert_ascii("\"ab\"", 4, v, false));  // fixed format keeps the quotes
    EXPECT_EQ(v, "\"ab\"");
    // A writable array, because the letter is turned to upper case in place and the blanks around
    // it stay.
    char yes[] = "  y  ";
    EXPECT_TRUE(check_yes_no(yes));
    EXPECT_STREQ(yes, "  Y  ");
    char bad[] = "yes";
    EXPECT_FALSE(check_yes_no(bad));
}

TEST(Tokens, QuotesEscapesAndDelimiters) {
    // The cursor ends up just past the delimiter, but a line feed ends the token without being
    // consumed, so the rest still starts with it. Quotes stay in the token and hide the delimiter
    // between them. A backslash is dropped and the character after it is taken literally, so
    // "a\,b" is one token.
    struct Case {
        const char* text;
        const char* token;
        const char* rest;
    } cases[] = {
        {"  ab  ,cd", "ab", "cd"},
        {"\"a,b\" ,c", "\"a,b\"", "c"},
        {"a\\,b,c", "a,b", "c"},
        {"'x',y", "'x'", "y"},
        {"\"a\\\"b\",c", "\"a\"b\"", "c"},
        {"\"\"x,y", "\"\"x", "y"},  // an empty string closes at once
        {"ab\ncd", "ab", "\ncd"},
        {"ab\\", "ab", ""},
        {"\tab\t", "ab", ""},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        char token[32];
        int n = fb_next_token(cursor, ",", token, sizeof token);
        EXPECT_STREQ(token, c.token) << c.text;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.token))) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
    // A long token is measured whole but never stored past the buffer.
    std::string lng(50, 'x');
    const char* cursor = lng.c_str();
    char small[8];
    // The return value 50 tells the caller that the text was cut; the eight-byte buffer holds
    // seven characters and the terminator.
    EXPECT_EQ(fb_next_token(cursor, ",", small, sizeof small), 50);
    EXPECT_STREQ(small, "xxxxxxx");
}

class Fields : public ::testing::Test {
protected:
    void SetUp() override {
        fb_reset_state();
        fb_state().fb_print_errors = 0;
    }
    // A definition: required short 0..250, optional ascii(4) with default "dd", optional long.
    fb_record_def make(std::vector<const char*> strings) {
        // init_field_structs finds the end of the list by this null pointer.
        strings.push_back(nullptr);
        fb_record_def def;
        int count = 0;
        EXPECT_TRUE(init_field_structs(strings.data(), def, count, 1));
        return def;
    }
    int fields(const char* text, const fb_record_def& def, int n) {
        // Cleared first so that the code returned after a failure belongs to this call.
        fb_state().fb_last_error = FB_NOERR;
        return get_fields(text, def, n, 1) ? 0 : fb_state().fb_last_error;
    }
};

TEST_F(Fields, SplittingAndDefaults) {
    fb_record_def def = make({"v,short,yes,0,250, ", "v,ascii,no,,4,dd", "v,long,no,,,7"});
    // n is the number of fields asked for, which may be less than the definition holds: "5" with n
    // = 2 succeeds because the second field is optional. Text left after the n-th field gives
    // FB_LESSFLDS, and asking for more fields than are defined gives FB_MOREFLDS.
    struct Case {
        const char* text;
        int n;
        int code;
    } cases[] = {
        {"5,ab,9", 3, 0},
        {"5,ab,9,", 3, 0},  // a comma after the last field is accepted
        {"5,ab,9,x", 3, FB_LESSFLDS},
        {"5,ab,9,  \n", 3, 0},
        {"5,ab", 3, 0},  // the optional last field omitted with its comma
        {"5,,9", 3, 0},  // an empty middle field takes its default
        {",ab,9", 3, FB_REQUIRED},
        {"251,ab,9", 3, FB_LIMIT},
        {"-1,ab,9", 3, FB_LIMIT},
        {"x,ab,9", 3, FB_BADSHORT},
        {"5,abcde,9", 3, FB_STRLONG},
        {"5,ab,4294967297", 3, FB_BADLONG},
        {"5", 2, 0},
        {"5,ab,9", 4, FB_MOREFLDS},  // more fields asked for than the definition holds
        {"", 1, FB_REQUIRED},
    };
    for (const auto& c : cases) EXPECT_EQ(fields(c.text, def, c.n), c.code) << c.text << " n=" << c.n;

    ASSERT_EQ(fields("5,,", def, 3), 0);
    EXPECT_EQ(def[1]->text, "dd");
    // A field filled from its default is valid but not present; one read from the text, as below,
    // has both flags.
    EXPECT_EQ(def[1]->flags & (FB_VALID | FB_PRESENT), FB_VALID);
    EXPECT_EQ(def[2]->value.l, 7);
    ASSERT_EQ(fields("5,\"a,b\",-3", def, 3), 0);
    EXPECT_EQ(def[1]->text, "a,b");
    EXPECT_EQ(def[2]->value.l, -3);
    EXPECT_EQ(def[2]->flags & (FB_VALID | FB_PRESENT), FB_VALID | FB_PRESENT);
    // The field number goes back to 0 after a successful split.
    EXPECT_EQ(fb_state().fb_field_no, 0);
}

TEST_F(Fields, FixedFormatColumns) {
    fb_record_def def = make({"f,long,yes,,,,1,5", "f,ascii,no,,3,,6,3"});
    // Columns count from 1. Columns 1 to 5 hold "  12 " and give 12; columns 6 to 8 hold "ab " and
    // are trimmed to "ab". The shorter text below ends at column 7, one short of the second
    // field's end, hence FB_FIXEND.
    EXPECT_EQ(fields("  12 ab \n", def, 2), 0);
    EXPECT_EQ(def[0]->value.l, 12);
    EXPECT_EQ(def[1]->text, "ab");
    EXPECT_EQ(fields("  12 ab", def, 2), FB_FIXEND);
}

TEST_F(Fields, LongFieldTextIsRefused) {
    fb_record_def def = make({"v,ascii,no,,20, "});
    // The text also exceeds the field's own maximum of 20, but the overall column limit is the
    // error reported.
    std::string text(FB_MAXCOL + 1, 'x');
    EXPECT_EQ(fields(text.c_str(), def, 1), FB_FLDLONG);
}

TEST_F(Fields, PutFieldCopiesByType) {
    fb_record_def def = make({"v,short,yes,,, ", "v,ascii,no,,6, ", "v,double,no,,, ", "v,char,no,,, "});
    ASSERT_EQ(fields("-7,ab,2.5,'z'", def, 4), 0);
    int16_t s = 0;
    put_field(&s, *def[0]);
    EXPECT_EQ(s, -7);
    char slot[8] = "XXXXXXX";
    put_field(slot, *def[1]);
    // The field is six wide, so "ab" is followed by four blanks and the seventh character stays X.
    // A caller must not treat the slot as a terminated string.
    EXPECT_EQ(std::string(slot, 7), "ab    X");  // blank-filled slot, no terminator
    double d = 0;
    put_field(&d, *def[2]);
    EXPECT_DOUBLE_EQ(d, 2.5);
    uint8_t c = 0;
    put_field(&c, *def[3]);
    EXPECT_EQ(c, 'z');

    fb_state().fb_print_errors = 1;
    // Taking the flag away puts the field in the state it has before any split.
    def[0]->flags &= ~FB_VALID;
    ::testing::internal::CaptureStdout();
    put_field(&s, *def[0]);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "WARNING:  put_field() called before get_fields() for\n"
              "          a field, which means that the field does\n"
              "          not contain a valid value!!!\n");
}

TEST_F(Fields, FramedReportNamesRecordAndField) {
    fb_record_def def = make({"v,short,yes,0,250, ", "v,short,yes,0,250, "});
    fb_state().fb_print_errors = 1;
    fb_state().fb_line_no = 12;
    fb_state().fb_record_no = 4;
    const char* text = "1,300";
    // The report takes the record text from this pointer, not from the argument of get_fields, so
    // it is set by hand here.
    fb_state().fb_cur_text = text;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(get_fields(text, def, 2, 1), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Input file error detected in routine get_fields()!!!\n\n"
                       "Limit violation: Low limit = 0  High limit = 250!\n\n"
                       "Input file line # 12\nInput file record # 4, field # 2\n\n1,300\n\n\n"),
              std::string::npos)
        << out;
    fb_state().fb_cur_text = nullptr;
}

TEST(TextRoutines, SmallHelpers) {
    // A line feed counts as blank, a tab does not.
    EXPECT_TRUE(fb_is_blank(" \n "));
    EXPECT_FALSE(fb_is_blank(" \t"));
    char buf[16];
    blank_fill(buf, 3);
    EXPECT_STREQ(buf, "   ");
    // Positions count from 0 and include both ends: 2 to 5 is "cde " before trimming.
    copy_columns_trimmed("abcde  fg", 2, 5, buf);
    EXPECT_STREQ(buf, "cde");
    char slots[] = "..........";
    // A positive width aligns right and a negative one left. Width 4 at position 1 puts "ab" at 3
    // and 4; width -4 at position 5 puts "cd" at 5 and 6.
    EXPECT_EQ(justify_field(slots, 1, 4, "ab"), 1);
    EXPECT_EQ(justify_field(slots, 5, -4, "cd"), 1);
    EXPECT_STREQ(slots, "...abcd...");  // the rest of a slot is left as it was
    // Text wider than its slot is not cut: the slot is filled with stars and the call returns 0.
    EXPECT_EQ(justify_field(slots, 0, 2, "long"), 0);
    EXPECT_STREQ(slots, "**.abcd...");
}

// Random texts, line ends and backslashes among them, split by the in-place
// tokens and by the general tokenizer: same results, errors and fields.
TEST(FieldsRoads, InPlaceTokensSplitAsTheGeneralTokenizer) {
    fbroads::LineMaker maker(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text = maker.line();
        // The + 1 in the position lets the line end also fall behind the last character.
        if (maker.pick(4) == 0)
            text.insert(static_cast<size_t>(maker.pick(static_cast<int>(text.size()) + 1)), 1, "\n\r"[maker.pick(2)]);
        if (maker.pick(8) == 0) text += std::string(1000, 'w');  // past FB_MAXCOL
        std::string got[2];
        for (int fast = 0; fast < 2; ++fast) {
            // Besides giving both passes the same start, this empties the field pool, which would
            // otherwise run full after a few rounds.
            fb_reset_state();
            fbroads::SplitDefs split;
            ASSERT_TRUE(split.build());
            fb_state().fb_print_errors = 0;
            fb_state().fast_paths = fast == 1;
            // Cycles from 1 to the number of defined fields, so the split is also tried with a
            // shorter list.
            const int n = 1 + i % static_cast<int>(split.all.size());
            got[fast] = std::to_string(get_fields(text.c_str(), split.all, n, 1)) + fbroads::account(split.all);
        }
        ASSERT_TRUE(got[0] == got[1]) << text << "\n" << got[0] << "\n" << got[1];
    }
}

// Numbers at the edges of the one-walk decimal conversion (sign alone, nine
// and ten digits, the short range, the limits, hex and blanks inside) give
// what the general conversion gives.
TEST(FieldsRoads, PlainDecimalsConvertAsTheGeneralConversion) {
    const char* numbers[] = {"0",           "-0",          "+7",         "-",          "+",          "250",
                             "251",         "-1",          "-6",         "32767",      "32768",      "-32767",
                             "-32768",      "123456789",   "-999999999", "1234567890", "2147483647", "2147483648",
                             "-2147483648", "0x1F",        "1 2",        "12a",        "007",        "+-1",
                             "--1",         "000000000012"};
    for (const char* number : numbers) {
        // The number appears twice, ended by a comma and then by a semicolon: 250 gives
        // "a,250,250;".
        const std::string text = std::string("a,") + number + "," + number + ";";
        std::string got[2];
        for (int fast = 0; fast < 2; ++fast) {
            fb_reset_state();
            fbroads::SplitDefs split;
            ASSERT_TRUE(split.build());
            fb_state().fb_print_errors = 0;
            fb_state().fast_paths = fast == 1;
            got[fast] = std::to_string(get_fields(text.c_str(), split.all, 3, 1)) + fbroads::account(split.all);
        }
        EXPECT_EQ(got[0], got[1]) << number;
    }
}

}  // namespace
