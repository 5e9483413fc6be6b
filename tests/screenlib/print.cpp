/*
 * Prints small text files and compares the exact bytes that reach the printer. print() writes the
 * input to a temporary directory seen as drive C and calls the library with a fixed time;
 * printed() reads back the file that the QPT_PRINTER setting names. That setting may also name a
 * program, which gets the text on its standard input. Every change to it goes through
 * use_printer(), because the library sees a new value only after the settings are reloaded.
 */
#include "screenlib/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "common/settings.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/messages.h"
#include "screenlib/state.h"
#include "tests/screenlib/snapshot.h"
#include "tests/support/testutil.h"

namespace {

// tm counts years from 1900 and months from 0, so 11 is December. The hour 13 checks the change to
// 1:05p.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 28;
    t.tm_hour = 13;
    t.tm_min = 5;
    return t;
}
const std::string kDate = "12-28-26   1:05p";

// The header line of a page of an 80-column header.
std::string header80(const std::string& title, int page) {
    // The date starts at column 54 and takes 16, the PAGE text 7 and the number 3, which makes 80.
    // The title must be shorter than 50 characters, or the real header becomes the wide one.
    std::string h = title + std::string(54 - title.size(), ' ') + kDate + "  PAGE ";
    char n[8];
    std::snprintf(n, sizeof n, "%3d", page);
    return "\n\n" + h + n + "\r\n\n\n";
}

// Both ends are included, and each line ends in CR LF, as in the printed output even when the
// input has a bare LF.
std::string lines(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += "L" + std::to_string(i) + "\r\n";
    return out;
}

class PrintTest : public ::testing::Test {
protected:
    testutil::TempDir tmp;
    // A printer file that was never made reads as empty.
    std::string printed() { return testutil::file_exists(tmp / "out.prn") ? testutil::read_file(tmp / "out.prn") : ""; }

    void SetUp() override {
        dos::init_drives("C=" + tmp.path(), tmp.path());
        scr::reset_library();
        use_printer(tmp / "out.prn");
        kit::kit_test_start("");
    }
    // The variable belongs to the whole process, so later tests would otherwise print into a
    // directory that is gone.
    void TearDown() override {
        ::unsetenv("QPT_PRINTER");
        qpt::reload_settings();
    }
    void use_printer(const std::string& setting) {
        ::setenv("QPT_PRINTER", setting.c_str(), 1);
        qpt::reload_settings();
    }
    int print(const std::string& bytes, const char* title, int n) {
        testutil::write_file(tmp / "IN.TXT", bytes);
        return scr::print_text_file("C:\\IN.TXT", title, n, fixed_time());
    }
};

TEST_F(PrintTest, PagesOfFiftyEight) {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "L" + std::to_string(i) + "\n";
    // 120 lines make pages of 58, 58 and 4. The short last page gets its form feed too, and the
    // page number goes up with each header.
    ASSERT_EQ(print(text, "c:\\proj\\slv_errs", 58), 0);
    EXPECT_EQ(printed(), header80("C:\\PROJ\\SLV_ERRS", 1) + lines(1, 58) + "\f\r" + header80("C:\\PROJ\\SLV_ERRS", 2) +
                             lines(59, 116) + "\f\r" + header80("C:\\PROJ\\SLV_ERRS", 3) + lines(117, 120) + "\f\r");
}

TEST_F(PrintTest, TextRules) {
    // n is the number of text lines on a page, without the header; 0 or less turns paging and
    // headers off. The text after a tab starts in the same column whether 0, 1 or 2 characters
    // stand before it.
    struct Case {
        const char* what;
        std::string in;
        const char* title;
        int n;
        std::string out;
    } cases[] = {
        {"empty file: only the last form feed", "", "T", 58, "\f\r"},
        {"no pages", "a\tb\r\n\tc\nab\tc\n", "T", 0, "a        b\r\n         c\r\nab       c\r\n\f\r"},
        {"negative page length as 0", "x\n", "T", -3, "x\r\n\f\r"},
        {"CR LF read as LF, lone CR kept", "a\r\nb\rc\n", nullptr, 0, "a\r\nb\rc\r\n\f\r"},
        {"Ctrl-Z ends the text",
         "a\n\x1a"
         "b\n",
         nullptr, 0, "a\r\n\f\r"},
        {"form feed inside a line is printed", "a\fb\n", nullptr, 0, "a\fb\r\n\f\r"},
        {"form feed at a line start without pages is printed", "\fb\n", nullptr, 0, "\fb\r\n\f\r"},
        {"null title: pages without headers", "1\n2\n3\n", nullptr, 2, "1\r\n2\r\n\f\r3\r\n\f\r"},
        {"blank title: a header without a title", "x\n", "   ", 5, header80("", 1) + "x\r\n\f\r"},
        {"title cut at its last non-blank, upper-cased", "x\n", "ab c\xe4  ", 5, header80("AB C\xe4", 1) + "x\r\n\f\r"},
    };
    // The old output is removed first, so what is read back can come only from this case.
    for (const Case& c : cases) {
        ::unlink((tmp / "out.prn").c_str());
        EXPECT_EQ(print(c.in, c.title, c.n), 0) << c.what;
        EXPECT_EQ(printed(), c.out) << c.what;
    }
}

