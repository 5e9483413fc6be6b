// The keyboard of the terminal backend: the controlling terminal in
// single-key mode, its bytes decoded into kit keys (keydecode.h). No curses
// here: the display (terminal.cpp) only draws.
#pragma once

#include <functional>
#include <string>

namespace kit::term {

class TerminalInput {
public:
    explicit TerminalInput(int code_page) : code_page_(code_page) {}

    void set_code_page(int code_page) { code_page_ = code_page; }

    // Called while waiting for bytes when the window was resized or the
    // program continued (terminal_signals.h), and when the terminal has gone
    // away (the program then ends with 1).
    std::function<void()> on_screen_event;
    std::function<void()> on_gone;

    // Opens the controlling terminal and puts it in cbreak mode without echo
    // (signals stay on), so single keys can be seen; the modes it had are
    // saved for the restore (terminal_restore.h), registered on the terminal
    // restore hook and at exit. false without a controlling terminal.
    bool open();
    bool is_open() const;

    // The next key: waits for whole keys; `drop` says whether a key that came
    // is to be thrown away (a screen too small to be seen).
    int read_key(const std::function<bool()>& drop);
    // Whether a key (or some of one) is waiting, without waiting.
    bool key_waiting();
    // A waiting key, or 0.
    int take_key();

    // Gives the modes back and closes the terminal when it was opened here.
    void close();

private:
    // Waits up to timeout_ms (-1: for ever) for bytes; true when some came.
    bool wait_bytes(int timeout_ms);

    int code_page_;
    bool fd_owned_ = false;
    std::string pending_;
};

}  // namespace kit::term
