/*
 * Holds the selector's one state, made on first use, and its reset.
 */
#include "screenlib/selectorstate.h"

namespace scr {

SelectorState& selector_state() {
    static SelectorState state;
    return state;
}

void reset_selector_state() { selector_state() = SelectorState{}; }

}  // namespace scr
