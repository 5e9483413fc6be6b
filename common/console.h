// Standard input as the banner's pause sees it: a key check that puts a
// terminal in single-key mode only for the wait.
//
// The terminal's own modes come back on every end of the wait: after it, on
// a fatal end through the terminal restore hook (the mode is registered
// there for the wait), and on every signal that would end the program while
// it lasts (the signal then ends the program as it would have; SIGPIPE and
// SIGXFSZ are ignored meanwhile, see common/signals.h). A stop (Ctrl-Z)
// gives the shell its modes and takes single-key mode again on continuing.
// A screen program does not use it once the kit owns the keyboard (see
// set_key_probe in banner.h).
#pragma once

namespace qpt {

// Waits at most wait_ms for a key on standard input; true when one is
// waiting (or input has ended), having taken it (with the rest of an escape
// sequence) when take_key is set. A terminal is read in non-canonical,
// no-echo mode; other input ends the wait when ready or at its end (one byte
// taken).
bool console_key_probe(int wait_ms, bool take_key);

}  // namespace qpt
