// The screen log reader the tests and fuzz targets share, on logs the
// headless backend's own snapshot format writes.
#include "tests/support/screenlog.h"

#include <gtest/gtest.h>

#include "kit/headless.h"
#include "kit/screen.h"

namespace {

kit::Screen screen_with(const std::vector<std::pair<int, std::string>>& rows) {
    kit::Screen s;
    for (const auto& [row, text] : rows)
        for (size_t c = 0; c < text.size(); ++c) s.put(row, static_cast<int>(c), static_cast<uint8_t>(text[c]), 0x1F);
    return s;
}

TEST(ScreenLog, RowsThatLookLikeHeadersStayRows) {
    // A menu title that reads like a header, at the start of a row and of the
    // bottom row, and a shell line: the reader keeps every screen whole.
    const kit::Screen titled = screen_with({{0, "== screen 9 cursor 0,0 =="}, {24, "== screen 12 cursor 1,1 =="}});
    const kit::Screen plain = screen_with({{3, "Message"}});
    const std::string log = kit::format_snapshot(titled, 1, 437) + "== tone ==\n== shell /bin/sh ==\n" +
                            kit::format_snapshot(plain, 2, 437);
    const screenlog::Log read = screenlog::parse(log);
    ASSERT_EQ(read.entries.size(), 4u);
    const std::vector<screenlog::Screen> shots = read.screens();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].number, 1);
    EXPECT_EQ(shots[1].number, 2);
    EXPECT_EQ(shots[0].trimmed(0), "== screen 9 cursor 0,0 ==");
    EXPECT_EQ(shots[0].trimmed(24), "== screen 12 cursor 1,1 ==");
    EXPECT_EQ(shots[0].attr(24, 0), 0x1F);
    EXPECT_EQ(shots[1].trimmed(3), "Message");
    EXPECT_EQ(read.tones(), 1);
    EXPECT_EQ(read.shells(), std::vector<std::string>{"/bin/sh"});
}

TEST(ScreenLog, HeadersWithoutTheirWholeScreenAreNotScreens) {
    const std::string whole = kit::format_snapshot(screen_with({{1, "x"}}), 1, 437);
    const std::string cases[] = {
        whole.substr(0, whole.size() / 2),                                        // cut short
        "== screen 1 cursor 0,0 == more\n" + whole.substr(whole.find('\n') + 1),  // not the header's form
        "== screen 01 cursor 0,0 ==\n" + whole.substr(whole.find('\n') + 1),
    };
    for (const std::string& log : cases) {
        const screenlog::Log read = screenlog::parse(log);
        EXPECT_TRUE(read.screens().empty()) << log.substr(0, log.find('\n'));
    }
    // A header followed by a short row: the header is another line, the rows too.
    std::string short_row = whole;
    short_row.erase(short_row.find("x") + 1, 1);
    EXPECT_TRUE(screenlog::parse(short_row).screens().empty());
}

TEST(ScreenLog, WholeRowsAndScreensAreCompared) {
    EXPECT_EQ(screenlog::row_diff("4 Lines   ", "4 Lines"), "");
    EXPECT_EQ(screenlog::row_diff("\u250c14 Lines", "\u250c4 Lines"),
              "  shown: \"\u250c14 Lines\"\n"
              "  want:  \"\u250c4 Lines\"\n"
              "           ^ column 1\n");
    EXPECT_NE(screenlog::row_diff("4 Lines x", "4 Lines"), "");

    const screenlog::Screen shot =
        screenlog::parse(kit::format_snapshot(screen_with({{0, "Top"}, {2, "Third"}}), 1, 437)).screens().at(0);
    EXPECT_EQ(screenlog::screen_diff(shot.text(), "Top\n\nThird\n"), "");
    EXPECT_SCREEN(shot, "Top\n\nThird");
    EXPECT_ROW(shot.rows[2], "Third");
    const std::string diff = screenlog::screen_diff(shot.text(), "Top\nThird\n");
    EXPECT_EQ(diff.substr(0, diff.find("whole screen shown:")),
              "screens differ:\n"
              "row  1  shown: \"\"\n"
              "        want:  \"Third\"\n"
              "                ^ column 0\n"
              "row  2  shown: \"Third\"\n"
              "        want:  \"\"\n"
              "                ^ column 0\n");
}

}  // namespace
