// A private tmux server for smoke tests on the real terminal backend: a
// session of 80x25 named "demo", keys typed into it, its pane read back.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"

namespace testutil {

class Tmux {
public:
    // socket: a path of the test's own, so parallel runs do not meet.
    explicit Tmux(const std::string& socket) : socket_(socket) {}
    ~Tmux() { tmux({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    RunResult tmux(std::vector<std::string> args) {
        std::vector<std::string> argv = {"/usr/bin/env", "tmux", "-S", socket_};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.timeout_seconds = 20;
        return run(argv, options);
    }
    std::string pane() { return tmux({"capture-pane", "-p", "-t", "demo"}).out; }
    void keys(std::vector<std::string> keys) {
        std::vector<std::string> args = {"send-keys", "-t", "demo"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }
    // Typed as it stands (UTF-8 included), no key names.
    void text(const std::string& text) { tmux({"send-keys", "-t", "demo", "-l", text}); }
    // Waits until the pane shows the text; the pane at the end is returned.
    bool wait_for(const std::string& text, std::string& seen, int seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            seen = pane();
            if (seen.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string socket_;
};

inline bool wait_for_file_text(const std::string& path, const std::string& text, int seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (file_exists(path) && read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline bool tmux_missing() { return run({"/usr/bin/env", "tmux", "-V"}).exit_code != 0; }

}  // namespace testutil
