/*
 * Pins down the text helpers under the screen fields and the description reader. The number
 * parsers return 1 or 0 and pass the value out by reference, other helpers rework a fixed-length
 * buffer in place, and the tokeniser moves a cursor along a line. Most tests run a table of texts
 * and preset the output, so that a refused text can be seen to leave it alone. The language test
 * also depends on environment variables and on what the library has stored.
 */
#include "screenlib/convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/settings.h"
#include "screenlib/lang.h"
#include "screenlib/state.h"

namespace {

TEST(TextToLong, AcceptedAndRefusedTexts) {
    struct Case {
        const char* text;
        int ok;
        // Stands for nothing in a refused row, where the output is compared with its preset
        // instead.
        std::int32_t value;
    };
    // Blanks round the number are skipped but a tab is not, and a sign needs a digit right behind
    // it. Empty text is accepted as 0.
    const Case cases[] = {
        {"", 1, 0},
        {"    ", 1, 0},
        {" -0042  ", 1, -42},
        {"+12", 1, 12},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, INT32_MIN},
        {"-", 0, 0},
        {"+", 0, 0},
        {"12 34", 0, 0},
        {"12a", 0, 0},
        {"- 5", 0, 0},
        {"\t5", 0, 0},
        // beyond 32 bits: refused, never wrapped to a small value
        {"4294967297", 0, 0},
        {"2147483648", 0, 0},
        {"-2147483649", 0, 0},
        {"99999999999999999999999", 0, 0},
    };
    for (const Case& c : cases) {
        std::int32_t out = 777;
        EXPECT_EQ(scr::text_to_long(c.text, out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out, c.ok ? c.value : 777) << '"' << c.text << '"';
    }
}

TEST(TextToShort, RangeIsSymmetric) {
    struct Case {
        const char* text;
        int ok;
        std::int16_t value;
    };
    // -32768 would fit the type but is refused, unlike the lowest 32-bit value in the table for
    // longs.
    const Case cases[] = {
        {"32767", 1, 32767}, {"-32767", 1, -32767}, {"  ", 1, 0}, {"-32768", 0, 0},
        {"32768", 0, 0},     {"100000", 0, 0},      {"x", 0, 0},
    };
    for (const Case& c : cases) {
        std::int16_t out = 55;
        EXPECT_EQ(scr::text_to_short(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 55) << c.text;
    }
}

TEST(TextToDouble, AcceptedAndRefusedTexts) {
    struct Case {
        const char* text;
        int ok;
        double value;
    };
    // A lone "." or "-" counts as 0 here, though the parser for longs refuses "-". An exponent
    // needs digits on both sides of the E, and forms that strtod would take, such as "0x10" and
    // "inf", are refused.
    const Case cases[] = {
        {"1.5E+10", 1, 1.5e10}, {"-.5", 1, -0.5}, {"1E308", 1, 1e308}, {"1e-308", 1, 1e-308},
        {" 2.25  ", 1, 2.25},   {".", 1, 0},      {"-", 1, 0},         {"", 1, 0},
        {"   ", 1, 0},          {"1E309", 0, 0},  {"E5", 0, 0},        {"1E", 0, 0},
        {"1.2.3", 0, 0},        {"1E+-5", 0, 0},  {"1E5.0", 0, 0},     {"1e5 x", 0, 0},
        {"12a", 0, 0},          {"1E5E2", 0, 0},  {"1-5", 0, 0},       {"0x10", 0, 0},
        {"inf", 0, 0},          {"9E308", 0, 0},  // no double that large
    };
    for (const Case& c : cases) {
        double out = 42.0;
        EXPECT_EQ(scr::text_to_double(c.text, out), c.ok) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(out, c.ok ? c.value : 42.0) << '"' << c.text << '"';
    }
}

TEST(YesNoText, UpperCasesInPlace) {
    char text[] = "  y  ";
    EXPECT_EQ(scr::is_yes_no_text(text), 1);
    EXPECT_STREQ(text, "  Y  ");
    for (const char* t : {"yes", "", "  ", "x", "N N"}) {
        // The function writes into its argument, so the literal is copied to a buffer that may be
        // changed.
        std::string copy = t;
        EXPECT_EQ(scr::is_yes_no_text(copy.data()), 0) << t;
    }
    char n[] = "N";
    EXPECT_EQ(scr::is_yes_no_text(n), 1);
}

TEST(FieldBuffers, JustifyBlankTests) {
    char text[] = "  AB";
    // Both helpers move blanks from one end to the other, so the text keeps its length and fills
    // the same field.
    scr::trim_leading_blanks(text);
    EXPECT_STREQ(text, "AB  ");
    scr::right_justify(text);
    EXPECT_STREQ(text, "  AB");

    char blanks[] = "   ";
    // With nothing but blanks there is no last character to move to the edge, and the text must
    // come back as it was.
    scr::right_justify(blanks);
    EXPECT_STREQ(blanks, "   ");
    char one[] = " ";
    scr::right_justify(one);
    EXPECT_STREQ(one, " ");
    char inner[] = "A B  ";
    scr::right_justify(inner);
    EXPECT_STREQ(inner, "  A B");

    char field[] = "       ";
    scr::copy_no_nul(field, "ABC", 7);
    EXPECT_STREQ(field, "ABC    ");
    scr::copy_no_nul(field, "123456789", 7);  // stops at the field's end
    EXPECT_STREQ(field, "1234567");

    EXPECT_EQ(scr::is_blank_text(""), 1);
    EXPECT_EQ(scr::is_blank_text("   "), 1);
    EXPECT_EQ(scr::is_blank_text(" \t "), 0);

    char buf[] = "AB  ";
    EXPECT_EQ(scr::trailing_blanks_to_nul(buf, 4), 0);
    // Compares four bytes because a string comparison would stop at the first NUL and not see the
    // second.
    EXPECT_EQ(std::memcmp(buf, "AB\0\0", 4), 0);

    EXPECT_EQ(scr::find_char("abc", 3, 'c'), 1);
    EXPECT_EQ(scr::find_char("abc", 2, 'c'), 0);
    EXPECT_EQ(scr::find_char("abc", 0, 'a'), 0);

    // The byte above 127 must pass through unchanged. The hex escape ends at "z" because that is
    // no hex digit; a letter from a to f there would become part of it.
    char mixed[] = "ab\x84z9";
    scr::upper_case_in_place(mixed);
    EXPECT_STREQ(mixed, "AB\x84Z9");
}

TEST(FieldChar, NationalLettersByLanguage) {
    struct Case {
        int lang;
        int key;
        int taken;
    };
    // Codes 32 to 126 are plain characters in any language; above them, the language decides. 134
    // is taken for both LANG_NO and LANG_SV, 155 for the first alone and 148 for the second alone.
    const Case cases[] = {
        {scr::LANG_NO, 134, 1}, {scr::LANG_SV, 134, 1}, {scr::LANG_US, 134, 0}, {scr::LANG_HE, 134, 0},
        {scr::LANG_NO, 155, 1}, {scr::LANG_SV, 155, 0}, {scr::LANG_SV, 148, 1}, {scr::LANG_NO, 148, 0},
        {scr::LANG_NO, 127, 0}, {scr::LANG_SV, 127, 0}, {scr::LANG_US, 31, 0},  {scr::LANG_US, 32, 1},
        {scr::LANG_US, 126, 1}, {scr::LANG_NO, -68, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(scr::is_field_char(c.key, c.lang), c.taken) << c.lang << ' ' << c.key;
}

TEST(FieldChar, FollowsTheStoredLanguage) {
    setenv("LANG", "no", 1);
    unsetenv("QPT_LANG");
    qpt::reload_settings();
    scr::reset_library();
    EXPECT_EQ(scr::is_field_char(134), 1);
    setenv("LANG", "us", 1);
    // The settings now say "us", but the library holds on to the language it read first until
    // reset_library drops it.
    qpt::reload_settings();
    EXPECT_EQ(scr::is_field_char(134), 1) << "read once, kept for the run";
    scr::reset_library();  // a new run reads it again
    EXPECT_EQ(scr::is_field_char(134), 0);
    scr::reset_library();
}

// Reads every field of a line the way the description readers do.
std::vector<std::string> tokens(const char* line, int count, std::size_t capacity = 128) {
    std::vector<std::string> out;
    const char* cursor = line;
    std::vector<char> buf(capacity);
    for (int i = 0; i < count; ++i) {
        // Moves the cursor past the separator and returns the length stored. At the end of the
        // line it gives empty tokens, so count may exceed the fields present.
        int n = scr::next_dsc_token(cursor, ",", buf.data(), capacity);
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf.data())));
        out.emplace_back(buf.data());
    }
    return out;
}

TEST(DescriptionToken, SplitsQuotesAndEscapes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens("  12 ,\tabc\t, x y  ", 4), (V{"12", "abc", "x y", ""}));
    EXPECT_EQ(tokens("\"a,b\" ,c", 2), (V{"\"a,b\"", "c"}));
    EXPECT_EQ(tokens("a\\,b,c", 2), (V{"a,b", "c"}));
    // The escaped quote does not close the quoted part, so the comma behind it stays in the token.
    // The outer quotes are kept, and "d" joins the token because it comes before the next comma.
    EXPECT_EQ(tokens("\"a\\\"b,c\"d,e", 2), (V{"\"a\"b,c\"d", "e"}));
    EXPECT_EQ(tokens("\"open, to the end\nnext", 3), (V{"\"open, to the end", "", ""}));
    EXPECT_EQ(tokens("a\"b,c", 2), (V{"a\"b", "c"}));  // a later quote opens nothing
    EXPECT_EQ(tokens("a\\\\,b", 2), (V{"a\\", "b"}));
    EXPECT_EQ(tokens("ab\\", 2), (V{"ab", ""}));
    // The line ends at the CR, so the 3 behind it is not reached.
    EXPECT_EQ(tokens("1,2\r\n3", 4), (V{"1", "2", "", ""}));
    EXPECT_EQ(tokens(",,x", 3), (V{"", "", "x"}));
}

TEST(DescriptionToken, LongFieldIsCutAndTheLineStillRead) {
    char guard[16];
    std::memset(guard, 'G', sizeof guard);
    char token[8];
    const char* line = "ABCDEFGHIJKLMNOP,NEXT";
    const char* cursor = line;
    // Eight bytes take seven characters and the NUL. The rest of the long field is skipped up to
    // its comma, or the next call would return "HIJKLMNOP" instead of "NEXT".
    EXPECT_EQ(scr::next_dsc_token(cursor, ",", token, sizeof token), 7);
    EXPECT_STREQ(token, "ABCDEFG");
    EXPECT_EQ(std::string(cursor), "NEXT");
    EXPECT_EQ(scr::next_dsc_token(cursor, ",", token, sizeof token), 4);
    EXPECT_STREQ(token, "NEXT");
}

}  // namespace
