/*
 * Handles DOS critical errors in two stages that share one CritErrState. During the failing call,
 * crit_err_handler records the error and answers retry, ignore or fail without using the screen.
 * After a fail, the search calls crit_err_prompt, which turns the recorded words into a question
 * and returns the operator's choice. The failed flag links the stages: the handler sets it and the
 * prompt clears it.
 */
#include "screenlib/critical.h"

#include <cstring>

#include "common/program_exit.h"
#include "common/wait_seconds.h"

namespace scr {
namespace {

// DOS's critical-error texts, by error code.
constexpr const char* ERROR_TEXTS[] = {
    "Attempt to write to write protected disk",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "CRC error in data",
    "Bad drive-request structure length",
    "Seek",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
};
// The table has 13 texts, so codes 0 to 12 have one; crit_err_lines leaves its first line empty
// for higher codes.
constexpr unsigned ERROR_TEXT_COUNT = sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0];

void wait_whole_seconds(int seconds) { qpt::wait_seconds(static_cast<int16_t>(seconds)); }

// The answer after a retry or ignore that DOS may make on its own: below the
// limit it is counted and made, else the call fails for the operator to decide.
int count_or_fail(CritErrState& s, int answer) {
    // Retries and ignores share the counter. Four calls get the answer while attempts goes from 0
    // to 4; the fifth finds 4, starts the count again and fails.
    if (s.attempts < CRIT_ERR_RETRY_LIMIT) {
        ++s.attempts;
        return answer;
    }
    s.attempts = 0;
    s.failed = true;
    return dos::CE_ANSWER_FAIL;
}

// letter must be a capital, since the lower-case form is derived from it.
bool key_is(int key, char letter) { return key == letter || key == letter + ('a' - 'A'); }

}  // namespace

CritErrState& crit_err_state() {
    static CritErrState state;
    return state;
}

void reset_crit_err_state() { crit_err_state() = CritErrState{}; }

// Flag 0 has to come first: until then saved is null and there is no vector to put back.
void set_crit_err_handler(int flag) {
    CritErrState& s = crit_err_state();
    if (flag == 0)
        s.saved = dos::get_crit_vector();
    else
        dos::set_crit_vector(s.saved);
}

void install_crit_err_handler() {
    // Saving must precede installing, or the saved vector would be the library's own handler. For
    // the same reason, restore before installing again.
    set_crit_err_handler(0);
    dos::set_crit_vector(crit_err_handler);
}

void end_on_disk_error() {
    kit::kit_close_files();
    kit::kit_end();
    qpt::end_program(CRIT_ERR_EXIT_CODE);
}

int crit_err_handler(uint16_t device_word, uint16_t error_code, const void*) {
    CritErrState& s = crit_err_state();
    s.extended = dos::get_extended_error();
    // Both words are kept because crit_err_prompt needs them after the failed call has returned.
    s.device_word = device_word;
    s.error_code = error_code;
    switch (s.extended.action) {
    case dos::EA_RETRY: return count_or_fail(s, dos::CE_ANSWER_RETRY);
    case dos::EA_DELAYED_RETRY: {
        // The wait applies only if the retry is really made; once the limit turns the answer into
        // a fail, the call returns at once.
        int answer = count_or_fail(s, dos::CE_ANSWER_RETRY);
        // More than one whole second on the clock: two ticks of its seconds.
        if (answer == dos::CE_ANSWER_RETRY) (s.wait ? s.wait : wait_whole_seconds)(2);
        return answer;
    }
    case dos::EA_ABORT:
    // end_on_disk_error does not return, so control cannot fall into the ignore case.
    case dos::EA_ABORT_AT_ONCE: end_on_disk_error();
    case dos::EA_IGNORE: return count_or_fail(s, dos::CE_ANSWER_IGNORE);
    default:  // re-enter input, retry after user intervention, unknown
        s.attempts = 0;
        s.failed = true;
        return dos::CE_ANSWER_FAIL;
    }
}

// The longest results take 67 and 23 bytes with their terminators, so the prompt's buffers of 96
// and 32 hold them. Code 2 on a read from drive number 0 gives "Drive not ready error on read from
// disk A".
void crit_err_lines(uint16_t device_word, uint16_t error_code, char* first, char* second) {
    first[0] = '\0';
    if (error_code < ERROR_TEXT_COUNT) {
        std::strcpy(first, ERROR_TEXTS[error_code]);
        std::strcat(first, " error");
        if (!(device_word & dos::CE_NOT_DISK)) {
            std::strcat(first, " on");
            std::strcat(first, (device_word & dos::CE_WRITE) ? " write to disk  " : " read from disk  ");
            // The whole drive number: drives past P are letters too.
            first[std::strlen(first) - 1] = static_cast<char>('A' + (device_word & 0xFF) % 26);
        }
    }
    second[0] = '\0';
    if (device_word & dos::CE_IGNORE_OK) std::strcat(second, "Ignore, ");
    if (device_word & dos::CE_FAIL_OK) std::strcat(second, "Abort, ");
    if (device_word & dos::CE_RETRY_OK) std::strcat(second, "Retry, ");
    // The last comma becomes the question mark: "Ignore, Abort, " ends as "Ignore, Abort? ". With
    // no answer allowed there is no comma and the line stays empty.
    if (char* comma = std::strrchr(second, ',')) *comma = '?';
}

int crit_err_prompt() {
    CritErrState& s = crit_err_state();
    if (!s.failed) return 1;
    // Cleared before asking, so one failure brings one question and the next call returns 1 unless
    // the handler has failed another call.
    s.failed = false;
    kit::KitWindow& w = s.window;
    // The window is defined once and then only shown and hidden, as it lives in the shared state.
    if (!s.window_made) {
        kit::kit_window_define(w, CRIT_PROMPT_ROW, CRIT_PROMPT_COL, CRIT_PROMPT_HEIGHT, CRIT_PROMPT_WIDTH,
                               CRIT_PROMPT_ATTR, &kit::KIT_BORDER_SINGLE);
        w.border_attr = CRIT_PROMPT_BORDER_ATTR;
        kit::kit_window_set_options(w, 1, 1);
        s.window_made = true;
    }
    kit::kit_window_show(w);

    char first[96];
    char second[32];
    crit_err_lines(s.device_word, s.error_code, first, second);
    // With no permitted answer the loop below could never end, so the program ends here.
    if (second[0] == '\0') end_on_disk_error();
    const bool ignore_ok = s.device_word & dos::CE_IGNORE_OK;
    const bool fail_ok = s.device_word & dos::CE_FAIL_OK;
    const bool retry_ok = s.device_word & dos::CE_RETRY_OK;
    for (;;) {
        kit::kit_window_clear(w);
        kit::kit_window_printf(w, "%s.\n", first);
        kit::kit_window_printf(w, "%s", second);
        int key = kit::kit_read_key();
        kit::kit_window_puts(w, "\n");
        if (key_is(key, 'A') && fail_ok) {
            kit::kit_window_hide(w);
            // Only abort restores the vector here; after ignore or retry the handler stays
            // installed for the rest of the search.
            set_crit_err_handler(1);
            return CRIT_PROMPT_ABORT;
        }
        if (key_is(key, 'I') && ignore_ok) {
            kit::kit_window_hide(w);
            return CRIT_PROMPT_IGNORE;
        }
        if (key_is(key, 'R') && retry_ok) {
            kit::kit_window_hide(w);
            return CRIT_PROMPT_RETRY;
        }
    }
}

}  // namespace scr
