// The library's answer to disk errors during its directory reads.
//
// The handler is installed only around a directory search (directory lists):
// set_crit_err_handler(0) saves the vector in force, dos::set_crit_vector
// installs crit_err_handler, and set_crit_err_handler(1) puts the saved one
// back before the search returns. The handler never touches the screen: it
// lets DOS retry, wait or ignore on its own at most four times in a row, then
// fails the call and marks the failure; the search then asks the operator
// with crit_err_prompt whether to ignore, abort (the search only) or retry.
// When DOS suggests ending the program, or allows no answer at all, the
// program ends with exit code 255 through qpt::ProgramExit: the terminal
// restored and the kit's files closed here; whether the library is shut
// down too is the program's (scr::ScreenLife: savlint's interactive road
// does, plotq leaves the field-value store).
#pragma once

#include <cstdint>

#include "dos/critical.h"
#include "kit/kit.h"

namespace scr {

constexpr int CRIT_ERR_EXIT_CODE = 255;
constexpr int CRIT_ERR_RETRY_LIMIT = 4;  // silent retries or ignores in a row

// The prompt window.
constexpr int CRIT_PROMPT_ROW = 18;
constexpr int CRIT_PROMPT_COL = 3;
constexpr int CRIT_PROMPT_HEIGHT = 4;
constexpr int CRIT_PROMPT_WIDTH = 73;
constexpr int CRIT_PROMPT_ATTR = kit::ATTR_LMSG;
constexpr int CRIT_PROMPT_BORDER_ATTR = kit::ATTR_LBDR;

// Answers of crit_err_prompt.
constexpr int CRIT_PROMPT_ABORT = 0;
constexpr int CRIT_PROMPT_IGNORE = 1;
constexpr int CRIT_PROMPT_RETRY = 2;

// Flag 0 saves the installed vector; any other puts the saved one back.
void set_crit_err_handler(int flag);

// Saves the vector and installs the library's handler: the first step of
// every directory search (set_crit_err_handler(1) is the last).
void install_crit_err_handler();

// Decides on a failed call: dos::CE_ANSWER_IGNORE, _RETRY or _FAIL, or ends
// the program (suggested actions 4 and 5).
int crit_err_handler(uint16_t device_word, uint16_t error_code, const void* device_header);

// 1 when no failure is marked; else asks the operator: 0 abort (the saved
// vector is then put back), 1 ignore, 2 retry.
int crit_err_prompt();

// The two lines of the prompt for a device error word and error code (the
// first without its closing point). An empty second line: no answer allowed.
void crit_err_lines(uint16_t device_word, uint16_t error_code, char* first, char* second);

// Ends the program after a disk error that cannot be handled.
[[noreturn]] void end_on_disk_error();

struct CritErrState {
    dos::CritErrHandler saved = nullptr;
    uint16_t device_word = 0;
    uint16_t error_code = 0;
    bool failed = false;    // the failure mark
    uint16_t attempts = 0;  // retries and ignores since the last fail
    dos::ExtendedError extended;
    bool window_made = false;
    kit::KitWindow window;
    // The delayed retry's wait (whole seconds); a seam for tests.
    void (*wait)(int seconds) = nullptr;
};

// The module's state, so a test can start from a fresh one.
CritErrState& crit_err_state();
void reset_crit_err_state();

}  // namespace scr
