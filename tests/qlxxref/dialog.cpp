/*
 * Runs the operator's dialogue without a terminal: answers come from one temporary file and the
 * console's bytes go to another. Both streams are reached through shared state, which the fixture
 * sets before a question is asked and resets after each test. The tests follow an answer from its
 * raw line through the number read from it to the scope and its file names, and check that a
 * dialogue whose input runs out reports failure.
 */
#include "qlxxref/dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qlxxref/console.h"

namespace {

// Feeds the dialogue from a string and collects the console's bytes.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = std::tmpfile();
        qlx::console_state().out = out_;
    }
    void TearDown() override {
        qlx::console_state().out = stdout;
        // Resetting the state drops its pointer to the input file before that file is closed.
        qlx::dialog_state() = qlx::DialogState{};
        std::fclose(out_);
        if (in_) std::fclose(in_);
    }
    void input(const std::string& text) {
        // A test may call this several times; each call replaces the input and drops answers not
        // yet read.
        if (in_) std::fclose(in_);
        in_ = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), in_);
        std::rewind(in_);
        qlx::dialog_state().in = in_;
    }
    std::string screen() {
        std::string s;
        std::rewind(out_);
        int c;
        while ((c = std::fgetc(out_)) != EOF) s += static_cast<char>(c);
        return s;
    }
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
};

TEST_F(Dialog, LeadingNumber) {
    struct Case {
        const char* text;
        bool found;
        int value;
    } cases[] = {
        {"2", true, 2},   {"2 and more", true, 2}, {"  7", true, 7},
        {"-1", true, -1}, {"+3", true, 3},         {"", false, 0},
        {"x2", false, 0}, {"-", false, 0},         {"99999999999999999999", true, 1000000},
    };
    // A number too large is held at 1000000, which still fails a range check, and a sign without
    // digits is no number. What v holds when nothing is found is left open.
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(qlx::leading_number(c.text, v), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(Dialog, ScopesGiveTheirPatternAndFileNames) {
    struct Case {
        std::string in;
        int sel;
        const char* pattern;
        const char* log;
        const char* out;
    } cases[] = {
        {"1\n1\n5\n3\n", 1, "10503???.DBF", "10503xrf.log", "10503xrf.out"},
        {"2\n1\n5\n", 2, "105?????.DBF", "105xrf.log", "105xrf.out"},
        {"3\n7\n", 3, "7???????.DBF", "7xrf.log", "7xrf.out"},
        // A wrong menu answer, an empty line, then 2 with trailing text.
        {"4\n\n2 please\n9\n99\n", 2, "999?????.DBF", "999xrf.log", "999xrf.out"},
        // Out of range addresses are asked again.
        {"1\n10\n-1\n0\n100\n0\n32\n31\n", 1, "00031???.DBF", "00031xrf.log", "00031xrf.out"},
    };
    // The first case answers loop 1, PCU 5 and module 3, giving 1, 05 and 03; question marks fill
    // the name to eight characters. In the last, loop 10 and -1, PCU 100 and module 32 are
    // refused, and 0, 0 and 31 are taken.
    for (const auto& c : cases) {
        input(c.in);
        qlx::ScopeChoice choice;
        ASSERT_TRUE(qlx::ask_scope(choice)) << c.in;
        EXPECT_EQ(choice.selection, c.sel);
        qlx::ScopeNames n = qlx::scope_names(choice);
        EXPECT_EQ(n.pattern, c.pattern);
        EXPECT_EQ(n.log_name, c.log);
        EXPECT_EQ(n.listing_name, c.out);
    }
}

TEST_F(Dialog, ScreenOfAPcuScope) {
    input("5\n2\n1\n5\n");
    qlx::ScopeChoice choice;
    ASSERT_TRUE(qlx::ask_scope(choice));
    std::string menu =
        "\x1b[2J\x1b[3;28H1. WITHIN 1 MODULE ONLY\n\x1b[4;28H2. WITHIN 1 PCU ONLY\n"
        "\x1b[5;28H3. WITHIN 1 LOOP ONLY\n\x1b[7;31HEnter your selection: \n";
    // The menu appears twice because selection 5 is refused and the screen is drawn afresh. A PCU
    // scope then asks for loop and PCU, with no module question.
    EXPECT_EQ(screen(), menu + menu + "\x1b[2J\x1b[3;28HLOOP ADDRESS: \n\x1b[4;28HPCU ADDRESS: \n");
}

TEST_F(Dialog, EndOfInput) {
    qlx::ScopeChoice choice;
    // The input runs out at the menu, after a wrong selection, at the PCU, at the module, and
    // after a loop that is out of range.
    for (const char* text : {"", "4\n", "1\n1\n", "1\n1\n5\n", "3\n12\n"}) {
        input(text);
        EXPECT_FALSE(qlx::ask_scope(choice)) << text;
    }
    input("");
    // Starting from true shows that the end of input sets the answer to false.
    bool yes = true;
    EXPECT_FALSE(qlx::ask_listing(yes));
    EXPECT_FALSE(yes);
    struct Case {
        const char* text;
        bool yes;
    } cases[] = {
        {"Y\n", true}, {"yes\n", true}, {"n\n", false}, {"\n", false}, {" y\n", false}, {"y", true},
    };
    // A capital or small y must come first: a blank before it means no. A last line without a line
    // feed still counts as an answer.
    for (const auto& c : cases) {
        input(c.text);
        EXPECT_TRUE(qlx::ask_listing(yes)) << c.text;
        EXPECT_EQ(yes, c.yes) << c.text;
    }
}

TEST_F(Dialog, LongAnswerKeepsItsHeadAndDropsTheRestOfTheLine) {
    // The digits fill the answer to its limit, so xyz is the part to be dropped.
    std::string long_line(qlx::ANSWER_MAX, '1');
    long_line += "xyz\n3\n";
    input("3" + std::string(300, ' ') + "\n" + long_line);
    qlx::ScopeChoice choice;
    // Selection 3 from the first line; the long second line is the loop
    // answer (too large), the third gives loop 3.
    ASSERT_TRUE(qlx::ask_scope(choice));
    EXPECT_EQ(choice.loop, 3);
    input(std::string(200, 'a') + "\n");
    ASSERT_TRUE(qlx::read_answer());
    // Exactly the limit is kept, without the line feed.
    EXPECT_EQ(qlx::dialog_state().answer, std::string(qlx::ANSWER_MAX, 'a'));
}

}  // namespace