TEST_F(PrintTest, FormFeedAtLineStartEndsThePage) {
    std::string text;
    for (int i = 1; i <= 70; ++i) text += (i == 10 ? "\fL" : "L") + std::to_string(i) + "\n";
    ASSERT_EQ(print(text, nullptr, 58), 0);
    // Page 1: 9 lines; page 2: the rest of line 10 and 56 more; page 3: the rest.
    EXPECT_EQ(printed(), lines(1, 9) + "\f\r" + lines(10, 66) + "\f\r" + lines(67, 70) + "\f\r");
}

TEST_F(PrintTest, ThousandthPageIsZero) {
    // With one line to a page, 1001 empty lines give 1001 pages. The number has three columns and
    // starts again at 0 after 999.
    std::string text(1001, '\n');
    ASSERT_EQ(print(text, "T", 1), 0);
    std::string out = printed();
    EXPECT_NE(out.find("PAGE 999\r\n"), std::string::npos);
    EXPECT_NE(out.find("PAGE   0\r\n\n\n\r\n\f\r\n\nT"), std::string::npos);  // page 1000, then 1001
    EXPECT_NE(out.rfind("PAGE   1\r\n\n\n\r\n\f\r"), 0u);
}

TEST(PageHeader, WidthsAndFields) {
    // 49 and 50 lie on the two sides of the limit: up to 49 characters the header is 80 wide, from
    // 50 on it is 132.
    const std::string t49(49, 'a'), t50(50, 'a'), t200(200, 'b');
    std::string h = scr::page_header(t49.c_str(), kDate.c_str());
    ASSERT_EQ(h.size(), 80u);
    EXPECT_EQ(h.substr(72, 4), "PAGE");
    EXPECT_EQ(h.substr(54, 16), kDate);

    h = scr::page_header(t50.c_str(), kDate.c_str());
    ASSERT_EQ(h.size(), 132u);
    EXPECT_EQ(h.substr(0, 50), std::string(50, 'A'));
    EXPECT_EQ(h.substr(50, 56), std::string(56, ' '));
    EXPECT_EQ(h.substr(106, 16), kDate);
    EXPECT_EQ(h.substr(122, 2), "  ");
    EXPECT_EQ(h.substr(124, 4), "PAGE");
    // The number's place is left blank, as it differs from page to page.
    EXPECT_EQ(h.substr(128), "    ");

    // A title over the header's width is cut; the date and PAGE stand over it.
    h = scr::page_header(t200.c_str(), kDate.c_str());
    ASSERT_EQ(h.size(), 132u);
    EXPECT_EQ(h.substr(0, 106), std::string(106, 'B'));
    EXPECT_EQ(h.substr(106, 16), kDate);
    EXPECT_EQ(h.substr(124, 4), "PAGE");
}

TEST_F(PrintTest, PrinterProgramAndItsFailures) {
    auto script = [&](const std::string& name, const std::string& body) {
        testutil::write_file(tmp / name, "#!/bin/sh\n" + body + "\n");
        ::chmod((tmp / name).c_str(), 0755);
    };
    // Writes its arguments, each followed by a bar, to the file named by the first one and adds
    // its input. This shows that the setting is split at blanks into program and arguments.
    script("lpr", "printf '%s|' \"$@\" > \"$1\"; cat >> \"$1\"");
    script("quits", "exit 0");
    script("fails", "cat >/dev/null; exit 1");

    use_printer("|" + tmp / "lpr " + tmp / "got -o raw");
    ASSERT_EQ(print("a\n", nullptr, 0), 0);
    EXPECT_EQ(testutil::read_file(tmp / "got"), tmp / "got|-o|raw|a\r\n\f\r");

    // More than a pipe usually holds, so the writer is still busy when the program has quit
    // without reading. The broken pipe must come back as -1 and not end the test process by a
    // signal.
    std::string big(400000, 'x');
    use_printer("|" + tmp / "quits");
    EXPECT_EQ(print(big + "\n", nullptr, 0), -1);  // and the program lives on
    // This program reads everything, so only its exit status can tell of the failure.
    use_printer("|" + tmp / "fails");
    EXPECT_EQ(print("a\n", nullptr, 0), -1);

    use_printer(tmp / "out.prn");
    EXPECT_EQ(scr::print_text_file("C:\\MISSING.TXT", "T", 58, fixed_time()), -1);
    EXPECT_EQ(printed(), "");  // nothing printed for a file that cannot be opened
}

TEST_F(PrintTest, NoPrinterAsksUntilNo) {
    use_printer("");
    // Replaces the empty key script from SetUp(), since this test has a question to answer.
    kit::kit_test_start("\"Y\" \"N\"");
    EXPECT_EQ(print("a\n", "T", 58), scr::RESULT_PRINTER_DECLINED);
    auto log = snapshot::parse(kit::kit_test_log());
    ASSERT_EQ(log.screens.size(), 2u);  // asked; Y looked again and asked again; N
    EXPECT_EQ(log.screens[0].at(24, 1, 52), std::string(scr::MSG_CHECK_PRINTER) + " (Y/N) ");

    EXPECT_EQ(printed(), "");
}

}  // namespace
