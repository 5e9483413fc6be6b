/*
 * Checks how text is broken into lines of a given width, and how the notice about a too small
 * terminal is laid out for different sizes.
 */
#include "kit/notice.h"

#include <gtest/gtest.h>

namespace {

TEST(Notice, WrapsToTheWidth) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 13, {"one two three"}},
        {"  lead  and  runs ", 20, {"lead and runs"}},
        {"abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},
        {"first\nsecond para", 6, {"first", "second", "para"}},
        {"a\n\nb", 5, {"a", "", "b"}},
        {"text", 0, {}},
    };
    // Runs of blanks shrink to one, a newline starts a new line, and a word wider than the width
    // is split: ten letters at width 4 give 4, 4 and 2. Width 0 gives no lines.
    for (const auto& c : cases) EXPECT_EQ(kit::wrap_text(c.text, c.width), c.lines) << c.text << " / " << c.width;
}

// At 60 columns nothing of the notice is cut; rows it cannot show go.
TEST(Notice, TooSmallNoticeFitsTheTerminal) {
    std::vector<std::string> wide = kit::too_small_notice(80, 24);
    EXPECT_EQ(wide, (std::vector<std::string>{"The screen needs a terminal of at least 80 columns and 25 rows.",
                                              "This one has 80 columns and 24 rows: please make it larger."}));
    std::vector<std::string> narrow = kit::too_small_notice(60, 20);
    std::string joined;
    for (const std::string& l : narrow) {
        EXPECT_LE(l.size(), 60u) << l;
        // Joining the lines with single blanks undoes the wrapping, so the comparison shows that
        // no word was lost.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, wide[0] + " " + "This one has 60 columns and 20 rows: please make it larger.");
    EXPECT_EQ(kit::too_small_notice(20, 2).size(), 2u);
}

}  // namespace
