/*
 * Calls the critical error handler directly, with an error word and a suggested action put into
 * the DOS state, in place of a real disk failure. The handler answers with ignore, retry or fail,
 * and when it fails it marks the failure for crit_err_prompt, which asks the user later. Keys for
 * the prompt are given to kit_test_start, and the screens it drew are read back from the kit's
 * log. The attempt counter and the failure mark live in the library's state, so resets decide what
 * one call passes on to the next.
 */
#include "screenlib/critical.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/program_exit.h"
#include "dos/critical.h"
#include "kit/kit.h"
#include "screenlib/state.h"
#include "snapshot.h"

namespace {

int waits = 0;
// Takes the place of the real wait, so the tests count the pauses without spending two seconds on
// each.
void count_wait(int seconds) {
    EXPECT_EQ(seconds, 2);
    ++waits;
}

class CritErr : public ::testing::Test {
protected:
    void SetUp() override {
        kit::kit_test_start("");
        dos::reset_critical_state();
        scr::reset_library();
        // Set after reset_library, here and again in SuggestedActions, so the reset cannot leave
        // another wait in its place.
        scr::crit_err_state().wait = count_wait;
        waits = 0;
    }
    void TearDown() override { dos::reset_critical_state(); }
    // One handler call for a failure with the suggested action.
    int fail_with(int action, uint16_t word = 0x3800) {
        dos::critical_state().extended.action = static_cast<uint8_t>(action);
        return scr::crit_err_handler(word, 2, nullptr);
    }
    std::string answers(int action, int calls) {
        std::string out;
        for (int i = 0; i < calls; ++i) out += std::to_string(fail_with(action));
        return out;
    }
};

TEST_F(CritErr, SuggestedActions) {
    struct Case {
        int action;
        const char* answers;
        int waits;
    } cases[] = {
        {1, "11113", 0},  // four retries, then fail
        {2, "11113", 4},  // the same, each retry after a wait
        {6, "00003", 0},  // four ignores, then fail
        {3, "333", 0},   {7, "333", 0}, {0, "333", 0}, {99, "333", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        scr::reset_library();
        scr::crit_err_state().wait = count_wait;
        waits = 0;
        std::string seen;
        for (size_t i = 0; i < std::strlen(c.answers); ++i) {
            int answer = fail_with(c.action);
            // The failure is marked with the fail answer and not before, so a retry that works
            // leaves nothing to ask about.
            if (answer != dos::CE_ANSWER_FAIL) {
                EXPECT_FALSE(scr::crit_err_state().failed);
            }
            seen += std::to_string(answer);
        }
        EXPECT_EQ(seen, c.answers);
        EXPECT_TRUE(scr::crit_err_state().failed);
        EXPECT_EQ(scr::crit_err_state().attempts, 0);
        EXPECT_EQ(waits, c.waits);
    }
}

TEST_F(CritErr, TheCounterCarriesToTheNextError) {
    EXPECT_EQ(answers(1, 2), "11");   // the first error clears after two retries
    // The counter is not cleared when a retry works: two used by the first error and two by this
    // one make four, and the next answer is 3. That failure sets it back to 0, so the line below
    // gets the full four again.
    EXPECT_EQ(answers(1, 3), "113");  // the second has only two left
    EXPECT_EQ(answers(1, 5), "11113");
}

TEST_F(CritErr, ActionsFourAndFiveEndTheProgram) {
    for (int action : {4, 5}) {
        // Starts at 0 so that a call which returns instead of throwing fails the comparison with
        // 255.
        int code = 0;
        try {
            fail_with(action);
        } catch (const qpt::ProgramExit& e) {
            code = e.code;
        }
        EXPECT_EQ(code, 255) << action;
    }
}

TEST_F(CritErr, PromptLines) {
    struct Case {
        // The low byte is the drive, 0 for A. 0x0100 means a write, 0x0800, 0x2000 and 0x1000
        // allow abort, ignore and retry, and 0x8000 leaves out the drive text. So 0x3902 is a
        // write to disk C with the three answers allowed.
        uint16_t word;
        uint16_t code;
        const char* first;
        const char* second;
    } cases[] = {
        {0x3800, 2, "Drive not ready error on read from disk A", "Ignore, Abort, Retry? "},
        {0x3902, 0, "Attempt to write to write protected disk error on write to disk C", "Ignore, Abort, Retry? "},
        {0x3819, 12, "General failure error on read from disk Z", "Ignore, Abort, Retry? "},
        {0xB800, 12, "General failure error", "Ignore, Abort, Retry? "},
        {0x3800, 13, "", "Ignore, Abort, Retry? "},
        {0x2003, 11, "Read fault error on read from disk D", "Ignore? "},
        {0x0800, 11, "Read fault error on read from disk A", "Abort? "},
        {0x1000, 11, "Read fault error on read from disk A", "Retry? "},
        {0x2800, 11, "Read fault error on read from disk A", "Ignore, Abort? "},
        {0x1800, 11, "Read fault error on read from disk A", "Abort, Retry? "},
        {0x3000, 11, "Read fault error on read from disk A", "Ignore, Retry? "},
        {0x0100, 11, "Read fault error on write to disk A", ""},
    };
    for (const auto& c : cases) {
        char first[96], second[32];
        scr::crit_err_lines(c.word, c.code, first, second);
        EXPECT_STREQ(first, c.first) << std::hex << c.word;
        EXPECT_STREQ(second, c.second) << std::hex << c.word;
    }
}

// The prompt answers a marked failure; keys that are no allowed answer only
// redraw it.
TEST_F(CritErr, PromptAnswers) {
    struct Case {
        uint16_t word;
        const char* keys;
        // The prompt's own numbering, 0 abort, 1 ignore, 2 retry, which differs from the
        // handler's, where 0 is ignore and 1 is retry.
        int answer;
        // One screen for the first drawing and one more for a key that is refused: "x", Enter and
        // Esc before "R" make four.
        int screens;
    } cases[] = {
        {0x3800, "\"a\"", 0, 1},
        {0x3800, "\"A\"", 0, 1},
        {0x3800, "\"i\"", 1, 1},
        {0x3800, "\"I\"", 1, 1},
        {0x3800, "\"r\"", 2, 1},
        {0x3800, "\"x\" Enter Esc \"R\"", 2, 4},
        {0x1000, "\"a\" \"i\" \"r\"", 2, 3},
        {0x2000, "\"A\" \"R\" \"I\"", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        kit::kit_test_start(c.keys);
        scr::reset_library();
        dos::set_crit_vector(scr::crit_err_handler);
        scr::set_crit_err_handler(0);  // what abort puts back
        dos::critical_state().extended.action = dos::EA_USER_RETRY;
        scr::crit_err_handler(c.word, 2, nullptr);
        // Written where the prompt will open, to show at the end that hiding it brings the old
        // text back.
        kit::kit_window_write_at(kit::kit_whole_screen(), 19, 4, "UNDER");
        EXPECT_EQ(scr::crit_err_prompt(), c.answer);
        EXPECT_FALSE(scr::crit_err_state().failed);
        // With no failure marked the prompt returns 1 at once, the same number as for ignore.
        EXPECT_EQ(scr::crit_err_prompt(), 1);  // nothing marked any more
        snapshot::Log l = snapshot::parse(kit::kit_test_log());
        ASSERT_EQ(l.screens.size(), static_cast<size_t>(c.screens));
        const snapshot::Screen& s = l.screens.back();
        // Three bytes for one character: the log is UTF-8, while kit_screen_row_text gives one
        // byte per column.
        EXPECT_EQ(s.text[18].substr(3, 3), "┌");
        EXPECT_ROW(s.text[19], "   │Drive not ready error on read from disk A." + std::string(29, ' ') + "│");
        EXPECT_EQ(kit::kit_screen_row_text(19).substr(4, 5), "UNDER");  // hidden: the screen is back
    }
}

TEST_F(CritErr, PromptPlacesAndColoursItsLines) {
    kit::kit_test_start("\"r\"");
    dos::critical_state().extended.action = dos::EA_RETRY;
    // The four retries count as used up, so a single call fails and marks the error.
    scr::crit_err_state().attempts = 4;
    EXPECT_EQ(scr::crit_err_handler(0x3803, 11, nullptr), dos::CE_ANSWER_FAIL);
    EXPECT_EQ(scr::crit_err_prompt(), 2);
    snapshot::Screen s = snapshot::parse(kit::kit_test_log()).screens.at(0);
    // Builds a full row of 80 columns: 3 blanks, the frame, 71 for the text, the frame and 4
    // blanks.
    auto inner = [](std::string text) { return "   │" + text + std::string(71 - text.size(), ' ') + "│    "; };
    EXPECT_EQ(s.text[19], inner("Read fault error on read from disk D."));
    EXPECT_EQ(s.text[20], inner("Ignore, Abort, Retry? "));
    EXPECT_EQ(s.attr[19][4], kit::kit_attribute_byte(45));
    EXPECT_EQ(s.attr[18][3], kit::kit_attribute_byte(42));
}

TEST_F(CritErr, NoAnswerAllowedEndsTheProgramWithThePromptShown) {
    kit::kit_test_start("");
    dos::critical_state().extended.action = dos::EA_USER_RETRY;
    // The word allows no answer at all, so no key could end the prompt and the program ends
    // instead.
    scr::crit_err_handler(0x0002, 2, nullptr);
    int code = 0;
    try {
        scr::crit_err_prompt();
    } catch (const qpt::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 255);
    EXPECT_TRUE(scr::crit_err_state().window.shown);
    EXPECT_EQ(kit::kit_screen_row_text(19).substr(3, 10), std::string("\xB3") + std::string(9, ' '));
}

TEST_F(CritErr, SaveAndPutBackTheVector) {
    // A null vector is saved and put back like any other, so the last check expects null and not
    // the handler.
    dos::set_crit_vector(nullptr);
    scr::install_crit_err_handler();
    EXPECT_EQ(dos::get_crit_vector(), &scr::crit_err_handler);
    scr::set_crit_err_handler(1);
    EXPECT_EQ(dos::get_crit_vector(), nullptr);
}

}  // namespace
