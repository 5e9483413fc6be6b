// What the kit needs of a screen and keyboard: the terminal backend or the
// headless one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/screen.h"

namespace kit {

// Returned by Backend::read_key for the break (Ctrl-C typed as a key).
constexpr int KIT_KEY_BREAK = 0x10000;

class Backend {
public:
    virtual ~Backend() = default;
    // Brings the picture up to date (the terminal takes itself over on the
    // first call).
    virtual void present(const Screen& screen) = 0;
    // Waits for a key with the screen as it stands; may end the program.
    virtual int read_key(const Screen& screen) = 0;
    virtual bool key_waiting() = 0;
    // A key read while the screen is suspended, nothing drawn; a backend
    // with no console of its own reads it as any key.
    virtual int console_read_key(const Screen& screen) { return read_key(screen); }
    // A waiting key without showing the screen, or 0.
    virtual int take_key() = 0;
    virtual void tone(int frequency, int hundredths) = 0;
    // The DOS shell is about to run: true when the screen is headless (the
    // shell must then not read the keyboard); the headless log notes it.
    virtual bool note_shell(const std::string&) { return false; }
    // Ends the program (a message, exit 1) unless the screen can be shown;
    // changes nothing.
    virtual void check_ready() {}
    // 7 when the screen has no colour, else 3.
    virtual int video_mode() = 0;
    // The code page the cells are drawn in (and typed letters turned into).
    virtual void set_code_page(int code_page) = 0;
    virtual void suspend() = 0;
    virtual void resume(const Screen& screen) = 0;
    virtual void flush() = 0;
    virtual void end() = 0;
};

// Makes the backend the one the kit shows its screen on and reads keys from
// from now on, in place of the one QPT_BACKEND chooses; a backend already in
// use is ended first. For a program or test that brings a backend of its own
// (a wrapped headless one, say), after kit_start.
void install_backend(std::unique_ptr<Backend> backend);

std::unique_ptr<Backend> make_terminal_backend(int code_page);
// keys: the parsed key script; log_path: "" for no log file; memory_log:
// where a test wants the log as well (may be null).
std::unique_ptr<Backend> make_headless_backend(std::vector<int> keys, const std::string& log_path,
                                               std::string* memory_log, int video_mode, int code_page);

}  // namespace kit
