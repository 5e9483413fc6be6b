/*
 * Checks the escape sequences the console writes by pointing its shared output stream at a
 * temporary file and reading the bytes back. Rows 0 to 24 and columns 0 to 79 are accepted;
 * anything outside gives a message instead of a cursor move.
 */
#include "qlxxref/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Collects what the console writes.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::tmpfile();
        qlx::console_state().out = file_;
    }
    void TearDown() override {
        // The shared state gets stdout back before the file is closed, so it never holds a closed
        // stream.
        qlx::console_state().out = stdout;
        std::fclose(file_);
    }
    std::string written() {
        std::string s;
        // Rewinding is also what permits reading after writing on the same stream.
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF) s += static_cast<char>(c);
        return s;
    }
    std::FILE* file_ = nullptr;
};

TEST_F(Console, CursorPlacementAndItsLimits) {
    struct Case {
        int row, col;
        std::string bytes;
    } cases[] = {
        {3, 28, "\x1b[3;28H"},
        {0, 0, "\x1b[0;0H"},
        {24, 79, "\x1b[24;79H"},
        {25, 0, "\n CURSET:  Invalid row or column setting.\n"},
        {0, 80, "\n CURSET:  Invalid row or column setting.\n"},
        {-1, 5, "\n CURSET:  Invalid row or column setting.\n"},
    };
    for (const auto& c : cases) {
        std::FILE* f = std::tmpfile();
        qlx::console_state().out = f;
        qlx::CURSET(c.row, c.col);
        // The earlier file is closed only once the console writes elsewhere; the last one is left
        // to TearDown.
        std::fclose(file_);
        file_ = f;
        EXPECT_EQ(written(), c.bytes) << c.row << "," << c.col;
    }
}

TEST_F(Console, PrintAtWritesItsTextEvenOffScreen) {
    qlx::clear_screen();
    qlx::print_at(1, 1, "Starting table build phase\n");
    qlx::print_at(30, 1, "x");
    // The refused move to row 30 does not stop the text: x follows the message.
    EXPECT_EQ(written(),
              "\x1b[2J\x1b[1;1HStarting table build phase\n"
              "\n CURSET:  Invalid row or column setting.\nx");
}

}  // namespace
